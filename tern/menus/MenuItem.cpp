/*
 * Keeps the pressed and enabled flags of a menu item and the callback it fires; the subclasses
 * call these methods and add their own visuals.
 */
#include "tern/menus/MenuItem.h"

#include "tern/base/StringUtils.h"

namespace tern {

MenuItem* MenuItem::create(const MenuCallback& callback)
{
    auto* item = new MenuItem();
    item->initWithCallback(callback);
    item->autorelease();
    return item;
}

MenuItem::~MenuItem() = default;

std::string MenuItem::getDescription() const { return StringUtils::format("<MenuItem | tag = %d>", _tag); }

bool MenuItem::initWithCallback(const MenuCallback& callback)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

void MenuItem::activate()
{
    // Calling an empty std::function throws std::bad_function_call, so an item without a callback
    // does nothing here.
    if (_enabled && _callback) _callback(this);
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

} // namespace tern
