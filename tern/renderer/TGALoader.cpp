// TGA reading with every offset checked against the buffer.
#include "tern/renderer/TGALoader.h"

#include <cstdlib>
#include <cstring>

#include "tern/renderer/ImageLimits.h"

namespace tern {

namespace {
constexpr ssize_t kHeaderSize = 18;

size_t pixelBytes(const tImageTGA* info) { return info->pixelDepth / 8; }

// Where the pixels start (a record not filled by tgaLoadHeader: after the header).
ssize_t pixelStart(const tImageTGA* info) { return info->dataOffset > kHeaderSize ? info->dataOffset : kHeaderSize; }

size_t imageBytes(const tImageTGA* info) { return size_t(info->width) * size_t(info->height) * pixelBytes(info); }

void swapRedBlue(unsigned char* pixel)
{
    unsigned char t = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = t;
}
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
    // Descriptor bit 5 clear: the origin is the bottom left, so the file's
    // rows run upwards and are reversed to be stored top row first like
    // every other picture.
    info->flipped = (buffer[17] & 0x20) ? 0 : 1;
    info->attributeBits = buffer[17] & 0x0F;
    // The identification field and a colour map (present even on true-colour
    // pictures) come before the pixels.
    const ssize_t idLength = buffer[0];
    const ssize_t mapLength = buffer[1] == 1 ? (buffer[5] | (buffer[6] << 8)) * ((buffer[7] + 7) / 8) : 0;
    info->dataOffset = kHeaderSize + idLength + mapLength;
    if (info->dataOffset > bufSize) {
        info->status = TGA_ERROR_READING_FILE;
        return false;
    }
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
    const ssize_t start = pixelStart(info);
    if (bufSize < start || size_t(bufSize - start) < total) return false;
    memcpy(info->imageData, buffer + start, total);
    const size_t step = pixelBytes(info);
    if (info->pixelDepth > 23 && step >= 3)
        for (size_t i = 0; i + step <= total; i += step)
            swapRedBlue(info->imageData + i);
    return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, ssize_t bufSize, tImageTGA* info)
{
    const size_t step = pixelBytes(info);
    const size_t pixels = size_t(info->width) * size_t(info->height);
    ssize_t pos = pixelStart(info);
    unsigned char value[256 / 8] = {}; // the widest pixel an 8-bit depth field can declare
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
    if (info->type != 10 && size_t(size - info->dataOffset) < total) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // A run-length packet covers at most 128 pixels: a stream that could not
    // cover the picture even so is refused before a huge buffer is made.
    if (info->type == 10) {
        const size_t packets = size_t(size - info->dataOffset) / (1 + pixelBytes(info));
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
    const bool ok = info->type == 10 ? tgaLoadRLEImageData(buffer, size, info) : tgaLoadImageData(buffer, size, info);
    if (!ok) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
    if (info->pixelDepth == 16 && info->type != 3) tgaConvert16BitPixels(info);
    if (info->flipped) tgaFlipImage(info);
    return info;
}

void tgaConvert16BitPixels(tImageTGA* info)
{
    const size_t pixels = size_t(info->width) * size_t(info->height);
    const bool alpha = info->attributeBits > 0;
    for (size_t i = 0; i < pixels; ++i) {
        unsigned char* p = info->imageData + i * 2;
        const unsigned word = p[0] | (p[1] << 8); // little-endian A1R5G5B5
        const unsigned r = (word >> 10) & 0x1F, g = (word >> 5) & 0x1F, b = word & 0x1F;
        const unsigned a = alpha ? (word >> 15) & 1 : 1;
        const uint16_t out = static_cast<uint16_t>(r << 11 | g << 6 | b << 1 | a);
        memcpy(p, &out, 2); // GL reads the words in the machine's order
    }
}

void tgaDestroy(tImageTGA* info)
{
    if (!info) return;
    free(info->imageData);
    free(info);
}

} // namespace tern
