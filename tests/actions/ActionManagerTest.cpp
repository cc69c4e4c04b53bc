// The action manager: stepping order, pausing, removal by tag and flags, and
// the salvage rules that keep actions and elements alive while they remove
// themselves or each other during the update.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tern/2d/Node.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/ActionManager.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/Log.h"

using namespace tern;

namespace {

// An endless action that runs a hook on every step and counts steps and its own lifetime.
class Hook : public ActionInterval {
public:
    // The 1000 s duration outlasts every test here, so a Hook leaves the manager only by removal.
    // The result is autoreleased, and the counters behind alive and stops must outlive it.
    static Hook* create(std::function<void(Hook*)> onStep, int* alive = nullptr, int* stops = nullptr)
    {
        auto* hook = new Hook();
        hook->initWithDuration(1000.0f);
        hook->_onStep = std::move(onStep);
        hook->_alive = alive;
        hook->_stops = stops;
        if (alive) ++*alive;
        hook->autorelease();
        return hook;
    }
    ~Hook() override
    {
        // Pairs with the increment in create, so the counter holds the number of Hooks not yet
        // destroyed.
        if (_alive) --*_alive;
    }
    // Counts before calling the hook, so a hook sees steps == 1 on its first run. The hook may
    // remove this very action while its own std::function is executing, so the manager has to keep
    // the object alive until step returns.
    void step(float dt) override
    {
        ++steps;
        ActionInterval::step(dt);
        if (_onStep) _onStep(this);
    }
    // Counting stops lets the tests tell an action that was stopped from one that was merely
    // removed.
    void stop() override
    {
        if (_stops) ++*_stops;
        ActionInterval::stop();
    }
    int steps = 0;

private:
    std::function<void(Hook*)> _onStep;
    int* _alive = nullptr;
    int* _stops = nullptr;
};

// Works on a manager of its own, so actions advance only when a test calls update.
class ActionManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Nodes reach the Director; this test's Director is purged again in TearDown.
        Director::setExitHandler([](int) {});
        manager = new ActionManager();
        node = Node::create();
        // The extra reference keeps the node alive when a test empties the autorelease pool or the
        // manager lets go of it.
        node->retain();
    }
    // The order matters: the manager goes first and drops its hold on nodes and actions, then the
    // test's node, then whatever the pool still keeps. The Director is purged last, by end and one
    // main-loop pass, while the harmless exit handler is still installed.
    void TearDown() override
    {
        manager->release();
        node->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop(0.0f);
        Director::setExitHandler(nullptr);
        // The purge drops the configuration; the GL tests that follow read its capabilities.
        Configuration::getInstance()->gatherGPUInfo();
    }
    ActionManager* manager = nullptr;
    Node* node = nullptr;
};

} // namespace

TEST_F(ActionManagerTest, FinishedActionsAreStoppedAndRemovedInOrder)
{
    std::vector<std::string> order;
    Node* other = Node::create();
    int stops = 0;
    auto* shortOne = DelayTime::create(0.1f);
    manager->addAction(Hook::create([&](Hook*) { order.push_back("node-1"); }), node, false);
    manager->addAction(Hook::create([&](Hook*) { order.push_back("other"); }), other, false);
    manager->addAction(Hook::create([&](Hook*) { order.push_back("node-2"); }, nullptr, &stops), node, false);
    manager->addAction(shortOne, node, false);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 4);

    manager->update(0.016f);
    // Stepping goes target by target in the order the targets were first added, then by action
    // within each. So "node-2" runs before "other" although it was added later.
    EXPECT_EQ(order, (std::vector<std::string>{"node-1", "node-2", "other"}));
    // The first update only starts the delay's clock; this one counts 0.2 s, past its 0.1 s
    // duration.
    manager->update(0.2f); // the delay finishes
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);
    // The pool has not been cleared, so the pointer is still valid after the manager has released
    // the action.
    EXPECT_EQ(shortOne->getTarget(), nullptr) << "stopped when done";
    EXPECT_EQ(stops, 0);
}

TEST_F(ActionManagerTest, AnActionRemovingAllActionsOfItsNodeSurvivesItsStep)
{
    int alive = 0;
    int stops = 0;
    int stepsOfLater = 0;
    // The pointer must not be used after the update, because the manager then holds the last
    // reference and drops it.
    auto* self = Hook::create([&](Hook*) { manager->removeAllActionsFromTarget(node); }, &alive, &stops);
    manager->addAction(self, node, false);
    manager->addAction(Hook::create([&](Hook*) { ++stepsOfLater; }, &alive), node, false);
    PoolManager::getInstance()->getCurrentPool()->clear(); // only the manager holds the actions now
    // Taken after the pool is cleared, so it counts the test's reference and the manager's; a pool
    // reference would upset the comparison below.
    const unsigned int nodeRefs = node->getReferenceCount();

    manager->update(0.016f);
    EXPECT_EQ(alive, 0) << "both actions released after the step";
    EXPECT_EQ(stops, 0) << "removal never stops an action";
    EXPECT_EQ(stepsOfLater, 0) << "the removed later action is not stepped";
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getReferenceCount(), nodeRefs - 1) << "the element let the node go at the end of its turn";
}

TEST_F(ActionManagerTest, RemovingAnEarlierActionDoesNotSkipTheNextOne)
{
    Hook* first = Hook::create(nullptr);
    Hook* third = Hook::create(nullptr);
    manager->addAction(first, node, false);
    // Removing index 0 while index 1 is being stepped moves third from 2 to 1. The manager has to
    // move its position back too, or it would pass over third. The pool still holds first, so the
    // pointer stays valid when this hook runs again.
    manager->addAction(Hook::create([&](Hook*) { manager->removeAction(first); }), node, false);
    manager->addAction(third, node, false);
    manager->update(0.016f);
    EXPECT_EQ(third->steps, 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);

    // An action added during the update to the node being stepped runs in the same pass.
    Hook* added = Hook::create(nullptr);
    manager->addAction(Hook::create([&](Hook* h) {
                           // The check on steps limits the addition to this hook's first run.
                           if (h->steps == 1) manager->addAction(added, node, false);
                       }),
                       node, false);
    manager->update(0.016f);
    EXPECT_EQ(added->steps, 1);
}

TEST_F(ActionManagerTest, PausedElementsKeepTheirActionsUntilResumed)
{
    Hook* a = Hook::create(nullptr);
    // The last argument creates the element for this node already paused.
    manager->addAction(a, node, true);
    manager->update(0.016f);
    EXPECT_EQ(a->steps, 0);
    Hook* b = Hook::create(nullptr);
    manager->addAction(b, node, false); // an existing element keeps its paused state
    manager->update(0.016f);
    EXPECT_EQ(b->steps, 0);
    manager->resumeTarget(node);
    manager->update(0.016f);
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 1);

    Node* other = Node::create();
    Node* alreadyPaused = Node::create();
    manager->addAction(Hook::create(nullptr), other, false);
    manager->addAction(Hook::create(nullptr), alreadyPaused, true);
    Vector<Node*> paused = manager->pauseAllRunningActions();
    // The two are node and other. Targets that were paused beforehand are left out, so resuming
    // the returned list does not wake them.
    EXPECT_EQ(paused.size(), 2u);
    EXPECT_FALSE(paused.contains(alreadyPaused));
    manager->resumeTargets(paused);
    const ssize_t before = a->steps;
    manager->update(0.016f);
    EXPECT_EQ(a->steps, before + 1);
    // The untagged Hook is found through the invalid tag. It still has no steps, so resumeTargets
    // left its node paused.
    EXPECT_EQ(static_cast<Hook*>(manager->getActionByTag(Action::INVALID_TAG, alreadyPaused))->steps, 0);
}

TEST_F(ActionManagerTest, ANodeHeldOnlyByTheManagerIsDestroyedAtTheEndOfItsTurn)
{
    struct Counted : Node {
        explicit Counted(bool* gone) : gone(gone) {}
        // The flag lives outside the node, so it can be read after the node is gone.
        ~Counted() override { *gone = true; }
        bool* gone;
    };
    bool gone = false;
    auto* orphan = new Counted(&gone);
    // Built with new and not through create, so init has to be called by hand.
    orphan->init();
    manager->addAction(Hook::create(nullptr), orphan, true); // paused, as off-stage nodes are
    // Gives up the test's only reference; from here the manager's element alone keeps the node
    // alive.
    orphan->release();
    EXPECT_FALSE(gone);
    // The element is paused, yet the update must still visit it to notice that nobody else holds
    // the node.
    manager->update(0.016f);
    EXPECT_TRUE(gone);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, RemovalByTagAndFlagsChecksTheOriginalTarget)
{
    Node* other = Node::create();
    Hook* tagged = Hook::create(nullptr);
    tagged->setTag(7);
    manager->addAction(tagged, other, false);
    Hook* onNode = Hook::create(nullptr);
    onNode->setTag(7);
    onNode->setFlags(0x4);
    Hook* flagged = Hook::create(nullptr);
    flagged->setFlags(0x6);
    Hook* plain = Hook::create(nullptr);
    manager->addAction(onNode, node, false);
    manager->addAction(flagged, node, false);
    manager->addAction(plain, node, false);

    // Added to node as well, tagged was last started there: removal by tag from other leaves it.
    manager->addAction(tagged, node, false);
    // One action now sits in the lists of both nodes but remembers a single original target, the
    // latest. The removal below compares that target with other, finds no match and leaves the
    // entry there.
    EXPECT_EQ(tagged->getOriginalTarget(), node);
    manager->removeActionByTag(7, other);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(other), 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTargetByTag(node, 7), 2u);

    // An action goes when it shares a bit with the mask: 0x6 & 0x2 is not zero, so flagged is
    // removed, while 0x4 & 0x2 is zero and onNode stays. Four actions become three.
    manager->removeActionsByFlags(0x2, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 3);
    // Takes both onNode and tagged, whose original target is node, and leaves plain.
    manager->removeAllActionsByTag(7, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(manager->getActionByTag(Action::INVALID_TAG, node), plain);
}

TEST_F(ActionManagerTest, AddingAnActionAlreadyRunningOnTheNodeIsIgnored)
{
    // Static, because the sink's lambda captures nothing and could not reach a local vector. It is
    // cleared next since it keeps its content if the test is repeated.
    static std::vector<std::string> lines;
    lines.clear();
    setLogSink([](const char* line) { lines.push_back(line); });
    Hook* hook = Hook::create(nullptr);
    manager->addAction(hook, node, false);
    manager->addAction(hook, node, false);
    // The sink is removed before the checks, so only lines logged by the two additions are
    // counted.
    setLogSink(nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    // The first addition logs nothing; the single line comes from the refused second one.
    EXPECT_EQ(lines.size(), 1u);
    manager->update(0.016f);
    EXPECT_EQ(hook->steps, 1) << "stepped once per frame";
}
