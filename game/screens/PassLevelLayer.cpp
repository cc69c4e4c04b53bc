/*
 * Builds the result overlay shown after a run: title, times, stars, coins and the buttons that
 * lead on. init works out the stars and coins once, and the create functions build on those
 * numbers in a fixed order. A regular tick then polls for the beat percentage and the replay's
 * save status, and reads the swinging reward pointer. Rewards go into GameState straight away,
 * while the labels and flying coins only show them. The exits read GameManager's result and level
 * to choose the next screen.
 */
#include "screens/PassLevelLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "gameplay/mainSceneLayer.h"
#include "platform/Platform.h"
#include "screens/RunScreenExits.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "tern/2d/Sprite.h"
#include "tern/actions/Action.h"
#include "tern/actions/ActionEase.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/actions/FadeTo.h"
#include "tern/actions/MoveBy.h"
#include "tern/actions/RotateTo.h"
#include "tern/actions/ScaleTo.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/Log.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

using screens::at;
using tern::Vec2;

namespace {

// These are compared with GameManager's result. Only kFailed turns off the times, the stars and
// the ticking; kPassedLast keeps them but has no next level to go to.
constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kPassedLast = 2;

std::string format(const char* pattern, double value)
{
    char text[64];
    // snprintf cuts longer text to 63 characters and still ends it with a zero, so the buffer
    // cannot overflow.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string formatInt(const char* pattern, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A node's position in the coordinates of the layer that holds it (the layer
// is still off-screen while it builds, so its own space is the world's).
Vec2 positionIn(tern::Node* layer, tern::Node* node)
{
    // The position is relative to the node's parent, so the parent does the conversion to world
    // space; the node must already have one.
    return layer->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
}

// A node's box with its direct children's, in the layer's coordinates.
tern::Rect boxWithChildren(tern::Node* layer, tern::Node* node)
{
    // The node's own box is in its parent's coordinates, so the result is in the layer's only when
    // the node is a direct child of the layer.
    const tern::Rect own = node->getBoundingBox();
    float minX = own.getMinX(), maxX = own.getMaxX(), minY = own.getMinY(), maxY = own.getMaxY();
    for (tern::Node* child : node->getChildren()) {
        const tern::Rect inner = child->getBoundingBox();
        // Two opposite corners are enough for boxes that are not rotated. Each goes through the
        // node's own transform, so the node's current scale counts for its children too.
        // Grandchildren are not measured.
        for (const Vec2& corner : {inner.origin, inner.origin + Vec2(inner.size.width, inner.size.height)}) {
            const Vec2 p = layer->convertToNodeSpace(node->convertToWorldSpace(corner));
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    return tern::Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

// A layer whose init fails is deleted here and null is returned. A good one is autoreleased, so
// the caller has to add it to a parent or retain it to keep it.
PassLevelLayer* PassLevelLayer::create(bool showAdNotice)
{
    auto* layer = new PassLevelLayer();
    if (!layer->init(showAdNotice)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Takes off the key listener that init registered, so that no key event reaches a destroyed layer.
PassLevelLayer::~PassLevelLayer() { screens::stopListening(keyListener); }

// Turns the pointer's angle into the reward factor, with each bound belonging to the next sector:
// 75 gives 2.0, not 1.5. The pointer swings evenly between 0 and 180 degrees, so the sectors cover
// 75, 45, 35 and 25 degrees, and 3.0 shows for about 14% of the time.
float PassLevelLayer::multiplierFor(float rotation)
{
    if (rotation < 75.0f) return 1.5f;
    if (rotation < 120.0f) return 2.0f;
    if (rotation < 155.0f) return 2.5f;
    return 3.0f;
}

// Makes a button from a localized picture and binds it to a member function. The result can be
// tested for null, as createButtons does before it uses one.
ZoomButton* PassLevelLayer::button(const char* image, void (PassLevelLayer::*action)(tern::Ref*))
{
    GameManager* game = GameManager::getInstance();
    return ZoomButton::createWithLabel(
        game->localizedImage(image), "", game->getLargeFontSize(),
        screens::keepingAlive(this, [this, action](tern::Ref* sender) { (this->*action)(sender); }));
}

// Adds the label to the layer itself and returns null when it cannot be made. Callers either test
// for that or hand the result to addToColumn, which ignores null.
tern::Label* PassLevelLayer::label(const char* text, float size, const Vec2& position)
{
    auto* made = tern::Label::createWithTTF(text, screens::kFont, size);
    if (made) {
        made->setPosition(position);
        addChild(made);
    }
    return made;
}

bool PassLevelLayer::init(bool showAdNotice)
{
    if (!tern::LayerColor::initWithColor(tern::Color4B(0, 0, 0, 160))) return false;
    GameManager* game = GameManager::getInstance();
    game->playMusic(true);

    failed = game->result == kFailed;
    beatPercent = 0;
    beatLabel = nullptr;
    gameLayer = nullptr;
    uploadLabel = nullptr;
    lastSaveStatus = 0xffff;
    // Stars and coins must be known before createButtons, because the wheel's captions already use
    // levelCoins.
    stars = game->getStars(game->runTime, game->level);
    // Ten levels make a chapter: level 10 gives 1 and level 11 gives 2.
    const int chapter = (game->level - 1) / 10 + 1;
    // With 3 stars on level 12 and 7 coins picked up, this is 3 * 2 * 10 + 7 = 67.
    levelCoins = stars * chapter * 10 + game->runCoins;

    createButtons();
    createTitle();
    if (!failed) {
        createTimes();
        awardStars();
    }
    // Comes after awardStars, so the counter starts from a balance that includes the star coins.
    createCoinCounter();
    // Needs both the time lines and the width of the middle column, so it follows all the create
    // functions.
    fitColumns();

    // Only sends the question; update asks for the answer on later ticks.
    if (!failed) platformCall(PlatformCode::REQUEST_BEAT_PERCENT, game->level, game->runTime);
    schedule(static_cast<tern::ScheduleSelector>(&PassLevelLayer::update), kTick);
    keyListener = screens::listenToKeys(this, 10);
    adCall(AdCode::SHOW_BANNER);
    if (showAdNotice) game->showAdTime(this);
    return true;
}

void PassLevelLayer::createButtons()
{
    const int b = GameManager::getInstance()->result;
    const bool video = adCall(AdCode::HAS_REWARD_VIDEO) == 1;
    // The wheel appears only after a passed level that is not the last, and only with a video at
    // hand. It replaces the usual column of buttons.
    if (b == kPassed && video) {
        createLuckyWheel();
        nextButton = button("no_thanks.png", &PassLevelLayer::onNext);
        if (nextButton) {
            nextButton->setOpacity(0);
            // The way past the wheel stays invisible for 2 seconds and then fades in over 1
            // second.
            nextButton->runAction(
                tern::Sequence::create(tern::DelayTime::create(2.0f), tern::FadeIn::create(1.0f), nullptr));
            // middleHalfWidth grows to half the widest item in the middle, and fitColumns keeps
            // the side columns clear of it.
            middleHalfWidth = std::max(middleHalfWidth, 0.5f * nextButton->getContentSize().width);
            buttonMenu = screens::menuWith(nextButton, at(0.5f, 0.15f));
            addChild(buttonMenu);
        }
        return;
    }

    nextButton = button(b == kPassed ? "pass_next.png" : "pass_menu.png", &PassLevelLayer::onNext);
    ZoomButton* retry = button(b == kPassed ? "pass_retry.png" : "pass_retry_red.png", &PassLevelLayer::onRetry);
    ZoomButton* shop = button("pass_shop.png", &PassLevelLayer::onShop);
    ZoomButton* chapters = button("pass_choose.png", &PassLevelLayer::onChooseChapter);
    ZoomButton* last = nullptr;
    // The last place depends on the result: sharing after a pass, otherwise the video button if a
    // video is at hand. On a failed level that button skips the level, and after the last level it
    // pays coins.
    if (b == kPassed)
        last = button("pass_share_red.png", &PassLevelLayer::onShare);
    else if (video)
        last = button("pass_level_video.png", &PassLevelLayer::onLuckyButton);
    else
        last = button("pass_share.png", &PassLevelLayer::onShare);

    buttonMenu = tern::Menu::create();
    // The first entry is at the top: going on after a pass, trying again in the other cases.
    const std::vector<ZoomButton*> order = b == kPassed
        ? std::vector<ZoomButton*>{nextButton, retry, shop, chapters, last}
        : std::vector<ZoomButton*>{retry, nextButton, shop, chapters, last};
    for (ZoomButton* item : order)
        if (item) buttonMenu->addChild(item);
    for (ZoomButton* item : order)
        if (item) middleHalfWidth = std::max(middleHalfWidth, 0.5f * item->getContentSize().width);
    buttonMenu->alignItemsVerticallyWithPadding(0.03f * screens::winSize().height);
    // The column starts below the screen, waits half a second and rises to 0.3 of the height in
    // another half. followWidth relies on this end position.
    buttonMenu->setPosition(at(0.5f, -1.35f));
    buttonMenu->runAction(tern::Sequence::create(tern::DelayTime::create(0.5f),
                                                 tern::EaseIn::create(tern::MoveTo::create(0.5f, at(0.5f, 0.3f)), 0.5f),
                                                 nullptr));
    addChild(buttonMenu);
}

void PassLevelLayer::createLuckyWheel()
{
    const Vec2 centre = at(0.5f, 0.3f);
    auto* board = tern::Sprite::create("rand_board.png");
    const float boardHeight = board ? board->getContentSize().height : 0.0f;
    if (board) middleHalfWidth = std::max(middleHalfWidth, 0.5f * board->getContentSize().width);
    if (board) {
        board->setAnchorPoint(Vec2(0.5f, 0.0f));
        board->setPosition(centre);
        addChild(board);
    }
    luckyButton = ZoomButton::createWithLabel("rand_button.png", "", 32,
                                              screens::keepingAlive(this, [this](tern::Ref* s) { onLuckyButton(s); }));
    // The button hangs from the wheel's centre: lowering it by half its height puts its top edge
    // there.
    if (luckyButton)
        addChild(screens::menuWith(luckyButton, centre - Vec2(0.0f, luckyButton->getContentSize().height / 2.0f)));
    wheelPointer = tern::Sprite::create("rand_pointer.png");
    if (wheelPointer) {
        // The pointer turns about a point four fifths along its width, not about its middle.
        wheelPointer->setAnchorPoint(Vec2(0.8f, 0.5f));
        wheelPointer->setPosition(centre);
        // Half a turn out and back keeps the angle between 0 and 180, the range that multiplierFor
        // divides into sectors.
        wheelPointer->runAction(tern::RepeatForever::create(tern::Sequence::create(
            tern::RotateBy::create(2.0f, 180.0f), tern::RotateBy::create(2.0f, -180.0f), nullptr)));
        addChild(wheelPointer);
    }
    // The caption shows what a press pays from the start, not only from the first tick.
    if (wheelPointer && luckyButton) readWheel();
    // The spaces after the plus sign leave room for the coin icon, which is placed from the
    // label's left edge.
    const std::string text = formatInt("+      %d", levelCoins);
    if (auto* coinsLabel = label(text.c_str(), 32.0f, Vec2(centre.x, centre.y + 1.25f * boardHeight))) {
        if (auto* icon = tern::Sprite::createWithSpriteFrameName("coins.png")) {
            const float left = coinsLabel->getPositionX() - coinsLabel->getContentSize().width / 2.0f;
            icon->setPosition(left + 1.2f * icon->getContentSize().width, coinsLabel->getPositionY());
            addChild(icon);
        }
    }
}

void PassLevelLayer::createTitle()
{
    GameManager* game = GameManager::getInstance();
    const char* image = nullptr;
    if (game->result == kPassed)
        image = "congratulations.png";
    else if (game->result == kPassedLast)
        image = "goodjob.png";
    else if (game->failReason == 0)
        image = "gameover_fail.png";
    else if (game->failReason == 1)
        image = "gameover_crash.png";
    else if (game->failReason == 2)
        image = "gameover_time_isup.png";
    if (!image) return; // the end of a watched replay has no title
    auto* sprite = tern::Sprite::create(game->localizedImage(image));
    if (!sprite) return;
    sprite->setPosition(at(0.5f, 1.75f));
    sprite->runAction(tern::EaseIn::create(tern::MoveTo::create(0.5f, at(0.5f, 0.75f)), 0.5f));
    addChild(sprite);
    // Kept so that followWidth can finish the rise early; it is set only when the picture was
    // loaded.
    title = sprite;
}

void PassLevelLayer::createTimes()
{
    GameManager* game = GameManager::getInstance();
    const int record = GameState::getInstance()->getLevelRecord(game->level);
    // Records and run times are in tenths of a second, so 347 shows as 34.7s. A level without a
    // record shows 0.0s.
    const double best = record == GameState::kUnplayed ? 0.0 : record / 10.0;
    const float size = float(game->getSmallFontSize() + 8);
    struct Line {
        const char* chineseImage;
        std::string english;
        std::string value;
        float y;
    };
    std::vector<Line> lines = {
        {"cur_score-cn.png", format("YOUR TIME: %.1fs", game->runTime / 10.0), format(" %.1fs", game->runTime / 10.0),
         0.55f},
        {"best_score-cn.png", format("BEST TIME: %.1fs", best), format(" %.1fs", best), 0.5f},
    };
    // The star count is also the index of the next goal: with 1 star, entry 1 holds the time for
    // the second. With 3 stars there is no further entry to read. These times are whole seconds
    // and are not divided by ten.
    if (stars < 3) {
        const int next = game->getStarTimes(game->level)[stars];
        char english[64];
        std::snprintf(english, sizeof english, "TIME FOR %d STAR: %.1fs", stars + 1, double(next));
        lines.push_back({"next_score-cn.png", english, format(" %.1fs", double(next)), 0.45f});
    }
    for (const Line& line : lines) {
        if (!game->isChinese()) {
            addToColumn(label(line.english.c_str(), size, at(0.2f, line.y)), true);
            continue;
        }
        auto* image = tern::Sprite::create(line.chineseImage);
        if (!image) continue;
        image->setPosition(at(0.2f, line.y));
        addChild(image);
        addToColumn(image, true);
        if (auto* value = tern::Label::createWithTTF(line.value, screens::kFont, size)) {
            const tern::Size box = image->getContentSize();
            // The value is a child of the picture, so it moves and shrinks with it when fitColumns
            // places the line.
            value->setPosition(1.1f * box.width + value->getContentSize().width / 2.0f, box.height / 2.0f);
            image->addChild(value);
        }
    }
}

void PassLevelLayer::awardStars()
{
    GameManager* game = GameManager::getInstance();
    const int chapter = (game->level - 1) / 10 + 1;
    const int starCoins = stars * chapter * 10;
    // Only the star part is paid here, although levelCoins also contains the coins of the run. On
    // level 12 with 3 stars that is 60.
    GameState::getInstance()->addCoins(starCoins, true);
    if (starCoins > 0) {
        const std::string text = formatInt(starCoins == 1 ? "+%d COIN" : "+%d COINS", starCoins);
        if (auto* popup = label(text.c_str(), float(game->getSmallFontSize()), at(0.5f, 0.6f))) {
            popup->setColor(starCoins == 10 ? tern::Color3B(255, 255, 0) : tern::Color3B(255, 226, 4));
            // The popup doubles in size while it fades for 3 seconds, then removes itself from the
            // layer.
            popup->runAction(tern::Sequence::create(
                tern::Spawn::create(tern::ScaleBy::create(3.0f, 2.0f), tern::FadeOut::create(3.0f), nullptr),
                tern::CallFuncN::create([](tern::Node* n) { n->removeFromParentAndCleanup(true); }), nullptr));
        }
    }
    for (int i = 0; i < 3; ++i) {
        const bool won = i < stars;
        auto* star = tern::Sprite::create(won ? "yellowstarbig.png" : "greystarbig.png");
        if (!star) continue;
        star->setPosition(at(0.4f + 0.1f * i, 0.6f));
        star->setOpacity(0);
        // The stars appear one after another, at 2.0, 2.5 and 3.0 seconds. Those won also swell to
        // double size and back, while the grey ones just fade in.
        auto* appear =
            tern::Sequence::create(tern::DelayTime::create(2.0f + 0.5f * i), tern::FadeIn::create(0.25f), nullptr);
        if (won)
            star->runAction(tern::Sequence::create(appear, tern::ScaleTo::create(0.25f, 2.0f),
                                                   tern::ScaleTo::create(0.25f, 1.0f), nullptr));
        else
            star->runAction(appear);
        addChild(star);
    }
}

void PassLevelLayer::createCoinCounter()
{
    shownCoins = GameState::getInstance()->getCoins();
    const std::string caption = formatInt("  %d", shownCoins);
    // A button is used only for its board and caption: it has no callback, and its menu is
    // disabled below.
    coinCounter =
        ZoomButton::createWithLabel("board1.png", caption, GameManager::getInstance()->getLargeFontSize(), nullptr);
    if (!coinCounter) return;
    const tern::Size board = coinCounter->getContentSize();
    auto* icon = tern::Sprite::createWithSpriteFrameName("coins.png");
    if (icon) {
        icon->setPosition(0.6f * icon->getContentSize().width, board.height / 2.0f);
        coinCounter->addChild(icon);
    }
    // The board's centre is 0.6 of its width from the right edge, which leaves a gap of a tenth:
    // 20 for a board 200 wide.
    auto* menu =
        screens::menuWith(coinCounter, Vec2(screens::winSize().width - 0.6f * board.width, at(0.0f, 0.948f).y));
    menu->setEnabled(false);
    addChild(menu);
    // The icon sits inside the counter, but the flying coins are children of the layer, so their
    // target is converted to the layer's coordinates. Without an icon they fly to the counter's
    // menu position.
    coinTarget = icon ? positionIn(this, icon) : menu->getPosition();
}

void PassLevelLayer::setCounter(int coins)
{
    shownCoins = coins;
    if (coinCounter && coinCounter->getCaptionLabel())
        coinCounter->getCaptionLabel()->setString(formatInt("%d", coins));
}

void PassLevelLayer::update(float)
{
    // The flag is set once in init, so a failed level that is later skipped still does no polling.
    if (failed) return;
    // A value below 1 means no answer yet and is asked for again on the next tick; once a
    // percentage is in, the asking stops.
    if (beatPercent < 1) beatPercent = platformCall(PlatformCode::GET_BEAT_PERCENT, 0, 0);
    if (beatPercent > 0 && !beatLabel) showBeatPercent();

    if (gameLayer) {
        // The replay is saved only on the first tick, so gameLayer must be set before then:
        // tickCount rises whether or not it is there.
        if (tickCount == 0 && gameLayer->saveReplay() == 1) {
            uploadLabel = label("Uploading...", float(GameManager::getInstance()->getSmallFontSize()), at(0.8f, 0.2f));
            addToColumn(uploadLabel, false);
            fitColumns();
        }
        const int status = gameLayer->getReplaySaveStatus();
        // Acts only when the status changes. The starting value 0xffff differs from both 1 and -1,
        // so the first outcome is not missed.
        if (status != lastSaveStatus) {
            if (status == 1) {
                tern::log("Awesome! Your score saved successfully!");
                if (uploadLabel) uploadLabel->setVisible(false);
                showRecordStamp();
            } else if (status == -1) {
                tern::log("Failed to save your score!");
                if (uploadLabel) uploadLabel->setVisible(false);
            } else {
                tern::log("Saving...");
            }
            lastSaveStatus = status;
        }
    }

    // Once pressed the wheel has paid: its caption keeps the amount, even if
    // the stopped pointer rests over the next sector.
    if (wheelPointer && luckyButton && luckyButton->isEnabled()) readWheel();
    ++tickCount;
}

// Remembers the node's place as a share of the screen width, so that fitColumns can start from the
// intended position each time. A node at 160 on a screen 800 wide is stored as 0.2.
void PassLevelLayer::addToColumn(tern::Node* node, bool left)
{
    if (!node) return;
    const float width = screens::winSize().width;
    (left ? leftColumn : rightColumn).push_back({node, width > 0.0f ? node->getPositionX() / width : 0.5f});
}

void PassLevelLayer::fitColumns()
{
    const float width = screens::winSize().width;
    // On a screen 800 wide with a half width of 100 and a gap of 10, the left column gets 10 to
    // 290 and the right one 510 to 790.
    const float middleLeft = 0.5f * width - middleHalfWidth - kColumnGap;
    const float middleRight = 0.5f * width + middleHalfWidth + kColumnGap;
    auto place = [&](const ColumnEntry& entry, float lo, float hi) {
        tern::Node* node = entry.node;
        // Scale and position are reset before measuring, so repeated calls do not shrink or shift
        // a node further each time.
        node->setScale(1.0f);
        node->setPositionX(entry.share * width);
        // The node's extent with its children (a Chinese line carries its value beside it).
        const tern::Rect box = boxWithChildren(this, node);
        const float room = std::max(hi - lo, 1.0f);
        // Nodes are only made smaller, never larger. A box 560 wide in a room of 280 gets the
        // scale 0.5.
        const float scale = box.size.width > room ? room / box.size.width : 1.0f;
        const float x = node->getPositionX();
        // The two sides are kept apart because the position need not be in the middle of the box,
        // as when a value hangs to the right of its picture.
        const float leftOfX = scale * (x - box.getMinX()), rightOfX = scale * (box.getMaxX() - x);
        node->setScale(scale);
        // In the room 10 to 290, a node at 160 whose box runs from 60 to 620 is halved and moved
        // to 60, so it spans exactly 10 to 290. The inner max keeps the upper bound from falling
        // below the lower one, which std::clamp requires.
        node->setPositionX(std::clamp(x, lo + leftOfX, std::max(lo + leftOfX, hi - rightOfX)));
    };
    for (const ColumnEntry& entry : leftColumn)
        place(entry, kColumnGap, middleLeft);
    for (const ColumnEntry& entry : rightColumn)
        place(entry, middleRight, width - kColumnGap);
}

void PassLevelLayer::followWidth(float from, float to)
{
    screens::followWidth(this, from, to);
    // The rises end where they would have ended in the new width.
    if (title && title->getNumberOfRunningActions() > 0) {
        title->stopAllActions();
        title->setPosition(at(0.5f, 0.75f));
    }
    // The menu under the wheel runs no action of its own, so it is not pulled up to 0.3 here.
    if (buttonMenu && buttonMenu->getNumberOfRunningActions() > 0) {
        buttonMenu->stopAllActions();
        buttonMenu->setPosition(at(0.5f, 0.3f));
    }
    // coinTarget is a plain point and not a node, so it has to be shifted by hand.
    coinTarget.x += screens::widthShare(coinTarget.x, from) * (to - from);
    fitColumns();
}

void PassLevelLayer::readWheel()
{
    // The factor stored here is the one onLuckyButton pays with, so the caption and the payment
    // agree. Fractions are dropped: 2.5 * 67 is shown and paid as 167. Both the pointer and the
    // button must exist.
    multiplier = multiplierFor(wheelPointer->getRotation());
    if (luckyButton->getCaptionLabel())
        luckyButton->getCaptionLabel()->setString(formatInt("%d", int(multiplier * levelCoins)));
}

void PassLevelLayer::showBeatPercent()
{
    GameManager* game = GameManager::getInstance();
    if (game->isChinese()) {
        if (auto* notice = tern::Sprite::create("beat_notice-cn.png")) {
            notice->setPosition(at(0.8f, 0.5f));
            addChild(notice);
            addToColumn(notice, false);
        }
    } else {
        addToColumn(label(formatInt("YOU BEAT %d%% OF THE", beatPercent).c_str(), 24.0f, at(0.8f, 0.55f)), false);
        addToColumn(label("PEOPLE IN THE LEVEL!", 24.0f, at(0.8f, 0.5f)), false);
    }
    auto* percent =
        label(formatInt("%d%%", beatPercent).c_str(), float(game->getSmallFontSize() * 3 + 12), at(0.8f, 0.35f));
    if (percent) percent->setColor(tern::Color3B(138, 106, 67));
    addToColumn(percent, false);
    // The new lines arrive long after init placed the columns, so they are fitted again.
    fitColumns();
    // Marked as shown even when the font is missing, so it is not tried again.
    beatLabel = percent ? static_cast<tern::Node*>(percent) : this;
}

void PassLevelLayer::showRecordStamp()
{
    const bool challenge = GameManager::getInstance()->challengeMode != 0;
    auto* stamp = tern::Sprite::create(challenge ? "bestrecord.png" : "newrecord.png");
    if (!stamp) return;
    // The stamp comes in from the bottom, on the right for a challenge and on the left otherwise,
    // and turns the opposite way on each side.
    stamp->setPosition(challenge ? at(0.85f, 0.0f) : at(0.15f, 0.0f));
    stamp->setScale(0.1f);
    auto* spawn = tern::Spawn::create(tern::MoveTo::create(0.5f, challenge ? at(0.8f, 0.2f) : at(0.2f, 0.2f)),
                                      tern::RotateTo::create(0.5f, challenge ? -45.0f : 45.0f),
                                      tern::ScaleTo::create(0.5f, 1.0f), nullptr);
    // At double speed the half-second move, turn and growth take a quarter of a second.
    stamp->runAction(tern::Speed::create(spawn, 2.0f));
    addChild(stamp);
    recordStamp = stamp;
}

void PassLevelLayer::onLuckyButton(tern::Ref* sender)
{
    adCall(AdCode::SHOW_REWARD_VIDEO);
    // The reward is granted at once, whatever the video does.
    GameManager* game = GameManager::getInstance();
    auto* item = dynamic_cast<ZoomButton*>(sender);
    // On a failed level the reward is the skip itself and no coins are paid. The result becomes
    // kPassed, which lets onNext go on to another level.
    if (game->result == kFailed) {
        game->skipLevel();
        game->result = kPassed;
        if (item) {
            if (auto* next = tern::Sprite::create(game->localizedImage("pass_next.png"))) item->setNormalImage(next);
            // The same button now leads on, so a second press cannot skip again.
            item->setCallback(screens::keepingAlive(this, [this](tern::Ref* s) { onNext(s); }));
        }
        return;
    }
    const int total = int(multiplier * levelCoins);
    // After the last level there is no wheel: the coins leave from the pressed button.
    Vec2 from = at(0.5f, 0.3f);
    if (wheelPointer)
        from = wheelPointer->getPosition();
    else if (item && item->getParent())
        from = positionIn(this, item);
    flyCoins(total, from);
    // Disabling the button prevents a second payment and also stops update from reading the wheel
    // again.
    if (item) item->setEnabled(false);
    if (wheelPointer) wheelPointer->stopAllActions();
    // The choice to decline makes no sense once the reward is paid, so the button now shows where
    // it leads.
    if (nextButton) {
        const char* image = game->result == kPassedLast ? "pass_menu.png" : "pass_next.png";
        if (auto* sprite = tern::Sprite::create(game->localizedImage(image))) nextButton->setNormalImage(sprite);
    }
}

void PassLevelLayer::flyCoins(int total, const Vec2& from)
{
    // The coins are the player's at once and saved; the flight only counts
    // them onto the counter, so leaving the screen early loses none.
    const int before = GameState::getInstance()->getCoins();
    GameState::getInstance()->addCoins(total, true);
    int landed = 0;
    for (int i = 0; i < kFlyingCoins; ++i) {
        // The last coin carries the remainder so that the shares add up to the total. If ten coins
        // fly for 67, nine carry 6 and the last carries 13.
        const int share =
            i < kFlyingCoins - 1 ? total / kFlyingCoins : total - (kFlyingCoins - 1) * (total / kFlyingCoins);
        auto* coin = tern::Sprite::createWithSpriteFrameName("coins.png");
        if (!coin) {
            // A coin without a picture cannot land, so its share is collected and added to the
            // counter at once below.
            landed += share;
            continue;
        }
        // The tag carries the share to onCoinArrived, which receives only the node.
        coin->setTag(share);
        // Scatters the start by -49 to 50 in each direction.
        coin->setPosition(from + Vec2(float(50 - std::rand() % 100), float(50 - std::rand() % 100)));
        // Each coin flies a tenth of a second longer than the one before, so they land in turn,
        // the first after 1.5 seconds.
        const float flight = 0.5f + 0.1f * i;
        coin->runAction(tern::Sequence::create(tern::DelayTime::create(1.0f),
                                               tern::Spawn::create(tern::MoveTo::create(flight, coinTarget),
                                                                   tern::RotateBy::create(flight, 360.0f), nullptr),
                                               tern::CallFuncN::create([this](tern::Node* n) { onCoinArrived(n); }),
                                               nullptr));
        addChild(coin);
    }
    shownCoins = before;
    if (landed) setCounter(shownCoins + landed);
}

void PassLevelLayer::onCoinArrived(tern::Node* coin)
{
    // Adds to the number on show and not to the balance, which flyCoins has already raised.
    setCounter(shownCoins + coin->getTag());
    GameSound::playEffect("audio/star.mp3");
    // The coin is only hidden and stays a child of the layer.
    coin->setVisible(false);
}

void PassLevelLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void PassLevelLayer::onKeyReleased(tern::EventKeyboard::KeyCode keyCode, tern::Event*)
{
    // The back key acts on release and goes to the main menu whatever the result.
    if (screens::isBackKey(keyCode)) runexits::toMainMenu();
}

void PassLevelLayer::onNext(tern::Ref*)
{
    GameManager* game = GameManager::getInstance();
    // Anything but an ordinary pass leads to the main menu, as does a pass on the final level,
    // where there is no level + 1 to look up.
    if (game->result != kPassed || game->level >= GameManager::kLevels) {
        runexits::toMainMenu();
    } else if (game->isChapterLocked(game->level + 1)) {
        // With the next chapter locked, the level number is left as it is.
        runexits::toChapters();
    } else {
        // toLevel takes no argument, so the number has to be raised before the call.
        game->level += 1;
        runexits::toLevel();
    }
}

// The level number is unchanged, so the same level starts again.
void PassLevelLayer::onRetry(tern::Ref*) { runexits::toLevel(); }

void PassLevelLayer::onShop(tern::Ref*) { runexits::toGarage(); }

void PassLevelLayer::onChooseChapter(tern::Ref*) { runexits::toChapters(); }

void PassLevelLayer::onShare(tern::Ref*) {}
