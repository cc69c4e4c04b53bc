/*
 * Drives a Scheduler by hand with fixed time steps and compares a log of callback names, or the
 * time arguments received, with the expected sequence. Per-frame callbacks run by priority, before
 * both the timers and the queued functions. A timer uses its first step only to arm itself, so the
 * tests spend one update on that before they expect a firing. Many cases let a callback change the
 * scheduler in the middle of the walk, and a second update then shows what state was left behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tern/base/Scheduler.h"

using namespace tern;

namespace {

// A timer target with three selectors; each logs its name and then runs an
// optional hook, so tests can make callbacks act on the scheduler.
struct Target : Ref {
    explicit Target(std::vector<std::string>* log, std::string name = "t") : log(log), name(std::move(name)) {}
    void a(float dt) { fire("a", dt, onA); }
    void b(float dt) { fire("b", dt, onB); }
    void c(float dt) { fire("c", dt, onC); }
    // Reached through scheduleUpdate. It bypasses fire(), so args holds the dt of timer firings
    // only and no hook runs here.
    void update(float dt) { log->push_back(name + ".update"); }

    // The name and dt are recorded before the hook runs, so the firing stays in the log even when
    // the hook unschedules its own target. An empty hook is skipped.
    void fire(const char* which, float dt, const std::function<void()>& hook)
    {
        log->push_back(name + "." + which);
        args.push_back(dt);
        if (hook) hook();
    }

    std::vector<std::string>* log;
    std::string name;
    std::vector<float> args;
    std::function<void()> onA, onB, onC;
};

// These are members of Target cast to the base selector type, so each may only be scheduled on an
// object that really is a Target.
const ScheduleSelector A = static_cast<ScheduleSelector>(&Target::a);
const ScheduleSelector B = static_cast<ScheduleSelector>(&Target::b);
const ScheduleSelector C = static_cast<ScheduleSelector>(&Target::c);

// Per-frame update targets need only an address; these log their index.
struct Updates {
    std::vector<int> order;
    // Only the addresses matter: &keys[i] identifies entry i to the scheduler, so an index must
    // lie between 0 and 15.
    int keys[16] = {};
    void add(Scheduler& s, int index, int priority)
    {
        // The lambda holds this, so the Updates object must stay alive and in place for as long as
        // the scheduler is updated.
        s.schedulePerFrame([this, index](float) { order.push_back(index); }, &keys[index], priority, false);
    }
};

} // namespace

// ---------------------------------------------------------------- per-frame updates

TEST(SchedulerUpdates, RunByPriorityThenOrderOfScheduling)
{
    struct Case {
        std::vector<int> priorities;
        std::vector<int> expected;
    };
    // In the first case entry 4 has the system priority and runs first, entries 0 and 3 share -5
    // and keep their scheduling order, then come 1 at priority 0 and 2 at priority 3: {4, 0, 3, 1,
    // 2}.
    const Case cases[] = {
        {{-5, 0, 3, -5, Scheduler::PRIORITY_SYSTEM}, {4, 0, 3, 1, 2}},
        {{2, 1, 2, 0, -1, 0, 1}, {4, 3, 5, 1, 6, 0, 2}},
        {{0, 0, 0}, {0, 1, 2}},
        {{7, -7, 7, -7}, {1, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        Scheduler s;
        Updates u;
        for (size_t i = 0; i < c.priorities.size(); ++i)
            u.add(s, static_cast<int>(i), c.priorities[i]);
        s.update(0.016f);
        EXPECT_EQ(u.order, c.expected);
    }
}

TEST(SchedulerUpdates, OneUpdatePerTarget)
{
    Scheduler s;
    int key = 0;
    std::vector<std::string> log;
    s.schedulePerFrame([&](float) { log.push_back("first"); }, &key, 0, false);
    // The key is already scheduled at priority 0, so this call is dropped and the first callback
    // stays in place.
    s.schedulePerFrame([&](float) { log.push_back("same priority"); }, &key, 0, false);
    s.update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"first"});

    // Another priority replaces the old update.
    int other = 0;
    s.schedulePerFrame([&](float) { log.push_back("other"); }, &other, -1, false);
    // The key moves from priority 0 to -2, which puts it ahead of the entry at -1 although that
    // one was scheduled earlier.
    s.schedulePerFrame([&](float) { log.push_back("moved"); }, &key, -2, false);
    log.clear();
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "other"}));

    s.unscheduleUpdate(&key);
    s.unscheduleUpdate(&key); // again: nothing
    // A null key is accepted and removes nothing; the update of the other key still runs below.
    s.unscheduleUpdate(nullptr);
    log.clear();
    s.update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"other"});
}

TEST(SchedulerUpdates, ScheduleUpdateCallsTargetUpdateWithScaledTime)
{
    Scheduler s;
    std::vector<std::string> log;
    Target t(&log);
    s.scheduleUpdate(&t, 0, false);
    float seen = 0;
    int key = 0;
    s.schedulePerFrame([&](float dt) { seen = dt; }, &key, 0, false);
    // The scale is applied to dt before the callbacks receive it: 0.25 x 2.0 gives the 0.5 checked
    // below.
    s.setTimeScale(2.0f);
    s.update(0.25f);
    EXPECT_EQ(log, std::vector<std::string>{"t.update"});
    EXPECT_FLOAT_EQ(seen, 0.5f);
}

TEST(SchedulerUpdates, ChangesDuringTheWalk)
{
    // Each case: what entry 0's callback does; which entries run in the first
    // and the second update.
    struct Case {
        const char* name;
        std::function<void(Scheduler&, Updates&)> act;
        std::vector<int> first, second;
    };
    // The walk stands at entry 0 when act runs. An entry removed ahead of it is skipped at once,
    // and one added at the tail of the same priority is still reached. One added at priority -1
    // has to wait, because that list has been passed. Moving entry 1 to -1 therefore costs it the
    // whole first update: {0, 2}, then {1, 0, 2}.
    const Case cases[] = {
        {"unschedules the next entry",
         [](Scheduler& s, Updates& u) { s.unscheduleUpdate(&u.keys[1]); },
         {0, 2},
         {0, 2}},
        {"unschedules itself", [](Scheduler& s, Updates& u) { s.unscheduleUpdate(&u.keys[0]); }, {0, 1, 2}, {1, 2}},
        {"unschedules the next two",
         [](Scheduler& s, Updates& u) {
             s.unscheduleUpdate(&u.keys[1]);
             s.unscheduleUpdate(&u.keys[2]);
         },
         {0},
         {0}},
        {"unschedules everything", [](Scheduler& s, Updates&) { s.unscheduleAll(); }, {0}, {}},
        {"schedules at the tail ahead of the walk",
         [](Scheduler& s, Updates& u) { u.add(s, 3, 0); },
         {0, 1, 2, 3},
         {0, 1, 2, 3}},
        {"schedules in a list already walked",
         [](Scheduler& s, Updates& u) { u.add(s, 3, -1); },
         {0, 1, 2},
         {3, 0, 1, 2}},
        {"moves the next entry behind the walk", [](Scheduler& s, Updates& u) { u.add(s, 1, -1); }, {0, 2}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler s;
        Updates u;
        // Limits the action to the first update, so the second one shows only its lasting effect.
        bool acted = false;
        s.schedulePerFrame(
            [&](float) {
                u.order.push_back(0);
                if (!acted) {
                    acted = true;
                    c.act(s, u);
                }
            },
            &u.keys[0], 0, false);
        // Entries 1 and 2 join the priority 0 list behind entry 0, so both still lie ahead of the
        // walk when act runs.
        u.add(s, 1, 0);
        u.add(s, 2, 0);
        s.update(0.1f);
        EXPECT_EQ(u.order, c.first);
        u.order.clear();
        s.update(0.1f);
        EXPECT_EQ(u.order, c.second);
    }
}

TEST(SchedulerUpdates, UnscheduleAllWithMinPriority)
{
    struct Case {
        int min;
        std::vector<int> survivors;
    };
    // Entries: 0 at PRIORITY_SYSTEM, 1 at -3, 2 at 0, 3 at 2, 4 at 5.
    const Case cases[] = {
        {Scheduler::PRIORITY_SYSTEM, {}}, {-3, {0}}, {0, {0, 1}}, {1, {0, 1, 2}}, {3, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        Scheduler s;
        Updates u;
        const int priorities[] = {Scheduler::PRIORITY_SYSTEM, -3, 0, 2, 5};
        for (int i = 0; i < 5; ++i)
            u.add(s, i, priorities[i]);
        // Priorities equal to or above min are removed: with min 0 the entries at 0, 2 and 5 go,
        // while those at PRIORITY_SYSTEM and -3 stay.
        s.unscheduleAllWithMinPriority(c.min);
        s.update(0.1f);
        EXPECT_EQ(u.order, c.survivors);
    }

    // Targets with timers lose their update too, whatever its priority.
    Scheduler s;
    std::vector<std::string> log;
    Target t(&log);
    s.scheduleUpdate(&t, Scheduler::PRIORITY_SYSTEM, false);
    s.schedule(A, &t, 0.0f, false);
    s.unscheduleAllWithMinPriority(10);
    // Two updates are needed, because a timer that had survived would only arm in the first and
    // show up in the log in the second.
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------- timers

TEST(SchedulerTimers, Arithmetic)
{
    // The first step after scheduling only arms the timer, whatever dt is.
    struct Case {
        const char* name;
        float interval;
        // Firings after the first one: 2 gives three in all and 0 gives a single one, after which
        // the timer is finished.
        unsigned int repeat;
        // When it is not zero, this replaces the interval for the first firing, and the callback
        // receives the delay as its argument.
        float delay;
        std::vector<float> dts;
        std::vector<std::vector<float>> firings; // arguments per step
    };
    const unsigned int F = Scheduler::REPEAT_FOREVER;
    // In the first case 5.0 only arms the timer. Three steps of 0.4 make 1.2, which fires once
    // with 1.0 and keeps 0.2; 0.7 brings that to 0.9, and 0.1 completes the next interval. In the
    // last case a single step of 1.0 covers the delay of 0.5 and then two intervals of 0.25, so it
    // fires three times.
    const Case cases[] = {
        {"fires after the interval, keeping the rest",
         1.0f,
         F,
         0.0f,
         {5.0f, 0.4f, 0.4f, 0.4f, 0.7f, 0.1f},
         {{}, {}, {}, {1.0f}, {}, {1.0f}}},
        {"a long frame owes several firings", 0.1f, F, 0.0f, {0.0f, 0.35f, 0.06f}, {{}, {0.1f, 0.1f, 0.1f}, {0.1f}}},
        {"interval 0 fires every step with the accumulated time",
         0.0f,
         F,
         0.0f,
         {0.3f, 0.016f, 0.0f, 0.5f},
         {{}, {0.016f}, {0.0f}, {0.5f}}},
        {"repeat 2 fires three times", 0.1f, 2, 0.0f, {0.0f, 1.0f, 1.0f}, {{}, {0.1f, 0.1f, 0.1f}, {}}},
        {"repeat 0 with a delay fires once", 0.1f, 0, 0.5f, {0.0f, 0.3f, 0.3f, 0.3f}, {{}, {}, {0.5f}, {}}},
        {"the delayed firing counts", 1.0f, 2, 0.5f, {0.0f, 0.5f, 1.0f, 2.5f, 5.0f}, {{}, {0.5f}, {1.0f}, {1.0f}, {}}},
        {"delay then the rest of the frame", 0.25f, F, 0.5f, {0.0f, 1.0f}, {{}, {0.5f, 0.25f, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler s;
        std::vector<std::string> log;
        Target t(&log);
        s.schedule(A, &t, c.interval, c.repeat, c.delay, false);
        for (size_t i = 0; i < c.dts.size(); ++i) {
            // Emptied before each step, so that its size afterwards is the number of firings in
            // that step alone.
            t.args.clear();
            s.update(c.dts[i]);
            // The sizes must match before the loop below runs, since it uses one index for both
            // lists.
            ASSERT_EQ(t.args.size(), c.firings[i].size()) << "step " << i;
            for (size_t k = 0; k < t.args.size(); ++k)
                EXPECT_FLOAT_EQ(t.args[k], c.firings[i][k]);
        }
    }
}

TEST(SchedulerTimers, SchedulingAgainRearmsAndIgnoresPaused)
{
    Scheduler s;
    std::vector<std::string> log;
    Target t(&log);
    s.schedule(A, &t, 0.0f, false);
    s.update(0.1f);                         // arms
    s.update(0.1f);                         // fires
    // One firing is in the log by now. Repeat 1 allows two more after the new arming step, which
    // makes the three entries checked below.
    s.schedule(A, &t, 0.0f, 1, 0.0f, true); // re-arms; paused is ignored
    s.update(0.1f);                         // arms again: no firing
    s.update(0.1f);
    s.update(0.1f); // repeat 1: second firing, then it cancels
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"t.a", "t.a", "t.a"}));

    // An exhausted timer is gone: scheduling again starts a fresh one.
    s.schedule(A, &t, 0.0f, false);
    // The fresh timer spends this update on arming, so the two updates add one entry and the log
    // grows from 3 to 4.
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(log.size(), 4u);
}

TEST(SchedulerTimers, KeyedCallbacks)
{
    Scheduler s;
    int owner = 0;
    std::vector<std::string> log;
    // A keyed timer is found by owner address and key together, so one owner can hold several.
    // Scheduling a key that is already present keeps the callback it has, which is why "ignored"
    // does not appear in the log.
    s.schedule([&](float) { log.push_back("one"); }, &owner, 0.0f, false, "one");
    s.schedule([&](float) { log.push_back("two"); }, &owner, 0.0f, false, "two");
    s.schedule([&](float) { log.push_back("ignored"); }, &owner, 0.0f, false, "one"); // re-arms "one"
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"one", "two"}));
    s.unschedule("one", &owner);
    // An unknown key is accepted and leaves the other timers of the owner running.
    s.unschedule("missing", &owner);
    log.clear();
    s.update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"two"});
}

TEST(SchedulerTimers, UnscheduleDuringTheStep)
{
    // Three interval-0 timers a, b, c on one target; a acts on its first firing.
    struct Case {
        const char* name;
        std::function<void(Scheduler&, Target&)> act;
        std::vector<std::string> first, second;
    };
    // The first case guards against a skipped timer: once a is gone, b sits in slot 0, and the
    // step has to visit that slot again for b to fire. Removing b, or the whole target, takes
    // effect within the same step, so timers that have not yet run stay silent.
    const Case cases[] = {
        {"a unschedules itself: b moves into its slot and still runs",
         [](Scheduler& s, Target& t) { s.unschedule(A, &t); },
         {"t.a", "t.b", "t.c"},
         {"t.b", "t.c"}},
        {"a unschedules b", [](Scheduler& s, Target& t) { s.unschedule(B, &t); }, {"t.a", "t.c"}, {"t.a", "t.c"}},
        {"a unschedules its target", [](Scheduler& s, Target& t) { s.unscheduleAllForTarget(&t); }, {"t.a"}, {}},
        {"a unschedules everything", [](Scheduler& s, Target&) { s.unscheduleAll(); }, {"t.a"}, {}},
        {"a unschedules itself twice and a missing selector",
         [](Scheduler& s, Target& t) {
             // Only the first of these calls removes something; the repeated one and the one with
             // a null target must leave b and c alone.
             s.unschedule(A, &t);
             s.unschedule(A, &t);
             s.unschedule(A, nullptr);
         },
         {"t.a", "t.b", "t.c"},
         {"t.b", "t.c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler s;
        std::vector<std::string> log;
        Target t(&log);
        // Where a survives, it fires again in the later update without acting, so the second list
        // shows the state left by one action.
        bool acted = false;
        t.onA = [&] {
            if (!acted) {
                acted = true;
                c.act(s, t);
            }
        };
        s.schedule(A, &t, 0.0f, false);
        s.schedule(B, &t, 0.0f, false);
        s.schedule(C, &t, 0.0f, false);
        s.update(0.1f); // arms
        s.update(0.1f);
        EXPECT_EQ(log, c.first);
        log.clear();
        s.update(0.1f);
        EXPECT_EQ(log, c.second);
    }
}

TEST(SchedulerTimers, EmptiedRecordIsRemovedAfterItsStep)
{
    // A fresh record takes the paused flag of its first schedule; an old one
    // ignores it. So a paused schedule after the step shows whether the
    // record the callback emptied is gone.
    Scheduler s;
    std::vector<std::string> log;
    Target t(&log);
    bool once = false;
    t.onA = [&] {
        if (once) return;
        once = true;
        // This empties the record of t while its own timer is still running, so the record has to
        // last until the step has left it.
        s.unscheduleAll();
        s.schedule(B, &t, 0.0f, true); // same record, still current: not paused
        // With b taken out again the record is empty when the step ends, and that is the condition
        // for its removal.
        s.unschedule(B, &t);
    };
    s.schedule(A, &t, 0.0f, false);
    s.update(0.1f);
    s.update(0.1f);
    s.schedule(C, &t, 0.0f, true);
    s.update(0.1f);
    s.update(0.1f);
    // Two updates have passed since c was scheduled. A surviving record would have let c arm in
    // the first and fire in the second, so a lone "t.a" means that a fresh, paused record was
    // made.
    EXPECT_EQ(log, std::vector<std::string>{"t.a"});
    s.resumeTarget(&t);
    s.update(0.1f); // arms c
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"t.a", "t.c"}));
}

TEST(SchedulerTimers, NewTargetScheduledDuringTheStepIsArmedInTheSamePass)
{
    Scheduler s;
    std::vector<std::string> log;
    Target first(&log, "first");
    Target second(&log, "second");
    // The new target is placed behind the one being run, so the same pass still reaches it. If it
    // were left for the next update, it would only arm there and the log would lack "second.a".
    first.onA = [&] { s.schedule(A, &second, 0.0f, false); };
    // Repeat 0 matters: a timer that kept firing would run its hook in each update and re-arm the
    // second target just before its visit, so that target would never fire.
    s.schedule(A, &first, 0.0f, 0, 0.0f, false); // fires once
    s.update(0.1f);                              // arms first
    s.update(0.1f);                              // first fires; second is visited and armed
    s.update(0.1f);                              // second fires
    EXPECT_EQ(log, (std::vector<std::string>{"first.a", "second.a"}));
    s.unscheduleAllForTarget(&second);
}

TEST(SchedulerTimers, TargetsRunInOrderOfFirstScheduling)
{
    Scheduler s;
    std::vector<std::string> log;
    Target x(&log, "x"), y(&log, "y"), z(&log, "z");
    s.schedule(A, &y, 0.0f, false);
    s.schedule(A, &x, 0.0f, false);
    s.schedule(A, &z, 0.0f, false);
    // This joins the record y already has, so y.b runs right after y.a and before z.a, although z
    // was scheduled earlier.
    s.schedule(B, &y, 0.0f, false);
    s.unscheduleAllForTarget(&x);
    s.schedule(A, &x, 0.0f, false); // re-added: now last
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"y.a", "y.b", "z.a", "x.a"}));
}

TEST(SchedulerTimers, TimersRunAfterUpdates)
{
    Scheduler s;
    std::vector<std::string> log;
    Target t(&log);
    s.schedule(A, &t, 0.0f, false);
    // Scheduled after the timer and with a positive priority, the update still comes first,
    // because the whole per-frame walk precedes the timers.
    s.scheduleUpdate(&t, 5, false);
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"t.update", "t.update", "t.a"}));
}

// ---------------------------------------------------------------- pause

TEST(SchedulerPause, PausedTargetsFreezeTheirTime)
{
    Scheduler s;
    std::vector<std::string> log;
    Target t(&log);
    Target other(&log, "other");
    s.schedule(A, &t, 1.0f, false);
    s.scheduleUpdate(&t, 0, false);
    s.scheduleUpdate(&other, 0, false);
    s.update(0.0f); // arms
    // The pause begins with 0.6 of the 1.0 interval elapsed. The 10 seconds stepped while paused
    // do not count, so 0.3 more makes 0.9 and the last 0.1 completes the interval.
    s.update(0.6f);
    s.pauseTarget(&t);
    log.clear();
    s.update(5.0f);
    s.update(5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"other.update", "other.update"}));
    s.resumeTarget(&t);
    log.clear();
    s.update(0.3f); // 0.9 elapsed in all
    EXPECT_EQ(log, (std::vector<std::string>{"t.update", "other.update"}));
    log.clear();
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"t.update", "other.update", "t.a"}));
}

TEST(SchedulerPause, StartsPausedWhenAsked)
{
    Scheduler s;
    std::vector<std::string> log;
    Target t(&log);
    s.schedule(A, &t, 0.0f, true);
    s.scheduleUpdate(&t, 0, true);
    s.pauseTarget(nullptr);
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_TRUE(log.empty());
    // The two updates made while paused did not arm the timer. It arms in the first update after
    // this call and fires in the second, while the per-frame update runs in both.
    s.resumeTarget(&t);
    s.update(0.1f); // the timer arms now
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"t.update", "t.update", "t.a"}));
}

// ---------------------------------------------------------------- main-thread queue

TEST(SchedulerQueue, FunctionsRunAtTheEndOfUpdateInOrder)
{
    Scheduler s;
    std::vector<std::string> log;
    Target t(&log);
    s.scheduleUpdate(&t, 0, false);
    // Queued before update() is called, yet logged after "t.update", since the queue has its turn
    // after the per-frame callbacks.
    s.performFunctionInEngineThread([&] { log.push_back("first"); });
    s.performFunctionInEngineThread([&] {
        log.push_back("second");
        // Queued while the queue runs: waits for the next update.
        s.performFunctionInEngineThread([&] { log.push_back("later"); });
    });
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"t.update", "first", "second"}));
    s.update(0.1f);
    EXPECT_EQ(log.back(), "later");
}

TEST(SchedulerQueue, ManyThreadsPushWhileTheMainThreadUpdates)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    Scheduler s;
    // Holds the number expected next from each thread. Order is checked within one thread only,
    // because pushes from different threads may interleave in any way.
    std::vector<int> next(kThreads, 0); // touched only on the main thread
    int outOfOrder = 0;
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. The
        // inner lambda copies t and i for the same reason: it runs later, on the thread that calls
        // update().
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                s.performFunctionInEngineThread([&, t, i] {
                    if (next[t] != i) ++outOfOrder;
                    next[t] = i + 1;
                    // Relaxed order is enough, as the counter is raised inside update() and read
                    // on that same thread.
                    ran.fetch_add(1, std::memory_order_relaxed);
                });
            }
        });
    }
    // Updating while the threads still push makes the two sides of the queue overlap. The loop
    // ends after 4 x 500 = 2000 functions, so a lost function shows as a test that does not
    // finish.
    while (ran.load() < kThreads * kPerThread) {
        s.update(0.016f);
        std::this_thread::yield();
    }
    for (auto& thread : threads)
        thread.join();
    // With all threads joined, this update would push the count past 2000 if a function were still
    // queued.
    s.update(0.016f);
    EXPECT_EQ(ran.load(), kThreads * kPerThread);
    EXPECT_EQ(outOfOrder, 0);
}

TEST(SchedulerQueue, DestructionDiscardsQueuedFunctions)
{
    bool ran = false;
    {
        Scheduler s;
        // No update follows, so the function is still waiting when the scheduler is destroyed at
        // the end of the block; the flag would turn true if the destructor ran it.
        s.performFunctionInEngineThread([&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}
