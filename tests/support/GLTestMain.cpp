// main() of the GL test executable: makes the one headless GL context of the
// process, current on the main thread, before any test runs.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <memory>

#include "support/GLTestContext.h"
#include "tern/base/Configuration.h"
#include "tern/platform/linux/EGLHeadlessContext.h"

namespace {
std::unique_ptr<tern::EGLHeadlessContext> gContext;
}

namespace tern::test {

EGLHeadlessContext& glContext() { return *gContext; }

std::vector<uint8_t> readPixels(int x, int y, int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void applyRendererName(const char* renderer)
{
    auto* config = Configuration::getInstance();
    Configuration::GPUInfo info;
    info.renderer = renderer;
    info.extensions = config->getExtensions();
    info.maxTextureSize = config->getMaxTextureSize();
    info.maxTextureUnits = config->getMaxTextureUnits();
    config->applyGPUInfo(info);
}

} // namespace tern::test

// SDL's X11 video (only under a display) leaves one libdbus buffer behind;
// WebKitGTK's start-up (the web view test, only under a display) keeps its
// script engine's, the toolkit's, GLib's and its font configuration's caches.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libjavascriptcoregtk-4.0.so\n"
           "leak:libwebkit2gtk-4.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    gContext = tern::EGLHeadlessContext::create(tern::test::kGLContextWidth, tern::test::kGLContextHeight,
                                                tern::GLContextAttrs{});
    if (!gContext || !gContext->makeCurrent()) {
        std::fprintf(stderr, "cannot create the headless GL context\n");
        return 1;
    }
    // What the Director does when it receives its GL view.
    tern::Configuration::getInstance()->gatherGPUInfo();
    const int result = RUN_ALL_TESTS();
    gContext.reset();
    return result;
}
