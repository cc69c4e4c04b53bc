/*
 * Wraps a typed custom-event handler in the generic callback that the base class stores.
 */
#include "tern/base/EventListenerCustom.h"

#include "tern/base/EventCustom.h"

namespace tern {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const CustomCallback& callback)
{
    return createAutoreleased<EventListenerCustom>(eventName, callback);
}

bool EventListenerCustom::init(const ListenerID& listenerID, const CustomCallback& callback)
{
    onCustomEvent = callback;
    // Reads onCustomEvent through this at call time, so a handler replaced later takes effect. For
    // the same reason clone() goes through create(): a copied _onEvent would still call the old
    // listener.
    auto onEvent = [this](Event* event) {
        if (onCustomEvent) onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerID, onEvent);
}

bool EventListenerCustom::checkAvailable() { return _onEvent && onCustomEvent; }

EventListenerCustom* EventListenerCustom::clone() { return create(_listenerID, onCustomEvent); }

} // namespace tern
