// The node tree: child ordering, lookup, refusal of bad additions, the
// lifecycle cascades and their order, and tree changes made from callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/ActionManager.h"
#include "tern/base/Component.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/Scheduler.h"

namespace tern::test {
namespace {

using NodeTreeTest = DirectorTest;

std::vector<std::string> names(const Node* parent)
{
    std::vector<std::string> out;
    for (Node* child : parent->getChildren())
        out.push_back(child->getName());
    return out;
}

Node* named(const std::string& name)
{
    Node* node = Node::create();
    node->setName(name);
    return node;
}

TEST_F(NodeTreeTest, ChildrenSortByZThenArrivalAndReorderMovesLast)
{
    Node* parent = Node::create();
    Node* a = named("A");
    Node* b = named("B");
    Node* c = named("C");
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->addChild(c, -1);
    // Unsorted until the next sort: arrival order.
    EXPECT_EQ(names(parent), (std::vector<std::string>{"A", "B", "C"}));
    parent->sortAllChildren();
    EXPECT_EQ(names(parent), (std::vector<std::string>{"C", "A", "B"}));

    // Reordering to the same z moves the child after its equal-z siblings.
    parent->reorderChild(a, 0);
    parent->sortAllChildren();
    EXPECT_EQ(names(parent), (std::vector<std::string>{"C", "B", "A"}));

    // setLocalZOrder with the current z changes nothing, not even the place.
    b->setLocalZOrder(0);
    parent->sortAllChildren();
    EXPECT_EQ(names(parent), (std::vector<std::string>{"C", "B", "A"}));

    // A new z reorders through the parent.
    c->setLocalZOrder(5);
    parent->sortAllChildren();
    EXPECT_EQ(names(parent), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(NodeTreeTest, SortKeyPutsZInTheHighHalfAndArrivalInTheLow)
{
    Node* parent = Node::create();
    Node* negative = Node::create();
    Node* positive = Node::create();
    parent->addChild(positive, 1);
    parent->addChild(negative, -1);
    EXPECT_EQ(negative->getSortKey(), -(int64_t(1) << 32) + negative->getOrderOfArrival());
    EXPECT_EQ(positive->getSortKey(), (int64_t(1) << 32) + positive->getOrderOfArrival());
    EXPECT_EQ(positive->getOrderOfArrival(), 1u);
    EXPECT_EQ(negative->getOrderOfArrival(), 2u);
}

TEST_F(NodeTreeTest, LookupByTagNameAndScene)
{
    Scene* scene = Scene::create();
    Node* layer = Node::create();
    scene->addChild(layer, 0, 7);
    Node* untagged = Node::create();
    layer->addChild(untagged, 0, "leaf");
    Node* other = Node::create();
    layer->addChild(other, 0, 3);

    EXPECT_EQ(scene->getChildByTag(7), layer);
    EXPECT_EQ(layer->getChildByTag(INT32_MAX), nullptr);
    // A child that never got a tag answers INVALID_TAG.
    EXPECT_EQ(layer->getChildByTag(Node::INVALID_TAG), untagged);
    EXPECT_EQ(layer->getChildByName("leaf"), untagged);
    EXPECT_EQ(layer->getChildByName("missing"), nullptr);

    EXPECT_EQ(untagged->getScene(), scene);
    EXPECT_EQ(scene->getScene(), nullptr);
    Node* root = Node::create();
    Node* loose = Node::create();
    root->addChild(loose);
    EXPECT_EQ(loose->getScene(), nullptr);

    EXPECT_EQ(layer->getDescription(), "<Node | Tag = 7");
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
}

TEST_F(NodeTreeTest, EnumerateChildrenByPattern)
{
    Node* root = Node::create();
    Node* a0 = named("A0");
    Node* b = named("B");
    Node* a1 = named("A1");
    Node* deepA2 = named("A2");
    Node* deeperA3 = named("A3");
    root->addChild(a0);
    root->addChild(b);
    b->addChild(deepA2);
    root->addChild(a1);
    deepA2->addChild(deeperA3);

    std::vector<std::string> seen;
    auto collect = [&seen](Node* n) {
        seen.push_back(n->getName());
        return false;
    };
    root->enumerateChildren("//A[[:digit:]]", collect);
    EXPECT_EQ(seen, (std::vector<std::string>{"A0", "A1", "A2", "A3"}));

    seen.clear();
    root->enumerateChildren("A[[:digit:]]", collect);
    EXPECT_EQ(seen, (std::vector<std::string>{"A0", "A1"}));

    seen.clear();
    root->enumerateChildren("B/A2", collect);
    EXPECT_EQ(seen, (std::vector<std::string>{"A2"}));

    // A callback answering true stops the whole search.
    seen.clear();
    root->enumerateChildren("//A[[:digit:]]", [&seen](Node* n) {
        seen.push_back(n->getName());
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"A0"}));
}

TEST_F(NodeTreeTest, AddingANodeWithAParentOrBelowItselfIsRefused)
{
    Node* root = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    root->addChild(child);
    child->addChild(grandchild);

    Node* elsewhere = Node::create();
    elsewhere->addChild(grandchild); // already has a parent
    grandchild->addChild(root);      // root is an ancestor
    child->addChild(child);          // itself
    elsewhere->addChild(nullptr);

    EXPECT_EQ(grandchild->getParent(), child);
    EXPECT_EQ(elsewhere->getChildrenCount(), 0);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(grandchild->getChildrenCount(), 0);
    EXPECT_EQ(child->getChildrenCount(), 1);
}

TEST_F(NodeTreeTest, LifecycleCascadesRunInOrder)
{
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    Probe* parent = Probe::make(&log, "P");
    Probe* child = Probe::make(&log, "C");
    Probe* grandchild = Probe::make(&log, "G");
    parent->addChild(child);
    child->addChild(grandchild);
    scene->addChild(parent);

    // A child enters before its parent is running; the parent pauses and
    // stops running before its children exit.
    bool parentRunningWhenChildEntered = true;
    bool parentRunningWhenChildExited = true;
    child->setOnEnterCallback([&] { parentRunningWhenChildEntered = parent->isRunning(); });
    child->setOnExitCallback([&] { parentRunningWhenChildExited = parent->isRunning(); });

    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    EXPECT_EQ(log,
              (std::vector<std::string>{"P:enter", "C:enter", "G:enter", "P:enterDone", "C:enterDone", "G:enterDone"}));
    EXPECT_FALSE(parentRunningWhenChildEntered);
    EXPECT_TRUE(grandchild->isRunning());

    // Adding to a running parent whose transition finished: both calls now.
    log.clear();
    Probe* late = Probe::make(&log, "L");
    parent->addChild(late);
    EXPECT_EQ(log, (std::vector<std::string>{"L:enter", "L:enterDone"}));

    // Removing from a running parent: exit calls, then cleanup.
    log.clear();
    parent->removeChild(late, true);
    EXPECT_EQ(log, (std::vector<std::string>{"L:exitStart", "L:exit", "L:cleanup"}));

    log.clear();
    scene->onExitTransitionDidStart();
    scene->onExit();
    EXPECT_EQ(log,
              (std::vector<std::string>{"P:exitStart", "C:exitStart", "G:exitStart", "P:exit", "C:exit", "G:exit"}));
    EXPECT_FALSE(parentRunningWhenChildExited);
    EXPECT_FALSE(grandchild->isRunning());

    // Not running: removal gives no exit calls, only the cleanup asked for.
    log.clear();
    child->removeChild(grandchild, true);
    EXPECT_EQ(log, (std::vector<std::string>{"G:cleanup"}));
    log.clear();
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeTreeTest, ChildAddedDuringTransitionGetsOnlyOnEnter)
{
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    scene->onEnter(); // the transition has not finished
    scene->addChild(Probe::make(&log, "X"));
    EXPECT_EQ(log, (std::vector<std::string>{"X:enter"}));
    scene->onEnterTransitionDidFinish();
    EXPECT_EQ(log, (std::vector<std::string>{"X:enter", "X:enterDone"}));
    scene->onExit();
}

TEST_F(NodeTreeTest, CallbacksMayRemoveSiblingsOrThemselvesDuringCascades)
{
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    Probe* a = Probe::make(&log, "A");
    Probe* b = Probe::make(&log, "B");
    Probe* c = Probe::make(&log, "C");
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(c);
    // A removes its sibling B and then itself while the scene enters.
    a->setOnEnterCallback([&] {
        b->removeFromParent();
        a->removeFromParent();
    });

    scene->onEnter();
    EXPECT_EQ(c->getParent(), scene);
    EXPECT_TRUE(c->isRunning());
    // B left before its turn came: it was never entered.
    EXPECT_EQ(std::count(log.begin(), log.end(), "B:enter"), 0);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);

    // A child that removes everything from its own onExit.
    Probe* d = Probe::make(&log, "D");
    scene->addChild(d);
    // D removes its sibling C from its own onExit, during the removal loop.
    d->setOnExitCallback([&] { c->removeFromParent(); });
    scene->removeAllChildren();
    // Only the default camera is back.
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), static_cast<Node*>(scene->getDefaultCamera()));
    scene->onExit();
}

TEST_F(NodeTreeTest, CallbacksMayRemoveNodesDuringAVisit)
{
    std::vector<std::string> log;
    Node* root = Node::create();
    Probe* a = Probe::make(&log, "A");
    Probe* b = Probe::make(&log, "B");
    Probe* c = Probe::make(&log, "C");
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    a->onDraw = [&] {
        a->removeFromParent();
        b->removeFromParent();
    };
    root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(root->getChildrenCount(), 1);
    EXPECT_EQ(log.front(), "A");
}

TEST_F(NodeTreeTest, ThingsStartedOffStageStartPausedUntilEnter)
{
    struct Counter : Node {
        int updates = 0;
        int ticks = 0;
        void update(float) override { ++updates; }
        void tick(float) { ++ticks; }
    };
    auto* node = new Counter();
    node->autorelease();
    Scheduler* scheduler = director->getScheduler();

    node->scheduleUpdate();
    node->schedule(static_cast<ScheduleSelector>(&Counter::tick));
    DelayTime* action = DelayTime::create(0.15f);
    action->setTag(9);
    node->runAction(action);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 0);
    EXPECT_EQ(node->ticks, 0);
    EXPECT_EQ(node->getActionByTag(9), action);
    EXPECT_EQ(action->getElapsed(), 0.0f);

    Scene* scene = Scene::create();
    scene->addChild(node);
    scene->onEnter();
    scheduler->update(0.1f); // the timer's first step only arms it
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(node->ticks, 1);
    EXPECT_GT(action->getElapsed(), 0.0f);

    // Removed without cleanup: kept, paused; re-added: continues.
    node->removeFromParentAndCleanup(false);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(node->ticks, 1);
    scene->addChild(node);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->ticks, 2);

    // Removed with cleanup: gone for good.
    node->retain();
    node->removeFromParent();
    scene->addChild(node);
    node->release();
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->ticks, 2);
    scene->onExit();

    // A node given managers of its own leaves the others with the Director's.
    struct Updated : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* mine = new Updated();
    mine->autorelease();
    auto* other = new Updated();
    other->autorelease();
    auto* own = new Scheduler();
    auto* actions = new ActionManager();
    auto* dispatcher = new EventDispatcher();

    mine->setScheduler(own);
    mine->setActionManager(actions);
    mine->setEventDispatcher(dispatcher);
    EXPECT_EQ(mine->getScheduler(), own);
    EXPECT_EQ(mine->getActionManager(), actions);
    EXPECT_EQ(mine->getEventDispatcher(), dispatcher);
    EXPECT_EQ(other->getScheduler(), director->getScheduler());
    EXPECT_EQ(other->getActionManager(), director->getActionManager());
    EXPECT_EQ(other->getEventDispatcher(), director->getEventDispatcher());
    // Nodes made afterwards get the Director's, too.
    Node* later = Node::create();
    EXPECT_EQ(later->getScheduler(), director->getScheduler());

    // The node holds on to what it was given.
    own->release();
    actions->release();
    dispatcher->release();
    mine->scheduleUpdate();
    other->scheduleUpdate();
    mine->onEnter();
    other->onEnter();
    own->update(0.1f);
    EXPECT_EQ(mine->updates, 1);
    EXPECT_EQ(other->updates, 0);
    mine->onExit();
    other->onExit();
    other->unscheduleUpdate();
}

TEST_F(NodeTreeTest, ComponentsFollowTheNode)
{
    struct Recorder : Component {
        std::vector<std::string>* log = nullptr;
        void update(float) override { log->push_back(getName() + ":update"); }
        void onEnter() override { log->push_back(getName() + ":enter"); }
        void onExit() override { log->push_back(getName() + ":exit"); }
    };
    std::vector<std::string> log;
    auto make = [&log](const char* name) {
        auto* c = new Recorder();
        c->log = &log;
        c->setName(name);
        c->autorelease();
        return c;
    };

    Node* node = Node::create();
    EXPECT_FALSE(node->removeComponent("none"));
    EXPECT_EQ(node->getComponent("none"), nullptr);

    Recorder* first = make("first");
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_TRUE(node->addComponent(make("second")));
    EXPECT_FALSE(node->addComponent(make("first")));
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(node->getComponent("first"), first);

    Scene* scene = Scene::create();
    scene->addChild(node);
    scene->onEnter();
    EXPECT_EQ(std::count(log.begin(), log.end(), "first:enter"), 1);
    // One per-frame entry for the node reaches both components.
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "first:update"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "second:update"), 1);

    EXPECT_TRUE(node->removeComponent(first));
    EXPECT_EQ(node->getComponent("first"), nullptr);
    scene->onExit();
    EXPECT_EQ(std::count(log.begin(), log.end(), "second:exit"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "first:exit"), 0);

    node->removeAllComponents();
    EXPECT_EQ(node->getComponent("second"), nullptr);
}

TEST_F(NodeTreeTest, AnEmptyNameFindsOnlyChildrenGivenOneWhateverElseTheyHold)
{
    // A child added with a tag was never named, and "" does not find it; one
    // added without was given its own empty name, and "" finds it, also once
    // it holds what is kept apart from a node's frame fields.
    struct Case {
        const char* what;
        std::function<void(Node*)> give;
    };
    static int data;
    const Case cases[] = {
        {"nothing more", [](Node*) {}},
        {"user data", [](Node* node) { node->setUserData(&data); }},
        {"a callback", [](Node* node) { node->setOnExitCallback([] {}); }},
        {"its inverse matrix", [](Node* node) { node->getParentToNodeTransform(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Node::create();
        Node* tagged = Node::create();
        parent->addChild(tagged, 0, 5);
        Node* plain = Node::create();
        parent->addChild(plain);
        c.give(tagged);
        c.give(plain);
        EXPECT_EQ(parent->getChildByName(""), plain);
        EXPECT_EQ(plain->getName(), "");
    }
}

TEST_F(NodeTreeTest, UserObjectIsRetainedAndReplaced)
{
    Node* node = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    node->setUserObject(first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    node->setUserObject(second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(node->getUserObject(), second);
}

} // namespace
} // namespace tern::test
