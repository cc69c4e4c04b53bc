// EngineSound: the truck's engine during a run. "audio/engine.mp3" loops
// through the sound facade while the run is on and the truck is driven, its
// pitch and gain following the wheel motor's speed (the throttle) in a few
// steps; "audio/accel.mp3" plays each time the accelerator goes down. The loop
// stops when the run ends (finish, crash, pit, time-out), while the level is
// paused and when the level leaves the screen; nothing plays while the
// effects are off.
//
//     engine.update(running, acceleratePressed, motorSpeed);   // every frame
//     engine.stop();                                          // paused, left
#pragma once

class EngineSound {
public:
    static constexpr const char* kLoop = "audio/engine.mp3";
    static constexpr const char* kAccelerate = "audio/accel.mp3";
    // Steps of the loop's pitch and gain between idle (0) and full speed.
    static constexpr int kSteps = 4;
    // The motor speed a held pedal settles at (rad/s): the top step.
    static constexpr float kFullSpeed = 29.4f;

    EngineSound() = default;
    ~EngineSound();
    EngineSound(const EngineSound&) = delete;
    EngineSound& operator=(const EngineSound&) = delete;

    // Once a frame: whether the truck is being driven in a running run,
    // whether the accelerator is held, and the motor speed (either sign).
    void update(bool driving, bool accelerating, float motorSpeed);
    // Stops the loop (it starts again on the next update that drives).
    void stop();

    bool isPlaying() const { return _playing; }
    // The step the loop plays at, -1 while it is stopped.
    int step() const { return _playing ? _step : -1; }
    static int stepOf(float motorSpeed);
    static float pitchOf(int step);
    static float gainOf(int step);

private:
    unsigned _id = 0;
    int _step = 0;
    bool _playing = false;
    bool _accelerating = false;
};
