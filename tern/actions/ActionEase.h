// ActionEase, EaseRateAction and EaseIn: wrappers that bend an action's time.
//
//     auto* move = MoveBy::create(1.0f, Vec3(100, 0, 0));
//     node->runAction(EaseIn::create(move, 2.0f));   // starts slowly
//
// The wrapper steps its own time and only updates the inner action with the
// eased fraction; the inner action is never stepped.
#pragma once

#include "tern/actions/ActionInterval.h"

namespace tern {

// Base of the eases: drives an inner interval action with its own time.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    // Null: the base ease cannot be copied.
    ActionEase* clone() const override { return nullptr; }
    // Null: the base ease has no reverse.
    ActionEase* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void stop() override;
    // The inner action's update with t unchanged.
    void update(float t) override;

    // The wrapped action.
    virtual ActionInterval* getInnerAction();

    // Takes the inner action's duration and retains it; false when it is null.
    bool initWithAction(ActionInterval* action);

protected:
    ActionEase() = default;

    ActionInterval* _inner = nullptr;
};

// An ease with a rate parameter.
class EaseRateAction : public ActionEase {
public:
    // Sets the rate.
    void setRate(float rate) { _rate = rate; }
    // The rate.
    float getRate() const { return _rate; }

    // initWithAction plus the rate.
    bool initWithAction(ActionInterval* action, float rate);

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

// Eases in: the inner action sees t raised to rate.
class EaseIn : public EaseRateAction {
public:
    // An ease-in over the action; null when the action is null.
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    // EaseIn over the inner reverse with rate 1 / rate; null when the inner has no reverse.
    EaseIn* reverse() const override;
    void update(float t) override;

public:
    EaseIn() = default;
};

} // namespace tern
