/*
 * Drives whole level runs from plans of pedal steps and reports how each ended. The free functions
 * derive plans: moved in time, with one slip put in, or with regular lift-offs. Each run goes
 * through runLevel, which resets the game singletons, builds the scene, lets a ScriptedDriver play
 * it and fills a LevelRun. runZones reaches it with a step source in place of a plan, slipRuns by
 * calling it once per slip. The seed, truck, wheels and level factory are fixture members read at
 * the start of a run, so set them before the call.
 */
#include "LevelRunSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "levels/particleLevels.h"
#include "tern/2d/Scene.h"

namespace levelscene {

namespace {

// Thrown from the frame callback to end a run early.
struct CutOff {};

mainSceneLayer* levelLayerOf(tern::Scene* scene)
{
    for (tern::Node* child : scene->getChildren())
        if (auto* level = dynamic_cast<mainSceneLayer*>(child))
            return level;
    return nullptr;
}

// Moves must be as long as the plan, though its first entry is ignored: the opening step stays
// put. The others stop at frame 1, so steps at 0, 2 and 40 moved by -3 land on 0, 1 and 37.
std::vector<PedalStep> movedPlan(const std::vector<PedalStep>& plan, const std::vector<int>& moves)
{
    std::vector<PedalStep> out = plan;
    for (size_t i = 1; i < out.size(); ++i)
        out[i].frame = std::max(1, out[i].frame + moves[i]);
    // Steps pushed onto the same frame keep their order in the plan.
    std::stable_sort(out.begin(), out.end(), [](const PedalStep& a, const PedalStep& b) { return a.frame < b.frame; });
    return out;
}

}  // namespace

// The largest frame count whose time value is still within the star time; stars counts from 1. A
// star time of 30 gives a limit of 300 and a first guess of about 2000 frames, which the two loops
// then correct against the game's own rounding.
int starFrames(int level, int stars)
{
    const int timeValue = GameManager::getInstance()->getStarTimes(level)[size_t(stars - 1)] * 10;
    int frames = int(std::ceil(timeValue / 0.15));
    while (mainSceneLayer::timeValueOf(frames + 1) <= timeValue)
        ++frames;
    while (frames > 0 && mainSceneLayer::timeValueOf(frames) > timeValue)
        --frames;
    return frames;
}

std::vector<PedalStep> shiftedPlan(const std::vector<PedalStep>& plan, int shift)
{
    return movedPlan(plan, std::vector<int>(plan.size(), shift));
}

// Steps from the slip's start to its end are dropped, since the step read at the end already
// carries their outcome. With from 30 and frames 18, steps at 30 to 48 go and those from 49 on
// stay.
std::vector<PedalStep> withSlip(const std::vector<PedalStep>& plan, int from, Pedal pedal, int frames)
{
    const ScriptedDriver reader(plan);
    const int to = from + frames;
    std::vector<PedalStep> out;
    for (const PedalStep& s : plan)
        if (s.frame < from)
            out.push_back(s);
    out.push_back({from, pedal, reader.stepAt(from).spin});
    out.push_back(reader.stepAt(to));
    for (const PedalStep& s : plan)
        if (s.frame > to)
            out.push_back(s);
    return out;
}

std::vector<PedalStep> carelessPlan()
{
    std::vector<PedalStep> plan;
    for (int f = 0; f < 60 * 170; f += 180)
        plan.insert(plan.end(), {{f, Pedal::ACCELERATE}, {f + 180 - kSlipFrames, Pedal::NONE}});
    return plan;
}

// Counts two runs per slip start, and as ends those that did not finish. An empty plan gives no
// runs; randomSeed is left at 1.
SlipCount LevelRunTest::slipRuns(int level, const std::vector<PedalStep>& plan, int planFrames, int maxFrames)
{
    constexpr int kSlipEvery = 30;    // frames between the slips tried
    SlipCount count;
    randomSeed = 1;
    for (int from = kSlipEvery; !plan.empty() && from + kSlipFrames < planFrames; from += kSlipEvery) {
        for (Pedal slip : {Pedal::NONE, Pedal::BRAKE}) {
            ++count.runs;
            count.ends += !runLevel(level, withSlip(plan, from, slip, kSlipFrames), maxFrames).finished;
        }
    }
    return count;
}

LevelRun LevelRunTest::runZones(int level, const std::vector<SpeedZone>& zones, int maxFrames,
                                std::vector<PedalStep>* framePlan,
                                const std::function<void(int frame, mainSceneLayer* layer)>& watch)
{
    framePlan->clear();
    size_t next = 0;
    _stepSource = [&](int frame, mainSceneLayer* layer) {
        const float x = layer->getTruck() ? layer->getTruck()->getPositionX() : 0.0f;
        // Zones must be in order of x, as only the next one is compared. The first applies at
        // once, wherever the truck is.
        while (next < zones.size() && (x >= zones[next].x || next == 0)) {
            const float hold = zones[next++].hold;
            if (framePlan->empty() || framePlan->back().holdSpeed != hold)
                framePlan->push_back({frame, Pedal::ACCELERATE, Spin::AUTO, hold});
        }
        return framePlan->empty() ? PedalStep{frame, Pedal::ACCELERATE, Spin::AUTO} : framePlan->back();
    };
    LevelRun run = runLevel(level, {}, maxFrames, watch);
    // The lambda holds references to this call's locals, so it must not outlive it.
    _stepSource = nullptr;
    return run;
}

LevelRun LevelRunTest::runLevel(int level, const std::vector<PedalStep>& plan, int maxFrames,
                                const std::function<void(int frame, mainSceneLayer* layer)>& watch)
{
    // Every run starts from the same state: the pick-ups draw from rand().
    std::srand(randomSeed);
    GameManager* game = GameManager::getInstance();
    game->level = level;
    game->result = 0;
    game->failReason = 0;
    GameState* state = GameState::getInstance();
    state->reset();
    state->selectedTruck = truckType;
    state->selectedWheel = wheelSet;
    mainSceneLayer::setLevelFactory(levelFactory ? levelFactory : levels::createLevelLayer);
    tern::Scene* scene = mainSceneLayer::createScene();
    LevelRun run;
    if (!scene)
        return run;
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // The scene enters at the end of the first frame; its timers start on
    // the second and first fire on the third.
    for (int i = 0; i < 3; ++i)
        director->mainLoop(1.0f / 60.0f);
    mainSceneLayer* layer = levelLayerOf(scene);
    if (!layer)
        return run;

    ScriptedDriver driver(plan);
    driver.setDrawing(false);
    if (_stepSource)
        driver.setStepSource([&](int frame) { return _stepSource(frame, layer); });
    int stillSince = 0;
    float stillX = 0.0f;
    try {
        ScriptedDriver::Outcome out = driver.run(layer, maxFrames, [&](int frame) {
            run.endFrame = frame;
            if (watch)
                watch(frame, layer);
            const float x = layer->getTruck() ? layer->getTruck()->getPositionX() : 0.0f;
            run.maxX = std::max(run.maxX, x);
            if (layer->isRunOver() && game->result == 1)
                throw CutOff{};
            // Movement either way by more than 20 restarts the count. A truck last moved on at
            // frame 100 is cut off at frame 341, unless the run is already over.
            if (std::fabs(x - stillX) > 20.0f) {
                stillX = x;
                stillSince = frame;
            } else if (frame - stillSince > 240 && !layer->isRunOver()) {
                throw CutOff{};
            }
        });
        run.frames = out.frames;
        run.finished = out.ended && out.result != 1;
        run.timeValue = out.timeValue;
        run.failReason = out.failReason;
        run.outOfTime = !out.ended;
    } catch (const CutOff&) {
        run.frames = run.endFrame + 1;
        run.timeValue = layer->getTimeValue();
        // A reason of -1 marks a run stopped for standing still, not failed by the game.
        run.failReason = game->result == 1 ? game->failReason : -1;
    }
    run.damage = layer->getDamage();
    if (run.finished)
        run.maxX = layer->getLevelEnd();
    return run;
}

}  // namespace levelscene
