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
#include <cstdint>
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

class LevelReport : public LevelRunTest {};

TEST_F(LevelReport, DISABLED_Report)
{
    const char* levelsEnv = std::getenv("TERN_REPORT_LEVELS");
    ASSERT_TRUE(levelsEnv) << "set TERN_REPORT_LEVELS (e.g. 2-10 or 5)";
    int first = 0, last = 0;
    if (std::sscanf(levelsEnv, "%d-%d", &first, &last) < 2)
        last = first;
    const Plan fullThrottle = {{0, Pedal::ACCELERATE}};
    const Plan careless = carelessPlan();
    for (int level = first; level <= last; ++level) {
        const int limit = starFrames(level, 1) + 60;
        const Plan plan = levels::levelPlan(level);
        // The driver: the slowest of its runs, and whether all took three stars.
        int driverWorst = 0, driverFinished = 0, driverThree = 0, driverRuns = 0, driverFrames = 0;
        for (auto [shift, seed, delay] : kPlanVariants) {
            if (plan.empty())
                break;
            randomSeed = seed;
            const LevelRun run = runLevel(level, shift ? shiftedPlan(plan, shift) : plan, limit, nullptr, delay);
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
        // One slip from the kept plan, every 30 frames of its run.
        const SlipCount slips = slipRuns(level, plan, driverFrames, limit);
        std::printf("report %d t3 %d driver %d %d %d %d ft %d %d %d careless %d %d slips %d %d\n", level,
                    GameManager::getInstance()->getStarTimes(level)[2] * 10, driverRuns, driverFinished, driverThree,
                    driverWorst, ftFinished, ftThree, ftBest, int(carelessRun.finished),
                    carelessRun.finished ? carelessRun.timeValue : 99999, slips.runs, slips.ends);
        std::fflush(stdout);
    }
}

// Level 1 with each wheel set (the game's own pictures, whose width is the
// radius), driven by the same battery for every set: players with the air
// control who hold the accelerator and let go in a rhythm of their own. Run i
// drives plan i on pick-up draw i % 5 + 1: the first five full throttle, the
// others full throttle with a lift-off of 0.05-0.6 s (or, one in three, a
// touch of the brake of 0.05-0.3 s) every 1-5 s from a random phase. The
// plans come from a fixed sequence, so they are the same for every set and
// tuned to none. A rhythm, not one or two slips: after a single slip the motor
// is back at full speed within a second and the run meets every later jump
// as full throttle does, so such runs are one way of driving many times over.
// Prints how many runs fail and the best time, where the failed runs got to,
// and how the level's kept plan does on every draw and with its times moved
// by 3 frames (not counted: it is tuned to the first set).
// TERN_WHEEL_SETS=a-b drives only those sets (0..13); TERN_WHEEL_RUNS sets the
// battery's size and TERN_WHEEL_SEED draws another one;
// tools/search_wheel_widths.py drives it with trial pictures.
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
    const char* runsEnv = std::getenv("TERN_WHEEL_RUNS");
    const int battery = runsEnv ? std::atoi(runsEnv) : 2000;
    const int limit = starFrames(1, 1) + 60;
    // The battery's plans; a small linear congruential sequence so that they
    // are the same on every machine.
    std::vector<Plan> plans;
    const char* seedEnv = std::getenv("TERN_WHEEL_SEED");   // another battery of the same kind
    std::uint32_t state = seedEnv ? std::uint32_t(std::strtoul(seedEnv, nullptr, 10)) : 12345u;
    auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < battery; ++i) {
        Plan plan = {{0, Pedal::ACCELERATE, Spin::AUTO}};
        if (i >= kDraws) {
            const bool brake = next(3) == 0;
            const int period = 60 + next(241);
            const int frames = brake ? 3 + next(16) : 3 + next(34);
            for (int from = 1 + next(period); from + frames < limit; from += period)
                plan = withSlip(plan, from, brake ? Pedal::BRAKE : Pedal::NONE, frames);
        }
        plans.push_back(plan);
    }
    int firstSet = 0, lastSet = 13;
    if (const char* sets = std::getenv("TERN_WHEEL_SETS"))
        if (std::sscanf(sets, "%d-%d", &firstSet, &lastSet) < 2)
            lastSet = firstSet;
    for (int set = firstSet; set <= lastSet; ++set) {
        wheelSet = set;
        int fails = 0, crashes = 0, best = 99999;
        int where[10] = {};   // failed runs by the tenth of the level they got to
        float radius = 0.0f, levelEnd = 1.0f;
        for (size_t i = 0; i < plans.size(); ++i) {
            randomSeed = unsigned(i % kDraws) + 1;
            const LevelRun run = runLevel(1, plans[i], limit, [&](int, mainSceneLayer* layer) {
                b2Body* wheel = layer->getTruck()->rearWheelBody;
                if (wheel && wheel->GetFixtureList())
                    radius = wheel->GetFixtureList()->GetShape()->m_radius;
                levelEnd = layer->getLevelEnd();
            });
            if (!run.finished)
                ++where[std::clamp(int(10.0f * run.maxX / levelEnd), 0, 9)];
            fails += !run.finished;
            crashes += !run.finished && run.failReason == 1;
            if (run.finished)
                best = std::min(best, run.timeValue);
        }
        int keptFails = 0, keptRuns = 0;
        for (auto [shift, seed, delay] : kPlanVariants) {
            randomSeed = seed;
            const Plan kept = levels::levelPlan(1);
            keptFails += !runLevel(1, shift ? shiftedPlan(kept, shift) : kept, limit, nullptr, delay).finished;
            ++keptRuns;
        }
        std::printf("wheels %d (radius %.3f m): %d of %d runs fail (%d crashed, kept plan %d of %d), "
                    "best time value %d\n",
                    set, radius, fails, int(plans.size()), crashes, keptFails, keptRuns, best);
        std::printf("wheels %d fail by tenth of the level:", set);
        for (int n : where)
            std::printf(" %d", n);
        std::printf("\n");
        std::fflush(stdout);
    }
    randomSeed = 1;
    wheelSet = 0;
}

}  // namespace
}  // namespace levelscene
