// adTimeLayer: the notice shown for about a second before an interstitial
// ad. Put over the running screen by GameManager::showAdTime; it removes itself
// at once, unseen, when no interstitial turns out to be ready.
//
//     adTimeLayer::install();                 // once at start: GameManager makes it from now on
//     GameManager::getInstance()->showAdTime(this);
#pragma once

#include "tern/2d/Layer.h"

class adTimeLayer : public tern::LayerColor {
public:
    static adTimeLayer* create();
    // Makes GameManager::showAdTime build this notice.
    static void install();

    bool init() override;

    // 0.1 s after start: show the notice when an interstitial is ready, else go.
    void onCheck(float dt);
    // 1.1 s after start: go, and ask for the interstitial.
    void onShow(float dt);
};
