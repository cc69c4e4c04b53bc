// PKM (ETC1) files, always decoded in software to RGB888.
#include <cstdlib>

#include "tern/renderer/ETC1Decoder.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/ImageLimits.h"

namespace tern {

// Checks a PKM header, decodes its ETC1 blocks into a new buffer of three bytes per pixel and only
// then replaces the current image, so a refused or failed file leaves the old pixels in place.
bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    // The length test comes first, so the header fields are read only when all their bytes exist.
    if (dataLen < ETC_PKM_HEADER_SIZE || !etc1PkmIsValid(data)) return false;
    const uint32_t width = etc1PkmGetWidth(data);
    const uint32_t height = etc1PkmGetHeight(data);
    if (!imageSizeAllowed(width, height)) return false;
    // The blocks must cover the whole picture.
    if (uint64_t(dataLen - ETC_PKM_HEADER_SIZE) < etc1GetEncodedDataSize(width, height)) return false;

    const size_t length = size_t(width) * height * 3;
    auto* pixels = static_cast<unsigned char*>(malloc(length));
    if (!pixels) return false;
    if (etc1DecodeImage(data + ETC_PKM_HEADER_SIZE, pixels, width, height, 3, width * 3) != 0) {
        free(pixels);
        return false;
    }
    releaseData();
    _width = int(width);
    _height = int(height);
    _renderFormat = Texture2D::PixelFormat::RGB888;
    _data = pixels;
    _dataLen = ssize_t(length);
    return true;
}

} // namespace tern
