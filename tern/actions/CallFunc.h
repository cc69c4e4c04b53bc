// CallFunc and CallFuncN: instant actions that call a function.
//
//     node->runAction(Sequence::create(FadeOut::create(0.3f),
//                                      CallFunc::create([] { tern::log("faded"); }), nullptr));
//     node->runAction(CallFuncN::create([](Node* n) { n->removeFromParent(); }));
//
// The call happens in the first step after start, once per run.
#pragma once

#include <functional>

#include "tern/actions/ActionInstant.h"

namespace tern {

// A member operation of a Ref-derived target taking no argument.
using SEL_CallFunc = void (Ref::*)();
// A member operation of a Ref-derived target taking the action's node.
using SEL_CallFuncN = void (Ref::*)(Node*);

// Calls a function object (or a member operation of a retained target).
class CallFunc : public ActionInstant {
public:
    // A call of func; never fails.
    static CallFunc* create(const std::function<void()>& func);

    ~CallFunc() override;

    // Calls the member operation on the selector target, else the function when set.
    virtual void execute();

    // A copy calling the same thing.
    CallFunc* clone() const override;
    // A copy: a call has no direction.
    CallFunc* reverse() const override;
    // Marks the action done, then execute.
    void update(float t) override;

    // Stores the function.
    bool initWithFunction(const std::function<void()>& func);
    // Retains the selector target (releasing any previous one).
    bool initWithTarget(Ref* selectorTarget);

    // The retained selector target, or null.
    Ref* getTargetCallback() const { return _selectorTarget; }

public:
    CallFunc() = default;

protected:
    Ref* _selectorTarget = nullptr;
    SEL_CallFunc _callFunc = nullptr;
    std::function<void()> _function;
};

// Calls a function object with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    // A call of func with the target node; never fails.
    static CallFuncN* create(const std::function<void(Node*)>& func);

    // Calls the member operation with the node, else functionN when set.
    void execute() override;

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

    // Stores the function.
    bool initWithFunction(const std::function<void(Node*)>& func);

public:
    CallFuncN() = default;

protected:
    SEL_CallFuncN _callFuncN = nullptr;
    std::function<void(Node*)> _functionN;
};

} // namespace tern
