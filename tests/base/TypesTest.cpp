/*
 * Pins down how byte colours and float colours convert and compare, and the values of the blend
 * constants. Floats are scaled by 255 and lose their fraction on the way to bytes, so a colour may
 * not survive the round trip: 0.5 becomes 127, but 127 / 255 is not 0.5. Much of what is checked
 * here follows from that loss, including equality that depends on which type stands on the left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tern/base/Types.h"

using tern::BlendFunc;
using tern::Color3B;
using tern::Color4B;
using tern::Color4F;

namespace {
// The expected channels are ints, so a mistaken expectation such as 256 fails instead of wrapping
// to 0.
void expectBytes(const Color4B& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}
} // namespace

// Float to byte truncates; out-of-range floats clamp to 0..255 instead of
// wrapping around (1.5 would otherwise come out as 126).
TEST(Color, FloatToByteTruncatesAndClamps)
{
    struct Case {
        float in;
        int out;
    } cases[] = {
        {1.0f, 255},
        {0.5f, 127},
        {0.999f, 254},
        {0.0f, 0},
        {0.65f, 165},
        {128.0f / 255.0f, 128},
        {1.0f / 255.0f, 1},
        {0.0039f, 0},
        {-0.0f, 0},
        {-0.001f, 0},
        {-0.5f, 0},
        {-1.0f, 0},
        {1.001f, 255},
        {1.5f, 255},
        {2.0f, 255},
        {256.0f / 255.0f, 255},
        {1e30f, 255},
        {-1e30f, 0},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    // Near the edges, 0.0039 * 255 is 0.9945 and gives 0, while 256 / 255 lies just above 1 and
    // clamps to 255. NaN compares false with everything, so a clamp has to be written so that it
    // still ends at 0.
    for (const Case& c : cases) {
        EXPECT_EQ(tern::colorFloatToByte(c.in), c.out) << c.in;
        // The colour constructors have to apply the same rule as colorFloatToByte to every
        // channel, alpha included.
        const Color4B four(Color4F(c.in, c.in, c.in, c.in));
        expectBytes(four, c.out, c.out, c.out, c.out);
        // Green stays 0 while its neighbours vary, so a channel read from the wrong place shows
        // up.
        const Color3B three(Color4F(c.in, 0.0f, c.in, 1.0f));
        EXPECT_EQ(three, Color3B(c.out, 0, c.out)) << c.in;
    }
}

TEST(Color, NamedConstantsAgreeAcrossTypes)
{
    struct Case {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F cf;
        bool floatMatchesBytes; // under Color4B == Color4F
    } cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, true},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, true},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, true},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, true},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, true},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, true},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, true},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, true},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, false}, // 0.65 gives 165, not 166
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Color4B(c.c3, 255), c.c4);
        EXPECT_EQ(Color3B(c.c4), c.c3);
        // The float side is turned into bytes first. ORANGE's 0.5 gives 127 and matches, but
        // GRAY's 0.65 * 255 is 165.75, which gives 165 against a stored 166.
        EXPECT_EQ(c.c4 == c.cf, c.floatMatchesBytes);
        EXPECT_EQ(c.c4 != c.cf, !c.floatMatchesBytes);
    }
    EXPECT_EQ(Color4F::GRAY.r, 0.65f);
    expectBytes(Color4B(Color4F::GRAY), 165, 165, 165, 255);
    expectBytes(Color4B(Color4F::ORANGE), 255, 127, 0, 255);
    expectBytes(Color4B(Color3B::ORANGE, 255), 255, 127, 0, 255);
    expectBytes(Color4B(Color3B::GRAY, 255), 166, 166, 166, 255);
}

TEST(Color, ConversionsAndComparisons)
{
    // Byte to float and back: 128 / 255 survives, alpha 0.5 truncates to 127.
    const Color4F f(Color3B(255, 0, 128), 0.5f);
    EXPECT_EQ(f.r, 1.0f);
    EXPECT_EQ(f.g, 0.0f);
    EXPECT_EQ(f.b, 128.0f / 255.0f);
    EXPECT_EQ(f.a, 0.5f);
    expectBytes(Color4B(f), 255, 0, 128, 127);

    // Alpha is dropped, not blended in.
    EXPECT_EQ(Color3B(Color4B(10, 20, 30, 0)), Color3B(10, 20, 30));

    // Color4F == Color4B needs every channel exactly byte / 255.
    EXPECT_TRUE(Color4F(1.0f, 0.0f, 128.0f / 255.0f, 1.0f) == Color4B(255, 0, 128, 255));
    // Here the byte is widened instead: 127 / 255 is about 0.498, not 0.5, so the colours differ
    // although truncation would make them equal.
    EXPECT_FALSE(Color4F(1.0f, 0.0f, 0.5f, 1.0f) == Color4B(255, 0, 127, 255));
    EXPECT_TRUE(Color4F(1.0f, 0.0f, 0.5f, 1.0f) != Color4B(255, 0, 127, 255));
    // ...while Color4B == Color4F truncates the floats first.
    EXPECT_TRUE(Color4B(255, 0, 127, 255) == Color4F(1.0f, 0.0f, 0.5f, 1.0f));

    // Each channel counts in byte comparisons.
    const Color4B base(1, 2, 3, 4);
    EXPECT_FALSE(base != Color4B(1, 2, 3, 4));
    // Each colour differs from base in a single channel, so a comparison that skipped one would
    // fail exactly one round.
    for (Color4B other : {Color4B(9, 2, 3, 4), Color4B(1, 9, 3, 4), Color4B(1, 2, 9, 4), Color4B(1, 2, 3, 9)}) {
        EXPECT_TRUE(base != other);
    }
    EXPECT_FALSE(Color3B(1, 2, 3) == Color3B(1, 2, 4));

    // The sizes prove there is no padding, so an array of colours is a plain run of channel bytes.
    EXPECT_EQ(sizeof(Color3B), 3u);
    EXPECT_EQ(sizeof(Color4B), 4u);
    // A default colour has alpha 0 as well, which makes it fully transparent rather than opaque
    // black.
    expectBytes(Color4B(), 0, 0, 0, 0);
}

TEST(BlendFunc, Constants)
{
    // The literals catch a changed constant. The two alpha modes share dst and differ only in src,
    // so swapping them would show in src alone.
    EXPECT_EQ(BlendFunc::DISABLE.src, 1u);
    EXPECT_EQ(BlendFunc::DISABLE.dst, 0u);
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED.src, 1u);
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED.dst, 0x0303u);
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED.src, 0x0302u);
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED.dst, 0x0303u);
    EXPECT_EQ(BlendFunc::ADDITIVE.src, 0x0302u);
    EXPECT_EQ(BlendFunc::ADDITIVE.dst, 1u);
    EXPECT_TRUE(tern::STD_STRING_EMPTY.empty());
}
