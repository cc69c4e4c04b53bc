// The Director's frame: the order of its custom events, frame timing,
// pausing, the scene stack and scene switching, ending, and the projection
// and matrix stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "tern/actions/ActionInterval.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Touch.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/2d/Sprite.h"
#include "tern/renderer/TextureCache.h"

namespace tern::test {
namespace {

const char* const kEvents[] = {
    Director::EVENT_BEFORE_UPDATE,
    Director::EVENT_AFTER_UPDATE,
    Director::EVENT_BEFORE_DRAW,
    Director::EVENT_BEFORE_SET_NEXT_SCENE,
    Director::EVENT_AFTER_SET_NEXT_SCENE,
    Director::EVENT_AFTER_VISIT,
    Director::EVENT_AFTER_DRAW,
    Director::EVENT_PROJECTION_CHANGED,
    Director::EVENT_RESET,
};

class DirectorFrameTest : public DirectorTest {
protected:
    void listenToAll()
    {
        for (const char* name : kEvents) {
            director->getEventDispatcher()->addCustomEventListener(name, [this](EventCustom* event) {
                events.push_back(event->getEventName());
                userData.push_back(event->getUserData());
            });
        }
    }
    std::vector<std::string> events;
    std::vector<void*> userData;
    // Scene lifecycle log; a member so that it outlives the purge in TearDown.
    std::vector<std::string> log;
};

const std::vector<std::string> kFullFrame = {
    "director_before_update",        "director_after_update", "director_before_draw", "director_before_set_next_scene",
    "director_after_set_next_scene", "director_after_visit",  "director_after_draw",
};

TEST_F(DirectorFrameTest, CustomEventsFollowTheFrameOrder)
{
    listenToAll();
    director->runWithScene(Scene::create());
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(events, kFullFrame);
    for (void* data : userData)
        EXPECT_EQ(data, director);

    // A plain frame: no scene switch.
    events.clear();
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"director_before_update", "director_after_update", "director_before_draw",
                                        "director_after_visit", "director_after_draw"}));

    // Paused: drawn, but nothing is updated.
    events.clear();
    director->pause();
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"director_before_draw", "director_after_visit", "director_after_draw"}));

    // A scene switch in a normal frame.
    events.clear();
    director->resume();
    director->replaceScene(Scene::create());
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(events, kFullFrame);

    // The reset event carries no user data.
    events.clear();
    userData.clear();
    director->reset();
    ASSERT_EQ(events, (std::vector<std::string>{"director_reset"}));
    EXPECT_EQ(userData[0], nullptr);
}

TEST_F(DirectorFrameTest, DeltaTimeIsZeroAfterStartAndNeverNegative)
{
    director->runWithScene(Scene::create());
    struct Case {
        float given;
        float expected;
    };
    // The first frame after starting is 0 whatever the caller says.
    const Case cases[] = {{0.5f, 0.0f}, {0.5f, 0.5f}, {-0.01f, 0.0f}, {5.0f, 5.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        director->mainLoop(c.given);
        EXPECT_EQ(director->getDeltaTime(), c.expected) << "given " << c.given;
    }
    director->mainLoop(0.25f);
    EXPECT_EQ(director->getFrameRate(), 4.0f);
    // A zero frame time keeps the last rate instead of an infinite one.
    director->mainLoop(0.0f);
    EXPECT_EQ(director->getFrameRate(), 4.0f);

    // resume also makes the next frame's time 0.
    director->pause();
    director->mainLoop(0.3f);
    director->resume();
    director->mainLoop(0.3f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
}

TEST_F(DirectorFrameTest, PauseTwiceThenResumeRestoresTheInterval)
{
    director->startAnimation();
    director->setAnimationInterval(1 / 30.0f);
    director->pause();
    EXPECT_EQ(director->getAnimationInterval(), 0.25f);
    director->pause();
    director->resume();
    EXPECT_EQ(director->getAnimationInterval(), 1 / 30.0f);
    EXPECT_FALSE(director->isPaused());
}

TEST_F(DirectorFrameTest, SceneStackAndReplacement)
{
    LoggedScene* a = LoggedScene::make(&log, "A");
    director->runWithScene(a);
    EXPECT_EQ(director->getSceneStack().size(), 1u);
    EXPECT_EQ(director->getRunningScene(), nullptr); // switched in the next frame
    director->mainLoop(0.0f);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:enterDone"}));

    // Replacing twice before the frame: the first pending scene is cleaned up.
    // (Scenes are made after the frame: each frame drains the autorelease pool.)
    LoggedScene* b = LoggedScene::make(&log, "B");
    LoggedScene* c = LoggedScene::make(&log, "C");
    log.clear();
    director->replaceScene(b);
    director->replaceScene(b); // already pending: nothing
    EXPECT_TRUE(log.empty());
    director->replaceScene(c);
    EXPECT_EQ(log, (std::vector<std::string>{"B:cleanup"}));
    ASSERT_EQ(director->getSceneStack().size(), 1u);
    EXPECT_EQ(director->getSceneStack().at(0), c);

    log.clear();
    director->mainLoop(0.0f);
    EXPECT_EQ(director->getRunningScene(), c);
    EXPECT_EQ(log, (std::vector<std::string>{"A:exitStart", "A:exit", "A:cleanup", "C:enter", "C:enterDone"}));
}

TEST_F(DirectorFrameTest, ReplaceBeforeTheFirstFrameActsAsRunWithScene)
{
    LoggedScene* a = LoggedScene::make(&log, "A");
    LoggedScene* b = LoggedScene::make(&log, "B");
    director->runWithScene(a);
    director->replaceScene(b);
    EXPECT_EQ(director->getSceneStack().size(), 2u);
    director->mainLoop(0.0f);
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:enterDone"}));
}

TEST_F(DirectorFrameTest, TransitionsTakeOverTheEnterAndExitCalls)
{
    director->runWithScene(LoggedScene::make(&log, "A"));
    director->mainLoop(0.0f);

    LoggedScene* t = LoggedScene::make(&log, "T", true);
    log.clear();
    director->replaceScene(t);
    director->mainLoop(0.0f);
    // The old scene is left to the transition; the transition enters.
    EXPECT_EQ(log, (std::vector<std::string>{"T:enter", "T:enterDone"}));

    LoggedScene* b = LoggedScene::make(&log, "B");
    log.clear();
    director->replaceScene(b);
    director->mainLoop(0.0f);
    // The transition leaves; the target gets no enter calls from the Director.
    EXPECT_EQ(log, (std::vector<std::string>{"T:exitStart", "T:exit", "T:cleanup"}));
    EXPECT_EQ(director->getRunningScene(), b);
}

TEST_F(DirectorFrameTest, StoppedAnimationNeitherDrawsNorDrains)
{
    director->runWithScene(Scene::create());
    director->mainLoop(0.0f);
    unsigned int frames = director->getTotalFrames();

    director->stopAnimation();
    Node* held = Node::create();
    held->retain();
    director->mainLoop(0.1f);
    EXPECT_EQ(director->getTotalFrames(), frames);
    EXPECT_EQ(held->getReferenceCount(), 2u);

    director->startAnimation();
    director->mainLoop(0.1f);
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held->release();
}

TEST_F(DirectorFrameTest, EndFinishesTheFrameThenPurgesAndExitsWithZero)
{
    director->runWithScene(Scene::create());
    Node* held = nullptr;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_UPDATE, [&](EventCustom*) {
        held = Node::create();
        held->retain();
        Director::getInstance()->end();
    });
    director->mainLoop(0.0f);
    // The frame completed and its pool was drained.
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_TRUE(exitStatuses().empty());

    director->mainLoop(0.0f);
    EXPECT_EQ(exitStatuses(), (std::vector<int>{0}));
    held->release();

    // A new Director starts afresh.
    director = Director::getInstance();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getTotalFrames(), 0u);
}

TEST_F(DirectorFrameTest, APurgeFreesNodesWhoseActionsNeverRan)
{
    // The node keeps the action manager, the manager keeps the node while it has actions.
    struct Probe : Node {
        bool* destroyed = nullptr;
        ~Probe() override { *destroyed = true; }
    };
    bool destroyed = false;
    auto* node = new Probe();
    node->destroyed = &destroyed;
    node->init();
    node->autorelease();
    node->runAction(DelayTime::create(1.0f));
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(destroyed);
    purge();
    EXPECT_TRUE(destroyed);
    director = Director::getInstance();
}

TEST_F(DirectorFrameTest, APurgeWaitsForTheTextureLoaderBeforeTheFilesGo)
{
    // Pictures still queued for the loader thread when the Director ends: the
    // thread reads them through the file utilities, which the purge destroys.
    const char* root = std::getenv("TERN_TEST_DATA");
    const std::string images = std::string(root ? root : "tests/data") + "/images/";
    const char* names[] = {"rgb.png",   "rgba.png", "grey.png",  "grey2.png",  "grey_alpha.png", "palette_trns.png",
                           "rgb16.png", "rgb.webp", "rgba.webp", "colour.jpg", "grey.jpg",       "rgba.tif"};
    for (int round = 0; round < 3; ++round) {
        for (const char* name : names)
            director->getTextureCache()->addImageAsync(images + name, [](Texture2D*) {});
        purge();
        director = Director::getInstance();
    }
}

TEST_F(DirectorFrameTest, ProjectionsAndConvertToGL)
{
    struct Case {
        Director::Projection projection;
        Vec2 view;
        Vec2 expected;
    };
    const Case cases[] = {
        {Director::Projection::_3D, {0, 0}, {0, 720}},       {Director::Projection::_3D, {1080, 720}, {1080, 0}},
        {Director::Projection::_3D, {540, 360}, {540, 360}}, {Director::Projection::_2D, {0, 0}, {0, 720}},
        {Director::Projection::_2D, {100, 200}, {100, 520}},
    };
    for (const Case& c : cases) {
        director->setProjection(c.projection);
        Vec2 gl = director->convertToGL(c.view);
        EXPECT_NEAR(gl.x, c.expected.x, 0.01f);
        EXPECT_NEAR(gl.y, c.expected.y, 0.01f);
    }

    // The 3D projection maps the plane z = 0 onto the window.
    director->setProjection(Director::Projection::_3D);
    EXPECT_NEAR(director->getZEye(), 623.538f, 0.001f);
    Mat4 clip;
    Director::GLToClipTransform(&clip);
    Vec4 centre;
    clip.transformVector(Vec4(540, 360, 0, 1), &centre);
    EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-5f);

    // A zero window leaves the projection alone and sends nothing.
    listenToAll();
    director->setWinSize(Size(0, 0));
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_TRUE(events.empty());
}

TEST_F(DirectorFrameTest, MatrixStacks)
{
    using T = Director::MatrixStackType;
    Mat4 m;
    Mat4::createTranslation(1, 2, 3, &m);
    director->pushMatrix(T::MODELVIEW);
    director->loadMatrix(T::MODELVIEW, m);
    EXPECT_EQ(director->getMatrix(T::MODELVIEW).m[12], 1.0f);
    // An unknown type reads the model-view and changes nothing.
    auto unknown = static_cast<T>(7);
    EXPECT_EQ(director->getMatrix(unknown).m[13], 2.0f);
    director->pushMatrix(unknown);
    director->loadIdentityMatrix(unknown);
    EXPECT_EQ(director->getMatrix(T::MODELVIEW).m[14], 3.0f);
    director->popMatrix(T::MODELVIEW);
    EXPECT_EQ(director->getMatrix(T::MODELVIEW).m[12], 0.0f);

    director->pushProjectionMatrix(0);
    director->loadProjectionMatrix(m, 0);
    EXPECT_EQ(director->getProjectionMatrix(0).m[12], 1.0f);
    EXPECT_EQ(director->getMatrix(T::PROJECTION).m[12], 1.0f);
    director->popProjectionMatrix(0);
    EXPECT_NE(director->getProjectionMatrix(0).m[12], 1.0f);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
}

TEST_F(DirectorFrameTest, PlatformHooksReachTheDirectorAndItsDispatcher)
{
    bool ended = false;
    auto* view = new HeadlessView(&ended);
    director->setOpenGLView(view);
    view->release();
    view->setFrameSize(1080, 720);
    view->setDesignResolutionSize(1080, 720, ResolutionPolicy::EXACT_FIT);

    // The frame driver's call runs a frame.
    director->runWithScene(Scene::create());
    directorBridge().mainLoop(1 / 60.0f);
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(view->swaps, 1);

    // The view's touches reach the Director's dispatcher, in GL coordinates.
    std::vector<Vec2> began;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&began](Touch* touch, Event*) {
        began.push_back(touch->getLocation());
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    intptr_t id = 1;
    float x = 100, y = 20;
    view->handleTouchesBegin(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_NEAR(began[0].x, 100, 0.01f);
    EXPECT_NEAR(began[0].y, 700, 0.01f);

    // The window's close request ends the Director through the view.
    directorBridge().end();
    directorBridge().mainLoop(1 / 60.0f);
    EXPECT_TRUE(ended);
    EXPECT_EQ(exitStatuses(), (std::vector<int>{0}));
    EXPECT_FALSE(directorBridge().mainLoop);
}

TEST_F(DirectorFrameTest, OwnsATextureCacheUntilReset)
{
    TextureCache* cache = director->getTextureCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
    director->reset();
    EXPECT_EQ(director->getTextureCache(), nullptr);
}

// A restart resets everything and starts again with a new texture cache, so
// sprites from files load as before.
TEST_F(DirectorFrameTest, RestartMakesANewTextureCache)
{
    const char* root = std::getenv("TERN_TEST_DATA");
    const std::string picture = std::string(root ? root : "tests/data") + "/images/rgba.png";
    ASSERT_NE(Sprite::create(picture), nullptr);
    director->restart();
    director->mainLoop();
    ASSERT_NE(director->getTextureCache(), nullptr);
    EXPECT_EQ(director->getTextureCache()->getDescription(), "<TextureCache | Number of textures = 0>");
    Sprite* sprite = Sprite::create(picture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_GT(sprite->getContentSize().width, 0);
    EXPECT_TRUE(director->isValid()); // animating again
}

} // namespace
} // namespace tern::test
