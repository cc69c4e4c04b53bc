/*
 * Finds the id under which an event is delivered and gives listeners their common starting state.
 */
#include "tern/base/EventListener.h"

#include "tern/base/EventCustom.h"
#include "tern/base/EventListenerAcceleration.h"
#include "tern/base/EventListenerKeyboard.h"

namespace tern {

const EventListener::ListenerID EventListener::MOUSE_ID = "__tn_mouse";
const EventListener::ListenerID EventListener::FOCUS_ID = "__tn_focus_event";
const EventListener::ListenerID EventListener::CONTROLLER_ID = "__tn_controller";

// The event must not be null. Custom events share no id: the event's own name is the id, so they
// match listeners by name.
EventListener::ListenerID EventListener::getListenerIDForEvent(const Event* event)
{
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return MOUSE_ID;
    case Event::Type::FOCUS:
        return FOCUS_ID;
    case Event::Type::GAME_CONTROLLER:
        return CONTROLLER_ID;
    case Event::Type::CUSTOM:
        // The cast relies on type CUSTOM being used for EventCustom objects only.
        return static_cast<const EventCustom*>(event)->getEventName();
    default:
        return ListenerID(); // touch events go to the two touch ids
    }
}

// Leaves _fixedPriority and _node alone; they keep their defaults until a setter changes them.
bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback)
{
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = false;
    _isEnabled = true;
    return true;
}

} // namespace tern
