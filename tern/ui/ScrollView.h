// ScrollView: a clipping Layout showing a window onto a larger inner
// container that the user drags. A release continues with inertia; with
// bounce the container may be pulled past its edges and springs back. The
// scroll-to operations animate, the jump-to operations move at once; the view
// reports drag, edge, bounce and end-of-animation events, and shows scroll bars.
//
//     auto* view = tern::ui::ScrollView::create();
//     view->setContentSize(tern::Size(200, 300));
//     view->setInnerContainerSize(tern::Size(200, 1200));
//     view->setBounceEnabled(true);
//     view->addChild(content);               // goes into the inner container
//     view->scrollToBottom(1.0f, true);       // eased over a second
#pragma once

#include <deque>

#include "tern/ui/Layout.h"
#include "tern/ui/ScrollViewDirection.h"

namespace tern::ui {

class ScrollViewBar;

class ScrollView : public Layout {
public:
    using Direction = ScrollDirection;
    enum class MoveDirection : int32_t { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
    enum class EventType : int32_t {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
        SCROLLING_BEGAN,
        SCROLLING_ENDED,
        AUTOSCROLL_ENDED,
    };
    enum class SelectorEventType : int32_t {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        SCROLLING_BEGAN,
        SCROLLING_ENDED,
        AUTOSCROLL_ENDED,
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;
    using SEL_ScrollViewEvent = void (Ref::*)(Ref*, SelectorEventType);

    // A new view, autoreleased; null when init fails.
    static ScrollView* create();

    ScrollView();
    ~ScrollView() override;

    std::string getDescription() const override { return "ScrollView"; }
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // --- Children go to the inner container (these all act on its children) ---
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- Widget and Layout operations ---
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // A child's touch that moves farther than the cancel offset becomes a drag of the view.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void onSizeChanged() override;
    // The inner container's layout type: how the children are placed in it.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // --- Scroll view operations ---
    // Which ways the user can drag (NONE: not at all); the scroll bars follow.
    virtual void setDirection(Direction dir);
    // Ends the drag in progress as if the finger were lifted (bounces back; SCROLLING_ENDED).
    virtual void stopScroll();
    // Stops an animated scroll, inertia or bounce where it is (AUTOSCROLL_ENDED).
    virtual void stopAutoScroll();
    // Both of the above.
    virtual void stopOverallScroll();
    // Animate the container to an edge or corner over timeInSec, easing out when attenuated;
    // the corners only in Direction::BOTH.
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    // Animate to a percentage of the scrollable distance: 0 the top (or left), 100 the bottom (or right).
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
    // The same moves, made at once.
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);
    // The view's events (one callback; a new one replaces it).
    virtual void addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }

    Direction getDirection() const { return _direction; }
    // The layout that holds the children and moves under the view.
    Layout* getInnerContainer() const { return _innerContainer; }
    const Size& getInnerContainerSize() const;
    const Vec2& getInnerContainerPosition() const;
    // Never smaller than the view; keeps the container's top-left edge where it was.
    void setInnerContainerSize(const Size& size);
    // Moves the container (its bottom-left corner, in the view); reports bounce edges and CONTAINER_MOVED.
    void setInnerContainerPosition(const Vec2& position);
    // Scroll bars for the view's directions (on by default).
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void setScrollBarWidth(float width);
    // Bars that fade out when the view stands still.
    void setScrollBarAutoHideEnabled(bool enabled);
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }

    // The container may be dragged past its edges and springs back.
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    // A released drag glides on, slowing down.
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    // A drag held longer than this gives no inertia when released.
    void setTouchTotalTimeThreshold(float seconds) { _touchTotalTimeThreshold = seconds; }
    float getTouchTotalTimeThreshold() const { return _touchTotalTimeThreshold; }
    // How far a touch begun on a child must move before it becomes the view's drag.
    void setChildFocusCancelOffsetInInch(float inches) { _childFocusCancelOffsetInInch = inches; }
    // Dragged by a touch now; moving by itself now (scroll-to, inertia, bounce).
    bool isScrolling() const { return _scrolling; }
    bool isAutoScrolling() const { return _autoScrolling; }
    void addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector)
    {
        _scrollViewEventListener = target;
        _scrollViewEventSelector = selector;
    }

    // The correction that would bring the container, moved by addition, back inside the edges.
    virtual Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO);

protected:
    void initRenderer() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual void initScrollBar();
    virtual void removeScrollBar();
    virtual void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack);
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    virtual void scrollChildren(const Vec2& deltaMove);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    virtual float getAutoScrollStopEpsilon() const;

    bool isOutOfBoundary(MoveDirection dir);
    bool isOutOfBoundary();
    // getHowMuchOutOfBoundary against the given edges (a list view's magnetic
    // edges lie inside the view's); remembered when addition is zero.
    Vec2 outOfEdges(const Vec2& addition, float leftEdge, float rightEdge, float topEdge, float bottomEdge);
    Vec2 flattenVectorByDirection(const Vec2& vector) const;
    Vec2 calculateTouchMoveVelocity() const;
    bool calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* currPt, Vec3* prevPt);
    // Records a move and the time since the previous one, from the touches' own stamps.
    void gatherTouchMove(const Vec2& delta, int64_t timestamp);
    bool startBounceBackIfNeeded();
    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated);
    bool isNecessaryAutoScrollBrake();
    void processAutoScrolling(float deltaTime);
    void jumpToDestination(const Vec2& destination);
    float convertDistanceFromPointToInch(const Vec2& distance) const;
    void dispatchEvent(SelectorEventType selectorType, EventType type);
    void updateScrollBars(const Vec2& outOfBoundary);

    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _bePressed = false;
    float _childFocusCancelOffsetInInch = 0.04375f;
    std::deque<Vec2> _touchMoveDisplacements;
    std::deque<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;
    bool _scrolling = false;
    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;
    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;
    bool _scrollBarEnabled = true;
    ScrollViewBar* _verticalScrollBar = nullptr;
    ScrollViewBar* _horizontalScrollBar = nullptr;
    Ref* _scrollViewEventListener = nullptr;
    SEL_ScrollViewEvent _scrollViewEventSelector = nullptr;
    ccScrollViewCallback _eventCallback;
};

} // namespace tern::ui
