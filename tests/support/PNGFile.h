// Writing and reading RGBA8 PNG files with libpng, for tests that keep what they drew.
//
//     tern::test::writePNG(path, width, height, pixelsTopRowFirst);
//     auto image = tern::test::readPNG(path);   // empty pixels on failure
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tern::test {

struct RGBAImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // top row first, 4 bytes a pixel
};

// Writes an RGBA8 image; false on failure.
bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
// Reads a PNG as RGBA8; an empty image on failure.
RGBAImage readPNG(const std::string& path);
// Flips rows (GL reads bottom row first).
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& pixels, int width, int height);

} // namespace tern::test
