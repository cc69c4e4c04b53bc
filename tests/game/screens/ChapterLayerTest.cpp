// The chapter selection: stars and locks from the profile, the drag and
// fling of the strip, taps on boards, the buttons and the back key.
#include <gtest/gtest.h>

#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "screens/chapterLayer.h"
#include "screens/levelLayer.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Sprite.h"
#include "tern/text/Label.h"

namespace {

class ChapterTest : public screentest::ScreenTest {
protected:
    chapterLayer* open()
    {
        start(chapterLayer::createScene());
        return running<chapterLayer>();
    }
    // What the screen shows over board c: its stars text and whether it is locked.
    static std::string starsText(chapterLayer* layer, int c)
    {
        const tern::Vec2 board = layer->getBoards()[size_t(c)]->getPosition();
        for (tern::Node* child : layer->getChildren())
            if (auto* label = dynamic_cast<tern::Label*>(child); label && label->getPositionX() == board.x)
                return label->getString();
        return "";
    }
    static bool locked(chapterLayer* layer, int c)
    {
        const tern::Vec2 board = layer->getBoards()[size_t(c)]->getPosition();
        for (tern::Node* child : layer->getChildren())
            if (child->getName() == "lock" && child->getPosition() == board) return true;
        return false;
    }
    static bool videoMark(chapterLayer* layer, int c)
    {
        for (tern::Node* child : layer->getChildren())
            if (child->getName() == "lock" && child->getPosition() == layer->getBoards()[size_t(c)]->getPosition())
                return !child->getChildren().empty();
        return false;
    }
    static void setRecords(int from, int to, int record)
    {
        for (int level = from; level <= to; ++level)
            GameState::getInstance()->setLevelRecord(level, record);
    }
};

TEST_F(ChapterTest, AFreshProfileOpensOnlyTheFirstChapter)
{
    chapterLayer* layer = open();
    ASSERT_EQ(layer->getBoards().size(), 7u);
    EXPECT_EQ(starsText(layer, 0), " 0/20");
    EXPECT_FALSE(locked(layer, 0));
    for (int c = 1; c < 7; ++c)
        EXPECT_TRUE(locked(layer, c)) << c;
}

TEST_F(ChapterTest, StarsAndLocksFollowTheRecords)
{
    setRecords(1, 10, 200);     // three stars each: 30 over 20
    setRecords(11, 11, 0xffff); // chapter 2 open, not gated
    setRecords(21, 21, 0xffff); // chapter 3 gated by too few stars in chapter 2
    chapterLayer* layer = open();
    EXPECT_EQ(starsText(layer, 0), " 30/20");
    EXPECT_FALSE(locked(layer, 1));
    EXPECT_TRUE(locked(layer, 2));
    EXPECT_TRUE(locked(layer, 3));
}

TEST_F(ChapterTest, LockedBoardsCarryTheVideoMarkOnlyWhenAVideoIsAvailable)
{
    chapterLayer* layer = open();
    EXPECT_FALSE(videoMark(layer, 1));
    rewardVideo(true);
    layer = open();
    EXPECT_TRUE(videoMark(layer, 1));
    EXPECT_FALSE(videoMark(layer, 0));
}

TEST_F(ChapterTest, DraggingStaysWithinTheStrip)
{
    chapterLayer* layer = open();
    const float g = layer->getBoards()[0]->getContentSize().width;
    EXPECT_FLOAT_EQ(layer->getMinStripX(), 1080 - 9 * g);
    began(600, 100);
    for (int x = 600; x <= 1000; x += 50)
        moved(float(x), 100);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0.0f);
    for (int x = 1000; x >= -3000; x -= 100)
        moved(float(x), 100);
    EXPECT_FLOAT_EQ(layer->getPositionX(), layer->getMinStripX());
    ended(-3000, 100);
    frames(60);
    EXPECT_GE(layer->getPositionX(), layer->getMinStripX() - 0.01f);
}

TEST_F(ChapterTest, AFastReleaseFlingsAndASlowOneDoesNot)
{
    chapterLayer* layer = open();
    began(900, 100);
    moved(880, 100);
    moved(860, 100);
    ended(863, 100); // 3.25 points past the last smoothed move: no fling
    EXPECT_EQ(layer->getFlingState(), -1);

    began(900, 100);
    moved(880, 100);
    ended(860, 100);
    EXPECT_EQ(layer->getFlingState(), 1);
    const float target = layer->getFlingTargetX();
    EXPECT_LT(target, layer->getPositionX());
    frames(120);
    EXPECT_NEAR(layer->getPositionX(), target, 1.0f);
}

TEST_F(ChapterTest, PressingABoardDimsItAndATapOpensItsLevels)
{
    chapterLayer* layer = open();
    tern::Sprite* board = layer->getBoards()[1];
    const tern::Vec2 at = board->getPosition();
    began(at.x, at.y);
    EXPECT_EQ(board->getOpacity(), 128);
    ended(at.x, 20); // released off the board
    EXPECT_EQ(board->getOpacity(), 255);
    frames(40);
    EXPECT_EQ(running<chapterLayer>(), layer);

    tap(at.x, at.y);
    EXPECT_EQ(sounds->effects, std::vector<std::string>{"audio/click.mp3"});
    EXPECT_EQ(layer->getFlingState(), -1);
    finishFade();
    EXPECT_EQ(GameManager::getInstance()->level, 11); // a closed chapter opens too
    EXPECT_NE(running<levelLayer>(), nullptr);
}

TEST_F(ChapterTest, ADragFromABoardNeverOpensIt)
{
    chapterLayer* layer = open();
    tern::Sprite* board = layer->getBoards()[1];
    // Finger paths from the board's centre, as x offsets of the moves; the last is the release.
    const std::vector<std::vector<float>> drags = {
        {-20, -40, -60},      {20, 40, 60}, {-100, -200, -300, -400},
        {100, 200, 300, 400}, {30, 15, 0}, // out and back: it travelled, so it is still a drag
    };
    for (const auto& path : drags) {
        SCOPED_TRACE(path.back());
        frames(60); // any fling settles
        const tern::Vec2 at = layer->convertToWorldSpace(board->getPosition());
        began(at.x, at.y);
        for (float dx : path)
            moved(at.x + dx, at.y);
        EXPECT_EQ(board->getOpacity(), 255); // no longer pressed once it is a drag
        ended(at.x + path.back(), at.y);
        frames(40);
        EXPECT_EQ(running<chapterLayer>(), layer);
        EXPECT_TRUE(sounds->effects.empty());
    }
    // A finger that wobbles a few points is still a tap.
    const tern::Vec2 at = layer->convertToWorldSpace(board->getPosition());
    began(at.x, at.y);
    moved(at.x + 4, at.y - 3);
    ended(at.x + 3, at.y);
    EXPECT_EQ(sounds->effects, std::vector<std::string>{"audio/click.mp3"});
}

TEST_F(ChapterTest, MenuButtonAndBackKeyReturnToTheMainMenu)
{
    open();
    backKey();
    finishFade();
    EXPECT_NE(running<mainMenuLayer>(), nullptr);
    open();
    tap(1080 * 0.99f - 60, 720 * 0.02f + 36); // the menu button, bottom right
    finishFade();
    EXPECT_NE(running<mainMenuLayer>(), nullptr);
    EXPECT_TRUE(sounds->effects.empty());
}

TEST_F(ChapterTest, ClearScoresLocksEveryLevelButTheFirstAndKeepsTheCoins)
{
    setRecords(1, 12, 250);
    GameState::getInstance()->addCoins(777, true);
    const int coins = GameState::getInstance()->getCoins();
    open();
    tap(1080 * 0.01f + 60, 720 * 0.02f + 36); // clear scores, bottom left
    EXPECT_EQ(GameState::getInstance()->getLevelRecord(1), 0xffff);
    for (int level = 2; level <= 70; ++level)
        ASSERT_EQ(GameState::getInstance()->getLevelRecord(level), 0) << level;
    EXPECT_EQ(GameState::getInstance()->getCoins(), coins);
    finishFade();
    chapterLayer* fresh = running<chapterLayer>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(starsText(fresh, 0), " 0/20");
    GameState saved;
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.getLevelRecord(2), 0);
}

TEST_F(ChapterTest, LooksAsExpected)
{
    setRecords(1, 5, 250);
    setRecords(6, 6, 0xffff);
    open();
    EXPECT_TRUE(matchesScreenshot("chapters"));
}

} // namespace
