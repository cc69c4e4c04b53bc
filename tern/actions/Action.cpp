/*
 * Supplies the neutral behaviour that concrete actions override, and Speed, which forwards to an
 * inner action with scaled time. The base only tracks its target and counts as done at once. Speed
 * owns a reference to its inner action, starts and stops it together with itself, and takes its
 * finished state from it.
 */
#include "tern/actions/Action.h"

#include <cstdio>
#include <new>

#include "tern/actions/ActionInterval.h"
#include "tern/base/Log.h"

namespace tern {

Action::Action() = default;

Action::~Action() = default;

std::string Action::description() const
{
    char buffer[64];
    // The text before the tag takes 16 characters and a 32-bit int at most 11, so the result fits
    // the buffer.
    std::snprintf(buffer, sizeof(buffer), "<Action | Tag = %d", _tag);
    return buffer;
}

Action* Action::clone() const { return nullptr; }

Action* Action::reverse() const { return nullptr; }

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target) { _originalTarget = _target = target; }

// Leaves _originalTarget alone, so the node can still be looked up after the stop.
void Action::stop() { _target = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

// Speed

Speed* Speed::create(ActionInterval* action, float speed)
{
    auto* result = new (std::nothrow) Speed();
    if (result && result->initWithAction(action, speed)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

Speed::~Speed() { safeRelease(_innerAction); }

bool Speed::initWithAction(ActionInterval* action, float speed)
{
    if (action == nullptr) {
        log("Speed::initWithAction error: action is nullptr!");
        return false;
    }
    action->retain();
    _innerAction = action;
    _speed = speed;
    return true;
}

void Speed::setInnerAction(ActionInterval* action)
{
    if (_innerAction != action) {
        // The new action is retained before the old one is released, so it survives even if the
        // old one held the last reference to it. It is not started here.
        safeRetain(action);
        safeRelease(_innerAction);
        _innerAction = action;
    }
}

// If the inner action cannot be cloned, create receives null, logs and returns null.
Speed* Speed::clone() const { return _innerAction ? Speed::create(_innerAction->clone(), _speed) : nullptr; }

Speed* Speed::reverse() const { return _innerAction ? Speed::create(_innerAction->reverse(), _speed) : nullptr; }

void Speed::startWithTarget(Node* target)
{
    if (target && _innerAction) {
        Action::startWithTarget(target);
        _innerAction->startWithTarget(target);
    } else {
        log("Speed::startWithTarget error: target(%p) or _innerAction(%p) is nullptr!", static_cast<void*>(target),
            static_cast<void*>(_innerAction));
    }
}

void Speed::stop()
{
    if (_innerAction) _innerAction->stop();
    Action::stop();
}

// With a factor of 2, a frame of 0.016 s advances the inner action by 0.032 s; the inner action
// must be set.
void Speed::step(float dt) { _innerAction->step(dt * _speed); }

bool Speed::isDone() const { return _innerAction->isDone(); }

} // namespace tern
