/*
 * Completes in a single step and stays done until startWithTarget clears the flag for another run.
 */
#include "tern/actions/ActionInstant.h"

namespace tern {

bool ActionInstant::isDone() const { return _done; }

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) { update(1.0f); }

void ActionInstant::update(float) { _done = true; }

} // namespace tern
