// EventDispatcher: delivers events to the listeners registered for them.
//
//     auto* listener = EventListenerTouchOneByOne::create();
//     listener->onTouchBegan = [](Touch* t, Event*) { return true; };
//     dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
//     dispatcher->addCustomEventListener("director_after_draw", [](EventCustom*) {});
//     dispatcher->dispatchCustomEvent("director_after_draw", director);
//
// Order per event: negative fixed priorities (ascending), scene-graph listeners
// (front-most node first), positive fixed priorities (ascending). Listener
// changes made while a dispatch runs are deferred: additions wait until the
// outermost dispatch ends; removals stop delivery at once.
#pragma once

#include <functional>
#include <set>
#include <sys/types.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "tern/base/Ref.h"

namespace tern {

class Event;
class EventListener;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;
class Touch;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Registers a listener ordered by where its node is drawn (front-most first).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers a listener with a fixed, nonzero priority (smaller first).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registers a custom-event listener with fixed priority 1 and returns it.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    // Unregisters one listener.
    void removeEventListener(EventListener* listener);
    // Unregisters the listeners of a node (and of its descendants when recursive).
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Unregisters every listener except those of the internal custom ids.
    void removeAllEventListeners();

    // Pauses the listeners of a node (and of its descendants when recursive).
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    // Resumes the listeners of a node (and of its descendants when recursive).
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    // Marks a node (and its subtree) for re-ordering of its scene-graph listeners.
    void setDirtyForNode(Node* node);

    // Delivers an event; does nothing while the dispatcher is disabled.
    void dispatchEvent(Event* event);
    // Delivers a temporary custom event with the given name and user data.
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // Turns delivery on or off.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    // Whether delivery is on.
    bool isEnabled() const { return _isEnabled; }

    // The listeners of one listener id, split by kind of priority.
    class EventListenerVector {
    public:
        EventListenerVector();
        ~EventListenerVector();
        size_t size() const;
        bool empty() const;
        void push_back(EventListener* item);
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();
        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }
        ssize_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ssize_t index) { _gt0Index = index; }

    private:
        std::vector<EventListener*>* _fixedListeners = nullptr;
        std::vector<EventListener*>* _sceneGraphListeners = nullptr;
        ssize_t _gt0Index = 0;
    };

    enum class DirtyFlag {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

protected:
    using ListenerID = std::string;

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    EventListenerVector* getListeners(const ListenerID& listenerID);
    void updateDirtyFlagForSceneGraph();
    void removeEventListenersForListenerID(const ListenerID& listenerID);
    void sortEventListeners(const ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const ListenerID& listenerID, Node* rootNode);
    void sortEventListenersOfFixedPriority(const ListenerID& listenerID);
    void updateListeners(Event* event);
    void dispatchTouchEvent(EventTouch* event);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEventToListeners(EventListenerVector* listeners,
                                       const std::function<bool(EventListener*)>& onEvent);
    void releaseListener(EventListener* listener);
    void setDirty(const ListenerID& listenerID, DirtyFlag flag);
    void visitTarget(Node* node, bool isRootNode);
    void cleanToRemovedListeners();

    std::unordered_map<ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>*> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace tern
