// levelLayer: the ten levels of one chapter (GameManager's level is its first)
// as two rows of five boards. An open level shows its number and the stars of
// its record; a closed one shows a lock and does not react. When the whole
// chapter is closed and a rewarded video is available, a button opens the
// chapter's first level for the video. Building it asks for the steering again.
//
//     GameManager::getInstance()->level = 11;   // chapter 2
//     screens::goToScene(levelLayer::createScene());
#pragma once

#include <vector>

#include "tern/2d/Layer.h"

namespace tern {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Sprite;
} // namespace tern

class ZoomButton;

class levelLayer : public tern::Layer {
public:
    static tern::Scene* createScene();
    static levelLayer* create();
    ~levelLayer() override;

    bool init() override;
    // One board at (x, y); true when the level is closed.
    bool createLevelBoard(int level, float x, float y);

    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;
    void onKeyPressed(tern::EventKeyboard::KeyCode code, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event* event) override;
    // Once the screen stands, the pictures of the screens it opens are loaded ahead.
    void onEnterTransitionDidFinish() override;

    void onLevelTapped(tern::Sprite* board);
    void onBack(tern::Ref* sender);
    void onUnlockChapter(tern::Ref* sender);

    // What tests look at.
    const std::vector<tern::Sprite*>& getBoards() const { return boards; }
    ZoomButton* getUnlockButton() const { return unlockButton; }
    ZoomButton* getBackButton() const { return backButton; }

private:
    void createBoards();
    void createBackButton();

    int trackedTouch = -1;
    tern::EventListenerTouchOneByOne* touchListener = nullptr;
    tern::EventListenerKeyboard* keyListener = nullptr;
    std::vector<tern::Sprite*> boards;
    tern::Sprite* pressedBoard = nullptr;
    ZoomButton* unlockButton = nullptr;
    ZoomButton* backButton = nullptr;
};
