// The level tool's search for plans of the scripted driver: for each level a
// plan that finishes within a star time (three stars unless asked otherwise)
// and still finishes with its pedal changes moved by a few frames. Not part of
// the suite; the tool runs it:
//
//     TERN_PLAN_LEVELS=2-10 TERN_PLAN_OUT=game/levels/plans [TERN_PLAN_STARS=1..3]
//         [TERN_PLAN_SECONDS=300] build/rel/tests/tern_game_tests
//         --gtest_also_run_disabled_tests --gtest_filter='PlanSearch.*FindPlans'
//
// (tools/levelgen/search_plans.sh runs it over every level in a few processes.)
// Every trial plan is run as it is, with its pedal changes moved by -3 and
// +3 frames, and with the pick-ups drawn four other ways, and the weakest of
// the runs counts. The search first climbs
// from the kept plan (or full throttle) by random changes near where the run
// went wrong; failing that, it grows a plan a step of kStep frames at a time,
// each pedal tried for the step and followed by full throttle for a
// look-ahead, stepping back to the next-best pedal of an earlier step when
// every pedal leads into a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LevelRunSupport.h"
#include "gameplay/GameManager.h"
#include "gameplay/Truck.h"
#include "levels/LevelData.h"
#include "tern/base/FileUtils.h"

namespace levelscene {
namespace {

using Plan = std::vector<PedalStep>;

// Moves of the pedal times a plan must survive.
constexpr int kShift = 3;
// The runs a trial plan must finish: as it is, with its pedal times moved,
// and with the pick-ups drawn elsewhere.
constexpr PlanVariant kVariants[] = {{0, 1}, {-kShift, 1}, {kShift, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
constexpr int kStep = 15;        // frames per step of the plan
constexpr int kLookAhead = 150;  // frames of full throttle after a trial step
constexpr int kBackTrack = 12;   // steps the search may go back
constexpr int kMargin = 30;      // frames a trial has to stay whole after its step

class PlanSearch : public LevelRunTest {};

char pedalLetter(Pedal p)
{
    return p == Pedal::ACCELERATE ? 'A' : p == Pedal::BRAKE ? 'B' : 'N';
}

// The spin of the steps a search adds: TERN_PLAN_SPIN=auto hands the air to
// the driver's own control.
Spin gSpin = Spin::NONE;

const char* spinWord(Spin s)
{
    return s == Spin::AUTO ? "auto" : s == Spin::NOSE_UP ? "up" : s == Spin::NOSE_DOWN ? "down" : "-";
}

Spin spinOf(const std::string& word)
{
    return word == "auto" ? Spin::AUTO : word == "up" ? Spin::NOSE_UP : word == "down" ? Spin::NOSE_DOWN : Spin::NONE;
}

// A plan from one pedal per step, then full throttle, without repeats.
Plan planOf(const std::vector<Pedal>& steps)
{
    Plan plan;
    for (size_t i = 0; i <= steps.size(); ++i) {
        const Pedal p = i < steps.size() ? steps[i] : Pedal::ACCELERATE;
        if (plan.empty() || plan.back().pedal != p)
            plan.push_back({int(i) * kStep, p, gSpin});
    }
    return plan;
}

class Searcher {
public:
    Searcher(PlanSearch* test, int level, int target) : _test(test), _level(level), _target(target) {}

    // A finish beats any run still going at the end of its look-ahead, which
    // beats any crash; then sooner, further, later.
    static double value(const LevelRun& r)
    {
        if (r.finished)
            return 1e9 - r.frames;
        // Damage adds up over the run: a point of it weighs 10 pixels.
        if (r.outOfTime)
            return 1e8 + r.maxX - 10.0 * r.damage;
        return r.endFrame * 100.0 + r.maxX * 0.001;
    }

    // The weakest of the plan's runs (kVariants).
    double trial(const Plan& plan, int frames, LevelRun* nominal)
    {
        double worst = 1e18;
        for (const PlanVariant& variant : kVariants) {
            _test->randomSeed = variant.seed;
            const LevelRun r =
                _test->runLevel(_level, variant.shift ? shiftedPlan(plan, variant.shift) : plan, frames);
            _test->randomSeed = 1;
            ++runs;
            if (variant.shift == 0 && variant.seed == 1)
                *nominal = r;
            worst = std::min(worst, value(r));
            if (!r.finished && !r.outOfTime)
                break;   // a crash already: the others cannot make it worse enough to matter
        }
        return worst;
    }

    bool search(double seconds, Plan* best, LevelRun* bestRun)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        // The trials of each prefix of steps, best first, and how many of
        // them the search has given up on.
        struct Choice {
            struct Trial {
                double value;
                Pedal pedal;
                bool viable;   // still going at the end of its step and a while after
            };
            std::vector<Trial> ranked;
            size_t taken = 0;
        };
        std::map<std::string, Choice> tried;
        auto key = [](const std::vector<Pedal>& steps) {
            std::string k;
            for (Pedal p : steps)
                k += pedalLetter(p);
            return k;
        };
        std::vector<Pedal> steps;
        size_t frontier = 0;
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds &&
               int(steps.size()) * kStep <= _target) {
            const std::string prefix = key(steps);
            auto found = tried.find(prefix);
            if (found == tried.end()) {
                Choice choice;
                const int horizon = std::min((int(steps.size()) + 1) * kStep + kLookAhead, _target + 1);
                for (Pedal p : {Pedal::ACCELERATE, Pedal::NONE, Pedal::BRAKE}) {
                    steps.push_back(p);
                    LevelRun run;
                    const double v = trial(planOf(steps), horizon, &run);
                    if (run.finished && v >= 1e9 - _target) {
                        *best = planOf(steps);
                        *bestRun = run;
                        return true;
                    }
                    steps.pop_back();
                    const int stepEnd = int(steps.size() + 1) * kStep;
                    choice.ranked.push_back({v, p, v >= 1e8 || v >= (stepEnd + kMargin) * 100.0});
                }
                std::stable_sort(choice.ranked.begin(), choice.ranked.end(),
                                 [](const auto& x, const auto& y) { return x.value > y.value; });
                found = tried.emplace(prefix, choice).first;
            }
            Choice& here = found->second;
            if (here.taken < here.ranked.size() && here.ranked[here.taken].viable) {
                steps.push_back(here.ranked[here.taken].pedal);
                frontier = std::max(frontier, steps.size());
                continue;
            }
            // Every pedal left here crashes: give up this step's pedal at the
            // latest step within reach that has another one to try.
            bool moved = false;
            const std::vector<Pedal> stuckAt = steps;
            while (!steps.empty() && steps.size() + kBackTrack > frontier) {
                steps.pop_back();
                Choice& back = tried[key(steps)];
                if (++back.taken < back.ranked.size()) {
                    moved = true;
                    break;
                }
            }
            if (!moved) {
                // Nothing within reach: go on with this step's best crash.
                steps = stuckAt;
                steps.push_back(here.ranked[0].pedal);
                frontier = steps.size() + kBackTrack;
            }
        }
        *best = planOf(steps);
        *bestRun = _test->runLevel(_level, *best, _target + 1);
        return false;
    }

    // From a kept plan, or full throttle: random changes to the plan, kept
    // when the weakest of its runs (kVariants) gets better. A crash gets a
    // pedal window (lift off or brake) shortly before it; a finish gets its windows moved, shortened, dropped.
    bool climb(double seconds, Plan* best, LevelRun* bestRun)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        // TERN_PLAN_RNG starts the random changes elsewhere (for searches side by side).
        const char* rngEnv = std::getenv("TERN_PLAN_RNG");
        std::mt19937 rng(unsigned(_level) * 7919u + unsigned(rngEnv ? std::atoi(rngEnv) : 0));
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, std::max(lo, hi))(rng); };
        auto evaluate = [&](const Plan& plan, LevelRun* guide) {
            double worst = 1e18;
            for (const PlanVariant& variant : kVariants) {
                _test->randomSeed = variant.seed;
                const LevelRun r =
                    _test->runLevel(_level, variant.shift ? shiftedPlan(plan, variant.shift) : plan, _target + 1);
                _test->randomSeed = 1;
                ++runs;
                const double v = r.finished ? 1e9 - r.frames : r.maxX;
                if (v < worst) {
                    worst = v;
                    *guide = r;
                }
                if (!r.finished)
                    break;
            }
            return worst;
        };
        if (best->empty())
            *best = {{0, Pedal::ACCELERATE, gSpin}};
        LevelRun guide;
        double bestValue = evaluate(*best, &guide);
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            if (bestValue >= 1e9 - _target + 20)
                break;
            Plan candidate = *best;
            // A run that finishes too slowly gets new windows anywhere along it
            // too: lifting off before a jump can land the truck where it keeps its speed.
            const int kind = guide.finished || guide.outOfTime ? pick(0, 4) : pick(0, 4) == 0 ? pick(1, 4) : 0;
            if (kind == 0 || candidate.size() < 2) {
                const bool anywhere = guide.finished || guide.outOfTime;
                const int from = anywhere ? pick(1, std::max(1, guide.endFrame - 20))
                                          : pick(std::max(1, guide.endFrame - 320), std::max(1, guide.endFrame - 5));
                const int to = from + pick(4, 70);
                const Pedal pedal = pick(0, 9) < 6 ? Pedal::NONE : Pedal::BRAKE;
                Pedal after = Pedal::NONE;
                for (const PedalStep& st : candidate)
                    if (st.frame <= to)
                        after = st.pedal;
                Plan out;
                for (const PedalStep& st : candidate)
                    if (st.frame < from || st.frame > to)
                        out.push_back(st);
                out.push_back({from, pedal, gSpin});
                out.push_back({to, after, gSpin});
                candidate = out;
            } else {
                const size_t i = size_t(pick(1, int(candidate.size()) - 1));
                if (kind == 1) {
                    candidate[i].frame = std::max(1, candidate[i].frame + pick(-25, 25));
                } else if (kind == 2) {
                    const int d = pick(-20, 20);
                    candidate[i].frame = std::max(1, candidate[i].frame + d);
                    if (i + 1 < candidate.size())
                        candidate[i + 1].frame = std::max(1, candidate[i + 1].frame + d);
                } else if (kind == 3) {
                    candidate.erase(candidate.begin() + long(i));
                } else if (candidate[i].pedal != Pedal::ACCELERATE) {
                    candidate[i].pedal = candidate[i].pedal == Pedal::NONE ? Pedal::BRAKE : Pedal::NONE;
                }
            }
            candidate = tidy(candidate);
            LevelRun g;
            const double v = evaluate(candidate, &g);
            if (v > bestValue || (v == bestValue && candidate.size() < best->size())) {
                *best = candidate;
                bestValue = v;
                guide = g;
            }
        }
        *bestRun = _test->runLevel(_level, *best, _target + 1);
        return bestValue >= 1e9 - _target;
    }

    // Sorted, one step per frame, no repeats, full throttle from frame 0 on.
    static Plan tidy(Plan plan)
    {
        std::stable_sort(plan.begin(), plan.end(), [](const PedalStep& a, const PedalStep& b) { return a.frame < b.frame; });
        Plan out;
        for (const PedalStep& st : plan) {
            if (!out.empty() && out.back().frame == st.frame)
                out.back() = st;
            else
                out.push_back(st);
        }
        Plan clean;
        for (const PedalStep& st : out)
            if (clean.empty() || clean.back().pedal != st.pedal || clean.back().spin != st.spin)
                clean.push_back(st);
        if (clean.empty() || clean.front().frame != 0)
            clean.insert(clean.begin(), {0, Pedal::ACCELERATE, gSpin});
        return clean;
    }

    int runs = 0;

private:
    PlanSearch* _test;
    int _level;
    int _target;
};

Plan readPlan(const std::string& path)
{
    Plan plan;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        int frame = 0;
        char letter = 'A';
        char spin[16] = "-";
        float hold = 0.0f;
        // 'frame pedal [spin]', or 'frame H spin speed' for a held speed.
        if (std::sscanf(line.c_str(), "%d %c %15s %f", &frame, &letter, spin, &hold) >= 2)
            plan.push_back({frame, letter == 'A' ? Pedal::ACCELERATE : letter == 'B' ? Pedal::BRAKE : Pedal::NONE,
                            spinOf(spin), letter == 'H' ? hold : 0.0f});
    }
    return plan;
}

// TERN_PLAN_GEAR=truck,wheels drives with that truck and wheel set (with
// the game's own pictures of them) in place of the player's first ones.
void useGearOf(LevelRunTest* test)
{
    const char* gear = std::getenv("TERN_PLAN_GEAR");
    if (!gear)
        return;
    std::sscanf(gear, "%d,%d", &test->truckType, &test->wheelSet);
    const char* resources = std::getenv("TERN_RESOURCES");
    auto* files = tern::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.push_back(std::string(resources ? resources : "resources") + "/ipad");
    files->setSearchPaths(paths);
}

TEST_F(PlanSearch, DISABLED_FindPlans)
{
    useGearOf(this);
    if (const char* spin = std::getenv("TERN_PLAN_SPIN"))
        gSpin = spinOf(spin);
    const char* levelsEnv = std::getenv("TERN_PLAN_LEVELS");
    const char* outEnv = std::getenv("TERN_PLAN_OUT");
    const char* secondsEnv = std::getenv("TERN_PLAN_SECONDS");
    ASSERT_TRUE(levelsEnv && outEnv) << "set TERN_PLAN_LEVELS (e.g. 2-10 or 5) and TERN_PLAN_OUT";
    int first = 0, last = 0;
    if (std::sscanf(levelsEnv, "%d-%d", &first, &last) < 2)
        last = first;
    const double seconds = secondsEnv ? std::atof(secondsEnv) : 300.0;
    // The stars the plans aim for (3 unless set).
    const char* starsEnv = std::getenv("TERN_PLAN_STARS");
    const int stars = starsEnv ? std::clamp(std::atoi(starsEnv), 1, 3) : 3;
    for (int level = first; level <= last; ++level) {
        char path[512];
        std::snprintf(path, sizeof path, "%s/level%02d.plan", outEnv, level);
        // The kept plan (or a failed one) is where the climb starts.
        Plan plan = readPlan(path);
        if (plan.empty())
            plan = readPlan(std::string(path) + ".failed");
        Searcher searcher(this, level, starFrames(level, stars));
        LevelRun run;
        bool found = searcher.climb(seconds * 0.7, &plan, &run);
        if (!found) {
            Plan grown;
            LevelRun grownRun;
            if (searcher.search(seconds * 0.3, &grown, &grownRun)) {
                plan = grown;
                run = grownRun;
                found = true;
            }
        }
        std::printf("level %d: %s after %d runs, frames %d of %d, time value %d, got to x %.0f (frame %d, reason %d, damage %d)\n", level,
                    found ? "found" : "NOT FOUND", searcher.runs, run.frames, starFrames(level, stars), run.timeValue,
                    run.maxX, run.endFrame, run.failReason, run.damage);
        std::fflush(stdout);
        if (found)
            std::remove((std::string(path) + ".failed").c_str());
        std::ofstream out(std::string(path) + (found ? "" : ".failed"));
        out << "# level " << level << ": time value " << run.timeValue << " (" << stars << " stars up to "
            << GameManager::getInstance()->getStarTimes(level)[size_t(stars - 1)] * 10
            << "); finishes with its changes moved by +-" << kShift
            << " frames and with the pick-ups drawn four other ways\n";
        for (const PedalStep& s : plan)
            out << s.frame << ' ' << pedalLetter(s.pedal) << (s.spin == Spin::NONE ? "" : " ")
                << (s.spin == Spin::NONE ? "" : spinWord(s.spin)) << '\n';
    }
}


// The level of TERN_PLAN_LEVELS and its plan kept in TERN_PLAN_OUT (or the
// search's failed best), for the tools that replay one; false without them.
bool keptPlanOf(int* level, Plan* plan)
{
    const char* levelsEnv = std::getenv("TERN_PLAN_LEVELS");
    const char* outEnv = std::getenv("TERN_PLAN_OUT");
    if (!levelsEnv || !outEnv)
        return false;
    *level = std::atoi(levelsEnv);
    char path[512];
    std::snprintf(path, sizeof path, "%s/level%02d.plan", outEnv, *level);
    *plan = readPlan(path);
    if (plan->empty())
        *plan = readPlan(std::string(path) + ".failed");
    return true;
}

// Runs a kept plan a few times in a row: every run has to come out the same.
TEST_F(PlanSearch, DISABLED_Repeat)
{
    int level = 0;
    Plan plan;
    ASSERT_TRUE(keptPlanOf(&level, &plan)) << "set TERN_PLAN_LEVELS and TERN_PLAN_OUT";
    for (int i = 0; i < 4; ++i) {
        const LevelRun run = runLevel(level, plan, 6000);
        std::printf("level %d run %d: finished %d frames %d time %d x %.3f\n", level, i, run.finished, run.frames,
                    run.timeValue, run.maxX);
    }
}


// A run's watcher that prints the truck's place, turn, speed and damage every
// tenth frame and every frame the damage rises.
std::function<void(int, mainSceneLayer*)> courseTracer()
{
    return [lastDamage = 0](int frame, mainSceneLayer* layer) mutable {
        Truck* truck = layer->getTruck();
        if (!truck)
            return;
        const int damage = layer->getDamage();
        if (frame % 10 == 0 || damage != lastDamage) {
            const b2Vec2 v = truck->body ? truck->body->GetLinearVelocity() : b2Vec2(0, 0);
            std::printf("frame %4d x %7.0f y %6.0f rot %6.0f v %5.1f,%5.1f damage %d\n", frame,
                        truck->getPositionX(), truck->getPositionY(), truck->getRotation(), v.x, v.y, damage);
        }
        lastDamage = damage;
    };
}

// The course of one run of a kept plan (or full throttle) for the level tool:
// every tenth frame, and every frame the damage rises, the truck's place,
// turn, speed and damage.
//
//     TERN_PLAN_LEVELS=7 TERN_PLAN_OUT=game/levels/plans build/rel/tests/tern_game_tests
//         --gtest_also_run_disabled_tests --gtest_filter='PlanSearch.DISABLED_Trace'
TEST_F(PlanSearch, DISABLED_Trace)
{
    int level = 0;
    Plan plan;
    ASSERT_TRUE(keptPlanOf(&level, &plan)) << "set TERN_PLAN_LEVELS and TERN_PLAN_OUT";
    if (plan.empty())
        plan = {{0, Pedal::ACCELERATE}};
    useGearOf(this);
    if (const char* seed = std::getenv("TERN_PLAN_SEED"))
        randomSeed = unsigned(std::atoi(seed));
    const LevelRun run = runLevel(level, plan, 6000, courseTracer());
    std::printf("level %d: finished %d frames %d time value %d x %.0f reason %d damage %d\n", level, run.finished,
                run.frames, run.timeValue, run.maxX, run.failReason, run.damage);
}


// Layouts the level tool is choosing between, read from the file it writes:
//
//     layout <level> <attempt>
//     module <segment> <offset y> <count> <x> <y> ... (units of 1/640 m)
//     end
struct TrialModule {
    int segment = 1;
    float offsetY = 0.0f;
    std::vector<tern::Vec2> points;
};

struct TrialLayout {
    int level = 0;
    int attempt = 0;
    std::vector<TrialModule> modules;
    std::vector<SpeedZone> zones;   // where the driver holds a slow speed
};

std::vector<TrialLayout> readLayouts(const std::string& path)
{
    std::vector<TrialLayout> out;
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        if (word == "layout") {
            out.emplace_back();
            in >> out.back().level >> out.back().attempt;
        } else if (word == "module" && !out.empty()) {
            TrialModule m;
            int count = 0;
            in >> m.segment >> m.offsetY >> count;
            for (int i = 0; i < count; ++i) {
                long x = 0, y = 0;
                in >> x >> y;
                m.points.push_back({float(double(x) / 640.0), float(double(y) / 640.0)});
            }
            out.back().modules.push_back(std::move(m));
        } else if (word == "zone" && !out.empty()) {
            SpeedZone z;
            in >> z.x >> z.hold;
            out.back().zones.push_back(z);
        }
    }
    return out;
}

const TrialLayout* s_trial = nullptr;

// A level class built from a trial layout: the level's own terrain, the
// layout's modules, added as the level classes add theirs.
class TrialLevel : public mainSceneLayer {
public:
    static mainSceneLayer* create(int)
    {
        auto* level = new TrialLevel();
        if (!level->tern::Layer::init()) {
            delete level;
            return nullptr;
        }
        level->autorelease();
        return level;
    }
    void createlevel() override
    {
        const levels::Terrain terrain = levels::levelData(s_trial->level)->terrain;
        for (int k = 0; k < levels::kSegmentCount; ++k) {
            const levels::TerrainSegmentData& segment = levels::terrainSegments(terrain)[k];
            std::vector<tern::Vec2> points(segment.points, segment.points + segment.count);
            addTerrainSegment(points.data(), int(points.size()), levels::terrainBox(terrain));
        }
    }
    void createmodules() override
    {
        const levels::Terrain terrain = levels::levelData(s_trial->level)->terrain;
        for (const TrialModule& m : s_trial->modules)
            addModule(m.points.data(), int(m.points.size()), levels::terrainBox(terrain), levels::kModuleTextureIndex,
                      tern::Vec2(2000.0f * float(m.segment - 1), m.offsetY));
    }
};

// Drives each layout of TERN_LAYOUTS three ways and says how each run went:
// full throttle alone with the pick-ups drawn five ways, the careless driver (full throttle lifting off for
// 0.3 s every 3 s), then full throttle with the driver's air control with
// the pick-ups drawn five ways (bodies in the world: where they lie moves the
// truck's course by rounding), stopping at its first run that does not finish.
TEST_F(PlanSearch, DISABLED_TryLayouts)
{
    const char* file = std::getenv("TERN_LAYOUTS");
    ASSERT_TRUE(file);
    const std::vector<TrialLayout> layouts = readLayouts(file);
    constexpr Pedal A = Pedal::ACCELERATE;
    struct Trial {
        unsigned seed;
        Plan plan;
        bool mustFinish;
    };
    const Plan careless = carelessPlan();
    const Plan air = {{0, A, Spin::AUTO}};
    const Plan throttle = {{0, A}};
    const std::vector<Trial> trials = {
        {1, throttle, false}, {2, throttle, false}, {3, throttle, false}, {4, throttle, false},
        {5, throttle, false}, {1, careless, false}, {1, air, true},       {2, air, true},
        {3, air, true},       {4, air, true},       {5, air, true},
    };
    constexpr size_t kFirstDriverRun = 6;   // after full throttle's five and the careless driver's
    levelFactory = &TrialLevel::create;
    for (const TrialLayout& layout : layouts) {
        s_trial = &layout;
        // Written in one go: the game logs to the same stream while it runs.
        std::string line = "layout " + std::to_string(layout.level) + " " + std::to_string(layout.attempt) + ":";
        auto note = [&](const LevelRun& run) {
            line += " " + std::to_string(int(run.finished)) + " " + std::to_string(run.timeValue) + " " +
                    std::to_string(int(run.maxX)) + " " + std::to_string(run.damage);
        };
        // With slow stretches, the driver's runs are its zones turned into a
        // plan of frames (from the first draw), then that plan as every
        // other run replays it.
        Plan zonePlan;
        std::vector<Trial> runs = trials;
        if (!layout.zones.empty()) {
            randomSeed = 1;
            runZones(layout.level, layout.zones, starFrames(layout.level, 1) + 1, &zonePlan);
            runs.resize(kFirstDriverRun);
            for (unsigned seed = 1; seed <= 5; ++seed)
                runs.push_back({seed, zonePlan, true});
            runs.push_back({1, shiftedPlan(zonePlan, -kShift), true});
            runs.push_back({1, shiftedPlan(zonePlan, kShift), true});
        }
        int driverFrames = 0, threeStars = 0, driverWorst = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            const Trial& t = runs[i];
            randomSeed = t.seed;
            const LevelRun run = runLevel(layout.level, t.plan, starFrames(layout.level, 1) + 1);
            note(run);
            if (t.mustFinish && !run.finished)
                break;
            if (t.mustFinish) {
                threeStars += GameManager::getInstance()->getStars(run.timeValue, layout.level) == 3;
                driverWorst = std::max(driverWorst, run.timeValue);
                if (i == kFirstDriverRun)   // the driver's plan on the first draw
                    driverFrames = run.frames;
            }
            // Past the first levels a layout full throttle alone wins is out at once.
            if (t.plan.size() == 1 && t.plan[0].spin == Spin::NONE && layout.level > 5 && run.finished &&
                GameManager::getInstance()->getStars(run.timeValue, layout.level) == 3)
                break;
        }
        // With TERN_TRY_SLIPS, a layout whose driver took three stars on
        // every run, in 0.6-0.97 of the three-star time, is tried with one
        // slip at a time, as the level report does.
        const float share = float(driverWorst) / float(GameManager::getInstance()->getStarTimes(layout.level)[2] * 10);
        const bool everyDriverRunThreeStars = threeStars == int(runs.size() - kFirstDriverRun);
        if (std::getenv("TERN_TRY_SLIPS") && everyDriverRunThreeStars && share >= 0.6f && share <= 0.97f) {
            const SlipCount slips = slipRuns(layout.level, zonePlan.empty() ? air : zonePlan, driverFrames,
                                             starFrames(layout.level, 1) + 1);
            line += " slips " + std::to_string(slips.runs) + " " + std::to_string(slips.ends);
        }
        if (!zonePlan.empty()) {
            line += " plan";
            for (const PedalStep& st : zonePlan)
                line += " " + std::to_string(st.frame) + ":" + std::to_string(st.holdSpeed);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    randomSeed = 1;
    s_trial = nullptr;
    levelFactory = nullptr;
}


// The course of one run over the first layout of TERN_LAYOUTS, for trying
// out obstacle shapes: the plan of TERN_PLAN_FILE (full throttle with the air
// control when unset), the trace as PlanSearch.DISABLED_Trace prints it.
TEST_F(PlanSearch, DISABLED_TraceLayout)
{
    const char* file = std::getenv("TERN_LAYOUTS");
    ASSERT_TRUE(file);
    const std::vector<TrialLayout> layouts = readLayouts(file);
    ASSERT_FALSE(layouts.empty());
    const char* planFile = std::getenv("TERN_PLAN_FILE");
    Plan plan = planFile ? readPlan(planFile) : Plan{};
    if (plan.empty())
        plan = {{0, Pedal::ACCELERATE, Spin::AUTO}};
    if (const char* seed = std::getenv("TERN_PLAN_SEED"))
        randomSeed = unsigned(std::atoi(seed));
    s_trial = &layouts[0];
    levelFactory = &TrialLevel::create;
    // TERN_ZONES='x:speed x:speed ...' drives by the truck's place instead.
    std::vector<SpeedZone> zones;
    if (const char* text = std::getenv("TERN_ZONES")) {
        std::istringstream in(text);
        std::string item;
        while (in >> item)
            zones.push_back({std::stof(item.substr(0, item.find(':'))), std::stof(item.substr(item.find(':') + 1))});
    }
    const auto watch = courseTracer();
    Plan zonePlan;
    const LevelRun run = zones.empty() ? runLevel(layouts[0].level, plan, 6000, watch)
                                       : runZones(layouts[0].level, zones, 6000, &zonePlan, watch);
    for (const PedalStep& st : zonePlan)
        std::printf("plan %d %.1f\n", st.frame, st.holdSpeed);
    std::printf("layout %d: finished %d frames %d time value %d x %.0f reason %d damage %d\n", layouts[0].level,
                run.finished, run.frames, run.timeValue, run.maxX, run.failReason, run.damage);
    randomSeed = 1;
    s_trial = nullptr;
    levelFactory = nullptr;
}

}  // namespace
}  // namespace levelscene
