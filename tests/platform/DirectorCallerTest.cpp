#include <gtest/gtest.h>

#include <vector>

#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"

using namespace tern;

namespace {

// A clock that moves only when the driver sleeps or the test says so.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
    DirectorCaller caller{[this] { return now; }, [this](double s) { sleeps.push_back(s); now += s; }};
};

struct FrameLog {
    std::vector<float> dts;
    std::function<void()> afterFrame;
    FrameLog()
    {
        directorBridge().mainLoop = [this](float dt) {
            dts.push_back(dt);
            if (afterFrame) afterFrame();
        };
    }
    ~FrameLog() { directorBridge().mainLoop = nullptr; }
};

} // namespace

TEST(DirectorCallerTest, IntervalIsCountedInSixtiethsOfASecond)
{
    const struct {
        float seconds;
        int interval;
    } cases[] = {{1.0f / 60, 1}, {0.25f, 15}, {1.0f / 30, 2}, {0.01f, 0}};
    for (const auto& c : cases) {
        FakeTime time;
        time.caller.setAnimationInterval(c.seconds);
        EXPECT_EQ(time.caller.getInterval(), c.interval) << c.seconds;
        EXPECT_TRUE(time.caller.isRunning());
    }
}

TEST(DirectorCallerTest, FramesRunOnlyWhileActive)
{
    FakeTime time;
    FrameLog frames;
    time.caller.doCaller(100.0); // made at 100: the first dt is one interval
    ASSERT_EQ(frames.dts.size(), 1u);
    EXPECT_NEAR(frames.dts[0], 1.0 / 60, 1e-6);

    time.caller.appDidBecomeInactive();
    time.caller.doCaller(101.0); // ignored, and the last time stays
    EXPECT_EQ(frames.dts.size(), 1u);

    time.now = 200.0;
    time.caller.appDidBecomeActive(); // the first dt after activation is one interval
    time.caller.doCaller(200.0);
    ASSERT_EQ(frames.dts.size(), 2u);
    EXPECT_NEAR(frames.dts[1], 1.0 / 60, 1e-6);
    time.caller.doCaller(200.5);
    EXPECT_NEAR(frames.dts[2], 0.5, 1e-6);
}

TEST(DirectorCallerTest, TheLoopSleepsToEachFramesDeadline)
{
    FakeTime time;
    FrameLog frames;
    time.caller.setAnimationInterval(0.25f); // the paused Director's four frames a second
    frames.afterFrame = [&] {
        if (frames.dts.size() == 4) time.caller.stopMainLoop();
    };
    time.caller.runMainLoop();
    ASSERT_EQ(frames.dts.size(), 4u);
    EXPECT_NEAR(frames.dts[1], 0.25, 1e-9);
    EXPECT_NEAR(frames.dts[3], 0.25, 1e-9);
    EXPECT_NEAR(time.now, 100.75, 1e-9);
}

TEST(DirectorCallerTest, AnInactiveLoopRunsNoFrames)
{
    FrameLog frames;
    double now = 0;
    int polls = 0;
    // Without a view nothing can wake the loop: stop it from the sleep.
    DirectorCaller caller([&] { return now; },
                          [&](double s) {
                              now += s;
                              if (++polls == 3) caller.stopMainLoop();
                          });
    caller.startMainLoop();
    caller.appDidBecomeInactive();
    caller.runMainLoop();
    EXPECT_EQ(polls, 3);
    EXPECT_TRUE(frames.dts.empty());
}

TEST(DirectorCallerTest, DestroyFromInsideAFrameEndsTheLoopSafely)
{
    FrameLog frames;
    DirectorCaller* caller = DirectorCaller::getInstance();
    caller->startMainLoop();
    frames.afterFrame = [] { DirectorCaller::destroy(); }; // as the Director's purge does
    caller->runMainLoop();
    EXPECT_EQ(frames.dts.size(), 1u); // and no use of the deleted driver (sanitizers)
}
