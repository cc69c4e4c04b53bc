// The pause screen over a running level: holding and resuming the run, the
// buttons that leave it, skipping a level by video, the sound switch, the
// interstitial notice and the ghost's watch panel.
#include <gtest/gtest.h>

#include "game/screens/RunScreenFixture.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "gameplay/TruckInfo.h"
#include "screens/PauseLayer.h"
#include "screens/ZoomButton.h"
#include "screens/chapterLayer.h"
#include "screens/mainMenuLayer.h"
#include "tern/menus/Menu.h"
#include "tern/menus/MenuItem.h"

namespace runscreens {
namespace {

class PauseLayerTest : public RunScreenTest {
protected:
    // Presses the HUD's pause button.
    PauseLayer* pressPause()
    {
        tapNode(hud()->pauseButton->getChildren().at(0));
        return overlay<PauseLayer>();
    }
    tern::MenuItem* columnItem(PauseLayer* pause, int i)
    {
        return static_cast<tern::MenuItem*>(pause->getMainMenu()->getChildren().at(i));
    }
};

TEST_F(PauseLayerTest, ThePauseButtonHoldsTheRunAndResumeGoesOn)
{
    ASSERT_NE(startRun(3), nullptr);
    frames(3);
    // The pause button grows under the finger like every button of the game.
    auto* button = dynamic_cast<ZoomButton*>(hud()->pauseButton->getChildren().at(0));
    ASSERT_NE(button, nullptr);
    const tern::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    began(at.x, at.y);
    frames(6);
    EXPECT_GT(button->getScale(), 1.05f);
    EXPECT_EQ(overlay<PauseLayer>(), nullptr); // not yet: a button acts when released
    const int counted = level()->getFrameCount();
    ended(at.x, at.y);
    PauseLayer* pause = overlay<PauseLayer>();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getLocalZOrder(), 100);
    EXPECT_EQ(hud()->pauseLayer, pause);
    EXPECT_TRUE(GameManager::getInstance()->paused);
    EXPECT_EQ(pause->getWatchButton(), nullptr); // no ghost, no panel
    frames(5);
    EXPECT_EQ(level()->getFrameCount(), counted);

    // Without a rewarded video the fourth button leads to the chapters.
    ASSERT_EQ(pause->getMainMenu()->getChildrenCount(), 5u);
    EXPECT_EQ(imageOf(columnItem(pause, 3)), "pass_choose.png");

    tapNode(columnItem(pause, 0));
    frames(1);
    EXPECT_EQ(overlay<PauseLayer>(), nullptr);
    EXPECT_EQ(hud()->pauseLayer, nullptr);
    EXPECT_FALSE(GameManager::getInstance()->paused);
    EXPECT_EQ(level()->getFrameCount(), counted + 1); // the frame after the press ran the level again
}

TEST_F(PauseLayerTest, RestartGarageAndChaptersLeaveTheRun)
{
    const struct {
        int item;
        const char* where;
    } table[] = {{1, "level"}, {2, "garage"}, {3, "chapters"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.where);
        ASSERT_NE(startRun(7), nullptr);
        PauseLayer* pause = pressPause();
        ASSERT_NE(pause, nullptr);
        tapNode(columnItem(pause, row.item));
        EXPECT_FALSE(GameManager::getInstance()->paused);
        finishFade();
        const std::string where = running<mainSceneHud>() ? "level"
            : inGarage()                                  ? "garage"
            : running<chapterLayer>()                     ? "chapters"
                                                          : "?";
        EXPECT_EQ(where, row.where);
        EXPECT_EQ(GameManager::getInstance()->level, 7);
    }
}

TEST_F(PauseLayerTest, SkippingByVideoRecordsTheLevelAndTheButtonLeadsOn)
{
    const struct {
        int level;
        const char* where;
        int nextLevel;
    } table[] = {
        {12, "level", 13},    // an open chapter: the next level starts
        {10, "chapters", 10}, // chapter 2 is still gated by stars
        {70, "menu", 70},     // after the last level: the main menu
    };
    ads.reward = true;
    for (const auto& row : table) {
        SCOPED_TRACE(row.level);
        GameState::getInstance()->reset();
        ads.rewardShows = 0;
        ASSERT_NE(startRun(row.level), nullptr);
        PauseLayer* pause = pressPause();
        ASSERT_NE(pause, nullptr);
        tern::MenuItem* skip = columnItem(pause, 3);
        EXPECT_EQ(imageOf(skip), "pass_level_video.png");
        tapNode(skip);
        EXPECT_EQ(ads.rewardShows, 1);
        EXPECT_EQ(GameState::getInstance()->getLevelRecord(row.level), 200);
        if (row.level < 70) EXPECT_EQ(GameState::getInstance()->getLevelRecord(row.level + 1), GameState::kUnplayed);
        EXPECT_EQ(GameManager::getInstance()->result, 0);
        EXPECT_EQ(imageOf(skip), "pass_next.png");
        EXPECT_TRUE(GameManager::getInstance()->paused); // still on the pause screen

        tapNode(skip);
        EXPECT_EQ(ads.rewardShows, 1);
        EXPECT_FALSE(GameManager::getInstance()->paused);
        finishFade();
        const std::string where = running<mainSceneHud>() ? "level"
            : running<chapterLayer>()                     ? "chapters"
            : running<mainMenuLayer>()                    ? "menu"
                                                          : "?";
        EXPECT_EQ(where, row.where);
        EXPECT_EQ(GameManager::getInstance()->level, row.nextLevel);
    }
}

TEST_F(PauseLayerTest, TheSoundSwitchSetsBothVolumesAndTheSetting)
{
    GameSound::setBackgroundMusicVolume(0.0f);
    ASSERT_NE(startRun(2), nullptr);
    PauseLayer* pause = pressPause();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->getSoundSwitch(), nullptr);
    EXPECT_EQ(pause->getSoundSwitch()->getSelectedIndex(), 1u); // opens on "off"
    int* setting = &GameState::getInstance()->misc[GameState::kSoundSetting];
    for (int expected : {1, 0, 1}) {
        tapNode(pause->getSoundSwitch());
        EXPECT_EQ(GameSound::getBackgroundMusicVolume(), float(expected));
        EXPECT_EQ(*setting, expected);
    }
}

TEST_F(PauseLayerTest, ThePauseBringsTheInterstitialNoticeAfterTenSeconds)
{
    ASSERT_NE(startRun(2), nullptr);
    PauseLayer* pause = pressPause();
    ASSERT_NE(pause, nullptr);
    seconds(9.9f);
    EXPECT_EQ(noticesMade, 0);
    seconds(0.2f);
    EXPECT_EQ(noticesMade, 1);
    EXPECT_NE(pause->getChildByName("adNotice"), nullptr);
}

TEST_F(PauseLayerTest, AGhostAddsTheWatchPanelAndWatchingReplaysIt)
{
    // The player's own best run of level 4 races as the ghost.
    TruckInfo best;
    for (int i = 0; i < 20; ++i) {
        TruckInfoSample sample;
        sample.chassisPosition = sample.rearPosition = sample.frontPosition = tern::Vec2(300.0f + i, 400.0f);
        best.addSample(sample);
    }
    ASSERT_TRUE(best.writeFile(4, 123, false));
    ASSERT_NE(startRun(4), nullptr);
    ASSERT_NE(level()->getGhost(), nullptr);
    level()->runStarted = false;
    PauseLayer* pause = pressPause();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->getWatchButton(), nullptr);
    EXPECT_TRUE(pause->getWatchButton()->isEnabled());

    tapNode(pause->getWatchButton());
    frames(1);
    EXPECT_EQ(overlay<PauseLayer>(), nullptr);
    EXPECT_FALSE(GameManager::getInstance()->paused);
    EXPECT_TRUE(hud()->watchMode);
    EXPECT_TRUE(level()->isWatchMode());

    // Once the run has started the watch button is off.
    level()->runStarted = true;
    level()->runOver = false;
    pause = pressPause();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->getWatchButton(), nullptr);
    EXPECT_FALSE(pause->getWatchButton()->isEnabled());
}

} // namespace
} // namespace runscreens
