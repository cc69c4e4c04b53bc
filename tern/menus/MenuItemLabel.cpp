/*
 * Wraps a label node in an item that scales up while pressed and changes colour when disabled.
 * selected() records the resting scale, and unselected() and activate() return the item to it, the
 * first with a short action and the second at once. The zoom actions share one tag, by which a new
 * press or release finds and stops the running one.
 */
#include "tern/actions/ScaleTo.h"
#include "tern/menus/MenuItem.h"

namespace tern {

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback)
{
    auto* item = new MenuItemLabel();
    item->initWithLabel(label, callback);
    item->autorelease();
    return item;
}

MenuItemLabel::~MenuItemLabel() = default;

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback)
{
    initWithCallback(callback);
    _originalScale = 1.0f;
    _colorBackup = Color3B::WHITE;
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label)
{
    if (label == _label) return;
    if (label) {
        label->setAnchorPoint(Vec2::ZERO);
        setContentSize(label->getContentSize());
        addChild(label);
    }
    if (_label) removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::activate()
{
    if (!_enabled) return;
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected()
{
    if (!_enabled) return;
    MenuItem::selected();
    // A press during the zoom keeps the resting scale, so the item never grows past 1.2 times it.
    if (Action* zoom = getActionByTag(ZOOM_ACTION_TAG)) {
        stopAction(zoom);
    } else {
        _originalScale = getScale();
    }
    // From a resting scale of 2.0 the target is 2.4; a second press at 2.2 still aims at 2.4, not
    // 2.64.
    Action* zoomIn = ScaleTo::create(ZOOM_DURATION, _originalScale * ZOOM_FACTOR);
    zoomIn->setTag(ZOOM_ACTION_TAG);
    runAction(zoomIn);
}

void MenuItemLabel::unselected()
{
    if (!_enabled) return;
    MenuItem::unselected();
    stopActionByTag(ZOOM_ACTION_TAG);
    Action* zoomOut = ScaleTo::create(ZOOM_DURATION, _originalScale);
    zoomOut->setTag(ZOOM_ACTION_TAG);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    // Only a real change counts: disabling twice would otherwise save the grey as the colour to
    // restore.
    if (_enabled != enabled) {
        if (!enabled) {
            _colorBackup = getColor();
            setColor(_disabledColor);
        } else {
            setColor(_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace tern
