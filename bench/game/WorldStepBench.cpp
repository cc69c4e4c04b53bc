// World-step benchmark: one truck driving flat out over 3 km of rolling hills
// (a one-sided chain, one vertex per metre), stepped at the game's fixed step
// of 1/60 s with 3 velocity and 2 position iterations. One step is what a
// frame spends on physics for the truck: the springs for the step, the step
// itself, the three sprites placed from their bodies and the truck's crash
// check. Prints the mean, the median and the 99th percentile of the step time
// and the heap allocations (malloc calls, Box2D's included) per steady step.
//
//   build/release/bench/tern_game_bench [steps]     (default 10000, after 120 warm-up steps)
#include <malloc.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/platform/linux/EGLHeadlessContext.h"

// --- Heap allocation counting: every malloc of the process, Box2D's included ---

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> g_mallocs{0};
}

extern "C" {
void* malloc(size_t size)
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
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

constexpr float kStep = 1.0f / 60.0f;

// Rolling hills from x 0 to 3000 m, given right to left so the one-sided
// chain's solid side faces up.
void buildGround(b2World& world)
{
    std::vector<b2Vec2> points;
    for (int x = 3000; x >= 0; --x)
        points.emplace_back(static_cast<float>(x), 2.0f * std::sin(x * 0.05f) + 0.7f * std::sin(x * 0.31f));
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    b2ChainShape chain;
    chain.CreateChain(points.data(), static_cast<int32>(points.size()), points.front() + b2Vec2(1, 0),
                      points.back() - b2Vec2(1, 0));
    ground->CreateFixture(&chain, 0.0f);
}

} // namespace

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    auto context = tern::EGLHeadlessContext::create(64, 64, tern::GLContextAttrs{});
    if (!context || !context->makeCurrent()) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    tern::Configuration::getInstance()->gatherGPUInfo();
    tern::Director::getInstance();
    tern::FileUtils::getInstance()->setSearchPaths({std::string(TERN_SOURCE_DIR) + "/tests/data/game"});
    GameState::getInstance()->selectedTruck = 4;
    GameState::getInstance()->selectedWheel = 4;

    b2World world(b2Vec2(0.0f, -10.0f));
    buildGround(world);
    Truck* truck = Truck::create(&world, 5 * 64.0f, 5 * 64.0f);
    if (!truck) {
        std::fprintf(stderr, "no truck pictures under tests/data/game\n");
        return 1;
    }
    truck->retain();

    auto frame = [&] {
        truck->updateSprings();
        world.Step(kStep, 3, 2);
        truck->syncFromBody();
        truck->rearWheel->syncFromBody();
        truck->frontWheel->syncFromBody();
        truck->update(kStep);
    };
    truck->setMotorSpeed(-29.4f); // a held accelerator's top speed
    for (int i = 0; i < 120; ++i)
        frame();

    std::vector<double> micros(static_cast<size_t>(steps));
    const long long mallocsBefore = g_mallocs.load();
    for (int i = 0; i < steps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        micros[static_cast<size_t>(i)] =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    const long long mallocs = g_mallocs.load() - mallocsBefore;

    double sum = 0;
    for (double m : micros)
        sum += m;
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    const b2Vec2 at = truck->body->GetPosition();
    std::printf("world step with a truck: %d steps, mean %.2f us, median %.2f us, p99 %.2f us, max %.2f us\n", steps,
                sum / steps, sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back());
    std::printf("heap allocations per step: %.3f (%lld in all)\n", static_cast<double>(mallocs) / steps, mallocs);
    std::printf("truck at x %.1f m, y %.1f m, %s\n", at.x, at.y, truck->isCrashed() ? "crashed" : "intact");
    truck->release();
    return 0;
}
