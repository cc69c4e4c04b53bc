// RewardLayer: the free truck or wheel set that the run count has earned
// (when a rewarded video is available), on a board with a claim button that
// gives and selects it, and a decline button that shows after two seconds.
// Either way the result screen follows; the back key declines.
//
//     auto* reward = RewardLayer::create();
//     hud->addChild(reward, 100);
#pragma once

#include <string>

#include "tern/2d/Layer.h"

namespace tern {
class EventListenerKeyboard;
class MenuItem;
class Ref;
class Sprite;
} // namespace tern

class RewardLayer : public tern::LayerColor {
public:
    static constexpr float kClaimDelay = 0.5f;

    static RewardLayer* create();
    ~RewardLayer() override;
    bool init() override;

    void onKeyPressed(tern::EventKeyboard::KeyCode keyCode, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode keyCode, tern::Event* event) override;

    void onClaim(tern::Ref* sender);
    void onNoThanks(tern::Ref* sender);

    // The picture of a truck (products 1..10, 23..26) or a wheel set (11..20,
    // 27..30); empty for anything else.
    static std::string productImage(int product);

    tern::Sprite* productSprite = nullptr;
    tern::EventListenerKeyboard* keyListener = nullptr;

    // Read by tests.
    tern::MenuItem* getClaimButton() const { return claimButton; }
    tern::MenuItem* getDeclineButton() const { return declineButton; }

private:
    // Takes the layer off the HUD and puts the result screen there instead.
    void showResult(bool adNotice);
    void grantReward();

    tern::MenuItem* claimButton = nullptr;
    tern::MenuItem* declineButton = nullptr;
    bool claimed = false;
    bool done = false;
};
