// EventAcceleration: one accelerometer sample from the device layer.
//
//     Acceleration sample(0.0, -1.0, 0.0, timestamp);
//     EventAcceleration event(sample);   // keeps its own copy
//     dispatcher->dispatchEvent(&event);
#pragma once

#include "tern/base/Event.h"

namespace tern {

// An accelerometer sample, as the device layer delivers it.
class Acceleration : public Ref {
public:
    Acceleration() = default;
    // A sample of the given components and time.
    Acceleration(double x, double y, double z, double timestamp) : x(x), y(y), z(z), timestamp(timestamp) {}
    // Copies the four values (a new object with its own count and id).
    Acceleration(const Acceleration& other) : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp) {}
    // Copies the four values only.
    Acceleration& operator=(const Acceleration& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
        return *this;
    }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class EventAcceleration : public Event {
public:
    // An event holding a copy of the sample.
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

    // The event's own sample.
    Acceleration* getAcc() { return &_acc; }
    // The event's own sample.
    const Acceleration* getAcc() const { return &_acc; }

private:
    Acceleration _acc; // a member, never retained or released
};

} // namespace tern
