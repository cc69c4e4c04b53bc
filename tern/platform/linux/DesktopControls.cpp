#include "tern/platform/linux/DesktopControls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tern/base/EventAcceleration.h"
#include "tern/base/EventKeyboard.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/GLView.h"

namespace tern {

namespace {

// Touch ids of the stand-in fingers: far from the mouse's (0) and SDL's finger ids.
constexpr intptr_t kFirstTouchId = 0x7e5c00;
// A trigger or stick presses past half way and lets go below 30 %, so that
// a resting stick near the threshold does not flicker.
constexpr int kAxisPress = 16384;
constexpr int kAxisRelease = 9830;

} // namespace

DesktopControls* DesktopControls::getInstance()
{
    static DesktopControls instance;
    return &instance;
}

void DesktopControls::bindTouch(Direction direction, const Vec2& point)
{
    startControllers();
    if (_touching[direction]) touch(direction, false);
    _bound[direction] = true;
    _points[direction] = point;
    syncTouches();
}

void DesktopControls::unbindAll()
{
    for (int d = 0; d < kDirectionCount; ++d) {
        if (_touching[d]) touch(static_cast<Direction>(d), false);
        _bound[d] = false;
    }
    _tilt = 0.0f;
    _tiltSent = false;
    _tiltSteering = false;
    _sinceSample = 0.0f;
    _gate = nullptr;
    _view = nullptr;
    _owner = nullptr;
}

void DesktopControls::releaseAll()
{
    for (unsigned& held : _held)
        held = 0;
    syncTouches();
}

void DesktopControls::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        onKey(event.key);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        onControllerButton(event.cbutton);
        break;
    case SDL_CONTROLLERAXISMOTION:
        onControllerAxis(event.caxis);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        onControllerAdded(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        onControllerRemoved(event.cdevice.which);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
        break;
    default:
        break;
    }
}

void DesktopControls::onKey(const SDL_KeyboardEvent& key)
{
    if (key.repeat) return;
    const bool down = key.type == SDL_KEYDOWN;
    // Letters by their place on the keyboard, so that W/A/S/D sit the same on any layout.
    switch (key.keysym.scancode) {
    case SDL_SCANCODE_UP:
        setSource(UP, kArrowKey, down);
        break;
    case SDL_SCANCODE_DOWN:
        setSource(DOWN, kArrowKey, down);
        break;
    case SDL_SCANCODE_LEFT:
        setSource(LEFT, kArrowKey, down);
        break;
    case SDL_SCANCODE_RIGHT:
        setSource(RIGHT, kArrowKey, down);
        break;
    case SDL_SCANCODE_W:
        setSource(UP, kLetterKey, down);
        break;
    case SDL_SCANCODE_S:
        setSource(DOWN, kLetterKey, down);
        break;
    case SDL_SCANCODE_A:
        setSource(LEFT, kLetterKey, down);
        break;
    case SDL_SCANCODE_D:
        setSource(RIGHT, kLetterKey, down);
        break;
    default:
        break;
    }
}

void DesktopControls::onControllerButton(const SDL_ControllerButtonEvent& button)
{
    const bool down = button.state == SDL_PRESSED;
    switch (button.button) {
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        setSource(UP, kShoulder, down);
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        setSource(DOWN, kShoulder, down);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        setSource(LEFT, kDpad, down);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        setSource(RIGHT, kDpad, down);
        break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        sendBackKey(down);
        break;
    default:
        break;
    }
}

void DesktopControls::onControllerAxis(const SDL_ControllerAxisEvent& axis)
{
    const int value = axis.value;
    auto pressed = [&](Direction d, int magnitude) {
        const bool held = (_held[d] & kAxis) != 0;
        return held ? magnitude >= kAxisRelease : magnitude >= kAxisPress;
    };
    switch (axis.axis) {
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        setSource(UP, kAxis, pressed(UP, value));
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        setSource(DOWN, kAxis, pressed(DOWN, value));
        break;
    case SDL_CONTROLLER_AXIS_LEFTX:
        setSource(LEFT, kAxis, pressed(LEFT, -value));
        setSource(RIGHT, kAxis, pressed(RIGHT, value));
        break;
    default:
        break;
    }
}

void DesktopControls::startControllers()
{
    // Controllers already plugged in are announced as arrivals once the
    // subsystem is up. Their events come with a window's: a headless view
    // (which pumps no events) starts nothing.
    if (_startedControllers || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    _startedControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void DesktopControls::onControllerAdded(int deviceIndex)
{
    // Open it so that its buttons and axes arrive as controller events.
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    if (std::find(_controllers.begin(), _controllers.end(), controller) != _controllers.end()) {
        SDL_GameControllerClose(controller); // already ours: drop the extra reference
        return;
    }
    _controllers.push_back(controller);
}

void DesktopControls::onControllerRemoved(SDL_JoystickID id)
{
    for (auto it = _controllers.begin(); it != _controllers.end(); ++it) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(*it);
        if (joystick && SDL_JoystickInstanceID(joystick) != id) continue;
        SDL_GameControllerClose(*it);
        _controllers.erase(it);
        break;
    }
    // Whatever the controller held is let go.
    for (int d = 0; d < kDirectionCount; ++d)
        _held[d] &= ~(kDpad | kShoulder | kAxis);
    syncTouches();
}

void DesktopControls::sendBackKey(bool pressed)
{
    EventKeyboard event(EventKeyboard::KeyCode::KEY_BACK, pressed);
    if (directorBridge().dispatchEvent) directorBridge().dispatchEvent(&event);
}

void DesktopControls::setSource(Direction direction, unsigned source, bool on)
{
    if (on)
        _held[direction] |= source;
    else
        _held[direction] &= ~source;
    syncTouches();
}

bool DesktopControls::touchBound(Direction direction) const
{
    if (!_bound[direction]) return false;
    return !(_tiltSteering && (direction == LEFT || direction == RIGHT));
}

void DesktopControls::syncTouches()
{
    const bool open = gateOpen();
    for (int d = 0; d < kDirectionCount; ++d) {
        const auto direction = static_cast<Direction>(d);
        const bool want = open && _view && touchBound(direction) && _held[d] != 0;
        if (want != _touching[d]) touch(direction, want);
    }
}

void DesktopControls::touch(Direction direction, bool down)
{
    _touching[direction] = down;
    if (!_view) return;
    // From the design's GL coordinates (y up) to the view's pixels (y down).
    const Rect& viewport = _view->getViewPortRect();
    const Size& design = _view->getDesignResolutionSize();
    const Vec2& p = _points[direction];
    float x = p.x * _view->getScaleX() + viewport.origin.x;
    float y = (design.height - p.y) * _view->getScaleY() + viewport.origin.y;
    intptr_t id = kFirstTouchId + direction;
    if (down)
        _view->handleTouchesBegin(1, &id, &x, &y);
    else
        _view->handleTouchesEnd(1, &id, &x, &y);
}

void DesktopControls::setTiltSteering(bool on)
{
    startControllers();
    _tiltSteering = on;
    syncTouches();
}

void DesktopControls::update(float dt)
{
    syncTouches();
    _clock += dt;
    if (!_tiltSteering) return;
    float target = 0.0f;
    if (gateOpen()) {
        if (isHeld(LEFT)) target -= kFullTilt;
        if (isHeld(RIGHT)) target += kFullTilt;
    }
    // Letting go or turning the other way brings the device level at once (a
    // player fighting a flip needs the push reversed now); only tilting away
    // from level ramps, so a tap gives a part tilt.
    if (target == 0.0f || (target > 0.0f) != (_tilt > 0.0f)) _tilt = 0.0f;
    const float step = kFullTilt / kRampSeconds * dt;
    _tilt = target > _tilt ? std::min(target, _tilt + step) : std::max(target, _tilt - step);
    // Samples come at the sensor's pace while tilted, and once more when level again.
    _sinceSample += dt;
    if (_sinceSample < _interval) return;
    _sinceSample = std::fmod(_sinceSample, _interval);
    if (_tilt != 0.0f || _tiltSent) sendTilt();
}

void DesktopControls::sendTilt()
{
    _tiltSent = _tilt != 0.0f;
    // Gravity stays 1 g: what x gains, the axis through the screen loses.
    Acceleration sample(_tilt, 0.0, -std::sqrt(1.0 - double(_tilt) * _tilt), _clock);
    EventAcceleration event(sample);
    if (directorBridge().dispatchEvent) directorBridge().dispatchEvent(&event);
}

} // namespace tern
