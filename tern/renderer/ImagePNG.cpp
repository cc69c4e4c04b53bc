// PNG decoding through libpng, read from memory.
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tern/renderer/Image.h"
#include "tern/renderer/ImageLimits.h"

namespace tern {

namespace {

// Decodes a PNG held in memory into one malloc buffer of tightly packed rows, which the image then
// owns. libpng pulls its input through a read callback that moves a cursor over the file's bytes.
// Every libpng error, and every png_error raised here, jumps to a single cleanup block that frees
// the partial result and returns false. The old image is released only after the whole file has
// been read, so a failed load leaves it untouched.
struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngReadCallback(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Written as a subtraction because offset never exceeds size, whereas offset + length could
    // wrap. png_error does not return, so the copy below never runs short.
    if (length > source->size - source->offset) png_error(png, "pngReaderCallback failed");
    memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// libpng would print errors and warnings to stderr; a damaged file is
// reported by the result alone, so errors only jump back.
void pngSilentWarning(png_structp, png_const_charp) {}
// libpng requires that an error handler never returns; this one lands at the setjmp in
// initWithPngData.
[[noreturn]] void pngSilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

} // namespace

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngSilentError, pngSilentWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }

    // Locals touched after setjmp are volatile or set before it.
    unsigned char* volatile pixels = nullptr;
    // Kept on the heap because a longjmp runs no destructors; the cleanup block deletes it by
    // hand.
    std::vector<png_bytep>* volatile rows = new std::vector<png_bytep>();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        free(pixels);
        delete rows;
        return false;
    }

    PngSource source{data, size_t(dataLen), 0};
    png_set_read_fn(png, &source, pngReadCallback);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_byte bitDepth = png_get_bit_depth(png, info);
    const png_uint_32 colorType = png_get_color_type(png, info);
    if (!imageSizeAllowed(width, height)) png_error(png, "image too large");

    // These requests bring each file to 8 bits per channel. A palette file with a tRNS chunk, for
    // example, becomes RGB and then RGBA.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
        bitDepth = 8;
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    // Applies the requests to info; without it the colour type and row size read below would still
    // describe the stored file.
    png_read_update_info(png, info);

    using PF = Texture2D::PixelFormat;
    PF format = PF::NONE;
    switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY:
        format = PF::I8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        format = PF::AI88;
        break;
    case PNG_COLOR_TYPE_RGB:
        format = PF::RGB888;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        format = PF::RGBA8888;
        break;
    default:
        break;
    }
    if (format == PF::NONE) png_error(png, "unexpected colour type");

    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t length = rowBytes * height;
    pixels = static_cast<unsigned char*>(malloc(length));
    if (!pixels) png_error(png, "out of memory");
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = pixels + y * rowBytes;
    png_read_image(png, rows->data());
    // An error in the chunks after the pixels still jumps to the cleanup and rejects the image.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;

    releaseData();
    _width = int(width);
    _height = int(height);
    _renderFormat = format;
    _data = pixels;
    _dataLen = ssize_t(length);
    _hasPremultipliedAlpha = false;
    // Grey with alpha (AI88) keeps its alpha unmultiplied, since the multiplication works on
    // four-byte pixels.
    if (format == PF::RGBA8888) premultipliedAlpha();
    return true;
}

} // namespace tern
