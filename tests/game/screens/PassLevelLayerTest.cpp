// The result screen: what each outcome shows, the star coins, the buttons and
// where they lead, the lucky wheel and its coins, skipping after a failure,
// the beat percentage and the record stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/bridge/CommandBridge.h"
#include "game/screens/RunScreenFixture.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "screens/PassLevelLayer.h"
#include "screens/ZoomButton.h"
#include "screens/chapterLayer.h"
#include "screens/mainMenuLayer.h"
#include "tern/base/Director.h"
#include "tern/base/Scheduler.h"
#include "tern/2d/Sprite.h"
#include "tern/renderer/Texture2D.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

namespace runscreens {
namespace {

// A new player's coins.
constexpr int kStartCoins = 500;

// Plays runs to their end through the shared run fixture and checks the result screen laid over
// the level. startRun() begins a level, pass() ends it with a time in tenths of a second or fail()
// with a reason, and overlay() fetches the layer the game then put up. Whether a rewarded video is
// available decides between the lucky wheel and the five buttons while that layer is built, so
// ads.reward is set before the run ends. Coins are checked in memory and again in a second
// GameState loaded from the save, because they must survive leaving the screen early.
class PassLevelLayerTest : public RunScreenTest {
protected:
    // The texts of the layer's own labels.
    std::vector<std::string> texts(PassLevelLayer* layer)
    {
        std::vector<std::string> out;
        for (tern::Node* child : layer->getChildren())
            if (auto* label = dynamic_cast<tern::Label*>(child)) out.push_back(label->getString());
        return out;
    }
    bool shows(PassLevelLayer* layer, const std::string& text)
    {
        // The whole text must match; a label that merely contains it does not count.
        for (const std::string& t : texts(layer))
            if (t == text) return true;
        return false;
    }
    std::string where()
    {
        // The first match in this order wins. An unexpected screen gives a question mark, so a
        // failure prints a readable name.
        return running<mainSceneHud>() ? "level"
            : inGarage()               ? "garage"
            : running<chapterLayer>()  ? "chapters"
            : running<mainMenuLayer>() ? "menu"
                                       : "?";
    }
    tern::MenuItem* item(PassLevelLayer* layer, int i)
    {
        // Positions follow the order in which the menu's items were added. On a pass without the
        // wheel 0 is next, 1 retry, 2 shop and 3 the level choice; 4 is sharing or the video.
        return static_cast<tern::MenuItem*>(layer->getButtonMenu()->getChildren().at(i));
    }
    std::vector<std::string> buttonImages(PassLevelLayer* layer)
    {
        std::vector<std::string> out;
        // Kept in menu order, so comparing the list checks both which buttons there are and their
        // arrangement.
        for (tern::Node* child : layer->getButtonMenu()->getChildren())
            out.push_back(imageOf(static_cast<tern::MenuItem*>(child)));
        return out;
    }
    // Level 15 passed in 52.0 s (two stars) with 7 coins picked up on the way.
    PassLevelLayer* passLevel15()
    {
        // Null tells the caller that the run did not start; every caller asserts on the result
        // before using it.
        if (!startRun(15)) return nullptr;
        // Coins picked up on the way count twice over: in runCoins for the result screen's sum and
        // in the player's balance at once. Both are set here, as a real pickup would leave them.
        GameManager::getInstance()->runCoins = 7;
        GameState::getInstance()->addCoins(7, false);
        pass(520);
        return overlay<PassLevelLayer>();
    }
};

TEST_F(PassLevelLayerTest, APassShowsTimesStarsAndItsCoinsAndNextLeadsOn)
{
    PassLevelLayer* result = passLevel15();
    ASSERT_NE(result, nullptr);
    // 7 picked up plus 40 for the stars. Star coins come to 10 x stars x chapter, here 10 x 2 x 2.
    EXPECT_EQ(result->levelCoins, 47);
    // Two stars of chapter 2: 40 coins, saved at once.
    EXPECT_EQ(GameState::getInstance()->getCoins(), kStartCoins + 47);
    // A separate object filled from storage, so it can only see what was really saved.
    GameState saved;
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.getCoins(), kStartCoins + 47);
    EXPECT_TRUE(shows(result, "+40 COINS"));
    EXPECT_TRUE(shows(result, "YOUR TIME: 52.0s"));
    EXPECT_TRUE(shows(result, "BEST TIME: 52.0s"));
    EXPECT_TRUE(shows(result, "TIME FOR 3 STAR: 48.0s"));
    // The counter starts out padded to five characters; once the wheel's coins have been counted
    // on, the number stands without padding.
    EXPECT_EQ(result->coinCounter->getCaptionLabel()->getString(), "  547");
    // No reward video is available in this test, so there is no wheel and the fifth button is for
    // sharing.
    EXPECT_EQ(result->wheelPointer, nullptr);
    EXPECT_EQ(buttonImages(result),
              (std::vector<std::string>{"pass_next.png", "pass_retry.png", "pass_shop.png", "pass_choose.png",
                                        "pass_share_red.png"}));
    ASSERT_NE(result->getTitle(), nullptr);
    seconds(1.1f); // the title has dropped and the buttons have risen
    // Half of the 1080 points across and three quarters of the 720 up; the menu rests at 0.3 of
    // the height.
    EXPECT_EQ(result->getTitle()->getPosition(), tern::Vec2(540.0f, 540.0f));
    EXPECT_EQ(result->getButtonMenu()->getPosition(), tern::Vec2(540.0f, 216.0f));

    tapNode(result->nextButton);
    finishFade();
    EXPECT_EQ(where(), "level");
    EXPECT_EQ(GameManager::getInstance()->level, 16);
}

TEST_F(PassLevelLayerTest, TheOtherButtonsAndTheBackKeyLeadWhereTheySay)
{
    const struct {
        int button; // -1: the back key
        const char* where;
    } table[] = {{1, "level"}, {2, "garage"}, {3, "chapters"}, {-1, "menu"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.where);
        // Each row starts as a new player, so the record and coins of the previous row cannot
        // change what the screen shows.
        GameState::getInstance()->reset();
        ASSERT_NE(startRun(15), nullptr);
        pass(520);
        PassLevelLayer* result = overlay<PassLevelLayer>();
        ASSERT_NE(result, nullptr);
        // The buttons are still rising before this, and a tap is aimed at where the node is.
        seconds(1.1f);
        if (row.button < 0)
            backKey();
        else
            tapNode(item(result, row.button));
        finishFade();
        EXPECT_EQ(where(), row.where);
        // None of these ways out may move the player on to the next level.
        EXPECT_EQ(GameManager::getInstance()->level, 15);
    }
}

TEST_F(PassLevelLayerTest, NoStarsMeansNoCoinsAndTheLineForOneStar)
{
    ASSERT_NE(startRun(1), nullptr);
    // 30.1 s, one tenth too slow for a star, so the next goal shown is the one-star time itself.
    pass(301); // level 1: one star needs 30.0 s
    PassLevelLayer* result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GameState::getInstance()->getCoins(), kStartCoins);
    EXPECT_TRUE(shows(result, "TIME FOR 1 STAR: 30.0s"));
    // Searches for a part of the word, so a coin line with any amount would be caught.
    for (const std::string& text : texts(result))
        EXPECT_EQ(text.find("COIN"), std::string::npos) << text;
}

TEST_F(PassLevelLayerTest, ThreeStarsShowNoNextStarLine)
{
    ASSERT_NE(startRun(1), nullptr);
    // 21.0 s earns three stars on level 1, which pays 10 x 3 x 1 = 30 coins.
    pass(210);
    PassLevelLayer* result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(shows(result, "+30 COINS"));
    for (const std::string& text : texts(result))
        EXPECT_EQ(text.find("TIME FOR"), std::string::npos) << text;
}

TEST_F(PassLevelLayerTest, TheTitleFollowsTheOutcome)
{
    // Result 1 is a failure, whose reason picks the title; 0 is a pass and 2 a pass of the last
    // level. Reason 3 has no title at all.
    const struct {
        int result, reason;
        const char* title;
    } table[] = {{1, 0, "gameover_fail.png"},      {1, 1, "gameover_crash.png"},
                 {1, 2, "gameover_time_isup.png"}, {1, 3, ""},
                 {0, 0, "congratulations.png"},    {2, 0, "goodjob.png"}};
    ASSERT_NE(startRun(8), nullptr);
    GameManager* game = GameManager::getInstance();
    for (const auto& row : table) {
        game->result = row.result;
        game->failReason = row.reason;
        // Created directly from the outcome set above, so one started run serves all rows without
        // being played to an end each time.
        PassLevelLayer* result = PassLevelLayer::create(false);
        ASSERT_NE(result, nullptr);
        // A missing title stays null through the cast and leaves the name empty, which is what the
        // row for reason 3 expects.
        auto* title = dynamic_cast<tern::Sprite*>(result->getTitle());
        std::string name;
        if (title) {
            const std::string& path = title->getTexture()->getPath();
            // Keeps what follows the last slash. With no slash, npos + 1 wraps to 0 and the whole
            // path is kept.
            name = path.substr(path.find_last_of('/') + 1);
        }
        EXPECT_EQ(name, row.title) << row.result << "/" << row.reason;
    }
}

TEST_F(PassLevelLayerTest, InChineseTheTimesArePicturesWithTheirValues)
{
    // Set before the run starts, because the result screen picks labels or pictures while it is
    // built.
    GameManager::setLanguageSource([] { return tern::LanguageType::CHINESE; });
    ASSERT_NE(startRun(15), nullptr);
    pass(520);
    PassLevelLayer* result = overlay<PassLevelLayer>();
    // Put back as soon as the screen exists, so a failed assertion below cannot leave later tests
    // in Chinese.
    GameManager::setLanguageSource(nullptr);
    ASSERT_NE(result, nullptr);
    std::vector<std::string> pictures;
    for (tern::Node* child : result->getChildren()) {
        auto* sprite = dynamic_cast<tern::Sprite*>(child);
        if (!sprite || !sprite->getTexture()) continue;
        const std::string& path = sprite->getTexture()->getPath();
        const std::string name = path.substr(path.find_last_of('/') + 1);
        // Other sprites on the layer, such as stars and boards, are skipped; only the title and
        // the time pictures remain.
        if (name.find("score") == std::string::npos && name.find("congratulations") == std::string::npos) continue;
        std::string value;
        // The time is a label inside its picture. The title has none, so its entry is the bare
        // file name, while a time gives "cur_score-cn.png" followed by " 52.0s".
        for (tern::Node* inner : sprite->getChildren())
            if (auto* label = dynamic_cast<tern::Label*>(inner)) value = label->getString();
        pictures.push_back(name + value);
    }
    EXPECT_EQ(pictures,
              (std::vector<std::string>{"congratulations-cn.png", "cur_score-cn.png 52.0s", "best_score-cn.png 52.0s",
                                        "next_score-cn.png 48.0s"}));
    EXPECT_FALSE(shows(result, "YOUR TIME: 52.0s"));
}

TEST_F(PassLevelLayerTest, AFailureShowsNoTimesNorStarsAndLeadsToTheMenu)
{
    ASSERT_NE(startRun(9), nullptr);
    // The answer is ready beforehand, so a percentage that does not appear is due to the failure
    // and not to a slow backend.
    bridgeState().beatPercent = 40;
    fail(2);
    PassLevelLayer* result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    // Longer than a passed run needs to pick up an answer, so the percentage has had its chance to
    // show.
    seconds(1.5f);
    EXPECT_EQ(backend->count("requestBeatPercent"), 0);
    for (const std::string& text : texts(result)) {
        EXPECT_EQ(text.find("TIME"), std::string::npos) << text;
        EXPECT_EQ(text.find("BEAT"), std::string::npos) << text;
    }
    EXPECT_EQ(result->beatPercent, 0);
    EXPECT_EQ(buttonImages(result),
              (std::vector<std::string>{"pass_retry_red.png", "pass_menu.png", "pass_shop.png", "pass_choose.png",
                                        "pass_share.png"}));
    // After a failure nextButton is the second item, the one leading to the menu; retry takes the
    // first place.
    tapNode(result->nextButton);
    finishFade();
    EXPECT_EQ(where(), "menu");
}

TEST_F(PassLevelLayerTest, SkippingAFailedLevelByVideoTurnsBothButtonsIntoNext)
{
    // Level 12 is left once by each of the two changed buttons. Level 70 has no level after it, so
    // next leads to the menu and the level stays 70.
    const struct {
        int level;
        bool pressVideo; // else the former menu button
        const char* where;
    } table[] = {{12, true, "level"}, {12, false, "level"}, {70, true, "menu"}};
    // Set before the runs fail, so that the fifth button offers the video in place of sharing.
    ads.reward = true;
    for (const auto& row : table) {
        SCOPED_TRACE(row.level);
        GameState::getInstance()->reset();
        ads.rewardShows = 0;
        ASSERT_NE(startRun(row.level), nullptr);
        fail(0);
        PassLevelLayer* result = overlay<PassLevelLayer>();
        ASSERT_NE(result, nullptr);
        seconds(1.1f);
        tern::MenuItem* video = item(result, 4);
        EXPECT_EQ(imageOf(video), "pass_level_video.png");
        tapNode(video);
        EXPECT_EQ(ads.rewardShows, 1);
        // Skipping stores a record of 200, that is 20.0 s, and turns the outcome into a pass.
        EXPECT_EQ(GameState::getInstance()->getLevelRecord(row.level), 200);
        EXPECT_EQ(GameManager::getInstance()->result, 0);
        // The same item changes its picture and its action, so the pointer taken before the press
        // is still the right one to tap.
        EXPECT_EQ(imageOf(video), "pass_next.png");
        tapNode(row.pressVideo ? video : static_cast<tern::MenuItem*>(result->nextButton));
        finishFade();
        EXPECT_EQ(where(), row.where);
        EXPECT_EQ(GameManager::getInstance()->level, row.level == 70 ? 70 : row.level + 1);
    }
}

TEST_F(PassLevelLayerTest, TheMultiplierSwitchesAtItsBoundaries)
{
    const struct {
        float rotation, multiplier;
    } table[] = {{0.0f, 1.5f},   {74.9f, 1.5f},  {75.0f, 2.0f},  {119.9f, 2.0f},
                 {120.0f, 2.5f}, {154.9f, 2.5f}, {155.0f, 3.0f}, {180.0f, 3.0f}};
    // Each boundary belongs to the higher range: 74.9 degrees still gives 1.5 and 75.0 already
    // 2.0. The four multipliers are exact in binary, so plain equality is enough.
    for (const auto& row : table)
        EXPECT_EQ(PassLevelLayer::multiplierFor(row.rotation), row.multiplier) << row.rotation;
}

TEST_F(PassLevelLayerTest, TheWheelPaysTheCoinsUnderThePointer)
{
    ads.reward = true;
    PassLevelLayer* result = passLevel15();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->wheelPointer, nullptr);
    ASSERT_NE(result->luckyButton, nullptr);
    // While the wheel is offered the menu holds only the refusal; the usual next button comes
    // after the press.
    EXPECT_EQ(buttonImages(result), std::vector<std::string>{"no_thanks.png"});
    // Hold the pointer at 130 degrees: 2.5 x 47 = 117.5.
    result->wheelPointer->stopAllActions();
    result->wheelPointer->setRotation(130.0f);
    seconds(0.2f);
    // The half coin is cut off, not rounded. The caption follows the pointer in the layer's
    // update, hence the short wait before it is read.
    EXPECT_EQ(result->luckyButton->getCaptionLabel()->getString(), "117");

    tapNode(result->luckyButton);
    EXPECT_EQ(ads.rewardShows, 1);
    // Disabled at once, so the same spin cannot be paid twice.
    EXPECT_FALSE(result->luckyButton->isEnabled());
    EXPECT_EQ(imageOf(result->nextButton), "pass_next.png");
    // Credited and saved at the press; the flight counts them onto the counter.
    EXPECT_EQ(GameState::getInstance()->getCoins(), kStartCoins + 47 + 117);
    GameState saved;
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.getCoins(), kStartCoins + 47 + 117);
    std::vector<int> amounts;
    // Flying coins are told from other sprites by a running action and a positive tag; the tag is
    // the amount the coin adds when it lands.
    for (tern::Node* child : result->getChildren())
        if (auto* coin = dynamic_cast<tern::Sprite*>(child);
            coin && coin->getNumberOfRunningActions() && coin->getTag() > 0)
            amounts.push_back(coin->getTag());
    // 117 / 8 is 14 with 5 left over, so seven coins carry 14 and the last 14 + 5 = 19. They must
    // add up to the full payment.
    EXPECT_EQ(amounts, (std::vector<int>{14, 14, 14, 14, 14, 14, 14, 19}));
    // The shown number lags behind the balance on purpose: none of the coins has landed yet.
    EXPECT_EQ(result->getShownCoins(), kStartCoins + 47);
    seconds(2.3f);
    EXPECT_EQ(result->getShownCoins(), kStartCoins + 47 + 117);
    EXPECT_EQ(result->coinCounter->getCaptionLabel()->getString(), "664");
    int stars = 0;
    // One star sound for each of the eight coins.
    for (const std::string& effect : sounds->effects)
        stars += effect == "audio/star.mp3";
    EXPECT_EQ(stars, 8);
    // The pointer stays where it stopped, and so does the caption.
    seconds(1.0f);
    EXPECT_EQ(result->wheelPointer->getRotation(), 130.0f);
    EXPECT_EQ(result->luckyButton->getCaptionLabel()->getString(), "117");
}

TEST_F(PassLevelLayerTest, APressAnywhereInASwingPaysWhatTheCaptionShows)
{
    ads.reward = true;
    PassLevelLayer* result = passLevel15();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->wheelPointer, nullptr);
    ASSERT_NE(result->luckyButton, nullptr);
    tern::Label* caption = result->luckyButton->getCaptionLabel();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "70"); // from the start: 1.5 x 47
    // The pointer moved frame by frame as its swing would (out in 2 s, back in
    // 2 s), and a press at every frame of it.
    result->wheelPointer->stopAllActions();
    // 240 frames at 60 a second cover the four seconds of one full swing, so each multiplier is
    // met on the way out and on the way back.
    for (int frame = 0; frame < 240; ++frame) {
        const float t = float(frame) / 60.0f;
        // 90 degrees a second: t = 1 gives 90, t = 2 the far end at 180, and t = 3 is back at 90.
        result->wheelPointer->setRotation(t < 2.0f ? 90.0f * t : 180.0f - 90.0f * (t - 2.0f));
        director->getScheduler()->update(1.0f / 60.0f); // the wheel needs its ticks, not pictures
        const std::string shown = caption->getString();
        const int before = GameState::getInstance()->getCoins();
        tapNode(result->luckyButton);
        ASSERT_FALSE(result->luckyButton->isEnabled()) << frame;
        // The payment is the difference in the balance, since earlier presses of this loop have
        // already added to it.
        EXPECT_EQ(std::to_string(GameState::getInstance()->getCoins() - before), shown) << "frame " << frame;
        // Called directly with a longer tick, to show that the caption is no longer recalculated
        // once the wheel has paid.
        result->update(0.1f); // a tick after the press: the wheel has paid, its caption stays
        EXPECT_EQ(caption->getString(), shown) << "frame " << frame;
        result->luckyButton->setEnabled(true); // ready for the next frame's press
    }
}

TEST_F(PassLevelLayerTest, NothingOverlapsAtTheLayoutsPositions)
{
    // A node's box in window points.
    auto box = [](tern::Node* node) {
        // The bounding box is in the parent's coordinates, so both corners go through the parent
        // and not through the node, which would apply its own position and scale twice.
        const tern::Rect local = node->getBoundingBox();
        tern::Node* parent = node->getParent();
        const tern::Vec2 a = parent->convertToWorldSpace(local.origin);
        const tern::Vec2 b =
            parent->convertToWorldSpace(local.origin + tern::Vec2(local.size.width, local.size.height));
        return tern::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    // Finds the layer's own sprites by file name. It returns a list because the star pictures
    // occur more than once.
    auto textured = [](PassLevelLayer* layer, const std::string& image) {
        std::vector<tern::Node*> found;
        for (tern::Node* child : layer->getChildren())
            if (auto* sprite = dynamic_cast<tern::Sprite*>(child); sprite && sprite->getTexture()) {
                const std::string& path = sprite->getTexture()->getPath();
                if (path.substr(path.find_last_of('/') + 1) == image) found.push_back(sprite);
            }
        return found;
    };
    auto labelOf = [](PassLevelLayer* layer, const std::string& prefix) -> tern::Node* {
        // rfind with start 0 can match only at the beginning, so this is a prefix test. Without a
        // match the result is null, which expectApart reports.
        for (tern::Node* child : layer->getChildren())
            if (auto* label = dynamic_cast<tern::Label*>(child); label && label->getString().rfind(prefix, 0) == 0)
                return label;
        return nullptr;
    };
    auto expectApart = [&](tern::Node* a, tern::Node* b, const char* what) {
        // An assertion inside the lambda leaves only the lambda, so the remaining pairs are still
        // checked.
        ASSERT_NE(a, nullptr) << what;
        ASSERT_NE(b, nullptr) << what;
        const tern::Rect p = box(a), q = box(b);
        // Two boxes overlap only if they do so on both axes. The comparisons are strict, so boxes
        // that just touch pass.
        EXPECT_FALSE(p.getMaxX() > q.getMinX() && q.getMaxX() > p.getMinX() && p.getMaxY() > q.getMinY() &&
                     q.getMaxY() > p.getMinY())
            << what << ": (" << p.getMinX() << ", " << p.getMinY() << ")-(" << p.getMaxX() << ", " << p.getMaxY()
            << ") and (" << q.getMinX() << ", " << q.getMinY() << ")-(" << q.getMaxX() << ", " << q.getMaxY() << ")";
    };

    // With the wheel: its coins clear the stars, the next star's time clears the board.
    ads.reward = true;
    PassLevelLayer* result = passLevel15();
    ASSERT_NE(result, nullptr);
    // Long enough for the title, the stars and the coins to come to rest; the layout is judged at
    // the final positions.
    seconds(4.0f);
    const auto stars = textured(result, "greystarbig.png");
    // Two of the three stars are earned, which leaves exactly one grey one, the third.
    ASSERT_EQ(stars.size(), 1u);
    tern::Node* board = textured(result, "rand_board.png").at(0);
    tern::Node* wheelCoins = labelOf(result, "+      47");
    expectApart(wheelCoins, stars[0], "wheel coins / third star");
    for (tern::Node* star : textured(result, "yellowstarbig.png"))
        expectApart(wheelCoins, star, "wheel coins / star");
    expectApart(board, stars[0], "board / third star");
    expectApart(labelOf(result, "TIME FOR 3 STAR"), board, "next star time / board");
    expectApart(labelOf(result, "BEST TIME"), board, "best time / board");
    // The pointer stays on the board all through its swing.
    const float reach = 0.8f * result->wheelPointer->getContentSize().width;
    EXPECT_LE(reach, board->getContentSize().height);

    // Without the wheel: the five buttons clear the progress bar and the stars.
    ads.reward = false;
    result = passLevel15();
    ASSERT_NE(result, nullptr);
    seconds(4.0f);
    const auto& items = result->getButtonMenu()->getChildren();
    ASSERT_EQ(items.size(), 5u);
    // The level's HUD stays in place under the result screen, so its progress bar can collide with
    // the lowest buttons.
    expectApart(items.at(4), hud()->progressBoard, "fifth button / progress bar");
    expectApart(items.at(4), hud()->playerMarker, "fifth button / progress marker");
    for (tern::Node* star : textured(result, "greystarbig.png"))
        expectApart(items.at(0), star, "first button / star");
    for (tern::Node* star : textured(result, "yellowstarbig.png"))
        expectApart(items.at(0), star, "first button / star");
}

TEST_F(PassLevelLayerTest, TheTimeLinesClearTheButtonsAtEveryWidthAndLengthInBothLanguages)
{
    GameManager* game = GameManager::getInstance();
    // The level with the longest one-star time, passed in the widest time of
    // the most digits the clock shows (it stops at 150.0 s).
    int slowest = 1;
    for (int n = 2; n <= 70; ++n)
        if (game->getStarTimes(n)[0] > game->getStarTimes(slowest)[0]) slowest = n;
    int widest = 1500;
    {
        // Digits differ in width, so the longest line need not be the largest number. All times
        // from 100.0 to 150.0 s are measured in the font and size of the time lines.
        tern::Label* probe = tern::Label::createWithTTF("", "fonts/Rizor.ttf", 28.0f);
        ASSERT_NE(probe, nullptr);
        float most = 0.0f;
        for (int t = 1000; t <= 1500; ++t) {
            char text[32];
            std::snprintf(text, sizeof text, "YOUR TIME: %.1fs", t / 10.0);
            probe->setString(text);
            // The comma keeps both assignments under the if: the new width and the time it belongs
            // to change together.
            if (probe->getContentSize().width > most) most = probe->getContentSize().width, widest = t;
        }
    }
    // A node's box with its children's, in window points.
    auto box = [](tern::Node* node) {
        // Starts turned inside out, so the first corner sets all four limits.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        auto add = [&](tern::Node* n) {
            const tern::Size size = n->getContentSize();
            for (const tern::Vec2& c : {tern::Vec2(0, 0), tern::Vec2(size.width, size.height)}) {
                const tern::Vec2 p = n->convertToWorldSpace(c);
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        };
        add(node);
        // In Chinese the value is a child label that may reach beyond its picture; the picture's
        // own box would be too short. Only one level of children is included.
        for (tern::Node* child : node->getChildren())
            add(child);
        return tern::Rect(minX, minY, maxX - minX, maxY - minY);
    };
    struct Language {
        const char* name;
        tern::LanguageType type;
    };
    for (const Language& language :
         {Language{"English", tern::LanguageType::ENGLISH}, Language{"Chinese", tern::LanguageType::CHINESE}}) {
        // The language source below captures nothing, so the language has to live in a static that
        // the lambda can read without a capture.
        static tern::LanguageType current;
        current = language.type;
        GameManager::setLanguageSource([] { return current; });
        for (float width : {960.0f, 1080.0f, 1440.0f}) {
            SCOPED_TRACE(std::string(language.name) + " at " + std::to_string(int(width)) + " points");
            // Window and design size change together, so one point stays one pixel. This comes
            // before the run starts, because the screens are laid out for the size they find.
            director->getOpenGLView()->setFrameSize(width, 720.0f);
            director->getOpenGLView()->setDesignResolutionSize(width, 720.0f, tern::ResolutionPolicy::EXACT_FIT);
            // Drops the records of the previous width, so each pass is again a first one with the
            // same three lines.
            gametest::resetGameSingletons();
            ASSERT_NE(startRun(slowest), nullptr);
            pass(widest);
            PassLevelLayer* result = overlay<PassLevelLayer>();
            ASSERT_NE(result, nullptr);
            seconds(1.5f); // the buttons have risen
            std::vector<tern::Node*> lines;
            for (tern::Node* child : result->getChildren()) {
                auto* label = dynamic_cast<tern::Label*>(child);
                auto* sprite = dynamic_cast<tern::Sprite*>(child);
                const std::string path = sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
                // English lines are labels containing the word, Chinese ones pictures named after
                // the score. One test for both keeps the geometry check below free of language
                // cases.
                if ((label && label->getString().find("TIME") != std::string::npos) ||
                    path.find("_score-cn.png") != std::string::npos)
                    lines.push_back(child);
            }
            // Without this count a screen that showed no time lines at all would pass the loop
            // below.
            ASSERT_EQ(lines.size(), 3u) << "your time, best time and the next star's time";
            for (tern::Node* line : lines) {
                const tern::Rect l = box(line);
                EXPECT_GE(l.getMinX(), 0.0f) << "inside the window";
                for (tern::Node* item : result->getButtonMenu()->getChildren()) {
                    const tern::Rect b = box(item);
                    // Stricter than a plain overlap test: edges that just touch count as a
                    // collision here.
                    const bool apart = l.getMaxX() < b.getMinX() || b.getMaxX() < l.getMinX() ||
                        l.getMaxY() < b.getMinY() || b.getMaxY() < l.getMinY();
                    EXPECT_TRUE(apart) << "a time line ends at x " << l.getMaxX() << ", a button starts at x "
                                       << b.getMinX();
                }
            }
        }
    }
    GameManager::setLanguageSource(nullptr);
}

TEST_F(PassLevelLayerTest, WheelCoinsAreKeptWhenThePlayerLeavesBeforeTheyLand)
{
    ads.reward = true;
    PassLevelLayer* result = passLevel15();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->luckyButton, nullptr);
    seconds(0.2f); // pointer near 0: multiplier 1.5
    // Worked out before the press, while the layer still exists. At 1.5 this is 70.5, cut to 70,
    // as the caption does it.
    const int paid = int(result->multiplier * 47);
    tapNode(result->luckyButton);
    // The layer and its flying coins are destroyed with the scene. The full sum can be in the
    // balance only if it was credited at the press and not on landing.
    backKey(); // leave at once, long before the coins land
    finishFade();
    EXPECT_EQ(where(), "menu");
    EXPECT_EQ(GameState::getInstance()->getCoins(), kStartCoins + 47 + paid);
    GameState saved;
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.getCoins(), kStartCoins + 47 + paid);
}

TEST_F(PassLevelLayerTest, AfterTheLastLevelTheVideoButtonPaysTheRunCoinsAgainWithoutAWheel)
{
    ads.reward = true;
    ASSERT_NE(startRun(70), nullptr);
    GameManager::getInstance()->runCoins = 5;
    GameState::getInstance()->addCoins(5, false);
    pass(400); // level 70: 40.0 s is two stars of chapter 7 -> 140 coins
    PassLevelLayer* result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GameManager::getInstance()->result, 2);
    // Passing the last level never brings up the wheel, even with a video available; the offer
    // moves to the fifth button.
    EXPECT_EQ(result->wheelPointer, nullptr);
    // 5 picked up plus 10 x 2 x 7 = 140 for the stars.
    EXPECT_EQ(result->levelCoins, 145);
    EXPECT_EQ(GameState::getInstance()->getCoins(), kStartCoins + 145);
    seconds(1.1f);
    tern::MenuItem* video = item(result, 4);
    EXPECT_EQ(imageOf(video), "pass_level_video.png");
    tapNode(video);
    // The video pays the same 145 once more, without a multiplier: 2 x 145 = 290 on top of the
    // starting coins.
    EXPECT_EQ(GameState::getInstance()->getCoins(), kStartCoins + 290);
    EXPECT_FALSE(video->isEnabled());
    // There is no level after 70, so this button leads to the menu.
    EXPECT_EQ(imageOf(result->nextButton), "pass_menu.png");
    // The balance is right at once, but the shown number catches up only when the coins have
    // landed.
    seconds(2.5f);
    EXPECT_EQ(result->getShownCoins(), kStartCoins + 290);
    tapNode(result->nextButton);
    finishFade();
    EXPECT_EQ(where(), "menu");
}

TEST_F(PassLevelLayerTest, TheBeatPercentageShowsOnceTheBackendAnswers)
{
    ASSERT_NE(startRun(15), nullptr);
    pass(520);
    PassLevelLayer* result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    // Asked for once while the screen is being built; the answer comes later through the bridge's
    // state.
    EXPECT_EQ(backend->count("requestBeatPercent"), 1);
    seconds(0.5f);
    // No label is made while the answer is outstanding, so the player sees no zero percentage.
    EXPECT_EQ(result->beatLabel, nullptr);
    // The backend's answer is imitated by setting the value; the layer looks for it as it runs and
    // picks it up within 0.2 s.
    bridgeState().beatPercent = 42;
    seconds(0.2f);
    EXPECT_EQ(result->beatPercent, 42);
    ASSERT_NE(result->beatLabel, nullptr);
    // The message is made of three labels, two lines of text and the number on its own, and each
    // must match in full.
    EXPECT_TRUE(shows(result, "YOU BEAT 42% OF THE"));
    EXPECT_TRUE(shows(result, "PEOPLE IN THE LEVEL!"));
    EXPECT_TRUE(shows(result, "42%"));
}

TEST_F(PassLevelLayerTest, ANewBestRunIsSavedAndStamped)
{
    ASSERT_NE(startRun(15), nullptr);
    frames(30); // a few recorded samples
    pass(520);
    PassLevelLayer* result = overlay<PassLevelLayer>();
    ASSERT_NE(result, nullptr);
    // The stamp depends on the outcome of saving the run, which is not known yet when the screen
    // opens.
    EXPECT_EQ(result->getRecordStamp(), nullptr);
    seconds(0.2f);
    EXPECT_EQ(result->lastSaveStatus, 1);
    ASSERT_NE(result->getRecordStamp(), nullptr);
    seconds(0.3f);
    // After its short movement the stamp rests at a fifth of the width and of the height: 0.2 x
    // 1080 and 0.2 x 720.
    EXPECT_EQ(result->getRecordStamp()->getPosition(), tern::Vec2(216.0f, 144.0f));
    EXPECT_FLOAT_EQ(result->getRecordStamp()->getRotation(), 45.0f);
}

} // namespace
} // namespace runscreens
