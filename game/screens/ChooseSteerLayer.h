// ChooseSteerLayer: asks before a level starts whether the player steers by
// tilting or with the on-screen buttons, then starts GameManager's level.
// Only its two buttons react; it has no back key.
//
//     screens::goToScene(ChooseSteerLayer::createScene());
#pragma once

#include "tern/2d/Layer.h"

class ZoomButton;

class ChooseSteerLayer : public tern::Layer {
public:
    static tern::Scene* createScene();
    static ChooseSteerLayer* create();

    bool init() override;
    void onTilt(tern::Ref* sender);
    void onTouch(tern::Ref* sender);

    ZoomButton* getTiltButton() const { return tiltButton; }
    ZoomButton* getTouchButton() const { return touchButton; }

private:
    ZoomButton* tiltButton = nullptr;
    ZoomButton* touchButton = nullptr;
};
