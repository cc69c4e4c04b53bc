/*
 * Opens accelerometers through SDL and turns their readings into engine events. While enabled,
 * handleEvent picks the updates of the sensors opened here, sensorSample thins them out and
 * converts them to g, and accelerometer turns them to the interface orientation and dispatches
 * them. Calling accelerometer directly bypasses both the enabled check and the interval. The two
 * handle lists own what they hold, and closeSensors must release them before the SDL subsystems
 * shut down.
 */
#include "tern/platform/linux/TNAccelerometerDispatcher.h"

#include <algorithm>

#include "tern/base/Log.h"
#include "tern/platform/DirectorBridge.h"

namespace tern {

namespace {

// The same mask goes to the start and the shutdown, since SDL counts users per subsystem and the
// calls have to pair up.
constexpr Uint32 kSubsystems = SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER;

// Samples a little early still count as a whole interval apart (sensor clocks jitter).
constexpr double kIntervalSlack = 0.001;

// The interface orientation that matches SDL's view of the display.
int orientationOfDisplay()
{
    switch (SDL_GetDisplayOrientation(0)) {
    case SDL_ORIENTATION_PORTRAIT:
        return TNAccelerometerDispatcher::kPortrait;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        return TNAccelerometerDispatcher::kPortraitUpsideDown;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        return TNAccelerometerDispatcher::kLandscapeLeft;
    default:
        return TNAccelerometerDispatcher::kLandscapeRight; // desktops say nothing: the game's landscape
    }
}

double eventSeconds(Uint64 timestampMicroseconds, Uint32 timestampMilliseconds)
{
    // A microsecond stamp of 0 counts as absent. 2500000 µs and 2500 ms both give 2.5 s.
    return timestampMicroseconds ? timestampMicroseconds / 1e6 : timestampMilliseconds / 1e3;
}

} // namespace

TNAccelerometerDispatcher* TNAccelerometerDispatcher::sharedAccelerometerDispatcher()
{
    // Lives as long as the process (switching off only stops the updates).
    static TNAccelerometerDispatcher* shared = new TNAccelerometerDispatcher();
    return shared;
}

void TNAccelerometerDispatcher::setAccelerometerEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    // A negative stamp means nothing sent yet, so the first sample after switching on goes out
    // without waiting.
    _lastSentTimestamp = -1.0;
    if (enabled) {
        openSensors();
    } else {
        closeSensors();
    }
}

int TNAccelerometerDispatcher::interfaceOrientation() const
{
    return _orientation == kFollowDisplay ? orientationOfDisplay() : _orientation;
}

void TNAccelerometerDispatcher::openSensors()
{
    // A failed start leaves the flag false, so both lists stay empty and the next open tries
    // again.
    if (!_startedSubsystems) _startedSubsystems = SDL_InitSubSystem(kSubsystems) == 0;
    if (_startedSubsystems) {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
            if (SDL_Sensor* sensor = SDL_SensorOpen(i)) _sensors.push_back(sensor);
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* controller = SDL_GameControllerOpen(i);
            if (!controller) continue;
            // SDL delivers controller motion only after the sensor is enabled. A controller that
            // lacks one or refuses is closed at once, as nothing else here would release it.
            if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL) &&
                SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE) == 0) {
                _controllers.push_back(controller);
            } else {
                SDL_GameControllerClose(controller);
            }
        }
    }
    if (_sensors.empty() && _controllers.empty() && !_rescanning) {
        log("Accelerometer: this machine has no accelerometer (no motion sensor or controller with one); "
            "tilting sends nothing");
    }
}

void TNAccelerometerDispatcher::closeSensors()
{
    for (SDL_Sensor* sensor : _sensors)
        SDL_SensorClose(sensor);
    for (SDL_GameController* controller : _controllers) {
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_FALSE);
        SDL_GameControllerClose(controller);
    }
    _sensors.clear();
    _controllers.clear();
    if (_startedSubsystems) SDL_QuitSubSystem(kSubsystems);
    _startedSubsystems = false;
}

void TNAccelerometerDispatcher::handleEvent(const SDL_Event& event)
{
    if (!_enabled) return;
    switch (event.type) {
    case SDL_SENSORUPDATE: {
        // Events carry an instance ID, not the index used to open the device. Updates from sensors
        // opened elsewhere in the process are ignored.
        const bool ours = std::any_of(_sensors.begin(), _sensors.end(), [&](SDL_Sensor* sensor) {
            return SDL_SensorGetInstanceID(sensor) == event.sensor.which;
        });
        if (ours) sensorSample(event.sensor.data, eventSeconds(event.sensor.timestamp_us, event.sensor.timestamp));
        break;
    }
    case SDL_CONTROLLERSENSORUPDATE: {
        if (event.csensor.sensor != SDL_SENSOR_ACCEL) break;
        const bool ours = std::any_of(_controllers.begin(), _controllers.end(), [&](SDL_GameController* c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == event.csensor.which;
        });
        if (ours) sensorSample(event.csensor.data, eventSeconds(event.csensor.timestamp_us, event.csensor.timestamp));
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        // A controller came or went: take the sensors afresh (quietly).
        _rescanning = true;
        closeSensors();
        openSensors();
        _rescanning = false;
        break;
    default:
        break;
    }
}

void TNAccelerometerDispatcher::sensorSample(const float data[3], double timestamp)
{
    if (!_enabled) return;
    // At 0.02 s with the last sample sent at 1.000, one at 1.0195 passes (0.0195 is above 0.019)
    // and one at 1.015 is dropped. Dropped samples leave the stamp alone, so the gap is counted
    // from the last one sent.
    if (_lastSentTimestamp >= 0.0 && timestamp - _lastSentTimestamp < _interval - kIntervalSlack) return;
    _lastSentTimestamp = timestamp;
    // A reading of +9.80665 m/s² becomes -1 g.
    accelerometer(-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY, -data[2] / SDL_STANDARD_GRAVITY,
                  timestamp);
}

Acceleration TNAccelerometerDispatcher::turn(const Acceleration& sample, int orientation)
{
    // The copy keeps z and the timestamp. For x 0.5 and y -1, landscape right gives (1, 0.5) and
    // landscape left (-1, -0.5).
    Acceleration turned(sample);
    switch (orientation) {
    case kPortrait:
        break;
    case kPortraitUpsideDown: // half a turn: both axes reverse
        turned.x = -sample.x;
        turned.y = -sample.y;
        break;
    case kLandscapeRight:
        turned.x = -sample.y;
        turned.y = sample.x;
        break;
    case kLandscapeLeft:
        turned.x = sample.y;
        turned.y = -sample.x;
        break;
    // kFollowDisplay ends here too and leaves the sample unturned; accelerometer avoids that by
    // resolving it through interfaceOrientation first.
    default:
        log("unknown orientation");
        break;
    }
    return turned;
}

void TNAccelerometerDispatcher::accelerometer(double x, double y, double z, double timestamp)
{
    _acceleration = turn(Acceleration(x, y, z, timestamp), interfaceOrientation());
    // The event lives on the stack, so a listener must not keep its address after the dispatch
    // returns.
    EventAcceleration event(_acceleration);
    if (directorBridge().dispatchEvent) directorBridge().dispatchEvent(&event);
}

} // namespace tern
