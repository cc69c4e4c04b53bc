// The GL test executable's one headless context, made by its main() before
// any test runs and current on the main thread for the whole run. The
// Configuration has gathered the driver's capabilities from it.
//
//     glClear(GL_COLOR_BUFFER_BIT);
//     auto pixels = tern::test::readPixels(0, 0, 4, 4);
#pragma once

#include <cstdint>
#include <vector>

namespace tern {
class EGLHeadlessContext;
}

namespace tern::test {

// Size of the context's pbuffer in pixels.
constexpr int kGLContextWidth = 256;
constexpr int kGLContextHeight = 256;

// The process's context (never null inside a test).
EGLHeadlessContext& glContext();
// RGBA8 pixels of a rectangle of the current framebuffer, bottom row first.
std::vector<uint8_t> readPixels(int x, int y, int width, int height);
// Gives the Configuration this context's facts under another GL_RENDERER name
// (what the engine tunes by); Configuration::gatherGPUInfo restores the truth.
void applyRendererName(const char* renderer);

} // namespace tern::test
