// chapterLayer: the seven chapters as a strip of boards that the player drags
// and flings sideways. Each board shows the chapter's name, picture and stars,
// and a lock while every level of it is closed; a tap opens the chapter's
// level selection. The menu button and the back key return to the main menu;
// clear scores locks every level again but the first.
//
//     GameManager::getInstance()->challengeMode = 0;
//     screens::goToScene(chapterLayer::createScene());
#pragma once

#include <vector>

#include "tern/2d/Layer.h"

namespace tern {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class ParallaxNode;
class Sprite;
} // namespace tern

class chapterLayer : public tern::Layer {
public:
    static constexpr int kChapters = 7;

    static tern::Scene* createScene();
    static chapterLayer* create();
    ~chapterLayer() override;

    bool init() override;
    void update(float dt) override;

    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;
    void onKeyPressed(tern::EventKeyboard::KeyCode code, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event* event) override;

    void onChapterTapped(tern::Sprite* board);
    void onMenu(tern::Ref* sender);
    void onClearScores(tern::Ref* sender);

    // What tests look at.
    const std::vector<tern::Sprite*>& getBoards() const { return boards; }
    float getMinStripX() const { return minStripX; }
    float getMaxStripX() const { return maxStripX; }
    int getFlingState() const { return flingState; }
    float getFlingTargetX() const { return flingTargetX; }
    tern::Sprite* getPressedBoard() const { return pressedBoard; }

private:
    void createBoards();
    tern::Sprite* boardAt(const tern::Vec2& windowPoint) const;
    // A touch that has travelled this far from where it began is a drag, never a tap.
    static constexpr float kTapSlop = 10.0f;
    // Un-dims the pressed board once the touch at `loc` has become a drag.
    void releasePressIfDragged(const tern::Vec2& loc);

    float lastTouchX = -1.0f;
    float lastTouchY = -1.0f;
    tern::ParallaxNode* fixedLayer = nullptr;
    int trackedTouch = -1;
    float minStripX = 0.0f;
    float maxStripX = 0.0f;
    int flingState = -1;
    tern::EventListenerTouchOneByOne* touchListener = nullptr;
    tern::EventListenerKeyboard* keyListener = nullptr;
    std::vector<tern::Sprite*> boards;
    tern::Sprite* pressedBoard = nullptr;
    tern::Vec2 touchStart; // window point where the followed touch began
    float flingTargetX = 0.0f;
};
