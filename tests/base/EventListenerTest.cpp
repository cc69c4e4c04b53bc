/*
 * Exercises listeners and event records directly, with no dispatcher in between. A test creates a
 * listener, calls the function returned by getOnEvent() with an event built on the stack, and
 * checks which user callback ran and what it received. Listeners returned by create() belong to
 * the current autorelease pool, which the fixture clears after each test; one that is needed
 * beyond a clear has to be retained first. The tests in the Events suite need no pool, since they
 * use plain stack objects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tern/base/AutoreleasePool.h"
#include "tern/base/EventAcceleration.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventFocus.h"
#include "tern/base/EventKeyboard.h"
#include "tern/base/EventListenerAcceleration.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/EventTouch.h"
#include "tern/base/Touch.h"

using namespace tern;

namespace {

// Drains the autorelease pool after each test: listeners are made autoreleased.
class EventListeners : public ::testing::Test {
protected:
    // Runs after the test body's locals are gone. Listeners still in the pool may hold callbacks
    // that captured those locals by reference, so here they may be destroyed but no longer called.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

using Key = EventKeyboard::KeyCode;

} // namespace

TEST_F(EventListeners, KindsAndIds)
{
    struct Case {
        EventListener* listener;
        // The numeric value of the listener type, spelled out so that renumbering the enum makes
        // the test fail.
        int kind;
        const char* id;
    };
    const Case cases[] = {
        {EventListenerTouchOneByOne::create(), 1, "__tn_touch_one_by_one"},
        {EventListenerTouchAllAtOnce::create(), 2, "__tn_touch_all_at_once"},
        {EventListenerKeyboard::create(), 3, "__tn_keyboard"},
        {EventListenerAcceleration::create([](Acceleration*, Event*) {}), 5, "__tn_acceleration"},
        {EventListenerCustom::create("game_over", [](EventCustom*) {}), 8, "game_over"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.listener, nullptr);
        EXPECT_EQ(static_cast<int>(c.listener->getType()), c.kind);
        // A custom listener uses the event name it was created with as its ID, while the other
        // kinds have a fixed ID.
        EXPECT_EQ(c.listener->getListenerID(), c.id);
        EXPECT_FALSE(c.listener->isRegistered());
        EXPECT_FALSE(c.listener->isPaused());
        EXPECT_TRUE(c.listener->isEnabled());
        EXPECT_EQ(c.listener->getFixedPriority(), 0);
        EXPECT_EQ(c.listener->getAssociatedNode(), nullptr);
        EXPECT_EQ(c.listener->getReferenceCount(), 1u); // held by the pool only
    }
}

TEST_F(EventListeners, Availability)
{
    // Creates a fresh listener, lets the row assign callbacks, then asks whether it is usable. The
    // std::function parameter gives the generic lambdas in the table a concrete listener type to
    // be called with.
    auto touchOne = [](std::function<void(EventListenerTouchOneByOne*)> set) {
        auto* l = EventListenerTouchOneByOne::create();
        set(l);
        return l->checkAvailable();
    };
    auto touchAll = [](std::function<void(EventListenerTouchAllAtOnce*)> set) {
        auto* l = EventListenerTouchAllAtOnce::create();
        set(l);
        return l->checkAvailable();
    };
    auto keyboard = [](std::function<void(EventListenerKeyboard*)> set) {
        auto* l = EventListenerKeyboard::create();
        set(l);
        return l->checkAvailable();
    };
    // Callbacks with empty bodies, shared by several rows. Capturing them by reference in the
    // setters is fine because each setter runs while the table is being built.
    auto touchMoved = [](Touch*, Event*) {};
    auto touches = [](const std::vector<Touch*>&, Event*) {};
    auto key = [](Key, Event*) {};

    struct Case {
        const char* name;
        bool available;
        bool expected;
    };
    // The results are computed inside the initializer, so the loop below just compares. A
    // one-by-one listener with only a moved callback is not available, since it needs
    // onTouchBegan. For the all-at-once and keyboard kinds, a single ended, cancelled or released
    // callback is enough.
    const Case cases[] = {
        {"one-by-one without callbacks", touchOne([](auto*) {}), false},
        {"one-by-one with only moved", touchOne([&](auto* l) { l->onTouchMoved = touchMoved; }), false},
        {"one-by-one with began", touchOne([](auto* l) { l->onTouchBegan = [](Touch*, Event*) { return true; }; }),
         true},
        {"all-at-once without callbacks", touchAll([](auto*) {}), false},
        {"all-at-once with only ended", touchAll([&](auto* l) { l->onTouchesEnded = touches; }), true},
        {"all-at-once with only cancelled", touchAll([&](auto* l) { l->onTouchesCancelled = touches; }), true},
        {"keyboard without callbacks", keyboard([](auto*) {}), false},
        {"keyboard with only released", keyboard([&](auto* l) { l->onKeyReleased = key; }), true},
        {"acceleration with a callback",
         EventListenerAcceleration::create([](Acceleration*, Event*) {})->checkAvailable(), true},
        {"acceleration with an empty callback", EventListenerAcceleration::create(nullptr)->checkAvailable(), false},
        {"custom with a callback", EventListenerCustom::create("x", [](EventCustom*) {})->checkAvailable(), true},
        {"custom with an empty callback", EventListenerCustom::create("x", nullptr)->checkAvailable(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.available, c.expected) << c.name;
}

TEST_F(EventListeners, KeyboardPicksPressedOrReleased)
{
    std::vector<std::string> log;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](Key code, Event*) { log.push_back("pressed " + std::to_string(static_cast<int>(code))); };

    // The second argument says whether the key went down: true leads to onKeyPressed and false to
    // onKeyReleased.
    EventKeyboard press(Key::KEY_BACK, true);
    EventKeyboard release(Key::KEY_BACK, false);
    l->getOnEvent()(&press);
    l->getOnEvent()(&release); // no released callback: nothing
    EXPECT_EQ(log, std::vector<std::string>{"pressed 6"});

    Event* seen = nullptr;
    // Assigned after the listener has already handled events. The next call still finds it, so the
    // callback members are looked up when an event arrives and not fixed at creation.
    l->onKeyReleased = [&](Key, Event* event) { seen = event; };
    l->getOnEvent()(&release);
    EXPECT_EQ(seen, &release);
    // Still the one entry from the press: the release did not also run onKeyPressed.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventListeners, CustomAndAccelerationPassTheirEvent)
{
    EventCustom custom("game_over");
    int data = 7;
    custom.setUserData(&data);
    void* seenData = nullptr;
    auto* customListener =
        EventListenerCustom::create("game_over", [&](EventCustom* e) { seenData = e->getUserData(); });
    customListener->getOnEvent()(&custom);
    // The user data travels as a bare pointer, so the callback sees the address of data itself.
    EXPECT_EQ(seenData, &data);

    Acceleration sample(0.5, -1.0, 0.25, 12.0);
    EventAcceleration acceleration(sample);
    sample.x = 9.0; // the event keeps its own copy
    double seenX = 0, seenTime = 0;
    // The callback gets the sample and the event that carries it. Stopping propagation through e
    // must show on the stack object, which proves that the same event was passed on.
    auto* accListener = EventListenerAcceleration::create([&](Acceleration* acc, Event* e) {
        seenX = acc->x;
        seenTime = acc->timestamp;
        e->stopPropagation();
    });
    accListener->getOnEvent()(&acceleration);
    EXPECT_EQ(seenX, 0.5);
    EXPECT_EQ(seenTime, 12.0);
    EXPECT_TRUE(acceleration.isStopped());

    // An acceleration listener without callback ignores the event.
    EventListenerAcceleration::create(nullptr)->getOnEvent()(&acceleration);
}

TEST_F(EventListeners, ClonesCopyCallbacksAndCallTheirOwn)
{
    // Claimed touches are kept as plain pointers, so this object has to stay alive while either
    // listener lists it.
    Touch touch;
    auto* one = EventListenerTouchOneByOne::create();
    one->onTouchBegan = [](Touch*, Event*) { return true; };
    one->setSwallowTouches(true);
    one->getClaimedTouches().push_back(&touch);
    // Registration and priority describe the original's place among active listeners and must not
    // carry over: the clone starts unregistered, with priority 0 instead of 3. The swallow flag
    // and the claimed touches are copied.
    one->setRegistered(true);
    one->setFixedPriority(3);
    EventListenerTouchOneByOne* oneCopy = one->clone();
    ASSERT_NE(oneCopy, nullptr);
    EXPECT_NE(oneCopy, one);
    EXPECT_TRUE(oneCopy->isSwallowTouches());
    EXPECT_EQ(oneCopy->getClaimedTouches(), std::vector<Touch*>{&touch});
    EXPECT_TRUE(oneCopy->checkAvailable());
    EXPECT_FALSE(oneCopy->isRegistered());
    EXPECT_EQ(oneCopy->getFixedPriority(), 0);
    EXPECT_EQ(oneCopy->getListenerID(), "__tn_touch_one_by_one");

    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesMoved = [](const std::vector<Touch*>&, Event*) {};
    // A clone without the copied callback would report itself unavailable.
    EXPECT_TRUE(all->clone()->checkAvailable());

    // The clone's event callback works on the clone, even after the original is gone.
    std::vector<std::string> log;
    auto* custom = EventListenerCustom::create("ping", [&](EventCustom*) { log.push_back("original"); });
    EventListenerCustom* customCopy = custom->clone();
    // Keeps the clone alive through the pool clear below; the matching release is at the end of
    // this part.
    customCopy->retain();
    PoolManager::getInstance()->getCurrentPool()->clear(); // the original dies here
    EXPECT_EQ(customCopy->getListenerID(), "ping");
    EventCustom ping("ping");
    customCopy->getOnEvent()(&ping);
    // Replaces the callback on the clone alone. The first call ran the copied callback and logged
    // "original"; the next must log "copy", which happens only if the clone's event function reads
    // the clone's own member.
    customCopy->onCustomEvent = [&](EventCustom*) { log.push_back("copy"); };
    customCopy->getOnEvent()(&ping);
    EXPECT_EQ(log, (std::vector<std::string>{"original", "copy"}));
    customCopy->release();

    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](Key, Event*) { log.push_back("original key"); };
    auto* keyboardCopy = keyboard->clone();
    // Emptying the original's callback must not affect the clone, which holds its own copy.
    keyboard->onKeyPressed = nullptr;
    EventKeyboard press(Key::KEY_A, true);
    keyboardCopy->getOnEvent()(&press);
    EXPECT_EQ(log.back(), "original key");

    auto* acc = EventListenerAcceleration::create([&](Acceleration*, Event*) { log.push_back("acc"); });
    auto* accCopy = acc->clone();
    acc->onAccelerationEvent = nullptr;
    EventAcceleration sample(Acceleration(0, 0, 0, 0));
    accCopy->getOnEvent()(&sample);
    EXPECT_EQ(log.back(), "acc");
}

TEST_F(EventListeners, ListenerIdOfAnEvent)
{
    EventTouch touch;
    EventKeyboard key(Key::KEY_A, true);
    EventAcceleration acc(Acceleration(0, 0, 0, 0));
    EventFocus focus(nullptr, nullptr);
    EventCustom custom("director_after_draw");
    Event mouse(Event::Type::MOUSE);
    Event controller(Event::Type::GAME_CONTROLLER);
    Event unknown(static_cast<Event::Type>(42));
    struct Case {
        const Event* event;
        const char* id;
    };
    // A touch event maps to the empty ID because two listener kinds with different IDs handle
    // touches, so no single one fits. The out-of-range type 42 also yields the empty ID, while a
    // custom event answers with its own name.
    const Case cases[] = {
        {&touch, ""},
        {&key, "__tn_keyboard"},
        {&acc, "__tn_acceleration"},
        {&mouse, "__tn_mouse"},
        {&focus, "__tn_focus_event"},
        {&controller, "__tn_controller"},
        {&custom, "director_after_draw"},
        {&unknown, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventListener::getListenerIDForEvent(c.event), c.id)
            << "type " << static_cast<int>(c.event->getType());
    }
}

TEST(Events, Records)
{
    EventTouch touchEvent;
    EXPECT_EQ(touchEvent.getType(), Event::Type::TOUCH);
    EXPECT_FALSE(touchEvent.isStopped());
    EXPECT_EQ(touchEvent.getCurrentTarget(), nullptr);
    // Compares with "at least" because a vector may reserve more than it was asked for.
    EXPECT_GE(touchEvent.getTouches().capacity(), static_cast<size_t>(EventTouch::MAX_TOUCHES));
    EXPECT_EQ(EventTouch::MAX_TOUCHES, 15);

    // The losing widget comes first.
    auto* losing = reinterpret_cast<ui::Widget*>(0x10);
    auto* gaining = reinterpret_cast<ui::Widget*>(0x20);
    // The two pointers are compared but not dereferenced by the test, so no real widgets are
    // needed.
    EventFocus focus(losing, gaining);
    EXPECT_EQ(focus.getWidgetLoseFocus(), losing);
    EXPECT_EQ(focus.getWidgetGetFocus(), gaining);
}

TEST(Events, TouchKeepsStartAndPreviousPoints)
{
    Touch touch;
    // The first call for a touch sets the current, previous and start points alike, so all three
    // read (10, 20).
    touch.setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch.getId(), 3);
    EXPECT_EQ(touch.getLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10.0f, 20.0f));
    touch.setTouchInfo(3, 15.0f, 25.0f);
    // Each later call moves the current point into the previous one and leaves the start alone:
    // current becomes (30, 5), previous (15, 25), and start stays (10, 20). The last two arguments
    // are the current and the maximum force.
    touch.setTouchInfo(3, 30.0f, 5.0f, 0.5f, 1.0f);
    EXPECT_EQ(touch.getLocationInView(), Vec2(30.0f, 5.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(15.0f, 25.0f));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getCurrentForce(), 0.5f);
    EXPECT_EQ(touch.getMaxForce(), 1.0f);
}
