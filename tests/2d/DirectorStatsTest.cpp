// The Director's statistics overlay: when its texts change, where its labels
// sit at each content scale, rebuilding with the current texts, the default
// pixel format left as it was, and the glyphs on screen.
#include <gtest/gtest.h>

#include <string>

#include "text/TextTestSupport.h"
#include "tern/2d/Layer.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"
#include "tern/text/LabelAtlas.h"

namespace tern::test {
namespace {

// The labels are fetched from the Director at each use, because a change of content scale replaces
// them and a stored pointer would go stale.
class DirectorStatsTest : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        director->setDisplayStats(true);
        scene = Scene::create();
        director->runWithScene(scene);
    }

    LabelAtlas* fps() const { return static_cast<LabelAtlas*>(director->getFPSLabel()); }
    LabelAtlas* batches() const { return static_cast<LabelAtlas*>(director->getDrawnBatchesLabel()); }
    LabelAtlas* vertices() const { return static_cast<LabelAtlas*>(director->getDrawnVerticesLabel()); }

    Scene* scene = nullptr;
};

// The text must hold at exactly 0.5 s and change on the next frame. The rate is then frames over
// elapsed time, with the zero-length first frame counted: 4 / 0.75 = 5.33, shown as 5.3. Only the
// start of the text is compared, since the digits after it are not fixed here.
TEST_F(DirectorStatsTest, FrameRateChangesOnlyAfterMoreThanHalfASecond)
{
    director->mainLoop(0.0f); // the first frame after a start measures no time
    ASSERT_NE(fps(), nullptr);
    director->mainLoop(0.25f);
    director->mainLoop(0.25f); // exactly 0.5 s: not yet
    EXPECT_EQ(fps()->getString(), "00.0");
    director->mainLoop(0.25f); // four frames in 0.75 s
    EXPECT_EQ(fps()->getString().rfind("5.3 / 0.", 0), 0u) << fps()->getString();
}

// One colour layer gives one draw call of four vertices. The overlay's own labels are on screen
// too but must not show up in these counts.
TEST_F(DirectorStatsTest, CountsAreTheScenesDrawCallsAndVertices)
{
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(batches()->getString(), "GL calls:     1");
    EXPECT_EQ(vertices()->getString(), "GL verts:     4");
}

TEST_F(DirectorStatsTest, LabelsSitAndScaleByTheContentScaleFactor)
{
    struct Case {
        float factor;
        // The spacing is 22 divided by the factor, cut to a whole number: 22 / 3 = 7.33 gives 7.
        float spacing;
    } cases[] = {{1, 22}, {2, 11}, {3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        director->setContentScaleFactor(c.factor);
        director->mainLoop(1 / 60.0f);
        ASSERT_NE(fps(), nullptr);
        EXPECT_EQ(fps()->getPosition(), Vec2(0, 0));
        EXPECT_EQ(batches()->getPosition(), Vec2(0, c.spacing));
        EXPECT_EQ(vertices()->getPosition(), Vec2(0, 2 * c.spacing));
        EXPECT_FLOAT_EQ(fps()->getScale(), 1 / c.factor);
    }
}

TEST_F(DirectorStatsTest, RebuildingKeepsTheTextsAndThePixelFormat)
{
    // The default format is static state shared by the whole process, so it is saved here and put
    // back at the end.
    const Texture2D::PixelFormat initial = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB565);
    director->mainLoop(0.0f);
    // 0.6 s passes the half-second limit, so the text moves off its initial value and the later
    // comparison can tell a kept text from a reset one.
    director->mainLoop(0.6f);
    const std::string shown = fps()->getString();
    ASSERT_NE(shown, "00.0");
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGB565);
    Texture2D* strip = director->getTextureCache()->getTextureForKey("/tn_fps_images");
    ASSERT_NE(strip, nullptr);
    // The strip has its own format although the default is RGB565, and the default is still RGB565
    // after loading.
    EXPECT_EQ(strip->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(strip->getPixelsWide(), 999);

    // Kept only to compare addresses; it must not be dereferenced once the labels are rebuilt.
    const LabelAtlas* before = fps();
    director->setContentScaleFactor(2);
    // A 0.1 s frame is too short to refresh the rate, so the new label can only show the old text
    // if it was carried over.
    director->mainLoop(0.1f);
    EXPECT_NE(fps(), before);
    EXPECT_EQ(fps()->getString(), shown);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGB565);
    Texture2D::setDefaultAlphaPixelFormat(initial);
}

TEST_F(DirectorStatsTest, GlyphsAreDrawnInTheLowerLeftCornerOnly)
{
    std::vector<uint8_t> frame = renderFrame(scene); // top row first
    // 2 * 22 + 32 = 76 rows, counted up from the bottom of the frame.
    const int corner = 2 * 22 + 32;                  // the top line's base and its glyph height
    int inCorner = 0, elsewhere = 0;
    for (int y = 0; y < kGLContextHeight; ++y)
        for (int x = 0; x < kGLContextWidth; ++x) {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * kGLContextWidth + x) * 4];
            // Only the red byte of each four-byte pixel is tested; darker pixels count as
            // background.
            if (p[0] < 128) continue;
            // Rows run from the top, so the bottom 76 have the largest y. A count line such as "GL
            // calls:     1" has 15 characters, which at 12 pixels each end before x = 180.
            if (y >= kGLContextHeight - corner && x < 15 * 12)
                ++inCorner;
            else
                ++elsewhere;
        }
    EXPECT_GT(inCorner, 200);
    EXPECT_EQ(elsewhere, 0);

    // Switched off, nothing is drawn.
    director->setDisplayStats(false);
    EXPECT_EQ(litPixels(renderFrame(scene), 128), 0);
}

} // namespace
} // namespace tern::test
