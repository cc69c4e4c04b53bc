// Headless pictures of the screens over a run, compared with reviewed
// references in tests/data/game/screens (TERN_UPDATE_SCREENSHOTS rewrites them).
#include <gtest/gtest.h>

#include "app/bridge/CommandBridge.h"
#include "game/screens/RunScreenFixture.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "screens/PassLevelLayer.h"
#include "screens/PauseLayer.h"
#include "screens/ReviveLayer.h"
#include "screens/RewardLayer.h"
#include "tern/2d/Sprite.h"

namespace runscreens {
namespace {

using RunScreenshotsTest = RunScreenTest;

TEST_F(RunScreenshotsTest, Pause)
{
    ASSERT_NE(startRun(3), nullptr);
    // The tap goes to the button's first child through real touch input, so this also covers the
    // way from the HUD to the overlay.
    tapNode(hud()->pauseButton->getChildren().at(0));
    ASSERT_NE(overlay<PauseLayer>(), nullptr);
    seconds(0.5f);
    EXPECT_TRUE(matchesScreenshot("run_pause"));
}

TEST_F(RunScreenshotsTest, ReviveHalfwayThroughItsCountdown)
{
    ads.reward = true;
    ASSERT_NE(startRun(5), nullptr);
    fail(1);
    ReviveLayer* revive = overlay<ReviveLayer>();
    ASSERT_NE(revive, nullptr);
    // Waiting on the layer's own counter, not on a fixed number of frames, takes the picture at
    // the same point of the countdown each time.
    while (revive->frameCount < 420)
        frames(1);
    EXPECT_TRUE(matchesScreenshot("run_revive"));
}

TEST_F(RunScreenshotsTest, RewardOfWheelSetOne)
{
    ads.reward = true;
    // Set before the run ends, because pass must bring up the reward overlay here and not the
    // result.
    GameState::getInstance()->misc[GameState::kRunCount] = 2;
    ASSERT_NE(startRun(6), nullptr);
    pass(500);
    ASSERT_NE(overlay<RewardLayer>(), nullptr);
    seconds(3.2f);
    EXPECT_TRUE(matchesScreenshot("run_reward"));
}

TEST_F(RunScreenshotsTest, ResultOfAPassWithItsBeatPercentageAndRecord)
{
    ASSERT_NE(startRun(15), nullptr);
    frames(30);
    pass(520);
    ASSERT_NE(overlay<PassLevelLayer>(), nullptr);
    // The percentage arrives when the overlay is already open, so the layer has to pick it up
    // during the following 4 s, which are 240 frames.
    bridgeState().beatPercent = 42;
    seconds(4.0f);
    EXPECT_TRUE(matchesScreenshot("run_result_pass"));
}

TEST_F(RunScreenshotsTest, ResultWithTheLuckyWheel)
{
    ads.reward = true;
    ASSERT_NE(startRun(15), nullptr);
    // Given after the start and before the pass, so the result shows 7 coins earned in this run.
    GameManager::getInstance()->runCoins = 7;
    pass(520);
    PassLevelLayer* result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->wheelPointer, nullptr);
    // The moving pointer is stopped and put at a fixed angle; otherwise the picture would depend
    // on where it happened to be.
    result->wheelPointer->stopAllActions();
    result->wheelPointer->setRotation(130.0f);
    seconds(4.0f);
    EXPECT_TRUE(matchesScreenshot("run_result_wheel"));
}

TEST_F(RunScreenshotsTest, ResultOfATimeOutWithTheSkipOffer)
{
    ads.reward = true;
    ASSERT_NE(startRun(9), nullptr);
    fail(2);
    ASSERT_NE(overlay<PassLevelLayer>(), nullptr);
    // 1.5 s are 90 frames, enough for the overlay to come to rest before the capture.
    seconds(1.5f);
    EXPECT_TRUE(matchesScreenshot("run_result_timeout"));
}

} // namespace
} // namespace runscreens
