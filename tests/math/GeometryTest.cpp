/*
 * Pins down the arithmetic, normalisation, equality and containment rules of Vec2, Size and Rect,
 * mostly through tables of cases at and around each limit. Many checks compare with equals(),
 * which allows a small tolerance; that tolerance has its own test here. Where an exact result
 * matters, the tests use EXPECT_EQ or compare bits instead.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tern/math/Geometry.h"
#include "tern/math/Vec2.h"

using tern::Rect;
using tern::Size;
using tern::Vec2;

namespace {
// Compares representations, which is stricter than ==: it tells 0.0f from -0.0f.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }
} // namespace

TEST(Vec2, LengthAndNormalize)
{
    EXPECT_FLOAT_EQ(Vec2(3.0f, 4.0f).length(), 5.0f);

    struct Case {
        Vec2 in;
        Vec2 out;
    } cases[] = {
        {{3.0f, 4.0f}, {0.6f, 0.8f}},     {{0.0f, 0.0f}, {0.0f, 0.0f}}, // zero stays zero, no NaN
        {{1e-38f, 0.0f}, {1e-38f, 0.0f}},                               // length underflows: treated as zero
        {{1e-18f, 0.0f}, {1.0f, 0.0f}},                                 // tiny but measurable: normalised
        {{0.0f, -2.0f}, {0.0f, -1.0f}},
    };
    // The two tiny inputs sit on either side of underflow: 1e-38 squared is 0 in float, while
    // 1e-18 squared is about 1e-36 and still a normal number. The vector is copied first because
    // normalize() works in place.
    for (const Case& c : cases) {
        Vec2 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in.x << "," << c.in.y;
    }

    // An exactly-unit vector is not touched at all.
    Vec2 unit(1.0f, 0.0f);
    unit.normalize();
    EXPECT_TRUE(sameBits(unit.x, 1.0f));
    EXPECT_TRUE(sameBits(unit.y, 0.0f));
}

TEST(Vec2, Arithmetic)
{
    Vec2 a(1.0f, 2.0f), b(0.5f, -4.0f);
    EXPECT_TRUE((a + b).equals(Vec2(1.5f, -2.0f)));
    EXPECT_TRUE((a - b).equals(Vec2(0.5f, 6.0f)));
    EXPECT_TRUE((-a).equals(Vec2(-1.0f, -2.0f)));
    EXPECT_TRUE((a * 3.0f).equals(Vec2(3.0f, 6.0f)));
    EXPECT_TRUE((2.0f * a).equals(Vec2(2.0f, 4.0f)));
    EXPECT_TRUE((a / 2.0f).equals(Vec2(0.5f, 1.0f)));
    // The compound operators change a itself: (1, 2) + (0.5, -4) is (1.5, -2), doubled to (3, -4).
    // This also needs the operators above to have left a and b alone.
    a += b;
    a *= 2.0f;
    EXPECT_TRUE(a.equals(Vec2(3.0f, -4.0f)));
}

// Equality of Vec2, Size and Rect: every component strictly within 2^-23.
TEST(Geometry, FuzzyEqualityTolerance)
{
    const float eps = tern::FLOAT_EPSILON;
    // The base values stay below 1 so that half the tolerance survives the addition. At 1.0 floats
    // are 2^-23 apart, and adding 2^-24 would round back to 1.0.
    struct Case {
        float delta;
        bool equal;
    } cases[] = {
        {0.0f, true},  {eps * 0.5f, true}, {-eps * 0.5f, true}, {eps, false}, // the bound itself is outside
        {-eps, false}, {1e-3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(Vec2(0.25f, 0.5f).equals(Vec2(0.25f, 0.5f + c.delta)), c.equal);
        EXPECT_EQ(Vec2(0.25f + c.delta, 0.5f) == Vec2(0.25f, 0.5f), c.equal);
        EXPECT_EQ(Size(0.25f, 0.5f).equals(Size(0.25f + c.delta, 0.5f)), c.equal);
        EXPECT_EQ(Size(0.25f, 0.5f) == Size(0.25f, 0.5f + c.delta), c.equal);
        // Shifts one component at a time, so a comparison that skips a field fails and names its
        // index. Rect a is built before the shift and keeps the base values.
        for (int component = 0; component < 4; ++component) {
            float v[4] = {0.25f, 0.5f, 0.125f, 0.75f};
            Rect a(v[0], v[1], v[2], v[3]);
            v[component] += c.delta;
            Rect b(v[0], v[1], v[2], v[3]);
            EXPECT_EQ(a.equals(b), c.equal) << "component " << component;
            EXPECT_EQ(a == b, c.equal) << "component " << component;
        }
    }
}

TEST(Size, Arithmetic)
{
    Size s(4.0f, 6.0f);
    EXPECT_TRUE((s + Size(1.0f, 2.0f)).equals(Size(5.0f, 8.0f)));
    EXPECT_TRUE((s - Size(1.0f, 2.0f)).equals(Size(3.0f, 4.0f)));
    EXPECT_TRUE((s * 0.5f).equals(Size(2.0f, 3.0f)));
    EXPECT_TRUE((s / 4.0f).equals(Size(1.0f, 1.5f)));
    s.setSize(7.0f, 8.0f);
    EXPECT_EQ(s.width, 7.0f);
    EXPECT_EQ(s.height, 8.0f);
    EXPECT_TRUE(Size().equals(Size::ZERO));
}

TEST(Rect, EdgesAndSetters)
{
    // The maximum edges are origin plus size: -2 + 5 = 3 and 3 + 4 = 7. The negative origin shows
    // that x is not taken as the width alone.
    Rect r(Vec2(-2.0f, 3.0f), Size(5.0f, 4.0f));
    EXPECT_EQ(r.getMinX(), -2.0f);
    EXPECT_EQ(r.getMaxX(), 3.0f);
    EXPECT_EQ(r.getMinY(), 3.0f);
    EXPECT_EQ(r.getMaxY(), 7.0f);
    r.setRect(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(r.equals(Rect(1.0f, 2.0f, 3.0f, 4.0f)));
    EXPECT_TRUE(Rect().equals(Rect::ZERO));
}

// Containment includes all four edges and nothing beyond them.
TEST(Rect, ContainsPointIncludesEdges)
{
    // The outside points miss by as little as 0.001, far more than float spacing near 10, so they
    // test the edge and not rounding.
    const Rect r(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{0.0f, 0.0f}, true},     {{10.0f, 10.0f}, true},   {{10.0f, 0.0f}, true},    {{0.0f, 10.0f}, true},
        {{5.0f, 5.0f}, true},     {{10.001f, 5.0f}, false}, {{-0.001f, 5.0f}, false}, {{5.0f, 10.001f}, false},
        {{5.0f, -0.001f}, false}, {{-1.0f, -1.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // A rectangle off the origin: the edges move with it.
    const Rect shifted(5.0f, -5.0f, 2.0f, 1.0f);
    // This rectangle spans x 5 to 7 and y -5 to -4, so (7, -4) is its far corner. The next point
    // has y well inside and fails on x alone.
    EXPECT_TRUE(shifted.containsPoint(Vec2(7.0f, -4.0f)));
    EXPECT_FALSE(shifted.containsPoint(Vec2(4.999f, -4.5f)));
    // A zero-size rectangle holds exactly its origin.
    EXPECT_TRUE(Rect(1.0f, 1.0f, 0.0f, 0.0f).containsPoint(Vec2(1.0f, 1.0f)));
    EXPECT_FALSE(Rect(1.0f, 1.0f, 0.0f, 0.0f).containsPoint(Vec2(1.0f, 1.001f)));
}
