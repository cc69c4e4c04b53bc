// EventTouch: touches that began, moved, ended or were cancelled together.
//
//     EventTouch event;
//     event.setEventCode(EventTouch::EventCode::BEGAN);
//     event.setTouches(newTouches);   // at most MAX_TOUCHES, not owned
//     dispatcher->dispatchEvent(&event);
#pragma once

#include <vector>

#include "tern/base/Event.h"

namespace tern {

class Touch;

class EventTouch : public Event {
public:
    // The number of touch slots of the platform view.
    static constexpr int MAX_TOUCHES = 15;

    // What happened to the touches.
    enum class EventCode {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    // A touch event with room for MAX_TOUCHES; the producer sets the code.
    EventTouch() : Event(Type::TOUCH) { _touches.reserve(MAX_TOUCHES); }

    // What happened.
    EventCode getEventCode() const { return _eventCode; }
    // Sets what happened.
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }
    // The touches (not owned).
    const std::vector<Touch*>& getTouches() const { return _touches; }
    // Replaces the touches (not owned).
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace tern
