/*
 * Drives per-frame callbacks, timers and functions queued from other threads, all from update().
 * Each step walks the negative, zero and positive priority lists, then the timers target by
 * target, and last runs the queued functions. Callbacks may schedule and unschedule while these
 * walks are under way, so removed entries are deleted late, a timer being stepped is kept alive by
 * an extra reference, and the record being stepped is not erased until the walk has moved on. Only
 * the function queue is guarded by a mutex; the rest must stay on the thread that calls update().
 */
#include "tern/base/Scheduler.h"

#include <new>
#include <utility>

namespace tern {

// ---------------------------------------------------------------- Timer

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay)
{
    // -1 means armed but not started; update() turns it into 0 on the next step. Setting up a
    // running timer again therefore restarts its clock and its count.
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == Scheduler::REPEAT_FOREVER;
    _timesExecuted = 0;
}

void Timer::update(float dt)
{
    // The first step after arming only starts the clock.
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }
    _elapsed += dt;

    if (_useDelay) {
        // The first firing waits for the delay instead of the interval, and the time left over
        // counts towards the interval. With delay 1, interval 0.5 and 1.6 elapsed, the timer fires
        // for the delay, keeps 0.6, fires once more below and keeps 0.1, unless its repeats run
        // out first.
        if (_elapsed < _delay) return;
        ++_timesExecuted;
        trigger(_delay);
        _elapsed -= _delay;
        _useDelay = false;
        if (isExhausted()) {
            // Unscheduling takes the timer out of its array, but removeTimerAt holds a reference
            // for the timer being stepped, so this object lives until Scheduler::update releases
            // it.
            cancel();
            return;
        }
    }

    // An interval of 0 fires once per step with everything accumulated.
    float step = _interval > 0.0f ? _interval : _elapsed;
    // A long frame is caught up in whole steps: interval 0.5 with 1.75 elapsed fires three times
    // and keeps 0.25. The _aborted test stops the loop when the callback has unscheduled its own
    // timer.
    while (_elapsed >= step && !_aborted) {
        ++_timesExecuted;
        trigger(step);
        _elapsed -= step;
        if (isExhausted()) {
            cancel();
            return;
        }
        // With interval 0 and a dt of 0 the step is 0 too, and 0 >= 0 would hold forever; this
        // leaves after one firing.
        if (_elapsed <= 0.0f) return;
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float seconds,
                                           unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt)
{
    if (_target && _selector) (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel() { _scheduler->unschedule(_selector, _target); }

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const SchedulerCallback& callback, void* target,
                                           const std::string& key, float seconds, unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt)
{
    if (_callback) _callback(dt);
}

void TimerTargetCallback::cancel() { _scheduler->unschedule(_key, _target); }

// ---------------------------------------------------------------- Scheduler

Scheduler::Scheduler() { _functions.reserve(30); }

Scheduler::~Scheduler()
{
    unscheduleAll();
    // Entries wait here only when they were removed while update() was running; they are already
    // unlinked from the lists, so none is deleted twice.
    for (UpdateEntry* entry : _deferredDeletions)
        delete entry;
    // Functions still queued are discarded without running.
}

// ------------------------------------------------ timer records

Scheduler::TimerRecord* Scheduler::findTimerRecord(void* target)
{
    auto found = _timerIndex.find(target);
    return found == _timerIndex.end() ? nullptr : &*found->second;
}

// The index stores iterators and callers hold pointers into _timerRecords, so adding or removing
// one record must leave the others where they are.
Scheduler::TimerRecord* Scheduler::timerRecordFor(void* target, bool paused)
{
    if (TimerRecord* record = findTimerRecord(target)) return record; // paused is ignored then
    auto it = _timerRecords.insert(_timerRecords.end(), TimerRecord{});
    it->target = target;
    it->paused = paused;
    _timerIndex.emplace(target, it);
    return &*it;
}

void Scheduler::removeTimerRecord(TimerRecord* record)
{
    // Looked up first, because the key is read from the record that is about to go.
    auto found = _timerIndex.find(record->target);
    tnArrayFree(record->timers);
    TimerRecords::iterator it = found->second;
    _timerIndex.erase(found);
    _timerRecords.erase(it);
}

void Scheduler::appendTimer(TimerRecord* record, Timer* timer)
{
    tnArrayAppendObject(record->timers, timer);
    timer->release(); // the array holds the only reference now
}

// May run inside the trigger of the timer it removes. The index shift works with the ++ in
// update(): standing on C (2) in A B C D, removing B moves C to 1 and timerIndex to 1, and the ++
// then reaches D at 2.
void Scheduler::removeTimerAt(TimerRecord* record, int64_t index)
{
    auto* timer = static_cast<Timer*>(record->timers->items[index]);
    // A timer unscheduled during its own step lives until update finishes with it.
    if (timer == record->currentTimer && !timer->isAborted()) {
        timer->retain();
        timer->setAborted();
    }
    tnArrayRemoveObjectAtIndex(record->timers, index, true);
    // The timer that moves into the freed slot must not be skipped.
    if (record->timerIndex >= index) --record->timerIndex;

    if (record->timers->count == 0) {
        if (record == _currentRecord) {
            // update() still stands on this record, so it is only flagged here and removed once
            // the iterator has moved past it.
            _currentRecordSalvaged = true;
        } else {
            // The record is gone after this, so callers must not touch it again.
            removeTimerRecord(record);
        }
    }
}

// ------------------------------------------------ timers

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused)
{
    if (!selector || !target) return;
    TimerRecord* record = timerRecordFor(target, paused);
    if (!record->timers) {
        record->timers = tnArrayNew(10);
    } else {
        for (int64_t i = 0; i < record->timers->count; ++i) {
            // One target's array can hold both selector and callback timers; the cast passes over
            // the other kind.
            auto* timer = dynamic_cast<TimerTargetSelector*>(record->timers->items[i]);
            // An exhausted timer is about to cancel itself. A callback that schedules itself again
            // during its last firing thus gets a new timer, appended behind the old one, and the
            // cancel finds the old one first.
            if (timer && timer->getSelector() == selector && !timer->isExhausted()) {
                timer->setupTimerWithInterval(interval, repeat, delay);
                return;
            }
        }
        tnArrayEnsureExtraCapacity(record->timers, 1);
    }
    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    appendTimer(record, timer);
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(const SchedulerCallback& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key)
{
    // The key names a timer within its target, so a call lacking either is ignored.
    if (!target || key.empty()) return;
    TimerRecord* record = timerRecordFor(target, paused);
    if (!record->timers) {
        record->timers = tnArrayNew(10);
    } else {
        for (int64_t i = 0; i < record->timers->count; ++i) {
            auto* timer = dynamic_cast<TimerTargetCallback*>(record->timers->items[i]);
            if (timer && timer->getKey() == key && !timer->isExhausted()) {
                // Only the timing is renewed; the timer keeps the callback it was created with.
                timer->setupTimerWithInterval(interval, repeat, delay);
                return;
            }
        }
        tnArrayEnsureExtraCapacity(record->timers, 1);
    }
    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    appendTimer(record, timer);
}

void Scheduler::schedule(const SchedulerCallback& callback, void* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target)
{
    if (!selector || !target) return;
    TimerRecord* record = findTimerRecord(target);
    if (!record || !record->timers) return;
    for (int64_t i = 0; i < record->timers->count; ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(record->timers->items[i]);
        if (timer && timer->getSelector() == selector) {
            // Return at once: the removal shifts the array and may erase the record.
            removeTimerAt(record, i);
            return;
        }
    }
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    if (!target || key.empty()) return;
    TimerRecord* record = findTimerRecord(target);
    if (!record || !record->timers) return;
    for (int64_t i = 0; i < record->timers->count; ++i) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(record->timers->items[i]);
        if (timer && timer->getKey() == key) {
            removeTimerAt(record, i);
            return;
        }
    }
}

// ------------------------------------------------ per-frame updates

void Scheduler::insertEntry(UpdateList& list, UpdateEntry* entry)
{
    // Before the first entry of strictly greater priority: equal priorities
    // keep the order in which they were scheduled.
    UpdateEntry* before = list.head;
    // For example, a new 3 in the list 1, 3, 3, 5 goes in just before the 5.
    while (before && before->priority <= entry->priority)
        before = before->next;
    // Covers the empty list as well, where the tail is null and the entry becomes both head and
    // tail.
    if (!before) {
        entry->prev = list.tail;
        entry->next = nullptr;
        if (list.tail)
            list.tail->next = entry;
        else
            list.head = entry;
        list.tail = entry;
        return;
    }
    entry->next = before;
    entry->prev = before->prev;
    if (before->prev)
        before->prev->next = entry;
    else
        list.head = entry;
    before->prev = entry;
}

void Scheduler::schedulePerFrame(const SchedulerCallback& callback, void* target, int priority, bool paused)
{
    auto found = _updateIndex.find(target);
    if (found != _updateIndex.end()) {
        // With an unchanged priority the existing entry stays as it is, including its callback and
        // paused state; a different priority replaces the entry.
        if (found->second.entry->priority == priority) return;
        unscheduleUpdate(target);
    }
    auto* entry = new UpdateEntry();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    UpdateList& list = priority < 0 ? _negative : priority == 0 ? _zero : _positive;
    insertEntry(list, entry);
    // The list is remembered so that unscheduleUpdate can unlink the entry without working it out
    // from the priority.
    _updateIndex.emplace(target, UpdateRecord{&list, entry});
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (!target) return;
    auto found = _updateIndex.find(target);
    if (found == _updateIndex.end()) return;
    UpdateList& list = *found->second.list;
    UpdateEntry* entry = found->second.entry;
    // Unlink; the entry keeps its own next link so that a walk standing on
    // it can still move on.
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        list.head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        list.tail = entry->prev;
    // A walk may be standing on this entry or have it remembered as the next one, so during
    // update() it is only marked, which makes walk() skip it, and deleted after the walks.
    if (_updateLocked) {
        entry->markedForDeletion = true;
        _deferredDeletions.push_back(entry);
    } else {
        delete entry;
    }
    // Dropped from the index even when deletion is deferred, so the target can be scheduled afresh
    // at once.
    _updateIndex.erase(found);
}

// ------------------------------------------------ everything

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (!target) return;
    if (TimerRecord* record = findTimerRecord(target)) {
        if (record->timers) {
            Timer* current = record->currentTimer;
            // Same rule as in removeTimerAt: the timer being stepped gets one extra reference
            // before the array lets go, and update() drops it. An already aborted timer has that
            // reference and must not get a second.
            if (current && !current->isAborted() && tnArrayContainsObject(record->timers, current)) {
                current->retain();
                current->setAborted();
            }
            tnArrayRemoveAllObjects(record->timers);
        }
        if (record == _currentRecord) {
            _currentRecordSalvaged = true;
        } else {
            removeTimerRecord(record);
        }
    }
    unscheduleUpdate(target);
}

// The priority filters per-frame entries only; timers have none and are removed for each target.
void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    for (auto it = _timerRecords.begin(); it != _timerRecords.end();) {
        void* target = it->target;
        ++it; // the record may be removed below
        unscheduleAllForTarget(target);
    }
    auto removeFrom = [this](UpdateList& list, int from) {
        for (UpdateEntry* entry = list.head; entry;) {
            // Read first, since unscheduleUpdate may delete the entry.
            UpdateEntry* next = entry->next;
            if (entry->priority >= from) unscheduleUpdate(entry->target);
            entry = next;
        }
    };
    // With -5, this removes the entries from -5 up to -1, then the zero and positive lists; with
    // 1, the negative and zero lists are left alone.
    if (minPriority < 0) removeFrom(_negative, minPriority);
    if (minPriority <= 0) removeFrom(_zero, minPriority);
    removeFrom(_positive, minPriority);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// Covers both the timers and the per-frame entry. Paused timers are not stepped, so their clocks
// stand still and there is nothing to catch up on after resuming.
void Scheduler::pauseTarget(void* target)
{
    if (TimerRecord* record = findTimerRecord(target)) record->paused = true;
    auto found = _updateIndex.find(target);
    if (found != _updateIndex.end()) found->second.entry->paused = true;
}

void Scheduler::resumeTarget(void* target)
{
    if (TimerRecord* record = findTimerRecord(target)) record->paused = false;
    auto found = _updateIndex.find(target);
    if (found != _updateIndex.end()) found->second.entry->paused = false;
}

// ------------------------------------------------ threads

void Scheduler::performFunctionInEngineThread(const std::function<void()>& function)
{
    std::lock_guard<std::mutex> lock(_functionMutex);
    _functions.push_back(function);
    // Mirrors the queue's size so that update() can see an empty queue without taking the lock.
    _functionCount.store(_functions.size(), std::memory_order_release);
}

// ------------------------------------------------ the frame step

void Scheduler::walk(UpdateList& list, float dt)
{
    // Entries removed meanwhile stay allocated until the end of update, and
    // keep their next link, so the remembered successor is always valid.
    for (UpdateEntry* entry = list.head; entry;) {
        // Taken before the callback runs, so an entry that the callback inserts directly behind
        // this one waits for the next frame.
        UpdateEntry* next = entry->next;
        if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
        entry = next;
    }
}

void Scheduler::update(float dt)
{
    // Set before the first callback can run: from here on unscheduleUpdate defers its deletes.
    _updateLocked = true;
    dt *= _timeScale;

    walk(_negative, dt);
    walk(_zero, dt);
    walk(_positive, dt);

    for (auto it = _timerRecords.begin(); it != _timerRecords.end();) {
        TimerRecord* record = &*it;
        // Tells the unschedule calls made by callbacks not to erase the record this iterator
        // stands on.
        _currentRecord = record;
        _currentRecordSalvaged = false;
        // Tested once per record: if a timer pauses its own target, the target's remaining timers
        // are still stepped this frame.
        if (!record->paused) {
            // The index lives in the record so that removeTimerAt can correct it, and the count is
            // read anew each turn. A timer appended by a callback may be reached in this same
            // pass, where its first step only starts its clock.
            for (record->timerIndex = 0; record->timers && record->timerIndex < record->timers->count;
                 ++record->timerIndex) {
                Timer* timer = static_cast<Timer*>(record->timers->items[record->timerIndex]);
                record->currentTimer = timer;
                timer->update(dt);
                // Drops the reference taken when it was unscheduled during its step.
                if (timer->isAborted()) timer->release();
                record->currentTimer = nullptr;
            }
        }
        ++it;
        // The iterator has moved on, so erasing is possible now. The count is tested again because
        // a callback may have emptied the record and then scheduled a new timer for the same
        // target.
        if (_currentRecordSalvaged && (!record->timers || record->timers->count == 0)) removeTimerRecord(record);
    }
    _currentRecord = nullptr;

    // No walk holds a pointer to these entries any more.
    for (UpdateEntry* entry : _deferredDeletions)
        delete entry;
    _deferredDeletions.clear();

    _updateLocked = false;

    if (_functionCount.load(std::memory_order_acquire) > 0) {
        std::vector<std::function<void()>> functions;
        {
            std::lock_guard<std::mutex> lock(_functionMutex);
            // Swapped out so that the functions run without the mutex: one that queues another
            // function would otherwise block on it. What is queued meanwhile waits for the next
            // update().
            functions.swap(_functions);
            _functions.reserve(30);
            _functionCount.store(0, std::memory_order_release);
        }
        for (auto& function : functions)
            function();
    }
}

} // namespace tern
