/*
 * Moves a large inner container behind a clipped view, by finger, by timed auto-scroll or by
 * direct jump. Children added to the view go into that container, so scrolling means changing a
 * single position. Touches arrive either from the view's own handlers or from child widgets
 * through interceptTouchEvent(), and both feed the same press, move and release steps. Release may
 * start an auto-scroll, which update() advances each frame. Drags, auto-scroll steps and jumps end
 * in moveInnerContainer(), which updates the position, the scroll bars and, if allowed, the bounce
 * back.
 */
#include "tern/ui/ScrollView.h"

#include <cfloat>
#include <cmath>

#include "tern/actions/TweenFunction.h"
#include "tern/base/Director.h"
#include "tern/base/KeepAlive.h"
#include "tern/base/ObjectFactory.h"
#include "tern/base/Touch.h"
#include "tern/platform/Device.h"
#include "tern/platform/GLView.h"
#include "tern/ui/ScrollViewBar.h"

namespace tern::ui {

namespace {
Ref* createScrollViewByName() { return ScrollView::create(); }
const ObjectFactory::TInfo s_scrollViewType("ScrollView", &createScrollViewByName);

constexpr float kOutOfBoundaryEpsilon = 0.0001f;
constexpr float kBounceBackDuration = 1.0f;
// Velocity is averaged over this many of the latest moves, so the start of a long drag does not
// affect the inertia at its end.
constexpr size_t kMoveRecordSize = 5;

// Allows for rounding, so that a container resting on an edge is not seen as outside it and sent
// into endless bounces.
bool fuzzyZero(const Vec2& v)
{
    return std::abs(v.x) <= kOutOfBoundaryEpsilon && std::abs(v.y) <= kOutOfBoundaryEpsilon;
}
} // namespace

ScrollView* ScrollView::create()
{
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::ScrollView()
{
    setTouchEnabled(true);
    _propagateTouchEvents = false;
}

ScrollView::~ScrollView()
{
    _verticalScrollBar = nullptr;
    _horizontalScrollBar = nullptr;
    _scrollViewEventListener = nullptr;
    _scrollViewEventSelector = nullptr;
}

bool ScrollView::init()
{
    // The container is used straight after this call, so it relies on initRenderer() having run by
    // then.
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled) initScrollBar();
    return true;
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    _innerContainer = Layout::create();
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    // Added as a protected child because the public child methods are redirected to the container
    // itself. Z-order 1 puts it below the scroll bars, which use 2.
    addProtectedChild(_innerContainer, 1, 1);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::onExit()
{
    // Leaving the scene ends a drag or auto-scroll in progress, so listeners still get their ended
    // events.
    Layout::onExit();
    stopOverallScroll();
}

void ScrollView::update(float dt)
{
    if (_autoScrolling) processAutoScrolling(dt);
}

// --- Children ---

void ScrollView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getTag()); }
void ScrollView::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getTag()); }

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    // The child's parent will be the container, so the view's own global z-order has to be handed
    // on here.
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const { return _innerContainer->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const { return _innerContainer->getChildByName(name); }
Vector<Node*>& ScrollView::getChildren() { return _innerContainer->getChildren(); }
const Vector<Node*>& ScrollView::getChildren() const
{
    // The cast selects the const overload; through the plain pointer the non-const one would be
    // called.
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}
ssize_t ScrollView::getChildrenCount() const { return _innerContainer->getChildrenCount(); }
void ScrollView::removeChild(Node* child, bool cleanup) { _innerContainer->removeChild(child, cleanup); }
void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { _innerContainer->removeAllChildrenWithCleanup(cleanup); }

void ScrollView::setLayoutType(Type type) { _innerContainer->setLayoutType(type); }
Layout::Type ScrollView::getLayoutType() const { return _innerContainer->getLayoutType(); }
void ScrollView::doLayout() { _doLayoutDirty = false; }

// --- Sizes and positions ---

const Size& ScrollView::getInnerContainerSize() const { return _innerContainer->getContentSize(); }
const Vec2& ScrollView::getInnerContainerPosition() const { return _innerContainer->getPosition(); }

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size inner = _innerContainer->getContentSize();
    _innerContainer->setContentSize(
        Size(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height)));
    // Lines up the top edges, so a resize returns to the start of the content. A view 200 high
    // with a container 500 high gives y = 200 - 500 = -300.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
    updateScrollBars(getHowMuchOutOfBoundary());
}

// Never lets the container become smaller than the view. If its left or top edge is then out of
// line, it is moved back to the view's left or top. With anchor 0 and a view 200 high, growing
// from 500 to 700 at y = -300 puts the top at 400, so y becomes 200 - 700 = -500.
void ScrollView::setInnerContainerSize(const Size& size)
{
    _innerContainer->setContentSize(
        Size(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height)));
    const Size inner = _innerContainer->getContentSize();
    const Vec2 anchor = _innerContainer->getAnchorPoint();
    Vec2 pos = _innerContainer->getPosition();
    if (_innerContainer->getLeftBoundary() != 0.0f) pos.x = anchor.x * inner.width;
    if (_innerContainer->getTopBoundary() != _contentSize.height)
        pos.y = _contentSize.height - (1.0f - anchor.y) * inner.height;
    setInnerContainerPosition(pos);
    updateScrollBars(Vec2::ZERO);
}

void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    // Setting the same position raises no events.
    if (position == _innerContainer->getPosition()) return;
    _innerContainer->setPosition(position);
    // Must be set before the boundary checks below, or they would answer from the amount cached
    // for the old position.
    _outOfBoundaryAmountDirty = true;
    // These events are raised on each change of position that leaves the container outside an
    // edge, not once per bounce.
    if (_bounceEnabled) {
        if (isOutOfBoundary(MoveDirection::TOP)) dispatchEvent(SelectorEventType::BOUNCE_TOP, EventType::BOUNCE_TOP);
        if (isOutOfBoundary(MoveDirection::BOTTOM))
            dispatchEvent(SelectorEventType::BOUNCE_BOTTOM, EventType::BOUNCE_BOTTOM);
        if (isOutOfBoundary(MoveDirection::LEFT)) dispatchEvent(SelectorEventType::BOUNCE_LEFT, EventType::BOUNCE_LEFT);
        if (isOutOfBoundary(MoveDirection::RIGHT))
            dispatchEvent(SelectorEventType::BOUNCE_RIGHT, EventType::BOUNCE_RIGHT);
    }
    KeepAlive hold(this);
    if (_eventCallback) _eventCallback(this, EventType::CONTAINER_MOVED);
    if (_tnEventCallback) _tnEventCallback(this, static_cast<int>(EventType::CONTAINER_MOVED));
}

// With a zero addition this measures the present position and may use the cache. With any other
// addition it measures a position not yet taken and is computed each time.
Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition)
{
    if (addition == Vec2::ZERO && !_outOfBoundaryAmountDirty) return _outOfBoundaryAmount;
    return outOfEdges(addition, _leftBoundary, _rightBoundary, _topBoundary, _bottomBoundary);
}

// Returns the correction that would bring the container back, not the distance it has strayed. If
// its left edge is at 30 and the limit is 0, x is -30; if its top is at 180 and the limit is 200,
// y is +20. Adding the result to the position closes the gap.
Vec2 ScrollView::outOfEdges(const Vec2& addition, float leftEdge, float rightEdge, float topEdge, float bottomEdge)
{
    Vec2 out;
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    if (left > leftEdge)
        out.x = leftEdge - left;
    else if (right < rightEdge)
        out.x = rightEdge - right;
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    if (top < topEdge)
        out.y = topEdge - top;
    else if (bottom > bottomEdge)
        out.y = bottomEdge - bottom;
    // Only the actual position is cached. The cache does not record which edges were used, so a
    // caller passing its own edges replaces the stored amount.
    if (addition == Vec2::ZERO) {
        _outOfBoundaryAmount = out;
        _outOfBoundaryAmountDirty = false;
    }
    return out;
}

bool ScrollView::isOutOfBoundary(MoveDirection dir)
{
    const Vec2 out = getHowMuchOutOfBoundary();
    switch (dir) {
    case MoveDirection::TOP:
        // The signs are those of the correction: a positive y means the container's top has
        // dropped below the view's top.
        return out.y > 0.0f;
    case MoveDirection::BOTTOM:
        return out.y < 0.0f;
    case MoveDirection::LEFT:
        return out.x < 0.0f;
    case MoveDirection::RIGHT:
        return out.x > 0.0f;
    }
    return false;
}

bool ScrollView::isOutOfBoundary() { return !fuzzyZero(getHowMuchOutOfBoundary()); }

// Removes movement across the scroll axis. Directions other than VERTICAL and HORIZONTAL leave the
// vector unchanged.
Vec2 ScrollView::flattenVectorByDirection(const Vec2& vector) const
{
    Vec2 result = vector;
    if (_direction == Direction::VERTICAL) result.x = 0.0f;
    if (_direction == Direction::HORIZONTAL) result.y = 0.0f;
    return result;
}

// --- Moving ---

void ScrollView::updateScrollBars(const Vec2& outOfBoundary)
{
    if (_verticalScrollBar) _verticalScrollBar->onScrolled(outOfBoundary);
    if (_horizontalScrollBar) _horizontalScrollBar->onScrolled(outOfBoundary);
}

// The position changes first, then the bars, which need the new out-of-bounds amount. Callers pass
// false while the finger is down, so the content is not pulled back during a drag.
void ScrollView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack)
{
    setInnerContainerPosition(_innerContainer->getPosition() + flattenVectorByDirection(deltaMove));
    updateScrollBars(getHowMuchOutOfBoundary());
    if (_bounceEnabled && canStartBounceBack) startBounceBackIfNeeded();
}

bool ScrollView::startBounceBackIfNeeded()
{
    if (!_bounceEnabled) return false;
    const Vec2 out = getHowMuchOutOfBoundary();
    if (fuzzyZero(out)) return false;
    // The out-of-bounds amount is already the needed correction, so it serves directly as the
    // distance to scroll.
    startAutoScroll(out, kBounceBackDuration, true);
    return true;
}

// Only records the plan; update() carries it out. A scroll already running is replaced, and the
// new one begins at the present position.
void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated)
{
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    _autoScrolling = true;
    _autoScrollTargetDelta = adjusted;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = _innerContainer->getPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;

    const Vec2 current = getHowMuchOutOfBoundary();
    if (!fuzzyZero(current)) {
        // Noted at the start so that a scroll beginning outside is not mistaken for one crossing
        // the edge, which would brake the bounce back itself.
        _autoScrollCurrentlyOutOfBoundary = true;
        const Vec2 after = getHowMuchOutOfBoundary(adjusted);
        // Brakes at once if the scroll would end beyond the same edge. A bounce back from -30
        // moves by -30 and ends at 0, so the product is 0 and it runs at full speed.
        if (current.x * after.x > 0.0f || current.y * after.y > 0.0f) {
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = _innerContainer->getPosition();
        }
    }
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated)
{
    startAutoScroll(destination - _innerContainer->getPosition(), timeInSec, attenuated);
}

// Braking begins on the step where the container is first found outside, and that position is kept
// as the point from which further movement is damped. Once begun, it lasts until the next
// startAutoScroll(). Coming back inside clears the outside flag, so a later crossing is noticed
// again.
bool ScrollView::isNecessaryAutoScrollBrake()
{
    if (_autoScrollBraking) return true;
    if (isOutOfBoundary()) {
        if (!_autoScrollCurrentlyOutOfBoundary) {
            _autoScrollCurrentlyOutOfBoundary = true;
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = _innerContainer->getPosition();
            return true;
        }
    } else {
        _autoScrollCurrentlyOutOfBoundary = false;
    }
    return false;
}

float ScrollView::getAutoScrollStopEpsilon() const { return FLT_EPSILON; }

void ScrollView::processAutoScrolling(float deltaTime)
{
    // While braking, time runs 20 times faster and movement past the braking point shrinks to a
    // twentieth. A 0.016 s frame counts as 0.32 s, and a target 100 points past the edge is drawn
    // 5 points past it.
    const float brakingFactor = isNecessaryAutoScrollBrake() ? 0.05f : 1.0f;
    _autoScrollAccumulatedTime += deltaTime * (1.0f / brakingFactor);
    float percentage = _autoScrollAccumulatedTime / _autoScrollTotalTime;
    // A total time of 0 gives infinity, or NaN when no time has passed either; both become 1, so
    // the scroll finishes in this step.
    if (std::isnan(percentage) || percentage > 1.0f) percentage = 1.0f;
    if (_autoScrollAttenuate) percentage = tweenfunc::quintEaseOut(percentage);

    Vec2 newPosition = _autoScrollStartPosition + _autoScrollTargetDelta * percentage;
    // The eased value creeps towards 1, so a larger epsilon ends the scroll sooner. With 0.001 the
    // quintic ease 1 - (1 - t)^5 is close enough at about three quarters of the time.
    bool reachedEnd = std::abs(percentage - 1.0f) <= getAutoScrollStopEpsilon();
    // Lands on the exact target instead of a point slightly short of it.
    if (reachedEnd) newPosition = _autoScrollStartPosition + _autoScrollTargetDelta;

    if (_bounceEnabled) {
        // Without braking the factor is 1 and the braking point cancels out, leaving the position
        // as computed.
        newPosition = _autoScrollBrakingStartPosition + (newPosition - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        // With bounce off, a step that would cross an edge is cut back to it and the scroll ends
        // there.
        const Vec2 out = getHowMuchOutOfBoundary(newPosition - _innerContainer->getPosition());
        if (!fuzzyZero(out)) {
            newPosition += out;
            reachedEnd = true;
        }
    }
    if (reachedEnd) {
        // Cleared before the move below, because that move may start a bounce back, which sets the
        // flag again. Clearing it afterwards would cancel the bounce.
        _autoScrolling = false;
        dispatchEvent(SelectorEventType::AUTOSCROLL_ENDED, EventType::AUTOSCROLL_ENDED);
    }
    moveInnerContainer(newPosition - _innerContainer->getPosition(), reachedEnd);
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    // The time is the fourth root of a fifth of the speed, so hard flicks last only a little
    // longer than soft ones: a speed of 80 gives 2 and a speed of 1280 gives 4.
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, time, true);
}

void ScrollView::scrollChildren(const Vec2& deltaMove)
{
    Vec2 realMove = deltaMove;
    if (_bounceEnabled) {
        const Vec2 out = getHowMuchOutOfBoundary();
        // Outside an edge the content follows the finger at half speed on that axis, which feels
        // like resistance.
        if (out.x != 0.0f) realMove.x *= 0.5f;
        if (out.y != 0.0f) realMove.y *= 0.5f;
    } else {
        // Trims the drag so that it stops at the edge. With the left edge at -10 and a drag of
        // +30, the correction is -20 and the container moves by 10.
        realMove += getHowMuchOutOfBoundary(realMove);
    }

    // Worked out before the move, while the boundaries still hold their old values and adding
    // realMove gives the coming ones. Each edge is tested only when the drag heads towards it, so
    // resting on an edge does not repeat its event.
    bool toBottom = false, toTop = false, toLeft = false, toRight = false;
    if (realMove.y > 0.0f) toBottom = _innerContainer->getBottomBoundary() + realMove.y >= _bottomBoundary;
    if (realMove.y < 0.0f) toTop = _innerContainer->getTopBoundary() + realMove.y <= _topBoundary;
    if (realMove.x < 0.0f) toRight = _innerContainer->getRightBoundary() + realMove.x <= _rightBoundary;
    if (realMove.x > 0.0f) toLeft = _innerContainer->getLeftBoundary() + realMove.x >= _leftBoundary;

    moveInnerContainer(realMove, false);

    if (realMove != Vec2::ZERO) {
        // SCROLLING_BEGAN waits for the first real movement, so a plain tap raises neither it nor
        // SCROLLING_ENDED.
        if (!_scrolling) {
            _scrolling = true;
            dispatchEvent(SelectorEventType::SCROLLING_BEGAN, EventType::SCROLLING_BEGAN);
        }
        dispatchEvent(SelectorEventType::SCROLLING, EventType::SCROLLING);
    }
    if (toBottom) dispatchEvent(SelectorEventType::SCROLL_TO_BOTTOM, EventType::SCROLL_TO_BOTTOM);
    if (toTop) dispatchEvent(SelectorEventType::SCROLL_TO_TOP, EventType::SCROLL_TO_TOP);
    if (toLeft) dispatchEvent(SelectorEventType::SCROLL_TO_LEFT, EventType::SCROLL_TO_LEFT);
    if (toRight) dispatchEvent(SelectorEventType::SCROLL_TO_RIGHT, EventType::SCROLL_TO_RIGHT);
}

// --- Scroll-to and jump-to ---

void ScrollView::scrollToBottom(float t, bool a)
{
    // At y = 0 the container's bottom edge meets the view's. The x position is passed unchanged so
    // that only one axis moves.
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), 0.0f), t, a);
}
void ScrollView::scrollToTop(float t, bool a)
{
    startAutoScrollToDestination(
        Vec2(_innerContainer->getPositionX(), _contentSize.height - _innerContainer->getContentSize().height), t, a);
}
void ScrollView::scrollToLeft(float t, bool a)
{
    startAutoScrollToDestination(Vec2(0.0f, _innerContainer->getPositionY()), t, a);
}
void ScrollView::scrollToRight(float t, bool a)
{
    startAutoScrollToDestination(
        Vec2(_contentSize.width - _innerContainer->getContentSize().width, _innerContainer->getPositionY()), t, a);
}
void ScrollView::scrollToTopLeft(float t, bool a)
{
    // The corner targets need movement on both axes; in any other direction the call does nothing.
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height), t, a);
}
void ScrollView::scrollToTopRight(float t, bool a)
{
    if (_direction != Direction::BOTH) return;
    const Size inner = _innerContainer->getContentSize();
    startAutoScrollToDestination(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height), t, a);
}
void ScrollView::scrollToBottomLeft(float t, bool a)
{
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2::ZERO, t, a);
}
void ScrollView::scrollToBottomRight(float t, bool a)
{
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2(_contentSize.width - _innerContainer->getContentSize().width, 0.0f), t, a);
}
void ScrollView::scrollToPercentVertical(float percent, float t, bool a)
{
    // The y value that shows the top, zero or negative. For a view of 200 and a container of 500
    // it is -300: 0 percent gives -300, 25 percent gives -300 + 75 = -225, and 100 percent gives
    // 0, the bottom.
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), m + m * percent / -100.0f), t, a);
}
void ScrollView::scrollToPercentHorizontal(float percent, float t, bool a)
{
    // The hidden width. If 300 points are hidden, 50 percent gives x = -150, since moving the
    // container left reveals what lies to the right.
    const float w = _innerContainer->getContentSize().width - _contentSize.width;
    startAutoScrollToDestination(Vec2(w * percent / -100.0f, _innerContainer->getPositionY()), t, a);
}
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float t, bool a)
{
    if (_direction != Direction::BOTH) return;
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    const float w = _innerContainer->getContentSize().width - _contentSize.width;
    startAutoScrollToDestination(Vec2(w * percent.x / -100.0f, m + m * percent.y / -100.0f), t, a);
}

// Drops a running auto-scroll without raising AUTOSCROLL_ENDED. The position changes at once, but
// a destination beyond an edge still bounces back when bounce is on.
void ScrollView::jumpToDestination(const Vec2& destination)
{
    _autoScrolling = false;
    moveInnerContainer(destination - _innerContainer->getPosition(), true);
}

void ScrollView::jumpToBottom() { jumpToDestination(Vec2(_innerContainer->getPositionX(), 0.0f)); }
void ScrollView::jumpToTop()
{
    jumpToDestination(
        Vec2(_innerContainer->getPositionX(), _contentSize.height - _innerContainer->getContentSize().height));
}
void ScrollView::jumpToLeft() { jumpToDestination(Vec2(0.0f, _innerContainer->getPositionY())); }
void ScrollView::jumpToRight()
{
    jumpToDestination(
        Vec2(_contentSize.width - _innerContainer->getContentSize().width, _innerContainer->getPositionY()));
}
void ScrollView::jumpToTopLeft()
{
    if (_direction != Direction::BOTH) return;
    jumpToDestination(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
}
void ScrollView::jumpToTopRight()
{
    if (_direction != Direction::BOTH) return;
    const Size inner = _innerContainer->getContentSize();
    jumpToDestination(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height));
}
void ScrollView::jumpToBottomLeft()
{
    if (_direction != Direction::BOTH) return;
    jumpToDestination(Vec2::ZERO);
}
void ScrollView::jumpToBottomRight()
{
    if (_direction != Direction::BOTH) return;
    jumpToDestination(Vec2(_contentSize.width - _innerContainer->getContentSize().width, 0.0f));
}
void ScrollView::jumpToPercentVertical(float percent)
{
    // Uses the same mapping as scrollToPercentVertical(), with 0 percent at the top and 100 at the
    // bottom.
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    jumpToDestination(Vec2(_innerContainer->getPositionX(), m + m * percent / -100.0f));
}
void ScrollView::jumpToPercentHorizontal(float percent)
{
    const float w = _innerContainer->getContentSize().width - _contentSize.width;
    jumpToDestination(Vec2(w * percent / -100.0f, _innerContainer->getPositionY()));
}
void ScrollView::jumpToPercentBothDirection(const Vec2& percent)
{
    if (_direction != Direction::BOTH) return;
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    const float w = _innerContainer->getContentSize().width - _contentSize.width;
    jumpToDestination(Vec2(w * percent.x / -100.0f, m + m * percent.y / -100.0f));
}

// --- Stopping ---

void ScrollView::stopScroll()
{
    // Ends a drag only; an auto-scroll without a drag is left to stopAutoScroll().
    if (!_scrolling) return;
    if (_verticalScrollBar) _verticalScrollBar->onTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchEnded();
    // The flags are cleared before the event goes out, so a handler that calls stopScroll() again
    // returns at once.
    _scrolling = false;
    _bePressed = false;
    startBounceBackIfNeeded();
    dispatchEvent(SelectorEventType::SCROLLING_ENDED, EventType::SCROLLING_ENDED);
}

// Freezes the container where it is. No bounce back is started, so it can stay outside an edge if
// it was stopped there.
void ScrollView::stopAutoScroll()
{
    if (!_autoScrolling) return;
    if (_verticalScrollBar) _verticalScrollBar->onTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchEnded();
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
    dispatchEvent(SelectorEventType::AUTOSCROLL_ENDED, EventType::AUTOSCROLL_ENDED);
}

void ScrollView::stopOverallScroll()
{
    // The order matters: ending a drag may start a bounce back, which is an auto-scroll, and the
    // second call then stops that as well.
    stopScroll();
    stopAutoScroll();
}

// --- Touches ---

bool ScrollView::calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* currPt, Vec3* prevPt)
{
    // Without a camera from the touch's hit test the points cannot be converted, and the callers
    // then skip the movement.
    if (!_hittedByCamera) return false;
    return hitTest(touch->getLocation(), _hittedByCamera, currPt) &&
        hitTest(touch->getPreviousLocation(), _hittedByCamera, prevPt);
}

void ScrollView::gatherTouchMove(const Vec2& delta, int64_t timestamp)
{
    // Drops the oldest entries from both queues together, so that each distance keeps its matching
    // time.
    while (_touchMoveDisplacements.size() >= kMoveRecordSize) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    _touchMoveDisplacements.push_back(delta);
    // Stores the time since the previous record, or since the press for the first one: a timestamp
    // difference of 16 becomes 0.016.
    _touchMoveTimeDeltas.push_back(static_cast<float>(timestamp - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = timestamp;
}

Vec2 ScrollView::calculateTouchMoveVelocity() const
{
    float total = 0.0f;
    for (float t : _touchMoveTimeDeltas)
        total += t;
    // A zero total would divide by zero. A total at or above the threshold means the finger moved
    // slowly or rested, which counts as no velocity and so gives no inertia.
    if (total == 0.0f || total >= _touchTotalTimeThreshold) return Vec2::ZERO;
    Vec2 distance;
    for (const Vec2& d : _touchMoveDisplacements)
        distance += d;
    return distance / total;
}

void ScrollView::handlePressLogic(Touch* touch)
{
    _bePressed = true;
    // Touching moving content catches it where it is, without an AUTOSCROLL_ENDED event.
    _autoScrolling = false;
    _touchMovePreviousTimestamp = touch->getTimestamp();
    // Moves left over from an earlier drag would otherwise count towards the velocity of this one.
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    if (_verticalScrollBar) _verticalScrollBar->onTouchBegan();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchBegan();
}

void ScrollView::handleMoveLogic(Touch* touch)
{
    if (!_bePressed) return;
    Vec3 curr, prev;
    if (!calculateCurrAndPrevTouchPoints(touch, &curr, &prev)) return;
    const Vec2 delta(curr.x - prev.x, curr.y - prev.y);
    scrollChildren(delta);
    gatherTouchMove(delta, touch->getTimestamp());
}

void ScrollView::handleReleaseLogic(Touch* touch)
{
    // A release without a press is ignored, so a second release of the same touch has no effect.
    if (!_bePressed) return;
    Vec3 curr, prev;
    // The release is recorded as a last move. Its time counts too, so holding still before lifting
    // the finger lowers the velocity.
    if (calculateCurrAndPrevTouchPoints(touch, &curr, &prev))
        gatherTouchMove(Vec2(curr.x - prev.x, curr.y - prev.y), touch->getTimestamp());
    _bePressed = false;
    // Bounce back takes priority over inertia: both use the one auto-scroll plan, and starting
    // inertia would overwrite the return to the edge.
    const bool bounceBack = startBounceBackIfNeeded();
    if (!bounceBack && _inertiaScrollEnabled) {
        const Vec2 velocity = calculateTouchMoveVelocity();
        // Coasts for 0.7 of the velocity vector, so a velocity of 1000 travels 700 points before
        // any edge slows it.
        if (velocity != Vec2::ZERO) startAttenuatingAutoScroll(velocity * 0.7f, velocity);
    }
    if (_verticalScrollBar) _verticalScrollBar->onTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchEnded();
    if (_scrolling) {
        _scrolling = false;
        dispatchEvent(SelectorEventType::SCROLLING_ENDED, EventType::SCROLLING_ENDED);
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    const bool claimed = Layout::onTouchBegan(touch, event);
    // While a child widget is passing on its touch through interceptTouchEvent(), the view's own
    // handlers stand aside, or the same movement would be applied twice.
    if (!_isInterceptTouch && _hitted) handlePressLogic(touch);
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    Layout::onTouchMoved(touch, event);
    if (!_isInterceptTouch) handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    // Cleared after the check above, so the touch that is ending is still skipped and the next one
    // starts afresh.
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

// Measuring in inches makes the drag threshold the same physical length on any screen. With a view
// scale of 2 and 160 dpi, 32 points are 64 / 160 = 0.4 inch.
float ScrollView::convertDistanceFromPointToInch(const Vec2& distance) const
{
    GLView* view = _services->director->getOpenGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    const float dpi = static_cast<float>(Device::getDPI());
    return Vec2(distance.x * scaleX / dpi, distance.y * scaleY / dpi).length();
}

// Called with touches that began on a child widget, so a drag starting on a button can still
// scroll. The press is handled at once, but movement counts only past the threshold, so a slightly
// shaky tap stays with the child.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (_direction == Direction::NONE) return;
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        const Vec2 d = location - sender->getTouchBeganPosition();
        Vec2 travel = d;
        // Only travel along the scroll axis counts towards the threshold, so a sideways slip in a
        // vertical view does not take the touch from the child.
        if (_direction == Direction::VERTICAL) travel = Vec2(0.0f, std::abs(d.y));
        if (_direction == Direction::HORIZONTAL) travel = Vec2(std::abs(d.x), 0.0f);
        if (convertDistanceFromPointToInch(travel) > _childFocusCancelOffsetInInch) {
            // The child loses its highlight because the gesture is now a scroll rather than a
            // press on it.
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // Otherwise the flag stays set, so that the view's own onTouchEnded() or
        // onTouchCancelled() skips the release already handled here and then clears it.
        if (sender->isSwallowTouches()) _isInterceptTouch = false;
        break;
    }
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // In a linear layout the container holds the widgets in order, so it searches for the next
    // focus itself.
    const Type type = getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

void ScrollView::dispatchEvent(SelectorEventType selectorType, EventType type)
{
    // Stays in scope across the callbacks below, since a handler may let go of the view before the
    // next one is called.
    KeepAlive hold(this);
    if (_scrollViewEventListener && _scrollViewEventSelector)
        (_scrollViewEventListener->*_scrollViewEventSelector)(this, selectorType);
    if (_eventCallback) _eventCallback(this, type);
    if (_tnEventCallback) _tnEventCallback(this, static_cast<int>(type));
}

// --- Direction and scroll bars ---

void ScrollView::setDirection(Direction dir)
{
    _direction = dir;
    // Which bars exist depends on the direction, so they are rebuilt. Width and auto-hide settings
    // made on the old bars are not carried over here.
    if (_scrollBarEnabled) {
        removeScrollBar();
        initScrollBar();
    }
}

void ScrollView::initScrollBar()
{
    // Creates only what is missing, so repeated calls add no duplicates. BOTH passes both tests
    // and gets two bars.
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        addProtectedChild(_verticalScrollBar, 2);
    }
    if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        addProtectedChild(_horizontalScrollBar, 2);
    }
}

void ScrollView::removeScrollBar()
{
    if (_verticalScrollBar) {
        removeProtectedChild(_verticalScrollBar);
        // The null tells initScrollBar() to create a new bar and keeps the move and touch code
        // from using the removed one.
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar);
        _horizontalScrollBar = nullptr;
    }
}

void ScrollView::setScrollBarEnabled(bool enabled)
{
    if (_scrollBarEnabled == enabled) return;
    if (_scrollBarEnabled) removeScrollBar();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) initScrollBar();
}

void ScrollView::setScrollBarWidth(float width)
{
    // Reaches only bars that exist now. Nothing is remembered for bars created later, so call it
    // after enabling them and setting the direction.
    if (_verticalScrollBar) _verticalScrollBar->setWidth(width);
    if (_horizontalScrollBar) _horizontalScrollBar->setWidth(width);
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled)
{
    if (_verticalScrollBar) _verticalScrollBar->setAutoHideEnabled(enabled);
    if (_horizontalScrollBar) _horizontalScrollBar->setAutoHideEnabled(enabled);
}

// --- Cloning ---

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

void ScrollView::copyClonedWidgetChildren(Widget* model) { Layout::copyClonedWidgetChildren(model); }

void ScrollView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (!model) return;
    Layout::copySpecialProperties(widget);
    // Set first, because it decides which scroll bars the clone has when their settings are copied
    // at the end.
    setDirection(model->_direction);
    setInnerContainerPosition(model->getInnerContainerPosition());
    setInnerContainerSize(model->getInnerContainerSize());
    _topBoundary = model->_topBoundary;
    _bottomBoundary = model->_bottomBoundary;
    _leftBoundary = model->_leftBoundary;
    _rightBoundary = model->_rightBoundary;
    _bePressed = model->_bePressed;
    _childFocusCancelOffsetInInch = model->_childFocusCancelOffsetInInch;
    _touchMoveDisplacements = model->_touchMoveDisplacements;
    _touchMoveTimeDeltas = model->_touchMoveTimeDeltas;
    _touchMovePreviousTimestamp = model->_touchMovePreviousTimestamp;
    _scrolling = model->_scrolling;
    _autoScrolling = model->_autoScrolling;
    _autoScrollAttenuate = model->_autoScrollAttenuate;
    _autoScrollStartPosition = model->_autoScrollStartPosition;
    _autoScrollTargetDelta = model->_autoScrollTargetDelta;
    _autoScrollTotalTime = model->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = model->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = model->_autoScrollBraking;
    _autoScrollBrakingStartPosition = model->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = model->_inertiaScrollEnabled;
    _bounceEnabled = model->_bounceEnabled;
    _scrollViewEventListener = model->_scrollViewEventListener;
    _scrollViewEventSelector = model->_scrollViewEventSelector;
    _eventCallback = model->_eventCallback;
    _tnEventCallback = model->_tnEventCallback;

    setScrollBarEnabled(model->_scrollBarEnabled);
    // Without bars there is no style to copy.
    if (!_scrollBarEnabled) return;
    if (_direction != Direction::HORIZONTAL && _verticalScrollBar && model->_verticalScrollBar)
        _verticalScrollBar->setPositionFromCorner(model->_verticalScrollBar->getPositionFromCorner());
    if (_direction != Direction::VERTICAL && _horizontalScrollBar && model->_horizontalScrollBar)
        _horizontalScrollBar->setPositionFromCorner(model->_horizontalScrollBar->getPositionFromCorner());
    // Both of the clone's bars take their style from one of the model's, the vertical if it
    // exists. Only the corner positions above are copied bar by bar.
    ScrollViewBar* source = model->_verticalScrollBar ? model->_verticalScrollBar : model->_horizontalScrollBar;
    const float width = source ? source->getWidth() : 0.0f;
    const Color3B color = source ? source->getColor() : Color3B(255, 255, 255);
    const bool autoHide = source ? source->isAutoHideEnabled() : false;
    const float autoHideTime = source ? source->getAutoHideTime() : 0.0f;
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (!bar) continue;
        bar->setWidth(width);
        bar->setColor(color);
        bar->setAutoHideEnabled(autoHide);
        bar->setAutoHideTime(autoHideTime);
    }
}

} // namespace tern::ui
