// Whole runs played by the scripted driver through the touch path: a finish,
// a crash, a time-out, and a recorded run raced as the ghost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/ScriptedDriver.h"
#include "gameplay/Truck.h"
#include "gameplay/TruckInfo.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelPlans.h"
#include "support/LevelSceneFixture.h"
#include "tern/2d/Scene.h"
#include "tern/base/FileUtils.h"
#include <box2d/box2d.h>

namespace levelscene {
namespace {

class DriverTest : public LevelSceneTest {};

// Three boxes of gentle rolling ground.
void rolling(mainSceneLayer* l)
{
    for (int k = 0; k < 3; ++k) {
        const tern::Vec2 pts[] = {{-15, 0}, {-8, 0.5f}, {0, 0}, {8, -0.5f}, {15, 0}};
        l->addTerrainSegment(pts, 5, kBox);
    }
}

TEST_F(DriverTest, FullThrottleReachesTheFinish)
{
    tern::Scene* scene = makeScene(rolling);
    ASSERT_NE(scene, nullptr);
    ScriptedDriver driver({{0, Pedal::ACCELERATE}});
    const ScriptedDriver::Outcome out = driver.run(levelOf(scene), 60 * 60);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.result, 0);
    EXPECT_GT(out.timeValue, 0);
    EXPECT_EQ(GameManager::getInstance()->runTime, out.timeValue);
    EXPECT_EQ(GameState::getInstance()->getLevelRecord(1), out.timeValue);
    EXPECT_EQ(GameState::getInstance()->getLevelRecord(2), 0xffff); // unlocked
}

TEST_F(DriverTest, LevelOneToTheFinish)
{
    GameManager::getInstance()->level = 1;
    tern::Scene* scene =
        makeScene([](mainSceneLayer* l) { dataTerrain(1, l); }, [](mainSceneLayer* l) { dataModules(1, l); });
    ASSERT_NE(scene, nullptr);
    ScriptedDriver driver(levels::levelPlan(1));
    const ScriptedDriver::Outcome out = driver.run(levelOf(scene), 60 * 100);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.result, 0) << "reason " << out.failReason << " at frame " << out.frames;
    std::printf("level 1: time value %d, stars %d, coins %d\n", out.timeValue, out.stars, out.runCoins);
    EXPECT_EQ(out.stars, 3);
}

TEST_F(DriverTest, AHeldSpeedIsKeptWithThePedals)
{
    // Full throttle, then 6 m/s held, then full throttle again on flat ground.
    tern::Scene* scene = makeScene(rolling);
    ASSERT_NE(scene, nullptr);
    mainSceneLayer* level = levelOf(scene);
    ScriptedDriver driver(
        {{0, Pedal::ACCELERATE}, {120, Pedal::ACCELERATE, Spin::NONE, 6.0f}, {300, Pedal::ACCELERATE}});
    float slowest = 99.0f, fastest = 0.0f, after = 0.0f;
    driver.run(level, 360, [&](int frame) {
        const float vx = level->getTruck()->body->GetLinearVelocity().x;
        if (frame >= 200 && frame < 300) {
            slowest = std::min(slowest, vx);
            fastest = std::max(fastest, vx);
        }
        after = vx;
    });
    EXPECT_GT(slowest, 3.5f);
    EXPECT_LT(fastest, 8.5f);
    EXPECT_GT(after, 10.0f);
}

TEST_F(DriverTest, DrivingIntoAWallCrashes)
{
    // A module standing upright across the road: the chassis hits it at speed.
    tern::Scene* scene = makeScene(
        [](mainSceneLayer* l) {
            for (int k = 0; k < 2; ++k) {
                const auto flat = flatSegment(0.0f);
                l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
            }
        },
        [](mainSceneLayer* l) {
            const tern::Vec2 wall[] = {{0.0f, -1.0f}, {0.0f, 10.0f}};
            l->addModule(wall, 2, kBox, 2, tern::Vec2(2000.0f, 0.0f));
        });
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    ScriptedDriver driver({{0, Pedal::ACCELERATE}});
    const ScriptedDriver::Outcome out = driver.run(level, 60 * 30);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.failReason, 1);
    EXPECT_TRUE(level->getTruck()->isCrashed());
    EXPECT_GE(level->damage, GameManager::getInstance()->getCrashLimit());
}

TEST_F(DriverTest, StandingStillTimesOutAt1500)
{
    tern::Scene* scene = makeScene(rolling);
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    // One tap starts the clock; then nothing.
    ScriptedDriver driver({{0, Pedal::BRAKE}, {1, Pedal::NONE}});
    driver.setDrawing(false);
    const ScriptedDriver::Outcome out = driver.run(level, 11000 + 150);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.failReason, 2);
    EXPECT_EQ(out.timeValue, 1500);
}

TEST_F(DriverTest, ARecordedRunIsRacedAsTheGhostPoseForPose)
{
    const std::vector<PedalStep> plan = {{0, Pedal::ACCELERATE}, {200, Pedal::NONE}, {230, Pedal::ACCELERATE}};
    std::vector<TruckInfoSample> recorded;
    {
        tern::Scene* scene = makeScene(rolling);
        ASSERT_NE(scene, nullptr);
        ScriptedLevel* level = levelOf(scene);
        ScriptedDriver driver(plan);
        const ScriptedDriver::Outcome out = driver.run(level, 60 * 60);
        ASSERT_TRUE(out.ended);
        ASSERT_EQ(out.result, 0);
        // The first pass of a level always beats the missing ghost (0xffff).
        EXPECT_EQ(level->saveReplay(), 0);
        EXPECT_EQ(level->getReplaySaveStatus(), 1);
        TruckInfo* rec = level->getRunRecorder();
        for (int i = 0; i < rec->count; ++i)
            recorded.push_back(rec->samples[i]);
    }
    ASSERT_GE(recorded.size(), 10u);

    // The next run reads the file back and poses the ghost from it.
    std::srand(1);
    tern::Scene* scene = makeScene(rolling);
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    ASSERT_NE(level->getGhost(), nullptr);
    EXPECT_EQ(level->getGhostRecorder()->count, int(recorded.size()));
    const TruckInfoSample& first = recorded[0];
    EXPECT_EQ(level->getGhost()->getPosition(), first.chassisPosition);
    ScriptedDriver driver(plan);
    int checked = 0;
    driver.run(level, 60 * 60, [&](int) {
        const int f = level->getFrameCount();
        // On every 5th frame the ghost stands exactly on a sample.
        if (f % 5 != 0 || f / 5 < 1 || f / 5 >= int(recorded.size()) - 1) return;
        const TruckInfoSample& s = recorded[size_t(f / 5 - 1)];
        EXPECT_EQ(level->getGhost()->getPosition(), s.chassisPosition) << f;
        EXPECT_EQ(level->getGhost()->getRotation(), s.chassisAngle) << f;
        EXPECT_EQ(level->getGhost()->rearWheel->getPosition(), s.rearPosition) << f;
        ++checked;
    });
    EXPECT_GT(checked, 5);
}

// Spin input reaches the chassis through either scheme's own path: tilt
// samples in tilt steering, the HUD's spin buttons in button steering.
TEST_F(DriverTest, SpinsTurnTheChassisThroughEitherSteeringScheme)
{
    auto* files = tern::FileUtils::getInstance();
    std::vector<std::string> paths = files->getOriginalSearchPaths();
    const char* resources = std::getenv("TERN_RESOURCES");
    paths.push_back(std::string(resources ? resources : "resources") + "/ipad"); // the HUD's buttons
    files->setSearchPaths(paths);
    struct Case {
        int steeringMode;
        Spin spin;
        float sign; // of the chassis turn rate, counter-clockwise positive
    };
    for (const Case c : {Case{0, Spin::NOSE_UP, 1.0f}, Case{0, Spin::NOSE_DOWN, -1.0f}, Case{1, Spin::NOSE_UP, 1.0f},
                         Case{1, Spin::NOSE_DOWN, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << "steering " << c.steeringMode << ", sign " << c.sign);
        GameManager::getInstance()->steeringMode = c.steeringMode;
        tern::Scene* scene = makeScene(rolling);
        ASSERT_NE(scene, nullptr);
        ScriptedLevel* level = levelOf(scene);
        float rate = 0.0f, factor = 0.0f;
        ScriptedDriver driver({{0, Pedal::NONE, c.spin}});
        driver.run(level, 3, [&](int) {
            rate = level->getTruck()->body->GetAngularVelocity();
            factor = level->getRotateFactor();
        });
        EXPECT_GT(rate * c.sign, 0.5f);
        if (c.steeringMode == 1) {
            EXPECT_GE(factor * c.sign, 1.0f); // held on the HUD's spin button
        }
        EXPECT_EQ(level->getTouches()[0].touch, nullptr); // no pedal was touched
    }
    GameManager::getInstance()->steeringMode = 0;
}

// Off a cliff onto a slope: the air control turns the truck to the slope it
// lands on; left alone it lands with its nose up.
TEST_F(DriverTest, AirControlLandsTheTruckAlongTheSlopeAhead)
{
    auto cliff = [](mainSceneLayer* l) {
        const tern::Vec2 high[] = {{-15, 4}, {3, 4}, {3.1f, -8}, {15, -8}};
        l->addTerrainSegment(high, 4, kBox);
        const auto low = flatSegment(-8.0f);
        l->addTerrainSegment(low.data(), int(low.size()), kBox);
    };
    // The landing: a slope of about -25 degrees below and beyond the edge.
    auto slope = [](mainSceneLayer* l) {
        const tern::Vec2 ramp[] = {{4, 0}, {21, -7.7f}};
        l->addModule(ramp, 2, kBox, 2, tern::Vec2(0.0f, 0.0f));
    };
    const float slopeAngle = std::atan2(-7.7f, 17.0f);
    for (Spin spin : {Spin::AUTO, Spin::NONE}) {
        SCOPED_TRACE(spin == Spin::AUTO ? "air control" : "left alone");
        tern::Scene* scene = makeScene(cliff, slope);
        ASSERT_NE(scene, nullptr);
        ScriptedLevel* level = levelOf(scene);
        Truck* truck = level->getTruck();
        ScriptedDriver driver({{0, Pedal::ACCELERATE, spin}});
        driver.setDrawing(false);
        int airborne = 0;
        float landedAt = 10.0f;
        driver.run(level, 60 * 8, [&](int) {
            const bool down = isTouchingTag(level->getModuleBody(), 2) || isTouchingTag(level->getModuleBody(), 3);
            if (!down && !isTouchingTag(level->getTerrainBody(), 2) && !isTouchingTag(level->getTerrainBody(), 3))
                ++airborne;
            else if (airborne > 20 && landedAt == 10.0f && down)
                landedAt = truck->body->GetAngle();
        });
        ASSERT_NE(landedAt, 10.0f) << "never landed on the slope";
        if (spin == Spin::AUTO)
            EXPECT_NEAR(landedAt, slopeAngle, 0.12f);
        else
            EXPECT_GT(std::fabs(landedAt - slopeAngle), 0.2f);
    }
}

} // namespace
} // namespace levelscene
