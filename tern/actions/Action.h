// Action: a time-based change applied to one node.
//
//     auto* move = MoveBy::create(1.0f, Vec2(100, 0));
//     node->runAction(Sequence::create(move, DelayTime::create(0.5f), nullptr));
//
// The ActionManager starts an action on its target, steps it once per frame
// and stops it when it reports done. Actions never retain their targets.
// This file holds the base, the finite-duration layer and Speed.
#pragma once

#include <cstdint>
#include <string>

#include "tern/base/Clonable.h"
#include "tern/base/Ref.h"

namespace tern {

class Node;
class ActionInterval;

class Action : public Ref, public Clonable {
public:
    // Tag of an action that has none.
    static const int INVALID_TAG = -1;

    ~Action() override;

    // "<Action | Tag = %d" with the tag.
    virtual std::string description() const;
    // A fresh, unstarted copy; null for the base.
    Action* clone() const override;
    // A fresh action playing the change backwards; null where there is none.
    virtual Action* reverse() const;
    // Whether the action has finished.
    virtual bool isDone() const;
    // Binds the action to a node and resets its timing.
    virtual void startWithTarget(Node* target);
    // Unbinds the action from its node.
    virtual void stop();
    // Advances by the frame's delta time (seconds).
    virtual void step(float dt);
    // Applies the change at a time fraction, normally in [0, 1].
    virtual void update(float time);

    // The node being driven, or null.
    Node* getTarget() const { return _target; }
    // Sets the node being driven (not retained).
    void setTarget(Node* target) { _target = target; }
    // The node the action was last started on (kept after stop).
    Node* getOriginalTarget() const { return _originalTarget; }
    // Sets the original target (not retained).
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
    // The tag, INVALID_TAG when none.
    int getTag() const { return _tag; }
    // Sets the tag.
    void setTag(int tag) { _tag = tag; }
    // The caller's flag bits, used by removal by flags.
    unsigned int getFlags() const { return _flags; }
    // Sets the flag bits.
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action();

    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    // The duration in seconds.
    float getDuration() const { return _duration; }
    // Sets the duration in seconds.
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

// Runs an inner interval action faster or slower.
class Speed : public Action {
public:
    // A Speed over the action; null (with a log line) when the action is null.
    static Speed* create(ActionInterval* action, float speed);

    ~Speed() override;

    // The time factor.
    float getSpeed() const { return _speed; }
    // Sets the time factor.
    void setSpeed(float speed) { _speed = speed; }
    // The inner action.
    ActionInterval* getInnerAction() const { return _innerAction; }
    // Replaces the inner action (retained).
    void setInnerAction(ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

    // Stores the action (retained) and the factor; false for a null action.
    bool initWithAction(ActionInterval* action, float speed);

public:
    Speed() = default;

protected:
    float _speed = 0.0f;
    ActionInterval* _innerAction = nullptr;
};

} // namespace tern
