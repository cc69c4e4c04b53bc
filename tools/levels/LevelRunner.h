// Whole runs of a level, headless at the fixed step as fast as the machine
// goes (the scheduler's update alone, no drawing), by the scripted driver
// with a plan or by a scripted player. The level tools and the level tests
// share it; the Director must already have a GL view (the tests' fixture or
// HeadlessGame) and the level pictures on its search path.
//
//     LevelRunner runner;
//     runner.randomSeed = 3;
//     LevelRun run = runner.runLevel(12, levels::levelPlan(12), starFrames(12, 3) + 1);
#pragma once

#include <functional>
#include <vector>

#include "gameplay/ScriptedDriver.h"

class mainSceneLayer;
class ScriptedPlayer;

namespace levelrun {

using Plan = std::vector<PedalStep>;

struct LevelRun {
    bool finished = false;   // passed the finish line
    int frames = 0;          // driver frames run
    int timeValue = 0;       // the clock in tenths of a displayed second
    float maxX = 0.0f;       // furthest the truck got, layer pixels
    float endX = 0.0f;       // where the truck was when the run ended, layer pixels
    int endFrame = 0;        // the frame the run ended or was cut off
    int failReason = -1;     // the game's: 0 fell into a pit, 1 crashed, 2 out of time; -1 none
    int damage = 0;          // the truck's damage at the end
    bool outOfTime = false;  // neither finished nor failed within maxFrames
    bool stoodStill = false; // cut off for standing still 4 s
};

// The last driver frame at which a run of the level still earns the stars
// (1..3): the star time t seconds is a time value of t x 10, 0.15 a frame.
int starFrames(int level, int stars);
// The stars a finished run's time value earns on the level (0 for a failed run).
int starsOf(const LevelRun& run, int level);
// The plan with every pedal change after the first moved by shift frames.
Plan shiftedPlan(const Plan& plan, int shift);

// The runs every kept plan must win with three stars: the pick-ups drawn
// five ways, the input times moved early and late, and the inputs given
// late (a reaction delay of delay frames, see ScriptedDriver).
struct PlanVariant {
    int shift;
    unsigned seed;
    int delay = 0;
};
inline constexpr int kPlanShift = 6; // frames a player's inputs may be off
inline constexpr int kPlanDelay = 6; // a reaction delay of 0.1 s
inline constexpr PlanVariant kPlanVariants[] = {{0, 1}, {0, 2},           {0, 3},          {0, 4},
                                                {0, 5}, {-kPlanShift, 1}, {kPlanShift, 1}, {0, 1, kPlanDelay}};
// The pick-up draws: a draw changes the run a little everywhere (the bodies
// are made in another order), so a plan moved or late is held on each one too.
inline constexpr unsigned kPickUpDraws = 5;

// A slip of the pedal: 0.3 s.
inline constexpr int kSlipFrames = 18;
// The plan with its pedal held at pedal for [from, from + frames): a slip.
Plan withSlip(const Plan& plan, int from, Pedal pedal, int frames = kSlipFrames);
// The careless driver: full throttle, lifting off for a slip every 3 s.
Plan carelessPlan();

// How many runs one slip ends: a 0.3 s lift-off and a 0.3 s touch of the
// brake, each tried every 30 frames of the plan's run of planFrames.
struct SlipCount {
    int runs = 0;
    int ends = 0;
};

// A stretch of road driven at a held speed: from x (layer pixels) on, hold
// this speed (m/s), or full throttle when 0. The air control is on throughout.
struct SpeedZone {
    float x = 0.0f;
    float hold = 0.0f;
};

using Watch = std::function<void(int frame, mainSceneLayer* layer)>;

class LevelRunner {
public:
    // Runs the level's class with the plan for at most maxFrames, with the
    // truck and wheel set asked for; a run that fails, or stands still for
    // 4 s, is cut off at once. delay: the plan's inputs given that many
    // frames late (ScriptedDriver::setReactionDelay).
    LevelRun runLevel(int level, const Plan& plan, int maxFrames, const Watch& watch = nullptr, int delay = 0);

    // The same run driven by a scripted player instead of a plan; alter,
    // when set, may change the player's input of a frame before it is given.
    using Alter = std::function<void(int frame, PedalStep& step)>;
    LevelRun runPlayer(int level, ScriptedPlayer& player, int maxFrames, const Watch& watch = nullptr,
                       const Alter& alter = nullptr);

    // Drives the level by where the truck is: each zone's speed from the
    // frame the truck first reaches its x. The same input keyed to frames,
    // as a plan replays it, goes to framePlan.
    LevelRun runZones(int level, const std::vector<SpeedZone>& zones, int maxFrames, Plan* framePlan,
                      const Watch& watch = nullptr);

    // One slip at a time from the plan (see SlipCount), on the first draw.
    SlipCount slipRuns(int level, const Plan& plan, int planFrames, int maxFrames);

    // Builds the level layers: the level classes unless a tool tries layouts of its own.
    mainSceneLayer* (*levelFactory)(int level) = nullptr;
    // The truck and wheel set runs are driven with (the player's first ones unless set).
    int truckType = 0;
    int wheelSet = 0;
    // Where the pick-ups fall: the level draws them from rand() as it builds.
    unsigned randomSeed = 1;

private:
    LevelRun drive(int level, ScriptedDriver& driver, int maxFrames, const Watch& watch,
                   const std::function<void(mainSceneLayer*)>& ready = nullptr);
};

} // namespace levelrun
