/*
 * Lays the chapter boards out in a row and scrolls them by moving the whole layer along x. Setup
 * builds the fixed background and buttons, then the boards and the limits minStripX and maxStripX,
 * to which drags and flings are clamped. One finger at a time is followed through trackedTouch: a
 * tap stores the chapter's first level in GameManager and opens level selection, while a drag
 * moves the strip and may leave a flingTargetX that update approaches frame by frame.
 */
#include "screens/chapterLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "platform/Platform.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "screens/levelLayer.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/ParallaxNode.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Touch.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

namespace {

// The pattern must hold exactly one int conversion: "chaptername%d.png" with 3 gives
// "chaptername3.png". Names longer than 63 characters are cut.
std::string numbered(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

} // namespace

tern::Scene* chapterLayer::createScene() { return screens::sceneWith(chapterLayer::create()); }

chapterLayer* chapterLayer::create()
{
    auto* layer = new chapterLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Listeners at a fixed priority do not go away with the layer, so they are removed here; otherwise
// the dispatcher would keep calling a destroyed object.
chapterLayer::~chapterLayer()
{
    screens::stopListening(touchListener);
    screens::stopListening(keyListener);
}

bool chapterLayer::init()
{
    if (!tern::Layer::init()) return false;
    GameManager* game = GameManager::getInstance();
    game->playMusic(true);
    lastTouchX = lastTouchY = -1.0f;
    trackedTouch = -1;
    adCall(AdCode::CHECK_REWARD_VIDEO);

    auto* frames = tern::SpriteFrameCache::getInstance();
    // The sheets have to be loaded before the buttons and boards below look up their frames by
    // name.
    frames->addSpriteFramesWithFile("gadget.plist");
    frames->addSpriteFramesWithFile("chapterres.plist");

    // Children added with a zero parallax ratio stay still in the window while the layer scrolls,
    // which keeps the background and the buttons in place behind and beside the moving boards.
    fixedLayer = tern::ParallaxNode::create();
    if (auto* background = tern::Sprite::create("background_level.png")) {
        background->setAnchorPoint(tern::Vec2::ZERO);
        fixedLayer->addChild(background, 0, tern::Vec2::ZERO, tern::Vec2::ZERO);
    }
    const tern::Size win = screens::winSize();
    auto fixedButton = [&](const char* frame, void (chapterLayer::*handler)(tern::Ref*), bool right) {
        ZoomButton* button = ZoomButton::createWithSpriteFrameNames(
            screens::localized(frame), "", "",
            screens::keepingAlive(this, [this, handler](tern::Ref* sender) { (this->*handler)(sender); }));
        const tern::Size size = button->getContentSize();
        // The margins grow with the button: in a window 960 wide, a button 100 wide goes to x =
        // 890.4 on the right or 69.6 on the left.
        const tern::Vec2 offset(right ? 0.99f * win.width - 0.6f * size.width : 0.01f * win.width + 0.6f * size.width,
                                0.02f * win.height + 0.5f * size.height);
        tern::Menu* menu = screens::menuWith(button, tern::Vec2::ZERO);
        fixedLayer->addChild(menu, 0, tern::Vec2::ZERO, offset);
    };
    fixedButton("menu.png", &chapterLayer::onMenu, true);
    fixedButton("clearscores.png", &chapterLayer::onClearScores, false);
    addChild(fixedLayer, 0);

    // Comes before the update and the listeners are set up, since they work with the boards and
    // the strip limits.
    createBoards();

    scheduleUpdate();
    touchListener = screens::listenToTouches(this, 10);
    keyListener = screens::listenToKeys(this, 10);
    adCall(AdCode::SHOW_BANNER);
    return true;
}

void chapterLayer::createBoards()
{
    GameManager* game = GameManager::getInstance();
    GameState* state = GameState::getInstance();
    const tern::Size win = screens::winSize();
    const float bigText = static_cast<float>(static_cast<int>(game->getLargeFontSize() * 1.2));
    float g = 0.0f;
    for (int c = 0; c < kChapters; ++c) {
        tern::Sprite* board = tern::Sprite::create("chapter_board.png");
        if (!board) return;
        g = board->getContentSize().width;
        const float boardHeight = board->getContentSize().height;
        // Centres start at 0.75 of a board's width and follow every 1.25 widths, leaving a
        // quarter-width gap. Boards 400 wide sit at 300, 800, 1300 and so on up to 3300.
        const tern::Vec2 at(0.75f * g + 1.25f * g * static_cast<float>(c), 0.5f * win.height);
        board->setPosition(at);
        // The tag is the chapter's index from 0; onChapterTapped derives the level from it.
        addChild(board, 1, c);
        boards.push_back(board);

        if (auto* name = tern::Sprite::createWithSpriteFrameName(
                screens::localized(numbered("chaptername%d.png", c + 1).c_str()))) {
            name->setPosition(at.x, at.y + 0.4f * boardHeight);
            addChild(name, 2);
        }
        if (auto* picture = tern::Sprite::createWithSpriteFrameName(numbered("chapter_board%d.png", c + 1))) {
            picture->setPosition(at);
            addChild(picture, 2);
        }
        if (auto* star = tern::Sprite::createWithSpriteFrameName("yellowstar.png")) {
            star->setPosition(at.x - 0.3f * g, at.y - 0.4f * boardHeight);
            addChild(star, 4);
        }

        int stars = 0;
        int closed = 0;
        // Ten levels per chapter, numbered from 1: index 2 covers levels 21 to 30. A level counts
        // as closed when its own record is locked or the game locks its chapter, and the lock
        // picture needs all ten closed.
        for (int level = 10 * c + 1; level <= 10 * c + 10; ++level) {
            const int record = state->getLevelRecord(level);
            stars += game->getStars(record, level);
            if (record == GameState::kLocked || game->isChapterLocked(level)) ++closed;
        }
        char text[32];
        std::snprintf(text, sizeof text, " %d/%d", stars, 20);
        if (auto* label = tern::Label::createWithTTF(text, screens::kFont, bigText)) {
            label->setColor(tern::Color3B(255, 255, 255));
            label->setPosition(at.x, at.y - 0.4f * boardHeight);
            addChild(label, 5);
        }
        if (closed == 10) {
            if (auto* lock = tern::Sprite::createWithSpriteFrameName("lock.png")) {
                lock->setPosition(at);
                lock->setName("lock");
                addChild(lock, 4);
                // Asked once while the boards are built, so the video mark does not follow later
                // changes. As a child of the lock it is placed from the lock's own corner.
                if (adCall(AdCode::HAS_REWARD_VIDEO) == 1) {
                    if (auto* video = tern::Sprite::create("video.png")) {
                        video->setAnchorPoint(tern::Vec2::ZERO);
                        video->setPosition(0.8f * lock->getContentSize().width, 0.0f);
                        lock->addChild(video);
                    }
                }
            }
        }
    }
    maxStripX = 0.0f;
    // The strip is nine board widths long, margins included. With boards 400 wide and a window of
    // 960 the limit is 960 - 3600 = -2640, where the last board keeps the same 100 point margin on
    // the right as the first has on the left at x = 0.
    minStripX = win.width - (2.0f * 0.75f * g + 6.0f * 1.25f * g);
}

tern::Sprite* chapterLayer::boardAt(const tern::Vec2& windowPoint) const
{
    // Undoes the scrolling: with the strip at x = -500, a touch at window x 300 is tested at 800,
    // the middle of the second board in the example of 400 wide boards.
    const tern::Vec2 local = convertToNodeSpace(windowPoint);
    for (tern::Sprite* board : boards)
        if (board->getBoundingBox().containsPoint(local)) return board;
    return nullptr;
}

void chapterLayer::update(float)
{
    if (flingState == -1) return;
    // Covers a tenth of the remaining way each frame, so the strip slows as it nears the target:
    // from 0 towards -1000 it goes to -100, -190, -271. It keeps approaching until a new touch
    // sets flingState to -1.
    setPosition(0.9f * getPositionX() + 0.1f * flingTargetX, getPositionY());
}

bool chapterLayer::onTouchBegan(tern::Touch* touch, tern::Event*)
{
    // A second finger is claimed but otherwise ignored, so it neither disturbs the drag nor
    // presses another board.
    if (trackedTouch != -1) return true;
    flingState = -1;
    const tern::Vec2 loc = touch->getLocation();
    pressedBoard = boardAt(loc);
    if (pressedBoard) pressedBoard->setOpacity(128);
    trackedTouch = touch->getId();
    touchStart = loc;
    stopAllActions();
    lastTouchX = loc.x;
    lastTouchY = loc.y;
    return true;
}

void chapterLayer::onTouchMoved(tern::Touch* touch, tern::Event*)
{
    if (touch->getId() != trackedTouch) return;
    const tern::Vec2 loc = touch->getLocation();
    if (lastTouchX == -1.0f) {
        lastTouchX = loc.x;
        lastTouchY = loc.y;
    }
    releasePressIfDragged(loc);
    // Takes three quarters of the finger's step to calm jitter. From 100 to 120 the smoothed point
    // is 115 and the strip moves by 15; as 115 is what gets stored, the next move catches up on
    // the rest.
    const float smoothed = 0.75f * loc.x + 0.25f * lastTouchX;
    const float x = std::clamp(getPositionX() + (smoothed - lastTouchX), minStripX, maxStripX);
    setPosition(x, getPositionY());
    lastTouchX = smoothed;
    lastTouchY = loc.y;
}

void chapterLayer::onTouchEnded(tern::Touch* touch, tern::Event*)
{
    if (touch->getId() != trackedTouch) return;
    const tern::Vec2 loc = touch->getLocation();
    // Checked again because the finger may have travelled since the last move event.
    releasePressIfDragged(loc);
    if (pressedBoard) {
        pressedBoard->setOpacity(255);
        // Only a release over the board that was pressed counts as a tap. Storing the release
        // point afterwards makes the distance below zero, so a tap never starts a fling.
        if (boardAt(loc) == pressedBoard) {
            onChapterTapped(pressedBoard);
            lastTouchX = loc.x;
            lastTouchY = loc.y;
        }
        pressedBoard = nullptr;
    }
    // Has to happen before the early return below, or every later touch would be taken for a
    // second finger.
    trackedTouch = -1;
    const float d = loc.x - lastTouchX;
    // Also keeps the division below away from zero: a distance of 5 throws 2048 points, 10 throws
    // 1024 and 64 only 160, each in the direction of its sign.
    if (std::fabs(d) < 5.0f) return;
    // A short last movement throws the strip far, a long one near.
    flingTargetX = std::clamp(getPositionX() + 10240.0f / d, minStripX, maxStripX);
    flingState = loc.x > lastTouchX ? 2 : 1;
}

// Once the press is dropped it does not come back, even if the finger returns to where it started.
void chapterLayer::releasePressIfDragged(const tern::Vec2& loc)
{
    // The strip moves with the finger, so the same board stays under it: only
    // the distance travelled tells a drag from a tap.
    if (pressedBoard && (loc - touchStart).length() > kTapSlop) {
        pressedBoard->setOpacity(255);
        pressedBoard = nullptr;
    }
}

void chapterLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void chapterLayer::onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event*)
{
    if (screens::isBackKey(code)) onMenu(this);
}

void chapterLayer::onChapterTapped(tern::Sprite* board)
{
    screens::playClick();
    if (board->getTag() > 6) return;
    // The board tagged 3 gives level 31, the first of the fourth chapter.
    GameManager::getInstance()->level = board->getTag() * 10 + 1;
    screens::goToScene(levelLayer::createScene());
}

void chapterLayer::onMenu(tern::Ref*) { screens::goToScene(mainMenuLayer::createScene()); }

void chapterLayer::onClearScores(tern::Ref*)
{
    GameState* state = GameState::getInstance();
    // The loop locks level 1 too, so it is reopened afterwards. Stars and locks are drawn only
    // when the boards are built, hence the fresh scene to show the cleared records.
    for (int level = 1; level <= GameState::kLevels; ++level)
        state->setLevelRecord(level, GameState::kLocked);
    state->setLevelRecord(1, GameState::kUnplayed);
    screens::goToScene(chapterLayer::createScene());
}
