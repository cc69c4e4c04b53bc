// WebP decoding through libwebp into the image's own buffer.
#include <webp/decode.h>

#include <cstdlib>

#include "tern/renderer/Image.h"
#include "tern/renderer/ImageLimits.h"

namespace tern {

// Reads the header for size and alpha, allocates exactly that much, and lets libwebp decode
// straight into it. The image's fields change only after the decode succeeds.
bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(data, size_t(dataLen), &config.input) != VP8_STATUS_OK) return false;
    const int width = config.input.width;
    const int height = config.input.height;
    if (!imageSizeAllowed(width, height)) return false;

    const bool alpha = config.input.has_alpha != 0;
    const int bytesPerPixel = alpha ? 4 : 3;
    // Rows are packed without padding: a 10 x 10 picture takes 400 bytes with alpha (stride 40)
    // and 300 without.
    const size_t length = size_t(width) * height * bytesPerPixel;
    auto* pixels = static_cast<unsigned char*>(malloc(length));
    if (!pixels) return false;

    // MODE_rgbA, with the small rgb, is libwebp's premultiplied layout, which is why
    // _hasPremultipliedAlpha follows alpha below.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    // External memory stays ours: WebPFreeDecBuffer does not free pixels, so the failure path
    // frees it by hand.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = width * bytesPerPixel;
    config.output.u.RGBA.size = length;
    if (WebPDecode(data, size_t(dataLen), &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        free(pixels);
        return false;
    }
    WebPFreeDecBuffer(&config.output);

    releaseData();
    _width = width;
    _height = height;
    _data = pixels;
    _dataLen = ssize_t(length);
    _renderFormat = alpha ? Texture2D::PixelFormat::RGBA8888 : Texture2D::PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    return true;
}

} // namespace tern
