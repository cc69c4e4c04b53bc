/*
 * Plays whole levels frame by frame and reports how each run ended, with helpers that build and
 * vary the plans. runLevel, runZones and runPlayer differ only in where the driver's steps come
 * from; all three hand over to drive, which resets the game, builds the scene and watches for an
 * early end. The runner's seed, truck, wheel set and factory are read at the start of each drive,
 * so they have to be set before the call.
 */
#include "LevelRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/ScriptedPlayer.h"
#include "gameplay/Truck.h"
#include "levels/particleLevels.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"

namespace levelrun {

namespace {

// Thrown from the frame callback to end a run early.
struct CutOff {};

// Looks at the scene's direct children only; null when none of them is a level layer.
mainSceneLayer* levelLayerOf(tern::Scene* scene)
{
    for (tern::Node* child : scene->getChildren())
        if (auto* level = dynamic_cast<mainSceneLayer*>(child)) return level;
    return nullptr;
}

// Moves each step by its own entry, so moves needs one entry per step. The first step stays put,
// and the others are held at frame 1 or later: a step at frame 4 moved by -6 lands on 1. The sort
// restores frame order and, being stable, keeps steps that land on the same frame in their old
// order.
Plan movedPlan(const Plan& plan, const std::vector<int>& moves)
{
    Plan out = plan;
    for (size_t i = 1; i < out.size(); ++i)
        out[i].frame = std::max(1, out[i].frame + moves[i]);
    std::stable_sort(out.begin(), out.end(), [](const PedalStep& a, const PedalStep& b) { return a.frame < b.frame; });
    return out;
}

} // namespace

int starFrames(int level, int stars)
{
    // A star time of 30 s gives a time value of 300 and a first guess of about 2000 frames. The
    // two loops then correct the guess against the game's own rounding, up and then down, to the
    // last frame still within the limit.
    const int timeValue = GameManager::getInstance()->getStarTimes(level)[size_t(stars - 1)] * 10;
    int frames = int(std::ceil(timeValue / 0.15));
    while (mainSceneLayer::timeValueOf(frames + 1) <= timeValue)
        ++frames;
    while (frames > 0 && mainSceneLayer::timeValueOf(frames) > timeValue)
        --frames;
    return frames;
}

int starsOf(const LevelRun& run, int level)
{
    return run.finished ? GameManager::getInstance()->getStars(run.timeValue, level) : 0;
}

Plan shiftedPlan(const Plan& plan, int shift) { return movedPlan(plan, std::vector<int>(plan.size(), shift)); }

// The spin in force at the start is kept, so only the pedal slips. With from 30 and 18 frames, the
// plan's steps from 30 through 48 are left out; the slip starts at 30, and the step the reader
// gives for 48 brings back the planned input.
Plan withSlip(const Plan& plan, int from, Pedal pedal, int frames)
{
    const ScriptedDriver reader(plan);
    const int to = from + frames;
    Plan out;
    for (const PedalStep& s : plan)
        if (s.frame < from) out.push_back(s);
    out.push_back({from, pedal, reader.stepAt(from).spin});
    out.push_back(reader.stepAt(to));
    for (const PedalStep& s : plan)
        if (s.frame > to) out.push_back(s);
    return out;
}

Plan carelessPlan()
{
    Plan plan;
    // Each round of 180 frames accelerates for 162 and lifts off for 18; the rounds start within
    // the first 170 s.
    for (int f = 0; f < 60 * 170; f += 180)
        plan.insert(plan.end(), {{f, Pedal::ACCELERATE}, {f + 180 - kSlipFrames, Pedal::NONE}});
    return plan;
}

SlipCount LevelRunner::slipRuns(int level, const Plan& plan, int planFrames, int maxFrames)
{
    constexpr int kSlipEvery = 30; // frames between the slips tried
    SlipCount count;
    randomSeed = 1;
    // A slip must end before the plan's run does: with planFrames 100, slips start at 30 and 60,
    // which makes 4 runs. An empty plan makes none. Running out of frames counts as an end too,
    // and randomSeed is left at 1.
    for (int from = kSlipEvery; !plan.empty() && from + kSlipFrames < planFrames; from += kSlipEvery) {
        for (Pedal slip : {Pedal::NONE, Pedal::BRAKE}) {
            ++count.runs;
            count.ends += !runLevel(level, withSlip(plan, from, slip, kSlipFrames), maxFrames).finished;
        }
    }
    return count;
}

LevelRun LevelRunner::runZones(int level, const std::vector<SpeedZone>& zones, int maxFrames, Plan* framePlan,
                               const Watch& watch)
{
    framePlan->clear();
    size_t next = 0;
    ScriptedDriver driver({});
    mainSceneLayer* layer = nullptr;
    // layer is captured by reference because it is still null here; drive fills it in through the
    // ready callback before the driver runs.
    driver.setStepSource([&](int frame) {
        const float x = layer->getTruck() ? layer->getTruck()->getPositionX() : 0.0f;
        // The first zone applies at once, wherever the truck is. The loop lets a fast truck pass
        // several zones in one frame, and a zone with the same hold as the last adds no step.
        while (next < zones.size() && (x >= zones[next].x || next == 0)) {
            const float hold = zones[next++].hold;
            if (framePlan->empty() || framePlan->back().holdSpeed != hold)
                framePlan->push_back({frame, Pedal::ACCELERATE, Spin::AUTO, hold});
        }
        return framePlan->empty() ? PedalStep{frame, Pedal::ACCELERATE, Spin::AUTO} : framePlan->back();
    });
    return drive(level, driver, maxFrames, watch, [&](mainSceneLayer* l) { layer = l; });
}

LevelRun LevelRunner::runLevel(int level, const Plan& plan, int maxFrames, const Watch& watch, int delay)
{
    ScriptedDriver driver(plan);
    driver.setReactionDelay(delay);
    return drive(level, driver, maxFrames, watch);
}

LevelRun LevelRunner::runPlayer(int level, ScriptedPlayer& player, int maxFrames, const Watch& watch,
                                const Alter& alter)
{
    ScriptedDriver driver({});
    mainSceneLayer* layer = nullptr;
    driver.setStepSource([&](int frame) {
        // The player chooses first and alter then edits the result, so the driver gets the altered
        // step.
        PedalStep step = player.step(frame, layer);
        if (alter) alter(frame, step);
        return step;
    });
    return drive(level, driver, maxFrames, watch, [&](mainSceneLayer* l) {
        layer = l;
        player.begin(l);
    });
}

LevelRun LevelRunner::drive(int level, ScriptedDriver& driver, int maxFrames, const Watch& watch,
                            const std::function<void(mainSceneLayer*)>& ready)
{
    // Every run starts from the same state: the pick-ups draw from rand().
    std::srand(randomSeed);
    GameManager* game = GameManager::getInstance();
    game->level = level;
    game->result = 0;
    game->failReason = 0;
    GameState* state = GameState::getInstance();
    state->reset();
    // Set after the reset, which therefore cannot undo them.
    state->selectedTruck = truckType;
    state->selectedWheel = wheelSet;
    mainSceneLayer::setLevelFactory(levelFactory ? levelFactory : levels::createLevelLayer);
    tern::Scene* scene = mainSceneLayer::createScene();
    LevelRun run;
    if (!scene) return run;
    tern::Director* director = tern::Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // The scene enters at the end of the first frame; its timers start on
    // the second and first fire on the third.
    for (int i = 0; i < 3; ++i)
        director->mainLoop(1.0f / 60.0f);
    mainSceneLayer* layer = levelLayerOf(scene);
    if (!layer) return run;
    if (ready) ready(layer);

    driver.setDrawing(false);
    int stillSince = 0;
    float stillX = 0.0f;
    try {
        ScriptedDriver::Outcome out = driver.run(layer, maxFrames, [&](int frame) {
            run.endFrame = frame;
            if (watch) watch(frame, layer);
            const float x = layer->getTruck() ? layer->getTruck()->getPositionX() : 0.0f;
            run.maxX = std::max(run.maxX, x);
            run.endX = x;
            if (layer->isRunOver() && game->result == 1) throw CutOff{};
            // Standing still means staying within 20 pixels of the last marked spot, so slow
            // creeping or rocking counts too. With the mark set at frame 100, the run is cut at
            // frame 341.
            if (std::fabs(x - stillX) > 20.0f) {
                stillX = x;
                stillSince = frame;
            } else if (frame - stillSince > 240 && !layer->isRunOver()) {
                run.stoodStill = true;
                throw CutOff{};
            }
        });
        run.frames = out.frames;
        run.finished = out.ended && out.result != 1;
        run.timeValue = out.timeValue;
        run.failReason = out.failReason;
        run.outOfTime = !out.ended;
    } catch (const CutOff&) {
        // The throw loses the driver's outcome, so the results are read from the layer and the
        // game instead. finished and outOfTime stay false, and a standstill keeps the fail reason
        // -1.
        run.frames = run.endFrame + 1;
        run.timeValue = layer->getTimeValue();
        run.failReason = game->result == 1 ? game->failReason : -1;
    }
    run.damage = layer->getDamage();
    if (run.finished) run.maxX = layer->getLevelEnd();
    return run;
}

} // namespace levelrun
