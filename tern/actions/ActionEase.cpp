/*
 * Drives a wrapped action through update alone: the inherited step computes the time fraction,
 * update bends it and passes it on. Since the inner action is never stepped, its own elapsed time
 * plays no part, and the wrapper's copied duration decides when both end.
 */
#include "tern/actions/ActionEase.h"

#include "tern/actions/ActionCreate.h"
#include "tern/actions/TweenFunction.h"
#include "tern/base/Log.h"

namespace tern {

// ActionEase

ActionEase::~ActionEase() { safeRelease(_inner); }

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (action == nullptr) return false;
    ActionInterval::initWithDuration(action->getDuration());
    // Retaining before releasing keeps the action alive when the same one is passed in again.
    action->retain();
    safeRelease(_inner);
    _inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target)
{
    // Checked before the base call, so wrapper and inner action start together or not at all.
    if (target == nullptr || _inner == nullptr) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop()
{
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t)
{
    if (_inner) _inner->update(t);
}

ActionInterval* ActionEase::getInnerAction() { return _inner; }

// EaseRateAction

bool EaseRateAction::initWithAction(ActionInterval* action, float rate)
{
    if (!ActionEase::initWithAction(action)) return false;
    _rate = rate;
    return true;
}

// EaseIn

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    return createAction<EaseIn>([&](EaseIn* a) { return a->initWithAction(action, rate); });
}

EaseIn* EaseIn::clone() const { return _inner ? create(_inner->clone(), _rate) : nullptr; }

// The inverse power mirrors the curve: rate 2 maps 0.5 to 0.25, and the reverse's rate 0.5 maps
// 0.25 back to 0.5.
EaseIn* EaseIn::reverse() const { return _inner ? create(_inner->reverse(), 1.0f / _rate) : nullptr; }

void EaseIn::update(float t)
{
    if (_inner) _inner->update(tweenfunc::easeIn(t, _rate));
}

} // namespace tern
