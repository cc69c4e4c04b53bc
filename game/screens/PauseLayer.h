// PauseLayer: the dimmed overlay that holds a run. A column of buttons
// (resume, restart, garage, skip-by-video or chapters, share), the sound
// switch, two social-page buttons and, when the run races a ghost, a panel to
// watch the ghost's recorded run. The HUD opens it in mode 1 (the pause
// button, the back key, the return from the background) and in mode 0 right
// after a revive; only mode 1 brings the interstitial notice after 10 s.
//
//     auto* pause = PauseLayer::create(1);
//     pause->gameLayer = level;
//     pause->addWatchPanel();
//     hud->addChild(pause, 100);
#pragma once

#include "tern/2d/Layer.h"

namespace tern {
class Menu;
class MenuItemToggle;
class Ref;
} // namespace tern

class mainSceneLayer;
class ZoomButton;

class PauseLayer : public tern::LayerColor {
public:
    static constexpr float kAdNoticeDelay = 10.0f;

    static PauseLayer* create(int mode);
    virtual bool init(int mode);

    // The ghost panel (mode 1 only), after gameLayer is set.
    void addWatchPanel();

    void onResume(tern::Ref* sender);
    void onRestart(tern::Ref* sender);
    void onShop(tern::Ref* sender);
    void onChooseChapter(tern::Ref* sender);
    void onSkipLevel(tern::Ref* sender);
    void onNextLevel(tern::Ref* sender);
    void onShare(tern::Ref* sender);
    void onWatch(tern::Ref* sender);
    void onSoundToggle(tern::Ref* sender);
    void openFacebook(tern::Ref* sender);
    void openTwitter(tern::Ref* sender);

    mainSceneLayer* gameLayer = nullptr;

    // Read by tests.
    tern::Menu* getMainMenu() const { return mainMenu; }
    tern::MenuItemToggle* getSoundSwitch() const { return soundSwitch; }
    ZoomButton* getWatchButton() const { return watchButton; }

private:
    void createSoundSwitch();
    void createSocialButtons();
    ZoomButton* button(const char* image, void (PauseLayer::*action)(tern::Ref*));

    tern::Menu* mainMenu = nullptr;
    tern::MenuItemToggle* soundSwitch = nullptr;
    ZoomButton* watchButton = nullptr;
};
