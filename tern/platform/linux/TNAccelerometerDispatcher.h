// TNAccelerometerDispatcher: accelerometer samples from the machine's sensors,
// turned to the interface orientation and sent as EventAcceleration through
// the Director's event dispatcher.
//
//     TNAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerEnabled(true);
//
// The samples come from SDL: a device accelerometer (SDL's sensor API) or a
// game controller that carries a motion sensor. Their updates arrive with the
// window's events on the main thread and are sent at most once per interval
// (0.02 s unless set). On a machine with no such sensor, switching the
// accelerometer on logs one line, and nothing is sent.
//
// Units follow the device the game was made for: g on the device axes, with
// gravity reading -1 on the axis that points up (SDL reports m/s² the other
// way round).
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "tern/base/EventAcceleration.h"

namespace tern {

class TNAccelerometerDispatcher {
public:
    // The interface orientations by which samples are turned.
    enum Orientation {
        kFollowDisplay = 0, // as the display reports, landscape right where it does not
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeRight = 3,
        kLandscapeLeft = 4,
    };

    // The shared dispatcher, made on first use.
    static TNAccelerometerDispatcher* sharedAccelerometerDispatcher();

    // Starts or stops the sensor updates.
    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return _enabled; }
    // Whether a sensor is giving samples.
    bool hasSensor() const { return !_sensors.empty() || !_controllers.empty(); }
    // The shortest time between two samples sent.
    void setAccelerometerInterval(float seconds) { _interval = seconds; }
    float accelerometerInterval() const { return _interval; }

    // The orientation samples are turned by (kFollowDisplay by default).
    void setInterfaceOrientation(int orientation) { _orientation = orientation; }
    int interfaceOrientation() const;

    // Sensor updates and controller arrivals from the window's event pump.
    void handleEvent(const SDL_Event& event);
    // One sensor reading in SDL's units (m/s², gravity read as +g away from the
    // earth) at timestamp seconds: sent when an interval has passed since the last one.
    void sensorSample(const float data[3], double timestamp);
    // One sample in g on the device axes: turned and dispatched.
    void accelerometer(double x, double y, double z, double timestamp);

    // The sample's x and y turned for the orientation (z never changes).
    static Acceleration turn(const Acceleration& sample, int orientation);

private:
    TNAccelerometerDispatcher() = default;
    void openSensors();
    void closeSensors();

    Acceleration _acceleration; // reused for every sample
    float _interval = 0.02f;
    int _orientation = kFollowDisplay;
    bool _enabled = false;
    bool _rescanning = false;
    bool _startedSubsystems = false;
    double _lastSentTimestamp = -1.0;
    std::vector<SDL_Sensor*> _sensors;
    std::vector<SDL_GameController*> _controllers;
};

} // namespace tern
