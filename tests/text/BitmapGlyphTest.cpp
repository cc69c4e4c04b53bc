// Glyphs that FreeType hands out as bitmap strikes: every pixel mode becomes
// one byte of coverage a pixel, whatever the bitmap's pitch, and a bitmap
// font (1-, 2- and 4-bit, written here as BDF) renders without reading past
// FreeType's buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BdfFont.h"
#include "TextTestSupport.h"
#include "tern/text/FontAtlas.h"
#include "tern/text/GlyphCoverage.h"

namespace tern::test {
namespace {

FT_Bitmap makeBitmap(unsigned char mode, unsigned width, unsigned rows, int pitch, std::vector<unsigned char>& bytes)
{
    FT_Bitmap bitmap{};
    bitmap.pixel_mode = mode;
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = pitch;
    bitmap.num_grays = mode == FT_PIXEL_MODE_GRAY ? 256 : 0;
    bitmap.buffer = bytes.data();
    return bitmap;
}

TEST(GlyphCoverageTest, EveryPixelModeGivesOneByteOfCoverageAPixel)
{
    struct Case {
        const char* name;
        unsigned char mode;
        unsigned width, rows;
        int pitch;
        std::vector<unsigned char> bytes;
        std::vector<unsigned char> expected;
    };
    const std::vector<Case> cases = {
        // 10 pixels in two bytes a row, then two bytes of padding.
        {"mono, padded rows",
         FT_PIXEL_MODE_MONO,
         10,
         2,
         4,
         {0b10110000, 0b01000000, 0xEE, 0xEE, 0b00000001, 0b10000000, 0xEE, 0xEE},
         {255, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0}},
        {"2-bit grey", FT_PIXEL_MODE_GRAY2, 5, 1, 2, {0b00011011, 0b11000000}, {0, 85, 170, 255, 255}},
        {"4-bit grey", FT_PIXEL_MODE_GRAY4, 3, 1, 2, {0x0F, 0x80}, {0, 255, 136}},
        {"8-bit grey, padded", FT_PIXEL_MODE_GRAY, 2, 2, 3, {1, 2, 99, 3, 4, 99}, {1, 2, 3, 4}},
        {"colour gives its alpha", FT_PIXEL_MODE_BGRA, 2, 1, 8, {9, 9, 9, 40, 9, 9, 9, 200}, {40, 200}},
        // Bottom row stored first: the top row comes out first.
        {"negative pitch", FT_PIXEL_MODE_GRAY, 2, 2, -2, {3, 4, 1, 2}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = c.bytes;
        const FT_Bitmap bitmap = makeBitmap(c.mode, c.width, c.rows, c.pitch, bytes);
        std::vector<unsigned char> out;
        ASSERT_TRUE(glyphCoverage(bitmap, out)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(GlyphCoverageTest, RefusesModesWithoutCoverageAndRowsLongerThanThePitch)
{
    std::vector<unsigned char> bytes(16, 0xFF);
    std::vector<unsigned char> out{1};
    EXPECT_FALSE(glyphCoverage(makeBitmap(FT_PIXEL_MODE_LCD, 3, 1, 3, bytes), out));
    EXPECT_TRUE(out.empty());
    // Nine 1-bit pixels need two bytes a row.
    EXPECT_FALSE(glyphCoverage(makeBitmap(FT_PIXEL_MODE_MONO, 9, 2, 1, bytes), out));
    EXPECT_FALSE(glyphCoverage(makeBitmap(FT_PIXEL_MODE_BGRA, 2, 1, 4, bytes), out));
}

using BitmapFontTest = TextTest;

TEST_F(BitmapFontTest, BitmapStrikesOfEveryDepthRenderTheirPixels)
{
    for (int bits : {1, 2, 4}) {
        const std::string path = writeBdfFont(bits);
        auto* font = FontFreeType::create(path, 16, GlyphCollection::DYNAMIC, nullptr, false, 0);
        ASSERT_NE(font, nullptr) << bits;
        long width = 0, height = 0;
        Rect rect;
        int advance = 0;
        const unsigned char* glyph = font->getGlyphBitmap('A', width, height, rect, advance);
        ASSERT_NE(glyph, nullptr) << bits;
        ASSERT_EQ(width, kBdfGlyphWidth);
        ASSERT_EQ(height, kBdfGlyphRows);
        EXPECT_EQ(advance, 11);
        const int top = (1 << bits) - 1;
        std::vector<unsigned char> expected, actual(glyph, glyph + width * height);
        for (int y = 0; y < kBdfGlyphRows; ++y)
            for (int x = 0; x < kBdfGlyphWidth; ++x)
                expected.push_back(static_cast<unsigned char>(bdfLevel(x, y, bits) * 255 / top));
        EXPECT_EQ(actual, expected) << bits << "-bit";

        // The atlas copies the same coverage into its page.
        FontAtlas* atlas = font->createFontAtlas();
        ASSERT_NE(atlas, nullptr);
        atlas->prepareLetterDefinitions(U"A");
        FontLetterDefinition def;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(U'A', def)) << bits;
        EXPECT_TRUE(def.validDefinition) << bits;
        atlas->release();
        std::filesystem::remove(path);
    }
}

} // namespace
} // namespace tern::test
