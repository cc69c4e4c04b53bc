/*
 * Moves RGBA8 pixels between memory and PNG files through libpng's simplified API, top row first
 * on both sides. Failure shows in the return value alone: false from a write, no pixels from a
 * read. Frames read from GL start at the bottom row and need flipRows first to be stored upright.
 */
#include "support/PNGFile.h"

#include <png.h>

#include <cstring>

namespace tern::test {

bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels)
{
    // libpng reads as many bytes as the dimensions call for, so a 4 x 4 image must bring exactly
    // 64.
    if (pixels.size() != static_cast<size_t>(width) * height * 4) return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

RGBAImage readPNG(const std::string& path)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    RGBAImage result;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
    // Set before the size is computed: PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return result;
    }
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels = std::move(pixels);
    return result;
}

std::vector<uint8_t> flipRows(const std::vector<uint8_t>& pixels, int width, int height)
{
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row], &pixels[static_cast<size_t>(y) * row], row);
    }
    return flipped;
}

} // namespace tern::test
