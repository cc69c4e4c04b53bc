// Driving input: the touch table of tilt steering, the pedals it gives, and
// the releases that keep a pedal from sticking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/SneakyButton.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "support/LevelSceneFixture.h"
#include "tern/2d/Scene.h"
#include "tern/base/EventAcceleration.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Touch.h"
#include "tern/platform/GLView.h"

namespace levelscene {
namespace {

class ControlsTest : public LevelSceneTest {
protected:
    void SetUp() override
    {
        LevelSceneTest::SetUp();
        tern::Scene* scene = makeScene([](mainSceneLayer* l) {
            const auto flat = flatSegment(0.0f);
            l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
        });
        ASSERT_NE(scene, nullptr);
        level = levelOf(scene);
    }
    void TearDown() override
    {
        for (tern::Touch* t : made)
            t->release();
        LevelSceneTest::TearDown();
    }
    // A touch at view x (the view is the design size, so x is the design x).
    tern::Touch* touchAt(float x)
    {
        auto* t = new tern::Touch();
        t->setTouchInfo(int(made.size()), x, 360.0f);
        made.push_back(t);
        return t;
    }
    // "B" brake, "A" accelerator, "-" neither.
    std::string pedals() const { return level->isBrakePressed() ? "B" : level->isAcceleratePressed() ? "A" : "-"; }

    ScriptedLevel* level = nullptr;
    std::vector<tern::Touch*> made;
};

TEST_F(ControlsTest, TheOldestTouchRulesAndEndsReleaseInOrder)
{
    tern::Touch* left = touchAt(100.0f);
    tern::Touch* right = touchAt(900.0f);
    EXPECT_TRUE(level->onTouchBegan(left, nullptr));
    EXPECT_TRUE(level->isRunStarted());
    EXPECT_TRUE(level->onTouchBegan(right, nullptr));
    EXPECT_EQ(pedals(), "B");
    level->onTouchEnded(left, nullptr);
    EXPECT_EQ(pedals(), "A");
    level->onTouchEnded(right, nullptr);
    EXPECT_EQ(pedals(), "-");

    // Exactly half the width is the brake.
    tern::Touch* middle = touchAt(540.0f);
    level->onTouchBegan(middle, nullptr);
    EXPECT_EQ(pedals(), "B");
    level->onTouchEnded(middle, nullptr);
}

TEST_F(ControlsTest, ANinthTouchIsNeverRecorded)
{
    std::vector<tern::Touch*> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(touchAt(900.0f));
        level->onTouchBegan(held.back(), nullptr);
    }
    tern::Touch* ninth = touchAt(100.0f);
    level->onTouchBegan(ninth, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(level->getTouches()[i].touch, ninth);
    level->onTouchEnded(held[0], nullptr);
    for (int i = 1; i < 8; ++i)
        level->onTouchEnded(held[size_t(i)], nullptr);
    EXPECT_EQ(pedals(), "-"); // the ninth never counted
}

TEST_F(ControlsTest, NoPedalOutlivesItsFinger)
{
    GameManager* game = GameManager::getInstance();
    // Lifted during a pause: the pedal is released all the same.
    tern::Touch* a = touchAt(900.0f);
    level->onTouchBegan(a, nullptr);
    game->paused = true;
    level->onTouchEnded(a, nullptr);
    game->paused = false;
    EXPECT_EQ(pedals(), "-");
    EXPECT_EQ(level->getTouches()[0].touch, nullptr);

    // A cancelled touch releases like an ended one.
    tern::Touch* b = touchAt(100.0f);
    level->onTouchBegan(b, nullptr);
    level->onTouchCancelled(b, nullptr);
    EXPECT_EQ(pedals(), "-");

    // Held through a crash and a revive: the revive clears the table and the
    // pedals, so the old finger's later end changes nothing.
    tern::Touch* c = touchAt(900.0f);
    level->onTouchBegan(c, nullptr);
    level->runStarted = true;
    frames(20);
    level->runOver = true;
    level->revive();
    EXPECT_EQ(pedals(), "-");
    EXPECT_EQ(level->getTouches()[0].touch, nullptr);
    level->onTouchEnded(c, nullptr);
    EXPECT_EQ(pedals(), "-");
}

TEST_F(ControlsTest, TiltReplacesTheSpinAndZeroLeavesIt)
{
    b2Body* chassis = level->getTruck()->body;
    chassis->SetAwake(true);
    tern::Acceleration half(0.5, 0.0, 0.0, 0.0);
    level->onAcceleration(&half, nullptr);
    const float spin = chassis->GetAngularVelocity();
    // The impulse is about the body origin; Box2D divides by the inertia about the centre of mass.
    const float inertia = chassis->GetInertia();
    const float aboutCentre = inertia - chassis->GetMass() * chassis->GetLocalCenter().LengthSquared();
    EXPECT_NEAR(spin, float(0.5 * -3.141592653589793) * inertia / aboutCentre, 1e-3f);
    tern::Acceleration none(0.0, 0.0, 0.0, 0.0);
    level->onAcceleration(&none, nullptr);
    EXPECT_EQ(chassis->GetAngularVelocity(), spin);
}

} // namespace
} // namespace levelscene

namespace levelscene {
namespace {

// Button steering: fingers on the HUD's four buttons, read by the level once a frame.
class ButtonSteeringTest : public LevelSceneTest {
protected:
    void SetUp() override
    {
        LevelSceneTest::SetUp();
        // The on-screen buttons' pictures come from the game's art.
        const char* resources = std::getenv("TERN_RESOURCES");
        auto* files = tern::FileUtils::getInstance();
        std::vector<std::string> paths = files->getOriginalSearchPaths();
        paths.push_back(std::string(resources ? resources : "resources") + "/ipad");
        files->setSearchPaths(paths);
        GameManager::getInstance()->steeringMode = 1;
        tern::Scene* scene = makeScene([](mainSceneLayer* l) {
            const auto flat = flatSegment(0.0f);
            l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
        });
        ASSERT_NE(scene, nullptr);
        level = levelOf(scene);
        hud = level->getHud();
        ASSERT_NE(hud->accelerateButton, nullptr);
    }
    // A finger down on (or up from) the button's centre, through the view.
    void finger(SneakyButton* button, bool down)
    {
        const tern::Vec2 p = button->getParent()->convertToWorldSpace(button->getPosition());
        intptr_t id = reinterpret_cast<intptr_t>(button);
        float x = p.x, y = 720.0f - p.y;
        auto* view = director->getOpenGLView();
        if (down)
            view->handleTouchesBegin(1, &id, &x, &y);
        else
            view->handleTouchesEnd(1, &id, &x, &y);
    }

    ScriptedLevel* level = nullptr;
    mainSceneHud* hud = nullptr;
};

TEST_F(ButtonSteeringTest, TheSpinRampsTo2009999AndBothPedalsMeanNone)
{
    finger(hud->clockwiseButton, true);
    frames(1);
    EXPECT_TRUE(level->isRunStarted());
    EXPECT_EQ(level->getRotateFactor(), 1.0f);
    frames(149);
    EXPECT_EQ(level->getRotateFactor(), 2.009999f);
    finger(hud->clockwiseButton, false);
    frames(1);
    EXPECT_EQ(level->getRotateFactor(), 0.0f);
    finger(hud->counterclockwiseButton, true);
    frames(1);
    EXPECT_EQ(level->getRotateFactor(), -1.0f);
    finger(hud->counterclockwiseButton, false);

    finger(hud->accelerateButton, true);
    frames(1);
    EXPECT_TRUE(level->isAcceleratePressed());
    finger(hud->brakeButton, true);
    frames(1);
    EXPECT_FALSE(level->isAcceleratePressed());
    EXPECT_FALSE(level->isBrakePressed());
    finger(hud->accelerateButton, false);
    frames(1);
    EXPECT_TRUE(level->isBrakePressed());
    finger(hud->brakeButton, false);
    frames(1);
    EXPECT_FALSE(level->isBrakePressed());
}

} // namespace
} // namespace levelscene
