// Particle benchmark, headless (no vsync): 10 quad particle systems of 1,000
// live particles each (gravity mode, endless, each with its own texture),
// updated and drawn through the Director every frame. Prints CPU milliseconds
// per frame, draw calls per frame and heap allocations per steady frame (the
// goal is none).
//
//   build/release/bench/tern_particle_bench [--frames N]
#include <GLES2/gl2.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/particles/ParticleSystemQuad.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"

using namespace tern;

// --- Heap allocation counting ---

namespace {
// Counts calls to operator new from every thread, hence atomic. Code that calls malloc directly is
// not counted.
std::atomic<long long> g_allocations{0};
}

// Replaces the global allocator for the whole program. The array forms forward to the
// single-object forms, so each request is counted once, and since memory comes from malloc every
// delete form must hand it to free.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request asks for one byte, because malloc(0) may return null and that would be
    // mistaken for running out of memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// CPU time of the calling thread only: time spent asleep or in other threads, such as a driver's
// helpers, is left out.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// All four channels get the same value, so alpha equals the shade too. The caller owns the
// reference that comes from new.
Texture2D* smallTexture(uint8_t shade)
{
    std::vector<unsigned char> pixels(8 * 8 * 4, shade);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 8, 8,
                          Size(8, 8));
    return texture;
}

ParticleSystemQuad* makeSystem(int index)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(1000);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    system->setGravity(Vec2(0, -60));
    system->setSpeed(80);
    system->setSpeedVar(30);
    system->setAngle(90);
    system->setAngleVar(40);
    system->setLife(0.9f);
    system->setLifeVar(0.1f); // every particle dies within a second: the system stays full
    // At 2000 a second and a mean life of 0.9 s, about 1800 particles would be alive, well over
    // the 1000 allowed, so the cap and not the rate sets the count.
    system->setEmissionRate(2000);
    system->setStartSize(3);
    system->setStartSizeVar(1);
    system->setEndSize(1);
    system->setStartColor(Color4F(1, 0.5f, 0.2f, 1));
    system->setEndColor(Color4F(0.2f, 0.2f, 1, 0));
    system->setPositionType(ParticleSystem::PositionType::FREE);
    // Indices 0 to 9 give x from 40 to 715, inside the 800 wide view.
    system->setPosition(Vec2(40.0f + 75.0f * static_cast<float>(index), 300));
    // Shades run from 155 to 245 for ten systems; an index above 10 would overflow the byte.
    Texture2D* texture = smallTexture(static_cast<uint8_t>(155 + 10 * index));
    system->setTexture(texture);
    // Gives up the creation reference, which must wait until the system has been given the
    // texture.
    texture->release();
    return system;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 600;
    // Arguments are read in pairs, so an option without a value at the end is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);

    GLViewImpl* view = GLViewImpl::createHeadless("particle bench", 800, 600);
    if (!view) {
        std::fprintf(stderr, "no headless view\n");
        return 1;
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    director->setProjection(Director::Projection::_2D);
    Scene* scene = Scene::create();
    std::vector<ParticleSystemQuad*> systems;
    for (int i = 0; i < 10; ++i) {
        systems.push_back(makeSystem(i));
        scene->addChild(systems.back());
    }
    director->runWithScene(scene);

    // Fill every system before measuring.
    for (int i = 0; i < 120; ++i)
        director->mainLoop(1 / 60.0f);

    Renderer* renderer = director->getRenderer();
    // Taken after the 120 warm-up frames, two simulated seconds or twice the longest life, so
    // set-up allocations stay out of the figure.
    const long long allocations = g_allocations.load();
    long long drawCalls = 0, live = 0;
    const double start = cpuSeconds();
    for (int i = 0; i < frames; ++i) {
        director->mainLoop(1 / 60.0f);
        glFinish(); // the frame drawn to the end, as a window's swap waits for it
        drawCalls += static_cast<long long>(renderer->getDrawnBatches());
        for (ParticleSystemQuad* system : systems)
            live += system->getParticleCount();
    }
    const double ms = (cpuSeconds() - start) * 1000.0 / frames;
    // Worked out before printing, so that anything printf allocates is not counted. For example,
    // 1200 allocations over 600 frames give 2.00.
    const double allocs = static_cast<double>(g_allocations.load() - allocations) / frames;

    std::printf("particles 10 systems x 1000: %.3f ms CPU/frame, %.2f draw calls/frame, %.1f live particles/system, "
                "%.2f allocations/frame\n",
                ms, static_cast<double>(drawCalls) / frames, static_cast<double>(live) / frames / 10.0, allocs);

    director->end();
    director->mainLoop(0.0f);
    return 0;
}
