// EventListener: the base of the objects that hold event handlers.
//
// A listener's id names the events it receives; the EventDispatcher accepts it
// only when checkAvailable() is true, retains it while it is registered and
// calls its callbacks.
//
//     auto* listener = EventListenerCustom::create("game_over", [](EventCustom* e) { ... });
//     dispatcher->addEventListenerWithFixedPriority(listener, 1);
//     listener->setEnabled(false);   // receives nothing until enabled again
#pragma once

#include <functional>
#include <string>

#include "tern/base/Ref.h"

namespace tern {

class Event;
class Node;

class EventListener : public Ref {
public:
    // Listener kinds; 0, 4, 6 and 7 have no listener class.
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    // Names the events a listener receives; compared by content.
    using ListenerID = std::string;

    // Ids of event kinds that have no listener class of their own.
    static const ListenerID MOUSE_ID;      // "__tn_mouse"
    static const ListenerID FOCUS_ID;      // "__tn_focus_event"
    static const ListenerID CONTROLLER_ID; // "__tn_controller"

    // The listener id that receives event: its name for a custom event, the
    // kind's id otherwise, empty for touch events and unknown kinds.
    static ListenerID getListenerIDForEvent(const Event* event);

    // Whether the listener can be registered.
    virtual bool checkAvailable() = 0;
    // A new, autoreleased, unregistered copy of the listener; null on failure.
    virtual EventListener* clone() = 0;

    // Turns delivery to this listener on or off (owner only).
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    // Whether the listener receives events.
    bool isEnabled() const { return _isEnabled; }

    // --- For the dispatcher ---
    // The callback for every kind but the touch kinds; may be empty.
    const std::function<void(Event*)>& getOnEvent() const { return _onEvent; }
    // The listener kind.
    Type getType() const { return _type; }
    // The listener id.
    const ListenerID& getListenerID() const { return _listenerID; }
    // Set while the dispatcher holds the listener.
    void setRegistered(bool registered) { _isRegistered = registered; }
    // Whether the dispatcher holds the listener.
    bool isRegistered() const { return _isRegistered; }
    // Set while the associated node is not running.
    void setPaused(bool paused) { _paused = paused; }
    // Whether the listener is paused.
    bool isPaused() const { return _paused; }
    // 0 for scene-graph order, else a fixed priority.
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    // 0 for scene-graph order, else a fixed priority.
    int getFixedPriority() const { return _fixedPriority; }
    // The node of a scene-graph listener (not owned).
    void setAssociatedNode(Node* node) { _node = node; }
    // The node of a scene-graph listener, or null.
    Node* getAssociatedNode() const { return _node; }

protected:
    EventListener() = default;

    // Stores callback, kind and id; not registered, not paused, enabled. True.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr; // not owned
    bool _paused = false;
    bool _isEnabled = true;
};

} // namespace tern
