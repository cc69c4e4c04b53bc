// The level report's runs (not part of the suite; tools/levelgen/level_report.py
// runs it in a few processes and sums it up per chapter):
//
//     TERN_REPORT_LEVELS=2-10 build/rel/tests/tern_game_tests
//         --gtest_also_run_disabled_tests --gtest_filter='LevelReport.*'
//
// One line a level: the kept plan on every pick-up draw and with its input
// times moved by 3 frames (the slowest of these runs counts), full throttle
// on every draw, the careless driver, and how many of the kept plan's runs
// one slip (a 0.3 s lift-off or touch of the brake) ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "LevelRunSupport.h"
#include "gameplay/GameManager.h"
#include "gameplay/Truck.h"
#include "levels/LevelPlans.h"
#include "tern/base/FileUtils.h"

namespace levelscene {
namespace {

using Plan = std::vector<PedalStep>;

constexpr int kDraws = 5;          // pick-up draws (seeds 1..5)
constexpr int kSlipFrames = 18;    // 0.3 s
constexpr int kSlipEvery = 30;     // frames between the slips tried

class LevelReport : public LevelRunTest {};

// The plan with its pedal held at pedal for [from, from + kSlipFrames).
Plan withSlip(const Plan& plan, int from, Pedal pedal)
{
    const ScriptedDriver reader(plan);
    const int to = from + kSlipFrames;
    Plan out;
    for (const PedalStep& s : plan)
        if (s.frame < from)
            out.push_back(s);
    out.push_back({from, pedal, reader.stepAt(from).spin});
    PedalStep after = reader.stepAt(to);
    out.push_back(after);
    for (const PedalStep& s : plan)
        if (s.frame > to)
            out.push_back(s);
    return out;
}

TEST_F(LevelReport, DISABLED_Report)
{
    const char* levelsEnv = std::getenv("TERN_REPORT_LEVELS");
    ASSERT_TRUE(levelsEnv) << "set TERN_REPORT_LEVELS (e.g. 2-10 or 5)";
    int first = 0, last = 0;
    if (std::sscanf(levelsEnv, "%d-%d", &first, &last) < 2)
        last = first;
    const Plan fullThrottle = {{0, Pedal::ACCELERATE}};
    Plan careless;
    for (int f = 0; f < 60 * 170; f += 180)
        careless.insert(careless.end(), {{f, Pedal::ACCELERATE}, {f + 180 - kSlipFrames, Pedal::NONE}});
    for (int level = first; level <= last; ++level) {
        const int limit = starFrames(level, 1) + 60;
        const Plan plan = levels::levelPlan(level);
        // The driver: the slowest of its runs, and whether all took three stars.
        int driverWorst = 0, driverFinished = 0, driverThree = 0, driverRuns = 0, driverFrames = 0;
        std::vector<std::pair<int, unsigned>> variants = {{-3, 1}, {3, 1}};
        for (unsigned seed = 1; seed <= kDraws; ++seed)
            variants.push_back({0, seed});
        for (auto [shift, seed] : variants) {
            if (plan.empty())
                break;
            randomSeed = seed;
            const LevelRun run = runLevel(level, shift ? shiftedPlan(plan, shift) : plan, limit);
            ++driverRuns;
            driverFinished += run.finished;
            driverThree += run.finished && GameManager::getInstance()->getStars(run.timeValue, level) == 3;
            driverWorst = std::max(driverWorst, run.finished ? run.timeValue : 99999);
            if (shift == 0 && seed == 1)
                driverFrames = run.frames;
        }
        // Full throttle on every draw.
        int ftFinished = 0, ftThree = 0, ftBest = 99999;
        for (unsigned seed = 1; seed <= kDraws; ++seed) {
            randomSeed = seed;
            const LevelRun run = runLevel(level, fullThrottle, limit);
            ftFinished += run.finished;
            ftThree += run.finished && GameManager::getInstance()->getStars(run.timeValue, level) == 3;
            if (run.finished)
                ftBest = std::min(ftBest, run.timeValue);
        }
        randomSeed = 1;
        const LevelRun carelessRun = runLevel(level, careless, limit);
        // One slip from the kept plan, every kSlipEvery frames of its run.
        int slipRuns = 0, slipEnds = 0;
        for (int from = kSlipEvery; !plan.empty() && from + kSlipFrames < driverFrames; from += kSlipEvery) {
            for (Pedal slip : {Pedal::NONE, Pedal::BRAKE}) {
                const LevelRun run = runLevel(level, withSlip(plan, from, slip), limit);
                ++slipRuns;
                slipEnds += !run.finished;
            }
        }
        std::printf("report %d t3 %d driver %d %d %d %d ft %d %d %d careless %d %d slips %d %d\n", level,
                    GameManager::getInstance()->getStarTimes(level)[2] * 10, driverRuns, driverFinished, driverThree,
                    driverWorst, ftFinished, ftThree, ftBest, int(carelessRun.finished),
                    carelessRun.finished ? carelessRun.timeValue : 99999, slipRuns, slipEnds);
        std::fflush(stdout);
    }
}

// Level 1 with each wheel set (the game's own pictures, whose width is the
// radius): its kept plan and full throttle with the air control and one short
// lift-off, each on every pick-up draw (the kept plan also with its times
// moved by 3 frames); how many of the runs crash and the best time.
// TERN_WHEEL_SETS=a-b drives only those sets (0..13).
//
//     build/rel/tests/tern_game_tests --gtest_also_run_disabled_tests --gtest_filter='LevelReport.DISABLED_WheelSets'
TEST_F(LevelReport, DISABLED_WheelSets)
{
    const char* resources = std::getenv("TERN_RESOURCES");
    auto* files = tern::FileUtils::getInstance();
    // The game's art ahead of the fixtures' stand-in of the first set.
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), std::string(resources ? resources : "resources") + "/ipad");
    files->setSearchPaths(paths);
    // The kept plan, and full throttle with the air control lifting off once
    // for 0.2 s somewhere: a family of ways of driving, not one tuned to a set.
    std::vector<Plan> plans = {levels::levelPlan(1), {{0, Pedal::ACCELERATE, Spin::AUTO}}};
    for (int from = 120; from <= 1320; from += 200)
        plans.push_back({{0, Pedal::ACCELERATE, Spin::AUTO}, {from, Pedal::NONE, Spin::AUTO},
                         {from + 12, Pedal::ACCELERATE, Spin::AUTO}});
    int firstSet = 0, lastSet = 13;
    if (const char* sets = std::getenv("TERN_WHEEL_SETS"))
        if (std::sscanf(sets, "%d-%d", &firstSet, &lastSet) < 2)
            lastSet = firstSet;
    for (int set = firstSet; set <= lastSet; ++set) {
        wheelSet = set;
        int runs = 0, crashes = 0, best = 99999;
        float radius = 0.0f;
        for (const Plan& plan : plans) {
            std::vector<std::pair<int, unsigned>> variants = {{-3, 1}, {3, 1}};
            for (unsigned seed = 1; seed <= kDraws; ++seed)
                variants.push_back({0, seed});
            for (auto [shift, seed] : variants) {
                if (plan.empty() || (shift && &plan != &plans[0]))
                    continue;
                randomSeed = seed;
                const LevelRun run = runLevel(1, shift ? shiftedPlan(plan, shift) : plan, starFrames(1, 1) + 60,
                                              [&](int, mainSceneLayer* layer) {
                                                  b2Body* wheel = layer->getTruck()->rearWheelBody;
                                                  if (wheel && wheel->GetFixtureList())
                                                      radius = wheel->GetFixtureList()->GetShape()->m_radius;
                                              });
                ++runs;
                crashes += !run.finished;
                if (run.finished)
                    best = std::min(best, run.timeValue);
            }
        }
        std::printf("wheels %d (radius %.3f m): %d of %d runs crash, best time value %d\n", set, radius, crashes,
                    runs, best);
        std::fflush(stdout);
    }
    randomSeed = 1;
    wheelSet = 0;
}

}  // namespace
}  // namespace levelscene
