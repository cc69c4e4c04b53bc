/*
 * Exercises the reference-counted array behind the tnArray functions: how its capacity grows, when
 * it retains and releases items, and how a removal closes the gap. Each test hands its items a
 * list, and an item adds its id there from its destructor, so the list shows both whether and in
 * which order the array let go. That list has to outlive tnArrayFree, since freeing the array
 * still writes to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tern/base/TnArray.h"

using namespace tern;

namespace {

// Records its id in a shared list when it dies.
struct Item : Ref {
    Item(int id, std::vector<int>* deaths) : id(id), deaths(deaths) {}
    ~Item() override { deaths->push_back(id); }
    int id;
    std::vector<int>* deaths;
};

// Makes n items, each owned only by the array after appending.
std::vector<Item*> fill(tnArray* a, int n, std::vector<int>* deaths)
{
    std::vector<Item*> items;
    for (int i = 0; i < n; ++i) {
        auto* item = new Item(i, deaths);
        tnArrayAppendObjectWithResize(a, item);
        // The new item starts with one reference and the append adds a second; dropping the first
        // leaves the array as sole owner, so a removal destroys the item at once.
        item->release();
        items.push_back(item);
    }
    // These pointers own nothing: each one dangles as soon as the array releases its item.
    return items;
}

} // namespace

TEST(TnArray, CapacityStartsAtSevenForZeroAndDoubles)
{
    struct Case {
        int64_t asked;
        int appended;
        int64_t capacity;
    };
    // Asked for 0, the array starts at 7, so 15 items take it to 14 and then 28. Any other size is
    // used as given: 1 stays 1 until the second item doubles it.
    const Case cases[] = {
        {0, 0, 7}, {0, 7, 7}, {0, 8, 14}, {0, 15, 28}, {1, 1, 1}, {1, 2, 2}, {10, 11, 20},
    };
    for (const Case& c : cases) {
        std::vector<int> deaths;
        tnArray* a = tnArrayNew(c.asked);
        ASSERT_NE(a, nullptr);
        fill(a, c.appended, &deaths);
        EXPECT_EQ(a->count, c.appended);
        EXPECT_EQ(a->capacity, c.capacity) << "asked " << c.asked << ", appended " << c.appended;
        tnArrayFree(a);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(static_cast<int>(deaths.size()), c.appended);
    }
    EXPECT_EQ(tnArrayNew(-1), nullptr);
}

TEST(TnArray, EnsureExtraCapacityDoublesUntilItFits)
{
    std::vector<int> deaths;
    tnArray* a = tnArrayNew(0);
    fill(a, 3, &deaths);
    tnArrayEnsureExtraCapacity(a, 4); // 3 + 4 = 7 fits already
    EXPECT_EQ(a->capacity, 7);
    tnArrayEnsureExtraCapacity(a, 20); // 23 needs 7 -> 14 -> 28
    EXPECT_EQ(a->capacity, 28);
    for (int64_t i = a->count; i < a->capacity; ++i)
        EXPECT_EQ(a->items[i], nullptr);
    tnArrayFree(a);
}

TEST(TnArray, RetainsOnAppendAndFindsByIdentity)
{
    std::vector<int> deaths;
    tnArray* a = tnArrayNew(3);
    auto* x = new Item(1, &deaths);
    auto* y = new Item(2, &deaths);
    tnArrayAppendObject(a, y);
    tnArrayAppendObject(a, x);
    tnArrayAppendObject(a, x);
    // One reference from new and one from each of the two appends; a duplicate is stored and
    // retained again.
    EXPECT_EQ(x->getReferenceCount(), 3u);
    EXPECT_EQ(tnArrayGetIndexOfObject(a, x), 1);
    tnArrayRemoveObjectAtIndex(a, 0);
    EXPECT_EQ(tnArrayGetIndexOfObject(a, y), -1);
    EXPECT_TRUE(tnArrayContainsObject(a, x));
    EXPECT_FALSE(tnArrayContainsObject(a, y));
    y->release();
    x->release();
    tnArrayFree(a);
    // The array has already given up y, so y dies at its own release. The array still holds x
    // twice, so x lives on until tnArrayFree.
    EXPECT_EQ(deaths, (std::vector<int>{2, 1}));
}

TEST(TnArray, RemoveAtIndexShiftsAndHonoursReleaseFlag)
{
    std::vector<int> deaths;
    tnArray* a = tnArrayNew(0);
    std::vector<Item*> items = fill(a, 4, &deaths);

    // Middle, released: the later items move down.
    tnArrayRemoveObjectAtIndex(a, 1);
    EXPECT_EQ(deaths, std::vector<int>{1});
    ASSERT_EQ(a->count, 3);
    EXPECT_EQ(a->items[0], items[0]);
    EXPECT_EQ(a->items[1], items[2]);
    EXPECT_EQ(a->items[2], items[3]);

    // Last, not released: nothing moves, the item keeps its reference.
    Item* last = items[3];
    // With false the array's reference passes to the caller, who has to release it below or the
    // item leaks.
    tnArrayRemoveObjectAtIndex(a, 2, false);
    EXPECT_EQ(a->count, 2);
    EXPECT_EQ(last->getReferenceCount(), 1u);
    EXPECT_EQ(a->items[1], items[2]);
    last->release();

    // A null slot with the release flag set is skipped.
    a->items[0]->release();
    deaths.clear();
    // The item was just released by hand, so its pointer has to leave the slot before the removal,
    // which would otherwise release it again.
    a->items[0] = nullptr;
    tnArrayRemoveObjectAtIndex(a, 0);
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(a->items[0], items[2]);
    tnArrayFree(a);
}

TEST(TnArray, RemoveAllReleasesLastToFirstAndKeepsCapacity)
{
    std::vector<int> deaths;
    tnArray* a = tnArrayNew(0);
    fill(a, 9, &deaths);
    tnArrayRemoveAllObjects(a);
    EXPECT_EQ(deaths, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(a->count, 0);
    // Nine items doubled 7 to 14, and emptying the array gives none of that room back.
    EXPECT_EQ(a->capacity, 14);
    tnArrayFree(a);
    tnArray* none = nullptr;
    tnArrayFree(none); // a null pointer is left alone
    EXPECT_EQ(none, nullptr);
}
