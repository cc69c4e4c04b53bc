/*
 * Checks the 2D affine functions against values worked out by hand: concatenation order, point
 * precision, inversion, rectangle bounds and conversion from a 4 x 4 matrix. Most checks go
 * through pointApplyAffineTransform, so a fault in point mapping would show up in several tests at
 * once. Inputs are mainly small integers, which keeps many results exact in float.
 */
#include <gtest/gtest.h>

#include "tern/math/AffineTransform.h"
#include "tern/math/Mat4.h"
#include "tern/math/MathBase.h"

using tern::AffineTransform;
using tern::Mat4;
using tern::Rect;
using tern::Vec2;

namespace {
// Fields run a, b, c, d, tx, ty, and a point maps to x' = a x + c y + tx, y' = b x + d y + ty.
const AffineTransform kMoveRight{1, 0, 0, 1, 1, 0};
const AffineTransform kDouble{2, 0, 0, 2, 0, 0};
const AffineTransform kQuarterTurn{0, 1, -1, 0, 0, 0}; // (x, y) -> (-y, x)
} // namespace

// Each pair is tried in both orders, so swapped operands cannot pass: the origin moved and then
// doubled lands on (2, 0), but doubled and then moved on (1, 0).
TEST(AffineTransform, ConcatAppliesFirstOperandFirst)
{
    struct Case {
        AffineTransform first, second;
        Vec2 in, out;
    } cases[] = {
        {kMoveRight, kDouble, {0, 0}, {2, 0}},
        {kDouble, kMoveRight, {0, 0}, {1, 0}},
        {kMoveRight, kQuarterTurn, {1, 2}, {-2, 2}},
        {kQuarterTurn, kMoveRight, {1, 2}, {-1, 1}},
    };
    for (const Case& c : cases) {
        const Vec2 got = tern::pointApplyAffineTransform(c.in, tern::affineTransformConcat(c.first, c.second));
        EXPECT_TRUE(got.equals(c.out)) << got.x << "," << got.y;
        // Same as applying the two in turn.
        const Vec2 stepwise = tern::pointApplyAffineTransform(tern::pointApplyAffineTransform(c.in, c.first), c.second);
        EXPECT_TRUE(got.equals(stepwise));
    }
}

// The point mapping is evaluated in double and rounded once: 2^24 + 1 + 1
// would lose both ones in float arithmetic.
TEST(AffineTransform, PointIsComputedInDouble)
{
    const AffineTransform t{1, 0, 1, 1, 1, 0};
    const Vec2 p = tern::pointApplyAffineTransform(Vec2(16777216.0f, 1.0f), t);
    // Floats just above 2^24 are 2 apart, so 16777218 is representable and can be compared
    // exactly.
    EXPECT_EQ(p.x, 16777218.0f);
    EXPECT_EQ(p.y, 1.0f);
}

TEST(AffineTransform, InvertUndoesTheTransform)
{
    // The determinant is 2 * 3 - 1 * (-1) = 7, which gives the sevenths below. The inverse's
    // translation is checked only through the round trip of the three points.
    const AffineTransform t{2, 1, -1, 3, 5, -7};
    const AffineTransform inv = tern::affineTransformInvert(t);
    EXPECT_FLOAT_EQ(inv.a, 3.0f / 7.0f);
    EXPECT_FLOAT_EQ(inv.b, -1.0f / 7.0f);
    EXPECT_FLOAT_EQ(inv.c, 1.0f / 7.0f);
    EXPECT_FLOAT_EQ(inv.d, 2.0f / 7.0f);
    for (Vec2 p : {Vec2(0, 0), Vec2(3, -4), Vec2(-10, 0.5f)}) {
        const Vec2 back = tern::pointApplyAffineTransform(tern::pointApplyAffineTransform(p, t), inv);
        EXPECT_NEAR(back.x, p.x, 1e-5f);
        EXPECT_NEAR(back.y, p.y, 1e-5f);
    }
}

TEST(AffineTransform, RectBoundsTheMappedCorners)
{
    // Expected boxes come from mapping all four corners. In the last case (x, y) goes to (x - y, x
    // + y), so the unit square's corners become (0, 0), (1, 1), (-1, 1) and (0, 2): origin (-1,
    // 0), size 2 x 2.
    struct Case {
        AffineTransform t;
        Rect in, out;
    } cases[] = {
        {kQuarterTurn, {0, 0, 2, 1}, {-1, 0, 1, 2}},
        {kDouble, {1, 1, 2, 3}, {2, 2, 4, 6}},
        {AffineTransform{-1, 0, 0, 1, 0, 0}, {1, 0, 2, 1}, {-3, 0, 2, 1}}, // mirrored: origin from max
        {AffineTransform{1, 1, -1, 1, 0, 0}, {0, 0, 1, 1}, {-1, 0, 2, 2}}, // 45 degrees, scaled
    };
    for (const Case& c : cases) {
        const Rect got = tern::rectApplyAffineTransform(c.in, c.t);
        EXPECT_TRUE(got.equals(c.out)) << got.origin.x << "," << got.origin.y << " " << got.size.width << "x"
                                       << got.size.height;
    }
}

TEST(AffineTransform, FromMatrixTakesThe2DPart)
{
    // Filled with nines so that a field the conversion fails to write is noticed.
    AffineTransform t{9, 9, 9, 9, 9, 9};
    tern::matrixToAffineTransform(Mat4::IDENTITY, &t);
    EXPECT_EQ(t.a, 1.0f);
    EXPECT_EQ(t.b, 0.0f);
    EXPECT_EQ(t.c, 0.0f);
    EXPECT_EQ(t.d, 1.0f);
    EXPECT_EQ(t.tx, 0.0f);
    EXPECT_EQ(t.ty, 0.0f);

    // A 2D matrix and its affine form move points alike.
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(i + 1);
    // Sixteen different values expose an element taken from the wrong place. With z = 0 and w = 1,
    // x is 1 * 3 + 5 * (-2) + 13 = 6 and y is 2 * 3 + 6 * (-2) + 14 = 8, both exact.
    const Mat4 m(values);
    tern::matrixToAffineTransform(m, &t);
    tern::Vec3 viaMatrix;
    m.transformVector(3.0f, -2.0f, 0.0f, 1.0f, &viaMatrix);
    const Vec2 viaAffine = tern::pointApplyAffineTransform(Vec2(3.0f, -2.0f), t);
    EXPECT_EQ(viaAffine.x, viaMatrix.x);
    EXPECT_EQ(viaAffine.y, viaMatrix.y);
}
