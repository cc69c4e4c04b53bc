// TGA reading with every offset checked against the buffer.
#include "tern/renderer/TGALoader.h"

#include <cstdlib>
#include <cstring>

#include "tern/renderer/ImageLimits.h"

namespace tern {

namespace {
constexpr ssize_t kHeaderSize = 18;

size_t pixelBytes(const tImageTGA* info) { return info->pixelDepth / 8; }

size_t imageBytes(const tImageTGA* info)
{
    return size_t(info->width) * size_t(info->height) * pixelBytes(info);
}

void swapRedBlue(unsigned char* pixel) { unsigned char t = pixel[0]; pixel[0] = pixel[2]; pixel[2] = t; }
} // namespace

bool tgaLoadHeader(const unsigned char* buffer, ssize_t bufSize, tImageTGA* info)
{
    if (bufSize <= 2) {
        info->status = TGA_ERROR_MEMORY;
        return false;
    }
    info->type = buffer[2];
    if (bufSize < kHeaderSize) {
        info->status = TGA_ERROR_MEMORY;
        return false;
    }
    info->width = int16_t(buffer[12] | (buffer[13] << 8));
    info->height = int16_t(buffer[14] | (buffer[15] << 8));
    info->pixelDepth = buffer[16];
    info->flipped = (buffer[17] & 0x20) ? 1 : 0;
    // Negative sizes would multiply to a positive buffer size.
    if (!imageSizeAllowed(info->width, info->height)) {
        info->status = TGA_ERROR_MEMORY;
        return false;
    }
    return true;
}

bool tgaLoadImageData(const unsigned char* buffer, ssize_t bufSize, tImageTGA* info)
{
    const size_t total = imageBytes(info);
    if (bufSize < kHeaderSize || size_t(bufSize - kHeaderSize) < total) return false;
    memcpy(info->imageData, buffer + kHeaderSize, total);
    const size_t step = pixelBytes(info);
    if (info->pixelDepth > 23 && step >= 3)
        for (size_t i = 0; i + step <= total; i += step) swapRedBlue(info->imageData + i);
    return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, ssize_t bufSize, tImageTGA* info)
{
    const size_t step = pixelBytes(info);
    const size_t pixels = size_t(info->width) * size_t(info->height);
    ssize_t pos = kHeaderSize;
    unsigned char value[256 / 8] = {};  // the widest pixel an 8-bit depth field can declare
    unsigned pending = 0;
    bool run = false;
    unsigned char* out = info->imageData;
    auto readValue = [&]() {
        if (bufSize - pos < ssize_t(step)) return false;
        memcpy(value, buffer + pos, step);
        pos += ssize_t(step);
        if (info->pixelDepth > 23 && step >= 3) swapRedBlue(value);
        return true;
    };
    for (size_t i = 0; i < pixels; ++i, out += step) {
        if (pending > 0) {
            --pending;
            if (!run && !readValue()) break;
        } else {
            if (pos >= bufSize) break;
            const unsigned char packet = buffer[pos++];
            run = (packet & 0x80) != 0;
            pending = packet & 0x7F;
            if (!readValue()) break;
        }
        memcpy(out, value, step);
    }
    return true;
}

void tgaFlipImage(tImageTGA* info)
{
    const size_t rowBytes = size_t(info->width) * pixelBytes(info);
    if (rowBytes == 0) return;
    auto* row = static_cast<unsigned char*>(malloc(rowBytes));
    if (!row) {
        info->status = TGA_ERROR_MEMORY;
        return;
    }
    for (int y = 0; y < info->height / 2; ++y) {
        unsigned char* top = info->imageData + size_t(y) * rowBytes;
        unsigned char* bottom = info->imageData + size_t(info->height - 1 - y) * rowBytes;
        memcpy(row, top, rowBytes);
        memcpy(top, bottom, rowBytes);
        memcpy(bottom, row, rowBytes);
    }
    free(row);
    info->flipped = 0;
}

tImageTGA* tgaLoadBuffer(const unsigned char* buffer, ssize_t size)
{
    if (!buffer) return nullptr;
    auto* info = static_cast<tImageTGA*>(calloc(1, sizeof(tImageTGA)));
    if (!info) return nullptr;
    if (!tgaLoadHeader(buffer, size, info)) return info;
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    const size_t total = imageBytes(info);
    // Uncompressed pixels must all be present; refuse before allocating.
    if (info->type != 10 && size_t(size - kHeaderSize) < total) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // A run-length packet covers at most 128 pixels: a stream that could not
    // cover the picture even so is refused before a huge buffer is made.
    if (info->type == 10) {
        const size_t packets = size_t(size - kHeaderSize) / (1 + pixelBytes(info));
        if (size_t(info->width) * size_t(info->height) > packets * 128) {
            info->status = TGA_ERROR_READING_FILE;
            return info;
        }
    }
    info->imageData = static_cast<unsigned char*>(calloc(total > 0 ? total : 1, 1));
    if (!info->imageData) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const bool ok = info->type == 10 ? tgaLoadRLEImageData(buffer, size, info)
                                     : tgaLoadImageData(buffer, size, info);
    if (!ok) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
    if (info->flipped) tgaFlipImage(info);
    return info;
}

void tgaDestroy(tImageTGA* info)
{
    if (!info) return;
    free(info->imageData);
    free(info);
}

} // namespace tern
