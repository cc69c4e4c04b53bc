// The scripted players and the parts they rest on: the game's own steering
// law and its inverse, what a player can see of the road, its reaction
// delay, and the named players on a plain course.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <box2d/box2d.h>

#include "HazardView.h"
#include "LevelRunSupport.h"
#include "gameplay/ScriptedPlayer.h"
#include "gameplay/Truck.h"
#include "tern/base/Director.h"
#include "tern/base/EventAcceleration.h"
#include "tern/base/EventDispatcher.h"

namespace levelscene {
namespace {

class ScriptedPlayerTest : public LevelSceneTest {};

// Flat ground 25 m up, then a kicker 2 m high and a 6 m gap over a pit, then
// flat ground again (the level scales the boxes' metres by 2): the lip lies
// 87.75 m from the start, the far side at 93.95 m.
void gapCourse(mainSceneLayer* l)
{
    const tern::Vec2 first[] = {{-15, 0}, {15, 0}};
    l->addTerrainSegment(first, 2, kBox);
    const tern::Vec2 second[] = {{-15, 0}, {-8, 0}, {-3, 1}, {-2.9f, -10}, {0, -10}, {0.1f, 0}, {15, 0}};
    l->addTerrainSegment(second, 7, kBox);
    l->addTerrainSegment(first, 2, kBox);
}

TEST_F(ScriptedPlayerTest, AnAccelerometerSampleOfTheInverseTurnsTheChassisAtTheRateAsked)
{
    tern::Scene* scene = makeScene(gapCourse);
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    b2Body* chassis = level->getTruck()->body;
    for (float rate : {-2.5f, -0.4f, 0.7f, 2.5f}) {
        SCOPED_TRACE(rate);
        const double tilt = mainSceneLayer::tiltForSpinRate(chassis, rate);
        tern::EventAcceleration event(tern::Acceleration(tilt, 0.0, 0.0, 0.0));
        tern::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        EXPECT_NEAR(chassis->GetAngularVelocity(), rate, 1e-3f * std::fabs(rate));
    }
    // Beyond what a device tips to, the sample stays within one g.
    EXPECT_EQ(mainSceneLayer::tiltForSpinRate(chassis, 1000.0f), -1.0);
}

TEST_F(ScriptedPlayerTest, AnEdgeCountsOnlyOnceTheScreenShowsIt)
{
    tern::Scene* scene = makeScene(gapCourse);
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    ScriptedPlayer::Sight sight = ScriptedPlayer::look(level);
    ASSERT_GT(sight.right - sight.left, 10.0f);
    // The truck at the start: the gap lies beyond the window's right border.
    ScriptedPlayer::Edge edge;
    ASSERT_LT(sight.right, 80.0f);
    EXPECT_FALSE(ScriptedPlayer::edgeAhead(level, sight, &edge));
    // The same road seen from a window moved on to show the gap and its far side.
    const float shift = 84.0f - sight.x;
    sight.x += shift, sight.left += shift, sight.right += shift;
    ASSERT_GT(sight.right, 95.0f);
    ASSERT_TRUE(ScriptedPlayer::edgeAhead(level, sight, &edge));
    EXPECT_NEAR(edge.lipX, 87.75f, 1.0f);
    EXPECT_NEAR(edge.lipY, 27.0f, 0.5f);
    ASSERT_TRUE(edge.landingSeen);
    EXPECT_NEAR(edge.landX, 94.0f, 1.0f);
    EXPECT_NEAR(edge.landY, 25.0f, 0.5f);
    // A window that ends inside the gap shows no far side.
    sight.right = 91.0f;
    ASSERT_TRUE(ScriptedPlayer::edgeAhead(level, sight, &edge));
    EXPECT_FALSE(edge.landingSeen);
}

TEST_F(ScriptedPlayerTest, TheLaunchSpeedCarriesTheTruckExactlyToTheFarSide)
{
    constexpr float g = 10.0f;
    struct Case {
        float dx, dy, slope;
    };
    for (const Case c : {Case{6.0f, 0.0f, 0.3f}, Case{8.0f, -2.0f, 0.0f}, Case{5.0f, 1.0f, 0.6f}}) {
        const float v = ScriptedPlayer::launchSpeed(c.dx, c.dy, c.slope, g);
        ASSERT_TRUE(std::isfinite(v));
        const float t = c.dx / (v * std::cos(c.slope));
        EXPECT_NEAR(v * std::sin(c.slope) * t - 0.5f * g * t * t, c.dy, 1e-3f);
    }
    // Flat launch to a higher far side: no speed makes it.
    EXPECT_TRUE(std::isinf(ScriptedPlayer::launchSpeed(6.0f, 1.0f, 0.0f, g)));
}

// Flat ground, then a 4.8 m drop 87.75 m from the start, then flat ground.
void dropCourse(mainSceneLayer* l)
{
    const tern::Vec2 first[] = {{-15, 0}, {15, 0}};
    l->addTerrainSegment(first, 2, kBox);
    const tern::Vec2 second[] = {{-15, 0}, {-3, 0}, {-2.9f, -2.4f}, {15, -2.4f}};
    l->addTerrainSegment(second, 4, kBox);
    const tern::Vec2 third[] = {{-15, -2.4f}, {15, -2.4f}};
    l->addTerrainSegment(third, 2, kBox);
}

// The first frame a player of the given delay lets go of the accelerator
// before the drop (it wants no more than its drop speed over it).
int firstLiftOff(int delay, const std::function<tern::Scene*()>& make)
{
    tern::Scene* scene = make();
    mainSceneLayer* level = nullptr;
    for (tern::Node* child : scene->getChildren())
        if ((level = dynamic_cast<mainSceneLayer*>(child))) break;
    std::mt19937 rng(3);
    PlayerProfile profile = PlayerProfile::archetype("best", rng);
    profile.jitterFrames = 0;
    profile.delayFrames = delay;
    profile.dropSpeed = 5.0f;
    profile.judgesThrows = false; // it slows to its drop speed, whatever the landing
    ScriptedPlayer player(profile, 3);
    player.begin(level);
    ScriptedDriver driver({});
    int first = -1;
    driver.setStepSource([&](int frame) {
        const PedalStep step = player.step(frame, level);
        if (first < 0 && step.pedal != Pedal::ACCELERATE) first = frame;
        return step;
    });
    driver.setDrawing(false);
    driver.run(level, 60 * 8);
    return first;
}

TEST_F(ScriptedPlayerTest, APlayerActsOnWhatTheScreenShowedItsDelayAgo)
{
    const auto make = [this] { return makeScene(dropCourse); };
    const int quick = firstLiftOff(6, make);
    const int slow = firstLiftOff(18, make);
    ASSERT_GT(quick, 6);
    // At least 12 frames later, less the frames between its readings of the
    // road (the camera, which zooms out with speed, may show the drop later).
    EXPECT_GE(slow - quick, 8);
}

// A road drawn by hand: flat at height 0 up to the lip at x 10, a gap, then
// a landing from x 20 to 30 at height -2, and from x 30 a face up to 6 m.
ScriptedPlayer::Road windowRoad()
{
    ScriptedPlayer::Road road;
    road.from = 0.0f;
    road.bottom = -8.0f;
    for (float x = 0.0f; x < 45.0f; x += road.step) {
        ScriptedPlayer::Road::Sample s;
        if (x <= 10.0f) s = {ScriptedPlayer::Road::SEEN, 0.0f, 0.0f};
        if (x >= 20.0f && x < 30.0f) s = {ScriptedPlayer::Road::SEEN, -2.0f, 0.0f};
        if (x >= 30.0f) s = {ScriptedPlayer::Road::SEEN, 6.0f, 0.0f};
        road.samples.push_back(s);
    }
    return road;
}

TEST(ThrowPictureTest, TooSlowFallsShortTooFastHitsTheFaceBetweenItLands)
{
    const ScriptedPlayer::Road road = windowRoad();
    ScriptedPlayer::Edge lip;
    lip.lipX = 10.0f;
    lip.lipY = 0.0f;
    struct Case {
        float speed;
        bool trusted;
        const char* why;
    };
    // From 2 m up, a fall of 0.63 s: 10 m of gap wants 16 m/s, the face stops anything over about 29 m/s of
    // reach, and the rear wheel needs the landing 1.3 m past its edge.
    for (const Case& c : {Case{8.0f, false, "into the gap"}, Case{17.0f, false, "rear wheel on the edge"},
                          Case{21.0f, true, "on the landing"}, Case{27.0f, true, "on the landing, far end"},
                          Case{50.0f, false, "into the face"}}) {
        SCOPED_TRACE(c.why);
        const ScriptedPlayer::Throw t = ScriptedPlayer::pictureThrow(road, lip, c.speed, -10.0f, 14.0f);
        EXPECT_EQ(t.trusted, c.trusted) << "lands at " << t.landX << "," << t.landY;
    }
    // A landing it would trust, made too hard for its springs.
    EXPECT_FALSE(ScriptedPlayer::pictureThrow(road, lip, 21.0f, -10.0f, 5.0f).trusted);
}

class PlayerRunTest : public LevelRunTest {};

TEST_F(PlayerRunTest, TheNamedPlayersOnAGap)
{
    // The gap asks for about 9 m/s: full throttle leaps it; so does the best
    // player, who reads the gap and keeps its speed up.
    mainSceneLayer::setLevelFactory(nullptr);
    levelFactory = [](int) -> mainSceneLayer* { return ScriptedLevel::create(gapCourse, nullptr); };
    for (const char* name : {"throttle", "best", "reckless"}) {
        SCOPED_TRACE(name);
        std::mt19937 rng(5);
        ScriptedPlayer player(PlayerProfile::archetype(name, rng), 5);
        const LevelRun run = runPlayer(1, player, 60 * 40);
        EXPECT_TRUE(run.finished) << "reason " << run.failReason << " at x " << run.endX / 64.0f;
    }
}

TEST_F(PlayerRunTest, AGapFullThrottleLeapsAsksForNoInput)
{
    // The best player sees the gap's lip and gets over it; so does a player
    // who ignores it at full throttle: an edge, but no hazard with a deadline.
    mainSceneLayer::setLevelFactory(nullptr);
    levelFactory = [](int) -> mainSceneLayer* { return ScriptedLevel::create(gapCourse, nullptr); };
    const HazardViews views = measureHazardViews(*this, 1);
    EXPECT_EQ(views.player, 0);
    ASSERT_FALSE(views.all.empty());
    const HazardTime& lip = views.all.front();
    EXPECT_NEAR(lip.lipX, 87.75f, 1.0f);
    EXPECT_LT(lip.seen, lip.reached);
    EXPECT_EQ(lip.lastSave, -1);
    EXPECT_EQ(views.hazards, 0);
}

} // namespace
} // namespace levelscene
