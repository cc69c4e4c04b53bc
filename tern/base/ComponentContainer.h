// ComponentContainer: a node's components, kept by name.
//
// The node makes its container with its first component and forwards
// addComponent, removeComponent, removeAllComponents, update, onEnter and
// onExit to it. The container holds one reference per component; the owner
// node is not retained.
//
//     auto* container = new ComponentContainer(node);
//     container->add(component);     // retained, owner set, onAdd
//     container->visit(delta);       // update on every component
//
// visit and removeAll call into the owner node, so they are instantiated
// where Node is complete (the node's own source).
#pragma once

#include <string>
#include <unordered_map>

#include "tern/base/Component.h"

namespace tern {

class Node;

class ComponentContainer {
public:
    // An empty container for owner (not retained).
    explicit ComponentContainer(Node* owner);
    // Frees the map only: the owner removes all components first.
    ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // The component of that name, or null.
    Component* get(const std::string& name) const;
    // Stores, retains and attaches component (setOwner, then onAdd); false
    // when a component of its name is already held.
    bool add(Component* component);
    // Takes the named component out, then onRemove, setOwner(null) and
    // release; false when absent.
    bool remove(const std::string& name);
    // Removes the held component of component's name.
    bool remove(Component* component);
    // onEnter on every component, in map order.
    void onEnter();
    // onExit on every component, in map order.
    void onExit();

    // Detaches and releases every component (onRemove, setOwner(null),
    // release), empties the map, then unschedules the owner's update. Does
    // nothing when empty.
    template <class Owner = Node> void removeAll();
    // Calls update on every component in map order, holding a reference to
    // the owner meanwhile. Does nothing when empty.
    template <class Owner = Node> void visit(float delta);

    // Whether no component is held.
    bool isEmpty() const { return _components.empty(); }
    // Number of components held.
    std::size_t size() const { return _components.size(); }
    // The owner node.
    Node* getOwner() const { return _owner; }

private:
    // Detaches and releases every component; true when there were any.
    bool detachAll();
    // update on every component in map order.
    void updateAll(float delta);

    std::unordered_map<std::string, Component*> _components;
    Node* _owner;
};

template <class Owner> void ComponentContainer::removeAll()
{
    if (detachAll()) static_cast<Owner*>(_owner)->unscheduleUpdate();
}

template <class Owner> void ComponentContainer::visit(float delta)
{
    if (_components.empty()) return;
    Owner* owner = static_cast<Owner*>(_owner);
    owner->retain();
    updateAll(delta);
    owner->release();
}

} // namespace tern
