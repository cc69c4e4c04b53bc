// The engine sound of a run: one loop of "audio/engine.mp3" while the truck is
// driven, its pitch rising with the throttle, "audio/accel.mp3" on each press
// of the accelerator; stopped at pause, at each end of the run and when the
// level leaves; nothing at all while the effects are off.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "game/screens/RunScreenFixture.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/EngineSound.h"
#include "gameplay/GameManager.h"
#include "gameplay/Truck.h"
#include "screens/PauseLayer.h"
#include "screens/ScreenSupport.h"
#include "screens/mainMenuLayer.h"

namespace runscreens {
namespace {

class EngineSoundTest : public RunScreenTest {
protected:
    int loops() const { return sounds->playingLoops(EngineSound::kLoop); }
    int accelerations() const
    {
        return int(std::count(sounds->effects.begin(), sounds->effects.end(), std::string(EngineSound::kAccelerate)));
    }
    // The pitch of the loop that plays now (0 when none does).
    float pitch() const
    {
        for (auto it = sounds->played.rbegin(); it != sounds->played.rend(); ++it)
            if (it->path == EngineSound::kLoop) return loops() > 0 ? it->pitch : 0.0f;
        return 0.0f;
    }
    void accelerate(bool down) { level()->acceleratePressed = down; }
};

TEST_F(EngineSoundTest, OneLoopFollowsTheThrottleAndEachPressRevs)
{
    ASSERT_NE(startRun(3), nullptr);
    frames(2);
    EXPECT_EQ(loops(), 1);
    EXPECT_FLOAT_EQ(pitch(), EngineSound::pitchOf(0)); // idling
    EXPECT_EQ(accelerations(), 0);

    accelerate(true);
    frames(1);
    EXPECT_EQ(accelerations(), 1);
    frames(180); // the motor settles at full speed
    EXPECT_EQ(loops(), 1) << "a new step replaces the loop, never adds one";
    EXPECT_FLOAT_EQ(pitch(), EngineSound::pitchOf(EngineSound::kSteps));
    for (const auto& played : sounds->played)
        EXPECT_TRUE(played.path != EngineSound::kLoop || played.loop);

    accelerate(false);
    frames(240); // the motor runs down
    EXPECT_FLOAT_EQ(pitch(), EngineSound::pitchOf(0));
    EXPECT_EQ(accelerations(), 1) << "held is one press";
    accelerate(true);
    frames(1);
    EXPECT_EQ(accelerations(), 2);
}

TEST_F(EngineSoundTest, PausingStopsTheLoopAndResumingStartsItAgain)
{
    ASSERT_NE(startRun(3), nullptr);
    accelerate(true);
    frames(30);
    ASSERT_EQ(loops(), 1);
    hud()->onPause();
    EXPECT_EQ(loops(), 0);
    frames(30);
    EXPECT_EQ(loops(), 0);
    hud()->onResume();
    frames(2);
    EXPECT_EQ(loops(), 1);
}

TEST_F(EngineSoundTest, EveryEndOfTheRunStopsTheLoop)
{
    struct Ending {
        const char* name;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"crash", [this] { level()->getTruck()->crashRequested = true; }},
        {"finish", [this] { pass(300); }},
        {"pit", [this] { fail(0); }},
        {"time out", [this] { level()->timeValue = 1500; }},
        {"leaving for the menu",
         [this] {
             screens::goToScene(mainMenuLayer::createScene());
             finishFade();
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_NE(startRun(3), nullptr);
        accelerate(true);
        frames(30);
        ASSERT_EQ(loops(), 1);
        ending.end();
        frames(3);
        EXPECT_EQ(loops(), 0);
        frames(60);
        EXPECT_EQ(loops(), 0);
    }
}

// A window left mid-run (its focus lost, or minimised) holds the loop with
// the frames; back in it, the run is paused and the loop stopped.
TEST_F(EngineSoundTest, LeavingTheWindowHoldsTheLoopAndComingBackPausesTheRun)
{
    AppDelegate app; // the application the shell sends to the background
    ASSERT_NE(startRun(3), nullptr);
    accelerate(true);
    frames(30);
    ASSERT_EQ(loops(), 1);

    AppController::windowAway(true);
    EXPECT_TRUE(sounds->effectsPaused);
    frames(30);
    EXPECT_EQ(overlay<PauseLayer>(), nullptr);

    AppController::windowAway(false);
    EXPECT_FALSE(sounds->effectsPaused);
    frames(1);
    EXPECT_NE(overlay<PauseLayer>(), nullptr);
    EXPECT_TRUE(GameManager::getInstance()->paused);
    EXPECT_EQ(loops(), 0);
}

TEST_F(EngineSoundTest, NothingPlaysWhileTheEffectsAreOff)
{
    sounds->effectsVolume = 0.0f;
    ASSERT_NE(startRun(3), nullptr);
    accelerate(true);
    frames(60);
    for (const auto& played : sounds->played)
        EXPECT_NE(played.path, EngineSound::kLoop);
    EXPECT_EQ(accelerations(), 0);
}

} // namespace
} // namespace runscreens
