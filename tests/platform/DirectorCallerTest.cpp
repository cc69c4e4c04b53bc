#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"

using namespace tern;

namespace {

// A clock that moves only when the driver sleeps or the test says so.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
    DirectorCaller caller{[this] { return now; },
                          [this](double s) {
                              sleeps.push_back(s);
                              now += s;
                          }};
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

namespace {

// A display refreshing at rate Hz on a clock that moves only when the driver
// sleeps or a frame runs: each frame works 2 ms, then swaps; with vsync on the
// swap waits for the display's next refresh.
struct SimulatedDisplay {
    int rate;
    bool vsync = true;
    double now = 0.0;
    std::vector<double> frameTimes;
    std::vector<float> dts;
    DirectorCaller caller{[this] { return now; }, [this](double s) { now += s; }};

    explicit SimulatedDisplay(int hz) : rate(hz)
    {
        caller.setDisplay({[this] { return rate; }, [this] { return vsync; }, [this](bool on) { vsync = on; }});
    }

    // Runs the loop for one simulated second from its start.
    void runOneSecond(double intervalSeconds)
    {
        caller.setAnimationInterval(intervalSeconds);
        const double start = now;
        directorBridge().mainLoop = [&](float dt) {
            frameTimes.push_back(now);
            dts.push_back(dt);
            now += 0.002;
            if (vsync) now = (std::floor(now * rate + 1e-9) + 1) / rate;
            if (now - start >= 1.0) caller.stopMainLoop();
        };
        caller.runMainLoop();
        directorBridge().mainLoop = nullptr;
        while (!frameTimes.empty() && frameTimes.back() - start >= 1.0)
            frameTimes.pop_back();
    }
};

} // namespace

// The frame comes 60 times a second (4 at 0.25 s) on displays of 144, 120, 60
// and 50 Hz; vsync stays on except where it would make frames late.
TEST(DirectorCallerTest, FramesComeAtSixtyHertzWhateverTheDisplayRefreshes)
{
    const struct {
        int hz;
        bool vsyncAfter;
    } displays[] = {{144, true}, {120, true}, {60, true}, {50, false}};
    for (const auto& d : displays) {
        for (const auto& [interval, frames] : {std::pair{1.0 / 60, 60}, std::pair{0.25, 4}}) {
            SimulatedDisplay display(d.hz);
            display.runOneSecond(interval);
            const int counted = static_cast<int>(display.frameTimes.size());
            EXPECT_NEAR(counted, frames, 1) << d.hz << " Hz, interval " << interval;
            EXPECT_EQ(display.vsync, d.vsyncAfter) << d.hz << " Hz";
            // The delta time is the time between the frames' showings (a frame
            // is shown when the next one starts; the first as soon as it is made).
            for (size_t i = 2; i < display.dts.size() && i + 1 < display.frameTimes.size(); ++i)
                EXPECT_NEAR(display.dts[i], display.frameTimes[i + 1] - display.frameTimes[i], 1e-4);
        }
    }
}

// The swap waits for the frame's showing time: frames that take uneven times
// to make are still shown a period apart, each with the period as delta time.
TEST(DirectorCallerTest, FramesAreShownAPeriodApartWhateverTheirWork)
{
    FakeTime time;
    std::vector<double> shown;
    std::vector<float> dts;
    directorBridge().mainLoop = [&](float dt) {
        dts.push_back(dt);
        time.now += dts.size() % 2 ? 0.002 : 0.012; // uneven work, then the swap
        time.caller.waitToShow();
        shown.push_back(time.now);
        if (shown.size() == 8) time.caller.stopMainLoop();
    };
    time.caller.setAnimationInterval(1.0 / 60);
    time.caller.runMainLoop();
    directorBridge().mainLoop = nullptr;
    ASSERT_EQ(shown.size(), 8u);
    // The first frame is shown as soon as it is made; then one period apart.
    for (size_t i = 1; i < shown.size(); ++i) {
        if (i >= 2) EXPECT_NEAR(shown[i] - shown[i - 1], 1.0 / 60, 1e-9) << i;
        EXPECT_NEAR(dts[i], 1.0 / 60, 1e-6) << i;
    }
}

// A new interval set from inside a frame (the Director resuming from its
// four frames a second) does not hold that frame back for the old interval.
TEST(DirectorCallerTest, ANewIntervalShowsTheFrameInTheMakingAtOnce)
{
    FakeTime time;
    std::vector<double> shown;
    directorBridge().mainLoop = [&](float) {
        if (shown.size() == 1) time.caller.setAnimationInterval(1.0 / 60);
        time.caller.waitToShow();
        shown.push_back(time.now);
        if (shown.size() == 3) time.caller.stopMainLoop();
    };
    time.caller.setAnimationInterval(0.25);
    time.caller.runMainLoop();
    directorBridge().mainLoop = nullptr;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NEAR(shown[1] - shown[0], 0.0, 1e-9); // not 0.25 s later
    EXPECT_NEAR(shown[2] - shown[1], 1.0 / 60, 1e-9);
}

// A frame that misses its deadline by more than a period restarts the
// schedule from now instead of running the missed frames back to back.
TEST(DirectorCallerTest, ALateFrameDropsTheMissedOnesAndGoesOn)
{
    SimulatedDisplay display(144);
    display.caller.setAnimationInterval(1.0 / 60);
    int frame = 0;
    directorBridge().mainLoop = [&](float) {
        display.frameTimes.push_back(display.now);
        display.now += ++frame == 3 ? 0.1 : 0.002; // the third frame stalls for 100 ms
        if (frame == 6) display.caller.stopMainLoop();
    };
    display.caller.runMainLoop();
    directorBridge().mainLoop = nullptr;
    ASSERT_EQ(display.frameTimes.size(), 6u);
    // After the stall: the next frame at once, then one period apart again.
    EXPECT_NEAR(display.frameTimes[3], display.frameTimes[2] + 0.1, 1e-9);
    EXPECT_NEAR(display.frameTimes[4] - display.frameTimes[3], 1.0 / 60, 1e-9);
    EXPECT_NEAR(display.frameTimes[5] - display.frameTimes[4], 1.0 / 60, 1e-9);
}
