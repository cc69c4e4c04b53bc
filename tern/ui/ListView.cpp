/*
 * Keeps the widget children in list order and gathers changes into one deferred layout pass. A new
 * margin, gravity, padding or size only raises _innerContainerDoLayoutDirty; doLayout() then
 * rewrites each item's z order and margins, sizes the inner container and has it place the items.
 * Jumps, scrollToItem() and the magnetic snap run that pass first, because they depend on where
 * the items lie. A second flag, _outOfBoundaryAmountDirty, marks the stored overscroll as stale
 * when the items or the magnetic type change. Touches arriving in interceptTouchEvent() set the
 * selected index and are passed to the listeners.
 */
#include "tern/ui/ListView.h"

#include <cmath>

#include "tern/base/KeepAlive.h"
#include "tern/base/ObjectFactory.h"

namespace tern::ui {

namespace {
Ref* createListViewByName() { return ListView::create(); }
const ObjectFactory::TInfo s_listViewType("ListView", &createListViewByName);
} // namespace

ListView* ListView::create()
{
    auto* view = new (std::nothrow) ListView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    // Reached after a failed init or a failed allocation; deleting null does nothing.
    delete view;
    return nullptr;
}

ListView::ListView() { setTouchEnabled(true); }

ListView::~ListView()
{
    _listViewEventListener = nullptr;
    _listViewEventSelector = nullptr;
    _items.clear();
    if (_model) _model->release();
}

bool ListView::init()
{
    if (!ScrollView::init()) return false;
    // Goes through the override below, which also sets the layout type that matches the direction.
    setDirection(Direction::VERTICAL);
    return true;
}

// --- Items ---

void ListView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getName()); }
void ListView::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getName()); }

void ListView::addChild(Node* child, int localZOrder, int tag)
{
    ScrollView::addChild(child, localZOrder, tag);
    // An item is appended whatever z order was asked for; doLayout() later overwrites that z order
    // with the list index. Nodes that are not widgets stay out of _items, so they add nothing to
    // the container's size.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

// Only a listed item moves the selection: a child that is no item leaves it.
void ListView::removeChild(Node* child, bool cleanup)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        // The index is looked up before the erase, while the item can still be found. With item 3
        // selected, removing item 1 moves the selection to 2, removing item 3 clears it to -1, and
        // removing item 5 leaves it alone.
        const ssize_t index = getIndex(widget);
        if (_curSelectedIndex != -1 && index != -1) {
            if (_curSelectedIndex > index)
                --_curSelectedIndex;
            else if (_curSelectedIndex == index)
                _curSelectedIndex = -1;
        }
        if (index != -1) _items.eraseObject(widget);
        onItemListChanged();
    }
    ScrollView::removeChild(child, cleanup);
    requestDoLayout();
}

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _curSelectedIndex = -1;
    _items.clear();
    onItemListChanged();
}

void ListView::pushBackCustomItem(Widget* item)
{
    // The item is not listed yet, so getIndex() gives -1 and these margins are provisional; the
    // pass requested below sets them again from its real index.
    remedyLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

Widget* ListView::getItem(ssize_t index) const
{
    if (index < 0 || index >= static_cast<ssize_t>(_items.size())) return nullptr;
    return _items.at(static_cast<size_t>(index));
}

ssize_t ListView::getIndex(Widget* item) const
{
    if (!item) return -1;
    return _items.getIndex(item);
}

// The first and last items' sizes shift the magnetic edges, so a stored overscroll no longer holds
// once the list changes.
void ListView::onItemListChanged() { _outOfBoundaryAmountDirty = true; }

void ListView::setItemModel(Widget* model)
{
    if (!model) return;
    // Retaining before releasing keeps the object alive when the same model is set twice. Null was
    // turned away above, so a model can be replaced but not cleared.
    model->retain();
    if (_model) _model->release();
    _model = model;
}

void ListView::setItemsMargin(float margin)
{
    if (_itemsMargin == margin) return;
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setGravity(Gravity gravity)
{
    if (_gravity == gravity) return;
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setPadding(float left, float top, float right, float bottom)
{
    _leftPadding = left;
    _topPadding = top;
    _rightPadding = right;
    _bottomPadding = bottom;
    requestDoLayout();
}

void ListView::setDirection(Direction dir)
{
    switch (dir) {
    case Direction::VERTICAL:
        setLayoutType(Type::VERTICAL);
        break;
    case Direction::HORIZONTAL:
        setLayoutType(Type::HORIZONTAL);
        break;
    // These reach the base class but keep the previous layout type. With either one, the pass
    // neither resizes the container nor rewrites item margins.
    case Direction::NONE:
    case Direction::BOTH:
        break;
    default:
        return;
    }
    ScrollView::setDirection(dir);
}

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    // The container takes its size across the line from the view, so a resized view needs a new
    // pass.
    requestDoLayout();
}

// --- Layout pass ---

void ListView::requestDoLayout() { _innerContainerDoLayoutDirty = true; }

void ListView::doLayout()
{
    if (!_innerContainerDoLayoutDirty) return;
    for (size_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        // Makes the z orders follow the list order, replacing whatever values the children were
        // added with.
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
    }
    // The container needs its new size before it places the items inside itself.
    updateInnerContainerSize();
    _innerContainer->forceDoLayout();
    // Cleared last, so a request raised by the steps above does not cause another pass.
    _innerContainerDoLayoutDirty = false;
}

void ListView::updateInnerContainerSize()
{
    const size_t n = _items.size();
    if (_direction == Direction::VERTICAL) {
        float height = 0.0f;
        // The count is unsigned, so n - 1 would wrap round for an empty list; such a list asks for
        // height 0, without paddings. Three items 40 high with margin 4 and paddings 10 and 6 give
        // 2 * 4 + 10 + 6 + 120 = 144, which matches the margins handed out in
        // remedyVerticalLayoutParameter().
        if (n > 0) {
            height = (n - 1) * _itemsMargin + _topPadding + _bottomPadding;
            for (Widget* item : _items)
                height += item->getContentSize().height;
        }
        setInnerContainerSize(Size(_contentSize.width, height));
    } else if (_direction == Direction::HORIZONTAL) {
        float width = 0.0f;
        if (n > 0) {
            width = (n - 1) * _itemsMargin + _leftPadding + _rightPadding;
            for (Widget* item : _items)
                width += item->getContentSize().width;
        }
        setInnerContainerSize(Size(width, _contentSize.height));
    }
}

void ListView::remedyLayoutParameter(Widget* item)
{
    // A linear parameter the item already has is edited in place, so a margin set on it by the
    // caller is overwritten. An item with no parameter, or one of another kind, gets a new one,
    // attached once it is filled in.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool fresh = parameter == nullptr;
    if (fresh) parameter = LinearLayoutParameter::create();
    const ssize_t index = getIndex(item);
    if (_direction == Direction::VERTICAL) remedyVerticalLayoutParameter(parameter, index);
    if (_direction == Direction::HORIZONTAL) remedyHorizontalLayoutParameter(parameter, index);
    if (fresh) item->setLayoutParameter(parameter);
}

void ListView::remedyVerticalLayoutParameter(LinearLayoutParameter* p, ssize_t index)
{
    using G = LinearLayoutParameter::LinearGravity;
    // A gravity meant for the other axis, such as the initial CENTER_VERTICAL, falls to the
    // default and leaves the item's own gravity as it is.
    switch (_gravity) {
    case Gravity::LEFT:
        p->setGravity(G::LEFT);
        break;
    case Gravity::RIGHT:
        p->setGravity(G::RIGHT);
        break;
    case Gravity::CENTER_HORIZONTAL:
        p->setGravity(G::CENTER_HORIZONTAL);
        break;
    default:
        break;
    }
    // The gap between two items is carried by the lower one as its top margin, so it is not
    // counted twice. With margin 4, top padding 10 and bottom padding 6, three items get top
    // margins 10, 4, 4 and bottom margins 0, 0, 6. A single item counts as the first.
    const ssize_t last = static_cast<ssize_t>(_items.size()) - 1;
    if (index == 0)
        p->setMargin(Margin(_leftPadding, _topPadding, _rightPadding, 0.0f));
    else if (index == last)
        p->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, _bottomPadding));
    else
        p->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, 0.0f));
}

void ListView::remedyHorizontalLayoutParameter(LinearLayoutParameter* p, ssize_t index)
{
    using G = LinearLayoutParameter::LinearGravity;
    switch (_gravity) {
    case Gravity::TOP:
        p->setGravity(G::TOP);
        break;
    case Gravity::BOTTOM:
        p->setGravity(G::BOTTOM);
        break;
    case Gravity::CENTER_VERTICAL:
        p->setGravity(G::CENTER_VERTICAL);
        break;
    default:
        break;
    }
    // Same scheme turned sideways: the gap is the left margin of the item to its right, and the
    // top and bottom paddings go to every item.
    const ssize_t last = static_cast<ssize_t>(_items.size()) - 1;
    if (index == 0)
        p->setMargin(Margin(_leftPadding, _topPadding, 0.0f, _bottomPadding));
    else if (index == last)
        p->setMargin(Margin(_itemsMargin, _topPadding, _rightPadding, _bottomPadding));
    else
        p->setMargin(Margin(_itemsMargin, _topPadding, 0.0f, _bottomPadding));
}

void ListView::jumpToBottom() { doLayout(), ScrollView::jumpToBottom(); }
void ListView::jumpToTop() { doLayout(), ScrollView::jumpToTop(); }
void ListView::jumpToLeft() { doLayout(), ScrollView::jumpToLeft(); }
void ListView::jumpToRight() { doLayout(), ScrollView::jumpToRight(); }
void ListView::jumpToTopLeft() { doLayout(), ScrollView::jumpToTopLeft(); }
void ListView::jumpToTopRight() { doLayout(), ScrollView::jumpToTopRight(); }
void ListView::jumpToBottomLeft() { doLayout(), ScrollView::jumpToBottomLeft(); }
void ListView::jumpToBottomRight() { doLayout(), ScrollView::jumpToBottomRight(); }
void ListView::jumpToPercentVertical(float percent) { doLayout(), ScrollView::jumpToPercentVertical(percent); }
void ListView::jumpToPercentHorizontal(float percent) { doLayout(), ScrollView::jumpToPercentHorizontal(percent); }
void ListView::jumpToPercentBothDirection(const Vec2& percent)
{
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// --- Item geometry ---

Vec2 ListView::anchorOf(MagneticType type)
{
    // Fractions of a size with y pointing up, so 1 is the top edge. BOTH_END gives the top left
    // corner, which serves as the starting end in either direction.
    switch (type) {
    case MagneticType::CENTER:
        return Vec2(0.5f, 0.5f);
    case MagneticType::BOTH_END:
        return Vec2(0.0f, 1.0f);
    case MagneticType::LEFT:
        return Vec2(0.0f, 0.5f);
    case MagneticType::RIGHT:
        return Vec2(1.0f, 0.5f);
    case MagneticType::TOP:
        return Vec2(0.5f, 1.0f);
    case MagneticType::BOTTOM:
        return Vec2(0.5f, 0.0f);
    default:
        return Vec2::ZERO;
    }
}

Vec2 ListView::calculateItemPositionWithAnchor(Widget* item, const Vec2& a) const
{
    const Size size = item->getContentSize();
    // The result is in the container's coordinates: an item 200 by 40 with its left at 0 and
    // bottom at 100 has its centre at (100, 120).
    return Vec2(item->getLeftBoundary() + size.width * a.x, item->getBottomBoundary() + size.height * a.y);
}

Vec2 ListView::calculateItemDestination(const Vec2& ratio, Widget* item, const Vec2& a) const
{
    // A point of the view equals the container's position plus the item's point, so the difference
    // is where the container must go. In a view of 200 by 300, centring an item whose centre is
    // (100, 120) gives (100, 150) - (100, 120) = (0, 30).
    return Vec2(_contentSize.width * ratio.x, _contentSize.height * ratio.y) - calculateItemPositionWithAnchor(item, a);
}

// Items lie in list order along the line, so their anchor points are ordered
// along the scrolling axis: a binary search on that coordinate finds where the
// target falls, and the two neighbours there are compared by distance (ties to
// the lower index). Comparing only the ends of a range would pick the wrong
// item when the items differ in size.
Widget* ListView::getClosestItemToPosition(const Vec2& target, const Vec2& a)
{
    // Positions are read as they stand, with no layout pass here; after adding items, call
    // doLayout() first, as startMagneticScroll() does.
    if (_items.empty()) return nullptr;
    const ssize_t count = static_cast<ssize_t>(_items.size());
    auto distance = [&](ssize_t i) { return (target - calculateItemPositionWithAnchor(_items.at(i), a)).length(); };
    auto best = [&](ssize_t from, ssize_t to) {
        ssize_t found = from;
        float smallest = distance(from);
        for (ssize_t i = from + 1; i <= to; ++i) {
            const float d = distance(i);
            if (d < smallest) smallest = d, found = i;
        }
        return _items.at(found);
    };
    // Without a single scrolling axis there is no order to search by, so every item is measured.
    if (_direction != Direction::VERTICAL && _direction != Direction::HORIZONTAL) return best(0, count - 1);

    const bool vertical = _direction == Direction::VERTICAL;
    // Along the list: increasing x, or decreasing y.
    auto along = [&](ssize_t i) {
        const Vec2 p = calculateItemPositionWithAnchor(_items.at(i), a);
        return vertical ? -p.y : p.x;
    };
    // Negating y makes the values rise with the index, as the search needs. For centres at y 180,
    // 140, 100 and a target at 130, the values are -180, -140, -100 and the key is -130: lo ends
    // at 2, items 1 and 2 are compared, and item 1 wins with 10 against 30.
    const float key = vertical ? -target.y : target.x;
    ssize_t lo = 0, hi = count; // first index whose position is at or past the key
    while (lo < hi) {
        const ssize_t mid = (lo + hi) / 2;
        if (along(mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The clamps cover targets beyond either end: lo of 0 leaves just the first item, lo equal to
    // count just the last.
    return best(std::max<ssize_t>(lo - 1, 0), std::min(lo, count - 1));
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& ratio, const Vec2& a)
{
    // Subtracting the container's position turns a point of the view into one of the container.
    // With the container at (0, -100) and a view of 200 by 300, the view's centre is (100, 250).
    const Vec2 target =
        -_innerContainer->getPosition() + Vec2(_contentSize.width * ratio.x, _contentSize.height * ratio.y);
    return getClosestItemToPosition(target, a);
}

Widget* ListView::getCenterItemInCurrentView()
{
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

void ListView::scrollToItem(ssize_t index, const Vec2& ratio, const Vec2& a)
{
    scrollToItem(index, ratio, a, _scrollTime);
}

void ListView::scrollToItem(ssize_t index, const Vec2& ratio, const Vec2& a, float timeInSec)
{
    doLayout(); // items added since the last visit have no place yet
    Widget* item = getItem(index);
    if (!item) return;
    startAutoScrollToDestination(calculateItemDestination(ratio, item, a), timeInSec, true);
}

// --- Magnetic scrolling ---

void ListView::setMagneticType(MagneticType type)
{
    _magneticType = type;
    // The edges computed in getHowMuchOutOfBoundary() depend on the type.
    _outOfBoundaryAmountDirty = true;
    startMagneticScroll();
}

void ListView::startMagneticScroll()
{
    if (_items.empty() || _magneticType == MagneticType::NONE) return;
    // A list set up before its first visit snaps to where its items will be, not to where they were added.
    doLayout();
    const Vec2 a = anchorOf(_magneticType);
    // Read after the pass above, since resizing the container may move it. The same anchor is used
    // for the view and the item, so centre meets centre and top meets top.
    const Vec2 m = -_innerContainer->getPosition() + Vec2(_contentSize.width * a.x, _contentSize.height * a.y);
    Widget* target = getClosestItemToPosition(m, a);
    scrollToItem(getIndex(target), a, a);
}

void ListView::handleReleaseLogic(Touch* touch)
{
    ScrollView::handleReleaseLogic(touch);
    // A release that sets off a glide is snapped in startAttenuatingAutoScroll(); this handles a
    // list let go without one.
    if (!_autoScrolling) startMagneticScroll();
}

void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    Vec2 adjusted = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        adjusted = flattenVectorByDirection(adjusted);
        // The glide is bent towards an item only if it would end within the edges; otherwise the
        // flattened move goes to the base class as it is.
        if (getHowMuchOutOfBoundary(adjusted) == Vec2::ZERO) {
            MagneticType type = _magneticType;
            // The end the list is heading for decides: a container moving right uncovers items on
            // the left, and one moving up uncovers items further down.
            if (type == MagneticType::BOTH_END) {
                if (_direction == Direction::HORIZONTAL)
                    type = adjusted.x > 0.0f ? MagneticType::LEFT : MagneticType::RIGHT;
                else if (_direction == Direction::VERTICAL)
                    type = adjusted.y > 0.0f ? MagneticType::BOTTOM : MagneticType::TOP;
            }
            const Vec2 a = anchorOf(type);
            const Vec2 m = -_innerContainer->getPosition() + Vec2(_contentSize.width * a.x, _contentSize.height * a.y);
            // After the glide, the view's point lies at m - adjusted in the container. With m at y
            // 250 and a glide of 50 that is 200; if the nearest item's point is at 190, the glide
            // becomes 250 - 190 = 60 and ends exactly on it.
            Widget* target = getClosestItemToPosition(m - adjusted, a);
            adjusted = m - calculateItemPositionWithAnchor(target, a);
        }
    }
    ScrollView::startAttenuatingAutoScroll(adjusted, initialVelocity);
}

Vec2 ListView::getHowMuchOutOfBoundary(const Vec2& addition)
{
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE ||
        _magneticType == MagneticType::BOTH_END)
        return ScrollView::getHowMuchOutOfBoundary(addition);
    // The stored amount answers only for a zero addition; any other move has to be worked out
    // anew.
    if (addition == Vec2::ZERO && !_outOfBoundaryAmountDirty) return _outOfBoundaryAmount;

    const Vec2 S(_contentSize.width, _contentSize.height);
    const Size f = _items.front()->getContentSize();
    const Size l = _items.back()->getContentSize();
    const Vec2 F(f.width, f.height), L(l.width, l.height);
    Vec2 firstAdj, lastAdj;
    // Each adjustment pulls an edge inwards so that the end item can rest on the magnetic point.
    // For CENTER in a view 300 high, a first item 40 high gives (300 - 40) / 2 = 130: its top may
    // come down to 170, which puts its centre at 150. For TOP, only the last item needs room, for
    // BOTTOM only the first.
    switch (_magneticType) {
    case MagneticType::CENTER:
        firstAdj = (S - F) / 2.0f;
        lastAdj = (S - L) / 2.0f;
        break;
    case MagneticType::LEFT:
    case MagneticType::TOP:
        lastAdj = S - L;
        break;
    case MagneticType::RIGHT:
    case MagneticType::BOTTOM:
        firstAdj = S - F;
        break;
    default:
        break;
    }
    return outOfEdges(addition, _leftBoundary + firstAdj.x, _rightBoundary - lastAdj.x, _topBoundary - firstAdj.y,
                      _bottomBoundary + lastAdj.y);
}

// --- Selection events ---

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (event == TouchEventType::MOVED || !_touchEnabled) return;
    // Climbs from the touched widget to the direct child of the container, so touching a button
    // inside a row selects the row. If the climb meets a parent that is no widget, the selection
    // stays as it was.
    for (Widget* w = sender; w;) {
        Node* parent = w->getParent();
        if (parent == _innerContainer) {
            _curSelectedIndex = getIndex(w);
            break;
        }
        w = dynamic_cast<Widget*>(parent);
    }
    // The highlight is tested on the touched widget itself, not on the item found above.
    if (sender->isHighlighted()) selectedItemEvent(event);
}

void ListView::selectedItemEvent(TouchEventType event)
{
    // A callback may drop the last outside reference to the list, and the lines after it still
    // read members.
    KeepAlive hold(this);
    // Everything other than BEGAN counts as an end; the caller has already dropped MOVED.
    const EventType type =
        event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    // The target is stored as a plain pointer and not retained, so it has to outlive its
    // registration here.
    if (_listViewEventListener && _listViewEventSelector)
        (_listViewEventListener->*_listViewEventSelector)(this, static_cast<int>(type));
    if (_eventCallback) _eventCallback(this, type);
    if (_tnEventCallback) _tnEventCallback(this, static_cast<int>(type));
}

// --- Cloning ---

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copyClonedWidgetChildren(Widget* model)
{
    auto* list = dynamic_cast<ListView*>(model);
    if (!list) return;
    // Only items are cloned here, and in list order, so their indices match the model's.
    for (Widget* item : list->getItems())
        pushBackCustomItem(item->clone());
}

void ListView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) return;
    ScrollView::copySpecialProperties(widget);
    // The clone shares the model object and takes its own reference to it; the object itself is
    // not cloned.
    setItemModel(model->_model);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventListener = model->_listViewEventListener;
    _listViewEventSelector = model->_listViewEventSelector;
    _eventCallback = model->_eventCallback;
}

} // namespace tern::ui
