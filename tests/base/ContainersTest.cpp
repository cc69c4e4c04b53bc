/*
 * Checks how Vector and Map count references, by looking at the count an object reports and at the
 * moment it dies. Each Item appends its name to the fixture's log from its destructor, so a test
 * sees both that a count reached zero and in which order. A test usually makes an Item, stores it,
 * and may then release its own reference so that the container alone keeps the object alive. Where
 * a test keeps its own reference, it releases it by hand once the container has let go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tern/base/Map.h"
#include "tern/base/Vector.h"

using namespace tern;

namespace {

// Records its name in a shared log when it is deleted.
struct Item : Ref {
    Item(std::vector<std::string>* deaths, std::string name) : deaths(deaths), name(std::move(name)) {}
    ~Item() override { deaths->push_back(name); }
    std::vector<std::string>* deaths;
    std::string name;
};

struct ContainersTest : ::testing::Test {
    // The new Item starts with a count of one, and that reference belongs to the caller, who must
    // release it.
    Item* make(const char* name) { return new Item(&deaths, name); }
    // Items write here through a raw pointer when they die, so none may outlive the fixture.
    std::vector<std::string> deaths;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(ContainersTest, VectorHoldsOneReferencePerStoredPointer)
{
    Item* a = make("a");
    {
        Vector<Item*> v;
        v.pushBack(a);
        v.pushBack(a);
        // One reference from make() plus one for each of the two stored pointers.
        EXPECT_EQ(a->getReferenceCount(), 3u);
        EXPECT_EQ(v.size(), 2u);
        EXPECT_EQ(v.getIndex(a), 0);
        EXPECT_TRUE(v.contains(a));
        v.clear();
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_TRUE(v.empty());
        // Stores a again so that the destructor has a reference to give back at the closing brace.
        v.pushBack(a);
    } // destruction releases
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    EXPECT_EQ(deaths, Names{"a"});
}

TEST_F(ContainersTest, VectorClearReleasesFirstToLast)
{
    Vector<Item*> v;
    for (const char* name : {"x", "y", "z"}) {
        Item* item = make(name);
        v.pushBack(item);
        item->release(); // the vector holds the only reference
    }
    v.clear();
    EXPECT_EQ(deaths, (Names{"x", "y", "z"}));
}

TEST_F(ContainersTest, VectorReplaceRetainsNewBeforeReleasingOld)
{
    Item* a = make("a");
    Item* b = make("b");
    Vector<Item*> v;
    v.pushBack(a);
    a->release(); // only the vector holds a

    v.replace(0, a); // by itself: must not be deleted in between
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(a->getReferenceCount(), 1u);

    v.replace(0, b);
    EXPECT_EQ(deaths, Names{"a"});
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_EQ(v.at(0), b);
    v.clear();
    b->release();
}

TEST_F(ContainersTest, VectorEditingKeepsCountsBalanced)
{
    Item* a = make("a");
    Item* b = make("b");
    Item* c = make("c");
    {
        // Construction retains per element: a stands at 3 and b at 2, counting the test's own
        // references.
        Vector<Item*> v{a, b, a};
        v.insert(1, c); // a c b a
        EXPECT_EQ(v.getIndex(c), 1);
        EXPECT_EQ(c->getReferenceCount(), 2u);

        v.erase(std::size_t{0}); // c b a
        EXPECT_EQ(v.front(), c);
        EXPECT_EQ(a->getReferenceCount(), 2u);

        v.eraseObject(b); // c a
        EXPECT_EQ(b->getReferenceCount(), 1u);
        EXPECT_FALSE(v.contains(b));
        v.eraseObject(b); // absent: nothing happens
        EXPECT_EQ(b->getReferenceCount(), 1u);

        v.pushBack(a); // c a a
        // With the flag set, each occurrence goes: a drops from 3 to 1 and c is left alone.
        v.eraseObject(a, true);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(v.size(), 1u);

        v.pushBack(b); // c b
        v.popBack();
        EXPECT_EQ(b->getReferenceCount(), 1u);
        EXPECT_EQ(v.back(), c);
        EXPECT_EQ(v.getIndex(b), -1);
    }
    for (Item* item : {a, b, c})
        EXPECT_EQ(item->getReferenceCount(), 1u) << item->name;
    a->release();
    b->release();
    c->release();
}

TEST_F(ContainersTest, VectorCopyRetainsAndMoveTransfers)
{
    Item* a = make("a");
    Item* b = make("b");
    Vector<Item*> v{a};
    {
        Vector<Item*> copy(v);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        copy.pushBack(b);

        // Assignment where a is held by both sides: a must survive.
        a->release();
        // Only v and copy hold a now. If v released its old elements before copy's were safely
        // held, the count could still not reach zero here, because copy keeps one.
        v = copy;
        EXPECT_TRUE(deaths.empty());
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_TRUE(v.equals(copy));

        Vector<Item*> moved(std::move(copy));
        EXPECT_TRUE(copy.empty());
        // The test, v and moved each hold b; the move itself adds nothing.
        EXPECT_EQ(b->getReferenceCount(), 3u);

        v = std::move(moved); // v's old references are released
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 2u);

        v.pushBack(v); // appending itself doubles the elements
        EXPECT_EQ(v.size(), 4u);
        // The test's reference plus two entries in v, whose order is now a b a b.
        EXPECT_EQ(b->getReferenceCount(), 3u);
    }
    v.clear();
    EXPECT_EQ(deaths, Names{"a"});
    b->release();
}

TEST_F(ContainersTest, MapInsertEraseAndLookup)
{
    Item* a = make("a");
    Item* b = make("b");
    {
        Map<std::string, Item*> m;
        // The map takes its own reference, which lets the test drop its own on the next line.
        m.insert("k", a);
        a->release();     // only the map holds a
        m.insert("k", a); // same object, same key: never deleted
        EXPECT_TRUE(deaths.empty());
        EXPECT_EQ(a->getReferenceCount(), 1u);

        EXPECT_EQ(m.erase("missing"), 0u);
        EXPECT_EQ(m.size(), 1u);
        EXPECT_EQ(m.at("missing"), nullptr);
        EXPECT_EQ(m.at("k"), a);

        m.insert("k", b); // replacement releases the old value
        EXPECT_EQ(deaths, Names{"a"});
        EXPECT_EQ(b->getReferenceCount(), 2u);

        m.insert("j", b);
        // Reverse lookup: b is stored under both "k" and "j", so two keys come back.
        EXPECT_EQ(m.keys(b).size(), 2u);
        EXPECT_EQ(m.erase("j"), 1u);
        EXPECT_FALSE(m.contains("j"));
        EXPECT_EQ(b->getReferenceCount(), 2u);

        Map<std::string, Item*> copy(m);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        copy.clear();
        EXPECT_EQ(b->getReferenceCount(), 2u);
    }
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
}

TEST_F(ContainersTest, MapAssignmentKeepsSharedValuesAlive)
{
    Item* a = make("a");
    Map<int, Item*> m;
    m.insert(1, a);
    Map<int, Item*> other;
    other.insert(2, a);
    a->release(); // two references, one per map
    m = other;
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(m.keys(), std::vector<int>{2});
    // Assigning an empty map gives up m's reference, leaving other as the last holder, so the
    // erase that follows deletes a.
    m = Map<int, Item*>();
    other.erase(other.find(2));
    EXPECT_EQ(deaths, Names{"a"});
}
