// The on-screen buttons: the hit circle, the holdable, toggleable and plain
// behaviours, touches dispatched through a running scene, and the skin's
// pictures per state.
#include <gtest/gtest.h>

#include <map>

#include "game/GameSceneFixture.h"
#include "gameplay/SneakyButton.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/EventTouch.h"
#include "tern/base/Scheduler.h"
#include "tern/base/Touch.h"

namespace {

using tern::Vec2;

class SneakyButtonTest : public gametest::GameSceneTest {
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        scene = tern::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0.0f);
    }

    SneakyButton* button(bool holdable, bool toggleable, float radius = 40.0f)
    {
        SneakyButton* b = SneakyButton::create();
        b->initWithRect(tern::Rect(200, 100, 80, 80));
        b->setIsHoldable(holdable);
        b->setIsToggleable(toggleable);
        b->setRadius(radius);
        scene->addChild(b);
        return b;
    }

    // One touch object per finger, as the view keeps them.
    void send(tern::EventTouch::EventCode code, int id, float viewX, float viewY)
    {
        tern::Touch*& touch = fingers[id];
        if (!touch) {
            touch = new tern::Touch();
            touch->autorelease();
        }
        touch->setTouchInfo(id, viewX, viewY);
        tern::EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    tern::Scene* scene = nullptr;
    std::map<int, tern::Touch*> fingers;
};

TEST_F(SneakyButtonTest, TheHitAreaIsTheOpenCircle)
{
    SneakyButton* b = button(true, false);
    EXPECT_EQ(b->getPosition(), Vec2(200, 100));
    EXPECT_FLOAT_EQ(b->getRadiusSq(), 1600.0f);
    EXPECT_FALSE(b->touchBegan(Vec2(40, 0)));  // on the circle: outside
    EXPECT_FALSE(b->touchBegan(Vec2(30, 30))); // in the square's corner
    EXPECT_TRUE(b->touchBegan(Vec2(39.5f, 0)));
    EXPECT_FALSE(b->touchBegan(Vec2(0, 0))); // already held

    SneakyButton* fresh = SneakyButton::create();
    fresh->initWithRect(tern::Rect(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(fresh->getRadius(), 32.0f);
    EXPECT_FALSE(fresh->touchBegan(Vec2(0, 0))); // radius never set: nothing hits
    EXPECT_TRUE(fresh->getStatus());
    EXPECT_FLOAT_EQ(fresh->getRateLimit(), 1.0f / 120.0f);
}

TEST_F(SneakyButtonTest, HoldableTurnsOffWhenDraggedOffTheEdge)
{
    SneakyButton* b = button(true, false);
    ASSERT_TRUE(b->touchBegan(Vec2(0, 0)));
    EXPECT_TRUE(b->getValue());
    b->touchMoved(Vec2(100, 100)); // far off between moves: still held
    EXPECT_TRUE(b->isActive());
    b->touchMoved(Vec2(35, 35)); // in the square, off the circle: released
    EXPECT_FALSE(b->isActive());
    EXPECT_FALSE(b->getValue());
    b->touchMoved(Vec2(0, 0)); // back on it: stays off
    EXPECT_FALSE(b->getValue());
    b->touchEnded();
    ASSERT_TRUE(b->touchBegan(Vec2(0, 0)));
    b->touchEnded();
    EXPECT_FALSE(b->isActive());
    EXPECT_FALSE(b->getValue());
}

TEST_F(SneakyButtonTest, ToggleableFlipsPerPress)
{
    SneakyButton* b = button(false, true);
    b->touchBegan(Vec2(0, 0));
    b->touchEnded();
    EXPECT_TRUE(b->getValue());
    b->touchBegan(Vec2(0, 0));
    EXPECT_FALSE(b->getValue());
    b->touchEnded();
    EXPECT_FALSE(b->getValue());
    EXPECT_FALSE(b->isActive());
}

TEST_F(SneakyButtonTest, APlainPressIsAPulseThatReleasesItself)
{
    SneakyButton* b = button(false, false);
    ASSERT_TRUE(b->touchBegan(Vec2(0, 0)));
    EXPECT_TRUE(b->getValue());
    b->touchEnded();
    EXPECT_TRUE(b->isActive());                     // until the limiter runs
    director->getScheduler()->update(1.0f / 60.0f); // a new timer starts counting
    director->getScheduler()->update(1.0f / 60.0f);
    EXPECT_FALSE(b->getValue());
    EXPECT_FALSE(b->isActive());
    ASSERT_TRUE(b->touchBegan(Vec2(0, 0))); // and the next press pulses again
    EXPECT_TRUE(b->getValue());
}

TEST_F(SneakyButtonTest, TouchesOnTheButtonAreSwallowedAndASecondFingerPassesBehind)
{
    int behind = 0;
    auto* back = tern::EventListenerTouchOneByOne::create();
    back->onTouchBegan = [&](tern::Touch*, tern::Event*) { return ++behind, true; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(back, 10);
    SneakyButton* b = button(true, false);
    // View coordinates have their origin at the top left: the button's centre is (200, 720 - 100).
    send(tern::EventTouch::EventCode::BEGAN, 1, 210, 615);
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(behind, 0);
    send(tern::EventTouch::EventCode::BEGAN, 2, 200, 620);
    EXPECT_EQ(behind, 1);
    send(tern::EventTouch::EventCode::ENDED, 1, 210, 615);
    EXPECT_FALSE(b->isActive());
    send(tern::EventTouch::EventCode::BEGAN, 3, 600, 300); // elsewhere
    EXPECT_EQ(behind, 2);
    director->getEventDispatcher()->removeEventListener(back);
}

TEST_F(SneakyButtonTest, TheSkinShowsThePictureOfTheState)
{
    auto* skin = SneakyButtonSkinnedBase::create();
    auto* normal = tern::Sprite::create("wheel.png"); // 60 pixels wide
    auto* activated = tern::Sprite::create("wheel2.png");
    auto* pressed = tern::Sprite::create("wheel3.png");
    skin->setDefaultSprite(normal);
    skin->setActivatedSprite(activated);
    skin->setPressSprite(pressed);
    SneakyButton* b = SneakyButton::create();
    b->initWithRect(tern::Rect(0, 0, 10, 10));
    b->setIsToggleable(true);
    skin->setButton(b);
    scene->addChild(skin);
    EXPECT_FLOAT_EQ(b->getRadius(), 32.0f); // half the default picture, resized to the last one set (64)
    EXPECT_EQ(skin->getContentSize(), tern::Size(64, 64));
    EXPECT_EQ(normal->getLocalZOrder(), 0);
    EXPECT_EQ(pressed->getLocalZOrder(), 3);
    EXPECT_EQ(b->getLocalZOrder(), 4);

    b->touchBegan(Vec2(0, 0));
    skin->watchSelf(0);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    b->touchEnded(); // value on, released
    skin->watchSelf(0);
    EXPECT_FALSE(pressed->isVisible());
    EXPECT_TRUE(activated->isVisible());
    EXPECT_FALSE(normal->isVisible());
    b->touchBegan(Vec2(0, 0));
    b->touchEnded(); // value off
    skin->watchSelf(0);
    EXPECT_FALSE(activated->isVisible());
    EXPECT_TRUE(normal->isVisible());

    auto* replacement = tern::Sprite::create("wheel4.png");
    skin->setPressSprite(replacement);
    EXPECT_EQ(pressed->getParent(), nullptr);
    EXPECT_EQ(skin->getPressSprite(), replacement);
    b->setStatus(false);
    skin->watchSelf(0); // no disabled picture: nothing changes, nothing breaks
}

} // namespace
