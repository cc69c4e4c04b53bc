// Level benchmark: level 1 with the game's own art on a headless 1080 x 720
// view, played to the finish by the scripted driver at the fixed step. Prints
//   - building the level scene (terrain table, bodies, scenery, truck, HUD),
//     the first build (pictures loaded from disk) and the mean of the others;
//   - the time from the scene's creation to its first drawn frame;
//   - per frame of the run: the main thread's CPU time (physics, game logic
//     and render submission; llvmpipe's rasterising threads are not counted),
//     mean, p99 and max, and the wall time;
//   - the world step alone as Box2D times it (mean, p99);
//   - heap allocations (every malloc of the process) per steady frame;
//   - the run's result.
//
//   build/release/bench/tern_level_bench [builds]     (run from anywhere; default 20 builds)
#include <execinfo.h>
#include <malloc.h>
#include <time.h>

#include <GLES2/gl2.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/ScriptedDriver.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelData.h"
#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/platform/linux/GLViewImpl.h"

// --- Heap allocation counting: every malloc of the process ---

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> g_mallocs{0};

// With TERN_BENCH_ALLOC_SITES set, the call stacks of the steady frames'
// allocations are kept (in a fixed table: nothing is allocated to keep them)
// and the most frequent are printed at the end.
constexpr int kSiteDepth = 8;
constexpr int kMaxSites = 50000;
void* g_sites[kMaxSites][kSiteDepth];
int g_siteCount = 0;
bool g_tracing = false;
thread_local bool t_inTrace = false;

void noteSite()
{
    if (!g_tracing || t_inTrace || g_siteCount >= kMaxSites) return;
    t_inTrace = true;
    void* frames[kSiteDepth + 2] = {};
    const int n = backtrace(frames, kSiteDepth + 2);
    for (int i = 2; i < n; ++i)
        g_sites[g_siteCount][i - 2] = frames[i];
    ++g_siteCount;
    t_inTrace = false;
}
} // namespace

extern "C" {
void* malloc(size_t size)
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    noteSite();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size)
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : 12;
}
void* aligned_alloc(size_t alignment, size_t size)
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
void free(void* p) { __libc_free(p); }
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Frames of the run that count as steady: after the start impulse and the
// first streaming of the terrain window.
constexpr int kWarmUpFrames = 120;

// Level 1 from the compiled level data.
class BenchLevel : public mainSceneLayer {
public:
    static BenchLevel* create()
    {
        auto* level = new BenchLevel();
        if (!level->tern::Layer::init()) {
            delete level;
            return nullptr;
        }
        level->autorelease();
        return level;
    }
    void createlevel() override
    {
        const levels::LevelData* data = levels::levelData(1);
        const levels::TerrainSegmentData* segments = levels::terrainSegments(data->terrain);
        for (int k = 0; k < levels::kSegmentCount; ++k)
            addTerrainSegment(segments[k].points, segments[k].count, levels::terrainBox(data->terrain));
    }
    void createmodules() override
    {
        const levels::LevelData* data = levels::levelData(1);
        for (int m = 0; m < data->moduleCount; ++m) {
            const levels::ModuleData& module = data->modules[m];
            addModule(module.points, module.count, levels::terrainBox(data->terrain), levels::kModuleTextureIndex,
                      module.offset);
        }
    }
};

double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double wallMicros()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Stats {
    double mean = 0, p99 = 0, max = 0;
};

Stats statsOf(std::vector<double> values)
{
    Stats s;
    if (values.empty()) return s;
    double sum = 0;
    for (double v : values)
        sum += v;
    std::sort(values.begin(), values.end());
    s.mean = sum / static_cast<double>(values.size());
    s.p99 = values[values.size() * 99 / 100];
    s.max = values.back();
    return s;
}

double meanOf(const std::vector<double>& values, size_t from)
{
    double sum = 0;
    for (size_t i = from; i < values.size(); ++i)
        sum += values[i];
    return values.size() > from ? sum / static_cast<double>(values.size() - from) : 0.0;
}

void drain() { tern::PoolManager::getInstance()->getCurrentPool()->clear(); }

} // namespace

int main(int argc, char** argv)
{
    const int builds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    tern::Director* director = tern::Director::getInstance();
    tern::GLViewImpl* view = tern::GLViewImpl::createHeadless("level bench", 1080, 720);
    if (!view) {
        std::fprintf(stderr, "no headless GL view\n");
        return 1;
    }
    tern::Configuration::getInstance()->gatherGPUInfo();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(1080, 720, tern::ResolutionPolicy::FIXED_HEIGHT);
    const std::string resources = std::string(TERN_SOURCE_DIR) + "/resources";
    auto* files = tern::FileUtils::getInstance();
    files->setSearchPaths({resources + "/ipad", resources});
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "tern_level_bench";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    files->setWritablePath(scratch.string() + "/");
    GameState::getInstance()->reset();
    GameManager* game = GameManager::getInstance();
    game->level = 1;
    game->steeringMode = 0;
    mainSceneLayer::setLevelFactory([](int) -> mainSceneLayer* { return BenchLevel::create(); });

    // Building the scene, alone.
    std::vector<double> buildMs;
    for (int i = 0; i < builds; ++i) {
        const double start = wallMicros();
        tern::Scene* scene = mainSceneLayer::createScene();
        buildMs.push_back((wallMicros() - start) / 1000.0);
        if (!scene) {
            std::fprintf(stderr, "level 1 could not be built (art under %s?)\n", resources.c_str());
            return 1;
        }
        drain();
    }

    // From creation to the first frame drawn (the first of these runs first).
    std::vector<double> firstFrameMs;
    tern::Scene* scene = nullptr;
    for (int i = 0; i < builds; ++i) {
        if (i + 1 == builds) std::srand(1); // the scenery of the played scene as in the tests that play this plan
        const double start = wallMicros();
        scene = mainSceneLayer::createScene();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop(kFrame);
        glFinish();
        firstFrameMs.push_back((wallMicros() - start) / 1000.0);
        if (i + 1 < builds) {
            director->mainLoop(kFrame); // the previous scene goes
            drain();
        }
    }
    mainSceneLayer* level = nullptr;
    for (tern::Node* child : scene->getChildren())
        if ((level = dynamic_cast<mainSceneLayer*>(child))) break;
    // Its timers start on the next frame and fire on the one after.
    director->mainLoop(kFrame);
    director->mainLoop(kFrame);

    const bool traceSites = std::getenv("TERN_BENCH_ALLOC_SITES") != nullptr;
    if (traceSites) {
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder before any allocation is traced
    }

    // The run.
    std::vector<double> cpu, wall, step;
    long long steadyMallocs = 0;
    double lastCpu = threadCpuMicros(), lastWall = wallMicros();
    long long lastMallocs = g_mallocs.load();
    ScriptedDriver driver(levelOnePlan());
    const ScriptedDriver::Outcome out = driver.run(level, 60 * 120, [&](int frame) {
        glFinish(); // each timed frame is drawn to the end, as a window's swap waits for it
        const double nowCpu = threadCpuMicros(), nowWall = wallMicros();
        const long long nowMallocs = g_mallocs.load();
        g_tracing = traceSites && frame + 1 >= kWarmUpFrames && !level->isRunOver();
        if (frame >= kWarmUpFrames && !level->isRunOver()) {
            cpu.push_back(nowCpu - lastCpu);
            wall.push_back(nowWall - lastWall);
            step.push_back(level->getWorld()->GetProfile().step * 1000.0);
            steadyMallocs += nowMallocs - lastMallocs;
        }
        lastCpu = threadCpuMicros();
        lastWall = wallMicros();
        lastMallocs = g_mallocs.load();
    });

    g_tracing = false;

    // The same run without drawing: physics and game logic alone.
    std::srand(1);
    scene = mainSceneLayer::createScene();
    director->replaceScene(scene);
    for (int i = 0; i < 3; ++i)
        director->mainLoop(kFrame);
    level = nullptr;
    for (tern::Node* child : scene->getChildren())
        if ((level = dynamic_cast<mainSceneLayer*>(child))) break;
    std::vector<double> logicCpu;
    long long logicMallocs = 0;
    lastCpu = threadCpuMicros();
    lastMallocs = g_mallocs.load();
    ScriptedDriver logicDriver(levelOnePlan());
    logicDriver.setDrawing(false);
    logicDriver.run(level, 60 * 120, [&](int frame) {
        const double nowCpu = threadCpuMicros();
        const long long nowMallocs = g_mallocs.load();
        if (frame >= kWarmUpFrames && !level->isRunOver()) {
            logicCpu.push_back(nowCpu - lastCpu);
            logicMallocs += nowMallocs - lastMallocs;
        }
        lastCpu = threadCpuMicros();
        lastMallocs = g_mallocs.load();
    });
    const Stats logicStats = statsOf(logicCpu);

    const Stats cpuStats = statsOf(cpu), wallStats = statsOf(wall), stepStats = statsOf(step);
    std::printf("level 1 scene build: first %.2f ms, then mean %.2f ms (%d builds)\n", buildMs[0], meanOf(buildMs, 1),
                builds);
    std::printf("scene creation to first frame: first %.2f ms, then mean %.2f ms\n", firstFrameMs[0],
                meanOf(firstFrameMs, 1));
    std::printf("frame CPU (physics + game + render submit): mean %.1f us, p99 %.1f us, max %.1f us over %zu frames\n",
                cpuStats.mean, cpuStats.p99, cpuStats.max, cpu.size());
    std::printf("frame wall time: mean %.1f us, p99 %.1f us\n", wallStats.mean, wallStats.p99);
    std::printf("world step (Box2D's own timer): mean %.1f us, p99 %.1f us\n", stepStats.mean, stepStats.p99);
    std::printf("heap allocations per steady frame: %.3f (%lld in all)\n",
                cpu.empty() ? 0.0 : static_cast<double>(steadyMallocs) / static_cast<double>(cpu.size()),
                steadyMallocs);
    std::printf("without drawing (physics + game): CPU mean %.1f us, p99 %.1f us; heap allocations per frame %.3f\n",
                logicStats.mean, logicStats.p99,
                logicCpu.empty() ? 0.0 : static_cast<double>(logicMallocs) / static_cast<double>(logicCpu.size()));
    std::printf("run: %s after %d frames, time value %d, stars %d, coins %d\n",
                out.ended ? (out.result == 1 ? "failed" : "passed") : "unfinished", out.frames, out.timeValue,
                out.stars, out.runCoins);
    if (traceSites) {
        std::map<std::vector<void*>, int> counts;
        for (int i = 0; i < g_siteCount; ++i)
            ++counts[std::vector<void*>(g_sites[i], g_sites[i] + kSiteDepth)];
        std::vector<std::pair<int, std::vector<void*>>> top;
        for (const auto& [stack, count] : counts)
            top.emplace_back(count, stack);
        std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = 0; i < top.size() && i < 20; ++i) {
            std::printf("--- %d allocations from:\n", top[i].first);
            std::fflush(stdout);
            backtrace_symbols_fd(top[i].second.data(), kSiteDepth, 1);
        }
    }
    director->end();
    director->mainLoop(kFrame);
    std::filesystem::remove_all(scratch);
    return 0;
}
