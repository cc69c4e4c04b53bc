// ReviveLayer: the offer after a crash when a rewarded video is available. A
// ten-second countdown drawn as a red pie filling a white disc, a revive
// button that goes on with the run from where it crashed, and a decline
// button that shows after two seconds. When the countdown runs out (600
// frames) the offer counts as declined. The back key declines too.
//
//     hud->addChild(ReviveLayer::create(), 100);   // the HUD has paused the level
#pragma once

#include "tern/2d/Layer.h"

namespace tern {
class EventListenerKeyboard;
class Label;
class MenuItem;
class Ref;
class Sprite;
} // namespace tern

class ReviveLayer : public tern::LayerColor {
public:
    static constexpr int kCountdownFrames = 600;

    static ReviveLayer* create();
    ~ReviveLayer() override;
    bool init() override;

    // One countdown step (scheduled every frame).
    void update(float dt) override;
    void onKeyPressed(tern::EventKeyboard::KeyCode keyCode, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode keyCode, tern::Event* event) override;

    void onRevive(tern::Ref* sender);
    void onDecline(tern::Ref* sender);

    tern::Sprite* redHalfA = nullptr;
    tern::Sprite* whiteHalfA = nullptr;
    tern::Sprite* redHalfB = nullptr;
    tern::Sprite* whiteHalfB = nullptr;
    tern::Label* countdownLabel = nullptr;
    int frameCount = 0;
    tern::EventListenerKeyboard* keyListener = nullptr;

    // Read by tests.
    tern::MenuItem* getReviveButton() const { return reviveButton; }
    tern::MenuItem* getDeclineButton() const { return declineButton; }

private:
    tern::Sprite* addHalf(const char* image, float anchorX, int z);
    tern::MenuItem* reviveButton = nullptr;
    tern::MenuItem* declineButton = nullptr;
    bool done = false;
};
