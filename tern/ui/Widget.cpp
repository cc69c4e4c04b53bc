/*
 * Ties a widget's size, position, looks, touches and focus together. A size change runs through
 * setContentSize to onSizeChanged, where child widgets apply their own size and position types, so
 * it travels down the tree until it meets a widget whose size stays the same. Touches arrive from
 * a listener, set the highlight, are offered to the widget parents and then reach the owner's
 * callbacks; the highlight decides between click and cancel. Focus is one static pointer shared by
 * the widgets and moved by the handler that init installs. Percents set before the node runs are
 * stored, and onEnter applies them against the parent.
 */
#include "tern/ui/Widget.h"

#include "tern/2d/Camera.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventFocus.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/KeepAlive.h"
#include "tern/base/Touch.h"
#include "tern/ui/Layout.h"
#include "tern/ui/LayoutComponent.h"

namespace tern::ui {

Widget* Widget::_focusedWidget = nullptr;

namespace {
// Turns a position into fractions of the parent: (50, 25) in a 200 x 100 parent gives (0.25,
// 0.25). A parent with no width or no height gives zero for both axes, which avoids dividing by
// zero.
Vec2 percentOf(const Vec2& value, const Size& parent)
{
    if (parent.width <= 0.0f || parent.height <= 0.0f) return Vec2::ZERO;
    return Vec2(value.x / parent.width, value.y / parent.height);
}
} // namespace

Widget* Widget::create()
{
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Widget::Widget() = default;

Widget::~Widget() { cleanupWidget(); }

// Undoes what the widget holds: the listener and the layout parameters were retained when set, so
// each is released once here. The listener's lambdas capture the plain this pointer, so it has to
// leave the dispatcher before the widget is gone.
void Widget::cleanupWidget()
{
    if (_touchListener) {
        _services->eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    // The focus pointer holds no reference, so it would dangle if the focused widget died without
    // clearing it.
    if (_focusedWidget == this) _focusedWidget = nullptr;
    _touchEventCallback = nullptr;
    _clickEventListener = nullptr;
    _tnEventCallback = nullptr;
    onFocusChanged = nullptr;
    onNextFocusedWidget = nullptr;
    for (auto& entry : _layoutParameterDictionary)
        entry.second->release();
    _layoutParameterDictionary.clear();
}

bool Widget::init()
{
    if (!ProtectedNode::init()) return false;
    // The renderer comes first because the steps below already call virtual hooks that may touch
    // it: setBright runs a press-state hook and ignoreContentAdaptWithSize asks for the renderer's
    // size.
    initRenderer();
    setBright(true);
    // This default handler is what moves the focus flags and the static pointer;
    // dispatchFocusEvent itself only calls it.
    onFocusChanged = [this](Widget* lost, Widget* got) { onFocusChange(lost, got); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

void Widget::onEnter()
{
    // Applies sizes and positions set while the widget was outside a running scene, now that its
    // parent is known.
    if (!_usingLayoutComponent) updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) return;
    // Gives a subclass the chance to refit its renderers just before they are drawn; a hidden
    // widget has returned already and puts the work off until it is shown.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// --- Sizes and positions ---

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(getParent()); }

// Steps over plain nodes on the way up, unlike getWidgetParent, which looks at the direct parent
// alone.
Widget* Widget::getAncestorWidget(Node* node)
{
    if (!node) return nullptr;
    for (Node* parent = node->getParent(); parent; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) return widget;
    }
    return nullptr;
}

Size Widget::parentSizeForPercent() const
{
    const Node* parent = _parent;
    return parent ? parent->getContentSize() : Size::ZERO;
}

// Keeps two sizes: _customSize is the one asked for, _contentSize the one in effect. When the
// widget ignores its given size, the renderer's size replaces the content size right after the
// custom size is stored. A size equal to the one in effect returns early, so neither the percents
// nor the children are touched.
void Widget::setContentSize(const Size& contentSize)
{
    if (_contentSize.equals(contentSize)) return;
    ProtectedNode::setContentSize(contentSize);
    _customSize = contentSize;
    if (!_unifySize && _ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
    if (!_usingLayoutComponent && _running) {
        const Size parent = parentSizeForPercent();
        // Keeps the percent in step with a size set directly: 100 x 30 in a 200 x 100 parent
        // becomes (0.5, 0.3). Each axis has its own guard, so a parent without height still gives
        // a width fraction.
        _sizePercent.x = parent.width > 0.0f ? _customSize.width / parent.width : 0.0f;
        _sizePercent.y = parent.height > 0.0f ? _customSize.height / parent.height : 0.0f;
    }
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent)
{
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    _sizePercent = percent;
    Size size = _customSize;
    // A running widget gets its size at once: (0.5, 0.25) of a 200 x 100 parent is 100 x 25.
    // Otherwise the custom size stands until onEnter, which uses the percent if the size type is
    // PERCENT.
    if (_running) {
        const Size parent = parentSizeForPercent();
        size = Size(parent.width * percent.x, parent.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    // Set again because setContentSize may have stored the renderer's size as the custom one, or
    // returned early without storing anything.
    _customSize = size;
}

void Widget::setPositionPercent(const Vec2& percent)
{
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setPositionPercentX(percent.x);
        component->setPositionPercentY(percent.y);
        component->refreshLayout();
        return;
    }
    // Before the widget runs this is only stored. onEnter applies it with PositionType::PERCENT;
    // with ABSOLUTE it is computed anew from the position instead.
    _positionPercent = percent;
    if (_running && _parent) {
        const Size parent = _parent->getContentSize();
        setPosition(Vec2(parent.width * percent.x, parent.height * percent.y));
    }
}

void Widget::setPosition(const Vec2& position)
{
    if (!_usingLayoutComponent && _running) {
        // The reverse of setPositionPercent, so a widget moved by hand keeps its new place as a
        // fraction when the parent is resized under PositionType::PERCENT.
        if (Widget* parent = getWidgetParent()) _positionPercent = percentOf(position, parent->getContentSize());
    }
    ProtectedNode::setPosition(position);
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    // With unified size the flag is left as it is and the custom size is applied, whatever the
    // argument.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore) return;
    _ignoreSize = ignore;
    setContentSize(ignore ? getVirtualRendererSize() : _customSize);
}

void Widget::updateSizeAndPosition() { updateSizeAndPosition(parentSizeForPercent()); }

// Resolves size first, then position, each by its type. ABSOLUTE keeps the value and refreshes the
// fraction; PERCENT keeps the fraction and computes the value. With a size percent of (0.5, 0.25),
// a parent growing from 200 x 100 to 400 x 100 takes the widget from 100 x 25 to 200 x 25.
void Widget::updateSizeAndPosition(const Size& parentSize)
{
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent.x = parentSize.width > 0.0f ? _customSize.width / parentSize.width : 0.0f;
        _sizePercent.y = parentSize.height > 0.0f ? _customSize.height / parentSize.height : 0.0f;
        break;
    case SizeType::PERCENT: {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        // The computed size is kept even when the renderer's size is the one in effect, so it is
        // there if the widget stops ignoring it.
        _customSize = size;
        break;
    }
    }
    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        _positionPercent = percentOf(position, parentSize);
        break;
    case PositionType::PERCENT:
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    setPosition(position);
}

void Widget::onSizeChanged()
{
    if (_usingLayoutComponent) return;
    // A child may leave the list while it resizes.
    Vector<Node*> children = _children;
    // Each child's setContentSize calls onSizeChanged again for its own children, which carries
    // the layout down. Plain nodes are passed over, and so are the widgets below them.
    for (Node* child : children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition();
    }
}

float Widget::getLeftBoundary() const { return getBoundingBox().origin.x; }
float Widget::getBottomBoundary() const { return getBoundingBox().origin.y; }
float Widget::getRightBoundary() const { return getLeftBoundary() + getBoundingBox().size.width; }
float Widget::getTopBoundary() const { return getBottomBoundary() + getBoundingBox().size.height; }

LayoutComponent* Widget::getOrCreateLayoutComponent()
{
    if (auto* existing = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::COMPONENT_NAME))) return existing;
    LayoutComponent* component = LayoutComponent::create();
    addComponent(component);
    return component;
}

// --- Flips and scale ---

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }
// Takes the flip's sign back out: a flipped widget stored with -2 reports 2.
float Widget::getScaleX() const { return _flippedX ? -ProtectedNode::getScaleX() : ProtectedNode::getScaleX(); }
void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }
float Widget::getScaleY() const { return _flippedY ? -ProtectedNode::getScaleY() : ProtectedNode::getScaleY(); }

// Goes through the setters for each axis so that flips keep their sign; Z has no flip.
void Widget::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

// Reports the X scale alone, which says nothing of Y after setScale(scaleX, scaleY) with two
// different values.
float Widget::getScale() const { return getScaleX(); }

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Widget::setFlippedX(bool flippedX)
{
    // The scale has to be read before the flag changes. At scale 2, it reads 2, sets the flag and
    // stores -2; with the flag set first it would read -2 and store 2 again, and nothing would be
    // mirrored.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

// --- Looks ---

void Widget::setEnabled(bool enabled)
{
    _enabled = enabled;
    // Overrides any earlier setBright, so a caller wanting an enabled widget with the disabled
    // look calls setBright(false) afterwards.
    setBright(enabled);
}

void Widget::setBright(bool bright)
{
    _bright = bright;
    if (_bright) {
        // Clearing the style first makes setBrightStyle see a change. Without it, a widget
        // disabled while NORMAL would be skipped there and keep its disabled look.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    if (_brightStyle == style) return;
    _brightStyle = style;
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        onPressStateChangedToNormal();
        break;
    case BrightStyle::HIGHLIGHT:
        onPressStateChangedToPressed();
        break;
    default:
        break;
    }
}

void Widget::setHighlighted(bool highlight)
{
    if (highlight == _highlight) return;
    _highlight = highlight;
    // A widget that is not bright records the highlight but goes on showing its disabled look.
    if (_bright) {
        setBrightStyle(_highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

// --- Touches ---

void Widget::setTouchEnabled(bool enabled)
{
    // Keeps a repeated call from adding a second listener, or from releasing one that is not
    // there.
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        // The widget's own reference, matched by the release below or in cleanupWidget, keeps the
        // pointer valid whatever the dispatcher does with its own.
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _services->eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        _services->eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
}

bool Widget::isSwallowTouches() const { return _touchListener && _touchListener->isSwallowTouches(); }

// Has no effect while touch is disabled. Each enabling makes a new listener that swallows again,
// so call this after setTouchEnabled(true).
void Widget::setSwallowTouches(bool swallow)
{
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

// Tests in the widget's own space through the world-to-node transform, so the rectangle starts at
// 0, 0 whatever the widget's position, scale or rotation.
bool Widget::hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const
{
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(pt, camera, getWorldToNodeTransform(), rect, p);
}

// Climbs from one clipping layout to the next and stops at the first that does not contain the
// point; with none left, the answer is true. Layouts with clipping off are passed over. As a side
// effect it records in _affectByClipping whether a clipping layout was met, even when the point
// lies outside it.
bool Widget::isClippingParentContainsPoint(const Vec2& pt)
{
    _affectByClipping = false;
    Node* node = getParent();
    while (node) {
        Layout* clipping = nullptr;
        for (; node; node = node->getParent()) {
            auto* layout = dynamic_cast<Layout*>(node);
            if (layout && layout->isClippingEnabled()) {
                clipping = layout;
                break;
            }
        }
        if (!clipping) return true;
        _affectByClipping = true;
        const Camera* camera = Camera::getVisitingCamera();
        if (!camera) camera = _hittedByCamera;
        if (!clipping->hitTest(pt, camera, nullptr)) return false;
        node = clipping->getParent();
    }
    return true;
}

// Returning false declines the touch, so its later phases do not come to this widget. Enabled
// state is checked on widget ancestors, visibility on every ancestor node, and the geometric tests
// run only if both hold.
bool Widget::onTouchBegan(Touch* touch, Event* event)
{
    _hitted = false;
    bool reachable = isVisible() && isEnabled();
    for (Widget* w = getAncestorWidget(this); reachable && w; w = getAncestorWidget(w))
        reachable = w->isEnabled();
    for (Node* n = getParent(); reachable && n; n = n->getParent())
        reachable = n->isVisible();
    if (reachable) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
            // Remembered because the moves that follow must be tested through the camera that saw
            // the press.
            _hittedByCamera = camera;
            _hitted = true;
        }
    }
    if (!_hitted) return false;
    setHighlighted(true);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event)
{
    _touchMovePosition = touch->getLocation();
    // Sliding off the widget drops the highlight and sliding back restores it, so the state at
    // release tells whether the finger was last seen on the widget.
    setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* event)
{
    _touchEndPosition = touch->getLocation();
    // Parents are told before the highlight is read: an interceptTouchEvent that clears the
    // sender's highlight turns this release into a cancel, and no click follows.
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    if (_highlight) {
        setHighlighted(false);
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event* event)
{
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

// Passes the touch one widget level up; the default interceptTouchEvent calls this again on the
// parent, so it climbs with the same sender. A plain node between two widgets ends the climb.
void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    Widget* parent = getWidgetParent();
    if (!parent) return;
    // The parent was not hit itself, so it borrows the camera for the length of the call, for any
    // hit tests it makes while intercepting.
    parent->_hittedByCamera = _hittedByCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hittedByCamera = nullptr;
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    propagateTouchEvent(event, sender, touch);
}

// This and the three methods below tell both kinds of listener, the function object first. The
// integers 0 to 3 passed to the selector equal the TouchEventType values.
void Widget::pushDownEvent()
{
    // A callback may remove the widget from its parent, and members are still read after it
    // returns, so the hold spans all the calls.
    KeepAlive hold(this);
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::BEGAN);
    if (_touchEventListener && _touchEventSelector) (_touchEventListener->*_touchEventSelector)(this, 0);
}

void Widget::moveEvent()
{
    KeepAlive hold(this);
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::MOVED);
    if (_touchEventListener && _touchEventSelector) (_touchEventListener->*_touchEventSelector)(this, 1);
}

void Widget::releaseUpEvent()
{
    KeepAlive hold(this);
    // Focus moves before the callbacks run, so they already see the widget as the focused one; the
    // click comes last.
    if (_focusEnabled) requestFocus();
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::ENDED);
    if (_touchEventListener && _touchEventSelector) (_touchEventListener->*_touchEventSelector)(this, 2);
    if (_clickEventListener) _clickEventListener(this);
}

void Widget::cancelUpEvent()
{
    KeepAlive hold(this);
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::CANCELED);
    if (_touchEventListener && _touchEventSelector) (_touchEventListener->*_touchEventSelector)(this, 3);
}

// copyProperties does not carry this callback over; a subclass whose clones need it copies it in
// copySpecialProperties.
void Widget::addCCSEventListener(const ccWidgetEventCallback& callback) { _tnEventCallback = callback; }

// --- Layout parameters ---

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (!parameter) return;
    // Retained before the old one is released, so setting the parameter already in the slot does
    // not destroy it.
    parameter->retain();
    LayoutParameter*& slot = _layoutParameterDictionary[parameter->getLayoutType()];
    if (slot) slot->release();
    slot = parameter;
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const { return getLayoutParameter(_layoutParameterType); }

// Null when no parameter of that kind was set; the lookup adds no empty entry.
LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const
{
    auto it = _layoutParameterDictionary.find(type);
    return it == _layoutParameterDictionary.end() ? nullptr : it->second;
}

// --- Focus ---

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus)
{
    if (widgetLostFocus) widgetLostFocus->setFocused(false);
    if (widgetGetFocus) {
        widgetGetFocus->setFocused(true);
        _focusedWidget = widgetGetFocus;
    }
}

void Widget::requestFocus()
{
    if (this == _focusedWidget) return;
    dispatchFocusEvent(_focusedWidget, this);
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    // A caller may name a widget that no longer has focus; the one that really has it is then used
    // as the loser.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused()) widgetLoseFocus = _focusedWidget;
    if (widgetGetFocus == widgetLoseFocus) return;
    // Both widgets get the same pair. With the default handlers this sets the same flags twice,
    // which changes nothing the second time. An owner that replaces onFocusChanged on both takes
    // over moving the focus state as well.
    if (widgetGetFocus && widgetGetFocus->onFocusChanged)
        widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged)
        widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    // The event lives on the stack for this one dispatch, after the handlers have run, so
    // listeners must not keep its address.
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    _services->director->getEventDispatcher()->dispatchEvent(&event);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    if (onNextFocusedWidget && onNextFocusedWidget(direction)) {
        Widget* next = onNextFocusedWidget(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    // Without focus there is nothing to move from, unless the search started at a layout, which
    // can still look among its children.
    if (!isFocused() && !currentLayout) return current;
    // The parent layout knows the neighbours, so it is asked first; a layout without one searches
    // itself, and otherwise focus stays where it is.
    if (auto* parentLayout = dynamic_cast<Layout*>(getParent()))
        return parentLayout->findNextFocusedWidget(direction, current);
    if (currentLayout) return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

// --- Cloning ---

Widget* Widget::createCloneInstance() { return Widget::create(); }

// Only widget children are cloned, each with its own subtree. Naming Node::addChild skips any
// addChild override of the subclass.
void Widget::copyClonedWidgetChildren(Widget* model)
{
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) Node::addChild(widget->clone());
    }
}

Widget* Widget::clone()
{
    // The virtual factory gives the copy its kind: a subclass that does not override
    // createCloneInstance is cloned as a plain Widget.
    Widget* copy = createCloneInstance();
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

void Widget::copyProperties(Widget* model)
{
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // Comes after setEnabled, which sets brightness too and would overwrite a model that is
    // enabled but not bright.
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    _actionTag = model->_actionTag;
    // Set directly, without the resizing of ignoreContentAdaptWithSize, so that the setContentSize
    // below already follows the model's mode.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    // Has to follow setContentSize, which stores the size in effect as the custom one; the two
    // differ when the model ignores its given size. The size percent below is copied after it for
    // the same reason.
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // The model's getter leaves out the flip, and setFlippedX below puts it back: a flipped model
    // stored with -2 gives 2 here, then -2 once the flip is set.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    _touchEventCallback = model->_touchEventCallback;
    // The target is a plain pointer that is not retained, so it must outlive the copy as well as
    // the model.
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventListener = model->_clickEventListener;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    // The subclass's own properties come after the shared ones, so its hook can rely on size,
    // scale and looks being in place.
    copySpecialProperties(model);
    // The copy gets clones of the parameters instead of sharing the model's objects, and
    // setLayoutParameter takes a reference to each.
    for (auto& entry : model->_layoutParameterDictionary)
        setLayoutParameter(entry.second->clone());
}

} // namespace tern::ui
