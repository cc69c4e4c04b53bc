// Helpers of the text tests: a Director on the headless context with a view
// that draws into it, the fonts they use, and frame rendering with pixel
// comparisons against expected images.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "support/PNGFile.h"
#include "tern/2d/Scene.h"
#include "tern/platform/GLView.h"
#include "tern/text/FontAtlasCache.h"
#include "tern/text/FontFNT.h"
#include "tern/text/FontFreeType.h"

namespace tern::test {

inline const std::string kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::string textDataPath(const std::string& name)
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/text/" + name;
}

// A fresh Director drawing into the headless context; the text caches are
// emptied after each test by the Director's reset.
class TextTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        FreshDirectorTest::SetUp();
        auto* view = new HeadlessView();
        director->setOpenGLView(view);
        view->release();
        view->setFrameSize(kGLContextWidth, kGLContextHeight);
        view->setDesignResolutionSize(kGLContextWidth, kGLContextHeight, ResolutionPolicy::EXACT_FIT);
    }

    // Runs one frame of the scene; the pixels, top row first.
    std::vector<uint8_t> renderFrame(Scene* scene)
    {
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop(1 / 60.0f);
        return flipRows(readPixels(0, 0, kGLContextWidth, kGLContextHeight), kGLContextWidth, kGLContextHeight);
    }
};

struct PixelDifference {
    int wrong = 0; // pixels whose channels differ by more than the tolerance
    int worst = 0;
};

inline PixelDifference comparePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance)
{
    PixelDifference diff;
    if (a.size() != b.size()) {
        diff.wrong = -1;
        return diff;
    }
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(a[i + c] - b[i + c]));
        diff.worst = std::max(diff.worst, d);
        if (d > tolerance) ++diff.wrong;
    }
    return diff;
}

// Compares a frame with the expected image of that name. With
// TERN_WRITE_EXPECTED set, writes the frame as the new expected image.
inline void expectMatchesImage(const std::vector<uint8_t>& frame, const std::string& name, int tolerance = 24,
                               int allowedWrong = 8)
{
    const std::string path = textDataPath("expected/" + name + ".png");
    if (std::getenv("TERN_WRITE_EXPECTED")) {
        ASSERT_TRUE(writePNG(path, kGLContextWidth, kGLContextHeight, frame)) << path;
        return;
    }
    RGBAImage expected = readPNG(path);
    ASSERT_EQ(expected.width, kGLContextWidth) << path;
    const PixelDifference diff = comparePixels(frame, expected.pixels, tolerance);
    EXPECT_LE(diff.wrong, allowedWrong) << name << ": worst channel difference " << diff.worst;
    EXPECT_GE(diff.wrong, 0) << name << ": size differs";
}

// Number of pixels brighter than threshold in any channel.
inline int litPixels(const std::vector<uint8_t>& frame, int threshold = 64)
{
    int lit = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        if (std::max({frame[i], frame[i + 1], frame[i + 2]}) > threshold) ++lit;
    return lit;
}

} // namespace tern::test
