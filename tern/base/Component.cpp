#include "tern/base/Component.h"

namespace tern {

Component* Component::create() { return createAutoreleased<Component>(); }

Component::Component() = default;

Component::~Component() = default;

bool Component::init() { return true; }

void Component::setEnabled(bool enabled) { _enabled = enabled; }

void Component::setName(const std::string& name) { _name = name; }

void Component::setOwner(Node* owner) { _owner = owner; }

// With no script engine in the system the base hooks have nothing to notify.
void Component::update(float) {}

bool Component::serialize(void*) { return true; }

void Component::onEnter() {}

void Component::onExit() {}

void Component::onAdd() {}

void Component::onRemove() {}

} // namespace tern
