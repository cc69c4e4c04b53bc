// A sprite scene rendered headless through the frame loop: plain, rotated,
// flipped, trimmed and nine-sliced frames of one sheet match the pictures of
// the sheet, drawn with one draw call.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "support/GLTestContext.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrame.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/platform/GLView.h"
#include "tern/renderer/Renderer.h"

namespace tern::test {
namespace {

// The sheet's pixels, premultiplied as the texture holds them.
struct SheetPixels {
    int width = 0;
    std::vector<uint8_t> rgba;
    Color3B at(int x, int y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return Color3B(p[0], p[1], p[2]);
    }
};

// Where one sprite's picture lands on screen and which texel each pixel shows.
struct Placement {
    const char* frame;
    int x0, y0; // screen position of the picture's bottom-left pixel
    int w, h;   // picture size on screen
    bool flipX, flipY;
    // Maps a column or row of a stretched picture to one of the frame (identity when unstretched).
    int (*mapX)(int) = nullptr;
    int (*mapY)(int) = nullptr;
};

std::string dataPath(const char* name)
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/sprites/" + name;
}

// Nine-slice of the 48x48 panel to 96x64 with 12-pixel borders: the borders keep
// their texels, the uniform centre shows texel 24.
int panelX(int x) { return x < 12 ? x : x >= 84 ? x - 84 + 36 : 24; }
int panelY(int y) { return y < 12 ? y : y >= 52 ? y - 52 + 36 : 24; }

TEST_F(SpriteTest, ASheetSceneMatchesItsPicturesInOneDrawCall)
{
    auto* view = new HeadlessView();
    director->setOpenGLView(view);
    view->release();
    view->setFrameSize(kGLContextWidth, kGLContextHeight);
    view->setDesignResolutionSize(kGLContextWidth, kGLContextHeight, ResolutionPolicy::EXACT_FIT);

    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(dataPath("sheet.plist"));
    SpriteFrame* hero = cache->getSpriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);
    hero->getTexture()->setAliasTexParameters(); // exact texels for the comparison

    Image image;
    ASSERT_TRUE(image.initWithImageFile(dataPath("sheet.png")));
    SheetPixels sheet{image.getWidth(), std::vector<uint8_t>(image.getData(), image.getData() + image.getDataLen())};
    if (!image.hasPremultipliedAlpha())
        for (size_t i = 0; i < sheet.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                sheet.rgba[i + c] = static_cast<uint8_t>(sheet.rgba[i + c] * (sheet.rgba[i + 3] + 1) >> 8);

    const Placement placements[] = {
        {"hero.png", 10, 10, 26, 37, false, false},
        {"hero.png", 40, 10, 26, 37, true, true},
        {"arrow.png", 80, 10, 40, 24, false, false}, // stored rotated
        {"arrow.png", 80, 50, 40, 24, true, false},
        {"arrow.png", 130, 50, 40, 24, false, true},
        {"star.png", 134, 20, 20, 18, false, false}, // trimmed: drawn at (4, 10) inside its 32x32
        {"panel.png", 10, 120, 96, 64, false, false, panelX, panelY},
    };

    Scene* scene = Scene::create();
    for (const auto& p : placements) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(p.frame);
        ASSERT_NE(sprite, nullptr) << p.frame;
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setFlippedX(p.flipX);
        sprite->setFlippedY(p.flipY);
        if (std::string(p.frame) == "star.png") {
            sprite->setPosition(p.x0 - 4, p.y0 - 10);
        } else {
            sprite->setPosition(p.x0, p.y0);
        }
        if (p.mapX) {
            sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
            sprite->setContentSize(Size(p.w, p.h));
        }
        scene->addChild(sprite);
    }

    Renderer* renderer = director->getRenderer();
    director->runWithScene(scene);
    renderer->clearDrawStats();
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);

    // The expected picture: black, with every placement's texels.
    std::vector<Color3B> expected(static_cast<size_t>(kGLContextWidth) * kGLContextHeight, Color3B::BLACK);
    for (const auto& p : placements) {
        const Rect frame = cache->getSpriteFrameByName(p.frame)->getRectInPixels();
        const bool rotated = cache->getSpriteFrameByName(p.frame)->isRotated();
        const int fw = static_cast<int>(frame.size.width), fh = static_cast<int>(frame.size.height);
        for (int j = 0; j < p.h; ++j) {
            for (int i = 0; i < p.w; ++i) {
                int sx = p.mapX ? p.mapX(i) : i;
                int sy = p.mapY ? p.mapY(p.h - 1 - j) : p.h - 1 - j; // from the picture's top
                if (p.flipX) sx = fw - 1 - sx;
                if (p.flipY) sy = fh - 1 - sy;
                // A frame stored rotated lies turned 90 degrees clockwise.
                const int tx = static_cast<int>(frame.origin.x) + (rotated ? fh - 1 - sy : sx);
                const int ty = static_cast<int>(frame.origin.y) + (rotated ? sx : sy);
                expected[static_cast<size_t>(p.y0 + j) * kGLContextWidth + p.x0 + i] = sheet.at(tx, ty);
            }
        }
    }

    const auto pixels = readPixels(0, 0, kGLContextWidth, kGLContextHeight);
    int worst = 0, wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kGLContextHeight; ++y) {
        for (int x = 0; x < kGLContextWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kGLContextWidth + x;
            const Color3B& e = expected[i];
            const int d = std::max(
                {std::abs(pixels[i * 4] - e.r), std::abs(pixels[i * 4 + 1] - e.g), std::abs(pixels[i * 4 + 2] - e.b)});
            worst = std::max(worst, d);
            if (d > 3 && wrong++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "worst difference " << worst << ", first at (" << firstX << ", " << firstY << ")";
}

} // namespace
} // namespace tern::test
