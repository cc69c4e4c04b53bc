// Component: behaviour attached to a node by name.
//
// A node keeps its components in a ComponentContainer, which retains each
// one, sets its owner and calls onAdd; the node's update, onEnter and onExit
// reach every component.
//
//     auto* c = tern::Component::create();
//     c->setName("steering");
//     node->addComponent(c);   // c->getOwner() == node
//
// Derived components override update, onEnter, onExit, onAdd and onRemove.
#pragma once

#include <string>

#include "tern/base/Ref.h"

namespace tern {

class Node;

class Component : public Ref {
public:
    // A new enabled component without a name, autoreleased; null on failure.
    static Component* create();

    // Defaults: no owner, no name, enabled.
    Component();
    ~Component() override;

    // Second construction phase; the base always succeeds.
    virtual bool init();
    // Stores the enabled flag.
    virtual void setEnabled(bool enabled);
    // Stores the name under which a container keeps the component.
    virtual void setName(const std::string& name);
    // Stores the owner (not retained); null when detached.
    virtual void setOwner(Node* owner);
    // Per-frame work, given the frame time; the base does nothing.
    virtual void update(float delta);
    // Writes the component's state to an opaque archive; the base succeeds.
    virtual bool serialize(void* archive);
    // The owner entered the stage; the base does nothing.
    virtual void onEnter();
    // The owner left the stage; the base does nothing.
    virtual void onExit();
    // The component was added to a container; the base does nothing.
    virtual void onAdd();
    // The component was taken out of a container; the base does nothing.
    virtual void onRemove();

    // The name under which a container keeps the component.
    const std::string& getName() const { return _name; }
    // The owning node, or null.
    Node* getOwner() const { return _owner; }
    // Whether the component is enabled.
    bool isEnabled() const { return _enabled; }

protected:
    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
    // The script engine's type of the component; always none (0) here.
    int _scriptType = 0;
};

} // namespace tern
