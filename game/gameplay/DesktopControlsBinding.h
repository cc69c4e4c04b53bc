// DesktopControlsBinding: while the level scene runs, the desktop's keys and
// game controllers work its controls as a player's fingers and tilt would.
//
//     scene->addChild(DesktopControlsBinding::create(levelLayer));
//
// In button steering Up, Down, Left and Right press the accelerate, brake,
// "clockwise" and "counterclockwise" buttons (Left lifts the nose of a truck
// driving right, Right lowers it); in tilt steering Up and Down hold the right
// and left halves of the screen and Left and Right tilt the device. Nothing is
// pressed while the game is paused, the run is over or a replay is watched.
#pragma once

#include "tern/2d/Node.h"

class mainSceneLayer;

class DesktopControlsBinding : public tern::Node {
public:
    static DesktopControlsBinding* create(mainSceneLayer* level);

    // Binds the controls of the scene's steering mode (the HUD is built by then).
    void onEnter() override;
    // Lets go of everything this binding holds.
    void onExit() override;
    // Keeps the fingers in step with the keys and the pause, and the tilt ramping.
    void update(float dt) override;

private:
    mainSceneLayer* _level = nullptr; // the scene's level layer, not retained
};
