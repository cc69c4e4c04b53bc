// EventListenerKeyboard: key-pressed and key-released handlers.
//
//     auto* listener = EventListenerKeyboard::create();
//     listener->onKeyReleased = [](EventKeyboard::KeyCode code, Event*) {
//         if (code == EventKeyboard::KeyCode::KEY_BACK) { ... }
//     };
//     dispatcher->addEventListenerWithFixedPriority(listener, 10);
#pragma once

#include <functional>

#include "tern/base/EventKeyboard.h"
#include "tern/base/EventListener.h"

namespace tern {

class EventListenerKeyboard : public EventListener {
public:
    static const ListenerID LISTENER_ID; // "__tn_keyboard"

    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    // A new listener with empty callbacks, autoreleased; null on failure.
    static EventListenerKeyboard* create();

    EventListenerKeyboard() = default;
    // Kind KEYBOARD, its id, and the event callback that picks pressed or released. True.
    bool init();

    // True when either callback is set.
    bool checkAvailable() override;
    // A copy with both callbacks.
    EventListenerKeyboard* clone() override;

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;
};

} // namespace tern
