// The fade transition stepped frame by frame through the Director: the enter,
// exit and cleanup calls of both scenes in their frames, the fading layer's
// opacity, and input switched off while the fade runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DirectorFixture.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Transition.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/EventTouch.h"
#include "tern/base/Touch.h"

namespace tern::test {
namespace {

class TransitionFadeTest : public FreshDirectorTest {
protected:
    // One main-loop pass of 1/16 s (exact in binary, so the fade's halves end on whole frames).
    void frame()
    {
        ++frameNumber;
        director->mainLoop(0.0625f);
    }

    // Sends one touch through the dispatcher; true when the listener saw it.
    bool touchReached()
    {
        const int before = touches;
        Touch touch;
        touch.setTouchInfo(0, 10, 10);
        EventTouch event;
        event.setEventCode(EventTouch::EventCode::BEGAN);
        event.setTouches({&touch});
        director->getEventDispatcher()->dispatchEvent(&event);
        return touches > before;
    }

    void listenToTouches()
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touches;
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    std::vector<std::string> log;
    int frameNumber = 0;
    int touches = 0;
};

TEST_F(TransitionFadeTest, HalfSecondFadeCallsBothScenesInTheirFramesAndBlocksInput)
{
    auto* a = LoggedScene::make(&log, "A", false, &frameNumber);
    auto* b = LoggedScene::make(&log, "B", false, &frameNumber);
    b->retain(); // kept by the test as well, like a scene the game holds
    director->runWithScene(a);
    frame(); // 1: A runs
    listenToTouches();
    EXPECT_TRUE(touchReached());

    auto* fade = TransitionFade::create(0.5f, b);
    ASSERT_NE(fade, nullptr);
    fade->retain(); // looked at after the Director lets go of it
    EXPECT_EQ(fade->getOutScene(), a);
    director->replaceScene(fade);
    frame(); // 2: the transition enters; the layer starts fading in
    EXPECT_EQ(director->getRunningScene(), fade);
    auto* layer = static_cast<LayerColor*>(fade->getChildByTag(TransitionFade::kSceneFade));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 2);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(touchReached());

    frame(); // 3: the action's first step (its delta is not counted)
    for (int i = 0; i < 3; ++i)
        frame();                         // 4-6: 0.1875 s into the fade
    EXPECT_EQ(layer->getOpacity(), 191); // 255 x 0.75
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(a->isVisible());

    frame(); // 7: 0.25 s: the scenes swap behind the full colour
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_GE(layer->getOpacity(), 254);
    EXPECT_FALSE(touchReached());

    for (int i = 0; i < 4; ++i)
        frame(); // 8-11: 0.5 s: faded out, finish schedules the switch
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_FALSE(touchReached());

    frame(); // 12: setNewScene in the timer step, then the switch
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(a->isVisible()); // shown again for whoever still holds it
    EXPECT_EQ(fade->getChildByTag(TransitionFade::kSceneFade), nullptr);
    EXPECT_TRUE(touchReached());

    frame(); // 13: nothing more happens
    EXPECT_EQ(log,
              (std::vector<std::string>{
                  "1 A:enter", "1 A:enterDone",                  // runWithScene
                  "2 A:exitStart", "2 B:enter",                  // the transition enters
                  "12 A:exit", "12 B:enterDone", "12 A:cleanup", // the transition leaves
              }));
    EXPECT_TRUE(b->isRunning());
    fade->release();
    b->release();
}

TEST_F(TransitionFadeTest, FadeWithoutARunningSceneUsesAnEnteredEmptyScene)
{
    auto* b = Scene::create();
    auto* fade = TransitionFade::create(0.5f, b, Color3B::WHITE);
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->getOutScene(), nullptr);
    EXPECT_TRUE(fade->getOutScene()->isRunning());
    EXPECT_EQ(fade->getInScene(), b);
    fade->getOutScene()->onExit();

    // A transition that cannot be set up is reported, not returned half-built.
    EXPECT_EQ(TransitionFade::create(0.5f, nullptr), nullptr);
}

} // namespace
} // namespace tern::test
