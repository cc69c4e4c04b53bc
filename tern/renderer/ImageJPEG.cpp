// JPEG decoding through libjpeg, read from memory. Library errors long-jump
// back here instead of ending the process.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tern/renderer/Image.h"
#include "tern/renderer/ImageLimits.h"

namespace tern {

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings (damaged but readable data) stay quiet.
void jpegSilentOutput(j_common_ptr) {}

// Working memory the decompressor may take (progressive files buffer whole images).
constexpr long kMaxJpegMemory = 1L << 30;

} // namespace

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegSilentOutput;
    unsigned char* volatile pixels = nullptr;

    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        free(pixels);
        return false;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(dataLen));
    jpeg_read_header(&cinfo, TRUE);

    using PF = Texture2D::PixelFormat;
    PF format;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        format = PF::I8;
    } else {
        cinfo.out_color_space = JCS_RGB;
        format = PF::RGB888;
    }
    if (!imageSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
    const size_t length = rowBytes * cinfo.output_height;
    pixels = static_cast<unsigned char*>(malloc(length));
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + size_t(cinfo.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    // Not finished on purpose: broken trailing data does not fail the image.
    jpeg_destroy_decompress(&cinfo);

    releaseData();
    _width = width;
    _height = height;
    _renderFormat = format;
    _data = pixels;
    _dataLen = ssize_t(length);
    _hasPremultipliedAlpha = false;
    return true;
}

} // namespace tern
