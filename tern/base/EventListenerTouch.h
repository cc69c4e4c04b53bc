// Touch listeners: one touch at a time (with claiming and swallowing) or all
// touches of an event at once. The dispatcher calls their callbacks directly.
//
//     auto* listener = EventListenerTouchOneByOne::create();
//     listener->setSwallowTouches(true);
//     listener->onTouchBegan = [](Touch* touch, Event*) { return true; };  // claims it
//     listener->onTouchEnded = [](Touch* touch, Event*) { ... };
//     dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
#pragma once

#include <functional>
#include <vector>

#include "tern/base/EventListener.h"

namespace tern {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const ListenerID LISTENER_ID; // "__tn_touch_one_by_one"

    using TouchBegan = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    // A new listener with empty callbacks, autoreleased; null on failure.
    static EventListenerTouchOneByOne* create();

    EventListenerTouchOneByOne() = default;
    // Kind TOUCH_ONE_BY_ONE, its id, no event callback. True.
    bool init();

    // Whether a touch claimed here is kept from the listeners that follow.
    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    // Whether claimed touches are swallowed.
    bool isSwallowTouches() const { return _needSwallow; }
    // The touches this listener claimed (kept by the dispatcher; not owned).
    std::vector<Touch*>& getClaimedTouches() { return _claimedTouches; }

    // True when onTouchBegan is set.
    bool checkAvailable() override;
    // A copy with the callbacks, the claimed touches and the swallow flag.
    EventListenerTouchOneByOne* clone() override;

    TouchBegan onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

private:
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const ListenerID LISTENER_ID; // "__tn_touch_all_at_once"

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    // A new listener with empty callbacks, autoreleased; null on failure.
    static EventListenerTouchAllAtOnce* create();

    EventListenerTouchAllAtOnce() = default;
    // Kind TOUCH_ALL_AT_ONCE, its id, no event callback. True.
    bool init();

    // True when any of the four callbacks is set.
    bool checkAvailable() override;
    // A copy with the four callbacks.
    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;
};

} // namespace tern
