// Whole runs of a level class by the scripted driver, at the fixed step as
// fast as the machine goes (the scheduler's update alone, no drawing): the
// 70-level test and the level tool's plan search share them.
#pragma once

#include <functional>
#include <vector>

#include "gameplay/ScriptedDriver.h"
#include "game/support/LevelSceneFixture.h"

namespace levelscene {

struct LevelRun {
    bool finished = false;   // passed the finish line
    int frames = 0;          // driver frames run
    int timeValue = 0;       // the clock in tenths of a displayed second
    float maxX = 0.0f;       // furthest the truck got, layer pixels
    int endFrame = 0;        // the frame the run ended or was cut off
    int failReason = -1;
    int damage = 0;          // the truck's damage at the end
    bool outOfTime = false;  // neither finished nor failed within maxFrames
};

// The last driver frame at which a run of the level still earns the stars
// (1..3): the star time t seconds is a time value of t x 10, 0.15 a frame.
int starFrames(int level, int stars);
// The plan with every pedal change after the first moved by shift frames.
std::vector<PedalStep> shiftedPlan(const std::vector<PedalStep>& plan, int shift);

// The runs every kept plan must win with three stars: the pick-ups drawn
// five ways, and the input times moved early and late.
struct PlanVariant {
    int shift;
    unsigned seed;
};
inline constexpr PlanVariant kPlanVariants[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {-3, 1}, {3, 1}};

// A slip of the pedal: 0.3 s.
inline constexpr int kSlipFrames = 18;
// The plan with its pedal held at pedal for [from, from + frames): a slip.
std::vector<PedalStep> withSlip(const std::vector<PedalStep>& plan, int from, Pedal pedal, int frames = kSlipFrames);
// The careless driver: full throttle, lifting off for a slip every 3 s.
std::vector<PedalStep> carelessPlan();

// How many runs one slip ends: a 0.3 s lift-off and a 0.3 s touch of the
// brake, each tried every 30 frames of the plan's run of planFrames.
struct SlipCount {
    int runs = 0;
    int ends = 0;
};

// A stretch of road the level tools' driver takes at a held speed: from x
// (layer pixels) on, hold this speed (m/s), or full throttle when 0. The
// air control is on throughout.
struct SpeedZone {
    float x = 0.0f;
    float hold = 0.0f;
};

class LevelRunTest : public LevelSceneTest {
public:
    // Runs the level's class with the plan for at most maxFrames, with the
    // player's first truck and no upgrades; a run that fails, or stands still
    // for 4 s, is cut off at once.
    LevelRun runLevel(int level, const std::vector<PedalStep>& plan, int maxFrames,
                      const std::function<void(int frame, mainSceneLayer* layer)>& watch = nullptr);

    // Drives the level by where the truck is: each zone's speed from the
    // frame the truck first reaches its x. The same input keyed to frames,
    // as a plan replays it, goes to framePlan.
    LevelRun runZones(int level, const std::vector<SpeedZone>& zones, int maxFrames,
                      std::vector<PedalStep>* framePlan,
                      const std::function<void(int frame, mainSceneLayer* layer)>& watch = nullptr);

    // One slip at a time from the plan (see SlipCount), on the first draw.
    SlipCount slipRuns(int level, const std::vector<PedalStep>& plan, int planFrames, int maxFrames);

    // Builds the level layers runLevel drives: the level classes unless a
    // tool tries layouts of its own.
    mainSceneLayer* (*levelFactory)(int level) = nullptr;
    // The truck and wheel set runs are driven with (the player's first ones unless set).
    int truckType = 0;
    int wheelSet = 0;
    // Where the pick-ups fall: the level draws them from rand() as it builds.
    unsigned randomSeed = 1;

private:
    std::function<PedalStep(int frame, mainSceneLayer* layer)> _stepSource;
};

}  // namespace levelscene
