// DesktopControls: the keyboard and game controllers standing in for the
// fingers and the tilt sensor of a touch-screen device.
//
//     DesktopControls* controls = DesktopControls::getInstance();
//     controls->setView(director->getOpenGLView());
//     controls->bindTouch(DesktopControls::UP, Vec2(810, 360));    // Up holds a finger there
//     controls->bindTouch(DesktopControls::DOWN, Vec2(270, 360));
//     controls->setTiltSteering(true);                            // Left and Right tilt the device
//     controls->setGate([] { return !paused; });
//     ... every frame: controls->update(dt);
//     ... when the screen goes: controls->unbindAll();
//
// Four directions, each held by any of its inputs:
//   Up     arrow Up, W, a controller's right trigger or right shoulder button
//   Down   arrow Down, S, the left trigger or left shoulder button
//   Left   arrow Left, A, the d-pad or the left stick to the left
//   Right  arrow Right, D, the d-pad or the left stick to the right
// A controller's B or Back button is the back key.
//
// A held direction bound to a point holds a touch there, through the same
// GL-view entry as a finger, so the listeners cannot tell the two apart;
// releasing it lifts the finger. Several directions make several fingers.
// In tilt steering Left and Right instead tilt the device: the tilt ramps
// towards a full tilt while held and is level again at once when released or
// reversed (a reversal then ramps the other way), sent as
// acceleration samples at the sensor's interval. Fingers are only put down
// while the gate is open; closing it (a pause) lifts them, and a direction
// still held when it opens again puts its finger back.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <vector>

#include "tern/math/Vec2.h"

namespace tern {

class GLView;

class DesktopControls {
public:
    enum Direction { UP, DOWN, LEFT, RIGHT, kDirectionCount };

    // The tilt (in g along the device's x axis) that a held Left or Right
    // reaches: about 37 degrees, and the time the ramp takes to get there.
    static constexpr float kFullTilt = 0.6f;
    static constexpr float kRampSeconds = 0.4f;

    static DesktopControls* getInstance();

    // Who made the current bindings (a screen may bind before the one it
    // replaces lets go): only the owner should unbind.
    void setOwner(const void* owner) { _owner = owner; }
    const void* getOwner() const { return _owner; }
    // The view whose touch entry the fingers go through (not retained).
    void setView(GLView* view) { _view = view; }
    // A held direction holds a finger at this point, in the GL coordinates
    // of the design resolution (y up).
    void bindTouch(Direction direction, const Vec2& point);
    // Left and Right tilt the device instead of touching.
    void setTiltSteering(bool on);
    // Fingers go down only while the gate answers true (always when unset).
    void setGate(std::function<bool()> gate) { _gate = std::move(gate); }
    // Lifts every finger and forgets the owner, the view, the points, the tilt and the gate.
    void unbindAll();

    // One SDL event: keys, controller buttons, triggers and sticks,
    // controller arrival and removal, and the window's loss of focus
    // (which lets go of everything, since its key releases never come).
    void handleEvent(const SDL_Event& event);
    // Once per frame: fingers follow the held directions and the gate, the
    // tilt ramps and a sample is sent each time an interval has passed.
    void update(float dt);
    // The time between two tilt samples (the sensor's: 0.02 s unless set).
    void setSampleInterval(float seconds) { _interval = seconds; }

    bool isHeld(Direction direction) const { return _held[direction] != 0; }
    bool isTouching(Direction direction) const { return _touching[direction]; }
    // The current tilt in g (negative to the left).
    float getTilt() const { return _tilt; }
    // Lets go of every input (the fingers are lifted at once).
    void releaseAll();

private:
    // The inputs that can hold a direction (bits of _held).
    enum Source : unsigned {
        kArrowKey = 1u << 0,
        kLetterKey = 1u << 1,
        kDpad = 1u << 2,
        kShoulder = 1u << 3,
        kAxis = 1u << 4,
    };

    DesktopControls() = default;
    void setSource(Direction direction, unsigned source, bool on);
    void onKey(const SDL_KeyboardEvent& key);
    void onControllerButton(const SDL_ControllerButtonEvent& button);
    void onControllerAxis(const SDL_ControllerAxisEvent& axis);
    void startControllers();
    void onControllerAdded(int deviceIndex);
    void onControllerRemoved(SDL_JoystickID id);
    void sendBackKey(bool pressed);
    bool gateOpen() const { return !_gate || _gate(); }
    // Puts fingers down or lifts them as the held directions and the gate say.
    void syncTouches();
    void touch(Direction direction, bool down);
    bool touchBound(Direction direction) const;
    void sendTilt();

    const void* _owner = nullptr;
    GLView* _view = nullptr;
    std::function<bool()> _gate;
    unsigned _held[kDirectionCount] = {};
    bool _bound[kDirectionCount] = {};
    Vec2 _points[kDirectionCount];
    bool _touching[kDirectionCount] = {};
    bool _tiltSteering = false;
    float _tilt = 0.0f;
    bool _tiltSent = false; // the last sample sent was not level
    float _sinceSample = 0.0f;
    float _interval = 0.02f;
    double _clock = 0.0;
    std::vector<SDL_GameController*> _controllers;
    bool _startedControllers = false;
};

} // namespace tern
