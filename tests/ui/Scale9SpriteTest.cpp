// Nine-slice sprites: cap insets from the untrimmed image to the sprite's
// centre rectangle, defaults, clamping, trimmed frames and the two rendering types.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/DirectorFixture.h"
#include "2d/TextureFixtures.h"
#include "tern/2d/SpriteFrame.h"
#include "tern/ui/Scale9Sprite.h"

namespace tern::test {
namespace {

// The centre rectangle goes through a normalised form: equal within rounding.
::testing::AssertionResult sameRect(const Rect& a, const Rect& b)
{
    const float e = 1e-4f;
    if (std::abs(a.origin.x - b.origin.x) < e && std::abs(a.origin.y - b.origin.y) < e &&
        std::abs(a.size.width - b.size.width) < e && std::abs(a.size.height - b.size.height) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                         << a.size.height << ")";
}

class Scale9SpriteTest : public FreshDirectorTest {
protected:
    ui::Scale9Sprite* make(const Size& size, const Rect& capInsets)
    {
        auto* sprite = ui::Scale9Sprite::create();
        EXPECT_TRUE(sprite->init(
            Sprite::createWithTexture(makeTexture(static_cast<int>(size.width), static_cast<int>(size.height), false)),
            Rect::ZERO, capInsets));
        return sprite;
    }
};

TEST_F(Scale9SpriteTest, CapInsetsBecomeTheCentreRectangle)
{
    struct Case {
        const char* name;
        Rect insets;
        Rect expectedCaps; // left, top, centre width, centre height
        float right, bottom;
    };
    const Case cases[] = {
        {"zero insets give thirds", Rect::ZERO, Rect(30, 20, 30, 20), 30, 20},
        {"given insets", Rect(10, 5, 50, 40), Rect(10, 5, 50, 40), 30, 15},
        {"an origin beyond the image becomes 0", Rect(100, 5, 10, 10), Rect(0, 5, 10, 10), 80, 45},
        {"a centre wider than the image becomes 1", Rect(10, 5, 200, 10), Rect(10, 5, 1, 10), 79, 45},
    };
    for (const Case& c : cases) {
        ui::Scale9Sprite* sprite = make(Size(90, 60), c.insets);
        EXPECT_EQ(sprite->getCapInsets(), c.expectedCaps) << c.name;
        EXPECT_FLOAT_EQ(sprite->getInsetRight(), c.right) << c.name;
        EXPECT_FLOAT_EQ(sprite->getInsetBottom(), c.bottom) << c.name;
        EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9) << c.name;
        EXPECT_TRUE(sameRect(sprite->getCenterRect(), c.expectedCaps)) << c.name;
    }
}

TEST_F(Scale9SpriteTest, TrimmedFramesShiftAndClipTheCentre)
{
    // A 60 x 40 picture trimmed out of a 100 x 80 image, offset (4, -2) from the centre.
    auto* sprite = ui::Scale9Sprite::create();
    ASSERT_TRUE(sprite->init(Sprite::createWithTexture(makeTexture(64, 64, false)), Rect(0, 0, 60, 40), false,
                             Vec2(4, -2), Size(100, 80), Rect(25, 25, 50, 30)));
    // X = 25 - (20 + 4) = 1, Y = 25 - (20 + 2) = 3; clipped to the 60 x 40 rectangle.
    EXPECT_TRUE(sameRect(sprite->getCenterRect(), Rect(1, 3, 50, 30)));
    sprite->setCapInsets(Rect(10, 10, 80, 60)); // X = -14, Y = -12: clipped at 0 and at the far edges
    EXPECT_TRUE(sameRect(sprite->getCenterRect(), Rect(0, 0, 60, 40)));
}

TEST_F(Scale9SpriteTest, SimpleRenderingStoresInsetsUntilSliced)
{
    ui::Scale9Sprite* sprite = make(Size(90, 60), Rect(10, 10, 10, 10));
    sprite->setRenderingType(ui::Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    sprite->setCapInsets(Rect(20, 20, 20, 20));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getCapInsets(), Rect(20, 20, 20, 20));
    sprite->setRenderingType(ui::Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    EXPECT_TRUE(sameRect(sprite->getCenterRect(), Rect(20, 20, 20, 20)));
}

} // namespace
} // namespace tern::test
