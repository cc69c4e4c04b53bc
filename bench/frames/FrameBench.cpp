// Frame bench: the program's frames in its own window, noted at every buffer
// swap (the end of each Director pass, whose last step is the swap). Needs a
// display; under Xvfb:
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/release/bench/tern_frames_bench screens [rounds]
//   xvfb-run -a -s "-screen 0 1280x800x24" build/release/bench/tern_frames_bench levels [seconds] [rounds] [level ...]
//
// screens: the program from its start (the application's own launch, frame
//   driver and resources): the splash's hand-over to the main menu, then a
//   player's usual way in: menu -> chapters -> levels -> steering choice ->
//   level 1. For each screen change: the longest interval between two swaps
//   from the change to one second after the new screen stands, and how many
//   intervals exceed 25 and 33 ms (goals: none over 25 ms from the hand-over
//   to the menu standing, none over 33 ms in any change). A round is one
//   start of the program's screens; the program's caches are emptied between
//   rounds so that every round loads its pictures afresh.
//
// levels: level 1 and level 40 (or the levels named) played with their plans
//   at 60 frames/s, each for `seconds` (default 20), twice per round: through
//   the program's frame driver, and through a plain loop that sleeps to each
//   1/60 s deadline and runs the same Director pass. Prints the percentiles of
//   the interval between swaps, the share over 20 ms and the process CPU per
//   frame (the rasteriser's threads included) for both, in the same minutes
//   (goal: the program's share over 20 ms no higher than the plain loop's).
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/ads/ADManager.h"
#include "app/ads/AdWrappers.h"
#include "app/bridge/CommandBridge.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/ScriptedDriver.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelPlans.h"
#include "screens/ChooseSteerLayer.h"
#include "screens/ScreenSupport.h"
#include "screens/chapterLayer.h"
#include "screens/levelLayer.h"
#include "screens/mainMenuLayer.h"
#include "screens/splashLayer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/renderer/TextureCache.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double shareOver(const std::vector<double>& v, double limit)
{
    if (v.empty()) return 0.0;
    return double(std::count_if(v.begin(), v.end(), [&](double x) { return x > limit; })) / double(v.size());
}

// Swap times of the frames run since the last reset, and the CPU they took.
struct SwapNotes {
    std::vector<double> swaps;
    std::vector<double> mainCpu; // the main thread's CPU clock at each swap
    double cpuStart = 0.0;
    double cpu = 0.0;

    void reset()
    {
        swaps.clear();
        mainCpu.clear();
        cpuStart = processCpuSeconds();
    }
    void note()
    {
        swaps.push_back(seconds(Clock::now()));
        mainCpu.push_back(threadCpuSeconds());
        cpu = processCpuSeconds() - cpuStart;
    }
    // Intervals between consecutive swaps, in ms.
    std::vector<double> intervalsMs() const
    {
        std::vector<double> out;
        for (size_t i = 1; i < swaps.size(); ++i)
            out.push_back((swaps[i] - swaps[i - 1]) * 1000.0);
        return out;
    }
};

template <class Layer> bool standing()
{
    tern::Scene* scene = tern::Director::getInstance()->getRunningScene();
    if (!scene || scene->isTransitionScene()) return false;
    for (tern::Node* child : scene->getChildren())
        if (dynamic_cast<Layer*>(child)) return true;
    return false;
}

// Opens the program's window and launches the application as the program does
// (without a backend: offline).
tern::GLViewImpl* launch(AppDelegate& app)
{
    app.initGLContextAttrs();
    tern::GLViewImpl* view = tern::GLViewImpl::createWithRect(
        "tern", tern::Rect(0, 0, AppController::kWindowWidth, AppController::kWindowHeight));
    if (!view || view->isHeadless()) {
        std::printf("no window (run under xvfb-run -a)\n");
        return nullptr;
    }
    view->setMultipleTouchEnabled(false);
    tern::Director::getInstance()->setOpenGLView(view);
    // The game's platform calls reach the shell through the bridge, as in the
    // program (without it the splash never hears that the platform is ready).
    installCommandBridge();
    AppController::connectGameSound();
    ADManager::setWrapperFactory(makeAdWrapper);
    if (!app.applicationDidFinishLaunching()) return nullptr;
    if (tern::FileUtils::getInstance()->fullPathForFilename("Default.png").empty()) {
        std::printf("no art: the program's resources/ folder is not beside this program\n");
        return nullptr;
    }
    return view;
}

// Runs the program's frame driver until stop() is called from a frame; each
// frame runs `before` and then the Director's pass, and is noted.
void runDriver(SwapNotes& notes, const std::function<void()>& before)
{
    tern::Director* director = tern::Director::getInstance();
    tern::directorBridge().mainLoop = [&, director](float dt) {
        before();
        director->mainLoop(dt);
        notes.note();
    };
    tern::DirectorCaller* caller = tern::DirectorCaller::getInstance();
    caller->setAnimationInterval(1.0 / 60);
    caller->runMainLoop();
    tern::directorBridge().mainLoop = [director](float dt) { director->mainLoop(dt); };
}

void stopDriver() { tern::DirectorCaller::getInstance()->stopMainLoop(); }

// --- screens ---

struct Change {
    const char* name;
    double limitMs;
    std::function<bool()> start;   // true once the change has begun (called every frame)
    std::function<bool()> arrived; // the new screen stands
    // Frames before the one in which start() first answers true that belong to
    // the change (the splash builds the menu one frame before the fade runs).
    size_t lookBack = 0;
};

int runScreens(int rounds)
{
    AppDelegate app;
    tern::GLViewImpl* view = launch(app);
    if (!view) return 1;
    tern::Director* director = tern::Director::getInstance();
    GameManager::getInstance()->level = 1;

    const std::vector<Change> changes = {
        {"splash -> main menu", 25.0,
         [] {
             tern::Scene* scene = tern::Director::getInstance()->getRunningScene();
             return scene && scene->isTransitionScene();
         },
         standing<mainMenuLayer>, 2},
        {"main menu -> chapters", 33.0,
         [] {
             screens::goToScene(chapterLayer::createScene());
             return true;
         },
         standing<chapterLayer>},
        {"chapters -> levels", 33.0,
         [] {
             screens::goToScene(levelLayer::createScene());
             return true;
         },
         standing<levelLayer>},
        {"levels -> steering choice", 33.0,
         [] {
             screens::goToScene(ChooseSteerLayer::createScene());
             return true;
         },
         standing<ChooseSteerLayer>},
        {"steering choice -> level 1", 33.0,
         [] {
             screens::goToScene(mainSceneLayer::createScene());
             return true;
         },
         standing<mainSceneLayer>},
    };
    struct Worst {
        std::vector<double> maxMs;
        std::vector<double> maxCpuMs; // the main thread's busiest frame
        std::vector<double> all;      // every interval of the change, all rounds
        int over25 = 0, over33 = 0;
    };
    std::vector<Worst> worst(changes.size());
    int failures = 0;

    for (int round = 0; round < rounds; ++round) {
        if (round > 0) {
            // A fresh start: nothing cached, then the splash again (which asks
            // for what is not cached).
            tern::SpriteFrameCache::getInstance()->removeSpriteFrames();
            director->getTextureCache()->removeAllTextures();
            director->replaceScene(splashLayer::createScene());
        }
        SwapNotes notes;
        notes.reset();
        size_t current = 0;
        bool begun = false;
        double arrivedAt = 0.0, idleUntil = 0.0;
        size_t firstSwap = 0;
        const double deadline = seconds(Clock::now()) + 60.0;
        runDriver(notes, [&] {
            const double now = seconds(Clock::now());
            if (now > deadline) {
                ++failures;
                std::printf("round %d: %s did not finish\n", round, changes[current].name);
                stopDriver();
                return;
            }
            if (now < idleUntil) return;
            const Change& change = changes[current];
            if (!begun) {
                if (!change.start()) return;
                begun = true;
                arrivedAt = 0.0;
                const size_t back = 1 + change.lookBack;
                firstSwap = notes.swaps.size() >= back ? notes.swaps.size() - back : 0;
                return;
            }
            if (arrivedAt == 0.0) {
                if (change.arrived()) arrivedAt = now;
                return;
            }
            if (now - arrivedAt < 1.0) return;
            // The change's intervals: from the last swap before it to now.
            std::vector<double> ms;
            double maxCpuMs = 0.0;
            for (size_t i = firstSwap + 1; i < notes.swaps.size(); ++i) {
                ms.push_back((notes.swaps[i] - notes.swaps[i - 1]) * 1000.0);
                maxCpuMs = std::max(maxCpuMs, (notes.mainCpu[i] - notes.mainCpu[i - 1]) * 1000.0);
            }
            worst[current].maxCpuMs.push_back(maxCpuMs);
            const double maxMs = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
            worst[current].maxMs.push_back(maxMs);
            worst[current].all.insert(worst[current].all.end(), ms.begin(), ms.end());
            worst[current].over25 += int(std::count_if(ms.begin(), ms.end(), [](double x) { return x > 25.0; }));
            worst[current].over33 += int(std::count_if(ms.begin(), ms.end(), [](double x) { return x > 33.0; }));
            begun = false;
            idleUntil = now + 0.5;
            if (++current == changes.size()) stopDriver();
        });
    }

    std::printf("screen changes in the program's window, %d rounds (per round: the longest interval between swaps, "
                "and in brackets the main thread's CPU in its busiest frame, ms)\n",
                rounds);
    for (size_t i = 0; i < changes.size(); ++i) {
        const Worst& w = worst[i];
        std::string rounds_;
        for (size_t r = 0; r < w.maxMs.size(); ++r) {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, " %.1f (%.1f)", w.maxMs[r], w.maxCpuMs[r]);
            rounds_ += buffer;
        }
        const double top = w.maxMs.empty() ? 0.0 : *std::max_element(w.maxMs.begin(), w.maxMs.end());
        std::printf("  %-27s longest%s | worst %.1f ms (goal %.0f); %zu intervals, median %.1f ms, over 25 ms: %d, "
                    "over 33 ms: %d\n",
                    changes[i].name, rounds_.c_str(), top, changes[i].limitMs, w.all.size(), percentile(w.all, 0.5),
                    w.over25, w.over33);
    }
    tern::Director::setExitHandler([](int) {});
    director->end();
    director->mainLoop();
    return failures ? 1 : 0;
}

// --- levels ---

struct Pacing {
    std::vector<double> intervals;
    double cpuMs = 0.0;
    size_t frames = 0;
};

void printPacing(const char* name, int level, const Pacing& p)
{
    const std::vector<double>& v = p.intervals;
    std::printf("  level %-2d %-12s frames %5zu  p50 %5.1f  p90 %5.1f  p99 %5.1f  max %6.1f ms  over 20 ms %5.1f %%  "
                "cpu/frame %5.2f ms\n",
                level, name, p.frames, percentile(v, 0.5), percentile(v, 0.9), percentile(v, 0.99), percentile(v, 1.0),
                100.0 * shareOver(v, 20.0), p.cpuMs);
}

// A fresh run of the level: built, shown and warmed up for one second. The
// level layer, for the plan's held speeds.
mainSceneLayer* startLevel(int level)
{
    GameManager::getInstance()->level = level;
    tern::Director* director = tern::Director::getInstance();
    tern::Scene* scene = mainSceneLayer::createScene();
    director->replaceScene(scene);
    for (int i = 0; i < 60; ++i)
        director->mainLoop(1.0f / 60);
    for (tern::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<mainSceneLayer*>(child)) return layer;
    return nullptr;
}

Pacing playWithDriver(int level, double playSeconds)
{
    mainSceneLayer* layer = startLevel(level);
    ScriptedDriver plan(levels::levelPlan(level));
    PedalTouches pedals;
    SwapNotes notes;
    notes.reset();
    int frame = 0;
    const double end = seconds(Clock::now()) + playSeconds;
    runDriver(notes, [&] {
        if (seconds(Clock::now()) >= end) {
            stopDriver();
            return;
        }
        pedals.press(ScriptedDriver::pedalFor(plan.stepAt(frame++), layer));
    });
    return {notes.intervalsMs(), notes.cpu * 1000.0 / double(std::max<size_t>(1, notes.swaps.size())),
            notes.swaps.size()};
}

Pacing playWithPlainLoop(int level, double playSeconds)
{
    mainSceneLayer* layer = startLevel(level);
    ScriptedDriver plan(levels::levelPlan(level));
    PedalTouches pedals;
    SwapNotes notes;
    notes.reset();
    tern::Director* director = tern::Director::getInstance();
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    Clock::time_point next = Clock::now();
    Clock::time_point last = next;
    const Clock::time_point end =
        next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(playSeconds));
    for (int frame = 0; Clock::now() < end; ++frame) {
        next += period;
        std::this_thread::sleep_until(next);
        const Clock::time_point now = Clock::now();
        if (now - next > period) next = now;
        pedals.press(ScriptedDriver::pedalFor(plan.stepAt(frame), layer));
        director->mainLoop(std::chrono::duration<float>(now - last).count());
        last = now;
        notes.note();
    }
    return {notes.intervalsMs(), notes.cpu * 1000.0 / double(std::max<size_t>(1, notes.swaps.size())),
            notes.swaps.size()};
}

int runLevels(double playSeconds, int rounds, std::vector<int> levelList)
{
    AppDelegate app;
    tern::GLViewImpl* view = launch(app);
    if (!view) return 1;
    if (levelList.empty()) levelList = {1, 40};
    std::printf("display: %d Hz reported, vsync %s\n", view->getDisplayRefreshRate(), view->hasVsync() ? "on" : "off");
    std::printf("levels at 60 frames/s in the program's window, %.0f s each, %d rounds, driver and plain loop "
                "alternating (intervals between swaps)\n",
                playSeconds, rounds);
    struct Totals {
        Pacing driver, plain;
    };
    std::vector<Totals> totals(levelList.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < levelList.size(); ++i) {
            const int level = levelList[i];
            // Alternate which goes first, so that neither always meets the same neighbours.
            Pacing a, b;
            if (round % 2 == 0) {
                a = playWithDriver(level, playSeconds);
                b = playWithPlainLoop(level, playSeconds);
            } else {
                b = playWithPlainLoop(level, playSeconds);
                a = playWithDriver(level, playSeconds);
            }
            std::printf("round %d\n", round + 1);
            printPacing("driver", level, a);
            printPacing("plain loop", level, b);
            auto add = [](Pacing& into, const Pacing& p) {
                into.intervals.insert(into.intervals.end(), p.intervals.begin(), p.intervals.end());
                into.cpuMs += p.cpuMs * double(p.frames);
                into.frames += p.frames;
            };
            add(totals[i].driver, a);
            add(totals[i].plain, b);
        }
    std::printf("all rounds\n");
    for (size_t i = 0; i < levelList.size(); ++i) {
        Totals t = totals[i];
        t.driver.cpuMs /= double(std::max<size_t>(1, t.driver.frames));
        t.plain.cpuMs /= double(std::max<size_t>(1, t.plain.frames));
        printPacing("driver", levelList[i], t.driver);
        printPacing("plain loop", levelList[i], t.plain);
    }
    tern::Director::setExitHandler([](int) {});
    tern::Director::getInstance()->end();
    tern::Director::getInstance()->mainLoop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!std::getenv("ALSOFT_DRIVERS")) setenv("ALSOFT_DRIVERS", "null", 1);
    // The player's profile and settings stay untouched: the program keeps them in a scratch folder.
    char scratch[] = "/tmp/tern-frames-bench-XXXXXX";
    if (const char* home = mkdtemp(scratch)) {
        setenv("XDG_DATA_HOME", home, 1);
        setenv("XDG_CONFIG_HOME", home, 1);
    }
    if (mode == "screens") return runScreens(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
    if (mode == "levels") {
        const double playSeconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 20.0;
        const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
        std::vector<int> levelList;
        for (int i = 4; i < argc; ++i)
            levelList.push_back(std::atoi(argv[i]));
        return runLevels(playSeconds, rounds, levelList);
    }
    std::printf("usage: tern_frames_bench screens [rounds] | levels [seconds] [rounds] [level ...]\n");
    return 2;
}
