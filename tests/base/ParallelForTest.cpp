// The fork-join pool: every index of a loop is worked exactly once, whatever
// the count, grain and number of helpers, run after run; a body's exception
// reaches the caller only once every helper is out of the job; a run inside a
// body runs on that thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tern/base/ParallelFor.h"

using tern::ParallelFor;

TEST(ParallelForTest, EveryIndexOnceForAnyCountGrainAndHelpers)
{
    struct Case {
        unsigned helpers;
        size_t count, grain;
    };
    const Case cases[] = {
        {0, 1000, 64}, {1, 1000, 64}, {3, 1000, 64}, {3, 1, 64}, {3, 64, 64},
        {3, 65, 64},   {3, 5000, 1},  {2, 7, 0},     {3, 0, 16}, {7, 100000, 333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.helpers << " helpers, " << c.count << " by " << c.grain);
        ParallelFor pool(c.helpers);
        std::vector<std::atomic<int>> hits(c.count);
        // Many runs back to back: a helper late for one run, or awake for
        // the next, must not take chunks of it with the old run's body.
        for (int run = 0; run < 50; ++run) {
            // Every other run follows a wake, as a frame's first run does.
            if (run % 2 == 1) pool.wake();
            pool.run(c.count, c.grain, [&](size_t begin, size_t end) {
                ASSERT_LE(begin, end);
                ASSERT_LE(end, c.count);
                for (size_t i = begin; i < end; ++i)
                    hits[i].fetch_add(1, std::memory_order_relaxed);
            });
        }
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(hits[i].load(), 50) << "index " << i;
    }
}

TEST(ParallelForTest, RunsFromSeveralThreadsTakeTurns)
{
    ParallelFor pool(2);
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int run = 0; run < 100; ++run)
                pool.run(1000, 50, [&](size_t begin, size_t end) { total += static_cast<long>(end - begin); });
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(total.load(), 4L * 100 * 1000);
}

TEST(ParallelForTest, ABodysExceptionReachesTheCallerAfterTheHelpersAreDone)
{
    for (unsigned helpers : {0u, 3u}) {
        SCOPED_TRACE(testing::Message() << helpers << " helpers");
        ParallelFor pool(helpers);
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> inside{0};
            bool caught = false;
            try {
                pool.run(64, 1, [&](size_t begin, size_t end) {
                    ++inside;
                    // Other chunks are still being worked when one throws.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    if (begin <= 5 && 5 < end) {
                        --inside;
                        throw std::runtime_error("chunk 5");
                    }
                    --inside;
                });
            } catch (const std::runtime_error& error) {
                caught = true;
                EXPECT_EQ(std::string(error.what()), "chunk 5");
                // No thread is still in a body of the run that threw.
                EXPECT_EQ(inside.load(), 0);
            }
            EXPECT_TRUE(caught);
        }
        // The pool is whole afterwards.
        std::atomic<size_t> total{0};
        pool.run(10000, 100, [&](size_t begin, size_t end) { total += end - begin; });
        EXPECT_EQ(total.load(), 10000u);
    }
}

TEST(ParallelForTest, ARunInsideABodyRunsOnItsThread)
{
    ParallelFor pool(3);
    EXPECT_FALSE(ParallelFor::insideBody());
    std::atomic<size_t> total{0};
    std::atomic<bool> everInside{true};
    pool.run(64, 8, [&](size_t begin, size_t end) {
        if (!ParallelFor::insideBody()) everInside = false;
        const auto self = std::this_thread::get_id();
        pool.run(100, 10, [&](size_t b, size_t e) {
            EXPECT_EQ(std::this_thread::get_id(), self);
            total += e - b;
        });
    });
    EXPECT_TRUE(everInside.load());
    EXPECT_FALSE(ParallelFor::insideBody());
    EXPECT_EQ(total.load(), 8u * 100);
}
