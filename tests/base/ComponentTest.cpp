/*
 * Checks how a component container takes in, announces and drops its components, along with a
 * plain component's defaults and the factory's answer to a repeated name. A Recorder appends a
 * line to the test's log from each hook, so comparing the log with an expected list checks the
 * order of hooks, the reference counts and the lookup state together. Recorders reach the log and
 * the container through plain pointers, so both are declared before them and have to outlive them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tern/base/AutoreleasePool.h"
#include "tern/base/ComponentContainer.h"
#include "tern/base/ObjectFactory.h"

using namespace tern;

namespace {

// Logs every hook with what the container looked like at that moment.
struct Recorder : Component {
    // A new Recorder starts with one reference, which belongs to the test until it calls
    // release().
    Recorder(std::vector<std::string>* log, ComponentContainer* container, const char* name)
        : log(log), container(container)
    {
        setName(name);
    }
    ~Recorder() override { log->push_back(getName() + " deleted"); }
    void setOwner(Node* owner) override
    {
        // The base class stores the owner first, so getOwner() still works on a Recorder.
        Component::setOwner(owner);
        log->push_back(getName() + (owner ? " owned" : " unowned"));
    }
    void onAdd() override { log->push_back(getName() + " added count=" + count()); }
    void onRemove() override
    {
        // Asks the container during the hook, so the line shows whether the entry has already left
        // the lookup.
        log->push_back(getName() + " removed held=" + (container->get(getName()) ? "yes" : "no") + " count=" + count());
    }
    void onEnter() override { log->push_back(getName() + " enter"); }
    void onExit() override { log->push_back(getName() + " exit"); }
    std::string count() const { return std::to_string(getReferenceCount()); }

    std::vector<std::string>* log;
    ComponentContainer* container;
};

using Lines = std::vector<std::string>;

// The container only stores and hands out its owner pointer; these tests
// never dereference it.
int g_ownerStandIn;
Node* const kOwner = reinterpret_cast<Node*>(&g_ownerStandIn);

} // namespace

TEST(Component, DefaultsAndCreate)
{
    Component* c = Component::create();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isEnabled());
    EXPECT_TRUE(c->getName().empty());
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_TRUE(c->serialize(nullptr));
    EXPECT_EQ(c->getReferenceCount(), 1u);
    // The pool holds the only reference to the created component; clearing it drops that
    // reference, so c must not be used afterwards.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(ComponentContainer, AddRetainsAttachesAndRejectsDuplicateNames)
{
    Lines log;
    ComponentContainer container(kOwner);
    auto* first = new Recorder(&log, &container, "a");
    auto* twin = new Recorder(&log, &container, "a");

    EXPECT_TRUE(container.add(first));
    // The owner is set before onAdd runs, and the container's reference is already counted by
    // then: 1 from new plus 1 from add gives 2.
    EXPECT_EQ(log, (Lines{"a owned", "a added count=2"}));
    EXPECT_EQ(first->getOwner(), kOwner);
    EXPECT_EQ(container.get("a"), first);

    log.clear();
    EXPECT_FALSE(container.add(twin));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(twin->getReferenceCount(), 1u);
    EXPECT_EQ(twin->getOwner(), nullptr);
    EXPECT_EQ(container.get("a"), first);

    // Removing through a different component of the same name removes the
    // held one.
    EXPECT_TRUE(container.remove(twin));
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_TRUE(container.isEmpty());
    // Each recorder is down to the test's own reference here, so these calls delete both while the
    // log still exists.
    first->release();
    twin->release();
}

TEST(ComponentContainer, RemoveTakesOutFirstAndReleasesLast)
{
    Lines log;
    ComponentContainer container(kOwner);
    auto* c = new Recorder(&log, &container, "c");
    container.add(c);
    c->release(); // only the container holds it now
    log.clear();

    EXPECT_FALSE(container.remove("missing"));
    EXPECT_TRUE(container.remove("c"));
    // The entry is out of the lookup before onRemove, yet the container's reference lasts until
    // after setOwner(nullptr), so both hooks run on a live object.
    EXPECT_EQ(log, (Lines{"c removed held=no count=1", "c unowned", "c deleted"}));
    EXPECT_FALSE(container.remove("c"));
    // The cast selects the pointer overload; a bare nullptr could also convert to the name.
    EXPECT_FALSE(container.remove(static_cast<Component*>(nullptr)));
}

TEST(ComponentContainer, EnterAndExitReachEveryComponent)
{
    Lines log;
    ComponentContainer container(kOwner);
    for (const char* name : {"x", "y"}) {
        auto* c = new Recorder(&log, &container, name);
        container.add(c);
        c->release();
    }
    log.clear();
    container.onEnter();
    container.onExit();
    // Sorting makes the check independent of the order in which components are visited.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Lines{"x enter", "x exit", "y enter", "y exit"}));
    container.remove("x");
    container.remove("y");
}

TEST(ObjectFactory, FirstRegistrationOfANameWins)
{
    struct Made : Ref {};
    auto makeA = []() -> Ref* { return new Made(); };
    auto makeB = []() -> Ref* { return nullptr; };

    ObjectFactory::TInfo a("Widget", makeA);
    ObjectFactory::TInfo b("Widget", makeB);
    const ObjectFactory::TInfo* stored = ObjectFactory::getInstance()->getTypeInfo("Widget");
    ASSERT_NE(stored, nullptr);
    // makeB is a different function, so a match with makeA shows the second registration changed
    // nothing.
    EXPECT_EQ(stored->_fun, static_cast<ObjectFactory::Instance>(makeA));
    EXPECT_FALSE(stored->_func);

    // Registrations go away with the instance, which also keeps "Widget" out of other tests.
    ObjectFactory::destroyInstance();
    EXPECT_EQ(ObjectFactory::getInstance()->getTypeInfo("Widget"), nullptr);
}
