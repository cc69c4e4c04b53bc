// ActionInstant: an action that happens in one step.
//
//     class Hide : public ActionInstant {
//         void update(float t) override { ActionInstant::update(t); target->setVisible(false); }
//     };
//
// Its step calls update(1) whatever the delta time; update marks it done.
#pragma once

#include "tern/actions/Action.h"

namespace tern {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override;
    void step(float dt) override;
    void update(float time) override;
    void startWithTarget(Node* target) override;

protected:
    ActionInstant() = default;

    bool _done = false;
};

} // namespace tern
