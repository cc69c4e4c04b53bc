// The particle simulation over frame-stepped time: emission counts, lifetimes
// and removal, the fixed-seed determinism, mirrored motion, the refused rates
// and counts, restart, stop and removal when finished.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "ParticleTestSupport.h"
#include "text/LogCapture.h"
#include "tern/base/Scheduler.h"

using namespace tern;
using namespace tern::test;

namespace {

using ParticleEmissionTest = FreshDirectorTest;

// A gravity system of total particles living life seconds, emitting total / life per second.
ParticleSystemQuad* steadySystem(int total, float life)
{
    auto* system = ParticleSystemQuad::createWithTotalParticles(total);
    system->setLife(life);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setEmissionRate(static_cast<float>(total) / life);
    return system;
}

TEST_F(ParticleEmissionTest, EmitsAtItsRateAndCarriesTheRemainder)
{
    struct Case {
        const char* name;
        float dt;
        std::vector<int> counts; // live particles after each frame
    };
    // 64 particles over 2 s: 32 per second, one every 1/32 s (binary-exact steps).
    const std::vector<Case> cases = {
        {"whole particles per frame", 0.125f, {4, 8, 12, 16}},
        {"one and a half per frame: the half carries over", 0.046875f, {1, 3, 4, 6, 7, 9}},
    };
    for (const Case& c : cases) {
        ParticleSystemQuad* system = steadySystem(64, 2.0f);
        for (size_t frame = 0; frame < c.counts.size(); ++frame) {
            system->update(c.dt);
            EXPECT_EQ(system->getParticleCount(), c.counts[frame]) << c.name << ", frame " << frame;
        }
    }

    // Emitting faster than particles die: full after 4 frames; while full nothing is owed,
    // so the 8 that die at 2 s are replaced one frame later at the plain rate.
    ParticleSystemQuad* system = steadySystem(32, 2.0f);
    system->setEmissionRate(64.0f);
    std::vector<int> counts;
    for (int frame = 0; frame < 18; ++frame) {
        system->update(0.125f);
        counts.push_back(system->getParticleCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{8, 16, 24, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 24, 24, 24}));
}

TEST_F(ParticleEmissionTest, ExpiredParticlesLeaveTheLiveOnesInPlace)
{
    struct Case {
        const char* name;
        std::vector<float> lives; // emitted one by one in this order
        std::vector<float> left;  // time to live of the survivors after 0.75 s, in slot order
    };
    const std::vector<Case> cases = {
        {"only the last expires", {1.0f, 1.0f, 0.5f}, {0.25f, 0.25f}},
        {"only the first expires: the last moves into its slot", {0.5f, 1.0f, 2.0f}, {1.25f, 0.25f}},
        {"all expire", {0.5f, 0.25f, 0.5f}, {}},
        {"a particle born without life is gone before it is drawn", {0.0f, 2.0f}, {1.25f}},
    };
    for (const Case& c : cases) {
        auto* system = ParticleSystemQuad::createWithTotalParticles(8);
        for (float life : c.lives) {
            system->setLife(life);
            system->addParticles(1);
        }
        system->update(0.75f);
        ASSERT_EQ(system->getParticleCount(), static_cast<int>(c.left.size())) << c.name;
        for (size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_FLOAT_EQ(system->getParticleData().timeToLive[i], c.left[i]) << c.name << ", slot " << i;
        }
    }
}

TEST_F(ParticleEmissionTest, SameSeedSameParticles)
{
    auto run = [](unsigned seed) {
        std::srand(seed);
        ParticleSystemQuad* system = ParticleSystemQuad::create(particleData("gravity.plist"));
        EXPECT_NE(system, nullptr);
        for (int frame = 0; frame < 30; ++frame)
            system->update(1.0f / 30.0f);
        return system->getParticleData();
    };
    const ParticleData a = run(7);
    const ParticleData b = run(7);
    const ParticleData other = run(8);
    EXPECT_EQ(a.posx, b.posx);
    EXPECT_EQ(a.timeToLive, b.timeToLive);
    EXPECT_EQ(a.colorG, b.colorG);
    EXPECT_NE(a.posx, other.posx);

    // Variance draws stay within base +- variance: life 2 +- 0.5, less the second of flight.
    std::srand(3);
    ParticleSystemQuad* system = ParticleSystemQuad::create(particleData("gravity.plist"));
    system->addParticles(100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_GE(system->getParticleData().timeToLive[i], 1.5f);
        EXPECT_LT(system->getParticleData().timeToLive[i], 2.5f);
    }
}

TEST_F(ParticleEmissionTest, FlippedYMirrorsTheMotion)
{
    struct Case {
        ParticleSystem::Mode mode;
        float signX, signY; // of the flipped position against the plain one
    };
    for (const Case& c : {Case{ParticleSystem::Mode::GRAVITY, -1, -1}, Case{ParticleSystem::Mode::RADIUS, 1, -1}}) {
        auto simulate = [&c](int flipped) {
            auto* system = ParticleSystemQuad::createWithTotalParticles(1);
            system->setEmitterMode(c.mode);
            system->setLife(10.0f);
            system->setAngle(30.0f);
            system->setSpeed(50.0f);
            system->setGravity(Vec2(5.0f, -20.0f));
            system->setStartRadius(40.0f);
            system->setRotatePerSecond(45.0f);
            system->setYCoordFlipped(flipped);
            system->addParticles(1);
            system->update(0.5f);
            return Vec2(system->getParticleData().posx[0], system->getParticleData().posy[0]);
        };
        const Vec2 plain = simulate(1);
        const Vec2 flipped = simulate(-1);
        EXPECT_NE(plain.x, 0.0f);
        EXPECT_NE(plain.y, 0.0f);
        EXPECT_FLOAT_EQ(flipped.x, c.signX * plain.x);
        EXPECT_FLOAT_EQ(flipped.y, c.signY * plain.y);
    }
}

TEST_F(ParticleEmissionTest, UndefinedRatesAndNegativeCountsEmitNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An infinite rate fills the system at once; others that are not positive emit nothing.
    for (auto [rate, emitted] : std::vector<std::pair<float, int>>{{inf, 10}, {nan, 0}, {-5.0f, 0}, {0.0f, 0}}) {
        auto* system = ParticleSystemQuad::createWithTotalParticles(10);
        system->setLife(1.0f);
        system->setEmissionRate(rate);
        system->update(0.5f);
        EXPECT_EQ(system->getParticleCount(), emitted) << "rate " << rate;
    }

    // Zero life: the rate that a list or a new capacity gives is infinite; zero capacity: 0.
    auto* system = ParticleSystemQuad::createWithTotalParticles(10);
    system->setLife(0.0f);
    system->setTotalParticles(10);
    EXPECT_EQ(system->getEmissionRate(), inf);
    system->setTotalParticles(0);
    EXPECT_EQ(system->getEmissionRate(), 0.0f);
    system->setLife(1.0f);
    system->setTotalParticles(0);
    EXPECT_EQ(system->getEmissionRate(), 0.0f);

    EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(-1), nullptr);
    {
        LogCapture log;
        EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(ParticleSystemQuad::MAX_PARTICLES + 1), nullptr);
        EXPECT_TRUE(log.contains("16385 particles asked for, but at most 16384 can be drawn")) << "says why";
    }
    system->setTotalParticles(-3);
    EXPECT_EQ(system->getTotalParticles(), 0);
    system->addParticles(-2);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleEmissionTest, ZeroLifeWithVarianceEmitsAtOnceAndTheLivingStay)
{
    // Life 0 +- 1: about half the particles are born with some life left.
    auto* system = new ParticleSystemQuad();
    ValueMap dict{{"maxParticles", Value(200)},
                  {"particleLifespan", Value(0.0f)},
                  {"particleLifespanVariance", Value(1.0f)},
                  {"duration", Value(-1.0f)},
                  {"emitterType", Value(0)}};
    ASSERT_TRUE(system->initWithDictionary(dict, ""));
    EXPECT_EQ(system->getEmissionRate(), std::numeric_limits<float>::infinity());
    std::srand(7);
    system->update(0.01f);
    EXPECT_GT(system->getParticleCount(), 60);
    EXPECT_LT(system->getParticleCount(), 140);
    system->release();
}

TEST_F(ParticleEmissionTest, ResetStopPauseAndFinish)
{
    ParticleSystemQuad* system = steadySystem(64, 2.0f);
    for (int frame = 0; frame < 4; ++frame)
        system->update(0.125f);
    ASSERT_EQ(system->getParticleCount(), 16);

    system->resetSystem();
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0) << "every live particle ended";

    system->pauseEmissions();
    system->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->resumeEmissions();
    system->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 4);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    system->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 4) << "no new particles; the live ones run on";

    // A finite system stops after its duration and, set to, leaves its parent when the last one dies.
    Node* parent = Node::create();
    ParticleSystemQuad* brief = steadySystem(64, 0.5f);
    brief->setDuration(0.25f);
    brief->setAutoRemoveOnFinish(true);
    parent->addChild(brief);
    for (int frame = 0; frame < 3; ++frame)
        brief->update(0.125f);
    EXPECT_FALSE(brief->isActive());
    EXPECT_GT(brief->getParticleCount(), 0);
    brief->retain();
    for (int frame = 0; frame < 8 && brief->getParent(); ++frame)
        brief->update(0.125f);
    EXPECT_EQ(brief->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    brief->release();
}

TEST_F(ParticleEmissionTest, OnStageSystemsAreListedAndUpdatedByTheScheduler)
{
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0.0f);
    ParticleSystemQuad* system = steadySystem(64, 2.0f);
    scene->addChild(system);
    EXPECT_TRUE(ParticleSystem::getAllParticleSystems().contains(system));
    director->getScheduler()->update(0.125f);
    EXPECT_EQ(system->getParticleCount(), 4);
    system->removeFromParent();
    EXPECT_FALSE(ParticleSystem::getAllParticleSystems().contains(system));
}

} // namespace
