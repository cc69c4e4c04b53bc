// tern_levels search, layouts and wheels: the level author's searches.
//
// search: for each level a plan of the scripted driver that finishes within a
// star time (three stars unless asked otherwise) and still finishes with its
// pedal changes moved by a few frames and on the other pick-up draws; kept in
// --out as levelNN.plan (tools/levelgen/search_plans.sh runs it). Every trial
// plan is run as it is, with its pedal changes moved by -3 and +3 frames, and
// with the pick-ups drawn four other ways, and the weakest of the runs counts;
// with --robust the runs are the ones the level report and tests ask of a kept
// plan instead (five draws, moved by -6 and +6 frames, 0.1 s late), and with
// --every-draw as well the moved and late runs on every draw (20 runs); --wide
// adds a margin around them (moved by 3 and 9 frames, 0.05 s and 0.15 s late,
// on every draw), and a trial stops as soon as too many runs failed to win.
// The search first climbs from the kept plan (or full throttle) by random
// changes near where the run went wrong (pedal windows, and for a plan that
// holds speeds, held speeds raised or lowered, moved, or added for a stretch);
// failing that, it grows a plan a step of kStep frames at a time, each pedal
// tried for the step and followed by full throttle for a look-ahead, stepping
// back to the next-best pedal of an earlier step when every pedal leads into a
// crash.
//
// layouts: drives each trial layout of a file (tools/levelgen/pick_layouts.py
// writes it) three ways and says how each run went: full throttle alone with
// the pick-ups drawn five ways, the careless driver, then full throttle with
// the driver's air control (or its slow stretches) on five draws, stopping at
// its first run that does not finish.
//
// wheels: level 1 with each wheel set (the game's own pictures, whose width is
// the diameter), driven by the same battery for every set: players with the
// air control who hold the accelerator and let go in a rhythm of their own.
// Run i drives plan i on pick-up draw i % 5 + 1: the first five full
// throttle, the others full throttle with a lift-off of 0.05-0.6 s (or, one in
// three, a touch of the brake of 0.05-0.3 s) every 1-5 s from a random phase,
// from a fixed sequence, so the same for every set and tuned to none. Prints
// how many runs fail and the best time, where the failed runs got to, and how
// the level's kept plan does (not counted: it is tuned to the first set).
// tools/search_wheel_widths.py drives it with trial pictures (--resources).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "Commands.h"
#include "HeadlessGame.h"
#include "Jobs.h"
#include "Options.h"
#include "PlanFile.h"
#include "TrialLayouts.h"
#include "gameplay/GameManager.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelPlans.h"

namespace levelrun {

namespace {

// Moves of the pedal times a plan must survive.
constexpr int kShift = 3;
// The runs a trial plan must finish: as it is, with its pedal times moved,
// and with the pick-ups drawn elsewhere.
constexpr PlanVariant kVariants[] = {{0, 1}, {-kShift, 1}, {kShift, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
// The runs a trial must finish in this search: kVariants, or with --robust
// the kept plans' own (the late and moved runs first: they fail soonest).
std::vector<PlanVariant> gVariants(std::begin(kVariants), std::end(kVariants));
// The first of gVariants that a plan must win; the rest (--wide) are a margin.
int gCoreRuns = int(std::size(kVariants));
constexpr int kStep = 15;       // frames per step of the plan
constexpr int kLookAhead = 150; // frames of full throttle after a trial step
constexpr int kBackTrack = 12;  // steps the search may go back
constexpr int kMargin = 30;     // frames a trial has to stay whole after its step

// The spin of the steps a search adds (--spin auto hands the air to the driver's own control).
Spin gSpin = Spin::NONE;
// Frames a step of a plan lasts at least (--least-step): a shorter tap of a
// pedal is a trick a player does not repeat, so a trial may not add one.
int gLeastStep = 0;

int shortSteps(const Plan& plan)
{
    int n = 0;
    for (size_t i = 0; i + 1 < plan.size(); ++i)
        n += plan[i + 1].frame - plan[i].frame < gLeastStep;
    return n;
}

// A plan from one pedal per step, then full throttle, without repeats.
Plan planOf(const std::vector<Pedal>& steps)
{
    Plan plan;
    for (size_t i = 0; i <= steps.size(); ++i) {
        const Pedal p = i < steps.size() ? steps[i] : Pedal::ACCELERATE;
        if (plan.empty() || plan.back().pedal != p) plan.push_back({int(i) * kStep, p, gSpin});
    }
    return plan;
}

class Searcher {
public:
    Searcher(LevelRunner* test, int level, int target, unsigned rngStart)
        : _test(test), _level(level), _target(target), _rngStart(rngStart)
    {}

    // A finish beats any run still going at the end of its look-ahead, which
    // beats any crash; then sooner, further, later.
    static double value(const LevelRun& r)
    {
        if (r.finished) return 1e9 - r.frames;
        // Damage adds up over the run: a point of it weighs 10 pixels.
        if (r.outOfTime) return 1e8 + r.maxX - 10.0 * r.damage;
        return r.endFrame * 100.0 + r.maxX * 0.001;
    }

    // The weakest of the plan's runs (kVariants).
    double trial(const Plan& plan, int frames, LevelRun* nominal)
    {
        double worst = 1e18;
        for (const PlanVariant& variant : gVariants) {
            _test->randomSeed = variant.seed;
            const LevelRun r = _test->runLevel(_level, variant.shift ? shiftedPlan(plan, variant.shift) : plan, frames,
                                               nullptr, variant.delay);
            _test->randomSeed = 1;
            ++runs;
            if (variant.shift == 0 && variant.seed == 1 && variant.delay == 0) *nominal = r;
            worst = std::min(worst, value(r));
            if (!r.finished && !r.outOfTime) break; // a crash already: the others cannot make it worse enough to matter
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
                bool viable; // still going at the end of its step and a while after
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
        // --rng starts the random changes elsewhere (for searches side by side).
        std::mt19937 rng(unsigned(_level) * 7919u + _rngStart);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, std::max(lo, hi))(rng); };
        // When every run finishes, the slowest counts; otherwise how many
        // finish (a run of the margin counts for less than any of the others),
        // then how far the shortest of the others got (it guides the next
        // change). A trial stops at once when too many of its runs failed to
        // beat toBeat.
        const int margin = int(gVariants.size()) - gCoreRuns;
        auto points = [&](int core, int wide) { return core * (margin + 1) + wide; };
        auto evaluate = [&](const Plan& plan, LevelRun* guide, double toBeat) {
            double slowest = 1e18, shortest = 1e18;
            int coreFailed = 0, wideFailed = 0;
            const int needed = toBeat >= 5e8 ? points(gCoreRuns, margin) : int(toBeat / 1e5);
            for (size_t i = 0; i < gVariants.size(); ++i) {
                if (points(gCoreRuns - coreFailed, margin - wideFailed) < needed) return -1.0;
                const PlanVariant& variant = gVariants[i];
                _test->randomSeed = variant.seed;
                const LevelRun r = _test->runLevel(_level, variant.shift ? shiftedPlan(plan, variant.shift) : plan,
                                                   _target + 1, nullptr, variant.delay);
                _test->randomSeed = 1;
                ++runs;
                if (r.finished) {
                    if (shortest == 1e18 && 1e9 - r.frames < slowest) *guide = r;
                    slowest = std::min(slowest, 1e9 - r.frames);
                } else {
                    ++(int(i) < gCoreRuns ? coreFailed : wideFailed);
                    if (r.maxX < shortest) {
                        shortest = r.maxX;
                        *guide = r;
                    }
                }
            }
            return shortest == 1e18 ? slowest : points(gCoreRuns - coreFailed, margin - wideFailed) * 1e5 + shortest;
        };
        if (best->empty()) *best = {{0, Pedal::ACCELERATE, gSpin}};
        LevelRun guide;
        double bestValue = evaluate(*best, &guide, -1.0);
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            if (bestValue >= 1e9 - _target + 20) break;
            Plan candidate = *best;
            const ScriptedDriver reader(candidate);
            // Held speeds: the steps that hold one (the crash's own and
            // earlier ones when the run crashed).
            std::vector<size_t> held;
            for (size_t i = 0; i < candidate.size(); ++i)
                if (candidate[i].holdSpeed > 0.0f &&
                    (guide.finished || guide.outOfTime || candidate[i].frame < guide.endFrame))
                    held.push_back(i);
            // A run that finishes too slowly gets new windows anywhere along it
            // too: lifting off before a jump can land the truck where it keeps its speed.
            const int kind = !held.empty() && pick(0, 2) == 0 ? 5
                : guide.finished || guide.outOfTime           ? pick(0, 4)
                : pick(0, 4) == 0                             ? pick(1, 4)
                                                              : 0;
            if (kind == 5) {
                // A held speed raised or lowered, or moved (the crash's own most often).
                const size_t i = pick(0, 1) == 0 ? held.back() : held[size_t(pick(0, int(held.size()) - 1))];
                if (i == 0 || pick(0, 2) > 0)
                    candidate[i].holdSpeed =
                        std::clamp(std::round((candidate[i].holdSpeed + float(pick(-10, 10)) * 0.1f) * 10.0f) / 10.0f,
                                   3.0f, 17.0f);
                else
                    candidate[i].frame = std::max(1, candidate[i].frame + pick(-30, 30));
            } else if (kind == 0 || candidate.size() < 2) {
                const bool anywhere = guide.finished || guide.outOfTime;
                const int from = anywhere ? pick(1, std::max(1, guide.endFrame - 20))
                                          : pick(std::max(1, guide.endFrame - 320), std::max(1, guide.endFrame - 5));
                const int to = from + pick(4, 70);
                // A plan that holds speeds may hold a lower one for a while
                // (as robust to a late hand as the held speeds themselves);
                // otherwise lift off or brake.
                const bool holds = !held.empty() || reader.stepAt(from).holdSpeed > 0.0f;
                const int choice = pick(0, holds ? 14 : 9);
                PedalStep window{from, choice < 6 ? Pedal::NONE : Pedal::BRAKE, gSpin};
                if (choice >= 10) {
                    const float now = reader.stepAt(from).holdSpeed > 0.0f ? reader.stepAt(from).holdSpeed : 12.5f;
                    window.holdSpeed =
                        std::round(std::clamp(now - float(pick(5, 60)) * 0.1f, 3.0f, 17.0f) * 10.0f) / 10.0f;
                    window.pedal = Pedal::ACCELERATE; // a held speed's own pedal, as the plan files read it
                }
                PedalStep after = reader.stepAt(to); // the step in force where the window ends, speeds and all
                Plan out;
                for (const PedalStep& st : candidate)
                    if (st.frame < from || st.frame > to) out.push_back(st);
                out.push_back(window);
                out.push_back(after);
                candidate = out;
            } else {
                const size_t i = size_t(pick(1, int(candidate.size()) - 1));
                if (kind == 1) {
                    candidate[i].frame = std::max(1, candidate[i].frame + pick(-25, 25));
                } else if (kind == 2) {
                    const int d = pick(-20, 20);
                    candidate[i].frame = std::max(1, candidate[i].frame + d);
                    if (i + 1 < candidate.size()) candidate[i + 1].frame = std::max(1, candidate[i + 1].frame + d);
                } else if (kind == 3) {
                    candidate.erase(candidate.begin() + long(i));
                } else if (candidate[i].pedal != Pedal::ACCELERATE) {
                    candidate[i].pedal = candidate[i].pedal == Pedal::NONE ? Pedal::BRAKE : Pedal::NONE;
                }
            }
            candidate = tidy(candidate);
            if (gLeastStep > 0 && shortSteps(candidate) > shortSteps(*best)) continue;
            LevelRun g;
            const double v = evaluate(candidate, &g, bestValue);
            if (v > bestValue || (v == bestValue && candidate.size() < best->size())) {
                *best = candidate;
                bestValue = v;
                guide = g;
            }
        }
        *bestRun = _test->runLevel(_level, *best, _target + 1);
        // Found when it wins every run but those of the margin.
        return bestValue >= 1e9 - _target || (bestValue < 1e8 && int(bestValue / 1e5) >= points(gCoreRuns, 0));
    }

    // Sorted, one step per frame, no repeats, full throttle from frame 0 on.
    static Plan tidy(Plan plan)
    {
        std::stable_sort(plan.begin(), plan.end(),
                         [](const PedalStep& a, const PedalStep& b) { return a.frame < b.frame; });
        Plan out;
        for (const PedalStep& st : plan) {
            if (!out.empty() && out.back().frame == st.frame)
                out.back() = st;
            else
                out.push_back(st);
        }
        Plan clean;
        for (const PedalStep& st : out)
            if (clean.empty() || clean.back().pedal != st.pedal || clean.back().spin != st.spin ||
                clean.back().holdSpeed != st.holdSpeed)
                clean.push_back(st);
        if (clean.empty() || clean.front().frame != 0) clean.insert(clean.begin(), {0, Pedal::ACCELERATE, gSpin});
        return clean;
    }

    int runs = 0;

private:
    LevelRunner* _test;
    int _level;
    int _target;
    unsigned _rngStart;
};

std::function<bool()> gameSetUp(const GamePaths& paths, std::unique_ptr<HeadlessGame>* game)
{
    return [paths, game] {
        *game = std::make_unique<HeadlessGame>(paths);
        return (*game)->ok();
    };
}

std::string tryLayout(LevelRunner& r, const TrialLayout& only, bool slips)
{
    std::string out;
    const std::vector<TrialLayout> layouts = {only};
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
    constexpr size_t kFirstDriverRun = 6; // after full throttle's five and the careless driver's
    for (const TrialLayout& layout : layouts) {
        useTrialLayout(&layout, &r);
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
            r.randomSeed = 1;
            r.runZones(layout.level, layout.zones, starFrames(layout.level, 1) + 1, &zonePlan);
            runs.resize(kFirstDriverRun);
            for (unsigned seed = 1; seed <= 5; ++seed)
                runs.push_back({seed, zonePlan, true});
            runs.push_back({1, shiftedPlan(zonePlan, -kShift), true});
            runs.push_back({1, shiftedPlan(zonePlan, kShift), true});
        }
        int driverFrames = 0, threeStars = 0, driverWorst = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            const Trial& t = runs[i];
            r.randomSeed = t.seed;
            const LevelRun run = r.runLevel(layout.level, t.plan, starFrames(layout.level, 1) + 1);
            note(run);
            if (t.mustFinish && !run.finished) break;
            if (t.mustFinish) {
                threeStars += GameManager::getInstance()->getStars(run.timeValue, layout.level) == 3;
                driverWorst = std::max(driverWorst, run.timeValue);
                if (i == kFirstDriverRun) // the driver's plan on the first draw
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
        if (slips && everyDriverRunThreeStars && share >= 0.6f && share <= 0.97f) {
            const SlipCount slips = r.slipRuns(layout.level, zonePlan.empty() ? air : zonePlan, driverFrames,
                                               starFrames(layout.level, 1) + 1);
            line += " slips " + std::to_string(slips.runs) + " " + std::to_string(slips.ends);
        }
        if (!zonePlan.empty()) {
            line += " plan";
            for (const PedalStep& st : zonePlan)
                line += " " + std::to_string(st.frame) + ":" + std::to_string(st.holdSpeed);
        }
        out += line + "\n";
    }
    useTrialLayout(nullptr, &r);
    r.randomSeed = 1;
    return out;
}

} // namespace

int searchCommand(int argc, char** argv)
{
    Options o;
    if (!o.parse(argc, argv, 2,
                 {"levels", "out", "seconds", "stars", "spin", "least-step", "rng", "wheels", "truck", "jobs"},
                 {"robust", "every-draw", "wide"}))
        return 2;
    if (!o.has("levels") || !o.has("out")) {
        std::fprintf(stderr, "search needs --levels (e.g. 2-10) and --out (e.g. game/levels/plans)\n");
        return 2;
    }
    gSpin = spinOf(o.text("spin", "none"));
    gLeastStep = std::max(0, o.number("least-step", 0));
    const bool robust = o.has("robust");
    const bool everyDraw = robust && o.has("every-draw");
    if (robust) {
        gVariants.clear();
        for (const PlanVariant& v : kPlanVariants)
            if (v.shift != 0 || v.delay != 0)
                for (unsigned seed = 1; seed <= (everyDraw ? kPickUpDraws : 1u); ++seed)
                    gVariants.push_back({v.shift, seed, v.delay});
        for (const PlanVariant& v : kPlanVariants)
            if (v.shift == 0 && v.delay == 0) gVariants.push_back(v);
        gCoreRuns = int(gVariants.size());
        // With --wide, a margin around those: moved by 3 and 9 frames, and
        // 0.05 s and 0.15 s late, on every draw.
        if (o.has("wide"))
            for (const PlanVariant& v : {PlanVariant{-3, 0}, PlanVariant{3, 0}, PlanVariant{-9, 0}, PlanVariant{9, 0},
                                         PlanVariant{0, 0, 3}, PlanVariant{0, 0, 9}})
                for (unsigned seed = 1; seed <= kPickUpDraws; ++seed)
                    gVariants.push_back({v.shift, seed, v.delay});
    }
    const std::vector<int> levels = numberSpan(o.text("levels", ""));
    const std::string outDir = o.text("out", "");
    const double seconds = o.real("seconds", 300.0);
    const int stars = std::clamp(o.number("stars", 3), 1, 3);
    GamePaths paths = GamePaths::fromEnvironment();
    std::unique_ptr<HeadlessGame> game;
    const std::vector<std::string> texts =
        runJobs(o.number("jobs", 3), int(levels.size()), gameSetUp(paths, &game), [&](int task) {
            const int level = levels[size_t(task)];
            LevelRunner runner;
            runner.wheelSet = o.number("wheels", 0);
            runner.truckType = o.number("truck", 0);
            char path[512];
            std::snprintf(path, sizeof path, "%s/level%02d.plan", outDir.c_str(), level);
            // The kept plan (or a failed one) is where the climb starts.
            Plan plan = readPlan(path);
            if (plan.empty()) plan = readPlan(std::string(path) + ".failed");
            Searcher searcher(&runner, level, starFrames(level, stars), unsigned(o.number("rng", 0)));
            LevelRun run;
            // Growing a plan from nothing rarely survives the late and moved
            // runs: a robust search climbs all the time.
            bool found = searcher.climb(seconds * (robust ? 1.0 : 0.7), &plan, &run);
            if (!found && !robust) {
                Plan grown;
                LevelRun grownRun;
                if (searcher.search(seconds * 0.3, &grown, &grownRun)) {
                    plan = grown;
                    run = grownRun;
                    found = true;
                }
            }
            char line[400];
            std::snprintf(line, sizeof line,
                          "level %d: %s after %d runs, frames %d of %d, time value %d, got to x %.0f (frame %d, reason "
                          "%d, damage %d)\n",
                          level, found ? "found" : "NOT FOUND", searcher.runs, run.frames, starFrames(level, stars),
                          run.timeValue, run.maxX, run.endFrame, run.failReason, run.damage);
            // How the plan does on each of its runs: the stars, or where it ended.
            std::string each = "level " + std::to_string(level) + " runs (shift/seed/delay: stars*damage or x):";
            for (const PlanVariant& v : gVariants) {
                runner.randomSeed = v.seed;
                const LevelRun r = runner.runLevel(level, v.shift ? shiftedPlan(plan, v.shift) : plan,
                                                   starFrames(level, 1) + 60, nullptr, v.delay);
                char one[64];
                if (r.finished)
                    std::snprintf(one, sizeof one, " %d/%u/%d:%d*%d", v.shift, v.seed, v.delay, starsOf(r, level),
                                  r.damage);
                else
                    std::snprintf(one, sizeof one, " %d/%u/%d:x%.0f", v.shift, v.seed, v.delay, double(r.maxX));
                each += one;
            }
            runner.randomSeed = 1;
            if (seconds <= 0.0) return std::string(line) + each + "\n"; // a check of the plans as they are
            if (found) std::remove((std::string(path) + ".failed").c_str());
            std::ofstream out(std::string(path) + (found ? "" : ".failed"));
            out << "# level " << level << ": time value " << run.timeValue << " (" << stars << " stars up to "
                << GameManager::getInstance()->getStarTimes(level)[size_t(stars - 1)] * 10 << "); finishes "
                << (everyDraw ? "on every one of the five pick-up draws as it is, with its changes moved by +-6 frames "
                                "and given 0.1 s late"
                        : robust
                        ? "on the five pick-up draws, with its changes moved by +-6 frames and given 0.1 s late"
                        : "with its changes moved by +-3 frames and with the pick-ups drawn four other ways")
                << (o.has("wide") ? "; also moved by +-3 and +-9 frames and given 0.05 s and 0.15 s late" : "") << "\n";
            for (const PedalStep& s : plan) {
                if (s.holdSpeed > 0.0f) {
                    char held[64];
                    std::snprintf(held, sizeof held, "%d H %s %.1f\n", s.frame, spinWord(s.spin), double(s.holdSpeed));
                    out << held;
                    continue;
                }
                out << s.frame << ' ' << pedalLetter(s.pedal) << (s.spin == Spin::NONE ? "" : " ")
                    << (s.spin == Spin::NONE ? "" : spinWord(s.spin)) << '\n';
            }
            return std::string(line) + each + "\n";
        });
    for (const std::string& t : texts)
        std::fputs(t.c_str(), stdout);
    return 0;
}

int layoutsCommand(int argc, char** argv)
{
    Options o;
    if (!o.parse(argc, argv, 2, {"layouts", "jobs"}, {"slips"})) return 2;
    const std::vector<TrialLayout> all = readLayouts(o.text("layouts", ""));
    const bool slips = o.has("slips");
    GamePaths paths = GamePaths::fromEnvironment();
    std::unique_ptr<HeadlessGame> game;
    const std::vector<std::string> texts =
        runJobs(o.number("jobs", 1), int(all.size()), gameSetUp(paths, &game), [&](int task) {
            LevelRunner r;
            return tryLayout(r, all[size_t(task)], slips);
        });
    for (const std::string& t : texts)
        std::fputs(t.c_str(), stdout);
    return 0;
}

int wheelsCommand(int argc, char** argv)
{
    Options o;
    if (!o.parse(argc, argv, 2, {"sets", "runs", "battery-seed", "resources", "jobs"}, {})) return 2;
    GamePaths paths = GamePaths::fromEnvironment();
    if (o.has("resources")) paths.resources = o.text("resources", "");
    // The game's art (or the trial pictures) ahead of the fixtures' stand-in of the first set.
    paths.artFirst = true;
    std::unique_ptr<HeadlessGame> game;
    const std::function<bool()> setUp = gameSetUp(paths, &game);
    const int battery = o.number("runs", 2000);
    const int limit = starFrames(1, 1) + 60;
    // The battery's plans; a small linear congruential sequence so that they
    // are the same on every machine.
    std::vector<Plan> plans;
    std::uint32_t state = std::uint32_t(o.number("battery-seed", 12345)); // another battery of the same kind
    auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < battery; ++i) {
        Plan plan = {{0, Pedal::ACCELERATE, Spin::AUTO}};
        if (i >= int(kPickUpDraws)) {
            const bool brake = next(3) == 0;
            const int period = 60 + next(241);
            const int frames = brake ? 3 + next(16) : 3 + next(34);
            for (int from = 1 + next(period); from + frames < limit; from += period)
                plan = withSlip(plan, from, brake ? Pedal::BRAKE : Pedal::NONE, frames);
        }
        plans.push_back(plan);
    }
    const std::vector<int> sets = numberSpan(o.text("sets", "0-13"));
    const std::vector<std::string> texts = runJobs(o.number("jobs", 1), int(sets.size()), setUp, [&](int task) {
        const int set = sets[size_t(task)];
        LevelRunner r;
        r.wheelSet = set;
        std::string out;
        char text[300];
        int fails = 0, crashes = 0, best = 99999;
        int where[10] = {}; // failed runs by the tenth of the level they got to
        float radius = 0.0f, levelEnd = 1.0f;
        for (size_t i = 0; i < plans.size(); ++i) {
            r.randomSeed = unsigned(i % kPickUpDraws) + 1;
            const LevelRun run = r.runLevel(1, plans[i], limit, [&](int, mainSceneLayer* layer) {
                b2Body* wheel = layer->getTruck()->rearWheelBody;
                if (wheel && wheel->GetFixtureList()) radius = wheel->GetFixtureList()->GetShape()->m_radius;
                levelEnd = layer->getLevelEnd();
            });
            if (!run.finished) ++where[std::clamp(int(10.0f * run.maxX / levelEnd), 0, 9)];
            fails += !run.finished;
            crashes += !run.finished && run.failReason == 1;
            if (run.finished) best = std::min(best, run.timeValue);
        }
        int keptFails = 0, keptRuns = 0;
        for (auto [shift, seed, delay] : kPlanVariants) {
            r.randomSeed = seed;
            const Plan kept = levels::levelPlan(1);
            keptFails += !r.runLevel(1, shift ? shiftedPlan(kept, shift) : kept, limit, nullptr, delay).finished;
            ++keptRuns;
        }
        std::snprintf(text, sizeof text,
                      "wheels %d (radius %.3f m): %d of %d runs fail (%d crashed, kept plan %d of %d), "
                      "best time value %d\n",
                      set, radius, fails, int(plans.size()), crashes, keptFails, keptRuns, best);
        out += text;
        out += "wheels " + std::to_string(set) + " fail by tenth of the level:";
        for (int n : where)
            out += " " + std::to_string(n);
        return out + "\n";
    });
    for (const std::string& t : texts)
        std::fputs(t.c_str(), stdout);
    return 0;
}

} // namespace levelrun
