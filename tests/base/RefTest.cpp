/*
 * Checks reference counting and the autorelease pool by counting destructor runs in a local int
 * that each object points to. An autoreleased object lives until the current pool is cleared,
 * either through drain() or by destroying the pool manager. The pool is shared by the whole
 * process, so each test that fills it also empties it again.
 */
#include <gtest/gtest.h>

#include "tern/base/AutoreleasePool.h"

using namespace tern;

namespace {

// Counts deletions so tests can see exactly when an object dies.
struct Probe : Ref {
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

// Autoreleases a fresh Probe from its destructor, while the pool is clearing.
struct Spawner : Ref {
    explicit Spawner(int* deaths) : deaths(deaths) {}
    ~Spawner() override { (new Probe(deaths))->autorelease(); }
    int* deaths;
};

void drain() { PoolManager::getInstance()->getCurrentPool()->clear(); }

} // namespace

TEST(Ref, StartsAtOneWithConsecutiveIds)
{
    int deaths = 0;
    auto* a = new Probe(&deaths);
    auto* b = new Probe(&deaths);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getObjectId(), a->getObjectId() + 1);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

TEST(AutoreleasePool, UnclaimedObjectDiesAtClear)
{
    int deaths = 0;
    (new Probe(&deaths))->autorelease();
    EXPECT_EQ(deaths, 0);
    drain();
    EXPECT_EQ(deaths, 1);
}

TEST(AutoreleasePool, TwiceAutoreleasedIsReleasedTwice)
{
    int deaths = 0;
    auto* p = new Probe(&deaths);
    // The count is 2 from here on, one for each release the pool will owe. With a count of 1 the
    // second release would reach a deleted object.
    p->retain();
    p->autorelease();
    p->autorelease();
    drain();
    EXPECT_EQ(deaths, 1);
}

TEST(AutoreleasePool, AutoreleaseDuringClearWaitsForNextClear)
{
    int deaths = 0;
    (new Spawner(&deaths))->autorelease();
    // The first clear deletes the Spawner, whose destructor puts a Probe into the pool; that Probe
    // is the single entry left for the second clear.
    drain();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->size(), 1u);
    drain();
    EXPECT_EQ(deaths, 1);
}

TEST(PoolManager, DestroyDrainsAndRestartsWithFirstPool)
{
    int deaths = 0;
    (new Probe(&deaths))->autorelease();
    PoolManager::destroyInstance();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getName(), "tern autorelease pool");
}

TEST(PoolManager, DestroyAlsoReleasesObjectsAutoreleasedWhileDraining)
{
    int deaths = 0;
    (new Spawner(&deaths))->autorelease();
    PoolManager::destroyInstance();
    EXPECT_EQ(deaths, 1); // the Probe the Spawner left behind
}
