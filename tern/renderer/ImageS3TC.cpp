// DDS (S3TC) and KTX (ATC) files. The device decodes neither here, so their
// levels are decoded in software into one RGBA8888 buffer with the levels in
// order; every level must lie inside the file.
#include <cstdlib>
#include <cstring>

#include "tern/base/Configuration.h"
#include "tern/renderer/ATITCDecoder.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/ImageLimits.h"
#include "tern/renderer/ImageReaderUtils.h"
#include "tern/renderer/S3TCDecoder.h"

namespace tern {

using PF = Texture2D::PixelFormat;

namespace {

constexpr ssize_t kDDSHeaderSize = 128;
constexpr ssize_t kKTXHeaderSize = 64;

struct Level {
    uint64_t offset; // of its blocks in the file
    uint64_t size;   // bytes of blocks
    uint32_t width, height;
};

// ceil(w / 4) x ceil(h / 4) blocks.
uint64_t blocksBytes(uint32_t width, uint32_t height, uint32_t blockSize)
{
    return uint64_t((width + 3) / 4) * ((height + 3) / 4) * blockSize;
}

// Lays out up to count levels (never more than the slots) starting at offset,
// each followed by gap bytes; false when one reaches past the data.
bool planLevels(uint32_t width, uint32_t height, uint32_t count, uint32_t blockSize, uint64_t offset, uint64_t gap,
                uint64_t dataLen, Level* levels, int* levelCount)
{
    if (count == 0) count = 1;
    if (count > uint32_t(Image::MIPMAP_MAX)) count = Image::MIPMAP_MAX;
    int n = 0;
    for (uint32_t i = 0; i < count && (width || height); ++i) {
        const uint32_t w = width ? width : 1, h = height ? height : 1;
        const uint64_t size = blocksBytes(w, h, blockSize);
        if (offset > dataLen || size > dataLen - offset) return false;
        levels[n++] = {offset, size, w, h};
        offset += size + gap;
        width >>= 1;
        height >>= 1;
    }
    *levelCount = n;
    return n > 0;
}

} // namespace

// Copies the compressed levels, which lie back to back from base, into one
// buffer for the GPU; fills the image's slots.
static unsigned char* copyCompressedLevels(const unsigned char* data, uint64_t base, const Level* levels, int count,
                                           MipmapInfo* slots, ssize_t* outLen)
{
    const ssize_t length = ssize_t(levels[count - 1].offset + levels[count - 1].size - base);
    auto* pixels = static_cast<unsigned char*>(malloc(length > 0 ? length : 1));
    if (!pixels) return nullptr;
    memcpy(pixels, data + base, length);
    for (int i = 0; i < count; ++i)
        slots[i] = {pixels + (levels[i].offset - base), int(levels[i].size)};
    *outLen = length;
    return pixels;
}

// Decodes planned levels into one zeroed RGBA buffer; fills the image's slots.
static unsigned char* decodeLevels(const unsigned char* data, const Level* levels, int count, MipmapInfo* slots,
                                   ssize_t* outLen, void (*decode)(const uint8_t*, uint8_t*, int, int, int), int kind)
{
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += uint64_t(levels[i].width) * levels[i].height * 4;
    auto* pixels = static_cast<unsigned char*>(calloc(total, 1));
    if (!pixels) return nullptr;
    uint64_t position = 0;
    for (int i = 0; i < count; ++i) {
        const uint64_t size = uint64_t(levels[i].width) * levels[i].height * 4;
        if (decode)
            decode(data + levels[i].offset, pixels + position, int(levels[i].width), int(levels[i].height), kind);
        slots[i] = {pixels + position, int(size)};
        position += size;
    }
    *outLen = ssize_t(total);
    return pixels;
}

bool Image::takeBlockLevels(const unsigned char* data, uint64_t firstLevel, const void* plannedLevels, int count,
                            bool deviceReads, PF compressed, void (*decode)(const uint8_t*, uint8_t*, int, int, int),
                            int kind, uint32_t width, uint32_t height)
{
    const auto* levels = static_cast<const Level*>(plannedLevels);
    MipmapInfo slots[MIPMAP_MAX];
    ssize_t length = 0;
    PF renderFormat = PF::RGBA8888;
    unsigned char* pixels = nullptr;
    if (deviceReads && compressed != PF::NONE) {
        pixels = copyCompressedLevels(data, firstLevel, levels, count, slots, &length);
        renderFormat = compressed;
    } else {
        // An unknown format has no blocks to decode: its levels stay zeroed.
        pixels = decodeLevels(data, levels, count, slots, &length, compressed == PF::NONE ? nullptr : decode, kind);
    }
    if (!pixels) return false;
    releaseData();
    for (int i = 0; i < count; ++i)
        _mipmaps[i] = slots[i];
    _numberOfMipmaps = count;
    _data = pixels;
    _dataLen = length;
    _width = int(width);
    _height = int(height);
    _renderFormat = renderFormat;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kDDSHeaderSize) return false;
    const uint32_t height = readU32LE(data + 12);
    const uint32_t width = readU32LE(data + 16);
    const uint32_t mipmapCount = readU32LE(data + 28);
    const unsigned char* fourCC = data + 84;
    if (!imageSizeAllowed(width, height)) return false;

    PF compressed = PF::NONE;
    S3TCDecodeFlag kind = S3TCDecodeFlag::DXT1;
    if (memcmp(fourCC, "DXT1", 4) == 0)
        compressed = PF::S3TC_DXT1;
    else if (memcmp(fourCC, "DXT3", 4) == 0) {
        compressed = PF::S3TC_DXT3;
        kind = S3TCDecodeFlag::DXT3;
    } else if (memcmp(fourCC, "DXT5", 4) == 0) {
        compressed = PF::S3TC_DXT5;
        kind = S3TCDecodeFlag::DXT5;
    }
    const uint32_t blockSize = compressed == PF::S3TC_DXT1 ? 8 : 16;

    Level levels[MIPMAP_MAX];
    int count = 0;
    if (!planLevels(width, height, mipmapCount, blockSize, kDDSHeaderSize, 0, uint64_t(dataLen), levels, &count))
        return false;

    auto decode = [](const uint8_t* in, uint8_t* out, int w, int h, int k) {
        s3tcDecode(in, out, w, h, S3TCDecodeFlag(k));
    };
    return takeBlockLevels(data, kDDSHeaderSize, levels, count, Configuration::getInstance()->supportsS3TC(),
                           compressed, +decode, int(kind), width, height);
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kKTXHeaderSize) return false;
    const uint32_t internalFormat = readU32LE(data + 28);
    const uint32_t width = readU32LE(data + 36);
    const uint32_t height = readU32LE(data + 40);
    const uint32_t mipmapCount = readU32LE(data + 56);
    const uint64_t keyValueLength = readU32LE(data + 60);
    if (!imageSizeAllowed(width, height)) return false;

    PF compressed = PF::NONE;
    ATITCDecodeFlag kind = ATITCDecodeFlag::ATC_RGB;
    uint32_t blockSize = 0;
    switch (internalFormat) {
    case 0x8C92:
        compressed = PF::ATC_RGB;
        blockSize = 8;
        break;
    case 0x8C93:
        compressed = PF::ATC_EXPLICIT_ALPHA;
        kind = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
        blockSize = 16;
        break;
    case 0x87EE:
        compressed = PF::ATC_INTERPOLATED_ALPHA;
        kind = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
        blockSize = 16;
        break;
    default:
        return false; // no blocks to decode: a hostile header could ask for a huge empty picture
    }

    // Each level is preceded by its 4-byte size, which is skipped.
    const uint64_t firstLevel = uint64_t(kKTXHeaderSize) + keyValueLength + 4;
    Level levels[MIPMAP_MAX];
    int count = 0;
    if (!planLevels(width, height, mipmapCount, blockSize, firstLevel, 4, uint64_t(dataLen), levels, &count))
        return false;

    auto decode = [](const uint8_t* in, uint8_t* out, int w, int h, int k) {
        atitcDecode(in, out, w, h, ATITCDecodeFlag(k));
    };
    return takeBlockLevels(data, firstLevel, levels, count, Configuration::getInstance()->supportsATITC(), compressed,
                           +decode, int(kind), width, height);
}

} // namespace tern
