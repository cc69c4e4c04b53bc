// Scheduler: per-frame updates, timers and functions queued for the main thread.
//
// The Director owns one and calls update(dt) once per frame. Per-frame updates
// run by priority (negative, zero, positive), then timers by target, then the
// functions other threads queued with performFunctionInEngineThread.
//
//     scheduler->scheduleUpdate(node, 0, false);  // node->update(dt) every frame
//     scheduler->schedule(static_cast<ScheduleSelector>(&MyNode::tick), node, 1.0f, false);
//     scheduler->performFunctionInEngineThread([] { /* on the main thread */ });
//
// Targets are identified by address and never retained: unschedule a target
// (unscheduleAllForTarget) before it is destroyed.
#pragma once

#include <atomic>
#include <climits>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tern/base/Ref.h"
#include "tern/base/TnArray.h"

namespace tern {

class Scheduler;

// The callback of a per-frame update (or of a keyed timer): takes the frame time.
using SchedulerCallback = std::function<void(float)>;
// A member operation of a Ref-derived target taking the frame time.
using ScheduleSelector = void (Ref::*)(float);

// One timer: interval, repeat count and initial delay, stepped by the Scheduler.
class Timer : public Ref {
public:
    // Arms the timer: the next step only starts it.
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    // Advances by dt, firing as often as the interval allows.
    void update(float dt);

    // Calls the timer's callback with the time argument.
    virtual void trigger(float dt) = 0;
    // Removes the timer from its scheduler.
    virtual void cancel() = 0;

    // Whether the timer has fired more than repeat times (never when it runs forever).
    bool isExhausted() const { return !_runForever && _timesExecuted > _repeat; }
    // Whether the timer was unscheduled during its own step.
    bool isAborted() const { return _aborted; }
    // Marks the timer unscheduled during its own step.
    void setAborted() { _aborted = true; }
    // The interval in seconds.
    float getInterval() const { return _interval; }
    // Changes the interval in seconds.
    void setInterval(float interval) { _interval = interval; }

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f; // -1: armed, not yet started
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;
};

// A timer that calls a member operation on its (unretained) target.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;
    // Sets owner, target and selector and arms the timer; always true.
    bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);
    // The member operation called.
    ScheduleSelector getSelector() const { return _selector; }

    void trigger(float dt) override;
    void cancel() override;

private:
    Ref* _target = nullptr;
    ScheduleSelector _selector = nullptr;
};

// A timer that calls a function object, identified by a key within its target.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback() = default;
    // Sets owner, target, callback and key and arms the timer; always true.
    bool initWithCallback(Scheduler* scheduler, const SchedulerCallback& callback, void* target, const std::string& key,
                          float seconds, unsigned int repeat, float delay);
    // The key that names the callback.
    const std::string& getKey() const { return _key; }

    void trigger(float dt) override;
    void cancel() override;

private:
    void* _target = nullptr;
    SchedulerCallback _callback;
    std::string _key;
};

class Scheduler : public Ref {
public:
    // The action manager's priority: before every other per-frame update.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    // The repeat count of a timer that runs until unscheduled.
    static constexpr unsigned int REPEAT_FOREVER = 0xFFFFFFFEu;

    Scheduler();
    ~Scheduler() override;

    // The factor applied to every frame time (1.0).
    float getTimeScale() const { return _timeScale; }
    // Changes the factor applied to every frame time.
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // Runs one frame: updates, timers, then queued functions.
    void update(float dt);

    // Schedules (or re-arms) a member-operation timer of target.
    void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    // The same, repeating forever without delay.
    void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);
    // Schedules (or re-arms) a function-object timer of target named by key.
    void schedule(const SchedulerCallback& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    // The same, repeating forever without delay.
    void schedule(const SchedulerCallback& callback, void* target, float interval, bool paused, const std::string& key);
    // Removes the selector's timer of target.
    void unschedule(ScheduleSelector selector, Ref* target);
    // Removes the keyed timer of target.
    void unschedule(const std::string& key, void* target);

    // Schedules target's per-frame update at priority (one per target).
    void schedulePerFrame(const SchedulerCallback& callback, void* target, int priority, bool paused);
    // Schedules target->update(dt) every frame at priority.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    // Removes target's per-frame update.
    void unscheduleUpdate(void* target);

    // Removes all timers and the per-frame update of target.
    void unscheduleAllForTarget(void* target);
    // Removes every timer and every update whose priority is at least minPriority.
    void unscheduleAllWithMinPriority(int minPriority);
    // Removes everything, the action manager's update included.
    void unscheduleAll();

    // Suspends target's timers and per-frame update.
    void pauseTarget(void* target);
    // Resumes target's timers and per-frame update.
    void resumeTarget(void* target);

    // Queues function to run on the main thread at the end of the next update. Any thread.
    void performFunctionInEngineThread(const std::function<void()>& function);

private:
    struct UpdateEntry {
        UpdateEntry* prev = nullptr;
        UpdateEntry* next = nullptr;
        SchedulerCallback callback;
        void* target = nullptr;
        int priority = 0;
        bool paused = false;
        bool markedForDeletion = false;
    };
    struct UpdateList {
        UpdateEntry* head = nullptr;
        UpdateEntry* tail = nullptr;
    };
    struct UpdateRecord {
        UpdateList* list = nullptr;
        UpdateEntry* entry = nullptr;
    };
    struct TimerRecord {
        tnArray* timers = nullptr;
        void* target = nullptr;
        int64_t timerIndex = 0;
        Timer* currentTimer = nullptr;
        bool paused = false;
    };
    using TimerRecords = std::list<TimerRecord>;

    TimerRecord* findTimerRecord(void* target);
    TimerRecord* timerRecordFor(void* target, bool paused);
    void removeTimerRecord(TimerRecord* record);
    // Removes the timer at index of record, with the in-step bookkeeping.
    void removeTimerAt(TimerRecord* record, int64_t index);
    void appendTimer(TimerRecord* record, Timer* timer);
    void insertEntry(UpdateList& list, UpdateEntry* entry);
    void walk(UpdateList& list, float dt);

    float _timeScale = 1.0f;
    UpdateList _negative;
    UpdateList _zero;
    UpdateList _positive;
    std::unordered_map<void*, UpdateRecord> _updateIndex;
    std::vector<UpdateEntry*> _deferredDeletions;
    // Timer records in the order their targets were first added.
    TimerRecords _timerRecords;
    std::unordered_map<void*, TimerRecords::iterator> _timerIndex;
    TimerRecord* _currentRecord = nullptr;
    bool _currentRecordSalvaged = false;
    bool _updateLocked = false;

    std::vector<std::function<void()>> _functions;
    std::atomic<size_t> _functionCount{0}; // lets update skip the lock when nothing is queued
    std::mutex _functionMutex;
};

} // namespace tern
