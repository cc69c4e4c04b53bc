// ActionInterval: actions spread over a duration, and the actions that only
// compose or re-time others.
//
//     auto* blink = Sequence::create(fadeOut, fadeIn, nullptr);
//     node->runAction(RepeatForever::create(blink));
//     node->runAction(Spawn::create(moveBy, rotateBy, nullptr));
//
// An interval action's first step does not count its dt (elapsed starts at
// 0.000001); the step in which elapsed reaches the duration is update(1) and
// already reports done.
#pragma once

#include <cstdarg>

#include "tern/actions/Action.h"

namespace tern {

// An action whose change is spread over its duration.
class ActionInterval : public FiniteTimeAction {
public:
    // Seconds since the action started.
    float getElapsed() const { return _elapsed; }

    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

    // Sets the duration (at least 0.000001 in magnitude) and resets the timing.
    bool initWithDuration(float d);

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
    bool _done = false;
};

// Runs two actions one after the other.
class Sequence : public ActionInterval {
public:
    // A sequence of the null-terminated list of actions; null when the first is null.
    static Sequence* create(FiniteTimeAction* action1, ...);
    // The same over a va_list that continues after action1.
    static Sequence* createWithVariableList(FiniteTimeAction* action1, va_list args);
    // A sequence of exactly two actions; null (with a log line) when either is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    ~Sequence() override;

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void update(float t) override;

    // Stores both actions (retained); false when either is null.
    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

public:
    Sequence() = default;

protected:
    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0.0f;
    int _last = 0;
};

// Runs two actions side by side; the shorter one is padded with a delay.
class Spawn : public ActionInterval {
public:
    // A spawn of the null-terminated list of actions; null when the first is null.
    static Spawn* create(FiniteTimeAction* action1, ...);
    // The same over a va_list that continues after action1.
    static Spawn* createWithVariableList(FiniteTimeAction* action1, va_list args);
    // A spawn of exactly two actions; null (with a log line) when either is null.
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    // Stores both actions (retained, the shorter one padded); false when either is null.
    bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

public:
    Spawn() = default;

protected:
    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

// Repeats an interval action until it is removed, carrying each overshoot over.
class RepeatForever : public ActionInterval {
public:
    // A repetition of the action; null (with a log line) when it is null.
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    // The repeated action.
    ActionInterval* getInnerAction() const { return _innerAction; }
    // Replaces the repeated action (retained).
    void setInnerAction(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

    // Stores the action (retained); false when it is null.
    bool initWithAction(ActionInterval* action);

public:
    RepeatForever() = default;

protected:
    ActionInterval* _innerAction = nullptr;
};

// Waits for its duration.
class DelayTime : public ActionInterval {
public:
    // A delay of d seconds (at least 0.000001).
    static DelayTime* create(float d);

    void update(float time) override;
    DelayTime* reverse() const override;
    DelayTime* clone() const override;

public:
    DelayTime() = default;

protected:
};

// A zero-length action that does nothing; pads one-action sequences and spawns.
class ExtraAction : public FiniteTimeAction {
public:
    // A new filler action.
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void update(float time) override;
    void step(float dt) override;
    bool isDone() const override { return true; }

public:
    ExtraAction() = default;

protected:
};

} // namespace tern
