// Event: the base of the records handed to the EventDispatcher.
//
// A producer makes an event, sets its fields and dispatches it; handlers may
// stop it from reaching further listeners.
//
//     EventCustom event("director_after_draw");
//     dispatcher->dispatchEvent(&event);
//     // in a handler: event->stopPropagation();
#pragma once

#include "tern/base/Ref.h"

namespace tern {

class Node;

class Event : public Ref {
public:
    // The kind of an event; fixed at construction.
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    // An event of the given kind, not stopped, without current target.
    explicit Event(Type type) : _type(type) {}

    // The kind of the event.
    Type getType() const { return _type; }
    // Stops delivery to the listeners that follow.
    void stopPropagation() { _isStopped = true; }
    // Whether delivery was stopped.
    bool isStopped() const { return _isStopped; }
    // The node whose listener is being called (null for listeners without one).
    Node* getCurrentTarget() const { return _currentTarget; }
    // Set by the dispatcher before each callback.
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr; // not owned
};

} // namespace tern
