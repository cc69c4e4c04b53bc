/*
 * Keeps one element per node with actions, found through a hash map and visited in order through a
 * linked list. addAction fills an element and starts the action; update walks the elements, steps
 * their actions and removes those that finish. A step may call back into the add and remove
 * methods, so the element and action being worked on are recorded in shared fields. The remove
 * methods keep these two alive and flag them as salvaged, and update releases or deletes them once
 * the step has returned.
 */
#include "tern/actions/ActionManager.h"

#include "tern/2d/Node.h"
#include "tern/actions/Action.h"
#include "tern/base/Log.h"

namespace tern {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::TargetElement* ActionManager::findElement(const Node* target) const
{
    auto it = _targets.find(target);
    return it == _targets.end() ? nullptr : it->second;
}

ActionManager::TargetElement* ActionManager::createElement(Node* target, bool paused)
{
    auto* element = new TargetElement();
    element->paused = paused;
    element->target = target;
    target->retain();
    // Appended: the update visits elements in the order they were created.
    element->prev = _last;
    if (_last) {
        _last->next = element;
    } else {
        _first = element;
    }
    _last = element;
    _targets.emplace(target, element);
    return element;
}

// Unlinks and frees an element together with its array. The element must not be used afterwards,
// which is why the remove methods defer this call for the element update is visiting.
void ActionManager::deleteHashElement(TargetElement* element)
{
    tnArrayFree(element->actions);
    _targets.erase(element->target);
    if (element->prev) {
        element->prev->next = element->next;
    } else {
        _first = element->next;
    }
    if (element->next) {
        element->next->prev = element->prev;
    } else {
        _last = element->prev;
    }
    // Unlinked before the release: the node's destruction finds no element.
    Node* target = element->target;
    delete element;
    target->release();
}

// Makes room for one more action and must run before each append. The array starts with capacity
// 4, so the fifth action finds count equal to capacity and makes it grow.
void ActionManager::actionAllocWithHashElement(TargetElement* element)
{
    if (element->actions == nullptr) {
        element->actions = tnArrayNew(4);
    } else if (element->actions->count == element->actions->capacity) {
        tnArrayDoubleCapacity(element->actions);
    }
}

// May delete the element when it takes the last action, so callers must not touch the element
// afterwards unless they know that actions remain.
void ActionManager::removeActionAtIndex(ssize_t index, TargetElement* element)
{
    Action* action = static_cast<Action*>(element->actions->items[index]);
    // The flag check limits this to one extra reference, matching the single release in update.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        // Removed during its own step: keep it alive until the step returns.
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }

    // With actions A, B, C and B being stepped at index 1, removing A moves B to 0 and lowers
    // actionIndex to 0, so the loop's increment leads to C. Without that, C would be skipped this
    // frame.
    tnArrayRemoveObjectAtIndex(element->actions, index, true);

    // Keep the update's loop on the action that followed the removed one.
    if (element->actionIndex >= index) element->actionIndex--;

    if (element->actions->count == 0) {
        // The update still reads this element after the step, so it is only flagged here and
        // deleted there.
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (action == nullptr || target == nullptr) return;

    TargetElement* element = findElement(target);
    if (element && element->actions && tnArrayContainsObject(element->actions, action)) {
        // Stepping the same action twice per frame would run it at double speed.
        log("ActionManager::addAction error: action already running on this target");
        return;
    }
    if (element == nullptr) element = createElement(target, paused);

    actionAllocWithHashElement(element);
    tnArrayAppendObject(element->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions()
{
    for (TargetElement* element = _first; element != nullptr;) {
        // Read before the removal, which may delete the element.
        TargetElement* next = element->next;
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (target == nullptr) return;
    TargetElement* element = findElement(target);
    if (element == nullptr) return;

    // The current action is set only while update works on it, so a match means this call comes
    // from within its step. The extra reference is released by update.
    if (element->actions && tnArrayContainsObject(element->actions, element->currentAction) &&
        !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    if (element->actions) tnArrayRemoveAllObjects(element->actions);

    if (_currentTarget == element) {
        _currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void ActionManager::removeAction(Action* action)
{
    if (action == nullptr) return;
    TargetElement* element = findElement(action->getOriginalTarget());
    if (element == nullptr || element->actions == nullptr) return;
    const int64_t index = tnArrayGetIndexOfObject(element->actions, action);
    if (index != -1) removeActionAtIndex(index, element);
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    if (target == nullptr) return;
    TargetElement* element = findElement(target);
    if (element == nullptr || element->actions == nullptr) return;

    const int64_t limit = element->actions->count;
    for (int64_t i = 0; i < limit; ++i) {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, element);
            break;
        }
    }
}

// Removes the matches in one pass. A removal shifts the following actions down, so the index
// advances only past an action that stays: with tags 7, 7, 3 and key 7, index 0 is removed twice
// and limit falls from 3 to 1 before the 3 is passed. The plain function pointer accepts only
// lambdas without captures, so the value to compare travels in key.
void ActionManager::removeActionsWhere(Node* target, bool (*matches)(const Action*, unsigned int), unsigned int key)
{
    TargetElement* element = findElement(target);
    if (element == nullptr || element->actions == nullptr) return;

    int64_t limit = element->actions->count;
    for (int64_t i = 0; i < limit;) {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        if (matches(action, key) && action->getOriginalTarget() == target) {
            // The element may go away with its last action.
            const bool last = limit == 1;
            removeActionAtIndex(i, element);
            if (last) return;
            --limit;
        } else {
            ++i;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    if (target == nullptr) return;
    removeActionsWhere(
        target, [](const Action* action, unsigned int key) { return action->getTag() == static_cast<int>(key); },
        static_cast<unsigned int>(tag));
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target)
{
    if (flags == 0 || target == nullptr) return;
    removeActionsWhere(
        target, [](const Action* action, unsigned int key) { return (action->getFlags() & key) != 0; }, flags);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    TargetElement* element = findElement(target);
    if (element == nullptr || element->actions == nullptr) return nullptr;
    for (int64_t i = 0; i < element->actions->count; ++i) {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    TargetElement* element = findElement(target);
    return element && element->actions ? static_cast<ssize_t>(element->actions->count) : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const
{
    ssize_t count = 0;
    for (TargetElement* element = _first; element != nullptr; element = element->next) {
        if (element->actions) count += static_cast<ssize_t>(element->actions->count);
    }
    return count;
}

size_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag)
{
    TargetElement* element = findElement(target);
    if (element == nullptr || element->actions == nullptr) return 0;
    size_t count = 0;
    for (int64_t i = 0; i < element->actions->count; ++i) {
        if (static_cast<Action*>(element->actions->items[i])->getTag() == tag) ++count;
    }
    return count;
}

// Only sets the flag on an existing element. A node without one has nowhere to keep the state, and
// its next addAction decides through its own paused argument.
void ActionManager::pauseTarget(Node* target)
{
    if (TargetElement* element = findElement(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (TargetElement* element = findElement(target)) element->paused = false;
}

// Reports just the nodes it paused itself, so passing the result to resumeTargets leaves nodes
// that were already paused as they were.
Vector<Node*> ActionManager::pauseAllRunningActions()
{
    Vector<Node*> paused;
    for (TargetElement* element = _first; element != nullptr; element = element->next) {
        if (!element->paused) {
            element->paused = true;
            paused.pushBack(element->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targetsToResume)
{
    for (Node* node : targetsToResume)
        resumeTarget(node);
}

void ActionManager::update(float dt)
{
    for (TargetElement* element = _first; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        // Checked once per element: a node paused by one of its own actions still has its
        // remaining actions stepped in this pass.
        if (!element->paused) {
            // The count is re-read on every pass: actions may be added or removed meanwhile.
            for (element->actionIndex = 0; element->actions && element->actionIndex < element->actions->count;
                 element->actionIndex++) {
                element->currentAction = static_cast<Action*>(element->actions->items[element->actionIndex]);
                if (element->currentAction == nullptr) continue;

                element->currentActionSalvaged = false;
                element->currentAction->step(dt);

                if (element->currentActionSalvaged) {
                    // It was removed during its own step; drop the salvage reference.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    element->currentAction->stop();
                    Action* action = element->currentAction;
                    // Cleared first so that removeActionAtIndex does not take this for a removal
                    // during the step; it would retain the action, and nothing here would release
                    // it again.
                    element->currentAction = nullptr;
                    removeAction(action);
                }
                element->currentAction = nullptr;
            }
        }

        // Read after the steps, so an element appended by them is visited in this same pass, and
        // before the deletion below frees this element.
        TargetElement* next = element->next;

        // The count is checked as well because a step can remove all of the node's actions and
        // then add a new one; the element is then still needed.
        if (_currentTargetSalvaged && (element->actions == nullptr || element->actions->count == 0)) {
            deleteHashElement(element);
        } else if (element->target->getReferenceCount() == 1) {
            // Only this element still holds the node: let it go.
            deleteHashElement(element);
        }
        element = next;
    }
    _currentTarget = nullptr;
}

} // namespace tern
