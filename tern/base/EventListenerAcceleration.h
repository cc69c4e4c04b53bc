// EventListenerAcceleration: receives accelerometer samples.
//
//     auto* listener = EventListenerAcceleration::create([](Acceleration* acc, Event*) {
//         tilt = acc->x;
//     });
//     dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
#pragma once

#include <functional>

#include "tern/base/EventAcceleration.h"
#include "tern/base/EventListener.h"

namespace tern {

class EventListenerAcceleration : public EventListener {
public:
    static const ListenerID LISTENER_ID; // "__tn_acceleration"

    using AccelerationCallback = std::function<void(Acceleration*, Event*)>;

    // A new listener calling callback with each sample, autoreleased; null on failure.
    static EventListenerAcceleration* create(const AccelerationCallback& callback);

    EventListenerAcceleration() = default;
    // Kind ACCELERATION, its id, the callback and the event callback that calls it. True.
    bool init(const AccelerationCallback& callback);

    // True when the callback is set.
    bool checkAvailable() override;
    // A copy with the same callback.
    EventListenerAcceleration* clone() override;

    AccelerationCallback onAccelerationEvent;
};

} // namespace tern
