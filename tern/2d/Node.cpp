// Node: the tree half (children, ordering, lookup, lifecycle cascades) and the
// services half (scheduler, actions, listeners, components, program state).
// Transforms, visiting and colours live in NodeTransform.cpp.
#include "tern/2d/Node.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <regex>

#include "tern/2d/Camera.h"
#include "tern/2d/Scene.h"
#include "tern/actions/ActionManager.h"
#include "tern/base/ComponentContainer.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/Log.h"
#include "tern/base/Scheduler.h"
#include "tern/renderer/GLProgramState.h"

namespace tern {

namespace {
// Shared by every node; the first number handed out is 1.
unsigned int s_globalOrderOfArrival = 0;
} // namespace

std::atomic<uint64_t> Node::s_childListsGeneration{0};

Node* Node::create() { return createAutoreleased<Node>(); }

// The next number handed out is 1 again, while nodes numbered earlier keep theirs, so arrival
// numbers are unique only between two resets.
void Node::resetGlobalOrderOfArrival() { s_globalOrderOfArrival = 0; }

namespace {
// Guards the services records' counts and the record made last.
std::mutex s_servicesLock;
} // namespace

// A borrowed pointer that adds nothing to the record's count. releaseServices must therefore clear
// it, under the lock, before the record is deleted.
Node::Services* Node::s_lastServices = nullptr;

// Hands out a counted record of the four services, to be paired with one releaseServices. Only the
// newest record is compared, so equal records can coexist: nodes A and B share R1, A switches to
// another scheduler and makes R2 the newest, and a new node C with the default managers then gets
// a fresh R3 although B still uses R1.
Node::Services* Node::acquireServices(Director* director, Scheduler* scheduler, ActionManager* actionManager,
                                      EventDispatcher* eventDispatcher)
{
    // Nearly every node works with the Director's own managers: the record
    // made last serves the next node too.
    std::lock_guard<std::mutex> guard(s_servicesLock);
    Services* last = s_lastServices;
    if (last != nullptr && last->director == director && last->scheduler == scheduler &&
        last->actionManager == actionManager && last->eventDispatcher == eventDispatcher) {
        ++last->users;
        return last;
    }
    // One retain per record, not per node. The director is stored without a retain, and
    // releaseServices matches this by releasing only the other three.
    safeRetain(scheduler);
    safeRetain(actionManager);
    safeRetain(eventDispatcher);
    s_lastServices = new Services{director, scheduler, actionManager, eventDispatcher};
    return s_lastServices;
}

void Node::releaseServices(Services* services)
{
    {
        std::lock_guard<std::mutex> guard(s_servicesLock);
        // The count drops under the same lock that acquireServices takes, so no other thread can
        // pick up a record that has just reached zero users.
        if (--services->users != 0) return;
        if (s_lastServices == services) s_lastServices = nullptr;
    }
    // Runs after the lock is dropped: a release may destroy a manager, and std::mutex is not
    // recursive, so a destructor that led back into acquireServices or releaseServices would
    // deadlock if the lock were still held.
    safeRelease(services->actionManager);
    safeRelease(services->scheduler);
    safeRelease(services->eventDispatcher);
    delete services;
}

Node::Node()
{
    Director* director = Director::getInstance();
    _services = acquireServices(director, director->getScheduler(), director->getActionManager(),
                                director->getEventDispatcher());
}

Node::~Node()
{
    if (_extras) safeReleaseNull(_extras->userObject);
    safeReleaseNull(_glProgramState);

    // Children outlive nothing of ours: they only lose their parent.
    for (Node* child : _children)
        child->setParent(nullptr);

    // The container is reached through the extras, so it has to go before the extras are deleted
    // further down.
    if (ComponentContainer* components = componentContainer()) {
        components->removeAll();
        delete components;
        _extras->componentContainer = nullptr;
    }

    // The managers must forget this node while its services record still keeps them alive, hence
    // before releaseServices. Otherwise they could go on calling a destroyed target.
    if (_services->actionManager) _services->actionManager->removeAllActionsFromTarget(this);
    if (_services->scheduler) _services->scheduler->unscheduleAllForTarget(this);
    if (_services->eventDispatcher) _services->eventDispatcher->removeEventListenersForTarget(this);
    releaseServices(_services);
    _services = nullptr;

    if (_extras) {
        delete[] _extras->additionalTransform;
        delete _extras;
        _extras = nullptr;
    }
}

// Without extras the result refers to one shared empty string, so callers get a valid reference
// either way. A reference to a real name lasts only until the name changes or the node dies.
const std::string& Node::getName() const
{
    static const std::string none;
    return _extras ? _extras->name : none;
}

size_t Node::getHashOfName() const
{
    // Extras made for something else hold no name (hash 0): the empty one
    // may still have been set before them.
    if (_extras && (_extras->hashOfName != 0 || !_extras->name.empty())) return _extras->hashOfName;
    // An empty name hashes as "" once it was set, and is 0 before.
    static const size_t emptyHash = std::hash<std::string>()(std::string());
    // The difference matters to getChildByName(""): it finds a child whose empty name was set, as
    // addChild without a tag does, but a child added with a tag and never named reports 0 and
    // normally does not match.
    return _emptyNameSet ? emptyHash : 0;
}

void Node::setUserData(void* userData)
{
    // Clearing something that was never set must not allocate extras; once extras exist, null is
    // stored like any other value. setCallback and setUserObject follow the same rule.
    if (userData == nullptr && _extras == nullptr) return;
    extras().userData = userData;
}

// The member pointer selects which of the stored callbacks is meant, so one getter and one setter
// serve them all. A node without extras yields a shared empty function, which callers must test
// before calling.
const std::function<void()>& Node::callback(std::function<void()> Extras::*which) const
{
    static const std::function<void()> none;
    return _extras ? _extras->*which : none;
}

void Node::setCallback(std::function<void()> Extras::*which, const std::function<void()>& callback)
{
    if (!callback && _extras == nullptr) return;
    extras().*which = callback;
}

bool Node::init() { return true; }

std::string Node::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<Node | Tag = %d", _tag);
    return text;
}

// ---------------------------------------------------------------------------
// Ordering

void Node::updateOrderOfArrival() { _orderOfArrival = ++s_globalOrderOfArrival; }

// Stores the value but does not ask the parent to sort. Its callers, addChildHelper, reorderChild
// and setLocalZOrder, see to that themselves.
void Node::_setLocalZOrder(int z)
{
    if (_localZOrder == z) return;
    _localZOrder = z;
    noteChildListChange();
}

void Node::setLocalZOrder(int z)
{
    // An unchanged z returns here and keeps the arrival number. Calling reorderChild on the parent
    // with the same z does give the child a new arrival number.
    if (getLocalZOrder() == z) return;
    _setLocalZOrder(z);
    // reorderChild sets the z once more, which is then a no-op; what counts here is the parent's
    // dirty flag and the new arrival number.
    if (_parent) _parent->reorderChild(this, z);
    if (_services->eventDispatcher) _services->eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder) return;
    _globalZOrder = globalZOrder;
    // The global order does not touch the parent's child list, so no sort is requested; only the
    // event dispatcher has to reconsider this node.
    if (_services->eventDispatcher) _services->eventDispatcher->setDirtyForNode(this);
}

// Only marks the list as unsorted; the move happens at the next sortAllChildren. The child is not
// checked against the list, so the caller must pass a child of this node.
void Node::reorderChild(Node* child, int z)
{
    if (!child) return;
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(z);
    noteChildListChange();
}

void Node::sortAllChildren()
{
    // Sorting is lazy: any number of additions and reorderings since the last call cost one sort,
    // and a call without changes costs only this test.
    if (!_reorderChildDirty) return;
    // Keys are unique among siblings, so an unstable sort gives one order.
    std::sort(_children.begin(), _children.end(),
              [](const Node* a, const Node* b) { return a->getSortKey() < b->getSortKey(); });
    _reorderChildDirty = false;
    noteChildListChange();
    if (_services->eventDispatcher) _services->eventDispatcher->setDirtyForNode(this);
}

// ---------------------------------------------------------------------------
// Adding and removing children

void Node::addChild(Node* child)
{
    if (!child) {
        log("Node::addChild error: child is nullptr");
        return;
    }
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) {
        log("Node::addChild error: child is nullptr");
        return;
    }
    addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    // The empty string is a filler: with setTag true the child's name stays as it was.
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    // INVALID_TAG is a filler: with setTag false the child keeps the tag it already has.
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

bool Node::canAddChild(const Node* child) const
{
    // A second parent or a cycle would corrupt the tree: refuse both.
    if (!child) {
        log("Node::addChild error: child is nullptr");
        return false;
    }
    if (child->_parent) {
        log("Node::addChild error: child already has a parent");
        return false;
    }
    // The walk starts at this node, so adding a node to itself is refused too. With A above B
    // above C, C->addChild(A) passes the parent test because A is a root, then the walk C, B, A
    // meets A and refuses.
    for (const Node* n = this; n; n = n->_parent) {
        if (n == child) {
            log("Node::addChild error: a node cannot be added below itself");
            return false;
        }
    }
    return true;
}

// Links the child completely (list, z, tag or name, parent, arrival number) before any callback
// runs, so the child's onEnter already sees its final place in the tree. A refused child is left
// untouched.
void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (!canAddChild(child)) return;

    if (_children.empty()) _children.reserve(4);
    _transformUpdated = true;
    _reorderChildDirty = true;

    // The name may be the child's own (a reference into it): copy it first.
    std::string childName = name;
    _children.pushBack(child);
    noteChildListChange();
    child->_setLocalZOrder(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(childName);
    child->setParent(this);
    child->updateOrderOfArrival();

    // Under a parent that is not running the child is only linked; the parent's own onEnter brings
    // it in later.
    if (_running) {
        // The child may remove itself in its callbacks: keep it alive here.
        child->retain();
        child->onEnter();
        // The parent is checked again because onEnter may have removed the child or moved it
        // elsewhere. If the transition is still under way, the parent's onEnterTransitionDidFinish
        // delivers this call later.
        if (_isTransitionFinished && child->_parent == this) child->onEnterTransitionDidFinish();
        child->release();
    }

    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

ssize_t Node::getChildrenCount() const { return static_cast<ssize_t>(_children.size()); }

// Sets the back pointer only: the parent is not retained and no child list changes. Callers must
// keep the list and this pointer in step.
void Node::setParent(Node* parent)
{
    _parent = parent;
    raiseTransformFlags();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup)
{
    // The parent's list gives up its reference here, so without another owner this node may be
    // destroyed by the time the call returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty() || !child) return;
    ptrdiff_t index = _children.getIndex(child);
    // A node that is not a direct child is ignored without a message; the search does not go into
    // grandchildren.
    if (index < 0) return;
    detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// Takes the child out in a fixed order: exit callbacks, cleanup, parent pointer, list entry.
// During the callbacks the child is therefore still linked and can reach its parent and scene.
void Node::detachChild(Node* child, ssize_t index, bool doCleanup)
{
    // The callbacks below may change the child list (or remove the child
    // itself): hold the child and look its index up again afterwards.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    if (child->_parent == this) child->setParent(nullptr);

    ptrdiff_t now = static_cast<ptrdiff_t>(index);
    // With children a, b, c and c being removed from index 2, an onExit that removes a leaves b,
    // c. Index 2 is now past the end, and the new search finds c at 1. If a callback already
    // removed c, the search gives -1 and nothing is erased.
    if (now >= static_cast<ptrdiff_t>(_children.size()) || _children.at(static_cast<size_t>(now)) != child)
        now = _children.getIndex(child);
    if (now >= 0 && child->_parent == nullptr) {
        _children.erase(static_cast<size_t>(now));
        noteChildListChange();
    }
    child->release();
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_children.empty()) return;
    // Work on a copy: callbacks may add or remove children meanwhile.
    Vector<Node*> snapshot(_children);
    for (Node* child : snapshot) {
        // A callback of an earlier sibling may have removed this child already; its exit and
        // cleanup have then been handled by that removal.
        if (child->_parent != this) continue;
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        if (child->_parent == this) child->setParent(nullptr);
    }
    // Children added by a callback during the loop stay.
    Vector<Node*> kept;
    for (Node* child : _children)
        if (child->_parent == this) kept.pushBack(child);
    // Parent pointers decide who stays. If the children are a and b, and a's exit callback adds d,
    // the loop clears the parents of a and b, and only d, whose parent is still this node, ends up
    // in the new list.
    _children.clear();
    _children = std::move(kept);
    noteChildListChange();
}

// ---------------------------------------------------------------------------
// Lookup

Node* Node::getChildByTag(int tag) const
{
    // Tags need not be unique: the first match in list order wins, and that order can change with
    // sortAllChildren. Only direct children are searched.
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    size_t hash = std::hash<std::string>()(name);
    // Comparing hashes first skips most string comparisons; the name is still compared because
    // different names can share a hash.
    for (Node* child : _children)
        if (child->getHashOfName() == hash && child->getName() == name) return child;
    return nullptr;
}

void Node::setName(const std::string& name)
{
    // Every child added without a tag is given its own name again: an empty
    // one needs no Extras.
    if (name.empty() && _extras == nullptr) {
        _emptyNameSet = true;
        return;
    }
    Extras& more = extras();
    more.name = name;
    // The hash must be renewed with the name, since getChildByName rejects a child on its hash
    // alone.
    more.hashOfName = std::hash<std::string>()(name);
}

// Turns the search string into a path for doEnumerate. A leading "//" searches the whole subtree,
// and a trailing "/.." looks one level further down. For "//boss/..", length 9, start becomes 2
// and count 9 - 2 - 3 = 4, which leaves "boss" and then the path "[[:alnum:]]+/boss": nodes named
// boss below a child with a purely alphanumeric name.
void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const
{
    size_t length = name.length();
    size_t start = 0;
    size_t count = length;

    bool recursive = false;
    if (length > 2 && name[0] == '/' && name[1] == '/') {
        recursive = true;
        start = 2;
        count -= 2;
    }
    bool oneLevelDeeper = false;
    if (length > 3 && name.compare(length - 3, 3, "/..") == 0) {
        oneLevelDeeper = true;
        count -= 3;
    }

    std::string path = name.substr(start, count);
    if (oneLevelDeeper) path.insert(0, "[[:alnum:]]+/");

    if (recursive)
        doEnumerateRecursive(this, path, callback);
    else
        doEnumerate(path, callback);
}

// Depth first: the path is tried from the node itself, then from each child's subtree. A true
// result travels up through every level, so one callback can end the whole search.
bool Node::doEnumerateRecursive(const Node* node, const std::string& name, std::function<bool(Node*)> callback) const
{
    if (node->doEnumerate(name, callback)) return true;
    for (Node* child : node->getChildren())
        if (doEnumerateRecursive(child, name, callback)) return true;
    return false;
}

// Matches one path segment per level and passes the rest to the matching children. "a/b[0-9]"
// tries "a" on the children and "b[0-9]" on the children of each match. As the split is at the
// first slash, a segment's pattern cannot contain one.
bool Node::doEnumerate(std::string name, std::function<bool(Node*)> callback) const
{
    size_t slash = name.find('/');
    std::string head = name;
    std::string rest;
    bool deeper = false;
    if (slash != std::string::npos) {
        head = name.substr(0, slash);
        rest = name.substr(slash + 1);
        deeper = true;
    }

    std::regex pattern;
    try {
        pattern = std::regex(head, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        log("Node::enumerateChildren error: invalid name pattern \"%s\"", head.c_str());
        // True means stop, so a recursive search ends here instead of logging the same bad pattern
        // for every node.
        return true;
    }

    // This walks the live list, not a copy, so the callback must not add or remove children of the
    // nodes being searched. To remove matches, collect them first.
    for (Node* child : getChildren()) {
        // The pattern has to cover the whole name: "enemy" does not match a child named enemy1,
        // while "enemy[0-9]+" does.
        if (!std::regex_match(child->getName(), pattern)) continue;
        if (!deeper) {
            if (callback(child)) return true;
        } else if (child->doEnumerate(rest, callback)) {
            return true;
        }
    }
    return false;
}

Scene* Node::getScene() const
{
    // A node without a parent gets null here, whatever its own type. Otherwise the topmost
    // ancestor counts, and the result is null if that is not a Scene.
    if (!_parent) return nullptr;
    const Node* root = _parent;
    while (root->_parent)
        root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setUserObject(Ref* userObject)
{
    if (userObject == nullptr && _extras == nullptr) return;
    Extras& more = extras();
    // Retain comes before release so that setting the same object again cannot destroy it when
    // this node holds the last reference.
    safeRetain(userObject);
    safeRelease(more.userObject);
    more.userObject = userObject;
}

// ---------------------------------------------------------------------------
// Lifecycle

void Node::onEnter()
{
    // Runs before the children are copied and before _running is set: a child added by this
    // callback is not entered by addChildHelper but by the loop below, and so only once.
    runCallback(&Extras::onEnter);
    if (ComponentContainer* components = componentContainer(); components && !components->isEmpty())
        components->onEnter();

    _isTransitionFinished = false;
    // A copy keeps every child alive even when a callback removes it or a sibling.
    Vector<Node*> snapshot(_children);
    for (Node* child : snapshot)
        if (child->_parent == this) child->onEnter();

    // Actions and timers started in the callbacks above were added paused, because _running was
    // still false. This call sets them going.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish()
{
    runCallback(&Extras::onEnterTransitionDidFinish);
    // Set between the callback and the copy so that a child added to a running node is told once.
    // If this node's callback adds it, the flag is still false and the loop reaches it; if a
    // child's callback adds it during the loop, addChildHelper tells it.
    _isTransitionFinished = true;
    Vector<Node*> snapshot(_children);
    for (Node* child : snapshot)
        if (child->_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart()
{
    runCallback(&Extras::onExitTransitionDidStart);
    Vector<Node*> snapshot(_children);
    for (Node* child : snapshot)
        if (child->_parent == this) child->onExitTransitionDidStart();
}

void Node::onExit()
{
    runCallback(&Extras::onExit);
    if (ComponentContainer* components = componentContainer(); components && !components->isEmpty())
        components->onExit();

    // Work is paused, not removed: a node taken out without cleanup finds its actions and timers
    // again when it next enters. Only cleanup drops them.
    pause();
    // Cleared before the children exit, so a child that their callbacks add to this node is linked
    // but not entered.
    _running = false;

    Vector<Node*> snapshot(_children);
    for (Node* child : snapshot)
        if (child->_parent == this) child->onExit();
}

// Drops actions and timers for the whole subtree. Event listeners are left alone; they go in the
// destructor or when the dispatcher is replaced.
void Node::cleanup()
{
    if (_services->actionManager) _services->actionManager->removeAllActionsFromTarget(this);
    if (_services->scheduler) _services->scheduler->unscheduleAllForTarget(this);

    Vector<Node*> snapshot(_children);
    for (Node* child : snapshot)
        if (child->_parent == this) child->cleanup();
}

// ---------------------------------------------------------------------------
// Scheduler

void Node::setScheduler(Scheduler* scheduler)
{
    Services* old = _services;
    if (scheduler == old->scheduler) return;
    // Timers and updates on the old scheduler are dropped, not carried over; the caller has to
    // schedule them again.
    if (old->scheduler) old->scheduler->unscheduleAllForTarget(this);
    // The new record is taken before the old one is given up: the old record may hold the last
    // reference to the managers that both share.
    _services = acquireServices(old->director, scheduler, old->actionManager, old->eventDispatcher);
    releaseServices(old);
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

// A node that is not running is scheduled paused, and the resume in onEnter starts it. The
// selector timers and runAction use the same rule.
void Node::scheduleUpdateWithPriority(int priority) { _services->scheduler->scheduleUpdate(this, priority, !_running); }

void Node::unscheduleUpdate() { _services->scheduler->unscheduleUpdate(this); }

void Node::schedule(ScheduleSelector selector) { schedule(selector, 0.0f); }

void Node::schedule(ScheduleSelector selector, float interval)
{
    _services->scheduler->schedule(selector, this, interval, Scheduler::REPEAT_FOREVER, 0.0f, !_running);
}

void Node::unschedule(ScheduleSelector selector)
{
    if (!selector) return;
    _services->scheduler->unschedule(selector, this);
}

void Node::update(float delta)
{
    // Components get their time only through this method, so an override that does not call it
    // leaves them without updates.
    if (ComponentContainer* components = componentContainer(); components && !components->isEmpty())
        components->visit(delta);
}

void Node::updateTransform()
{
    Vector<Node*> snapshot(_children);
    for (Node* child : snapshot)
        child->updateTransform();
}

// Affects this node only; children have to be resumed or paused themselves. Neither resume nor
// pause changes _running.
void Node::resume()
{
    _services->scheduler->resumeTarget(this);
    _services->actionManager->resumeTarget(this);
    _services->eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause()
{
    _services->scheduler->pauseTarget(this);
    _services->actionManager->pauseTarget(this);
    _services->eventDispatcher->pauseEventListenersForTarget(this);
}

// ---------------------------------------------------------------------------
// Actions

void Node::setActionManager(ActionManager* actionManager)
{
    Services* old = _services;
    if (actionManager == old->actionManager) return;
    // Running actions end here instead of moving to the new manager. Taking the new record before
    // releasing the old one matters as in setScheduler.
    if (old->actionManager) old->actionManager->removeAllActionsFromTarget(this);
    _services = acquireServices(old->director, old->scheduler, actionManager, old->eventDispatcher);
    releaseServices(old);
}

Action* Node::runAction(Action* action)
{
    _services->actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _services->actionManager->removeAllActionsFromTarget(this); }

// Goes by the action alone and does not check that it runs on this node, unlike stopActionByTag,
// which passes the node along.
void Node::stopAction(Action* action) { _services->actionManager->removeAction(action); }

void Node::stopActionByTag(int tag) { _services->actionManager->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) { return _services->actionManager->getActionByTag(tag, this); }

ssize_t Node::getNumberOfRunningActions() const
{
    return static_cast<ssize_t>(_services->actionManager->getNumberOfRunningActionsInTarget(this));
}

// ---------------------------------------------------------------------------
// Event dispatcher

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    Services* old = _services;
    if (dispatcher == old->eventDispatcher) return;
    // Listeners bound to this node are removed, not transferred, and must be registered again with
    // the new dispatcher.
    if (old->eventDispatcher) old->eventDispatcher->removeEventListenersForTarget(this);
    _services = acquireServices(old->director, old->scheduler, old->actionManager, dispatcher);
    releaseServices(old);
}

// ---------------------------------------------------------------------------
// Components

bool Node::addComponent(Component* component)
{
    Extras& more = extras();
    // Made on first use and kept until the destructor, even when its last component is removed.
    // That is why the lifecycle methods test isEmpty as well as null.
    if (!more.componentContainer) more.componentContainer = new ComponentContainer(this);
    // The update reaches the components (one per-frame entry per node).
    scheduleUpdate();
    // The update is already scheduled whatever add answers, and removing components does not
    // unschedule it. Calling unscheduleUpdate on the node also stops its components' updates.
    return more.componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    ComponentContainer* components = componentContainer();
    return components ? components->remove(name) : false;
}

bool Node::removeComponent(Component* component)
{
    ComponentContainer* components = componentContainer();
    return components ? components->remove(component) : false;
}

void Node::removeAllComponents()
{
    if (ComponentContainer* components = componentContainer()) components->removeAll();
}

Component* Node::getComponent(const std::string& name)
{
    ComponentContainer* components = componentContainer();
    return components ? components->get(name) : nullptr;
}

// ---------------------------------------------------------------------------
// GL program state

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    // The early return is needed for more than speed: the old state is released before the new one
    // is retained, so passing the current state again could destroy it.
    if (glProgramState == _glProgramState) return;
    safeRelease(_glProgramState);
    _glProgramState = glProgramState;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* glProgram)
{
    // Keeps the current state, with whatever was set on it, when it already uses this program.
    if (_glProgramState && _glProgramState->getGLProgram() == glProgram) return;
    safeReleaseNull(_glProgramState);
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

} // namespace tern
