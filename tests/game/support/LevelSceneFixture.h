// The level scene tests' fixture: a fresh Director with a headless view of
// the design size (1080 x 720), the level fixtures' images on the search
// path, a scratch writable folder, and a level made of a build function.
//
//     auto* scene = makeScene([](mainSceneLayer* l) { l->addTerrainSegment(flat, 2, kBox); });
//     ScriptedDriver driver({{0, Pedal::ACCELERATE}});
//     auto out = driver.run(levelOf(scene), 600);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/SceneTestSupport.h"
#include "gameplay/mainSceneLayer.h"

namespace tern {
class Scene;
}

namespace levelscene {

// A level whose terrain and modules come from functions.
class ScriptedLevel : public mainSceneLayer {
public:
    using Build = std::function<void(mainSceneLayer*)>;
    static ScriptedLevel* create(Build terrain, Build modules);
    void createlevel() override;
    void createmodules() override;
    int createlevelCalls = 0;

    // What the tests set or read directly.
    using mainSceneLayer::acceleratePressed;
    using mainSceneLayer::applyGroundContact;
    using mainSceneLayer::backgroundPicture;
    using mainSceneLayer::brakePressed;
    using mainSceneLayer::damage;
    using mainSceneLayer::debugDraw;
    using mainSceneLayer::flower;
    using mainSceneLayer::frameCount;
    using mainSceneLayer::graceTicks;
    using mainSceneLayer::grantUpsideDownBonus;
    using mainSceneLayer::lastBonusTime;
    using mainSceneLayer::motorSpeed;
    using mainSceneLayer::runOver;
    using mainSceneLayer::runStarted;
    using mainSceneLayer::timeValue;

private:
    Build _terrain;
    Build _modules;
};

// Box of every test segment: 2000 x 1600 pixels around its centre.
inline const tern::Size kBox(2000.0f, 1600.0f);

// A level's terrain and modules from the compiled level data.
void dataTerrain(int level, mainSceneLayer* layer);
void dataModules(int level, mainSceneLayer* layer);

// Flat ground at py metres (relative to the box centre) across one box.
std::vector<tern::Vec2> flatSegment(float py);

class LevelSceneTest : public tern::test::DirectorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A running game scene of a ScriptedLevel (GameManager's level as set).
    tern::Scene* makeScene(ScriptedLevel::Build terrain, ScriptedLevel::Build modules = nullptr);
    // The level layer of a scene made by makeScene.
    static ScriptedLevel* levelOf(tern::Scene* scene);
    // Runs n Director frames of 1/60 s.
    void frames(int n);

    std::string writable;
    std::vector<std::string> sounds;
    bool viewEnded = false;
};

} // namespace levelscene
