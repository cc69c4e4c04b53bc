// The offers between the end of a run and the result: the revive offer after
// a crash (its countdown, accepting and declining) and the reward offer when
// the run count earns a product.
#include <gtest/gtest.h>

#include "game/GameTestSupport.h"
#include "game/screens/RunScreenFixture.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "screens/PassLevelLayer.h"
#include "screens/PauseLayer.h"
#include "screens/ReviveLayer.h"
#include "screens/RewardLayer.h"
#include "support/PNGFile.h"
#include "tern/base/FileUtils.h"
#include "tern/2d/Sprite.h"
#include "tern/menus/Menu.h"
#include "tern/menus/MenuItem.h"
#include "tern/text/Label.h"

namespace runscreens {
namespace {

class ReviveRewardTest : public RunScreenTest {
protected:
    // The profile file as it is now ("" when there is none).
    static std::string profileBytes() { return gametest::hex(gametest::readFileBytes(GameState::profilePath())); }
};

TEST_F(ReviveRewardTest, TheCountdownTurnsTheDiscRedAndDeclinesAtTenSeconds)
{
    ads.reward = true;
    ASSERT_NE(startRun(5), nullptr);
    const int runs = GameState::getInstance()->getRunCount();
    fail(1);
    ReviveLayer* revive = overlay<ReviveLayer>();
    ASSERT_NE(revive, nullptr);
    EXPECT_TRUE(GameManager::getInstance()->paused);
    ASSERT_NE(revive->countdownLabel, nullptr);
    ASSERT_NE(revive->redHalfB, nullptr);

    // The update runs once per frame from the frame after it was added.
    while (revive->frameCount < 59)
        frames(1);
    EXPECT_EQ(revive->countdownLabel->getString(), "10");
    // The two-digit count stays inside the ring's hole (the half ring's
    // right edge is the ring's centre), off the white ring.
    const tern::test::RGBAImage ring =
        tern::test::readPNG(tern::FileUtils::getInstance()->fullPathForFilename("red_circle_half.png"));
    ASSERT_GT(ring.width, 0);
    int hole = 0;
    const size_t middleRow = size_t(ring.height / 2) * ring.width;
    while (hole < ring.width && ring.pixels[(middleRow + ring.width - 1 - hole) * 4 + 3] == 0)
        ++hole;
    EXPECT_LT(revive->countdownLabel->getContentSize().width / 2, float(hole));
    EXPECT_EQ(revive->redHalfA->getLocalZOrder(), 0);
    while (revive->frameCount < 300)
        frames(1);
    EXPECT_EQ(revive->countdownLabel->getString(), "5");
    EXPECT_FLOAT_EQ(revive->redHalfB->getRotation(), 180.0f);
    EXPECT_EQ(revive->redHalfA->getLocalZOrder(), 3);
    EXPECT_EQ(revive->whiteHalfA->getLocalZOrder(), 2);
    EXPECT_EQ(revive->redHalfB->getLocalZOrder(), 1);
    EXPECT_EQ(revive->whiteHalfB->getLocalZOrder(), 0);
    EXPECT_EQ(overlay<PassLevelLayer>(), nullptr);
    while (revive->frameCount < 599)
        frames(1);
    EXPECT_NE(overlay<ReviveLayer>(), nullptr);
    frames(1);
    EXPECT_EQ(overlay<ReviveLayer>(), nullptr);
    EXPECT_EQ(overlayCount<PassLevelLayer>(), 1);
    EXPECT_FALSE(GameManager::getInstance()->paused);
    // Declined: the result screen without the interstitial notice, and the
    // run not counted (only the end-of-run flow counts runs).
    frames(30);
    EXPECT_EQ(noticesMade, 0);
    EXPECT_EQ(GameState::getInstance()->getRunCount(), runs);
}

TEST_F(ReviveRewardTest, TheDeclineButtonShowsAfterTwoSecondsAndTheBackKeyDeclines)
{
    ads.reward = true;
    ASSERT_NE(startRun(5), nullptr);
    fail(1);
    ReviveLayer* revive = overlay<ReviveLayer>();
    ASSERT_NE(revive, nullptr);
    ASSERT_NE(revive->getDeclineButton(), nullptr);
    seconds(1.9f);
    EXPECT_EQ(revive->getDeclineButton()->getOpacity(), 0);
    seconds(1.2f);
    EXPECT_EQ(revive->getDeclineButton()->getOpacity(), 255);
    backKey();
    frames(1);
    EXPECT_EQ(overlay<ReviveLayer>(), nullptr);
    EXPECT_EQ(overlayCount<PassLevelLayer>(), 1);
    EXPECT_FALSE(GameManager::getInstance()->paused);
    EXPECT_EQ(ads.rewardShows, 0);
}

TEST_F(ReviveRewardTest, AcceptingRevivesTheRunBehindThePanelAfterARevive)
{
    ads.reward = true;
    ads.interstitial = true;
    ASSERT_NE(startRun(5), nullptr);
    frames(30); // enough recorded samples to go back to
    const std::string savedBefore = profileBytes();
    const int runs = GameState::getInstance()->getRunCount();
    fail(1);
    ReviveLayer* revive = overlay<ReviveLayer>();
    ASSERT_NE(revive, nullptr);
    tapNode(revive->getReviveButton());
    frames(1);
    EXPECT_EQ(overlay<ReviveLayer>(), nullptr);
    EXPECT_EQ(ads.rewardShows, 1);
    EXPECT_FALSE(level()->isRunOver());
    PauseLayer* pause = overlay<PauseLayer>();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(hud()->pauseLayer, pause);
    EXPECT_TRUE(GameManager::getInstance()->paused);
    EXPECT_EQ(pause->getWatchButton(), nullptr);
    // Nothing counted or saved yet: the run goes on.
    EXPECT_EQ(GameState::getInstance()->getRunCount(), runs);
    EXPECT_EQ(profileBytes(), savedBefore);
    // The panel after a revive never brings the interstitial notice.
    seconds(11.0f);
    EXPECT_EQ(noticesMade, 0);

    const int counted = level()->getFrameCount();
    tapNode(pause->getMainMenu()->getChildren().at(0));
    frames(2);
    EXPECT_FALSE(GameManager::getInstance()->paused);
    EXPECT_EQ(level()->getFrameCount(), counted + 2);
}

TEST_F(ReviveRewardTest, ACrashWithoutAVideoGoesStraightToTheResultAndCountsTheRun)
{
    ASSERT_NE(startRun(5), nullptr);
    const int runs = GameState::getInstance()->getRunCount();
    fail(1);
    EXPECT_EQ(overlay<ReviveLayer>(), nullptr);
    EXPECT_EQ(overlayCount<PassLevelLayer>(), 1);
    EXPECT_EQ(GameState::getInstance()->getRunCount(), runs + 1);
    GameState saved;
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.getRunCount(), runs + 1);
}

// A run that brings the run count to 3 with wheel set 1 (product 12) not owned.
class RewardTest : public ReviveRewardTest {
protected:
    RewardLayer* reachTheThirdRun()
    {
        ads.reward = true;
        GameState::getInstance()->misc[GameState::kRunCount] = 2;
        if (!startRun(6)) return nullptr;
        pass(500);
        return overlay<RewardLayer>();
    }
};

TEST_F(RewardTest, ClaimingGivesAndSelectsTheProductOnceThenShowsTheResult)
{
    RewardLayer* reward = reachTheThirdRun();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(overlay<PassLevelLayer>(), nullptr);
    ASSERT_NE(reward->productSprite, nullptr);
    EXPECT_EQ(RewardLayer::productImage(12), "wheel2.png");
    ASSERT_NE(reward->getClaimButton(), nullptr);

    tapNode(reward->getClaimButton());
    tapNode(reward->getClaimButton()); // disabled now: nothing more
    backKey();                         // nor does the decline path
    EXPECT_EQ(ads.rewardShows, 1);
    EXPECT_FALSE(GameState::getInstance()->isProductOwned(12));
    seconds(0.4f);
    EXPECT_FALSE(GameState::getInstance()->isProductOwned(12));
    seconds(0.2f);
    EXPECT_TRUE(GameState::getInstance()->isProductOwned(12));
    EXPECT_EQ(GameState::getInstance()->selectedWheel, 1);
    GameState saved;
    ASSERT_TRUE(saved.load());
    EXPECT_TRUE(saved.isProductOwned(12));
    EXPECT_EQ(saved.selectedWheel, 1);
    EXPECT_EQ(overlay<RewardLayer>(), nullptr);
    EXPECT_EQ(overlayCount<PassLevelLayer>(), 1);
    frames(30);
    EXPECT_EQ(noticesMade, 0); // after a claim: no interstitial notice
}

TEST_F(RewardTest, NoThanksShowsTheResultWithTheNotice)
{
    RewardLayer* reward = reachTheThirdRun();
    ASSERT_NE(reward, nullptr);
    seconds(3.1f);
    ASSERT_NE(reward->getDeclineButton(), nullptr);
    EXPECT_EQ(reward->getDeclineButton()->getOpacity(), 255);
    tapNode(reward->getDeclineButton());
    frames(1);
    EXPECT_EQ(overlay<RewardLayer>(), nullptr);
    EXPECT_EQ(overlayCount<PassLevelLayer>(), 1);
    EXPECT_EQ(noticesMade, 1);
    EXPECT_FALSE(GameState::getInstance()->isProductOwned(12));
    EXPECT_EQ(ads.rewardShows, 0);
}

TEST_F(RewardTest, ProductsMapToTheirPictures)
{
    const struct {
        int product;
        const char* image;
    } table[] = {{1, "truck.png"},
                 {2, "truck2.png"},
                 {10, "truck10.png"},
                 {23, "truck11.png"},
                 {26, "truck14.png"},
                 {11, "wheel.png"},
                 {20, "wheel10.png"},
                 {27, "wheel11.png"},
                 {30, "wheel14.png"},
                 {21, ""},
                 {0, ""},
                 {31, ""}};
    for (const auto& row : table)
        EXPECT_EQ(RewardLayer::productImage(row.product), row.image) << row.product;
}

} // namespace
} // namespace runscreens
