// Renderer::render of 10,000 triangles commands of one material (one quad
// each, distinct model-views): CPU time per frame, draw calls per frame and
// heap allocations per steady frame (expected 0), on a headless GL context.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "tern/platform/linux/EGLHeadlessContext.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TrianglesCommand.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Every heap allocation of this executable goes through these, so a frame's
// allocations can be counted.
void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// GCC takes these replacements' free() for a mismatch with the operator new
// it inlined (which mallocs); the pairing is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace tern;

void BM_RenderTenThousandTriangleCommands(benchmark::State& state)
{
    auto context = EGLHeadlessContext::create(64, 64, GLContextAttrs{});
    if (!context || !context->makeCurrent()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    RenderState::StateBlock::initialize();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLProgramState* programState = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");

    constexpr int kCommands = 10000;
    std::vector<V3F_C4B_T2F> verts(4);
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    std::vector<TrianglesCommand> commands(kCommands);
    std::vector<Mat4> transforms(kCommands);
    for (int i = 0; i < kCommands; ++i)
        transforms[i].m[12] = static_cast<float>(i % 100) * 0.01f;

    auto renderer = std::make_unique<Renderer>();
    renderer->initGLView();
    const auto frame = [&] {
        for (int i = 0; i < kCommands; ++i) {
            commands[i].init(0, texture, programState, BlendFunc{GL_ONE, GL_ZERO},
                             TrianglesCommand::Triangles{verts.data(), indices, 4, 6}, transforms[i], 0);
            renderer->addCommand(&commands[i]);
        }
        renderer->clearDrawStats();
        renderer->render();
    };
    frame(); // warm-up: the queues reach their steady capacity
    glFinish();

    long allocations = 0;
    long frames = 0;
    size_t draws = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        frame();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        draws = renderer->getDrawnBatches();
        ++frames;
    }
    glFinish();
    state.counters["draw_calls_per_frame"] = static_cast<double>(draws);
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;

    renderer.reset();
    glDeleteTextures(1, &texture);
    RenderState::StateBlock::finalize();
}
BENCHMARK(BM_RenderTenThousandTriangleCommands)->Unit(benchmark::kMillisecond);

} // namespace
