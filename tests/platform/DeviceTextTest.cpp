// System-font text into pixels: absurd sizes give empty data instead of
// ending the process, and bitmap-strike fonts draw without overruns.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "text/BdfFont.h"
#include "tern/platform/Device.h"
#include "tern/text/FontDefinition.h"

namespace tern::test {
namespace {

FontDefinition definition(int fontSize, Size dimensions)
{
    FontDefinition def;
    def._fontName = "DejaVu Sans";
    def._fontSize = fontSize;
    def._dimensions = dimensions;
    return def;
}

TEST(DeviceTextTest, AbsurdSizesGiveEmptyDataAndLeaveTheOutputsAlone)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        FontDefinition def;
    };
    // The boxes fail in different ways: 200000 x 200000 at four bytes a pixel is 160 billion
    // bytes, infinity fits no integer, and 16385 is one above the largest side allowed. The last
    // case has no box, so its size comes from the glyphs alone.
    const Case cases[] = {
        {"200000 x 200000 box", definition(20, Size(200000, 200000))},
        {"infinite width", definition(20, Size(inf, 40))},
        {"16385 pixels high", definition(20, Size(40, 16385))},
        {"glyphs wider than any bitmap", definition(30000, Size::ZERO)},
    };
    for (const Case& c : cases) {
        // No real bitmap has a side of -7, so finding it afterwards shows the call did not write
        // the outputs.
        int width = -7, height = -7;
        bool premultiplied = false;
        const Data data =
            Device::getTextureDataForText("WW", c.def, Device::TextAlign::CENTER, width, height, premultiplied);
        EXPECT_TRUE(data.isNull()) << c.name;
        EXPECT_EQ(width, -7) << c.name;
        EXPECT_EQ(height, -7) << c.name;
    }

    // The largest allowed side still draws.
    int width = 0, height = 0;
    bool premultiplied = false;
    const Data data = Device::getTextureDataForText("W", definition(20, Size(16384, 8)), Device::TextAlign::LEFT, width,
                                                    height, premultiplied);
    EXPECT_EQ(width, 16384);
    // Four bytes for each pixel: 16384 * 8 * 4 = 524288.
    EXPECT_EQ(data.getSize(), 16384 * 8 * 4);
}

TEST(DeviceTextTest, BitmapStrikeFontsDrawTheirPixels)
{
    for (int bits : {1, 2, 4}) {
        const std::string path = writeBdfFont(bits);
        FontDefinition def = definition(16, Size::ZERO);
        // The font is named by its file path here, not by a family name.
        def._fontName = path;
        int width = 0, height = 0;
        bool premultiplied = false;
        const Data data =
            Device::getTextureDataForText("A", def, Device::TextAlign::TOP_LEFT, width, height, premultiplied);
        // Removed before the assertion, which leaves the test on failure and would leave the file
        // behind.
        std::filesystem::remove(path);
        ASSERT_FALSE(data.isNull()) << bits;
        // The glyph's fully covered pixels come out opaque white, its empty ones clear.
        int opaque = 0, expectedOpaque = 0;
        // Full coverage is the highest level the depth can hold: 1, 3 or 15 for 1, 2 or 4 bits.
        for (int y = 0; y < kBdfGlyphRows; ++y)
            for (int x = 0; x < kBdfGlyphWidth; ++x)
                expectedOpaque += bdfLevel(x, y, bits) == (1 << bits) - 1;
        // Starts at byte 3 and steps by 4 to read only alpha. Partly covered pixels stay below 255
        // and are not counted, and since only totals are compared, the glyph's place in the bitmap
        // does not matter.
        for (ssize_t i = 3; i < data.getSize(); i += 4)
            opaque += data.getBytes()[i] == 255;
        EXPECT_EQ(opaque, expectedOpaque) << bits;
    }
}

} // namespace
} // namespace tern::test
