// The event dispatcher over a running scene: fixed and scene-graph order,
// deferred registration changes during a dispatch, touch claiming and
// swallowing, pausing with the node, disabling and the internal ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tern/2d/Node.h"
#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/EventTouch.h"
#include "tern/base/Touch.h"

using namespace tern;

namespace {

using Trace = std::vector<std::string>;

// Fixture that gives every test its own dispatcher beside a scene the director is really running.
// Nodes added under that scene are on stage, so their listeners are live without a manual resume.
class EventDispatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The no-op handler stays in place through end() and the extra mainLoop pass in TearDown,
        // and is reset only after both.
        Director::setExitHandler([](int) {});
        director = Director::getInstance();
        scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0.0f); // the scene becomes the running scene
        ASSERT_EQ(director->getRunningScene(), scene);
        dispatcher = new EventDispatcher();
        // The dispatcher is switched on explicitly, since a disabled one delivers nothing.
        dispatcher->setEnabled(true);
    }
    void TearDown() override
    {
        // The dispatcher goes first, while the scene and the nodes its listeners are tied to still
        // exist. Draining the pool and ending the director come after it.
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        director->end();
        director->mainLoop(0.0f);
        Director::setExitHandler(nullptr);
        // The purge drops the configuration; the GL tests that follow read its capabilities.
        Configuration::getInstance()->gatherGPUInfo();
    }

    // Siblings made with the default localZ tie at 0, so the order of the calls decides which one
    // is in front.
    Node* child(Node* parent, int localZ = 0)
    {
        Node* node = Node::create();
        parent->addChild(node, localZ);
        return node;
    }

    // Every listener built here answers to the same "probe" event, so one dispatch runs them all
    // and the trace is the delivery order. The name is copied, but the trace is held by pointer
    // and must outlive the last dispatch.
    EventListenerCustom* custom(Trace* trace, const std::string& name)
    {
        return EventListenerCustom::create("probe", [trace, name](EventCustom*) { trace->push_back(name); });
    }

    Director* director = nullptr;
    Scene* scene = nullptr;
    // Owned by the fixture: SetUp creates it with new and TearDown gives that reference back.
    EventDispatcher* dispatcher = nullptr;
};

// One-by-one and all-at-once listeners that record what they see.
EventListenerTouchOneByOne* oneByOne(Trace* trace, const std::string& name, std::vector<int> claims, bool swallows)
{
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallows);
    // Capturing by copy lets the callbacks keep the name and the claims after this function
    // returns. Only the trace is shared with the test.
    listener->onTouchBegan = [=](Touch* t, Event*) {
        trace->push_back(name + ":began" + std::to_string(t->getId()));
        // The return value is the claim. With claims {1}, touch 1 gives true and its later phases
        // come back here, while touch 2 gives false and is offered to the next listener.
        return std::find(claims.begin(), claims.end(), t->getId()) != claims.end();
    };
    listener->onTouchMoved = [=](Touch* t, Event*) { trace->push_back(name + ":moved" + std::to_string(t->getId())); };
    listener->onTouchEnded = [=](Touch* t, Event*) { trace->push_back(name + ":ended" + std::to_string(t->getId())); };
    return listener;
}

// Writes one entry per call with the ids of the whole batch appended. Touches 1 and 2 together
// would give "all:began12", so "all:began2" shows that touch 1 was withheld.
EventListenerTouchAllAtOnce* allAtOnce(Trace* trace)
{
    auto* listener = EventListenerTouchAllAtOnce::create();
    // Builds one callback per phase. The inner lambda copies the trace pointer and the phase,
    // which points at a string literal, so both stay valid after the function returns.
    const auto record = [trace](const char* phase) {
        return [trace, phase](const std::vector<Touch*>& touches, Event*) {
            std::string entry = std::string("all:") + phase;
            for (Touch* t : touches)
                entry += std::to_string(t->getId());
            trace->push_back(entry);
        };
    };
    listener->onTouchesBegan = record("began");
    listener->onTouchesMoved = record("moved");
    listener->onTouchesEnded = record("ended");
    return listener;
}

// The event lives only for this call, so a claim made in BEGAN has to be remembered outside it to
// take effect in the later MOVED and ENDED calls.
void sendTouches(EventDispatcher* dispatcher, EventTouch::EventCode code, const std::vector<Touch*>& touches)
{
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    dispatcher->dispatchEvent(&event);
}

} // namespace

// Listeners are registered in a jumbled order, so the trace can match only if the dispatcher sorts
// them: fixed priorities below zero, then nodes from front to back, then fixed priorities above
// zero.
TEST_F(EventDispatcherTest, FixedNegativeThenFrontMostNodeThenFixedPositive)
{
    Trace trace;
    Node* back = child(scene);
    Node* front = child(scene); // same z, added later: drawn later, so in front
    // Its local Z of -1 puts it behind its own parent, so only the global Z can bring it to the
    // head of the nodes.
    Node* behindParent = child(child(scene), -1);
    behindParent->setGlobalZOrder(1); // a higher global Z beats every node of lower Z

    dispatcher->addEventListenerWithFixedPriority(custom(&trace, "fixed+3"), 3);
    dispatcher->addEventListenerWithSceneGraphPriority(custom(&trace, "back"), back);
    dispatcher->addEventListenerWithFixedPriority(custom(&trace, "fixed-5"), -5);
    dispatcher->addEventListenerWithSceneGraphPriority(custom(&trace, "front"), front);
    dispatcher->addEventListenerWithSceneGraphPriority(custom(&trace, "global"), behindParent);

    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(trace, (Trace{"fixed-5", "global", "front", "back", "fixed+3"}));

    // Reordering a node re-sorts at the next dispatch.
    trace.clear();
    // Local Z 5 against 0 now puts back in front, so the two swap places. Marking the scene dirty
    // is enough to cover listeners that hang on its children.
    back->setLocalZOrder(5);
    dispatcher->setDirtyForNode(scene);
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(trace, (Trace{"fixed-5", "global", "back", "front", "fixed+3"}));
}

// The first callback adds one listener, removes another and dispatches again, all while the outer
// dispatch is still walking the list.
TEST_F(EventDispatcherTest, ChangesDuringADispatchWaitForItsEnd)
{
    Trace trace;
    EventListenerCustom* late = custom(&trace, "late");
    EventListenerCustom* removed = custom(&trace, "removed");
    // The extra references keep both listeners alive, so their counts and flags can still be read
    // once the dispatcher has let go.
    removed->retain();
    late->retain();
    bool changed = false;
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("probe",
                                    [&](EventCustom*) {
                                        trace.push_back("first");
                                        // The nested dispatch lands here again. Without this
                                        // return it would register late a second time and recurse
                                        // without end.
                                        if (changed) return;
                                        changed = true;
                                        dispatcher->addEventListenerWithFixedPriority(late, 1);
                                        dispatcher->removeEventListener(removed);
                                        // A nested dispatch sees neither change either.
                                        dispatcher->dispatchCustomEvent("probe");
                                    }),
        1);
    dispatcher->addEventListenerWithFixedPriority(removed, 2);
    EXPECT_EQ(removed->getReferenceCount(), 3u); // creator's pool, this test, the dispatcher

    dispatcher->dispatchCustomEvent("probe");
    // "first" appears once for the outer dispatch and once for the nested one. removed has
    // priority 2, so its turn would have come after "first" in both.
    EXPECT_EQ(trace, (Trace{"first", "first"})) << "removed stops at once; late waits";
    EXPECT_FALSE(removed->isRegistered());
    EXPECT_TRUE(late->isRegistered());

    trace.clear();
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(trace, (Trace{"first", "late"}));

    // Clearing the pool takes away the creator's reference. removed falls from 3 to 1, the test's
    // own, and late keeps 2, the test's and the dispatcher's.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(removed->getReferenceCount(), 1u) << "the dispatcher let go of the removed listener";
    EXPECT_EQ(late->getReferenceCount(), 2u);
    removed->release();
    late->release();
}

TEST_F(EventDispatcherTest, TouchesAreClaimedAndSwallowed)
{
    struct Case {
        const char* name;
        // Touch ids the front listener accepts in onTouchBegan; the back listener's list is always
        // empty.
        std::vector<int> claims;
        bool swallows;
        std::vector<int> touchIds;
        // The full trace over BEGAN, MOVED and ENDED, in call order.
        Trace expected;
    };
    const std::vector<Case> cases = {
        {"a swallowed touch is hidden from later listeners; the other goes on",
         {1},
         true,
         {1, 2},
         {"front:began1", "front:began2", "back:began2", "all:began2", "front:moved1", "all:moved2", "front:ended1",
          "all:ended2"}},
        {"every touch swallowed: all-at-once is not called",
         {1},
         true,
         {1},
         {"front:began1", "front:moved1", "front:ended1"}},
        {"a non-swallowing claimer lets the touch through",
         {1},
         false,
         {1},
         {"front:began1", "back:began1", "all:began1", "front:moved1", "all:moved1", "front:ended1", "all:ended1"}},
        {"a refused touch never reaches moved or ended",
         {},
         true,
         {1},
         {"front:began1", "back:began1", "all:began1", "all:moved1", "all:ended1"}},
    };
    for (const Case& c : cases) {
        Trace trace;
        Node* back = child(scene);
        Node* front = child(scene);
        dispatcher->addEventListenerWithSceneGraphPriority(oneByOne(&trace, "front", c.claims, c.swallows), front);
        // The back listener refuses every touch, so only BEGAN reaches it.
        dispatcher->addEventListenerWithSceneGraphPriority(oneByOne(&trace, "back", {}, false), back);
        // The one-by-one listeners finish with all the touches before this one receives what is
        // left, as a single batch.
        dispatcher->addEventListenerWithFixedPriority(allAtOnce(&trace), 1);

        std::vector<Touch*> touches;
        for (int id : c.touchIds) {
            // The touches are autoreleased and the pool is not drained inside the loop, so these
            // raw pointers stay valid for all three phases.
            auto* touch = new Touch();
            touch->setTouchInfo(id, 10.0f, 10.0f);
            touch->autorelease();
            touches.push_back(touch);
        }
        for (auto code : {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED, EventTouch::EventCode::ENDED}) {
            sendTouches(dispatcher, code, touches);
        }
        EXPECT_EQ(trace, c.expected) << c.name;
        // The listeners hold a pointer to this pass's trace, so they must be gone before it goes
        // out of scope and the next case starts.
        dispatcher->removeAllEventListeners();
        front->removeFromParent();
        back->removeFromParent();
    }
}

// The node never gets a parent, so its listener starts out paused and the first dispatch leaves
// the trace empty.
TEST_F(EventDispatcherTest, ListenersOfAnOffStageNodeWaitForItToResume)
{
    Trace trace;
    Node* offStage = Node::create();
    dispatcher->addEventListenerWithSceneGraphPriority(custom(&trace, "off"), offStage);
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_TRUE(trace.empty());
    dispatcher->resumeEventListenersForTarget(offStage);
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(trace, (Trace{"off"}));

    // Disabled: nothing is delivered.
    trace.clear();
    // The listener is still registered and resumed here, so the silence comes from the switch
    // alone.
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_TRUE(trace.empty());
    dispatcher->setEnabled(true);

    // Removing everything keeps the internal ids.
    EventListenerCustom* internal = dispatcher->addCustomEventListener(
        "event_renderer_recreated", [&trace](EventCustom*) { trace.push_back("internal"); });
    dispatcher->removeAllEventListeners();
    EXPECT_TRUE(internal->isRegistered());
    // "probe" has no listener left, so the trace can gain only the internal entry.
    dispatcher->dispatchCustomEvent("probe");
    dispatcher->dispatchCustomEvent("event_renderer_recreated");
    EXPECT_EQ(trace, (Trace{"internal"}));
    dispatcher->removeEventListenersForTarget(offStage);
}
