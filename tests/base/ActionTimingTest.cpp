// Timing and composition of actions: interval steps, sequences, spawns,
// repetition, speed and the failure paths of the composites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tern/actions/ActionInstant.h"
#include "tern/actions/ActionInterval.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Log.h"

using namespace tern;

namespace {

// Actions only carry their target, so any non-null address serves as one.
int targetStorage;
Node* const kTarget = reinterpret_cast<Node*>(&targetStorage);

using Trace = std::vector<std::string>;

// Six decimals are enough to show the 0.000001 of a first tick, which the expected strings depend
// on. Smaller float rounding errors disappear in the formatting.
std::string fmt(const char* name, const char* what, float t)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%s:%s %.6f", name, what, t);
    return buffer;
}

// An interval action that records its lifecycle calls.
class IntervalProbe : public ActionInterval {
public:
    // The probe keeps only the pointers it is given, so the name must be a literal or live as
    // long, and the trace must outlive the probe. The autorelease hands ownership to the current
    // pool, so tests never delete a probe.
    static IntervalProbe* create(const char* name, float d, Trace* trace)
    {
        auto* p = new IntervalProbe();
        p->initWithDuration(d);
        p->_name = name;
        p->_trace = trace;
        p->autorelease();
        return p;
    }
    void startWithTarget(Node* target) override
    {
        ActionInterval::startWithTarget(target);
        _trace->push_back(std::string(_name) + ":start");
    }
    void stop() override
    {
        _trace->push_back(std::string(_name) + ":stop");
        ActionInterval::stop();
    }
    void update(float t) override { _trace->push_back(fmt(_name, "update", t)); }
    // The copy writes to the same trace under the same name, so its entries can't be told apart
    // from those of the source.
    IntervalProbe* clone() const override { return create(_name, _duration, _trace); }
    // No reverse: composites over it cannot be reversed.

private:
    const char* _name = "";
    Trace* _trace = nullptr;
};

// An instant action that records its lifecycle calls.
class InstantProbe : public ActionInstant {
public:
    static InstantProbe* create(const char* name, Trace* trace)
    {
        auto* p = new InstantProbe();
        p->_name = name;
        p->_trace = trace;
        p->autorelease();
        return p;
    }
    void startWithTarget(Node* target) override
    {
        ActionInstant::startWithTarget(target);
        _trace->push_back(std::string(_name) + ":start");
    }
    void stop() override
    {
        _trace->push_back(std::string(_name) + ":stop");
        ActionInstant::stop();
    }
    void update(float t) override
    {
        ActionInstant::update(t);
        _trace->push_back(fmt(_name, "update", t));
    }

private:
    const char* _name = "";
    Trace* _trace = nullptr;
};

std::vector<std::string>* capturedLines = nullptr;
// The log sink is a plain function without a context argument, so the destination goes through the
// global pointer. While that is null, lines are dropped. Trailing newlines are stripped so that
// expected texts can be written without them.
void captureLine(const char* line)
{
    if (!capturedLines) return;
    std::string text(line);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    capturedLines->push_back(text);
}

class ActionTiming : public testing::Test {
protected:
    // Clearing the pool here releases the autoreleased actions of the finished test while the
    // trace they point to still exists, since members are destroyed only after TearDown.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
    Trace trace;
};

} // namespace

// The first step sets elapsed time to 0.000001 whatever its dt, and later steps add theirs. With
// duration 1, three steps of 0.5 give 0.000001, 0.500001 and 1.000001, the last clamped to 1. With
// duration -2, 0.000001 / -2 is below zero and is clamped to 0, yet the elapsed time already
// exceeds the duration, so the action is done.
TEST_F(ActionTiming, IntervalStepsIgnoreTheFirstDtAndClampToOne)
{
    struct Case {
        float duration;
        std::vector<float> dts;
        std::vector<std::string> expected;
        std::vector<bool> doneAfter;
    };
    const std::vector<Case> cases = {
        {1.0f,
         {0.5f, 0.5f, 0.5f},
         {"a:update 0.000001", "a:update 0.500001", "a:update 1.000000"},
         {false, false, true}},
        // A zero duration becomes the floor value and finishes on its first step.
        {0.0f, {0.3f}, {"a:update 1.000000"}, {true}},
        // A clearly negative duration gives update(0) once and is done at once.
        {-2.0f, {0.3f}, {"a:update 0.000000"}, {true}},
    };
    for (const Case& c : cases) {
        trace.clear();
        auto* a = IntervalProbe::create("a", c.duration, &trace);
        a->startWithTarget(kTarget);
        // Drops the "a:start" entry, so the expected lists hold updates only.
        trace.clear();
        for (size_t i = 0; i < c.dts.size(); ++i) {
            a->step(c.dts[i]);
            EXPECT_EQ(a->isDone(), c.doneAfter[i]) << "duration " << c.duration << " step " << i;
        }
        EXPECT_EQ(trace, c.expected) << "duration " << c.duration;
    }
    EXPECT_FLOAT_EQ(DelayTime::create(0.0f)->getDuration(), 0.000001f);
}

// The instant action takes no time, so the split lies at 0 and even the first tick of 0.000001 is
// past it. The instant action is therefore started, updated to 1 and stopped before the interval
// action starts and receives the same tick.
TEST_F(ActionTiming, SequenceOfInstantThenIntervalRunsBothInTheFirstStep)
{
    auto* seq = Sequence::create(InstantProbe::create("i", &trace), IntervalProbe::create("b", 1.0f, &trace), nullptr);
    seq->startWithTarget(kTarget);
    seq->step(0.1f);
    EXPECT_EQ(trace, (Trace{"i:start", "i:update 1.000000", "i:stop", "b:start", "b:update 0.000001"}));
}

// Here the split lies at 1 / 1 = 1, so the instant action waits until progress reaches exactly 1.
// The steps bring elapsed time to 0.000001, 0.500001 and 1.100001, and clamping the last to 1
// triggers the switch. No "i:stop" is expected, because the last action is stopped only when the
// sequence itself is.
TEST_F(ActionTiming, SequenceEndingInInstantRunsItOnceWhenTimeReachesOne)
{
    auto* instant = InstantProbe::create("i", &trace);
    auto* seq = Sequence::createWithTwoActions(IntervalProbe::create("a", 1.0f, &trace), instant);
    seq->startWithTarget(kTarget);
    seq->step(0.0f);
    seq->step(0.5f);
    EXPECT_FALSE(seq->isDone());
    seq->step(0.6f);
    EXPECT_TRUE(seq->isDone());
    EXPECT_EQ(trace,
              (Trace{"a:start", "a:update 0.000001", "a:update 0.500001", "a:update 1.000000", "a:stop", "i:start",
                     "i:update 1.000000"}));
    // Stepping on (as a repeat would) does not run the instant action again.
    seq->update(1.0f);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "i:update 1.000000"), 1);
}

TEST_F(ActionTiming, SequenceCrossesItsSplitInOneLongStep)
{
    auto* seq =
        Sequence::create(IntervalProbe::create("a", 1.0f, &trace), IntervalProbe::create("b", 1.0f, &trace), nullptr);
    seq->startWithTarget(kTarget);
    EXPECT_FLOAT_EQ(seq->getDuration(), 2.0f);
    seq->step(0.0f);
    trace.clear();
    seq->step(1.5f); // elapsed 1.500001 of 2: past the split at 0.5
    // The first action never saw an update between 0.000001 and 1, so the sequence has to complete
    // and stop it before starting the second. Overall progress is 1.500001 / 2 = 0.75, which the
    // second half maps to (0.75 - 0.5) / 0.5 = 0.5.
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0], "a:update 1.000000");
    EXPECT_EQ(trace[1], "a:stop");
    EXPECT_EQ(trace[2], "b:start");
    // Comparing 14 characters covers three decimals and leaves out the digits that float rounding
    // may change.
    EXPECT_EQ(trace[3].substr(0, 14), "b:update 0.500");

    // Stopping the sequence stops the running sub-action.
    trace.clear();
    seq->stop();
    EXPECT_EQ(trace, (Trace{"b:stop"}));
    // Stopping clears the current target but keeps the original one.
    EXPECT_EQ(seq->getTarget(), nullptr);
    EXPECT_EQ(seq->getOriginalTarget(), kTarget);
}

// A single action keeps its own duration when wrapped in a sequence or a spawn, while an empty
// argument list gives null instead of an empty sequence.
TEST_F(ActionTiming, SequenceAndSpawnCreationRules)
{
    auto* single = Sequence::create(IntervalProbe::create("a", 1.5f, &trace), nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_FLOAT_EQ(single->getDuration(), 1.5f);
    EXPECT_EQ(Sequence::create(nullptr), nullptr);

    // Spawn pads the shorter action with a delay and lasts as long as the longer.
    auto* spawn =
        Spawn::create(IntervalProbe::create("a", 1.0f, &trace), IntervalProbe::create("b", 3.0f, &trace), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);
    spawn->startWithTarget(kTarget);
    trace.clear();
    spawn->step(0.0f);
    spawn->step(1.5f); // t = 0.5: the 1 s action (a third of the padded pair) is finished
    // The last entry belongs to the second action, so the spawn updates its first action before
    // its second within a step.
    EXPECT_EQ(trace.back().substr(0, 14), "b:update 0.500");
    // The padding delay isn't a probe and leaves no entries, so the end of the short action is
    // searched for instead of expected at a fixed place.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "a:update 1.000000"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "a:stop"), trace.end());

    EXPECT_FLOAT_EQ(Spawn::create(IntervalProbe::create("a", 2.0f, &trace), nullptr)->getDuration(), 2.0f);
}

// Each failing call adds one line to the captured list, so the order of the calls must match the
// expected list. The reversal fails because the probe has no reverse: the null it yields reaches
// the sequence's own check, which is why the first message appears again as the last.
TEST_F(ActionTiming, FailuresLogOneLineAndGiveNull)
{
    std::vector<std::string> lines;
    capturedLines = &lines;
    setLogSink(captureLine);

    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1.0f), nullptr), nullptr);
    EXPECT_EQ(Spawn::createWithTwoActions(nullptr, DelayTime::create(1.0f)), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Speed::create(nullptr, 2.0f), nullptr);
    // Reversing a sequence over an action without a reverse.
    EXPECT_EQ(Sequence::create(DelayTime::create(1.0f), IntervalProbe::create("a", 1.0f, &trace), nullptr)->reverse(),
              nullptr);

    // Both globals must be reset before the local list goes out of scope, or a later log line
    // would write through a dangling pointer. The checks above are EXPECTs, which don't return
    // early, so this point is reached even when one fails.
    setLogSink(nullptr);
    capturedLines = nullptr;
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "Sequence::initWithTwoActions error: action is nullptr!!",
                  "Spawn::initWithTwoActions error: action is nullptr!",
                  "RepeatForever::initWithAction error:action is nullptr!",
                  "Speed::initWithAction error: action is nullptr!",
                  "Sequence::initWithTwoActions error: action is nullptr!!",
              }));

    // A reversible sequence reverses in reverse order.
    auto* rev = Sequence::create(DelayTime::create(1.0f), DelayTime::create(2.0f), nullptr)->reverse();
    ASSERT_NE(rev, nullptr);
    EXPECT_FLOAT_EQ(rev->getDuration(), 3.0f);
}

// Before the big step the inner action stands at 0.200001 of 1. Adding 1.5 gives 1.700001, an
// overshoot of 0.700001. Adding 2.5 gives 2.700001, whose overshoot of 1.700001 spans another
// whole run, which is dropped. Both cases therefore leave the inner action at about 0.7.
TEST_F(ActionTiming, RepeatForeverCarriesTheOvershootIntoTheNextRun)
{
    for (float bigStep : {1.5f, 2.5f}) {
        auto* inner = DelayTime::create(1.0f);
        auto* repeat = RepeatForever::create(inner);
        repeat->startWithTarget(kTarget);
        repeat->step(0.0f); // first tick: 0.000001
        repeat->step(0.2f); // 0.200001
        repeat->step(bigStep);
        // The tolerance absorbs the extra 0.000001 a restarted run may add with its first tick.
        EXPECT_NEAR(inner->getElapsed(), 0.700001f, 1e-5f) << "step " << bigStep;
        EXPECT_FALSE(repeat->isDone());
    }
}

// The factor applies to each dt before the inner action sees it. The first tick is still ignored,
// so 0.25 and 0.5 at speed 2 add 0.5 + 1.0 = 1.5.
TEST_F(ActionTiming, SpeedScalesTheInnerStep)
{
    auto* inner = DelayTime::create(10.0f);
    auto* speed = Speed::create(inner, 2.0f);
    speed->startWithTarget(kTarget);
    speed->step(0.25f); // first tick
    speed->step(0.25f);
    speed->step(0.5f);
    EXPECT_NEAR(inner->getElapsed(), 0.000001f + 1.5f, 1e-5f);
    EXPECT_FALSE(speed->isDone());
    // Adds 9 to the inner time, giving about 10.5 of 10, and the wrapper reports done along with
    // its inner action.
    speed->step(4.5f);
    EXPECT_TRUE(speed->isDone());
}
