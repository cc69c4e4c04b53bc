/*
 * Each worker sleeps until its queue holds a task, runs that task outside the lock, then posts the
 * matching callback to the scheduler. Tasks and callbacks sit in two queues that are pushed and
 * popped together under one mutex, which keeps their fronts paired. The scheduler pointer is
 * atomic because workers read it while another thread may set it.
 */
#include "tern/base/AsyncTaskPool.h"

#include <utility>

#include "tern/base/Log.h"
#include "tern/base/Scheduler.h"

namespace tern {

AsyncTaskPool* AsyncTaskPool::s_instance = nullptr;
std::atomic<Scheduler*> AsyncTaskPool::s_scheduler{nullptr};

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    if (!s_instance) s_instance = new AsyncTaskPool();
    return s_instance;
}

void AsyncTaskPool::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void AsyncTaskPool::setScheduler(Scheduler* scheduler) { s_scheduler.store(scheduler); }

Scheduler* AsyncTaskPool::getScheduler() { return s_scheduler.load(); }

void AsyncTaskPool::enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                            const std::function<void()>& task)
{
    int index = static_cast<int>(type);
    // TASK_MAX_TYPE is also the array's length, so 0 to 2 pass and 3 is refused. A refused task
    // never runs and its callback is not called.
    if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE)) {
        log("AsyncTaskPool::enqueue error: unknown task type %d", index);
        return;
    }
    _threadTasks[index].enqueue(AsyncTaskCallBack{callback, callbackParam}, task);
}

bool AsyncTaskPool::isStopping(TaskType type)
{
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE)) return false;
    return _threadTasks[index].isStopping();
}

AsyncTaskPool::ThreadTasks::ThreadTasks()
{
    // Started here, once the queues, the mutex and the condition exist.
    _thread = std::thread([this] { run(); });
}

AsyncTaskPool::ThreadTasks::~ThreadTasks()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        _stop = true;
        _tasks = {};
        _taskCallBacks = {};
    }
    _condition.notify_all();
    _thread.join();
}

void AsyncTaskPool::ThreadTasks::enqueue(const AsyncTaskCallBack& callback, const std::function<void()>& task)
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop) return;
        _tasks.push(task);
        _taskCallBacks.push(callback);
    }
    _condition.notify_one();
}

bool AsyncTaskPool::ThreadTasks::isStopping()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    return _stop;
}

void AsyncTaskPool::ThreadTasks::run()
{
    for (;;) {
        std::function<void()> task;
        AsyncTaskCallBack callback;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            // The condition is tested before sleeping, so a notification sent while the worker was
            // busy is not lost.
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_stop && _tasks.empty()) return;
            task = std::move(_tasks.front());
            _tasks.pop();
            callback = std::move(_taskCallBacks.front());
            _taskCallBacks.pop();
        }
        // The lock is released by now: a task may call isStopping, which takes the same mutex.
        if (task) task();
        if (Scheduler* scheduler = AsyncTaskPool::getScheduler()) {
            scheduler->performFunctionInEngineThread([callback] {
                if (callback.callback) callback.callback(callback.callbackParam);
            });
        } else {
            log("AsyncTaskPool: no scheduler set; a completion callback was dropped");
        }
    }
}

} // namespace tern
