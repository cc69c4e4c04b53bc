// ActionManager: owns every running action and steps them once per frame.
//
//     ActionManager* manager = Director::getInstance()->getActionManager();
//     manager->addAction(RotateBy::create(1.0f, 90.0f), node, !node->isRunning());
//     manager->removeAllActionsFromTarget(node);
//
// One element per target node (retained while it has actions), visited in the
// order the nodes first received an action; each node's actions are stepped in
// the order they were added. Actions may add or remove actions, including
// themselves and all of their node's, while they are stepped.
#pragma once

#include <unordered_map>

#include "tern/base/Ref.h"
#include "tern/base/TnArray.h"
#include "tern/base/Vector.h"

namespace tern {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Appends the action to the node's actions and starts it on the node;
    // paused is used only when the node has no element yet.
    virtual void addAction(Action* action, Node* target, bool paused);
    // Removes every action of every node.
    virtual void removeAllActions();
    // Removes every action of a node.
    virtual void removeAllActionsFromTarget(Node* target);
    // Removes one action from the node it was started on.
    virtual void removeAction(Action* action);
    // Removes the node's first action with the tag.
    virtual void removeActionByTag(int tag, Node* target);
    // Removes every action of the node with the tag.
    virtual void removeAllActionsByTag(int tag, Node* target);
    // Removes every action of the node whose flags share a bit with flags.
    virtual void removeActionsByFlags(unsigned int flags, Node* target);
    // The node's first action with the tag, or null.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    // Number of actions of the node.
    virtual ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Number of actions of all nodes.
    virtual ssize_t getNumberOfRunningActions() const;
    // Number of actions of the node with the tag.
    virtual size_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag);
    // Stops stepping the node's actions.
    virtual void pauseTarget(Node* target);
    // Steps the node's actions again.
    virtual void resumeTarget(Node* target);
    // Pauses every running element and returns their nodes.
    virtual Vector<Node*> pauseAllRunningActions();
    // Resumes each node of the vector.
    virtual void resumeTargets(const Vector<Node*>& targetsToResume);
    // Steps every action of every unpaused node.
    virtual void update(float dt);

    struct TargetElement {
        tnArray* actions = nullptr;
        Node* target = nullptr;
        int actionIndex = 0;
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
        // Creation order of the elements.
        TargetElement* prev = nullptr;
        TargetElement* next = nullptr;
    };

protected:
    void removeActionAtIndex(ssize_t index, TargetElement* element);
    void deleteHashElement(TargetElement* element);
    void actionAllocWithHashElement(TargetElement* element);
    TargetElement* findElement(const Node* target) const;
    TargetElement* createElement(Node* target, bool paused);
    // Removes every action of target whose original target is target and that matches.
    void removeActionsWhere(Node* target, bool (*matches)(const Action* action, unsigned int key), unsigned int key);

    std::unordered_map<const Node*, TargetElement*> _targets;
    TargetElement* _first = nullptr;
    TargetElement* _last = nullptr;
    TargetElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace tern
