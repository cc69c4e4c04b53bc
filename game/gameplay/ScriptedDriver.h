// ScriptedDriver: plays a level from a plan of pedal and spin changes, one
// Director frame per fixed step, as fast as the machine goes. It drives
// only through what a player's hands reach: in tilt steering the pedals are
// touches on the halves of the GL view and the spin is accelerometer
// samples; in button steering everything is touches on the HUD's buttons.
//
//     ScriptedDriver driver({{0, Pedal::ACCELERATE, Spin::AUTO}, {400, Pedal::NONE, Spin::AUTO}});
//     director->runWithScene(mainSceneLayer::createScene());
//     ScriptedDriver::Outcome out = driver.run(level, 60 * 200);
//
// Spin::AUTO is the driver's own air control: in the air it turns the truck
// towards the slope of the spot its path will land on; on the ground it
// spins against a chassis pitched far enough to go over. Spin::RATE turns
// the truck at the step's own rate, for drivers that decide it themselves
// (ScriptedPlayer).
//
// A test and tool helper, not a game feature: the level layer cannot tell
// its input from a player's.
#pragma once

#include <deque>
#include <functional>
#include <vector>

class mainSceneLayer;
class mainSceneHud;
class SneakyButton;

enum class Pedal { NONE, ACCELERATE, BRAKE };
// NOSE_UP is the "clockwise.png" button (a counter-clockwise turn of a truck
// driving right), NOSE_DOWN the other one.
enum class Spin { NONE, NOSE_UP, NOSE_DOWN, AUTO, RATE };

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

// Fingers on the HUD's four buttons (button steering), each its own touch.
class ButtonTouches {
public:
    ~ButtonTouches() { releaseAll(); }
    void attach(mainSceneHud* hud) { _hud = hud; }
    void set(Pedal pedal, int spin); // spin: +1 nose up, -1 nose down, 0 none
    void releaseAll() { set(Pedal::NONE, 0); }

private:
    void hold(SneakyButton* button, bool& held, bool want, int slot);
    mainSceneHud* _hud = nullptr;
    bool _held[4] = {};
};

struct PedalStep {
    int frame = 0; // driver frames from the start of run()
    Pedal pedal = Pedal::NONE;
    Spin spin = Spin::NONE;
    // When above 0 (m/s), the driver works the pedals itself as a player
    // watching the truck would, to hold about this speed: the accelerator
    // below it, the brake well above it, neither in between.
    float holdSpeed = 0.0f;
    // With Spin::RATE: the turn rate wanted (rad/s, counter-clockwise positive).
    float spinRate = 0.0f;
};

class ScriptedDriver {
public:
    struct Outcome {
        int frames = 0;     // Director frames run
        bool ended = false; // the run ended and was handed to the HUD
        int result = -1;    // GameManager's result (0 passed, 1 failed, 2 passed the last level)
        int failReason = -1;
        int timeValue = 0; // the level layer's time value
        int stars = 0;     // for a passed run
        int runCoins = 0;
    };

    explicit ScriptedDriver(std::vector<PedalStep> plan);

    // The plan's step in force at a driver frame.
    PedalStep stepAt(int frame) const;
    // The step's own pedal at a frame; a step that holds a speed asks for
    // whatever pedalFor says with the truck as it is.
    Pedal pedalAt(int frame) const { return stepAt(frame).pedal; }
    // The pedal a step asks for with the level's truck as it is now.
    static Pedal pedalFor(const PedalStep& step, mainSceneLayer* level);
    // Without drawing a frame is the scheduler's update alone (physics and
    // game logic), for long runs in tests; drawing is on by default.
    void setDrawing(bool drawing) { _drawing = drawing; }
    // Tools that key their input to where the truck is rather than to the
    // frame: when set, asked for the step of every frame in place of the plan.
    void setStepSource(std::function<PedalStep(int frame)> source) { _source = std::move(source); }
    // A player who reacts late: the pedal and spin decided on the truck as
    // it is are given that many frames later (before then, the plan's own
    // pedal and no spin). 0, the default, gives them at once.
    void setReactionDelay(int frames) { _delay = frames; }
    // Runs frames of 1/60 s until the run has ended and its end has been
    // handed on (finishRun), or maxFrames; onFrame runs after each frame.
    Outcome run(mainSceneLayer* level, int maxFrames, const std::function<void(int frame)>& onFrame = nullptr);

    // The turn rate (rad/s, counter-clockwise positive) the air control
    // wants for the level's truck now; 0 when it leaves the truck alone.
    static float autoSpinRate(mainSceneLayer* level);

private:
    // What the hands do in a frame: a pedal, a spin button (+1 nose up, -1
    // nose down) and the device's tilt (0: no sample).
    struct Hands {
        Pedal pedal = Pedal::NONE;
        int held = 0;
        double tilt = 0.0;
    };
    Hands decide(mainSceneLayer* level, const PedalStep& step) const;
    void applyInput(mainSceneLayer* level, const PedalStep& step, bool buttons);

    std::vector<PedalStep> _plan;
    PedalTouches _pedals;
    ButtonTouches _buttons;
    bool _drawing = true;
    std::function<PedalStep(int frame)> _source;
    int _delay = 0;
    std::deque<Hands> _late; // decisions waiting out the reaction delay
};

// A plan of pedals alone that takes level 1 to the finish (one star), for
// whoever drives with the pedals only; the level's kept plan
// (levels::levelPlan(1)) takes three stars with the spin.
std::vector<PedalStep> levelOnePlan();
