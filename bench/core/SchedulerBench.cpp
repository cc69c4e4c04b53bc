// Scheduler::update with a busy frame: 1,000 per-frame updates spread over
// the three priority lists and 200 timers on 100 targets.
#include <benchmark/benchmark.h>

#include <vector>

#include "tern/base/Scheduler.h"

namespace {

struct Target : tern::Ref {
    void tick(float dt) { total += dt; }
    float total = 0.0f;
};

void BM_SchedulerUpdate(benchmark::State& state)
{
    tern::Scheduler scheduler;
    std::vector<int> updateTargets(1000);
    float sink = 0.0f;
    for (size_t i = 0; i < updateTargets.size(); ++i) {
        int priority = static_cast<int>(i % 3) - 1; // -1, 0, 1
        scheduler.schedulePerFrame([&sink](float dt) { sink += dt; }, &updateTargets[i], priority, false);
    }
    std::vector<Target> timerTargets(100);
    const auto tick = static_cast<tern::ScheduleSelector>(&Target::tick);
    for (size_t i = 0; i < timerTargets.size(); ++i) {
        // Two timers per target: one every frame, one every 0.1 s.
        scheduler.schedule(tick, &timerTargets[i], 0.0f, false);
        scheduler.schedule([&sink](float dt) { sink += dt; }, &timerTargets[i], 0.1f, false, "slow");
    }
    for (auto _ : state) {
        scheduler.update(1.0f / 60.0f);
        benchmark::DoNotOptimize(sink);
    }
    scheduler.unscheduleAll();
}
BENCHMARK(BM_SchedulerUpdate);

} // namespace
