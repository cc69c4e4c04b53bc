// ScriptedDriver: plays a level from a plan of pedal changes, feeding the
// pedals as touches through the GL view (the path a player's fingers take),
// one Director frame per fixed step, as fast as the machine goes.
//
//     ScriptedDriver driver({{0, Pedal::ACCELERATE}, {400, Pedal::NONE}, {430, Pedal::ACCELERATE}});
//     director->runWithScene(mainSceneLayer::createScene());
//     ScriptedDriver::Outcome out = driver.run(level, 60 * 200);
//
// A test and demo helper, not a game feature: the level layer cannot tell
// its touches from a player's.
#pragma once

#include <functional>
#include <vector>

class mainSceneLayer;

enum class Pedal { NONE, ACCELERATE, BRAKE };

// Holds at most one pedal as a touch on its half of the GL view: the
// accelerator on the right, the brake on the left.
class PedalTouches {
public:
    ~PedalTouches() { press(Pedal::NONE); }
    // Ends the held touch (if any) and begins one for the pedal.
    void press(Pedal pedal);
    Pedal held() const { return _held; }

private:
    Pedal _held = Pedal::NONE;
    long _touchId = 0;
};

struct PedalStep {
    int frame = 0;   // driver frames from the start of run()
    Pedal pedal = Pedal::NONE;
};

class ScriptedDriver {
public:
    struct Outcome {
        int frames = 0;        // Director frames run
        bool ended = false;    // the run ended and was handed to the HUD
        int result = -1;       // GameManager's result (0 passed, 1 failed, 2 passed the last level)
        int failReason = -1;
        int timeValue = 0;     // the level layer's time value
        int stars = 0;         // for a passed run
        int runCoins = 0;
    };

    explicit ScriptedDriver(std::vector<PedalStep> plan);

    // The plan's pedal for a driver frame.
    Pedal pedalAt(int frame) const;
    // Without drawing a frame is the scheduler's update alone (physics and
    // game logic), for long runs in tests; drawing is on by default.
    void setDrawing(bool drawing) { _drawing = drawing; }
    // Runs frames of 1/60 s until the run has ended and its end has been
    // handed on (finishRun), or maxFrames; onFrame runs after each frame.
    Outcome run(mainSceneLayer* level, int maxFrames, const std::function<void(int frame)>& onFrame = nullptr);

private:
    std::vector<PedalStep> _plan;
    PedalTouches _pedals;
    bool _drawing = true;
};

// A plan that takes level 1 to the finish.
std::vector<PedalStep> levelOnePlan();
