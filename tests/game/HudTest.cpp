// The HUD: number boards, the status bar's health, clock and coins, the
// progress markers and the pause flow's seams.
#include <gtest/gtest.h>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/numberBoard.h"
#include "support/LevelSceneFixture.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/text/Label.h"

namespace levelscene {
namespace {

class HudTest : public LevelSceneTest {};

// Visible digits, most significant first, as a string.
std::string shown(const numberBoard* board)
{
    std::string text;
    for (int i = board->getDigitCount() - 1; i >= 0; --i)
        if (board->getDigit(i)->isVisible()) text += char('0' + board->getDigit(i)->digit);
    return text;
}

TEST_F(HudTest, StatusShowsHealthClockAndCoinsPast99999)
{
    tern::Scene* scene = makeScene([](mainSceneLayer* l) {
        const auto flat = flatSegment(0.0f);
        l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
    });
    ASSERT_NE(scene, nullptr);
    mainSceneHud* hud = levelOf(scene)->getHud();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->healthBoard, nullptr);
    ASSERT_NE(hud->coinsBoard, nullptr);

    // The first argument is the clock and the second is damage, which is taken off a health of
    // 100.
    hud->updateStatus(123, 0);
    EXPECT_EQ(hud->healthBoard->getNumber(), 100);
    EXPECT_EQ(hud->healthRatio, 1.0f);
    EXPECT_EQ(hud->clockBoard->getNumber(), 123);
    // Damage of 150 must stop at 0 health, not reach -50, and the ratio stays within 0 and 1.
    hud->updateStatus(124, 150);
    EXPECT_EQ(hud->healthBoard->getNumber(), 0);
    EXPECT_EQ(hud->healthRatio, 0.0f);
    hud->updateStatus(125, 25);
    // 75 of 100 is 0.75, which a float holds exactly, so an exact comparison works.
    EXPECT_EQ(hud->healthRatio, 0.75f);

    GameState* state = GameState::getInstance();
    // Adding the difference lands on 99999 whatever the balance was, and false keeps the change
    // out of the saved profile.
    state->addCoins(99999 - state->getCoins(), false);
    hud->updateStatus(0, 0);
    EXPECT_EQ(shown(hud->coinsBoard), "99999");
    // 100001 needs a sixth digit. A board with room for five would refuse it and still show 99999,
    // so both the number and the visible digits are checked.
    state->addCoins(2, false);
    hud->updateStatus(0, 0);
    EXPECT_EQ(hud->coinsBoard->getNumber(), 100001);
    EXPECT_EQ(shown(hud->coinsBoard), "100001");
}

TEST_F(HudTest, CoinPopupsSayHowManyInTheirColour)
{
    tern::Scene* scene = makeScene([](mainSceneLayer* l) {
        const auto flat = flatSegment(0.0f);
        l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
    });
    ASSERT_NE(scene, nullptr);
    mainSceneHud* hud = levelOf(scene)->getHud();
    // The rows cover each choice of text and colour: 1 alone is singular, 5 has a yellow of its
    // own, and 0 takes the minus sign and red of the negative amounts, giving "-0 COINS".
    const struct {
        int amount;
        const char* text;
        tern::Color3B colour;
    } table[] = {
        {1, "+1 COIN", tern::Color3B(255, 226, 4)},  {2, "+2 COINS", tern::Color3B(255, 226, 4)},
        {5, "+5 COINS", tern::Color3B(255, 255, 0)}, {10, "+10 COINS", tern::Color3B(255, 226, 4)},
        {0, "-0 COINS", tern::Color3B(198, 41, 0)},  {-3, "-3 COINS", tern::Color3B(198, 41, 0)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.amount);
        const size_t before = hud->getChildren().size();
        hud->showCoinPopup(row.amount, 100.0f, 200.0f);
        ASSERT_EQ(hud->getChildren().size(), before + 1);
        // The count has just grown by one, and the new popup is expected at the end of the child
        // list.
        auto* label = dynamic_cast<tern::Label*>(hud->getChildren().back());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), row.text);
        EXPECT_EQ(label->getColor(), row.colour);
        EXPECT_EQ(label->getPosition(), tern::Vec2(100.0f, 200.0f));
    }
    // The popups leave after their 2 s.
    const size_t shown = hud->getChildren().size();
    // At 60 frames a second, 130 frames last about 2.17 s, enough for the last popup as well as
    // the first.
    frames(130);
    // Six rows made six popups. Exactly those must go, while the HUD's permanent children stay.
    EXPECT_EQ(hud->getChildren().size(), shown - 6);
}

TEST_F(HudTest, ProgressMarkersRunAlongA500PointTrack)
{
    tern::Scene* scene = makeScene([](mainSceneLayer* l) {
        const auto flat = flatSegment(0.0f);
        l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
    });
    ASSERT_NE(scene, nullptr);
    mainSceneHud* hud = levelOf(scene)->getHud();
    ASSERT_NE(hud->playerMarker, nullptr);
    hud->updateProgress(0.0f);
    // 540 is the middle of a window 1080 points wide, so the track runs from x 290 at progress 0
    // to x 790 at progress 1.
    EXPECT_EQ(hud->playerMarker->getPositionX(), 540.0f - 250.0f);
    hud->updateProgress(1.0f);
    EXPECT_EQ(hud->playerMarker->getPositionX(), 540.0f + 250.0f);
    // A ghost position is passed on purpose: the marker must stay hidden because the run has no
    // ghost, whatever progress it is given.
    hud->updateProgressWithGhost(0.5f, 0.25f);
    EXPECT_FALSE(hud->ghostMarker->isVisible()); // no ghost in this run
}

TEST_F(HudTest, PauseStopsTheLevelAndTheBackKeyToggles)
{
    tern::Scene* scene = makeScene([](mainSceneLayer* l) {
        const auto flat = flatSegment(0.0f);
        l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
    });
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    // The flag is set directly, so the run counts as started without any input being played.
    level->runStarted = true;
    frames(3);
    const int counted = level->getFrameCount();
    // The handler is called directly, past the event dispatcher, so there is no event object to
    // give it.
    level->onKeyReleased(tern::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_TRUE(GameManager::getInstance()->paused);
    frames(3);
    EXPECT_EQ(level->getFrameCount(), counted); // the world stands still
    level->onKeyReleased(tern::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_FALSE(GameManager::getInstance()->paused);
    frames(3);
    // Exactly three more: the frames that passed during the pause are not made up afterwards.
    EXPECT_EQ(level->getFrameCount(), counted + 3);
    // After the end of a run the pause does nothing.
    level->runOver = true;
    level->getHud()->onPause();
    // The flag was already false after the second back key, so this fails only if onPause sets it
    // despite runOver.
    EXPECT_FALSE(GameManager::getInstance()->paused);
}

} // namespace
} // namespace levelscene
