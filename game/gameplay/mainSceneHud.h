// mainSceneHud: the layer over the level: level number, coins, clock,
// health, the pause button, the progress bar with the player's and the
// ghost's markers, the terrain profile, notices and, in button steering, the
// four on-screen buttons. It also opens the run's overlays (pause, revive,
// reward, result) on top of the level.
//
//     auto* hud = mainSceneHud::create();
//     hud->gameLayer = level;
//     scene->addChild(hud, 6);
//     hud->createTerrainProfile();
//     hud->updateStatus(clockValue, damage);   // every clock tick
//
// The overlays are made by the screens (overlayFactories() starts with
// runOverlayFactories()); without a factory the HUD only pauses and resumes
// the level.
#pragma once

#include <functional>
#include <vector>

#include "screens/WindowFit.h"
#include "tern/2d/Layer.h"

namespace tern {
class DrawNode;
class Sprite;
} // namespace tern

class SneakyButton;
class mainSceneLayer;
class numberBoard;

// How the HUD makes the overlays it opens (each returns an autoreleased node or null).
struct HudOverlayFactories {
    // mode 1: the pause screen; mode 0: the panel after a revive.
    std::function<tern::Node*(int mode, mainSceneLayer* level)> pauseLayer;
    std::function<tern::Node*(mainSceneLayer* level)> reviveLayer;
    std::function<tern::Node*(mainSceneLayer* level)> rewardLayer;
    std::function<tern::Node*(bool adNotice, mainSceneLayer* level)> passLevelLayer;
};
HudOverlayFactories& overlayFactories();

class mainSceneHud : public tern::Layer, public screens::WidthFollower {
public:
    static constexpr const char* kFont = "fonts/Rizor.ttf";

    static mainSceneHud* create();
    ~mainSceneHud() override;

    bool init() override;
    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;

    void updateStatus(int clockValue, int damage);
    void updateProgress(float ratio);
    void updateProgressWithGhost(float ratio, float ghostRatio);
    void setControlsVisible(bool visible);
    void enterWatchMode();
    void fadeNotices();
    void hideLoadingLabel();
    void hideHint();
    void showReadyMessage(const char* text);
    void showMessage(const char* text);
    void showTimeOut();
    void showCoinPopup(int amount, float x, float y);
    void createTerrainProfile();
    // A resized window: the boards keep to their edges, the progress bar and
    // the terrain profile to the centre (markers where their ratios put them).
    void followWidth(float from, float to) override;

    void onPause();
    void onResume();
    void showReviveLayer();
    void onRevived();
    void onReviveDeclined();
    void onLevelFinished();

    mainSceneLayer* gameLayer = nullptr;
    std::vector<tern::Node*> statusNodes;
    numberBoard* levelBoard = nullptr;
    numberBoard* coinsBoard = nullptr;
    numberBoard* clockBoard = nullptr;
    numberBoard* healthBoard = nullptr;
    tern::Sprite* healthPanel = nullptr;
    tern::Sprite* healthTrack = nullptr;
    tern::Sprite* healthBar = nullptr;
    tern::Node* pauseButton = nullptr;
    tern::Sprite* progressBoard = nullptr;
    tern::Sprite* playerMarker = nullptr;
    tern::Sprite* ghostMarker = nullptr;
    tern::Node* pauseLayer = nullptr;
    SneakyButton* accelerateButton = nullptr;
    SneakyButton* brakeButton = nullptr;
    SneakyButton* clockwiseButton = nullptr;
    SneakyButton* counterclockwiseButton = nullptr;
    float healthRatio = 0.0f;
    tern::Sprite* gasNotice = nullptr;
    tern::Sprite* brakeNotice = nullptr;
    tern::Node* loadingLabel = nullptr;
    bool watchMode = false;
    tern::DrawNode* terrainProfile = nullptr;
    tern::EventListener* touchListener = nullptr;

private:
    void createStatusBar();
    void createProgressBar();
    void createLoadingLabel();
    void createPedalNotices();
    void createButtons();
    SneakyButton* createButton(const char* image, const tern::Vec2& centre);
    // A notice label at z 0, or null when the font cannot be loaded.
    tern::Node* createNotice(const char* text, float size, const tern::Color3B& colour, const tern::Vec2& at);
    // Shows the coins, growing the board when the count needs more digits.
    void showCoins(int coins);
    void addOverlay(tern::Node* overlay);
    void pauseLevel(bool pause);

    std::vector<tern::Node*> buttonSkins;
    int coinsZ = 6;
    tern::Vec2 coinsCentre;
};
