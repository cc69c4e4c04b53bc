/*
 * Builds the grid from which a level is chosen and turns a tap or the back key into a change of
 * scene. init() loads the sprite atlases, builds the boards, the back button and the title from
 * GameManager's level, and starts the listeners near the end. createBoards() calls
 * createLevelBoard() ten times; open boards go into a vector that the touch handlers search, with
 * the level number as the sprite's tag. A touch is followed by its id from onTouchBegan() to
 * onTouchEnded(), which hands the board to onLevelTapped(). The boards show stored records, so a
 * changed record appears once the scene is built again.
 */
#include "screens/levelLayer.h"

#include <cstdio>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/mainSceneLayer.h"
#include "gameplay/numberBoard.h"
#include "platform/Platform.h"
#include "screens/ChooseSteerLayer.h"
#include "screens/LoadAhead.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "screens/chapterLayer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Touch.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

namespace {

// The chapter's first level's record once unlocked for a video: played, no stars.
constexpr int kUnlockedRecord = 1500;

// The pattern must hold exactly one %d. A result of 64 characters or more is cut off by snprintf
// rather than overrunning the buffer.
std::string numbered(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

} // namespace

tern::Scene* levelLayer::createScene() { return screens::sceneWith(levelLayer::create()); }

levelLayer* levelLayer::create()
{
    auto* layer = new levelLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

levelLayer::~levelLayer()
{
    screens::stopListening(touchListener);
    screens::stopListening(keyListener);
}

bool levelLayer::init()
{
    if (!tern::Layer::init()) return false;
    GameManager* game = GameManager::getInstance();
    game->playMusic(true);
    trackedTouch = -1;
    pressedBoard = nullptr;
    // Sent before createBoards(), which asks with HAS_REWARD_VIDEO whether a video is there.
    adCall(AdCode::CHECK_REWARD_VIDEO);

    // Both atlases must be in the cache before the boards, the star and the chapter name are made,
    // because those are looked up by frame name.
    auto* frames = tern::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("gadget.plist");
    frames->addSpriteFramesWithFile("chapterres.plist");

    if (auto* background = tern::Sprite::create("background_level.png")) {
        background->setAnchorPoint(tern::Vec2::ZERO);
        addChild(background, 0);
    }
    createBoards();
    createBackButton();

    if (auto* title = tern::Sprite::create("chapter_name_board_1.png")) {
        title->setPosition(screens::at(0.5f, 0.25f));
        addChild(title, 1);
    }
    // Integer division turns the first level into the chapter number: 1 gives 1, 11 gives 2, 61
    // gives 7.
    const std::string name = numbered("chaptername%d.png", game->level / 10 + 1);
    if (auto* chapterName = tern::Sprite::createWithSpriteFrameName(screens::localized(name.c_str()))) {
        chapterName->setPosition(screens::at(0.5f, 0.25f));
        addChild(chapterName, 2);
    }

    touchListener = screens::listenToTouches(this, 10);
    keyListener = screens::listenToKeys(this, 10);
    game->askSteering = true;
    adCall(AdCode::SHOW_BANNER);
    return true;
}

void levelLayer::createBoards()
{
    GameManager* game = GameManager::getInstance();
    const tern::Size win = screens::winSize();
    const int first = game->level;
    int closed = 0;
    // Column i % 5 and row i / 5 place the board. For i = 7 that is column 2, row 1: x is 3/6 of
    // the width and y is 0.7 - 0.25 = 0.45 of the height.
    for (int i = 0; i < 10; ++i) {
        const float x = static_cast<float>(1 + i % 5) * win.width / 6.0f;
        const float y = 0.7f * win.height - 0.25f * win.height * static_cast<float>(i / 5);
        if (createLevelBoard(first + i, x, y)) ++closed;
    }

    // The video is asked for only when all ten boards came back closed; with one open level
    // unlockButton stays null.
    if (closed == 10 && adCall(AdCode::HAS_REWARD_VIDEO) == 1) {
        unlockButton = ZoomButton::createWithLabel(
            screens::localized("unlock_chapter.png"), "", 10,
            screens::keepingAlive(this, [this](tern::Ref* sender) { onUnlockChapter(sender); }));
        const tern::Size size = unlockButton->getContentSize();
        addChild(screens::menuWith(unlockButton, tern::Vec2(0.01f * win.width + 0.6f * size.width, 0.6f * size.height)),
                 20);
    }

    if (auto* star = tern::Sprite::createWithSpriteFrameName("yellowstarbig.png")) {
        const tern::Size size = star->getContentSize();
        star->setScale(0.8f);
        star->setPosition(0.99f * win.width - 3.0f * size.width, 0.99f * win.height - 0.6f * size.height);
        addChild(star, 2);
        // Rounds down to the chapter's first level, so 11 gives (11 / 10) * 10 + 1 = 11 and the
        // sum runs over 11 to 20.
        const int chapterFirst = (first / 10) * 10 + 1;
        int stars = 0;
        for (int level = chapterFirst; level < chapterFirst + 10; ++level)
            stars += game->getStars(GameState::getInstance()->getLevelRecord(level), level);
        char text[32];
        std::snprintf(text, sizeof text, " %d/%d", stars, 20);
        // The size is cut to a whole number: a large font of 36 gives 43.2 and so 43.
        const float fontSize = static_cast<float>(static_cast<int>(game->getLargeFontSize() * 1.2));
        if (auto* label = tern::Label::createWithTTF(text, screens::kFont, fontSize)) {
            label->setColor(tern::Color3B(255, 255, 255));
            label->setPosition(star->getPositionX() + label->getContentSize().width, star->getPositionY());
            addChild(label, 3);
        }
    }
}

// The return value feeds the closed count in createBoards(). It is also right when the frame is
// missing: the board is then left out, but its level still counts as open or closed.
bool levelLayer::createLevelBoard(int level, float x, float y)
{
    GameManager* game = GameManager::getInstance();
    const int record = GameState::getInstance()->getLevelRecord(level);
    const int stars = game->getStars(record, level);
    const bool closed = record == GameState::kLocked || game->isChapterLocked(level);
    tern::Sprite* board = tern::Sprite::createWithSpriteFrameName(closed ? std::string("lockboard.png")
                                                                         : numbered("%dstarboard.png", stars));
    if (!board) return closed;
    board->setPosition(x, y);
    // The tag carries the level number; onLevelTapped() reads it back from the sprite.
    addChild(board, 2, level);
    // Returning before push_back keeps a closed board out of the touch search, which is why it
    // does not react.
    if (closed) return true;
    const float numberY = y + 0.1f * board->getContentSize().height;
    // The digits become children of this layer; the board object itself is not kept.
    numberBoard::create("digits.png", tern::Size(36, 64), level, this, 3, x, numberY);
    boards.push_back(board);
    return false;
}

void levelLayer::createBackButton()
{
    const tern::Size win = screens::winSize();
    backButton = ZoomButton::createWithLabel(
        screens::localized("garage_back.png"), "", GameManager::getInstance()->getLargeFontSize(),
        screens::keepingAlive(this, [this](tern::Ref* sender) { onBack(sender); }));
    const tern::Size size = backButton->getContentSize();
    addChild(
        screens::menuWith(backButton,
                          tern::Vec2(0.99f * win.width - 0.6f * size.width, 0.02f * win.height + 0.5f * size.height)),
        20);
}

// Follows one finger at a time. While an id is held, further touches are accepted but change
// nothing, so a second finger cannot swap the pressed board.
bool levelLayer::onTouchBegan(tern::Touch* touch, tern::Event*)
{
    if (trackedTouch != -1) return true;
    // Bounding boxes are in the parent's coordinates, and the boards' parent is this layer, so the
    // touch is converted to the layer's space first.
    const tern::Vec2 local = convertToNodeSpace(touch->getLocation());
    pressedBoard = nullptr;
    for (tern::Sprite* board : boards) {
        if (board->getBoundingBox().containsPoint(local)) {
            pressedBoard = board;
            board->setOpacity(128);
            break;
        }
    }
    // The id is kept even when no board was hit, so the touch still has to end before another one
    // is followed.
    trackedTouch = touch->getId();
    return true;
}

void levelLayer::onTouchMoved(tern::Touch*, tern::Event*) {}

void levelLayer::onTouchEnded(tern::Touch* touch, tern::Event*)
{
    if (touch->getId() != trackedTouch) return;
    if (tern::Sprite* board = pressedBoard) {
        board->setOpacity(255);
        // The finger must lift over the board it pressed. Sliding off cancels the choice, and the
        // opacity is restored in both cases.
        if (board->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) onLevelTapped(board);
    }
    pressedBoard = nullptr;
    trackedTouch = -1;
}

void levelLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void levelLayer::onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event*)
{
    if (screens::isBackKey(code)) onBack(this);
}

void levelLayer::onEnterTransitionDidFinish()
{
    tern::Layer::onEnterTransitionDidFinish();
    // A tapped level opens the steering choice (or the level at once).
    std::vector<std::string> pictures = screens::steeringChoicePictures();
    for (std::string& picture : screens::levelPictures())
        pictures.push_back(std::move(picture));
    screens::loadAhead(pictures);
}

void levelLayer::onLevelTapped(tern::Sprite* board)
{
    screens::playClick();
    // Level numbers above 70 get the click sound but open nothing.
    if (board->getTag() > 70) return;
    GameManager* game = GameManager::getInstance();
    // From here on level means the tapped level, no longer the chapter's first, and it is set
    // before the next scene is created.
    game->level = board->getTag();
    screens::goToScene(game->askSteering ? ChooseSteerLayer::createScene() : mainSceneLayer::createScene());
}

void levelLayer::onBack(tern::Ref*) { screens::goToScene(chapterLayer::createScene()); }

void levelLayer::onUnlockChapter(tern::Ref* sender)
{
    adCall(AdCode::SHOW_REWARD_VIDEO);
    // On this screen level is still the chapter's first. The record is written before the scene is
    // created again, because the new boards are drawn from the stored records.
    GameState::getInstance()->setLevelRecord(GameManager::getInstance()->level, kUnlockedRecord);
    if (auto* button = dynamic_cast<tern::Node*>(sender)) button->setVisible(false);
    screens::goToScene(levelLayer::createScene());
}
