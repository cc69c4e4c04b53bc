// AdOverlay: the node the Director draws over every scene for the house ads:
// the banner views where they are framed and, while one is presented, a
// full-screen ad that swallows every touch and every key. It runs the ad
// service's pending work each frame and animates from its own clock, so it
// goes on while the Director is paused.
//
// A full-screen ad stands in for a network's own window, which no scene can
// reach or block: the scenes under it get no keys (the back key would change
// the scene behind the ad), and a scene transition, which turns the event
// dispatcher off until it ends, does not take the close button's touches
// (an ad that pauses the Director would freeze that transition for good).
#pragma once

#include "tern/2d/Node.h"

namespace tern {
class DrawNode;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class LayerColor;
class Sprite;
} // namespace tern

class AdOverlay : public tern::Node {
public:
    static AdOverlay* create();
    AdOverlay() = default;
    ~AdOverlay() override;
    bool init() override;
    void visit(tern::Renderer* renderer, const tern::Mat4& parentTransform, uint32_t parentFlags) override;

    // The close button's rectangle in GL points (tests tap it).
    tern::Rect closeButtonRect() const;

private:
    void syncBanners();
    void showBannerImage(tern::Sprite* sprite, const tern::Size& size);
    void syncFullScreen();
    void layOutFullScreen(const tern::Size& win);
    bool onTouchBegan(tern::Touch* touch);
    // Keeps the event dispatcher on while an ad shows; gives a transition its
    // dispatcher back off once the ad is gone.
    void holdInputOpen(bool showing);

    tern::Node* _bannerLayer = nullptr;
    tern::LayerColor* _shade = nullptr;
    tern::Sprite* _adImage = nullptr;
    tern::Sprite* _closeButton = nullptr;
    tern::DrawNode* _countdown = nullptr;
    tern::EventListenerTouchOneByOne* _touches = nullptr;
    tern::EventListenerKeyboard* _keys = nullptr;
    bool _holdingInputOpen = false;
    tern::Size _laidOutFor;
    // The window width the banners' frames were last placed for.
    float _bannersWidth = 0.0f;
};
