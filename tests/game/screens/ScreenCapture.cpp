/*
 * Draws one engine frame into a texture, reads it back at half size and compares it with a stored
 * PNG. captureFrame binds its own framebuffer around the director's main loop and releases its GL
 * objects afterwards, so it needs a current GL context. matchesReference either rewrites the
 * reference or counts the differing pixels, and it keeps a failing capture in the writable
 * directory.
 */
#include "game/screens/ScreenCapture.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstdint>

#include "game/GameSceneFixture.h"
#include "game/GameTestSupport.h"
#include "tern/base/Director.h"
#include "tern/renderer/GLStateCache.h"

namespace screentest {

namespace {

// A channel may differ by this much before the pixel counts as different ...
constexpr int kChannelTolerance = 24;
// ... and this share of the pixels may differ.
constexpr double kPixelTolerance = 0.004;

// RGBA pixels averaged over 2 x 2 blocks.
tern::test::RGBAImage halve(const std::vector<uint8_t>& pixels, int width, int height)
{
    tern::test::RGBAImage out;
    // An odd last column or row is dropped by the integer division; a 1080 x 720 window gives 540
    // x 360.
    out.width = width / 2;
    out.height = height / 2;
    out.pixels.resize(size_t(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += pixels[(size_t(2 * y + dy) * width + 2 * x + dx) * 4 + c];
                // Adding 2 rounds to the nearest value: 10, 10, 11 and 11 sum to 42, and 44 / 4 =
                // 11. Four times 255 gives 1022 / 4 = 255, so the result fits a byte.
                out.pixels[(size_t(y) * out.width + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

std::string referencePath(const std::string& name)
{
    return gametest::gameDataDir() + "screens/" + name + ".png";
}

} // namespace

tern::test::RGBAImage captureFrame(tern::Director* director, float dt)
{
    const tern::Size win = director->getWinSize();
    const int width = static_cast<int>(win.width);
    const int height = static_cast<int>(win.height);

    // An RGBA8 texture as the colour buffer (ES 2.0 renderbuffers have no 8-bit RGBA format).
    GLuint texture = 0, depth = 0, fbo = 0;
    glGenTextures(1, &texture);
    tern::GL::bindTexture2D(texture);  // through the engine's cache, which must know what is bound
    // With a null pointer the texture only gets its storage; the frame fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    // The frame is drawn while fbo is bound, so it lands in the texture. It is a full loop step,
    // so actions and timers advance by dt as well.
    director->mainLoop(dt);

    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    // Deleted through the cache too, which must not go on taking the dead name for the bound
    // texture; GL may hand the same name out again.
    tern::GL::deleteTexture(texture);
    // glReadPixels starts with the bottom row, while the PNG starts with the top one, so the rows
    // are flipped first.
    return halve(tern::test::flipRows(pixels, width, height), width, height);
}

::testing::AssertionResult matchesReference(const tern::test::RGBAImage& capture, const std::string& name)
{
    // In this mode nothing is compared, so a success says only that the file was written.
    if (std::getenv("TERN_UPDATE_SCREENSHOTS")) {
        if (!tern::test::writePNG(referencePath(name), capture.width, capture.height, capture.pixels))
            return ::testing::AssertionFailure() << "cannot write " << referencePath(name);
        return ::testing::AssertionSuccess();
    }
    const tern::test::RGBAImage reference = tern::test::readPNG(referencePath(name));
    const std::string kept = gametest::writableDir() + name + ".png";
    // The sizes must agree before the pixel loop, which uses the capture's count to index both
    // pictures.
    if (reference.width != capture.width || reference.height != capture.height) {
        tern::test::writePNG(kept, capture.width, capture.height, capture.pixels);
        return ::testing::AssertionFailure() << "no reference of " << capture.width << " x " << capture.height
                                             << " at " << referencePath(name) << "; capture kept at " << kept;
    }
    size_t different = 0;
    const size_t count = size_t(capture.width) * capture.height;
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(capture.pixels[i * 4 + c]) - int(reference.pixels[i * 4 + c])) > kChannelTolerance) {
                // A difference of 24 still passes and 25 counts. The pixel is counted once, and
                // alpha is compared too.
                ++different;
                break;
            }
    // For 540 x 360 the limit is 0.004 * 194400 = 777.6, so 777 differing pixels pass and 778
    // fail.
    if (double(different) > kPixelTolerance * double(count)) {
        tern::test::writePNG(kept, capture.width, capture.height, capture.pixels);
        return ::testing::AssertionFailure() << different << " of " << count << " pixels differ from "
                                             << referencePath(name) << "; capture kept at " << kept;
    }
    return ::testing::AssertionSuccess();
}

} // namespace screentest
