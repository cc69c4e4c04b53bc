// Image decoding: every fixture of tests/data/images against the pixels it
// must give, the software block decoders on hand-made blocks, and damaged
// files (truncated, corrupted, hostile headers) that must fail cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tern/base/Configuration.h"
#include "tern/renderer/ATITCDecoder.h"
#include "tern/renderer/ETC1Decoder.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/PVRTCDecoder.h"
#include "tern/renderer/S3TCDecoder.h"

namespace {

using tern::Image;
using PF = tern::Texture2D::PixelFormat;
using Bytes = std::vector<unsigned char>;

std::string dataPath(const std::string& name)
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/images/" + name;
}

Bytes readFixture(const std::string& name)
{
    std::ifstream in(dataPath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes bytes into a fresh image; null when decoding fails.
struct Decoded {
    Image* image = new Image();
    bool ok = false;
    explicit Decoded(const Bytes& bytes) { ok = image->initWithImageData(bytes.data(), ssize_t(bytes.size())); }
    ~Decoded() { image->release(); }
    Bytes pixels() const { return Bytes(image->getData(), image->getData() + image->getDataLen()); }
};

Bytes repeat(const Bytes& row, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

struct FixtureCase {
    const char* file;
    Image::Format type;
    PF format;
    int width, height;
    bool premultiplied;
    int mipmaps;
    Bytes pixels;  // level 0
    int tolerance; // per byte, for lossy formats and library premultiplication
};

const Bytes kPvrtcRow = {255, 0, 0, 255, 159, 0, 95, 255, 95, 0, 159, 255, 0, 0, 255, 255};
const Bytes kEtcRow0 = {255, 2, 2, 247, 0, 0, 47, 47, 255, 47, 47, 255};
const Bytes kEtcRow = {255, 2, 2, 255, 2, 2, 47, 47, 255, 47, 47, 255};
const Bytes kRgbaPremultiplied = {100, 50, 25, 128, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255};
const Bytes kPvrRgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};

std::vector<FixtureCase> fixtureCases()
{
    return {
        {"rgba.png", Image::Format::PNG, PF::RGBA8888, 2, 2, true, 0, kRgbaPremultiplied, 0},
        {"rgb.png", Image::Format::PNG, PF::RGB888, 2, 1, false, 0, {1, 2, 3, 250, 128, 7}, 0},
        {"grey.png", Image::Format::PNG, PF::I8, 3, 1, false, 0, {0, 128, 255}, 0},
        {"grey_alpha.png", Image::Format::PNG, PF::AI88, 1, 1, false, 0, {90, 40}, 0},
        {"grey2.png", Image::Format::PNG, PF::I8, 4, 1, false, 0, {0, 85, 170, 255}, 0},
        {"rgb16.png", Image::Format::PNG, PF::RGB888, 1, 1, false, 0, {0x12, 0x80, 0xFF}, 0},
        {"palette_trns.png", Image::Format::PNG, PF::RGBA8888, 2, 1, true, 0, {255, 0, 0, 255, 0, 0, 0, 0}, 0},
        {"rgba.png.gz", Image::Format::PNG, PF::RGBA8888, 2, 2, true, 0, kRgbaPremultiplied, 0},
        {"colour.jpg", Image::Format::JPG, PF::RGB888, 16, 16, false, 0, repeat({200, 50, 30}, 256), 3},
        {"grey.jpg", Image::Format::JPG, PF::I8, 8, 8, false, 0, repeat({100}, 64), 2},
        {"rgba.tif", Image::Format::TIFF, PF::RGBA8888, 2, 2, true, 0, kRgbaPremultiplied, 1},
        {"rgba.webp", Image::Format::WEBP, PF::RGBA8888, 2, 2, true, 0, kRgbaPremultiplied, 1},
        {"rgb.webp", Image::Format::WEBP, PF::RGB888, 2, 1, false, 0, {1, 2, 3, 250, 128, 7}, 0},
        {"pvrtc4_8x8.pvr", Image::Format::PVR, PF::RGBA8888, 8, 8, false, 4, repeat(kPvrtcRow, 16), 0},
        {"rgba_2x2.pvr", Image::Format::PVR, PF::RGBA8888, 2, 2, false, 1, kPvrRgba, 0},
        {"rgba_2x2.pvr.tnz", Image::Format::PVR, PF::RGBA8888, 2, 2, false, 1, kPvrRgba, 0},
        {"rgba_2x2_v3.pvr", Image::Format::PVR, PF::RGBA8888, 2, 2, true, 1, kPvrRgba, 0},
        {"etc1_4x4.pkm", Image::Format::ETC, PF::RGB888, 4, 4, false, 0,
         [] {
             Bytes b = kEtcRow0;
             Bytes rest = repeat(kEtcRow, 3);
             b.insert(b.end(), rest.begin(), rest.end());
             return b;
         }(),
         0},
        {"etc1_4x4_v3.pvr", Image::Format::PVR, PF::RGB888, 4, 4, false, 1,
         [] {
             Bytes b = kEtcRow0;
             Bytes rest = repeat(kEtcRow, 3);
             b.insert(b.end(), rest.begin(), rest.end());
             return b;
         }(),
         0},
        {"dxt1_8x4.dds", Image::Format::S3TC, PF::RGBA8888, 8, 4, false, 1,
         repeat({248, 0, 0,   255, 0,   0, 248, 255, 162, 0, 81,  255, 81, 0, 162, 255,
                 0,   0, 248, 255, 248, 0, 0,   255, 124, 0, 124, 255, 0,  0, 0,   0},
                4),
         0},
        {"dxt3_4x4.dds", Image::Format::S3TC, PF::RGBA8888, 4, 4, false, 1,
         repeat({0, 255, 0, 0, 0, 0, 0, 85, 0, 167, 0, 170, 0, 83, 0, 255}, 4), 0},
        {"dxt5_8x4.dds", Image::Format::S3TC, PF::RGBA8888, 8, 4, false, 1,
         repeat({248, 255, 248, 36, 248, 255, 248, 36, 248, 255, 248, 36,  248, 255, 248, 36,
                 0,   0,   0,   51, 0,   0,   0,   0,  0,   0,   0,   255, 0,   0,   0,   255},
                4),
         0},
        {"atc_4x4.ktx", Image::Format::ATITC, PF::RGBA8888, 4, 4, false, 1,
         repeat({248, 4, 0, 255, 162, 2, 81, 255, 81, 1, 162, 255, 0, 0, 248, 255}, 4), 0},
        // One picture as PNG and as TGA of either origin: the same pixels, top row first.
        {"rgb_2x2.png", Image::Format::PNG, PF::RGB888, 2, 2, false, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
        {"type2_24.tga", Image::Format::TGA, PF::RGB888, 2, 2, false, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
        {"type2_24_top_left.tga",
         Image::Format::TGA,
         PF::RGB888,
         2,
         2,
         false,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         0},
        {"type2_32.tga", Image::Format::TGA, PF::RGBA8888, 1, 1, false, 0, {10, 20, 30, 40}, 0},
        {"type3_8.tga", Image::Format::TGA, PF::I8, 3, 1, false, 0, {7, 8, 9}, 0},
        {"type10_24.tga",
         Image::Format::TGA,
         PF::RGB888,
         6,
         1,
         false,
         0,
         {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         0},
        // An identification field and a colour map before the pixels change nothing.
        {"type2_24_id_map.tga",
         Image::Format::TGA,
         PF::RGB888,
         2,
         2,
         false,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         0},
        {"type10_24_id.tga",
         Image::Format::TGA,
         PF::RGB888,
         6,
         1,
         false,
         0,
         {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         0},
        // 16-bit pixels as RGB5A1 words (red high, alpha in bit 0), in memory order.
        {"type2_16.tga", Image::Format::TGA, PF::RGB5A1, 2, 1, false, 0, {0x01, 0xF8, 0xC2, 0x07}, 0},
        {"type2_16_no_alpha.tga", Image::Format::TGA, PF::RGB5A1, 2, 1, false, 0, {0x01, 0xF8, 0xC3, 0x07}, 0},
        // Grey with straight alpha, premultiplied here as the flag says.
        {"grey_alpha.tif",
         Image::Format::TIFF,
         PF::RGBA8888,
         3,
         1,
         true,
         0,
         {0, 0, 0, 0, 100, 100, 100, 128, 200, 200, 200, 255},
         0},
    };
}

TEST(ImageFixtures, EachFileDecodesToItsKnownPixels)
{
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.file);
        Bytes bytes = readFixture(c.file);
        ASSERT_FALSE(bytes.empty());
        Decoded d(bytes);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.image->getFileType(), c.type);
        EXPECT_EQ(d.image->getRenderFormat(), c.format);
        EXPECT_EQ(d.image->getWidth(), c.width);
        EXPECT_EQ(d.image->getHeight(), c.height);
        EXPECT_EQ(d.image->hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(d.image->getNumberOfMipmaps(), c.mipmaps);
        ASSERT_EQ(d.image->getDataLen(), ssize_t(c.pixels.size()));
        Bytes got = d.pixels();
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(int(got[i]), int(c.pixels[i]), c.tolerance) << "byte " << i;
    }
}

TEST(ImageFixtures, PvrtcLevelsAreDecodedOneBufferEach)
{
    Decoded d(readFixture("pvrtc4_8x8.pvr"));
    ASSERT_TRUE(d.ok);
    const int expected[4] = {256, 64, 16, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.image->getMipmaps()[i].len, expected[i]);
        // Every level starts with colour A: opaque red.
        EXPECT_EQ(d.image->getMipmaps()[i].address[0], 255);
        EXPECT_EQ(d.image->getMipmaps()[i].address[2], 0);
    }
}

// A device that uploads PVRTC itself gets the compressed levels unchanged.
TEST(ImageFixtures, PvrtcLevelsPassThroughWithDeviceSupport)
{
    auto* config = tern::Configuration::getInstance();
    tern::Configuration::GPUInfo info;
    info.extensions = "GL_IMG_texture_compression_pvrtc";
    config->applyGPUInfo(info);
    Bytes bytes = readFixture("pvrtc4_8x8.pvr");
    Decoded d(bytes);
    tern::Configuration::destroyInstance(); // later tests start without these facts
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->getRenderFormat(), PF::PVRTC4A);
    EXPECT_TRUE(d.image->isCompressed());
    ASSERT_EQ(d.image->getNumberOfMipmaps(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.image->getMipmaps()[i].len, 32);
        EXPECT_EQ(memcmp(d.image->getMipmaps()[i].address, bytes.data() + 52 + 32 * i, 32), 0);
    }
}

TEST(ImageFixtures, DetectionLooksAtContentNotName)
{
    const unsigned char jpegStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    EXPECT_EQ(Image::detectFormat(jpegStart, 5), Image::Format::JPG);
    EXPECT_EQ(Image::detectFormat(jpegStart, 4), Image::Format::UNKNOWN); // JPEG needs 5 bytes
    Bytes png = readFixture("rgba.png");
    EXPECT_EQ(Image::detectFormat(png.data(), 8), Image::Format::UNKNOWN); // signature only
    EXPECT_EQ(Image::detectFormat(png.data(), 9), Image::Format::PNG);
    const unsigned char ktx[] = {0xAB, 'K', 'T', 'X'};
    EXPECT_EQ(Image::detectFormat(ktx, 4), Image::Format::ATITC);
}

TEST(ImageRawData, CopiesExactlyWidthTimesHeightPixels)
{
    unsigned char pixels[32];
    for (int i = 0; i < 32; ++i)
        pixels[i] = static_cast<unsigned char>(i);
    Image* image = new Image();
    EXPECT_FALSE(image->initWithRawData(pixels, 32, 0, 2, 8));
    EXPECT_FALSE(image->initWithRawData(pixels, 15, 2, 2, 8)); // shorter than 2 x 2 x 4
    ASSERT_TRUE(image->initWithRawData(pixels, 32, 2, 2, 8, true));
    EXPECT_EQ(image->getDataLen(), 16);
    EXPECT_EQ(memcmp(image->getData(), pixels, 16), 0);
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    image->release();
}

TEST(ImagePremultiply, ChannelsScaleByAlphaPlusOne)
{
    unsigned char pixels[] = {200, 100, 50, 128, 255, 255, 255, 0, 255, 1, 7, 255};
    Image* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof pixels, 3, 1, 8));
    image->premultipliedAlpha();
    const unsigned char expected[] = {100, 50, 25, 128, 0, 0, 0, 0, 255, 1, 7, 255};
    EXPECT_EQ(memcmp(image->getData(), expected, sizeof expected), 0);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    image->release();
}

// --- software block decoders on hand-made blocks ---------------------------

Bytes decodeEtc(uint32_t high, uint32_t low)
{
    const unsigned char block[8] = {uint8_t(high >> 24), uint8_t(high >> 16), uint8_t(high >> 8), uint8_t(high),
                                    uint8_t(low >> 24),  uint8_t(low >> 16),  uint8_t(low >> 8),  uint8_t(low)};
    Bytes out(4 * 4 * 3);
    EXPECT_EQ(tern::etc1DecodeImage(block, out.data(), 4, 4, 3, 12), 0);
    return out;
}

TEST(BlockDecoders, Etc1DifferentialModeWithFlip)
{
    // R 16 then 15 (delta -1), B 0 then 3; both tables {2, 8}; flip: top and bottom halves.
    Bytes out = decodeEtc(0x87000303, 0);
    const Bytes top = {134, 2, 2}, bottom = {125, 2, 26};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Bytes(out.begin() + (y * 4 + x) * 3, out.begin() + (y * 4 + x) * 3 + 3), y < 2 ? top : bottom)
                << x << "," << y;
}

TEST(BlockDecoders, Etc1PartialBlocksAndPixelSizes)
{
    const unsigned char blocks[4 * 8] = {}; // 6 x 6 needs 2 x 2 blocks; all grey 0 + 2
    Bytes out(6 * 6 * 3 + 3, 0xEE);         // one guard pixel
    EXPECT_EQ(tern::etc1DecodeImage(blocks, out.data(), 6, 6, 3, 18), 0);
    EXPECT_EQ(out[6 * 6 * 3 - 1], 2);
    EXPECT_EQ(out[6 * 6 * 3], 0xEE);
    Bytes rgb565(4 * 4 * 2);
    EXPECT_EQ(tern::etc1DecodeImage(blocks, rgb565.data(), 4, 4, 2, 8), 0);
    EXPECT_EQ(rgb565[0] | (rgb565[1] << 8), (0 << 11) | (0 << 5) | 0);
    EXPECT_EQ(tern::etc1DecodeImage(blocks, out.data(), 4, 4, 4, 16), -1);
}

TEST(BlockDecoders, PkmHeaderEncodedSizeRule)
{
    auto header = [](int encodedWidth, int width) {
        unsigned char h[16] = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
        h[8] = uint8_t(encodedWidth >> 8);
        h[9] = uint8_t(encodedWidth);
        h[10] = 0;
        h[11] = 16;
        h[12] = uint8_t(width >> 8);
        h[13] = uint8_t(width);
        h[14] = 0;
        h[15] = 16;
        return tern::etc1PkmIsValid(h);
    };
    EXPECT_TRUE(header(19, 16));
    EXPECT_FALSE(header(20, 16));
    EXPECT_FALSE(header(15, 16));
}

TEST(BlockDecoders, AtcThreeColourModeAndExplicitAlpha)
{
    // Mode bit set: index 0 transparent black, 1 is c0 - c1 / 4, 2 is c0, 3 is c1.
    unsigned char block[16] = {0x50, 0xFA, 0x50, 0xFA, 0x50, 0xFA, 0x50, 0xFA,  // alphas 0, 85, 170, 255
                               0x1F, 0x80, 0x10, 0x08, 0xE4, 0xE4, 0xE4, 0xE4}; // c0 0x801F, c1 0x0810
    Bytes out(64);
    tern::atitcDecode(block + 8, out.data(), 4, 4, tern::ATITCDecodeFlag::ATC_RGB);
    // c0 = (248, 4, 0): its green takes the bit below the green field. c1 = (128, 0, 8).
    const Bytes rgbRow = {0, 0, 0, 0, 216, 4, 0, 255, 248, 4, 0, 255, 128, 0, 8, 255};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), rgbRow);
    tern::atitcDecode(block, out.data(), 4, 4, tern::ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[7], 85);
    EXPECT_EQ(out[11], 170);
    EXPECT_EQ(out[15], 255);
}

// Equal alpha endpoints select the six-value mode (indices 6 and 7 are 0 and
// 255), as GPUs decode it and encoders expect; the eight-value reading would
// give the endpoint for every index.
TEST(BlockDecoders, EqualAlphaEndpointsUseTheSixValueMode)
{
    // a0 = a1 = 100; 3-bit indices from the lowest bit: 0 | 6 << 3 | 7 << 6 | 2 << 9 = 0x05F0.
    const unsigned char alphaBlock[8] = {100, 100, 0xF0, 0x05, 0, 0, 0, 0};
    const unsigned char white[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    unsigned char block[16];
    std::memcpy(block, alphaBlock, 8);
    std::memcpy(block + 8, white, 8);
    Bytes out(64);
    tern::s3tcDecode(block, out.data(), 4, 4, tern::S3TCDecodeFlag::DXT5);
    EXPECT_EQ((Bytes{out[3], out[7], out[11], out[15]}), (Bytes{100, 0, 255, 100}));
    tern::atitcDecode(block, out.data(), 4, 4, tern::ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ((Bytes{out[3], out[7], out[11], out[15]}), (Bytes{100, 0, 255, 100}));
}

TEST(BlockDecoders, S3tcLeavesPixelsOutsideWholeBlocks)
{
    const unsigned char block[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}; // white: 5-bit red and blue widen to 248
    Bytes out(6 * 4 * 4, 0);
    tern::s3tcDecode(block, out.data(), 6, 4, tern::S3TCDecodeFlag::DXT1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{248, 255, 248, 255}));
    EXPECT_EQ(out[4 * 4], 0); // pixel (4, 0) is outside the one whole block
}

TEST(BlockDecoders, Pvrtc2BitOneBitModulation)
{
    // Every block: colour A red, B blue, mode 0; modulation bits alternate A, B across each row.
    Bytes blocks;
    for (int i = 0; i < 4; ++i) {
        const unsigned char b[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0x00, 0xFC, 0x1F, 0x80};
        blocks.insert(blocks.end(), b, b + 8);
    }
    ASSERT_EQ(tern::pvrtcGetEncodedDataSize(16, 8, true), blocks.size());
    Bytes out(16 * 8 * 4);
    tern::pvrtcDecompress(blocks.data(), 16, 8, out.data(), true);
    for (int x = 0; x < 16; ++x) {
        const Bytes expected = (x % 2 == 0) ? Bytes{255, 0, 0, 255} : Bytes{0, 0, 255, 255};
        EXPECT_EQ(Bytes(out.begin() + x * 4, out.begin() + x * 4 + 4), expected) << x;
    }
}

TEST(BlockDecoders, PvrtcPunchThroughIsTransparent)
{
    // Mode bit set (colour word bit 0), every modulation index 2: half-way colour, alpha 0.
    Bytes blocks;
    for (int i = 0; i < 4; ++i) {
        const unsigned char b[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0x01, 0xFC, 0x1F, 0x80};
        blocks.insert(blocks.end(), b, b + 8);
    }
    Bytes out(8 * 8 * 4);
    tern::pvrtcDecompress(blocks.data(), 8, 8, out.data(), false);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[0], 127); // (255 * 4 + 0 * 4) / 8
    EXPECT_EQ(out[2], 127);
}

// --- damaged files ---------------------------------------------------------

// A decoded image must be self-consistent: its data covers its pixels.
void expectConsistent(const Image* image)
{
    const auto& table = tern::Texture2D::getPixelFormatInfoMap();
    auto it = table.find(image->getRenderFormat());
    ASSERT_NE(it, table.end());
    if (it->second.compressed) return;
    EXPECT_GE(image->getDataLen(), ssize_t(image->getWidth()) * image->getHeight() * it->second.bpp / 8);
}

// A gzip wrapper around a valid picture of 128.3 MiB is refused from its
// trailer, before anything is inflated.
TEST(ImageDamage, GzipWrappersUnwrapOnlySoFar)
{
    const Bytes bomb = readFixture("transparent_5800.tga.gz");
    ASSERT_FALSE(bomb.empty());
    Decoded d(bomb);
    EXPECT_FALSE(d.ok);
}

TEST(ImageDamage, TruncatedFilesFail)
{
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.file);
        const Bytes whole = readFixture(c.file);
        // JPEG decodes what it has; a run-length TGA stops where its data ends.
        const bool partialAllowed = c.type == Image::Format::JPG || std::string(c.file).rfind("type10_", 0) == 0;
        for (size_t length = 0; length < whole.size(); ++length) {
            Decoded d(Bytes(whole.begin(), whole.begin() + length));
            if (d.ok) expectConsistent(d.image);
            if (!partialAllowed) {
                EXPECT_FALSE(d.ok) << "length " << length;
            }
        }
    }
}

TEST(ImageDamage, CorruptedFilesDecodeConsistentlyOrFail)
{
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.file);
        const Bytes whole = readFixture(c.file);
        for (size_t i = 0; i < whole.size(); ++i) {
            for (unsigned char flip : {0xFF, 0x01}) {
                Bytes bytes = whole;
                bytes[i] ^= flip;
                Decoded d(bytes);
                if (d.ok) expectConsistent(d.image);
            }
        }
    }
}

void put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

TEST(ImageDamage, HostileHeadersAreRefused)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;

    Bytes tga = readFixture("type2_24.tga");
    tga[12] = 0xFE;
    tga[13] = 0xFF; // width -2
    tga[14] = 0xFE;
    tga[15] = 0xFF; // height -2: the product would be positive
    cases.push_back({"TGA with negative sizes", tga});
    Bytes wideRle = readFixture("type10_24.tga");
    wideRle[16] = 64; // 8-byte pixels in a run-length stream
    cases.push_back({"Run-length TGA with 64-bit pixels", wideRle});

    Bytes dds = readFixture("dxt1_8x4.dds");
    put32(dds, 16, 4096); // width far beyond the blocks present
    cases.push_back({"DDS wider than its data", dds});
    Bytes ddsMips = readFixture("dxt1_8x4.dds");
    put32(ddsMips, 28, 5); // 8x4, 4x2, 2x1, 1x1: levels past the data
    cases.push_back({"DDS with levels past the data", ddsMips});
    Bytes ddsShort = readFixture("dxt1_8x4.dds");
    ddsShort.resize(100);
    cases.push_back({"DDS shorter than its header", ddsShort});

    Bytes ktx = readFixture("atc_4x4.ktx");
    put32(ktx, 60, 0xFFFFFFF0); // key-value data past the end
    cases.push_back({"KTX key-value length past the end", ktx});
    Bytes ktxFormat = readFixture("atc_4x4.ktx");
    put32(ktxFormat, 28, 0x1234); // nothing to decode
    put32(ktxFormat, 36, 16384);
    put32(ktxFormat, 40, 16384);
    cases.push_back({"KTX of an unknown format", ktxFormat});
    Bytes ktxMips = readFixture("atc_4x4.ktx");
    put32(ktxMips, 56, 3);
    cases.push_back({"KTX with levels past the data", ktxMips});

    Bytes pvr = readFixture("pvrtc4_8x8.pvr");
    put32(pvr, 20, 1u << 30); // declared data length beyond the file
    cases.push_back({"PVR v2 data length beyond the file", pvr});
    Bytes pvrSize = readFixture("rgba_2x2.pvr");
    put32(pvrSize, 4, 64); // 64 x 2 RGBA needs 512 bytes, 16 present
    cases.push_back({"PVR v2 level larger than the data", pvrSize});
    Bytes pvr3 = readFixture("rgba_2x2_v3.pvr");
    put32(pvr3, 44, 40); // forty levels: more than the slots
    cases.push_back({"PVR v3 with 40 levels", pvr3});
    Bytes pvr3Meta = readFixture("rgba_2x2_v3.pvr");
    put32(pvr3Meta, 48, 0xFFFFFF00);
    cases.push_back({"PVR v3 metadata past the end", pvr3Meta});

    Bytes pkm = readFixture("etc1_4x4.pkm");
    pkm[9] = 8;
    pkm[13] = 8; // 8 wide needs two blocks, one present
    cases.push_back({"PKM wider than its blocks", pkm});

    for (const Case& c : cases) {
        Decoded d(c.bytes);
        EXPECT_FALSE(d.ok) << c.what;
    }
}

TEST(ImageDamage, PvrtcGridsThatAreNotPowersOfTwoStayInTheData)
{
    // 12 x 12 at 4 bpp is a 3 x 3 block grid, whose Morton order reaches index 12.
    Bytes pvr = readFixture("pvrtc4_8x8.pvr");
    put32(pvr, 4, 12);
    put32(pvr, 8, 12);
    put32(pvr, 20, 72);
    pvr.resize(52 + 72);
    Decoded d(pvr);
    EXPECT_TRUE(d.ok);
}

TEST(ImageDamage, PvrLevelsStopAtTheSixteenSlots)
{
    // A 1 x 1 RGBA8888 v2 file whose data holds 20 clamped 16-byte levels.
    Bytes pvr = readFixture("rgba_2x2.pvr");
    put32(pvr, 4, 1);
    put32(pvr, 8, 1);
    put32(pvr, 20, 20 * 16);
    pvr.resize(52 + 20 * 16, 7);
    Decoded d(pvr);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->getNumberOfMipmaps(), Image::MIPMAP_MAX);
}

} // namespace
