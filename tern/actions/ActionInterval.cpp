/*
 * Turns frame times into a fraction from 0 to 1 and lets composite actions share it out among
 * their children. step accumulates time and calls update; Sequence and Spawn rescale or forward
 * that fraction, so their children are updated but not stepped, while RepeatForever steps its
 * inner action directly. Composites retain their children, and a list of more than two actions
 * becomes nested pairs, so a failure to build one pair travels outwards as null.
 */
#include "tern/actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "tern/actions/ActionCreate.h"
#include "tern/actions/ActionInstant.h"
#include "tern/base/Log.h"

namespace tern {

namespace {

// Durations this close to zero become this value, so that t = elapsed / duration stays finite.
constexpr float MIN_DURATION = 0.000001f;

// Folds a null-terminated list of actions into nested pairs, left to right;
// a single action is paired with an ExtraAction.
template <typename T> T* createPairChain(FiniteTimeAction* action1, va_list args)
{
    if (action1 == nullptr) return nullptr;
    FiniteTimeAction* prev = action1;
    bool oneAction = true;
    while (true) {
        // The list must end with a null pointer, since nothing else tells va_arg where to stop.
        FiniteTimeAction* now = va_arg(args, FiniteTimeAction*);
        if (now == nullptr) break;
        // A, B, C becomes T(T(A, B), C). If a pairing fails, its null goes into the next one,
        // which refuses it, so the caller gets null.
        prev = T::createWithTwoActions(prev, now);
        oneAction = false;
    }
    if (oneAction) prev = T::createWithTwoActions(prev, ExtraAction::create());
    // The cast holds because prev has been replaced by a result of T::createWithTwoActions on
    // every path to here, even for a single action.
    return static_cast<T*>(prev);
}

} // namespace

// ActionInterval

bool ActionInterval::initWithDuration(float d)
{
    _duration = std::fabs(d) <= MIN_DURATION ? MIN_DURATION : d;
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const { return _done; }

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt)
{
    if (_firstTick) {
        // The first frame's dt is not counted.
        _firstTick = false;
        // Starting at MIN_DURATION instead of 0 lets an action of that minimal length reach t = 1
        // and finish in its first step; a one-second action starts at t = 0.000001.
        _elapsed = MIN_DURATION;
    } else {
        _elapsed += dt;
    }

    float t = _elapsed / _duration;
    // NaN fails both range comparisons below, so it needs its own test to end up as a finished
    // action.
    if (std::isnan(t)) {
        t = 1.0f;
    } else if (t < 0.0f) {
        t = 0.0f;
    } else if (t > 1.0f) {
        t = 1.0f;
    }
    update(t);
    // Uses the unclamped elapsed time: at 1.05 s of a one-second action, update saw 1 while
    // _elapsed keeps the extra 0.05, which RepeatForever reads.
    _done = _elapsed >= _duration;
}

// Sequence

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo)
{
    return createAction<Sequence>([&](Sequence* s) { return s->initWithTwoActions(actionOne, actionTwo); });
}

Sequence* Sequence::create(FiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    Sequence* result = createWithVariableList(action1, args);
    va_end(args);
    return result;
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* action1, va_list args)
{
    return createPairChain<Sequence>(action1, args);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo)
{
    if (actionOne == nullptr || actionTwo == nullptr) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    // Set before the retains and after the null check, so a refused pair leaves no references
    // behind. Two instant actions give a total of 0, which initWithDuration raises to
    // MIN_DURATION.
    initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    actionOne->retain();
    actionTwo->retain();
    _actions[0] = actionOne;
    _actions[1] = actionTwo;
    return true;
}

Sequence::~Sequence()
{
    safeRelease(_actions[0]);
    safeRelease(_actions[1]);
}

Sequence* Sequence::clone() const
{
    if (_actions[0] && _actions[1]) return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
    return nullptr;
}

Sequence* Sequence::reverse() const
{
    // Playing backwards needs both the order swapped and each part reversed: A, B becomes reversed
    // B, reversed A. A part without a reverse makes the whole result null.
    if (_actions[0] && _actions[1]) return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
    return nullptr;
}

void Sequence::startWithTarget(Node* target)
{
    if (target == nullptr) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (_actions[0] == nullptr || _actions[1] == nullptr) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    if (_duration > FLT_EPSILON) {
        const float first = _actions[0]->getDuration();
        // The fraction at which the second action takes over: lengths of 1 s and 3 s give 0.25. An
        // instant first action gives 0, so the first update goes straight to the second branch,
        // which runs the skipped action through.
        _split = first > FLT_EPSILON ? first / _duration : 0.0f;
    }
    ActionInterval::startWithTarget(target);
    // -1 means that neither child has been started; update starts each one when its share of the
    // time begins.
    _last = -1;
}

void Sequence::stop()
{
    // Only the child in progress needs stopping, because update stops the other one as it hands
    // over.
    if (_last != -1 && _actions[_last]) _actions[_last]->stop();
    ActionInterval::stop();
}

bool Sequence::isDone() const
{
    // A trailing instant action must have run before the sequence counts as done.
    if (dynamic_cast<ActionInstant*>(_actions[1])) return _done && _actions[1]->isDone();
    return _done;
}

void Sequence::update(float t)
{
    int found;
    float localTime;
    if (t < _split) {
        found = 0;
        localTime = _split != 0.0f ? t / _split : 1.0f;
    } else {
        found = 1;
        // A split of 1 means the second action takes no time, and the division would be by zero.
        localTime = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    }

    if (found == 1) {
        if (_last == -1) {
            // The first action was skipped over: run it through in one go.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The last frame before the split usually fell short of the end, so the first action
            // is brought to exactly 1 before it stops.
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    } else if (_last == 1) {
        // Time ran backwards across the split.
        _actions[1]->update(0.0f);
        _actions[1]->stop();
    }

    // An instant action in this place runs only once.
    if (found == _last && _actions[found]->isDone()) return;

    // Starting only on a change of child keeps the running one from being reset every frame.
    if (found != _last) _actions[found]->startWithTarget(_target);
    _actions[found]->update(localTime);
    _last = found;
}

// Spawn

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2)
{
    return createAction<Spawn>([&](Spawn* s) { return s->initWithTwoActions(action1, action2); });
}

Spawn* Spawn::create(FiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    Spawn* result = createWithVariableList(action1, args);
    va_end(args);
    return result;
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* action1, va_list args)
{
    return createPairChain<Spawn>(action1, args);
}

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2)
{
    if (action1 == nullptr || action2 == nullptr) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();
    // The longer child sets the length. The shorter one is padded with a delay so that both can
    // take the same fraction: for 1 s and 3 s, the first becomes a sequence with a 2 s delay,
    // which ends its own part at one third.
    initWithDuration(std::max(d1, d2));

    _one = action1;
    _two = action2;
    if (d1 > d2) {
        _two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        _one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    }
    if (_one == nullptr || _two == nullptr) {
        // Nothing has been retained yet, so the pointers are cleared to keep the destructor from
        // releasing references this object does not hold.
        _one = _two = nullptr;
        return false;
    }
    _one->retain();
    _two->retain();
    return true;
}

Spawn::~Spawn()
{
    safeRelease(_one);
    safeRelease(_two);
}

Spawn* Spawn::clone() const
{
    if (_one && _two) return createWithTwoActions(_one->clone(), _two->clone());
    return nullptr;
}

Spawn* Spawn::reverse() const
{
    // Works on the padded children, so the delay moves to the front: a 1 s action inside a 3 s
    // spawn plays reversed during the last second, as a true mirror image requires.
    if (_one && _two) return createWithTwoActions(_one->reverse(), _two->reverse());
    return nullptr;
}

void Spawn::startWithTarget(Node* target)
{
    if (target == nullptr) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (_one == nullptr || _two == nullptr) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    // Both children start at once, unlike in Sequence, where the second waits for its turn.
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    if (_one) _one->stop();
    if (_two) _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float time)
{
    if (_one) _one->update(time);
    if (_two) _two->update(time);
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return createAction<RepeatForever>([&](RepeatForever* r) { return r->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action)
{
    if (action == nullptr) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    action->retain();
    _innerAction = action;
    return true;
}

RepeatForever::~RepeatForever() { safeRelease(_innerAction); }

void RepeatForever::setInnerAction(ActionInterval* action)
{
    if (_innerAction != action) {
        safeRetain(action);
        safeRelease(_innerAction);
        _innerAction = action;
    }
}

RepeatForever* RepeatForever::clone() const
{
    return _innerAction ? RepeatForever::create(_innerAction->clone()) : nullptr;
}

RepeatForever* RepeatForever::reverse() const
{
    return _innerAction ? RepeatForever::create(_innerAction->reverse()) : nullptr;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

// Replaces the timing of ActionInterval entirely: the inner action keeps the time, and this
// object's own elapsed time and duration are not consulted.
void RepeatForever::step(float dt)
{
    _innerAction->step(dt);
    const float duration = _innerAction->getDuration();
    if (_innerAction->isDone() && duration > 0.0f) {
        // Carry the overshoot of this frame into the next run.
        float diff = _innerAction->getElapsed() - duration;
        // An overshoot longer than a whole run is cut to its remainder: 2.3 s over a one-second
        // action leaves 0.3 s, and the full runs in between are not played.
        if (diff > duration) diff = std::fmod(diff, duration);
        // diff had to be computed before this call, which resets the elapsed time.
        _innerAction->startWithTarget(_target);
        // The first step after a start ignores its dt, so an empty step uses it up and the next
        // one really counts diff.
        _innerAction->step(0.0f);
        _innerAction->step(diff);
    }
}

// Never finishes by itself, so it runs until something stops it.
bool RepeatForever::isDone() const { return false; }

// DelayTime

DelayTime* DelayTime::create(float d)
{
    return createAction<DelayTime>([&](DelayTime* a) { return a->initWithDuration(d); });
}

// Nothing to apply: the wait comes from the duration alone, which the inherited step counts down.
void DelayTime::update(float) {}

DelayTime* DelayTime::reverse() const { return DelayTime::create(_duration); }

DelayTime* DelayTime::clone() const { return DelayTime::create(_duration); }

// ExtraAction

ExtraAction* ExtraAction::create()
{
    return createAction<ExtraAction>([](ExtraAction*) { return true; });
}

ExtraAction* ExtraAction::clone() const { return ExtraAction::create(); }

ExtraAction* ExtraAction::reverse() const { return ExtraAction::create(); }

void ExtraAction::update(float) {}

// Does nothing on purpose: this action is the filler that lets createPairChain build a pair from a
// single action.
void ExtraAction::step(float) {}

} // namespace tern
