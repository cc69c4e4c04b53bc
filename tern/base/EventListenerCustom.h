// EventListenerCustom: receives custom events of one name.
//
//     auto* listener = EventListenerCustom::create("director_after_draw",
//         [](EventCustom* event) { auto* director = static_cast<Director*>(event->getUserData()); });
//     dispatcher->addEventListenerWithFixedPriority(listener, 1);
#pragma once

#include <functional>
#include <string>

#include "tern/base/EventListener.h"

namespace tern {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    using CustomCallback = std::function<void(EventCustom*)>;

    // A new listener for events named eventName, autoreleased; null on failure.
    static EventListenerCustom* create(const std::string& eventName, const CustomCallback& callback);

    EventListenerCustom() = default;
    // Kind CUSTOM, the name as id, the callback and the event callback that calls it. True.
    bool init(const ListenerID& listenerID, const CustomCallback& callback);

    // True when the event callback and the custom callback are both set.
    bool checkAvailable() override;
    // A copy for the same name with the same callback.
    EventListenerCustom* clone() override;

    CustomCallback onCustomEvent;
};

} // namespace tern
