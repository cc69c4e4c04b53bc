// Saves what the current framebuffer shows as a PNG file.
//
//     demo::saveScreenshot("demo.png", 960, 640);   // call before the buffer swap
//
#pragma once

#include <string>

namespace demo {

// Reads width x height pixels from the bottom-left corner and writes them top row
// first as an RGBA PNG; false when the file cannot be written.
bool saveScreenshot(const std::string& path, int width, int height);

} // namespace demo
