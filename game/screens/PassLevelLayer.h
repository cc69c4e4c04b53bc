// PassLevelLayer: the overlay at the end of a run. How the run ended, the
// times against the star thresholds, the stars with their coins, the player's
// coins, the share of players the run beat, the saving of the run's recording
// and the buttons to go on. After a pass with a rewarded video available it
// offers the lucky wheel (a pointer swinging over a half-circle board; the
// wheel's button pays the run's coins times the value under the pointer);
// after a failure with a video available it offers to skip the level.
//
//     auto* result = PassLevelLayer::create(true);   // true: the interstitial notice may follow
//     result->gameLayer = level;
//     hud->addChild(result, 100);
//
// What ended the run is read from GameManager (result, failReason, runTime,
// runCoins, level).
#pragma once

#include <vector>

#include "screens/WindowFit.h"
#include "tern/2d/Layer.h"
#include "tern/math/Vec2.h"

namespace tern {
class EventListenerKeyboard;
class Label;
class Menu;
class MenuItem;
class Ref;
class Sprite;
} // namespace tern

class ZoomButton;
class mainSceneLayer;

class PassLevelLayer : public tern::LayerColor, public screens::WidthFollower {
public:
    static constexpr float kTick = 0.1f;
    static constexpr int kFlyingCoins = 8;

    static PassLevelLayer* create(bool showAdNotice);
    ~PassLevelLayer() override;
    virtual bool init(bool showAdNotice);

    // Every 0.1 s: the beat percentage, the recording's saving, the wheel.
    void update(float dt) override;
    void onKeyPressed(tern::EventKeyboard::KeyCode keyCode, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode keyCode, tern::Event* event) override;

    void onNext(tern::Ref* sender);
    void onRetry(tern::Ref* sender);
    void onShop(tern::Ref* sender);
    void onChooseChapter(tern::Ref* sender);
    void onShare(tern::Ref* sender);
    void onLuckyButton(tern::Ref* sender);

    // The lucky multiplier for a pointer rotation of 0..180 degrees.
    static float multiplierFor(float rotation);
    // The multiplier under the pointer now, and the caption that shows what a press pays.
    void readWheel();
    // A resized window: the buttons keep to the centre, the columns of text
    // beside them are fitted again; a rise still under way ends at once.
    void followWidth(float from, float to) override;
    // Gap in points kept between the text columns and the buttons or the window's edge.
    static constexpr float kColumnGap = 12.0f;

    tern::EventListenerKeyboard* keyListener = nullptr;
    int beatPercent = 0;
    tern::Node* beatLabel = nullptr;
    mainSceneLayer* gameLayer = nullptr;
    int lastSaveStatus = 0xffff;
    tern::Node* uploadLabel = nullptr;
    tern::Sprite* wheelPointer = nullptr;
    ZoomButton* luckyButton = nullptr;
    float multiplier = 1.0f;
    tern::Vec2 coinTarget;
    ZoomButton* nextButton = nullptr;
    ZoomButton* coinCounter = nullptr;
    int levelCoins = 0;
    int tickCount = 0;

    // Read by tests.
    tern::Menu* getButtonMenu() const { return buttonMenu; }
    tern::Node* getTitle() const { return title; }
    tern::Node* getRecordStamp() const { return recordStamp; }
    int getShownCoins() const { return shownCoins; }

private:
    void createButtons();
    void createLuckyWheel();
    void createTitle();
    void createTimes();
    void awardStars();
    void createCoinCounter();
    void showBeatPercent();
    void showRecordStamp();
    void flyCoins(int total, const tern::Vec2& from);
    void onCoinArrived(tern::Node* coin);
    void setCounter(int coins);
    // Keeps the texts left of the buttons (the times) and right of them (the
    // beat percentage, the upload) clear of the buttons and inside the window:
    // each stays centred at its place (0.2 or 0.8 of the width) when it fits,
    // moves in when it does not, and shrinks only when the column is narrower
    // than the text.
    void fitColumns();
    void addToColumn(tern::Node* node, bool left);
    ZoomButton* button(const char* image, void (PassLevelLayer::*action)(tern::Ref*));
    tern::Label* label(const char* text, float size, const tern::Vec2& at);

    bool failed = false;
    int stars = 0;
    tern::Menu* buttonMenu = nullptr;
    tern::Node* title = nullptr;
    tern::Node* recordStamp = nullptr;
    // Half the width of the buttons (and the wheel) in the middle of the screen.
    float middleHalfWidth = 0.0f;
    struct ColumnEntry {
        tern::Node* node; // a child of this layer
        float share;      // its place as a share of the window's width
    };
    std::vector<ColumnEntry> leftColumn, rightColumn;
    // What the coin counter shows: coins fly to it after they are credited.
    int shownCoins = 0;
};
