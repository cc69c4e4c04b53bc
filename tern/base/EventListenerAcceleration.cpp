#include "tern/base/EventListenerAcceleration.h"

namespace tern {

const EventListener::ListenerID EventListenerAcceleration::LISTENER_ID = "__tn_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const AccelerationCallback& callback)
{
    return createAutoreleased<EventListenerAcceleration>(callback);
}

bool EventListenerAcceleration::init(const AccelerationCallback& callback)
{
    auto onEvent = [this](Event* event) {
        // An empty callback ignores the sample.
        if (onAccelerationEvent) onAccelerationEvent(static_cast<EventAcceleration*>(event)->getAcc(), event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, onEvent)) return false;
    onAccelerationEvent = callback;
    return true;
}

// Without a callback the listener would be accepted and then do nothing.
bool EventListenerAcceleration::checkAvailable() { return static_cast<bool>(onAccelerationEvent); }

EventListenerAcceleration* EventListenerAcceleration::clone() { return create(onAccelerationEvent); }

} // namespace tern
