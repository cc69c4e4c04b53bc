// AsyncTaskPool: worker threads, one per task type, whose completion callbacks
// come back to the main thread through the Scheduler's function queue.
//
//     AsyncTaskPool::setScheduler(director->getScheduler());  // once, at start-up
//     AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO,
//         [](void* param) { /* main thread, end of an update */ }, param,
//         [] { /* worker thread: no engine objects here */ });
//
// Tasks of one type run one at a time, in the order queued. Create and destroy
// the pool on the main thread (destruction joins the workers).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace tern {

class Scheduler;

class AsyncTaskPool {
public:
    enum class TaskType {
        TASK_IO = 0,
        TASK_NETWORK = 1,
        TASK_OTHER = 2,
        TASK_MAX_TYPE = 3,
    };

    // A completion callback, given the parameter that was queued with it.
    using TaskCallBack = std::function<void(void*)>;

    // A completion callback paired with its parameter.
    struct AsyncTaskCallBack {
        TaskCallBack callback;
        void* callbackParam = nullptr;
    };

    // One worker with its own queues.
    class ThreadTasks {
    public:
        // Starts the worker.
        ThreadTasks();
        // Discards queued tasks and joins the worker (a running task completes).
        ~ThreadTasks();
        ThreadTasks(const ThreadTasks&) = delete;
        ThreadTasks& operator=(const ThreadTasks&) = delete;

        // Queues a task and its callback; dropped silently once stopping.
        void enqueue(const AsyncTaskCallBack& callback, const std::function<void()>& task);
        // Whether the worker is being stopped (its queue dropped, the running task awaited).
        bool isStopping();

    private:
        void run();

        std::thread _thread;
        std::queue<std::function<void()>> _tasks;
        std::queue<AsyncTaskCallBack> _taskCallBacks;
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;
    };

    // The pool, created (with its workers, type 0 first) on first use.
    static AsyncTaskPool* getInstance();
    // Stops and joins the workers (last type first) and deletes the pool.
    static void destroyInstance();

    // The scheduler that receives completion callbacks (the Director's);
    // callbacks finished while none is set are dropped.
    static void setScheduler(Scheduler* scheduler);
    // The scheduler that receives completion callbacks, or null.
    static Scheduler* getScheduler();

    // Queues task on the worker of type; callback(callbackParam) follows on the main thread.
    void enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam, const std::function<void()>& task);

    // Whether the worker of type is being stopped by destroyInstance: a long
    // task may look at it to cut its work short, as shutdown waits for it.
    bool isStopping(TaskType type);

private:
    AsyncTaskPool() = default;
    ~AsyncTaskPool() = default;

    // Destroyed in reverse order: the last type first.
    ThreadTasks _threadTasks[static_cast<int>(TaskType::TASK_MAX_TYPE)];

    static AsyncTaskPool* s_instance;
    static std::atomic<Scheduler*> s_scheduler;
};

} // namespace tern
