// The renderer inside Director frames: group commands drawn in place, the
// 3D lists with the GL state of each list, and the culling test of nodes.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "2d/SceneTestSupport.h"
#include "support/GLTestContext.h"
#include "tern/renderer/CustomCommand.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GroupCommand.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TrianglesCommand.h"

namespace tern::test {
namespace {

// One triangle; only the number of draws it causes matters here.
struct Triangle {
    V3F_C4B_T2F verts[3] = {};
    unsigned short indices[3] = {0, 1, 2};
    TrianglesCommand command;

    void queue(Renderer* renderer, float z)
    {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        command.init(z, GLuint(0), state, BlendFunc{GL_ONE, GL_ZERO}, {verts, indices, 3, 3}, Mat4::IDENTITY, 0);
        renderer->addCommand(&command);
    }
};

// The GL state a command saw when it ran, and what the default block said.
struct SeenState {
    std::string name;
    bool depthTest, depthWrite, blend, cull;
    // What the default state block said; expectations leave these out.
    bool blockDepthTest = false, blockDepthWrite = false, blockBlend = false, blockCull = false;

    static SeenState now(const std::string& name)
    {
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        const auto* block = RenderState::StateBlock::_defaultState;
        return {name,
                glIsEnabled(GL_DEPTH_TEST) == GL_TRUE,
                mask == GL_TRUE,
                glIsEnabled(GL_BLEND) == GL_TRUE,
                glIsEnabled(GL_CULL_FACE) == GL_TRUE,
                block->isDepthTest(),
                block->isDepthWrite(),
                block->isBlend(),
                block->isCullFace()};
    }
};

class RendererFrameTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        auto* view = new HeadlessView(&viewEnded);
        director->setOpenGLView(view);
        view->release();
        view->setFrameSize(kGLContextWidth, kGLContextHeight);
        view->setDesignResolutionSize(kGLContextWidth, kGLContextHeight, ResolutionPolicy::EXACT_FIT);
        renderer = director->getRenderer();
    }

    void TearDown() override
    {
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LESS);
        DirectorTest::TearDown();
    }

    // Runs a scene whose one node calls queue from its draw, for one frame.
    void drawOneFrame(Scene* scene, std::function<void()> queue)
    {
        if (!director->getRunningScene() && !scene) scene = Scene::create();
        if (scene) {
            auto* probe = Probe::make(nullptr, "probe");
            probe->onDraw = std::move(queue);
            scene->addChild(probe);
            director->runWithScene(scene);
        }
        director->mainLoop(1 / 60.0f);
    }

    bool viewEnded = false;
    Renderer* renderer = nullptr;
};

TEST_F(RendererFrameTest, AGroupCommandDrawsItsQueueInPlaceAndInOrder)
{
    std::vector<std::string> order;
    CustomCommand neg, before, groupNeg, groupZero, groupPos, innerCmd, after, pos;
    GroupCommand group, inner;
    Triangle outerTriangle, groupTriangle;

    // Each custom command records its name and the draws made so far.
    const auto record = [&](CustomCommand& c, float z, const std::string& name) {
        c.init(z);
        c.func = [&order, name, this] { order.push_back(name + "@" + std::to_string(renderer->getDrawnBatches())); };
        renderer->addCommand(&c);
    };
    const auto queue = [&] {
        record(pos, 1, "pos");
        record(before, 0, "before");
        outerTriangle.queue(renderer, 0);
        group.init(0);
        renderer->addCommand(&group);
        renderer->pushGroup(group.getRenderQueueID());
        record(groupPos, 1, "group+1");
        groupTriangle.queue(renderer, 0);
        record(groupZero, 0, "group0");
        inner.init(0);
        renderer->addCommand(&inner);
        renderer->pushGroup(inner.getRenderQueueID());
        record(innerCmd, 0, "inner");
        renderer->popGroup();
        record(groupNeg, -1, "group-1");
        renderer->popGroup();
        record(after, 0, "after");
        record(neg, -1, "neg");
    };

    ASSERT_NE(group.getRenderQueueID(), inner.getRenderQueueID());
    ASSERT_NE(group.getRenderQueueID(), 0);
    const int groupID = group.getRenderQueueID();

    // Pending triangles are drawn before the group starts, the group's own
    // triangles before its next custom command; the group's queue is sorted
    // on its own and drawn where the group command stands.
    const std::vector<std::string> expected = {"neg@0",   "before@0",  "group-1@1", "group0@2",
                                               "inner@2", "group+1@2", "after@2",   "pos@2"};
    drawOneFrame(Scene::create(), queue);
    EXPECT_EQ(order, expected);

    // The next frame re-initialises the same commands: same queue, same result.
    order.clear();
    drawOneFrame(nullptr, queue);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(group.getRenderQueueID(), groupID);
}

TEST_F(RendererFrameTest, ThreeDListsAreFiledSortedAndDrawnWithTheirOwnState)
{
    // A standalone renderer: the scene's camera gives the commands their depth.
    Renderer frame;
    frame.initGLView();
    Camera* camera = Camera::create();
    ASSERT_NE(camera, nullptr);

    std::vector<SeenState> seen;
    std::vector<std::unique_ptr<CustomCommand>> commands;
    const auto queue = [&](const std::string& name, float globalZ, bool is3D, bool transparent, float worldZ) {
        auto c = std::make_unique<CustomCommand>();
        Mat4 modelView;
        Mat4::createTranslation(0, 0, worldZ, &modelView);
        c->setTransparent(transparent);
        c->init(globalZ, modelView, is3D ? Node::FLAGS_RENDER_AS_3D : 0);
        c->func = [&seen, name] { seen.push_back(SeenState::now(name)); };
        frame.addCommand(c.get());
        commands.push_back(std::move(c));
    };

    for (bool depthFor2D : {false, true}) {
        SCOPED_TRACE(depthFor2D ? "2D depth test on" : "2D depth test off");
        seen.clear();
        commands.clear();
        frame.setDepthTest(depthFor2D);
        // What the frame must give back afterwards.
        glEnable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);

        Camera::setVisitingCamera(camera);
        queue("2d-zero", 0, false, true, 0);
        queue("near", 0, true, true, 50);
        queue("opaque-a", 0, true, false, 0);
        queue("middle", 0, true, true, 0);
        queue("3d-at-z1", 1, true, false, 0);
        queue("far", 0, true, true, -100);
        queue("opaque-b", 0, true, false, -300);
        queue("2d-neg", -1, false, true, 0);
        Camera::setVisitingCamera(nullptr);
        frame.render();

        const bool d = depthFor2D;
        // name, depth test, depth write, blend, cull
        const std::vector<SeenState> expected = {
            {"2d-neg", d, d, true, false},         {"opaque-a", true, true, false, true},
            {"opaque-b", true, true, false, true}, {"far", true, false, true, true},
            {"middle", true, false, true, true},   {"near", true, false, true, true},
            {"2d-zero", d, d, true, false},        {"3d-at-z1", d, d, true, false},
        };
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            const SeenState& s = seen[i];
            const SeenState& e = expected[i];
            EXPECT_EQ(s.name, e.name) << "position " << i;
            EXPECT_EQ(s.depthTest, e.depthTest) << s.name;
            EXPECT_EQ(s.depthWrite, e.depthWrite) << s.name;
            EXPECT_EQ(s.blend, e.blend) << s.name;
            EXPECT_EQ(s.cull, e.cull) << s.name;
            // The default block mirrors what is set in GL.
            EXPECT_EQ(s.blockDepthTest, s.depthTest) << s.name;
            EXPECT_EQ(s.blockDepthWrite, s.depthWrite) << s.name;
            EXPECT_EQ(s.blockBlend, s.blend) << s.name;
            EXPECT_EQ(s.blockCull, s.cull) << s.name;
        }

        // The state before the frame is back, in GL and in the default block.
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(mask, GL_TRUE);
        const auto* block = RenderState::StateBlock::_defaultState;
        EXPECT_TRUE(block->isCullFace());
        EXPECT_FALSE(block->isDepthTest());
        EXPECT_TRUE(block->isDepthWrite());
    }
    frame.setDepthTest(false);
}

TEST_F(RendererFrameTest, OnlyTheDefaultCameraCullsAndItKeepsWhatReachesTheScreen)
{
    const auto placed = [](float x, float y, float degrees) {
        const float r = degrees * float(M_PI) / 180.0f;
        Mat4 m;
        m.m[0] = std::cos(r);
        m.m[1] = std::sin(r);
        m.m[4] = -std::sin(r);
        m.m[5] = std::cos(r);
        m.m[12] = x;
        m.m[13] = y;
        return m;
    };

    // No running scene yet: everything is visible.
    EXPECT_TRUE(renderer->checkVisibility(placed(5000, 5000, 0), Size(10, 10)));

    drawOneFrame(Scene::create(), nullptr);
    Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);

    // The window is 256 x 256 points.
    const struct {
        const char* what;
        Mat4 transform;
        Size size;
        bool visible;
    } cases[] = {
        {"inside", placed(100, 100, 0), Size(10, 10), true},
        {"beyond the right edge", placed(300, 100, 0), Size(10, 10), false},
        {"overlapping the right edge", placed(250, 100, 0), Size(20, 20), true},
        {"beyond the left edge", placed(-30, 100, 0), Size(20, 20), false},
        {"above the top", placed(100, 270, 0), Size(10, 10), false},
        // A long thin node turned upright is only 2 points wide.
        {"upright, just off the left", placed(-3, 100, 90), Size(100, 2), false},
        {"upright, just on the left", placed(2, 100, 90), Size(100, 2), true},
    };

    Camera::setVisitingCamera(scene->getDefaultCamera());
    for (const auto& c : cases) {
        EXPECT_EQ(renderer->checkVisibility(c.transform, c.size), c.visible) << c.what;
    }

    // Any other camera keeps everything.
    Camera* other = Camera::create();
    Camera::setVisitingCamera(other);
    for (const auto& c : cases) {
        EXPECT_TRUE(renderer->checkVisibility(c.transform, c.size)) << c.what;
    }
    Camera::setVisitingCamera(nullptr);
    EXPECT_TRUE(renderer->checkVisibility(placed(5000, 0, 0), Size(1, 1)));
}

TEST_F(RendererFrameTest, ThePreparedCullingTestAnswersAsCheckVisibility)
{
    drawOneFrame(Scene::create(), nullptr);
    Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    Camera* camera = scene->getDefaultCamera();
    // A moved camera too: its projection then translates.
    for (const float shift : {0.0f, 37.5f}) {
        SCOPED_TRACE(shift);
        camera->setPositionX(camera->getPositionX() + shift);
        director->mainLoop(1 / 60.0f);
        Camera::setVisitingCamera(camera);
        // The first question prepares the pass's culling.
        renderer->checkVisibility(Mat4::IDENTITY, Size(1, 1));
        ASSERT_TRUE(renderer->isCullingFor(camera));

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> position(-80.0f, 340.0f), angle(-3.2f, 3.2f), scale(-2.0f, 3.0f),
            extent(0.0f, 60.0f);
        int visible = 0, hidden = 0;
        for (int i = 0; i < 20000; ++i) {
            Mat4 m;
            const float r = i % 4 == 0 ? 0.0f : angle(rng);
            const float sx = i % 3 == 0 ? 1.0f : scale(rng), sy = i % 5 == 0 ? sx : scale(rng);
            m.m[0] = std::cos(r) * sx;
            m.m[1] = std::sin(r) * sx;
            m.m[4] = -std::sin(r) * sy;
            m.m[5] = std::cos(r) * sy;
            m.m[12] = i % 7 == 0 ? std::round(position(rng)) : position(rng);
            m.m[13] = i % 11 == 0 ? std::round(position(rng)) : position(rng);
            m.m[14] = i % 13 == 0 ? position(rng) : 0.0f;
            const Size size(i % 9 == 0 ? std::round(extent(rng)) : extent(rng), extent(rng));
            const bool expected = renderer->checkVisibility(m, size);
            ASSERT_EQ(renderer->isVisibleForCulling(m, size), expected) << "case " << i;
            (expected ? visible : hidden) += 1;
        }
        // Both answers were exercised.
        EXPECT_GT(visible, 1000);
        EXPECT_GT(hidden, 1000);
        Camera::setVisitingCamera(nullptr);
    }
}

TEST_F(RendererFrameTest, CullingFollowsTheCameraFromOnePassToTheNext)
{
    // Checked from inside a draw, as nodes do; the renderer reads the camera
    // once per pass, so a camera moved between frames must be seen.
    Mat4 offRight;
    offRight.m[12] = 300; // the window is 256 points wide
    offRight.m[13] = 100;
    std::vector<bool> seen;
    const auto check = [&] { seen.push_back(renderer->checkVisibility(offRight, Size(10, 10))); };
    drawOneFrame(Scene::create(), check);
    Camera* camera = director->getRunningScene()->getDefaultCamera();
    camera->setPositionX(camera->getPositionX() + 200);
    director->mainLoop(1 / 60.0f);
    camera->setPositionX(camera->getPositionX() - 200);
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace tern::test
