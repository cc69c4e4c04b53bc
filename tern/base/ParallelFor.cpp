#include "tern/base/ParallelFor.h"

#include <algorithm>

namespace tern {

ParallelFor* ParallelFor::getInstance()
{
    // Three helpers at most: frame loops are bound by memory well before that,
    // and a software renderer keeps its own threads.
    static ParallelFor pool(std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1));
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
    for (std::thread& helper : _helpers) helper.join();
}

void ParallelFor::startHelpers()
{
    _helpers.reserve(_helperCount);
    for (unsigned i = 0; i < _helperCount; ++i) _helpers.emplace_back([this] { helperLoop(); });
}

void ParallelFor::run(size_t count, size_t grain, void* context, Call call)
{
    if (count == 0) return;
    grain = std::max<size_t>(grain, 1);
    if (_helperCount == 0 || count <= grain) {
        call(context, 0, count);
        return;
    }
    std::lock_guard<std::mutex> runLock(_runMutex);
    if (_helpers.empty()) startHelpers();
    Job job{context, call, count, grain};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _job = &job;
        ++_generation;
    }
    _wake.notify_all();
    work(job);
    // Every chunk is taken. A helper that wakes from now on finds no job, so
    // only those still inside a chunk are waited for, never a late sleeper.
    std::unique_lock<std::mutex> lock(_mutex);
    _job = nullptr;
    _done.wait(lock, [&job] { return job.users == 0; });
}

void ParallelFor::work(Job& job)
{
    for (;;) {
        const size_t begin = job.next.fetch_add(job.grain, std::memory_order_relaxed);
        if (begin >= job.count) return;
        job.call(job.context, begin, std::min(begin + job.grain, job.count));
    }
}

void ParallelFor::helperLoop()
{
    uint64_t seen = 0;
    for (;;) {
        Job* job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || _generation != seen; });
            if (_stopping) return;
            seen = _generation;
            job = _job;
            if (job == nullptr) continue;
            ++job->users;
        }
        work(*job);
        bool last;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            last = --job->users == 0;
        }
        if (last) _done.notify_one();
    }
}

} // namespace tern
