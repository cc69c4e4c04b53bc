// The level selection: open, closed and gated boards, the unlock for a video,
// taps leading through the steering choice, the back button and key.
#include <gtest/gtest.h>

#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "screens/ChooseSteerLayer.h"
#include "screens/ZoomButton.h"
#include "screens/chapterLayer.h"
#include "screens/levelLayer.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrameCache.h"

namespace {

// Opens the level selection on the shared screen harness and checks it from outside: records go
// into GameState, open() builds the scene for a starting level, and the tests read the boards by
// tag or tap them and wait for the fade. The starting level decides which ten boards appear, so
// open(11) shows 11 to 20. Records and the reward video have to be set before open(), because the
// tests look at the boards and the unlock button straight after the scene is built. Unlocking
// brings up a new layer, so pointers into the old one are not used after the fade.
class LevelTest : public screentest::ScreenTest {
protected:
    levelLayer* open(int firstLevel)
    {
        GameManager::getInstance()->level = firstLevel;
        start(levelLayer::createScene());
        return running<levelLayer>();
    }
    // The board sprite of a level (open or closed), by its tag.
    static tern::Sprite* board(levelLayer* layer, int level)
    {
        return dynamic_cast<tern::Sprite*>(layer->getChildByTag(level));
    }
    static bool shows(tern::Sprite* sprite, const char* frame)
    {
        // Compares texture rectangles, not names, so it tells apart pictures that lie at different
        // places of a sheet. A missing board or an unknown frame name gives false, which turns a
        // wrong tag into a failed expectation.
        tern::SpriteFrame* expected = tern::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        return sprite && expected && sprite->getTextureRect().equals(expected->getRect());
    }
    // Has no null check: the level must be one of those on the chapter being shown.
    static tern::Vec2 centreOf(levelLayer* layer, int level) { return board(layer, level)->getPosition(); }
};

TEST_F(LevelTest, AFreshFirstChapterOpensLevelOneOnly)
{
    levelLayer* layer = open(1);
    // getBoards() counts only the open boards; the closed ones are still children of the layer and
    // are found by their tags.
    ASSERT_EQ(layer->getBoards().size(), 1u);
    EXPECT_TRUE(shows(board(layer, 1), "0starboard.png"));
    EXPECT_EQ(board(layer, 1)->getPosition(), tern::Vec2(180, 504));
    // With level 1 this pins both ends of the ten boards: 720 points apart across and 180 down.
    EXPECT_EQ(board(layer, 10)->getPosition(), tern::Vec2(900, 324));
    for (int level = 2; level <= 10; ++level)
        EXPECT_TRUE(shows(board(layer, level), "lockboard.png")) << level;
    EXPECT_TRUE(GameManager::getInstance()->askSteering);

    const tern::Vec2 closed = centreOf(layer, 2);
    tap(closed.x, closed.y);
    // Forty frames give a wrongly started scene change time to show itself; the same layer must
    // still be running and no click may have sounded.
    frames(40);
    EXPECT_EQ(running<levelLayer>(), layer);
    EXPECT_TRUE(sounds->effects.empty());
}

TEST_F(LevelTest, APassedLevelShowsTheStarsOfItsRecordAndItsNumber)
{
    GameState::getInstance()->setLevelRecord(1, 250); // two stars
    // This record makes level 2 open but without stars, unlike a level with no record at all,
    // which stays locked.
    GameState::getInstance()->setLevelRecord(2, 0xffff);
    levelLayer* layer = open(1);
    EXPECT_TRUE(shows(board(layer, 1), "2starboard.png"));
    EXPECT_TRUE(shows(board(layer, 2), "0starboard.png"));
    EXPECT_EQ(layer->getBoards().size(), 2u);
    // The number's digits sit a tenth of the board's height above its centre.
    const float numberY = board(layer, 1)->getPositionY() + 0.1f * board(layer, 1)->getContentSize().height;
    int digitsThere = 0;
    // Matches on height and z order only, not on x, so the digits of any board at that height are
    // counted.
    for (tern::Node* child : layer->getChildren())
        if (child->getLocalZOrder() == 3 && std::abs(child->getPositionY() - numberY) < 0.5f) ++digitsThere;
    EXPECT_GE(digitsThere, 2);
}

TEST_F(LevelTest, AGatedChapterOffersTheUnlockForAVideo)
{
    rewardVideo(true);
    GameState::getInstance()->setLevelRecord(11, 0xffff); // chapter 1 has no stars: 11 is gated
    levelLayer* layer = open(11);
    EXPECT_TRUE(shows(board(layer, 11), "lockboard.png"));
    ASSERT_NE(layer->getUnlockButton(), nullptr);
    // A successful video writes the record 1500 at the press, before the fade, which is enough to
    // open the level but earns no star.
    tapNode(layer->getUnlockButton());
    EXPECT_EQ(GameState::getInstance()->getLevelRecord(11), 1500);
    finishFade();
    levelLayer* fresh = running<levelLayer>();
    ASSERT_NE(fresh, nullptr);
    // The change is shown by a new scene, not by repainting the old boards, so the two pointers
    // must differ.
    ASSERT_NE(fresh, layer);
    EXPECT_TRUE(shows(board(fresh, 11), "0starboard.png"));
    for (int level = 12; level <= 20; ++level)
        EXPECT_TRUE(shows(board(fresh, level), "lockboard.png")) << level;
    EXPECT_EQ(fresh->getUnlockButton(), nullptr);
}

TEST_F(LevelTest, WithoutAVideoThereIsNoUnlockButton)
{
    // No reward video is set up here, so a chapter without records has nothing to offer.
    levelLayer* layer = open(21);
    EXPECT_EQ(layer->getUnlockButton(), nullptr);
}

TEST_F(LevelTest, PressingDimsAndATapGoesThroughTheSteeringChoice)
{
    levelLayer* layer = open(1);
    tern::Sprite* first = board(layer, 1);
    began(180, 504);
    EXPECT_EQ(first->getOpacity(), 128);
    // Letting go far from the board restores full opacity and chooses nothing; only a release on
    // the board counts as a tap.
    ended(600, 100);
    EXPECT_EQ(first->getOpacity(), 255);
    frames(40);
    EXPECT_EQ(running<levelLayer>(), layer);

    // open(1) already set the level to 1. Clearing it makes sure that the 1 checked below comes
    // from the tap.
    GameManager::getInstance()->level = 0;
    tap(180, 504);
    EXPECT_EQ(sounds->effects, std::vector<std::string>{"audio/click.mp3"});
    EXPECT_EQ(GameManager::getInstance()->level, 1);
    finishFade();
    EXPECT_NE(running<ChooseSteerLayer>(), nullptr);
}

TEST_F(LevelTest, BackButtonAndBackKeyReturnToTheChapters)
{
    levelLayer* layer = open(1);
    tapNode(layer->getBackButton());
    finishFade();
    EXPECT_NE(running<chapterLayer>(), nullptr);
    // A second visit for the key. The recorded sounds are not cleared in between, so the last
    // check covers both ways back.
    open(1);
    backKey();
    finishFade();
    EXPECT_NE(running<chapterLayer>(), nullptr);
    EXPECT_TRUE(sounds->effects.empty());
}

TEST_F(LevelTest, LooksAsExpected)
{
    // Two passed levels and an open one without a time put different kinds of boards into one
    // picture.
    GameState::getInstance()->setLevelRecord(1, 210);
    GameState::getInstance()->setLevelRecord(2, 300);
    GameState::getInstance()->setLevelRecord(3, 0xffff);
    open(1);
    EXPECT_TRUE(matchesScreenshot("levels"));
}

} // namespace
