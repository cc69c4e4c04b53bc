// The frame loop renders a scene of coloured quads through a GL view on the
// headless context: placement through the 3D default camera, children under
// and over their parent by z-order, and ending through the view.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "ColorQuadNode.h"
#include "SceneTestSupport.h"
#include "support/GLTestContext.h"

namespace tern::test {
namespace {

class ScenePixelsTest : public DirectorTest {
protected:
    static Color3B pixel(int x, int y)
    {
        auto p = readPixels(x, y, 1, 1);
        return Color3B(p[0], p[1], p[2]);
    }
};

// Red parent at (32, 32) of 128 x 128; a blue child at z -1 reaching out of
// its lower-left corner; a green child at z 1 inside it.
Scene* makeScene()
{
    Scene* scene = Scene::create();
    ColorQuadNode* parent = ColorQuadNode::make(Color3B::RED, Size(128, 128));
    parent->setPosition(32, 32);
    scene->addChild(parent);
    ColorQuadNode* under = ColorQuadNode::make(Color3B::BLUE, Size(32, 32));
    under->setPosition(-16, -16);
    parent->addChild(under, -1);
    ColorQuadNode* over = ColorQuadNode::make(Color3B::GREEN, Size(32, 32));
    over->setPosition(64, 64);
    parent->addChild(over, 1);
    return scene;
}

TEST_F(ScenePixelsTest, TheFrameLoopDrawsThroughTheViewAndEndsThroughIt)
{
    bool ended = false;
    auto* view = new HeadlessView(&ended);
    director->setOpenGLView(view);
    view->release(); // the Director holds it now
    view->setFrameSize(kGLContextWidth, kGLContextHeight);
    view->setDesignResolutionSize(kGLContextWidth, kGLContextHeight, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(director->getWinSize(), Size(kGLContextWidth, kGLContextHeight));

    director->runWithScene(makeScene());
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(view->swaps, 1);
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(pixel(8, 8), Color3B::BLACK);     // nothing there
    EXPECT_EQ(pixel(20, 20), Color3B::BLUE);    // the child under, outside the parent
    EXPECT_EQ(pixel(40, 40), Color3B::RED);     // the parent covers the child under it
    EXPECT_EQ(pixel(112, 112), Color3B::GREEN); // the child over the parent
    EXPECT_EQ(pixel(150, 150), Color3B::RED);
    EXPECT_EQ(pixel(200, 200), Color3B::BLACK);

    // Ending: the next pass purges, ends the view, then leaves with status 0.
    director->end();
    director->mainLoop(1 / 60.0f);
    EXPECT_TRUE(ended);
    EXPECT_EQ(exitStatuses(), (std::vector<int>{0}));
}

} // namespace
} // namespace tern::test
