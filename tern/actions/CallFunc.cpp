/*
 * Wraps a function object, or a member operation on a retained target, as an instant action. The
 * update runs the base class's update and then the virtual execute, which is how CallFuncN gets
 * its node-taking call in without an update of its own. The init methods fill the fields that
 * execute and clone read.
 */
#include "tern/actions/CallFunc.h"

#include <functional>

#include "tern/actions/ActionCreate.h"

namespace tern {

// CallFunc

CallFunc* CallFunc::create(const std::function<void()>& func)
{
    return createAction<CallFunc>([&](CallFunc* a) { return a->initWithFunction(func); });
}

CallFunc::~CallFunc() { safeRelease(_selectorTarget); }

bool CallFunc::initWithFunction(const std::function<void()>& func)
{
    _function = func;
    return true;
}

bool CallFunc::initWithTarget(Ref* selectorTarget)
{
    // Retained before the release, so passing the current target again cannot destroy it in
    // between.
    safeRetain(selectorTarget);
    safeRelease(_selectorTarget);
    _selectorTarget = selectorTarget;
    return true;
}

void CallFunc::execute()
{
    // A member operation takes precedence: when it is set without a target, nothing is called, not
    // even a stored function.
    if (_callFunc) {
        if (_selectorTarget) std::invoke(_callFunc, _selectorTarget);
    } else if (_function) {
        _function();
    }
}

CallFunc* CallFunc::clone() const
{
    return createAction<CallFunc>([&](CallFunc* a) {
        if (_selectorTarget) {
            a->initWithTarget(_selectorTarget);
            a->_callFunc = _callFunc;
        } else if (_function) {
            a->initWithFunction(_function);
        }
        return true;
    });
}

CallFunc* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float t)
{
    ActionInstant::update(t);
    execute();
}

// CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func)
{
    return createAction<CallFuncN>([&](CallFuncN* a) { return a->initWithFunction(func); });
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func)
{
    _functionN = func;
    return true;
}

void CallFuncN::execute()
{
    if (_callFuncN) {
        if (_selectorTarget) std::invoke(_callFuncN, _selectorTarget, _target);
    } else if (_functionN) {
        _functionN(_target);
    }
}

CallFuncN* CallFuncN::clone() const
{
    // The base's _callFunc and _function are not copied, as this class's execute reads only its
    // own pair.
    return createAction<CallFuncN>([&](CallFuncN* a) {
        if (_selectorTarget) {
            a->initWithTarget(_selectorTarget);
            a->_callFuncN = _callFuncN;
        } else if (_functionN) {
            a->initWithFunction(_functionN);
        }
        return true;
    });
}

CallFuncN* CallFuncN::reverse() const { return clone(); }

} // namespace tern
