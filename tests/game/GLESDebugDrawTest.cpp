// Box2D's debug drawing: what each shape adds to the draw statistics, and a
// headless picture of a solid box, a segment and a world's bodies.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "game/GameSceneFixture.h"
#include "gameplay/GLESDebugDraw.h"
#include "support/GLTestContext.h"
#include "tern/2d/Scene.h"
#include "tern/platform/GLView.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"

namespace {

// Draws debug shapes straight into the current framebuffer and checks them by the renderer's batch
// and vertex counts and by single pixels. SetUp() runs one empty frame to put the matrices in
// place, then resets the counts and clears to black, so what a test measures comes from its own
// calls. No further frame is run, and the pixels are read back right after drawing.
class GLESDebugDrawTest : public gametest::GameSceneTest {
protected:
    GLESDebugDrawTest() { winSize = tern::Size(tern::test::kGLContextWidth, tern::test::kGLContextHeight); }
    void SetUp() override
    {
        // Must come first: the director used below belongs to the base fixture.
        GameSceneTest::SetUp();
        auto* view = new tern::test::HeadlessView();
        director->setOpenGLView(view);
        view->release();
        view->setFrameSize(tern::test::kGLContextWidth, tern::test::kGLContextHeight);
        view->setDesignResolutionSize(tern::test::kGLContextWidth, tern::test::kGLContextHeight,
                                      tern::ResolutionPolicy::EXACT_FIT);
        director->runWithScene(tern::Scene::create());
        director->mainLoop(0.0f); // projection and matrices in place
        renderer = director->getRenderer();
        // Has to follow the frame above, so that nothing it drew is counted in a test.
        renderer->clearDrawStats();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The expected colours depend on this blend mode. It is set through the engine's state
        // cache so that the cache and GL agree.
        tern::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void expectPixel(int x, int y, int r, int g, int b, const char* what)
    {
        const auto px = tern::test::readPixels(x, y, 1, 1);
        EXPECT_NEAR(px[0], r, 6) << what;
        EXPECT_NEAR(px[1], g, 6) << what;
        EXPECT_NEAR(px[2], b, 6) << what;
    }
    tern::Renderer* renderer = nullptr;
};

TEST_F(GLESDebugDrawTest, EachShapeCountsItsDrawsAndVertices)
{
    GLESDebugDraw draw(64.0f);
    const b2Vec2 box[4] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    draw.DrawSolidPolygon(box, 4, b2Color(1, 0, 0));
    // One batch for the fill and one for the outline, each with the box's 4 corners.
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(renderer->getDrawnVertices(), 8u);
    renderer->clearDrawStats();
    draw.DrawCircle(b2Vec2(0, 0), 100.0f, b2Color(1, 1, 1)); // 16 segments whatever the radius
    EXPECT_EQ(renderer->getDrawnVertices(), 16u);
    renderer->clearDrawStats();
    draw.DrawSolidCircle(b2Vec2(0, 0), 0.1f, b2Vec2(1, 0), b2Color(1, 1, 1));
    EXPECT_EQ(renderer->getDrawnBatches(), 3u);
    // 16 for the fill, 16 for the outline and 2 for the radius line that shows the rotation.
    EXPECT_EQ(renderer->getDrawnVertices(), 34u);
    renderer->clearDrawStats();
    b2Transform xf;
    xf.SetIdentity();
    draw.DrawTransform(xf);
    b2AABB aabb{b2Vec2(0, 0), b2Vec2(1, 1)};
    draw.DrawAABB(&aabb, b2Color(1, 1, 1));
    draw.DrawPoint(b2Vec2(1, 1), 4.0f, b2Color(1, 1, 1));
    draw.DrawString(0, 0, "ignored");
    // The transform gives two axes of 2 vertices, the box one loop of 4 and the point a single
    // vertex: 4 batches and 9 vertices. The string adds nothing.
    EXPECT_EQ(renderer->getDrawnBatches(), 4u);
    EXPECT_EQ(renderer->getDrawnVertices(), 9u);
}

TEST_F(GLESDebugDrawTest, DrawsHalfToneFillsWithFullOutlinesAt64PixelsPerMetre)
{
    GLESDebugDraw draw(64.0f);
    // Shifts the edges from pixel borders to centres: (1 + half) * 64 = 64.5, so the left outline
    // falls clearly in column 64.
    const float half = 0.5f / 64.0f; // pixel centres
    const b2Vec2 box[4] = {{1 + half, 1 + half}, {2 + half, 1 + half}, {2 + half, 2 + half}, {1 + half, 2 + half}};
    draw.DrawSolidPolygon(box, 4, b2Color(1, 0, 0));
    draw.DrawSegment(b2Vec2(0.5f, 3 + half), b2Vec2(3.5f, 3 + half), b2Color(0, 1, 0));

    // Half red is about 128, and at half alpha over black about 64 remains.
    expectPixel(96, 96, 64, 0, 0, "fill: half red at half alpha");
    expectPixel(64, 96, 255, 0, 0, "outline");
    expectPixel(100, 192, 0, 255, 0, "segment");
    expectPixel(150, 96, 0, 0, 0, "outside");
    expectPixel(100, 150, 0, 0, 0, "between");
}

TEST_F(GLESDebugDrawTest, AWorldDrawsItsBodies)
{
    GLESDebugDraw draw(64.0f);
    // A world draws only the kinds flagged here. There are no joints, so that flag adds no batch.
    draw.SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit);
    b2World world(b2Vec2(0, -10));
    world.SetDebugDraw(&draw);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(2, 2);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&shape, 1.0f);
    world.DebugDraw();
    EXPECT_EQ(renderer->getDrawnBatches(), 4u);             // fill, outline, and the centre's two axes
    // The body is at pixel 128, 128 and its box covers 96 to 160, so y 110 is 18 pixels below the
    // centre. Box2D picks the colour, so only a clearly non-black sum is required.
    const auto px = tern::test::readPixels(128, 110, 1, 1); // inside the box, below its centre's axes
    EXPECT_GT(px[0] + px[1] + px[2], 60);
}

} // namespace
