// splashLayer: the first screen. The start picture on light grey with the
// privacy-policy link and the version; it applies the saved sound setting,
// asks for tracking one second in, loads the menu's music two seconds in and
// hands over to the main menu three seconds in. Ten taps (over the whole process) arm a hidden debug mode.
//
//     director->runWithScene(splashLayer::createScene());
#pragma once

#include "tern/2d/Layer.h"

namespace tern {
class EventListenerTouchOneByOne;
}

// Taps on the splash over the whole process; never reset.
extern int32_t splashTapCount;

class splashLayer : public tern::LayerColor {
public:
    static constexpr const char* kVersion = "5.53";

    static tern::Scene* createScene();
    static splashLayer* create();
    ~splashLayer() override;

    bool init() override;
    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;
    void onHandOverTimer(float dt);
    void onTrackingTimer(float dt);
    void onMusicTimer(float dt);
    void onPrivacyPolicy(tern::Ref* sender);

    bool isDebugArmed() const { return debugArmed; }

private:
    bool debugArmed = false;
    tern::EventListenerTouchOneByOne* touchListener = nullptr;
};
