// Mat4 products and point transforms: the per-node and per-vertex costs of a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "tern/math/Mat4.h"
#include "tern/math/MathBase.h"

namespace {

// Measures the CPU cost of Mat4 products and of transforming points. Both benchmarks take the same
// matrix from here, a 30 degree turn about z combined with a translation, and build their inputs
// before the timed loop. Inside the loop, each result passes through DoNotOptimize and
// ClobberMemory, which keep the compiler from dropping work whose inputs never change.
tern::Mat4 sampleTransform()
{
    tern::Mat4 t, r;
    tern::Mat4::createTranslation(12.0f, -3.5f, 0.0f, &t);
    tern::Mat4::createRotation(tern::Quaternion(tern::Vec3(0.0f, 0.0f, 1.0f), tern::degreesToRadians(30.0f)), &r);
    return t * r;
}

void BM_Mat4Multiply(benchmark::State& state)
{
    const tern::Mat4 a = sampleTransform();
    tern::Mat4 b;
    tern::Mat4::createPerspective(60.0f, 1.5f, 10.0f, 1000.0f, &b);
    tern::Mat4 dst;
    for (auto _ : state) {
        tern::Mat4::multiply(b, a, &dst);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mat4Multiply);

// A batch of points through one matrix, as when quads are moved to world space.
void BM_Mat4TransformPoints(benchmark::State& state)
{
    const tern::Mat4 m = sampleTransform();
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<tern::Vec3> in(count), out(count);
    // The y values cycle through 0 to 6, so point 10 is (10, 3, 0).
    for (size_t i = 0; i < count; ++i)
        in[i] = tern::Vec3(static_cast<float>(i), static_cast<float>(i % 7), 0.0f);
    for (auto _ : state) {
        // A w of 1 makes the matrix's translation apply to each point.
        for (size_t i = 0; i < count; ++i)
            m.transformVector(in[i].x, in[i].y, in[i].z, 1.0f, &out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}
BENCHMARK(BM_Mat4TransformPoints)->Arg(4)->Arg(1024);

} // namespace
