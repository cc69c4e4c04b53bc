// Heaviest-level benchmark: the heaviest level (the most module points) built from its
// level class with the game's art, and then driven with its plan while drawing every
// frame on a headless GL context of the program's window size. Prints the build time of the level scene (scene,
// ground, terrain, truck, modules, pick-ups, HUD: createScene) and, per frame
// (the Director's whole main-loop pass, finished: the view's swap waits until
// the GL queue has drawn the frame, as a window's swap does), the wall time,
// the main thread's CPU and the process's CPU (the software rasteriser's
// threads included), mean and p99.
//
//   build/release/bench/tern_heaviest_level_bench [builds] [frames]    (default 20 and 3000)
//
// The frames after the first second count (the first one loads pictures).
#include <GLES2/gl2.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/ScriptedDriver.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelData.h"
#include "levels/LevelPlans.h"
#include "levels/particleLevels.h"
#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/platform/GLView.h"
#include "tern/platform/linux/EGLHeadlessContext.h"

namespace {

// A view that draws into the headless context and never shows anything; its
// swap finishes the frame (otherwise the rasteriser is never asked to draw it).
class BenchView : public tern::GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { glFinish(); }
    void setIMEKeyboardState(bool) override {}
};

int heaviestLevel()
{
    int best = 1, bestPoints = 0;
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        const levels::LevelData* data = levels::levelData(level);
        int points = 0;
        for (int m = 0; m < data->moduleCount; ++m)
            points += data->modules[m].count;
        if (points > bestPoints) {
            bestPoints = points;
            best = level;
        }
    }
    return best;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return sum / double(v.size());
}

} // namespace

int main(int argc, char** argv)
{
    const int builds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int frames = argc > 2 ? std::max(100, std::atoi(argv[2])) : 3000;
    auto context = tern::EGLHeadlessContext::create(1080, 720, tern::GLContextAttrs{});
    if (!context || !context->makeCurrent()) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    tern::Configuration::getInstance()->gatherGPUInfo();
    tern::Director* director = tern::Director::getInstance();
    auto* view = new BenchView();
    director->setOpenGLView(view);
    view->release();
    view->setFrameSize(1080, 720);
    view->setDesignResolutionSize(1080, 720, tern::ResolutionPolicy::EXACT_FIT);
    const std::string source = TERN_SOURCE_DIR;
    // The game's own art (backgrounds, truck, ground), as a player sees the level.
    tern::FileUtils::getInstance()->setSearchPaths(
        {source + "/resources/ipad", source + "/tests/data/game/level", source + "/resources"});
    tern::FileUtils::getInstance()->setWritablePath("/tmp/");
    GameState::getInstance()->reset();

    const int level = heaviestLevel();
    GameManager::getInstance()->level = level;
    mainSceneLayer::setLevelFactory(levels::createLevelLayer);

    // Builds: each scene is made, run for one frame and replaced.
    std::vector<double> buildMs;
    tern::Scene* scene = nullptr;
    for (int i = 0; i < builds + 1; ++i) {
        const auto start = std::chrono::steady_clock::now();
        scene = mainSceneLayer::createScene();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!scene) {
            std::fprintf(stderr, "level %d: no scene\n", level);
            return 1;
        }
        if (i > 0) // the first build also loads the pictures
            buildMs.push_back(ms);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        for (int f = 0; f < 3; ++f)
            director->mainLoop(1.0f / 60.0f);
    }
    std::printf("level %d build (createScene): mean %.2f ms, median %.2f ms, max %.2f ms over %d builds\n", level,
                mean(buildMs), percentile(buildMs, 0.5), percentile(buildMs, 1.0), builds);

    mainSceneLayer* layer = nullptr;
    for (tern::Node* child : scene->getChildren())
        if ((layer = dynamic_cast<mainSceneLayer*>(child))) break;
    ScriptedDriver driver(levels::levelPlan(level));
    std::vector<double> frameMs, threadCpuMs, processCpuMs;
    auto last = std::chrono::steady_clock::now();
    double lastThread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID), lastProcess = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    // The first second loads the HUD's and the effects' pictures on first use.
    const int warmUp = 60;
    const ScriptedDriver::Outcome out = driver.run(layer, frames, [&](int frame) {
        const auto now = std::chrono::steady_clock::now();
        const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID), process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        if (frame >= warmUp) {
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            threadCpuMs.push_back((thread - lastThread) * 1000.0);
            processCpuMs.push_back((process - lastProcess) * 1000.0);
        }
        last = now;
        lastThread = thread;
        lastProcess = process;
    });
    std::printf("level %d frames (main loop with drawing, each frame finished): %zu frames (run %s at frame %d)\n",
                level, frameMs.size(), out.ended ? (out.result == 1 ? "failed" : "passed") : "still going", out.frames);
    std::printf("  wall time        mean %7.3f ms, p99 %7.3f ms, max %7.3f ms\n", mean(frameMs),
                percentile(frameMs, 0.99), percentile(frameMs, 1.0));
    std::printf("  main-thread cpu  mean %7.3f ms, p99 %7.3f ms\n", mean(threadCpuMs), percentile(threadCpuMs, 0.99));
    std::printf("  process cpu      mean %7.3f ms, p99 %7.3f ms (rasteriser threads included)\n", mean(processCpuMs),
                percentile(processCpuMs, 0.99));
    director->end();
    director->mainLoop(0.0f);
    return 0;
}
