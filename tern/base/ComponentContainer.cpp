/*
 * Pairs the retain in add with one release on removal, and keeps the owner set while onAdd and
 * onRemove run. The map key is the name a component had when it was added, so a held component
 * must keep its name for remove to find it.
 */
#include "tern/base/ComponentContainer.h"

#include <cassert>
#include <utility>

#include "tern/base/Log.h"

namespace tern {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) { _components.max_load_factor(1.0f); }

ComponentContainer::~ComponentContainer() = default;

Component* ComponentContainer::get(const std::string& name) const
{
    auto it = _components.find(name);
    return it == _components.end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component)
{
    assert(component != nullptr);
    if (!component) {
        log("ComponentContainer::add error: component is nullptr!!");
        return false;
    }
    // A taken name leaves the map as it is, and the refused component is neither retained nor
    // given an owner.
    if (!_components.emplace(component->getName(), component).second) return false;
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    auto it = _components.find(name);
    if (it == _components.end()) return false;
    Component* component = it->second;
    // Erased before the hook, so onRemove no longer finds the component here. The container's
    // reference is released last and keeps the pointer valid until then.
    _components.erase(it);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) { return component && remove(component->getName()); }

void ComponentContainer::onEnter()
{
    // A hook must not add or remove components of this container, as that can invalidate the
    // running iterator.
    for (auto& entry : _components)
        entry.second->onEnter();
}

void ComponentContainer::onExit()
{
    for (auto& entry : _components)
        entry.second->onExit();
}

bool ComponentContainer::detachAll()
{
    if (_components.empty()) return false;
    // Take the map out first, so that a component looking at the container
    // from onRemove finds it already empty, as remove() does.
    std::unordered_map<std::string, Component*> detached;
    detached.max_load_factor(1.0f);
    detached.swap(_components);
    for (auto& entry : detached) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    return true;
}

void ComponentContainer::updateAll(float delta)
{
    for (auto& entry : _components)
        entry.second->update(delta);
}

} // namespace tern
