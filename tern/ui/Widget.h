// Widget: the base of the widget kit. A node with protected children that
// takes touches with a pressed look, keeps its size and position as fractions
// of its parent when asked to, carries layout parameters for its Layout, can be
// flipped and cloned, and moves focus between widgets.
//
//     auto* w = tern::ui::Widget::create();
//     w->setContentSize(tern::Size(80, 40));
//     w->setTouchEnabled(true);
//     w->addClickEventListener([](tern::Ref*) { /* pressed and released on it */ });
//     parent->addChild(w);
#pragma once

#include <functional>
#include <map>

#include "tern/2d/ProtectedNode.h"
#include "tern/ui/LayoutParameter.h"

namespace tern {
class Camera;
class Event;
class EventListenerTouchOneByOne;
class Touch;
} // namespace tern

namespace tern::ui {

class LayoutComponent;

// Where the images of a widget come from.
enum class TextureResType : int32_t { LOCAL = 0, PLIST = 1 };

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType : int32_t { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType : int32_t { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType : int32_t { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class BrightStyle : int32_t { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;
    using SEL_TouchEvent = void (Ref::*)(Ref*, int);

    // A new widget, autoreleased; null when init fails.
    static Widget* create();

    Widget();
    ~Widget() override;

    std::string getDescription() const override { return "Widget"; }

    // --- Node operations ---
    // Scales as seen from outside: a flipped widget keeps the sign of its flip underneath.
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;
    // Also keeps the position as a fraction of a widget parent's size (while running).
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    // The size asked for (the custom size), or the renderer's own when ignoring it; lays out the children.
    void setContentSize(const Size& contentSize) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

    // --- Widget operations ---
    // A disabled widget takes no touches (nor do its descendants) and shows its disabled look.
    virtual void setEnabled(bool enabled);
    // Listens to touches (one at a time, swallowed by default); off by default.
    virtual void setTouchEnabled(bool enabled);
    // A callback with an integer event of the subclass's own (a slider's, a check box's).
    virtual void addCCSEventListener(const ccWidgetEventCallback& callback);
    // Mirrors the widget (by negating its scale underneath; getScaleX stays positive).
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    virtual void setSize(const Size& size) { setContentSize(size); }
    // The size as fractions of the parent's (used while running, and with SizeType::PERCENT).
    virtual void setSizePercent(const Vec2& percent);
    // The size a Layout places it by.
    virtual Size getLayoutSize() { return _contentSize; }
    // Whether a screen point seen through the camera falls in the widget's rectangle; p: the point in it.
    virtual bool hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const;
    // The touch handlers: a hit on a visible widget, enabled with all its widget ancestors and not
    // clipped away, highlights it; released while still highlighted, it is clicked.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // The parameter of the kind set last.
    LayoutParameter* getLayoutParameter() const override;
    // Whether the widget takes its renderer's own size (true) instead of the size it was given.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    // The node that draws the widget (an image, a label), and its own size.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }
    // The widget focus moves to from `current` in a direction (onNextFocusedWidget decides first);
    // layouts search their children, a plain widget asks its parent layout.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // A descendant's touch seen on its way up (a scroll view takes over a drag); passes it on up.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Called after the size changed: lays out the widget children (their percent sizes and positions).
    virtual void onSizeChanged();

    // --- Plain operations ---
    // A new widget of the same kind with the same properties and cloned widget children; autoreleased.
    Widget* clone();
    // Takes the model's properties (not its children).
    void copyProperties(Widget* model);
    bool isEnabled() const { return _enabled; }
    bool isTouchEnabled() const { return _touchEnabled; }
    bool isSwallowTouches() const;
    // Whether a touch it takes is kept from the listeners under it (only while touch is enabled).
    void setSwallowTouches(bool swallow);
    // Not bright: the disabled look; bright: the normal or highlighted look.
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    // The pressed look (while a touch is down on it).
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return _highlight; }
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    // Edges of the bounding box in the parent's space.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    // Keeps one parameter per kind (linear, relative); the one set last is the one used.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;
    // Applies the size and position types against the parent's size (or the one given).
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    // The parent when it is a widget, else null.
    Widget* getWidgetParent();
    // The nearest widget above the node (not the node itself).
    static Widget* getAncestorWidget(Node* node);
    bool isFocused() const { return _focused; }
    void setFocused(bool focus) { _focused = focus; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    static Widget* getCurrentFocusedWidget() { return _focusedWidget; }
    // Takes the focus from the focused widget (onFocusChanged on both, then a focus event).
    void requestFocus();
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    // The widget's layout component (made and added the first time).
    LayoutComponent* getOrCreateLayoutComponent();
    // Whether every clipping layout above the widget contains the point.
    bool isClippingParentContainsPoint(const Vec2& pt);
    // Hands a touch of `sender` to the widget parent's interceptTouchEvent.
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // Plain settings the operations above read.
    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }
    const Vec2& getSizePercent() const { return _sizePercent; }
    const Size& getCustomSize() const { return _customSize; }
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    // Size and position percents go through the LayoutComponent instead of the widget's own.
    void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    // Whether its touches go up to the widget parents' interceptTouchEvent (on by default).
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    // Every touch phase on the widget (one callback; a new one replaces it).
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
    void addTouchEventListener(Ref* target, SEL_TouchEvent selector)
    {
        _touchEventListener = target;
        _touchEventSelector = selector;
    }
    // A touch pressed and released on the widget (after the touch callback's ENDED).
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventListener = callback; }
    // Whether a clipping layout was above it at its last touch.
    bool isAffectByClipping() const { return _affectByClipping; }

    // Called on both widgets of a focus change.
    std::function<void(Widget*, Widget*)> onFocusChanged;
    // The caller's override of focus movement.
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

protected:
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model) {}
    virtual void copyClonedWidgetChildren(Widget* model);

    void pushDownEvent();
    void moveEvent();
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    // The size of the widget parent, or of the plain parent when that is no widget.
    Size parentSizeForPercent() const;
    void cleanupWidget();

    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    const Camera* _hittedByCamera = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    std::map<LayoutParameter::Type, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    Ref* _touchEventListener = nullptr;
    SEL_TouchEvent _touchEventSelector = nullptr;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventListener;
    ccWidgetEventCallback _tnEventCallback;

    // The one widget that has focus (not retained).
    static Widget* _focusedWidget;
};

} // namespace tern::ui
