// ParallelFor: splits a loop over worker threads and waits for it, for frame
// work that is the same loop over thousands of independent items (the visit's
// runs of plain sprites). The calling thread takes a share too.
//
//   tern::ParallelFor::getInstance()->run(count, 512, [&](size_t begin, size_t end) {
//       for (size_t i = begin; i < end; ++i) work(i);
//   });
//
// Chunks of `grain` items are handed out in no fixed order, so the body must
// only write what belongs to its own items. run() returns once every chunk is
// done. Calls from several threads at once are taken one after another; a
// run() called from inside a body runs on that thread alone. A body that
// throws stops the handing out of chunks; run() waits for the chunks already
// taken, then throws the first exception on the caller's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tern {

class ParallelFor {
public:
    // The shared pool; its threads start at the first run that needs them.
    static ParallelFor* getInstance();

    // A pool of `threads` helpers besides the caller (0: the caller alone).
    explicit ParallelFor(unsigned threads);
    ~ParallelFor();
    ParallelFor(const ParallelFor&) = delete;
    ParallelFor& operator=(const ParallelFor&) = delete;

    // Wakes the helpers ahead of runs about to come: for a short while they
    // wait for a run awake, so the runs start on every thread at once.
    void wake();
    // Calls body(begin, end) over [0, count) in chunks of `grain`; returns when all are done.
    // Throws what a body threw, once no thread is inside a body any more.
    template <typename Body> void run(size_t count, size_t grain, Body&& body)
    {
        // Called by pointer, not wrapped: a frame's run allocates nothing.
        void* context = const_cast<void*>(static_cast<const void*>(&body));
        run(count, grain, context, [](void* bodyAt, size_t begin, size_t end) {
            (*static_cast<std::remove_reference_t<Body>*>(bodyAt))(begin, end);
        });
    }

    // Whether the calling thread is running a body: state that bodies share
    // must be set up before the run, and code that sets it up can assert this is false.
    static bool insideBody();

private:
    using Call = void (*)(void* context, size_t begin, size_t end);
    void run(size_t count, size_t grain, void* context, Call call);

    struct Job {
        void* context;
        Call call;
        size_t count;
        size_t grain;
        std::atomic<size_t> next{0};
        unsigned users = 0; // helpers inside work(), counted under _mutex
        std::atomic<bool> failed{false};
        std::exception_ptr error; // the first body's exception, written by whoever set `failed`
    };

    void startHelpers();
    void helperLoop();
    // Joins the current job, if there is one, and counts the helper in (under _mutex).
    Job* joinJob();
    // Takes chunks of the job until none is left.
    static void work(Job& job);

    unsigned _helperCount;
    std::vector<std::thread> _helpers;
    std::mutex _runMutex; // one run at a time
    std::mutex _mutex;    // guards what follows
    std::condition_variable _wake;
    std::condition_variable _done;
    // Raised (under _mutex) by every run and wake; helpers awake read it without the lock.
    std::atomic<uint64_t> _generation{0};
    bool _stopping = false;
    // The job helpers may still join; cleared once its chunks are all taken.
    Job* _job = nullptr;
    // The generation the last wake() raised: only a helper woken by it waits awake for a run.
    uint64_t _wakeGeneration = 0;
};

} // namespace tern
