// PVR containers, versions 2 and 3. Levels are checked against the bytes
// present and the 16 mipmap slots; PVRTC without device support and ETC1 are
// decoded in software.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "tern/base/Configuration.h"
#include "tern/renderer/ETC1Decoder.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/ImageLimits.h"
#include "tern/renderer/ImageReaderUtils.h"
#include "tern/renderer/PVRTCDecoder.h"

namespace tern {

using PF = Texture2D::PixelFormat;

namespace {

// Reads both PVR header layouts into a common LevelReader and hands it, with the payload, to
// takePVRLevels. That copies the payload, lets readPVRLevels walk the mip chain, and replaces the
// current image only when at least one level was accepted. Slots either point into the copied
// payload or, when levels are decoded in software, each own a separate buffer; this choice decides
// what _data refers to and how memory is freed. The premultiplied flag is set last, by the
// version's own reader.
constexpr ssize_t kPVRHeaderSize = 52;

enum PVR2Type : uint32_t {
    PVR2_RGBA4444 = 0x10,
    PVR2_RGBA5551 = 0x11,
    PVR2_RGBA8888 = 0x12,
    PVR2_RGB565 = 0x13,
    PVR2_RGB888 = 0x15,
    PVR2_I8 = 0x16,
    PVR2_AI88 = 0x17,
    PVR2_PVRTC2 = 0x18,
    PVR2_PVRTC4 = 0x19,
    PVR2_BGRA8888 = 0x1A,
    PVR2_A8 = 0x1B,
};

const std::map<uint32_t, PF>& pvr2Formats()
{
    static const std::map<uint32_t, PF> table = {
        {PVR2_RGBA4444, PF::RGBA4444}, {PVR2_RGBA5551, PF::RGB5A1}, {PVR2_RGBA8888, PF::RGBA8888},
        {PVR2_RGB565, PF::RGB565},     {PVR2_RGB888, PF::RGB888},   {PVR2_I8, PF::I8},
        {PVR2_AI88, PF::AI88},         {PVR2_PVRTC2, PF::PVRTC2A},  {PVR2_PVRTC4, PF::PVRTC4A},
        {PVR2_BGRA8888, PF::BGRA8888}, {PVR2_A8, PF::A8},
    };
    return table;
}

// A version 3 channel format: letters in the low bytes, bit counts in the high ones.
constexpr uint64_t channels(char c0, char c1, char c2, char c3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    // The casts to uint8_t keep a negative char from spreading ones into the higher bytes. For
    // 'r', 'g', 'b', 'a' with 8 bits each the result is 0x0808080861626772.
    return uint64_t(uint8_t(c0)) | uint64_t(uint8_t(c1)) << 8 | uint64_t(uint8_t(c2)) << 16 |
        uint64_t(uint8_t(c3)) << 24 | uint64_t(b0) << 32 | uint64_t(b1) << 40 | uint64_t(b2) << 48 | uint64_t(b3) << 56;
}

// Compressed formats are plain small numbers with an empty high half, so they cannot collide with
// a channel format, whose first bit count is not zero.
constexpr uint64_t PVR3_PVRTC2 = 0, PVR3_PVRTC2A = 1, PVR3_PVRTC4 = 2, PVR3_PVRTC4A = 3, PVR3_ETC1 = 6;
constexpr uint64_t PVR3_BGRA8888 = channels('b', 'g', 'r', 'a', 8, 8, 8, 8);

const std::map<uint64_t, PF>& pvr3Formats()
{
    static const std::map<uint64_t, PF> table = {
        {PVR3_PVRTC2, PF::PVRTC2},
        {PVR3_PVRTC2A, PF::PVRTC2A},
        {PVR3_PVRTC4, PF::PVRTC4},
        {PVR3_PVRTC4A, PF::PVRTC4A},
        {PVR3_ETC1, PF::ETC},
        {PVR3_BGRA8888, PF::BGRA8888},
        {channels('r', 'g', 'b', 'a', 8, 8, 8, 8), PF::RGBA8888},
        {channels('r', 'g', 'b', 'a', 4, 4, 4, 4), PF::RGBA4444},
        {channels('r', 'g', 'b', 'a', 5, 5, 5, 1), PF::RGB5A1},
        {channels('r', 'g', 'b', 0, 5, 6, 5, 0), PF::RGB565},
        {channels('r', 'g', 'b', 0, 8, 8, 8, 0), PF::RGB888},
        {channels('a', 0, 0, 0, 8, 0, 0, 0), PF::A8},
        {channels('l', 0, 0, 0, 8, 0, 0, 0), PF::I8},
        {channels('l', 'a', 0, 0, 8, 8, 0, 0), PF::AI88},
    };
    return table;
}

enum class LevelKind { Plain, PVRTC2, PVRTC4, ETC1 };

// How one level is laid out and whether it is decoded here.
struct LevelPlan {
    LevelKind kind;
    // True when each level is decoded into its own new[] buffer, false when the slots point into
    // the payload copy.
    bool software;
    int bitsPerPixel; // of the stored data
};

// Gives the distance from one level to the next, which can be more than the level needs (see
// levelNeed). A 256 x 256 PVRTC4 level has 64 x 64 blocks of 16 * 4 / 8 = 8 bytes, so 32768 bytes.
uint64_t levelSize(const LevelPlan& plan, uint32_t width, uint32_t height)
{
    uint64_t blockSize = 1, blocksWide = width, blocksHigh = height;
    if (plan.kind == LevelKind::PVRTC4 || plan.kind == LevelKind::ETC1) {
        blockSize = 16;
        blocksWide = width / 4;
        blocksHigh = height / 4;
    } else if (plan.kind == LevelKind::PVRTC2) {
        blockSize = 32;
        blocksWide = width / 8;
        blocksHigh = height / 4;
    }
    // PVRTC levels are stored with at least 2 x 2 blocks: a 4 x 4 PVRTC4 level still takes 4 * 8 =
    // 32 bytes.
    if (blocksWide < 2) blocksWide = 2;
    if (blocksHigh < 2) blocksHigh = 2;
    return blocksWide * blocksHigh * (blockSize * uint64_t(plan.bitsPerPixel) / 8);
}

// Bytes a level must really hold: what the decoder or an uncompressed upload reads.
uint64_t levelNeed(const LevelPlan& plan, PF renderFormat, uint32_t width, uint32_t height)
{
    // PVRTC that is passed on compressed only has to be non-empty here, while a software decoder
    // reads the full encoded size and must find all of it.
    switch (plan.kind) {
    case LevelKind::PVRTC2:
        return plan.software ? pvrtcGetEncodedDataSize(width, height, true) : 1;
    case LevelKind::PVRTC4:
        return plan.software ? pvrtcGetEncodedDataSize(width, height, false) : 1;
    case LevelKind::ETC1:
        return etc1GetEncodedDataSize(width, height);
    case LevelKind::Plain:
        break;
    }
    return uint64_t(width) * height * Texture2D::getBitsPerPixelForFormat(renderFormat) / 8;
}

} // namespace

Texture2D::PixelFormat getDevicePixelFormat(Texture2D::PixelFormat format)
{
    switch (format) {
    case PF::PVRTC4:
    case PF::PVRTC4A:
    case PF::PVRTC2:
    case PF::PVRTC2A:
        return Configuration::getInstance()->supportsPVRTC() ? format : PF::RGBA8888;
    case PF::ETC:
        return Configuration::getInstance()->supportsETC() ? format : PF::RGB888;
    default:
        return format;
    }
}

namespace {

struct LevelReader {
    LevelPlan plan;
    PF renderFormat;
    uint32_t width, height;
    int maxLevels;      // declared count, or MIPMAP_MAX when the data decides
    bool untilDataEnds; // version 2: levels run until the data ends
};

// Fills slots from levels laid out one after another in copy. Returns the
// number of levels, or -1 (software buffers freed) when a level is short.
int readPVRLevels(const LevelReader& reader, unsigned char* copy, uint64_t copyLen, MipmapInfo* slots)
{
    uint64_t offset = 0;
    uint32_t width = reader.width, height = reader.height;
    int count = 0;
    // count grows only once a slot is filled, so exactly the finished buffers are freed. Slots
    // that point into copy are left alone, because the caller frees copy.
    auto fail = [&] {
        if (reader.plan.software)
            for (int i = 0; i < count; ++i)
                delete[] slots[i].address;
        return -1;
    };
    while (count < reader.maxLevels && count < Image::MIPMAP_MAX) {
        // Version 2 stops here without an error. Version 3 goes on to the declared count, so
        // missing levels end in fail().
        if (reader.untilDataEnds && offset >= copyLen) break;
        // offset advances by the full level size and may pass the end of the data; the test keeps
        // the unsigned subtraction from wrapping.
        const uint64_t remaining = offset < copyLen ? copyLen - offset : 0;
        const uint64_t size = levelSize(reader.plan, width, height);
        const uint64_t length = size < remaining ? size : remaining;
        // A last level may be shorter than its step. With 20 bytes of RGBA8888 at 2 x 2, the first
        // level takes 16; the 1 x 1 level has a step of 16 but only 4 bytes left, which is just
        // what it needs, so it passes. INT_MAX matters because a slot stores its length as an int.
        if (length == 0 || length < levelNeed(reader.plan, reader.renderFormat, width, height) || length > INT_MAX)
            return fail();
        const unsigned char* level = copy + offset;
        if (reader.plan.software) {
            const bool etc = reader.plan.kind == LevelKind::ETC1;
            const size_t outLen = size_t(width) * height * (etc ? 3 : 4);
            auto* out = new (std::nothrow) unsigned char[outLen];
            if (!out || outLen > INT_MAX) {
                delete[] out;
                return fail();
            }
            slots[count++] = {out, int(outLen)};
            if (etc)
                etc1DecodeImage(level, out, width, height, 3, width * 3);
            else
                pvrtcDecompress(level, width, height, out, reader.plan.kind == LevelKind::PVRTC2);
        } else {
            slots[count++] = {copy + offset, int(length)};
        }
        offset += size;
        // Sides halve rounding down and stop at 1, so 5 x 2 is followed by 2 x 1 and then 1 x 1.
        width = width / 2 > 0 ? width / 2 : 1;
        height = height / 2 > 0 ? height / 2 : 1;
    }
    return count;
}

} // namespace

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen)
{
    // The signatures sit in different places: at byte 44 for version 2, in the first four bytes
    // for version 3. A file that version 2 refuses for any reason must still pass the version 3
    // signature.
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

// levelReader must point to a LevelReader; it is passed as void because that type is local to this
// source file. source needs length readable bytes and is not kept.
bool Image::takePVRLevels(const unsigned char* source, uint64_t length, const void* levelReader)
{
    const auto& reader = *static_cast<const LevelReader*>(levelReader);
    auto* copy = static_cast<unsigned char*>(malloc(length));
    if (!copy) return false;
    memcpy(copy, source, length);
    // Levels are collected in local slots, so a failure leaves the image's own slots unchanged.
    MipmapInfo slots[MIPMAP_MAX];
    const int levels = readPVRLevels(reader, copy, length, slots);
    // Zero means an empty payload, -1 a bad level. Any software buffers are already gone by then,
    // so only the copy remains to be freed.
    if (levels <= 0) {
        free(copy);
        return false;
    }
    releaseData();
    for (int i = 0; i < levels; ++i)
        _mipmaps[i] = slots[i];
    _numberOfMipmaps = levels;
    if (reader.plan.software) {
        // Each level has its own buffer; the compressed copy is no longer needed.
        free(copy);
        // Marks that the slots own separate buffers. _data is the same buffer as slot 0, not
        // another one to free.
        _unpack = true;
        _data = slots[0].address;
        _dataLen = slots[0].len;
    } else {
        _data = copy;
        // Here the length covers the payload with all its levels; in the software case it covers
        // the first level alone.
        _dataLen = ssize_t(length);
    }
    _width = int(reader.width);
    _height = int(reader.height);
    _renderFormat = reader.renderFormat;
    return true;
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kPVRHeaderSize || memcmp(data + 44, "PVR!", 4) != 0) return false;
    auto* config = Configuration::getInstance();

    // Height comes before width in both header versions.
    const uint32_t height = readU32LE(data + 4);
    const uint32_t width = readU32LE(data + 8);
    const uint32_t type = readU32LE(data + 16) & 0xFF;
    // Widened to 64 bits for the comparison with the bytes present; bytes after the declared
    // length are ignored.
    const uint64_t declaredLength = readU32LE(data + 20);

    auto it = pvr2Formats().find(type);
    if (it == pvr2Formats().end()) return false;
    const PF renderFormat = getDevicePixelFormat(it->second);
    if (!Texture2D::getPixelFormatInfoMap().count(renderFormat)) return false;
    if (type == PVR2_BGRA8888 && !config->supportsBGRA8888()) return false;
    if (!imageSizeAllowed(width, height)) return false;
    // Levels may only describe bytes that are present.
    if (declaredLength > uint64_t(dataLen - kPVRHeaderSize)) return false;

    // This default suits uncompressed formats. For PVRTC decoded in software it would be the 32
    // bits of RGBA8888, so the branch below puts back the stored 4 or 2.
    LevelPlan plan{LevelKind::Plain, false, int(Texture2D::getBitsPerPixelForFormat(renderFormat))};
    if (type == PVR2_PVRTC4 || type == PVR2_PVRTC2) {
        plan.kind = type == PVR2_PVRTC4 ? LevelKind::PVRTC4 : LevelKind::PVRTC2;
        plan.software = !config->supportsPVRTC();
        plan.bitsPerPixel = type == PVR2_PVRTC4 ? 4 : 2;
    }
    const LevelReader reader{plan, renderFormat, width, height, MIPMAP_MAX, true};
    if (!takePVRLevels(data + kPVRHeaderSize, declaredLength, &reader)) return false;
    _hasPremultipliedAlpha = s_PVRHaveAlphaPremultiplied;
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kPVRHeaderSize) return false;
    if (!(data[0] == 'P' && data[1] == 'V' && data[2] == 'R' && data[3] == 3)) return false;
    auto* config = Configuration::getInstance();

    const uint32_t flags = readU32LE(data + 4);
    const uint64_t pixelFormat = readU64LE(data + 8);
    const uint32_t height = readU32LE(data + 24);
    const uint32_t width = readU32LE(data + 28);
    uint32_t mipmapCount = readU32LE(data + 44);
    const uint64_t metadataLength = readU32LE(data + 48);

    auto it = pvr3Formats().find(pixelFormat);
    if (it == pvr3Formats().end()) return false;
    if (pixelFormat == PVR3_BGRA8888 && !config->supportsBGRA8888()) return false;
    const PF renderFormat = getDevicePixelFormat(it->second);
    if (!Texture2D::getPixelFormatInfoMap().count(renderFormat)) return false;
    if (!imageSizeAllowed(width, height)) return false;
    // The metadata length can be close to 4 GiB; a 64-bit sum cannot wrap and slip past the next
    // check.
    const uint64_t dataOffset = uint64_t(kPVRHeaderSize) + metadataLength;
    if (dataOffset >= uint64_t(dataLen)) return false;
    // A file always holds at least its first level; more than the slots is refused.
    if (mipmapCount == 0) mipmapCount = 1;
    // Checked while still unsigned, since a huge count could turn negative in the cast to int
    // below.
    if (mipmapCount > uint32_t(MIPMAP_MAX)) return false;

    LevelPlan plan{LevelKind::Plain, false, int(Texture2D::getBitsPerPixelForFormat(renderFormat))};
    // Relies on the four PVRTC constants being 0 to 3, with the 2-bit kinds first: 1 gives PVRTC2,
    // 2 gives PVRTC4.
    if (pixelFormat <= PVR3_PVRTC4A) {
        const bool four = pixelFormat >= PVR3_PVRTC4;
        plan = {four ? LevelKind::PVRTC4 : LevelKind::PVRTC2, !config->supportsPVRTC(), four ? 4 : 2};
    } else if (pixelFormat == PVR3_ETC1) {
        plan = {LevelKind::ETC1, true, 4};
    }
    const LevelReader reader{plan, renderFormat, width, height, int(mipmapCount), false};
    if (!takePVRLevels(data + dataOffset, uint64_t(dataLen) - dataOffset, &reader)) return false;
    // Bit 1 of the flags says the colours are already multiplied by alpha. It is stored after
    // takePVRLevels, which empties the old image first.
    _hasPremultipliedAlpha = (flags & 2) != 0;
    return true;
}

} // namespace tern
