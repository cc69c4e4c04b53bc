// Levels played to the finish by the scripted driver with their plans,
// through the level classes, headless at the fixed step: each run ends
// within the level's star times, and a plan with its pedal changes moved by
// a few frames still reaches the finish.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "LevelRunSupport.h"
#include "gameplay/GameManager.h"
#include "levels/LevelData.h"
#include "levels/LevelPlans.h"
#include "levels/particleLevels.h"

namespace levelscene {
namespace {

class AllLevelsTest : public LevelRunTest {};

// The levels with a kept plan (game/levels/plans/): the search has not yet
// found one for every level, and those without are listed as unproven.
std::vector<int> levelsWithPlans()
{
    std::vector<int> out;
    std::string unproven;
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        if (!levels::levelPlan(level).empty())
            out.push_back(level);
        else
            unproven += " " + std::to_string(level);
    }
    if (!unproven.empty())
        std::printf("levels without a plan yet:%s\n", unproven.c_str());
    return out;
}

TEST_F(AllLevelsTest, EveryPlanFinishesItsLevelWithinItsThreeStarTime)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> planned = levelsWithPlans();
    ASSERT_FALSE(planned.empty());
    for (int level : planned) {
        SCOPED_TRACE(level);
        const LevelRun run = runLevel(level, levels::levelPlan(level), starFrames(level, 1) + 60);
        EXPECT_TRUE(run.finished) << "reason " << run.failReason << " at frame " << run.endFrame << ", x "
                                  << run.maxX;
        const int stars = GameManager::getInstance()->getStars(run.timeValue, level);
        EXPECT_EQ(stars, 3) << "time value " << run.timeValue;
        std::printf("level %d: time value %d, %d stars\n", level, run.timeValue, stars);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu levels driven in %.1f s\n", planned.size(), seconds);
}

// A player's run differs from the plan's: pedals a few frames early or late,
// and the pick-ups (bodies in the world, drawn from rand()) elsewhere.
TEST_F(AllLevelsTest, PlansStillFinishWithTheirPedalTimesMovedAndThePickupsElsewhere)
{
    for (int level : levelsWithPlans()) {
        SCOPED_TRACE(level);
        const int limit = starFrames(level, 1) * 3 / 2;
        for (int shift : {-3, 3}) {
            const LevelRun run = runLevel(level, shiftedPlan(levels::levelPlan(level), shift), limit);
            EXPECT_TRUE(run.finished) << "moved by " << shift << ": reason " << run.failReason << " at frame "
                                      << run.endFrame;
        }
        for (unsigned seed : {2u, 3u}) {
            randomSeed = seed;
            const LevelRun run = runLevel(level, levels::levelPlan(level), limit);
            randomSeed = 1;
            EXPECT_TRUE(run.finished) << "pick-ups drawn from seed " << seed << ": reason " << run.failReason
                                      << " at frame " << run.endFrame;
        }
    }
}

TEST_F(AllLevelsTest, EachClassBuildsItsTerrainAndModules)
{
    // Levels 40 and 41 on either side of the change of terrain.
    for (int level : {1, 40, 41, 70}) {
        SCOPED_TRACE(level);
        GameManager::getInstance()->level = level;
        const LevelRun run = runLevel(level, {{0, Pedal::NONE}}, 1);
        (void)run;
        mainSceneLayer* layer = nullptr;
        for (tern::Node* child : director->getRunningScene()->getChildren())
            if ((layer = dynamic_cast<mainSceneLayer*>(child)))
                break;
        ASSERT_NE(layer, nullptr);
        EXPECT_FLOAT_EQ(layer->getLevelEnd(), 20020.0f);
        // The module body holds one edge per pair of neighbouring points.
        const levels::LevelData* data = levels::levelData(level);
        int edges = 0;
        for (int m = 0; m < data->moduleCount; ++m)
            edges += data->modules[m].count - 1;
        int fixtures = 0;
        for (b2Fixture* f = layer->getModuleBody()->GetFixtureList(); f; f = f->GetNext())
            ++fixtures;
        EXPECT_EQ(fixtures, edges);
    }
    EXPECT_EQ(levels::createLevelLayer(0), nullptr);
    EXPECT_EQ(levels::createLevelLayer(71), nullptr);
}

}  // namespace
}  // namespace levelscene
