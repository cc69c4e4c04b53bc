// Frames per second that the frame driver delivers in a real window over five
// seconds (goal: 60 within 2%, whatever the display's refresh rate). Needs a
// display; under Xvfb:
//   xvfb-run -a build/release/bench/tern_bench --benchmark_filter=FramePacing
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "tern/2d/Layer.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"
#include "tern/platform/linux/GLViewImpl.h"

namespace {

void BM_FramePacingInAWindow(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    // Set before the director is used and kept until after its shutdown below, so that ending the
    // director does not end the benchmark program.
    tern::Director::setExitHandler([](int) {});
    tern::GLViewImpl* view = tern::GLViewImpl::createWithRect("pacing", tern::Rect(0, 0, 320, 240));
    if (!view || view->isHeadless()) {
        state.SkipWithError("no window could be opened");
        return;
    }
    tern::Director* director = tern::Director::getInstance();
    director->setOpenGLView(view);
    tern::Scene* scene = tern::Scene::create();
    scene->addChild(tern::LayerColor::create(tern::Color4B(40, 80, 120, 255)));
    director->runWithScene(scene);

    tern::DirectorCaller* caller = tern::DirectorCaller::getInstance();
    using Clock = std::chrono::steady_clock;
    constexpr double kSeconds = 5.0;
    for (auto _ : state) {
        int frames = 0;
        const Clock::time_point start = Clock::now();
        // Wraps the director's frame to count it. The lambda refers to locals of this iteration,
        // so it must not be called once the iteration is over.
        tern::directorBridge().mainLoop = [&](float dt) {
            director->mainLoop(dt);
            ++frames;
            // The time is checked after each frame, so the loop stops from inside a frame, at the
            // first one to end at or past five seconds.
            if (std::chrono::duration<double>(Clock::now() - start).count() >= kSeconds) caller->stopMainLoop();
        };
        caller->setAnimationInterval(1.0 / 60);
        caller->runMainLoop();
        // Measured again because the last frame overshoots the limit: 301 frames in 5.02 s give
        // 59.96 fps, where dividing by 5 would give 60.2.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        state.counters["fps"] = frames / elapsed;
    }
    state.counters["display_hz"] = view->getDisplayRefreshRate();
    state.counters["vsync"] = view->hasVsync() ? 1 : 0;

    // Removes the hook, whose captured locals are gone, before the director runs its last frame.
    tern::directorBridge().mainLoop = nullptr;
    director->end();
    // This extra pass after end() comes before the exit handler is cleared, so the empty handler
    // is still in force for it.
    director->mainLoop();
    tern::Director::setExitHandler(nullptr);
}

// One iteration already lasts five seconds; the reported time is the one passed to
// SetIterationTime().
BENCHMARK(BM_FramePacingInAWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
