#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tern/base/AsyncTaskPool.h"
#include "tern/base/Scheduler.h"

using namespace tern;

namespace {

using Type = AsyncTaskPool::TaskType;

// Wires a scheduler to the pool and tears both down afterwards.
class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override { AsyncTaskPool::setScheduler(&scheduler); }
    void TearDown() override
    {
        AsyncTaskPool::destroyInstance();
        AsyncTaskPool::setScheduler(nullptr);
    }

    // Updates until pred holds (each update runs the callbacks queued so far).
    template <class Pred> void updateUntil(Pred pred)
    {
        while (!pred()) {
            scheduler.update(0.016f);
            std::this_thread::yield();
        }
    }

    Scheduler scheduler;
};

} // namespace

TEST_F(AsyncTaskPoolTest, TasksRunInOrderAndCallbacksComeBackOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> workerLog; // written by the worker only, read after its callbacks
    std::vector<std::string> callbacks;
    std::vector<bool> onMainThread;
    std::atomic<int> finished{0};
    int params[2] = {1, 2};

    auto* pool = AsyncTaskPool::getInstance();
    for (int i = 0; i < 2; ++i) {
        pool->enqueue(
            Type::TASK_IO,
            [&](void* param) {
                callbacks.push_back("callback " + std::to_string(*static_cast<int*>(param)));
                onMainThread.push_back(std::this_thread::get_id() == mainThread);
            },
            &params[i],
            [&, i] {
                workerLog.push_back("task " + std::to_string(i + 1));
                finished.fetch_add(1);
            });
    }

    // Finished tasks wait in the scheduler's queue until an update runs.
    while (finished.load() < 2)
        std::this_thread::yield();
    EXPECT_TRUE(callbacks.empty());
    updateUntil([&] { return callbacks.size() == 2; });

    EXPECT_EQ(workerLog, (std::vector<std::string>{"task 1", "task 2"}));
    EXPECT_EQ(callbacks, (std::vector<std::string>{"callback 1", "callback 2"}));
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true}));
}

TEST_F(AsyncTaskPoolTest, TypesHaveTheirOwnWorkers)
{
    // A blocked IO task does not hold up the other types.
    std::atomic<bool> release{false};
    std::atomic<int> done{0};
    auto* pool = AsyncTaskPool::getInstance();
    pool->enqueue(Type::TASK_IO, nullptr, nullptr, [&] {
        while (!release.load())
            std::this_thread::yield();
    });
    pool->enqueue(Type::TASK_NETWORK, nullptr, nullptr, [&] { done.fetch_add(1); });
    pool->enqueue(Type::TASK_OTHER, nullptr, nullptr, [&] { done.fetch_add(1); });
    while (done.load() < 2)
        std::this_thread::yield();
    release = true;
    AsyncTaskPool::destroyInstance(); // joins: every callback is queued now
    scheduler.update(0.016f);         // empty callbacks are skipped, not called
}

TEST_F(AsyncTaskPoolTest, DestructionWaitsForTheRunningTaskAndDropsTheRest)
{
    std::atomic<bool> started{false};
    std::atomic<bool> firstDone{false};
    std::atomic<bool> laterRan{false};
    std::vector<std::string> callbacks;

    auto* pool = AsyncTaskPool::getInstance();
    pool->enqueue(
        Type::TASK_IO, [&](void*) { callbacks.push_back("first"); }, nullptr,
        [&] {
            started = true;
            // Runs on until destruction has begun for this worker.
            while (!pool->isStopping(Type::TASK_IO))
                std::this_thread::yield();
            // Queued while the pool is being destroyed: dropped silently.
            pool->enqueue(
                Type::TASK_IO, [&](void*) { callbacks.push_back("late"); }, nullptr, [&] { laterRan = true; });
            firstDone = true;
        });
    pool->enqueue(
        Type::TASK_IO, [&](void*) { callbacks.push_back("queued"); }, nullptr, [&] { laterRan = true; });
    while (!started.load())
        std::this_thread::yield();
    EXPECT_FALSE(pool->isStopping(Type::TASK_IO));

    AsyncTaskPool::destroyInstance();

    EXPECT_TRUE(firstDone.load());
    EXPECT_FALSE(laterRan.load());
    scheduler.update(0.016f);
    EXPECT_EQ(callbacks, std::vector<std::string>{"first"});
}
