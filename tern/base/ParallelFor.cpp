#include "tern/base/ParallelFor.h"

#include <algorithm>
#include <chrono>

namespace tern {

namespace {

// How long a helper stays awake for a run: after being woken ahead of one,
// and after finishing one (a frame often asks for a few in a row). Short, so
// as not to hold a core that the software renderer's threads want next.
constexpr auto kAwakeAfterWake = std::chrono::microseconds(500);
constexpr auto kAwakeAfterRun = std::chrono::microseconds(100);

// Tells the processor this is a wait loop.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

thread_local bool t_insideBody = false;

// Marks the thread as running a body for as long as it is in scope.
struct InsideBody {
    bool was = t_insideBody;
    InsideBody() { t_insideBody = true; }
    ~InsideBody() { t_insideBody = was; }
};

} // namespace

bool ParallelFor::insideBody() { return t_insideBody; }

ParallelFor* ParallelFor::getInstance()
{
    // A helper for every other core, seven at most. The frame loops shared
    // here wait on memory more than they compute, and each thread keeps its
    // own misses in flight: on eight cores, preparing 20,000 sprites took
    // 0.8 ms with seven helpers against 1.05 ms with three. They run while
    // the software renderer's threads wait for the frame's draws.
    static ParallelFor pool(std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1));
    return &pool;
}

ParallelFor::ParallelFor(unsigned threads) : _helperCount(threads) {}

ParallelFor::~ParallelFor()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& helper : _helpers)
        helper.join();
}

void ParallelFor::startHelpers()
{
    _helpers.reserve(_helperCount);
    for (unsigned i = 0; i < _helperCount; ++i)
        _helpers.emplace_back([this] { helperLoop(); });
}

void ParallelFor::wake()
{
    if (_helperCount == 0) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_helpers.empty()) startHelpers();
        _wakeGeneration = _generation.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    _wake.notify_all();
}

void ParallelFor::run(size_t count, size_t grain, void* context, Call call)
{
    if (count == 0) return;
    grain = std::max<size_t>(grain, 1);
    if (_helperCount == 0 || count <= grain || t_insideBody) {
        InsideBody inside;
        call(context, 0, count);
        return;
    }
    std::lock_guard<std::mutex> runLock(_runMutex);
    Job job{context, call, count, grain};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_helpers.empty()) startHelpers();
        _job = &job;
        _generation.fetch_add(1, std::memory_order_release);
    }
    _wake.notify_all();
    work(job);
    // Every chunk is taken. A helper that wakes from now on finds no job, so
    // only those still inside a chunk are waited for, never a late sleeper.
    std::unique_lock<std::mutex> lock(_mutex);
    _job = nullptr;
    _done.wait(lock, [&job] { return job.users == 0; });
    // No helper touches the job any more: its exception can leave with it.
    if (job.failed.load(std::memory_order_acquire)) std::rethrow_exception(job.error);
}

void ParallelFor::work(Job& job)
{
    InsideBody inside;
    for (;;) {
        const size_t begin = job.next.fetch_add(job.grain, std::memory_order_relaxed);
        if (begin >= job.count) return;
        try {
            job.call(job.context, begin, std::min(begin + job.grain, job.count));
        } catch (...) {
            // The first one is kept; no chunk is handed out after it.
            if (!job.failed.exchange(true, std::memory_order_acq_rel)) job.error = std::current_exception();
            job.next.store(job.count, std::memory_order_relaxed);
            return;
        }
    }
}

ParallelFor::Job* ParallelFor::joinJob()
{
    Job* job = _job;
    if (job != nullptr) ++job->users;
    return job;
}

void ParallelFor::helperLoop()
{
    uint64_t seen = 0;
    auto awakeUntil = std::chrono::steady_clock::time_point();
    for (;;) {
        Job* job = nullptr;
        bool wokenAhead = false;
        // Awake for a while: watch for a new generation without the lock.
        while (std::chrono::steady_clock::now() < awakeUntil) {
            if (_generation.load(std::memory_order_acquire) != seen) break;
            relax();
        }
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || _generation.load(std::memory_order_relaxed) != seen; });
            if (_stopping) return;
            seen = _generation.load(std::memory_order_relaxed);
            wokenAhead = seen == _wakeGeneration;
            job = joinJob();
        }
        if (job == nullptr) {
            // Woken ahead of a run, it waits for it awake; woken by a run
            // whose work others already took, it sleeps again (on a loaded
            // machine most helpers wake late, and each spun for nothing).
            if (wokenAhead) awakeUntil = std::chrono::steady_clock::now() + kAwakeAfterWake;
            continue;
        }
        work(*job);
        bool last;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            last = --job->users == 0;
        }
        if (last) _done.notify_one();
        awakeUntil = std::chrono::steady_clock::now() + kAwakeAfterRun;
    }
}

} // namespace tern
