/*
 * Keeps a list of sub-items and attaches just the chosen one as a child, giving the toggle its
 * size. Every change of the shown item goes through setSelectedIndex(), which both init and
 * activate() use. Presses are passed to the shown sub-item, while enabling and cleanup go to the
 * whole list.
 */
#include "tern/base/Log.h"
#include "tern/menus/MenuItem.h"

namespace tern {

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback, MenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    auto* toggle = new MenuItemToggle();
    toggle->initWithCallback(callback, item, args);
    va_end(args);
    toggle->autorelease();
    return toggle;
}

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback, const Vector<MenuItem*>& items)
{
    auto* toggle = new MenuItemToggle();
    toggle->initWithCallback(callback, items);
    toggle->autorelease();
    return toggle;
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item)
{
    Vector<MenuItem*> items;
    if (item) items.pushBack(item);
    return createWithCallback(nullptr, items);
}

MenuItemToggle::~MenuItemToggle() = default;

bool MenuItemToggle::initWithCallback(const MenuCallback& callback, MenuItem* item, va_list args)
{
    Vector<MenuItem*> items;
    // The argument list must end in a null pointer, as nothing else stops the loop.
    for (MenuItem* i = item; i; i = va_arg(args, MenuItem*))
        items.pushBack(i);
    return initWithCallback(callback, items);
}

bool MenuItemToggle::initWithCallback(const MenuCallback& callback, const Vector<MenuItem*>& items)
{
    MenuItem::initWithCallback(callback);
    _subItems = items;
    // Must precede the call below, which returns at once if the index is already 0; with an empty
    // list NO_INDEX stays.
    _selectedIndex = NO_INDEX;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item)
{
    if (!item) return;
    _subItems.pushBack(item);
    if (_selectedIndex == NO_INDEX) setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(uint32_t index)
{
    if (index == _selectedIndex || _subItems.empty()) return;
    if (index >= _subItems.size()) {
        log("MenuItemToggle: index %u is past the last of %zu sub-items; ignored", index, _subItems.size());
        return;
    }
    _selectedIndex = index;
    // Passing false detaches the old sub-item without cleaning it up, as it may be shown again.
    if (_selectedItem) _selectedItem->removeFromParentAndCleanup(false);
    _selectedItem = _subItems.at(index);
    addChild(_selectedItem);
    const Size& size = _selectedItem->getContentSize();
    setContentSize(size);
    // An 80 by 40 sub-item is placed at (40, 20), where a centred anchor makes it cover the toggle
    // exactly.
    _selectedItem->setPosition(size.width / 2, size.height / 2);
}

void MenuItemToggle::activate()
{
    if (!_enabled) return;
    // With three sub-items, index 2 wraps to 0; with one, the index stays 0 and just the toggle's
    // callback runs. The sub-item's own callback is not called.
    if (!_subItems.empty()) setSelectedIndex((_selectedIndex + 1) % _subItems.size());
    MenuItem::activate();
}

void MenuItemToggle::selected()
{
    MenuItem::selected();
    if (_selectedItem) _selectedItem->selected();
}

void MenuItemToggle::unselected()
{
    MenuItem::unselected();
    if (_selectedItem) _selectedItem->unselected();
}

void MenuItemToggle::setEnabled(bool enabled)
{
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : _subItems)
        item->setEnabled(enabled);
}

void MenuItemToggle::cleanup()
{
    // Hidden sub-items are not children at this point, so they are reached through the list.
    for (MenuItem* item : _subItems)
        item->cleanup();
    MenuItem::cleanup();
}

} // namespace tern
