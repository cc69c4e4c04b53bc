/*
 * Splits the single event callback of the base class into a pressed and a released handler, either
 * of which may be empty.
 */
#include "tern/base/EventListenerKeyboard.h"

namespace tern {

const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__tn_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() { return createAutoreleased<EventListenerKeyboard>(); }

bool EventListenerKeyboard::init()
{
    // The handlers are looked up when an event arrives, so they can be set after create().
    auto onEvent = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, onEvent);
}

bool EventListenerKeyboard::checkAvailable() { return onKeyPressed || onKeyReleased; }

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    // create() binds the copy's event callback to the copy itself; a copied _onEvent would call
    // this listener's handlers.
    EventListenerKeyboard* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace tern
