// Texture2D::convertDataToFormat: each conversion family against hand-packed
// pixels, output lengths with partial pixels, and the pairs that do not convert.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tern/renderer/Texture2D.h"

namespace {

using tern::Texture2D;
using PF = Texture2D::PixelFormat;
using Bytes = std::vector<unsigned char>;

// Lays 16-bit pixels out in the machine's own byte order, as the converter is expected to store
// them, so the table can state 0xF81F whichever order that is.
Bytes words(std::initializer_list<uint16_t> values)
{
    Bytes out(values.size() * 2);
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

TEST(PixelFormatConversion, KnownPixels)
{
    struct Case {
        PF origin, target;
        Bytes in, out;
    };
    // Packed targets keep the top bits of each channel, red highest. For RGB565, FF 00 FF gives
    // 11111 000000 11111, which is 0xF81F; RGB5A1 puts a single alpha bit at the bottom, so alpha
    // 0x80 gives 0xF83F. Grey targets weigh the channels: pure red becomes 76 and pure green 150.
    const Case cases[] = {
        {PF::I8, PF::RGBA8888, {7}, {7, 7, 7, 255}},
        {PF::I8, PF::RGB5A1, {0xFF}, words({0xFFFF})},
        {PF::AI88, PF::RGBA8888, {9, 40}, {9, 9, 9, 40}},
        {PF::AI88, PF::A8, {9, 40}, {40}},
        {PF::AI88, PF::RGBA4444, {0xF0, 0x80}, words({0xFFF8})},
        {PF::RGB888, PF::RGBA8888, {1, 2, 3}, {1, 2, 3, 255}},
        {PF::RGB888, PF::A8, {255, 0, 0}, {76}}, // luminance, not 255
        {PF::RGB888, PF::RGB565, {0xFF, 0x00, 0xFF}, words({0xF81F})},
        {PF::RGBA8888, PF::A8, {255, 0, 0, 9}, {9}},
        {PF::RGBA8888, PF::AI88, {0, 255, 0, 9}, {150, 9}},
        {PF::RGBA8888, PF::RGBA4444, {0x10, 0x20, 0x30, 0x40}, words({0x1234})},
        {PF::RGBA8888, PF::RGB5A1, {0xFF, 0x00, 0xFF, 0x80}, words({0xF83F})},
        {PF::RGBA8888, PF::RGB888, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        // A return equal to the target means out is a new buffer, which the caller frees.
        EXPECT_EQ(Texture2D::convertDataToFormat(c.in.data(), ssize_t(c.in.size()), c.origin, c.target, &out, &outLen),
                  c.target);
        ASSERT_EQ(outLen, ssize_t(c.out.size())) << int(c.origin) << " -> " << int(c.target);
        EXPECT_EQ(Bytes(out, out + outLen), c.out) << int(c.origin) << " -> " << int(c.target);
        free(out);
    }
}

TEST(PixelFormatConversion, PartialPixelsAreDropped)
{
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7}; // two pixels and a stray byte
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    EXPECT_EQ(Texture2D::convertDataToFormat(rgb.data(), 7, PF::RGB888, PF::RGB565, &out, &outLen), PF::RGB565);
    // 7 / 3 leaves 2 whole pixels, at 2 bytes each in RGB565.
    EXPECT_EQ(outLen, 4);
    free(out);
}

TEST(PixelFormatConversion, UnsupportedPairsReturnTheInput)
{
    const Bytes data = {1, 2, 3, 4};
    // Besides pairs that have no conversion, the last case asks for the format the data already
    // has, and gets the same answer.
    const struct {
        PF origin, target;
    } cases[] = {{PF::I8, PF::A8},           {PF::RGBA8888, PF::BGRA8888}, {PF::RGB565, PF::RGBA8888},
                 {PF::RGBA8888, PF::PVRTC4}, {PF::RGBA8888, PF::AUTO},     {PF::AI88, PF::AI88}};
    for (const auto& c : cases) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        EXPECT_EQ(Texture2D::convertDataToFormat(data.data(), 4, c.origin, c.target, &out, &outLen), c.origin);
        // No conversion means out points at the input itself, so it must not be freed here; the
        // vector owns it.
        EXPECT_EQ(out, data.data());
        EXPECT_EQ(outLen, 4);
    }
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::AUTO), 0u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::RGB888), 24u);
    EXPECT_EQ(Texture2D::getPixelFormatInfoMap().count(PF::ETC), 0u);
}

} // namespace
