// Texture2D's pixel-format table and the CPU pixel converters.
#include <cstdint>
#include <cstdlib>

#include "tern/renderer/Texture2D.h"

namespace tern {

using PF = Texture2D::PixelFormat;

// Maps pixel formats to their GL upload constants and bit depth, and converts pixel buffers
// between formats on the CPU. convertDataToFormat goes through pickConverter and pickTarget, which
// turn two run-time formats into one instantiation of convertPixels, so the pixel loop itself
// tests no format. Each pixel is widened to four channels of 0 to 255 and then packed for the
// target. The shared default format starts as AUTO, which asks for no conversion.
Texture2D::PixelFormat Texture2D::s_defaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    // Built on the first call and shared from then on. A format without a row is refused by
    // initWithMipmaps. In the compressed rows only the internal format reaches the upload, since
    // glCompressedTexImage2D takes no pixel format or type.
    static const PixelFormatInfoMap table = {
        {PF::BGRA8888, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PF::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PF::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PF::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PF::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PF::PVRTC2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, true, false}},
        {PF::PVRTC2A, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, true, true}},
        {PF::PVRTC4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0xFFFFFFFFu, 0xFFFFFFFFu, 4, true, false}},
        {PF::PVRTC4A, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0xFFFFFFFFu, 0xFFFFFFFFu, 4, true, true}},
    };
    return table;
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format)
{
    const auto& table = getPixelFormatInfoMap();
    auto it = table.find(format);
    return it == table.end() ? 0 : static_cast<unsigned int>(it->second.bpp);
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

namespace {

struct Rgba {
    unsigned r, g, b, a;
};

// Bytes per pixel of the formats the converters read and write; 0 otherwise.
int bytesPerPixel(PF format)
{
    // Must agree with the input and output steps in convertPixels, because buffer sizes are worked
    // out from these values.
    switch (format) {
    case PF::RGBA8888:
        return 4;
    case PF::RGB888:
        return 3;
    case PF::RGB565:
    case PF::AI88:
    case PF::RGBA4444:
    case PF::RGB5A1:
        return 2;
    case PF::A8:
    case PF::I8:
        return 1;
    default:
        return 0;
    }
}

// The weights add up to 1000 and the 500 rounds to nearest: pure red gives (76245 + 500) / 1000 =
// 76, and a grey pixel keeps its value exactly.
inline unsigned luminance(const Rgba& p) { return (299 * p.r + 587 * p.g + 114 * p.b + 500) / 1000; }

// Stores the word in the machine's byte order, which is how GL reads packed 16-bit pixels. The
// address must be even; the malloc'd output advanced in steps of 2 ensures that.
inline void store16(unsigned char* out, unsigned value)
{
    *reinterpret_cast<uint16_t*>(out) = static_cast<uint16_t>(value);
}

// Channels the origin lacks are filled in: grey is copied to red, green and blue, and missing
// alpha becomes 255, opaque.
template <PF Origin> inline Rgba readPixel(const unsigned char* in)
{
    if constexpr (Origin == PF::I8)
        return {in[0], in[0], in[0], 255};
    else if constexpr (Origin == PF::AI88)
        return {in[0], in[0], in[0], in[1]};
    else if constexpr (Origin == PF::RGB888)
        return {in[0], in[1], in[2], 255};
    else
        return {in[0], in[1], in[2], in[3]};
}

template <PF Origin, PF Target> void convertPixels(const unsigned char* in, unsigned char* out, ssize_t pixels)
{
    constexpr int inStep = Origin == PF::I8 ? 1 : Origin == PF::AI88 ? 2 : Origin == PF::RGB888 ? 3 : 4;
    for (ssize_t i = 0; i < pixels; ++i, in += inStep) {
        const Rgba p = readPixel<Origin>(in);
        if constexpr (Target == PF::RGBA8888) {
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = p.a;
            out += 4;
        } else if constexpr (Target == PF::RGB888) {
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out += 3;
        } else if constexpr (Target == PF::RGB565) {
            // Keeps the top 5, 6 and 5 bits: (255, 128, 0) becomes 31, 32 and 0, packed as 0xFC00.
            store16(out, ((p.r >> 3) << 11) | ((p.g >> 2) << 5) | (p.b >> 3));
            out += 2;
        } else if constexpr (Target == PF::A8) {
            // Without an alpha channel the luminance stands in for it.
            out[0] = Origin == PF::RGB888 ? luminance(p) : p.a;
            out += 1;
        } else if constexpr (Target == PF::I8) {
            out[0] = luminance(p);
            out += 1;
        } else if constexpr (Target == PF::AI88) {
            out[0] = luminance(p);
            out[1] = p.a;
            out += 2;
        } else if constexpr (Target == PF::RGBA4444) {
            // Keeps the top 4 bits of each channel: (200, 100, 50, 255) packs to 0xC63F.
            store16(out, ((p.r >> 4) << 12) | ((p.g >> 4) << 8) | ((p.b >> 4) << 4) | (p.a >> 4));
            out += 2;
        } else { // RGB5A1
            // Alpha shrinks to one bit: 128 and above is opaque, 127 and below is transparent.
            store16(out, ((p.r >> 3) << 11) | ((p.g >> 3) << 6) | ((p.b >> 3) << 1) | (p.a >> 7));
            out += 2;
        }
    }
}

using ConvertFn = void (*)(const unsigned char*, unsigned char*, ssize_t);

template <PF Origin> ConvertFn pickTarget(PF target)
{
    switch (target) {
    case PF::RGBA8888:
        return convertPixels<Origin, PF::RGBA8888>;
    case PF::RGB888:
        return convertPixels<Origin, PF::RGB888>;
    case PF::RGB565:
        return convertPixels<Origin, PF::RGB565>;
    case PF::A8:
        // Grey to alpha has no converter, so convertDataToFormat leaves such pixels as I8.
        return Origin == PF::I8 ? nullptr : convertPixels<Origin, PF::A8>;
    case PF::I8:
        return convertPixels<Origin, PF::I8>;
    case PF::AI88:
        return convertPixels<Origin, PF::AI88>;
    case PF::RGBA4444:
        return convertPixels<Origin, PF::RGBA4444>;
    case PF::RGB5A1:
        return convertPixels<Origin, PF::RGB5A1>;
    default:
        return nullptr;
    }
}

// Only these four origins can be converted; the 16-bit packed formats and A8 are targets only.
ConvertFn pickConverter(PF origin, PF target)
{
    switch (origin) {
    case PF::I8:
        return pickTarget<PF::I8>(target);
    case PF::AI88:
        return pickTarget<PF::AI88>(target);
    case PF::RGB888:
        return pickTarget<PF::RGB888>(target);
    case PF::RGBA8888:
        return pickTarget<PF::RGBA8888>(target);
    default:
        return nullptr;
    }
}

} // namespace

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData, ssize_t* outDataLen)
{
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    // The outputs already describe the input here, so this and the other early returns hand back
    // the caller's own buffer with its original format.
    if (format == originFormat || format == PF::AUTO) return originFormat;

    ConvertFn convert = pickConverter(originFormat, format);
    if (!convert || !data || dataLen <= 0) return originFormat;

    // Division by zero cannot occur, as an origin with a converter has a size of 1 to 4. Bytes
    // short of a whole pixel are dropped: 10 bytes of RGB888 are 3 pixels, or 12 bytes as
    // RGBA8888.
    const ssize_t pixels = dataLen / bytesPerPixel(originFormat);
    const ssize_t length = pixels * bytesPerPixel(format);
    auto* out = static_cast<unsigned char*>(malloc(length > 0 ? length : 1));
    if (!out) return originFormat;
    convert(data, out, pixels);
    *outData = out;
    *outDataLen = length;
    // From here the caller owns the new buffer and must free it; comparing *outData with data
    // tells the two cases apart.
    return format;
}

} // namespace tern
