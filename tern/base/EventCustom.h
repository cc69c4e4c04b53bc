// EventCustom: a named event carrying an untyped pointer.
//
//     EventCustom event("director_after_draw");
//     event.setUserData(director);   // not owned
//     dispatcher->dispatchEvent(&event);   // reaches listeners of that name
#pragma once

#include <string>

#include "tern/base/Event.h"

namespace tern {

class EventCustom : public Event {
public:
    // A custom event with the given name and no user data.
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

    // The name, which is also the listener id it is delivered to.
    const std::string& getEventName() const { return _eventName; }
    // The user data (not owned).
    void* getUserData() const { return _userData; }
    // Sets the user data (not owned).
    void setUserData(void* data) { _userData = data; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace tern
