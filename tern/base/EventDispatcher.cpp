/*
 * Keeps listeners grouped by listener id and delivers each event to the group of its id in
 * priority order. Adding a listener or moving a node only marks things dirty; dispatchEvent sorts
 * the id concerned just before it delivers. Within an id, negative fixed priorities come first,
 * then the listeners tied to nodes, frontmost node first, then positive fixed priorities. While a
 * dispatch runs, new listeners wait in _toAddedListeners and removed ones are only unregistered,
 * and updateListeners settles both when the outermost dispatch ends. The dispatcher holds one
 * count on a listener from addEventListener until it drops it.
 */
#include "tern/base/EventDispatcher.h"

#include <algorithm>
#include <cmath>

#include "tern/2d/Camera.h"
#include "tern/2d/Node.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/EventTouch.h"

namespace tern {

namespace {

// Touch listeners are filed under two ids because a touch event is delivered in two rounds. Both
// strings must equal the ids that the touch listeners report.
const char* const kTouchOneByOneID = "__tn_touch_one_by_one";
const char* const kTouchAllAtOnceID = "__tn_touch_all_at_once";

// Gives an int rather than a flag, so that the result can stand directly in an if.
int operator&(EventDispatcher::DirtyFlag a, EventDispatcher::DirtyFlag b)
{
    return static_cast<int>(a) & static_cast<int>(b);
}

EventDispatcher::DirtyFlag operator|(EventDispatcher::DirtyFlag a, EventDispatcher::DirtyFlag b)
{
    return static_cast<EventDispatcher::DirtyFlag>(static_cast<int>(a) | static_cast<int>(b));
}

// The listener id that receives events of the event's type (a reference: a
// dispatch makes no string).
const std::string& listenerIDForEvent(Event* event)
{
    // Static strings keep the returned references valid. For a custom event the reference points
    // into the event itself and is good only as long as the event lives.
    static const std::string keyboard = "__tn_keyboard";
    static const std::string acceleration = "__tn_acceleration";
    static const std::string mouse = "__tn_mouse";
    static const std::string focus = "__tn_focus_event";
    static const std::string controller = "__tn_controller";
    static const std::string none;
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return keyboard;
    case Event::Type::ACCELERATION:
        return acceleration;
    case Event::Type::MOUSE:
        return mouse;
    case Event::Type::FOCUS:
        return focus;
    case Event::Type::GAME_CONTROLLER:
        return controller;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    // TOUCH ends up here too; dispatchTouchEvent uses its own two ids instead.
    default:
        return none;
    }
}

bool isDeliverable(const EventListener* listener)
{
    // offerInOrder asks this right before each call, so a listener that an earlier handler
    // disabled, paused or removed is skipped within the same dispatch.
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// Offers the deliverable listeners of list from index i up to end, in order,
// advancing i; true when one of them stopped the event. Indexes, not
// iterators: a nested dispatch may re-sort the list.
bool offerInOrder(const std::vector<EventListener*>& list, size_t& i, size_t end,
                  const std::function<bool(EventListener*)>& onEvent)
{
    // The size is read again on each pass because handlers run inside the loop. The caller keeps
    // i, so a second call can go on where the first one ended.
    for (; i < end && i < list.size(); ++i) {
        EventListener* listener = list[i];
        if (isDeliverable(listener) && onEvent(listener)) return true;
    }
    return false;
}

// A NaN global Z files like 0, so that the ordering of the groups stays strict.
float zKey(float z) { return std::isnan(z) ? 0.0f : z; }

} // namespace

// EventListenerVector

EventDispatcher::EventListenerVector::EventListenerVector() = default;

// Frees the two lists but not the listeners in them; their counts must have been given back
// before.
EventDispatcher::EventListenerVector::~EventListenerVector() { clear(); }

size_t EventDispatcher::EventListenerVector::size() const
{
    size_t result = 0;
    if (_fixedListeners) result += _fixedListeners->size();
    if (_sceneGraphListeners) result += _sceneGraphListeners->size();
    return result;
}

bool EventDispatcher::EventListenerVector::empty() const
{
    return (_sceneGraphListeners == nullptr || _sceneGraphListeners->empty()) &&
        (_fixedListeners == nullptr || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // Priority 0 is the mark of a listener ordered by its node; any other value puts it in the
    // fixed list.
    if (listener->getFixedPriority() == 0) {
        if (_sceneGraphListeners == nullptr) {
            _sceneGraphListeners = new std::vector<EventListener*>();
            _sceneGraphListeners->reserve(100);
        }
        _sceneGraphListeners->push_back(listener);
    } else {
        if (_fixedListeners == nullptr) {
            _fixedListeners = new std::vector<EventListener*>();
            _fixedListeners->reserve(100);
        }
        _fixedListeners->push_back(listener);
    }
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners()
{
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners()
{
    delete _fixedListeners;
    _fixedListeners = nullptr;
    // The index describes the deleted list. A list created later starts from 0 until its first
    // sort sets the index anew.
    _gt0Index = 0;
}

void EventDispatcher::EventListenerVector::clear()
{
    clearSceneGraphListeners();
    clearFixedListeners();
}

// EventDispatcher

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(50);
    _toRemovedListeners.reserve(50);
    // removeAllEventListeners passes over these ids, so their listeners survive a general
    // clean-up.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    // Remove everything, the internal ids included.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    // Listeners still waiting under an id that has no entry in _listenerMap are not reached by
    // removeAllEventListeners, so their counts are given back here.
    for (EventListener* listener : _toAddedListeners)
        releaseListener(listener);
    _toAddedListeners.clear();
    for (auto& entry : _listenerMap)
        delete entry.second;
    _listenerMap.clear();
    for (auto& entry : _nodeListenersMap)
        delete entry.second;
    _nodeListenersMap.clear();
}

void EventDispatcher::releaseListener(EventListener* listener)
{
    if (listener) listener->release();
}

void EventDispatcher::setDirty(const ListenerID& listenerID, DirtyFlag flag)
{
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end()) {
        _priorityDirtyFlagMap.emplace(listenerID, flag);
    } else {
        // Flags add up: an id that needs both its fixed and its scene-graph list sorted keeps both
        // bits until sortEventListeners runs.
        it->second = it->second | flag;
    }
}

// Only looks up and never creates an entry; null means that no list exists for the id.
EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const ListenerID& listenerID)
{
    auto it = _listenerMap.find(listenerID);
    return it == _listenerMap.end() ? nullptr : it->second;
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    // A reference to the map's pointer, so the list created on first use is stored in the map. The
    // node is a plain key and is not retained.
    std::vector<EventListener*>*& listeners = _nodeListenersMap[node];
    if (listeners == nullptr) listeners = new std::vector<EventListener*>();
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end()) return;
    std::vector<EventListener*>* listeners = it->second;
    auto found = std::find(listeners->begin(), listeners->end(), listener);
    if (found != listeners->end()) listeners->erase(found);
    // Dropping empty lists keeps a rule that setDirtyForNode and visitTarget use: a node in this
    // map has at least one listener. The list may be deleted here, so a caller must not be walking
    // it.
    if (listeners->empty()) {
        delete listeners;
        _nodeListenersMap.erase(it);
    }
}

// Adding

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    // A null node or a listener already registered breaks the callers' contract: refuse.
    if (listener == nullptr || node == nullptr || listener->isRegistered()) return;
    // A listener refused here is neither retained nor marked as registered, so it can be offered
    // again later.
    if (!listener->checkAvailable()) return;
    // Node and priority must be set before addEventListener, because forceAddEventListener chooses
    // the list and the node entry by them. The paused state is settled there too.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    // Priority 0 means scene-graph order; a fixed listener must not use it.
    if (listener == nullptr || fixedPriority == 0 || listener->isRegistered()) return;
    if (!listener->checkAvailable()) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // Resuming works through nodes, and this listener has none, so a pause left over from earlier
    // use would never end.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 places it after the node listeners. Custom listeners with equal priority are
    // called in the order they were added, as the sort is stable.
    if (listener) addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // This is the dispatcher's single count. It passes from the waiting list to the real list, so
    // forceAddEventListener does not retain again.
    listener->retain();
    // A list must not grow while a dispatch walks it. A listener added by a handler therefore does
    // not get the event in progress.
    if (_inDispatch > 0) {
        _toAddedListeners.push_back(listener);
    } else {
        forceAddEventListener(listener);
    }
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const ListenerID listenerID = listener->getListenerID();
    EventListenerVector*& listeners = _listenerMap[listenerID];
    if (listeners == nullptr) listeners = new EventListenerVector();
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        // The listener was simply appended, so the order is wrong until the next dispatch of this
        // id sorts it.
        setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // A node outside the running scene must not receive events; resumeEventListenersForTarget
        // lifts the pause later.
        if (!node->isRunning()) listener->setPaused(true);
    } else {
        setDirty(listenerID, DirtyFlag::FIXED_PRIORITY);
    }
}

// Removing

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener == nullptr) return;
    // A listener on this list is already unregistered and only waits for the tidy-up; handling it
    // twice would release it twice.
    if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) != _toRemovedListeners.end()) {
        return;
    }

    bool isFound = false;
    const auto removeFrom = [&](std::vector<EventListener*>* listeners) {
        if (listeners == nullptr) return;
        auto it = std::find(listeners->begin(), listeners->end(), listener);
        if (it == listeners->end()) return;
        // Keeps the listener alive for the rest of this method even if the list held the last
        // count. The matching release stands just before the return.
        listener->retain();
        listener->setRegistered(false);
        // The node's own list must lose the listener as well, or pausing and resuming the node
        // would still reach it.
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
            listeners->erase(it);
            releaseListener(listener);
        } else {
            // Delivery skips it from now on; the list is tidied after the dispatch.
            _toRemovedListeners.push_back(listener);
        }
        isFound = true;
    };

    // Searches all ids instead of trusting the listener's own. A listener sits in one list only,
    // so the search ends at the first hit.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* listeners = it->second;
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(it->first, DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            if (isFound) setDirty(it->first, DirtyFlag::FIXED_PRIORITY);
        }

        // The dirty flag, the lists and the map entry of an id go together. During a dispatch the
        // removed listener is still in its list, so the lists being walked are not deleted.
        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete listeners;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }

        if (isFound) {
            releaseListener(listener);
            return;
        }
    }

    // Reached only when no list holds the listener: it may have been added during this dispatch
    // and still be waiting, with the count from addEventListener to give back.
    auto it = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (it != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(it);
        releaseListener(listener);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr) return;
    // Both containers hold plain node pointers, so the node's entries go before the node itself
    // can disappear.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        // A copy: each removal edits the node's list.
        const std::vector<EventListener*> listeners = *it->second;
        for (EventListener* listener : listeners)
            removeEventListener(listener);
    }

    // Waiting listeners are not in _nodeListenersMap yet, as only forceAddEventListener enters
    // them there, so they need a search of their own.
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        EventListener* listener = *iter;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            iter = _toAddedListeners.erase(iter);
            releaseListener(listener);
        } else {
            ++iter;
        }
    }

    if (recursive) {
        for (Node* child : target->getChildren())
            removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeEventListenersForListenerID(const ListenerID& listenerID)
{
    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second;
        const auto removeAll = [this](std::vector<EventListener*>* list) {
            if (list == nullptr) return;
            for (auto iter = list->begin(); iter != list->end();) {
                EventListener* listener = *iter;
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                // Outside a dispatch the listener leaves the list at once. During one it stays in
                // place, unregistered, so that the positions of a running loop still hold.
                if (_inDispatch == 0) {
                    iter = list->erase(iter);
                    releaseListener(listener);
                } else {
                    ++iter;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);
        // A running dispatch may hold a pointer to these lists, so they are deleted only when none
        // is active.
        if (_inDispatch == 0) {
            delete listeners;
            _listenerMap.erase(it);
        }
    }

    // Without this, listeners added under the id during the current dispatch would come back to
    // life when updateListeners files them.
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        EventListener* listener = *iter;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            iter = _toAddedListeners.erase(iter);
            releaseListener(listener);
        } else {
            ++iter;
        }
    }
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    // The ids are collected first because removing an id erases its map entry, which must not
    // happen while the map is being walked.
    std::vector<ListenerID> ids;
    ids.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first)) {
            cleanMap = false;
        } else {
            ids.push_back(entry.first);
        }
    }
    for (const ListenerID& id : ids)
        removeEventListenersForListenerID(id);

    if (_inDispatch == 0 && cleanMap) _listenerMap.clear();
}

// Pausing and ordering

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : *it->second)
            listener->setPaused(true);
    }
    // Waiting listeners keep this state unless their node is found not running when they are
    // filed, which pauses them in any case.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(true);
    }
    if (recursive) {
        for (Node* child : target->getChildren())
            pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : *it->second)
            listener->setPaused(false);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(false);
    }
    // The node may have changed its place in the drawing order while it was paused, so its
    // listeners must be sorted again.
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren())
            resumeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::setDirtyForNode(Node* node)
{
    // A node's place depends on its ancestors, so the whole subtree is walked, but only nodes with
    // listeners are noted. The descent happens even when the caller did not ask for recursion.
    if (_nodeListenersMap.count(node)) _dirtyNodes.insert(node);
    for (Node* child : node->getChildren())
        setDirtyForNode(child);
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    // Turns dirty nodes into dirty listener ids. Doing it once at the start of a dispatch means
    // that a node moved many times between two events costs a single pass.
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        if (it == _nodeListenersMap.end()) continue;
        for (EventListener* listener : *it->second) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        }
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const ListenerID& listenerID)
{
    DirtyFlag dirtyFlag = DirtyFlag::NONE;
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it != _priorityDirtyFlagMap.end()) {
        dirtyFlag = it->second;
        // Cleared before sorting, so that the flag set again below for a missing scene is not
        // lost.
        it->second = DirtyFlag::NONE;
    }
    if (dirtyFlag == DirtyFlag::NONE) return;

    if (dirtyFlag & DirtyFlag::FIXED_PRIORITY) sortEventListenersOfFixedPriority(listenerID);

    if (dirtyFlag & DirtyFlag::SCENE_GRAPH_PRIORITY) {
        Node* rootNode = Director::getInstance()->getRunningScene();
        if (rootNode) {
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        } else {
            // No scene yet: try again at the next dispatch.
            _priorityDirtyFlagMap[listenerID] = DirtyFlag::SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const ListenerID& listenerID)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr) return;
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    if (fixed == nullptr) return;

    // A stable sort keeps listeners of equal priority in the order they were added.
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // Counts the negative priorities, which gives the index of the first positive one, as 0 is
    // never in this list. Priorities -5, -1, 2, 3 give 2, so two listeners run ahead of the nodes.
    ssize_t index = 0;
    for (const EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0) break;
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const ListenerID& listenerID, Node* rootNode)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr) return;
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (sceneGraph == nullptr) return;

    _nodePriorityIndex = 0;
    // Node numbers are worked out afresh for each sort, since any part of the tree may have moved
    // since the last one.
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    const auto priorityOf = [this](const EventListener* listener) {
        auto it = _nodePriorityMap.find(listener->getAssociatedNode());
        // Numbering starts at 1, so a node outside the running scene gets 0 and its listeners go
        // to the end.
        return it == _nodePriorityMap.end() ? 0 : it->second;
    };
    // Descending, because nodes drawn later get higher numbers and lie in front: they are asked
    // first.
    std::stable_sort(sceneGraph->begin(), sceneGraph->end(),
                     [&](const EventListener* a, const EventListener* b) { return priorityOf(a) > priorityOf(b); });
}

// Collects the nodes with listeners in drawing order, grouped by global Z, and numbers them once
// the root call has seen the whole tree. With children A (local Z -1) and B (local Z 1) of P, all
// at global Z 0, A gets 1, P 2 and B 3, so B is asked first.
void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    const auto record = [this](Node* n) {
        if (_nodeListenersMap.count(n)) _globalZOrderNodeMap[zKey(n->getGlobalZOrder())].push_back(n);
    };

    // The loop below stops at the first child whose local Z is not negative, which is right only
    // for sorted children.
    node->sortAllChildren();
    const Vector<Node*>& children = node->getChildren();
    const size_t count = children.size();
    if (count > 0) {
        // Drawing order: children behind the node, the node, the rest.
        size_t i = 0;
        for (; i < count; ++i) {
            Node* child = children.at(i);
            if (child == nullptr || child->getLocalZOrder() >= 0) break;
            visitTarget(child, false);
        }
        record(node);
        for (; i < count; ++i) {
            if (Node* child = children.at(i)) visitTarget(child, false);
        }
    } else {
        record(node);
    }

    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap)
            globalZOrders.push_back(entry.first);
        // Global Z outranks the tree: if A in the example above had global Z 1, P would get 1, B 2
        // and A 3.
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float z : globalZOrders) {
            for (Node* n : _globalZOrderNodeMap[z])
                _nodePriorityMap[n] = ++_nodePriorityIndex;
        }
        // The groups are only working storage; left in place, they would put these nodes into the
        // next sort a second time.
        _globalZOrderNodeMap.clear();
    }
}

// Dispatching

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent)
{
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    // i lives across both walks of the fixed list. The first stops at the first positive priority
    // and the last goes on from there, so no fixed listener is called twice.
    size_t i = 0;
    if (fixed && offerInOrder(*fixed, i, static_cast<size_t>(listeners->getGt0Index()), onEvent)) return;
    size_t j = 0;
    if (sceneGraph && offerInOrder(*sceneGraph, j, sceneGraph->size(), onEvent)) return;
    if (fixed) offerInOrder(*fixed, i, fixed->size(), onEvent);
}

// Like dispatchEventToListeners, but the node listeners are asked once for each visible camera
// that sees their node. A node whose mask matches two cameras can therefore get the event twice
// unless a listener ends the delivery.
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const std::function<bool(EventListener*)>& onEvent)
{
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    size_t i = 0;
    if (fixed && offerInOrder(*fixed, i, static_cast<size_t>(listeners->getGt0Index()), onEvent)) return;

    Scene* scene = Director::getInstance()->getRunningScene();
    // Without a running scene there are no cameras, so the node listeners are left out and the
    // fixed ones still run.
    if (scene && sceneGraph) {
        // The same listeners are offered for every camera, even if a handler causes the list to be
        // sorted again in between.
        std::vector<EventListener*> snapshot;
        snapshot.reserve(sceneGraph->size());
        for (EventListener* listener : *sceneGraph) {
            if (isDeliverable(listener)) snapshot.push_back(listener);
        }
        // Highest render order first: the camera drawn last is in front.
        const std::vector<Camera*> cameras = scene->getCameras();
        bool stopped = false;
        for (auto it = cameras.rbegin(); it != cameras.rend() && !stopped; ++it) {
            Camera* camera = *it;
            if (!camera->isVisible()) continue;
            // Lets handlers convert positions with the camera through which the event is being
            // seen.
            Camera::setVisitingCamera(camera);
            const auto cameraFlag = static_cast<unsigned short>(camera->getCameraFlag());
            for (EventListener* listener : snapshot) {
                Node* node = listener->getAssociatedNode();
                // A listener removed by an earlier handler has lost its node and is skipped here;
                // its list still holds a count on it, so the pointer remains valid.
                if (node == nullptr || (node->getCameraMask() & cameraFlag) == 0) continue;
                if (onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        // Reset on the stopped path as well, so that no camera stays set after the delivery.
        Camera::setVisitingCamera(nullptr);
        if (stopped) return;
    }

    if (fixed) offerInOrder(*fixed, i, fixed->size(), onEvent);
}

void EventDispatcher::dispatchEvent(Event* event)
{
    // A disabled dispatcher drops the event; nothing is queued for later.
    if (!_isEnabled) return;

    updateDirtyFlagForSceneGraph();
    // Counts nesting, since a handler may dispatch another event. Additions and removals are
    // deferred while it is above 0.
    ++_inDispatch;

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        --_inDispatch;
        return;
    }

    const ListenerID& listenerID = listenerIDForEvent(event);
    sortEventListeners(listenerID);
    if (EventListenerVector* listeners = getListeners(listenerID)) {
        const auto onEvent = [event](EventListener* listener) {
            // Set anew for each listener, and null for a fixed one, so that no handler sees the
            // node of the previous listener.
            event->setCurrentTarget(listener->getAssociatedNode());
            if (const auto& callback = listener->getOnEvent()) callback(event);
            return event->isStopped();
        };
        // Mouse events have a place on the screen, so they go through the cameras as touches do.
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(listeners, onEvent);
        } else {
            dispatchEventToListeners(listeners, onEvent);
        }
    }
    // Must come before the count drops: updateListeners acts only when it is exactly 1.
    updateListeners(event);
    --_inDispatch;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    // The event lives on the stack, so handlers must not keep its pointer beyond the call.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// Delivers in two rounds. First each touch is offered on its own to the one-by-one listeners,
// which may claim and swallow it; then the touches that are left go together to the all-at-once
// listeners.
void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    sortEventListeners(kTouchOneByOneID);
    sortEventListeners(kTouchAllAtOnceID);
    EventListenerVector* oneByOne = getListeners(kTouchOneByOneID);
    EventListenerVector* allAtOnce = getListeners(kTouchAllAtOnceID);
    if (oneByOne == nullptr && allAtOnce == nullptr) return;

    // Swallowed touches need taking out only if a second round follows that must not see them.
    const bool needsMutableSet = oneByOne && allAtOnce;
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    const EventTouch::EventCode code = event->getEventCode();

    if (oneByOne) {
        // The index of the current touch within mutableTouches. With touches A, B and C and B
        // swallowed, A moves it to 1, B is erased at 1, and it stays at 1, where C now stands.
        size_t position = 0;
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            const auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered()) return false;

                event->setCurrentTarget(listener->getAssociatedNode());
                std::vector<Touch*>& claimed = listener->getClaimedTouches();
                bool isClaimed = false;
                // Returning true from onTouchBegan claims the touch. Only listeners that claimed
                // it hear of its later moves and its end.
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // The callback may have removed the listener; a removed one must not
                        // record a new claim.
                        if (isClaimed && listener->isRegistered()) claimed.push_back(touch);
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    // A claim lasts until the touch ends, so a swallowing listener keeps later
                    // phases from the others as well.
                    isClaimed = true;
                    const auto forget = [&claimed, touch] {
                        // Searched again rather than remembered, because the callback may have
                        // changed the claims in the meantime.
                        auto it = std::find(claimed.begin(), claimed.end(), touch);
                        if (it != claimed.end()) claimed.erase(it);
                    };
                    switch (code) {
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                        break;
                    case EventTouch::EventCode::ENDED:
                    case EventTouch::EventCode::CANCELLED: {
                        const auto& callback =
                            code == EventTouch::EventCode::ENDED ? listener->onTouchEnded : listener->onTouchCancelled;
                        if (callback) {
                            callback(touch, event);
                            if (listener->isRegistered()) forget();
                        } else {
                            // The claim ends with the touch even when there is no callback;
                            // otherwise a later touch using the same object would count as
                            // claimed.
                            forget();
                        }
                        break;
                    }
                    default:
                        break;
                    }
                }

                if (event->isStopped()) {
                    // The early returns after a stopped event skip the tidy-up at the end of the
                    // method, so it runs here. It may delete the very list being walked, which is
                    // why true is returned at once.
                    updateListeners(event);
                    return true;
                }
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (needsMutableSet) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(position));
                        isSwallowed = true;
                    }
                    // Returning true ends the offering of this touch only; the next touch starts
                    // again with the first listener.
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOne, onTouchEvent);
            if (event->isStopped()) return;
            // After a swallow the next touch has moved into this position, so the index must not
            // advance.
            if (!isSwallowed) ++position;
        }
    }

    // If every touch was swallowed, the all-at-once listeners are not called at all.
    if (allAtOnce && !mutableTouches.empty()) {
        const auto onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) return false;
            event->setCurrentTarget(listener->getAssociatedNode());
            switch (code) {
            case EventTouch::EventCode::BEGAN:
                if (listener->onTouchesBegan) listener->onTouchesBegan(mutableTouches, event);
                break;
            case EventTouch::EventCode::MOVED:
                if (listener->onTouchesMoved) listener->onTouchesMoved(mutableTouches, event);
                break;
            case EventTouch::EventCode::ENDED:
                if (listener->onTouchesEnded) listener->onTouchesEnded(mutableTouches, event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (listener->onTouchesCancelled) listener->onTouchesCancelled(mutableTouches, event);
                break;
            default:
                break;
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            // Nothing is claimed or swallowed in this round: each listener gets the same remaining
            // touches unless one stops the event.
            return false;
        };
        dispatchTouchEventToListeners(allAtOnce, onTouchesEvent);
        if (event->isStopped()) return;
    }

    updateListeners(event);
}

void EventDispatcher::updateListeners(Event* event)
{
    // Only the outermost dispatch tidies up.
    if (_inDispatch != 1) return;

    const auto purgeUnregistered = [this](const ListenerID& listenerID) {
        EventListenerVector* listeners = getListeners(listenerID);
        if (listeners == nullptr) return;
        const auto purge = [this](std::vector<EventListener*>* list) {
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                if (listener->isRegistered()) {
                    ++it;
                    continue;
                }
                it = list->erase(it);
                auto pending = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                // Taken off the waiting list too, so that cleanToRemovedListeners does not release
                // the same listener a second time.
                if (pending != _toRemovedListeners.end()) _toRemovedListeners.erase(pending);
                releaseListener(listener);
            }
        };
        if (auto* sceneGraph = listeners->getSceneGraphPriorityListeners()) {
            purge(sceneGraph);
            if (sceneGraph->empty()) listeners->clearSceneGraphListeners();
        }
        if (auto* fixed = listeners->getFixedPriorityListeners()) {
            purge(fixed);
            // Deleting the empty list also resets the index of the first positive priority.
            if (fixed->empty()) listeners->clearFixedListeners();
        }
    };

    // Only the lists of the event just delivered are searched for unregistered listeners; removals
    // under other ids are left to cleanToRemovedListeners.
    if (event->getType() == Event::Type::TOUCH) {
        purgeUnregistered(kTouchOneByOneID);
        purgeUnregistered(kTouchAllAtOnceID);
    } else {
        purgeUnregistered(listenerIDForEvent(event));
    }

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete it->second;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        // Filed after the purge, and with the count they already have. Filing marks their ids
        // dirty, so the next dispatch sorts them before it calls them.
        for (EventListener* listener : _toAddedListeners)
            forceAddEventListener(listener);
        _toAddedListeners.clear();
    }

    // What remains here was removed by a handler but belongs to an id other than the event's.
    if (!_toRemovedListeners.empty()) cleanToRemovedListeners();
}

void EventDispatcher::cleanToRemovedListeners()
{
    for (EventListener* listener : _toRemovedListeners) {
        EventListenerVector* listeners = getListeners(listener->getListenerID());
        // The lists of the id are already gone, so only the count is left to give back.
        if (listeners == nullptr) {
            releaseListener(listener);
            continue;
        }
        bool found = false;
        const auto eraseFrom = [&](std::vector<EventListener*>* list) {
            if (list == nullptr) return;
            auto it = std::find(list->begin(), list->end(), listener);
            if (it != list->end()) {
                found = true;
                list->erase(it);
                releaseListener(listener);
            }
        };
        eraseFrom(listeners->getSceneGraphPriorityListeners());
        eraseFrom(listeners->getFixedPriorityListeners());
        // Each waiting listener is released exactly once, whether or not it was still in a list.
        if (!found) releaseListener(listener);

        if (auto* sceneGraph = listeners->getSceneGraphPriorityListeners(); sceneGraph && sceneGraph->empty()) {
            // Only the inner list goes here. The id's map entry, if now empty, is left for a later
            // tidy-up or removal to erase.
            listeners->clearSceneGraphListeners();
        }
        if (auto* fixed = listeners->getFixedPriorityListeners(); fixed && fixed->empty()) {
            listeners->clearFixedListeners();
        }
    }
    _toRemovedListeners.clear();
}

} // namespace tern
