/*
 * Builds a pager on top of the list view, plus a strip of dots that follows it. A layout pass or a
 * move of the inner container finds the item at the view's centre, stores its index in
 * _currentPageIndex and passes it to the indicator. On release, the finger's speed and direction
 * decide between re-centring and turning one page. A change to the item list resizes the dot strip
 * first; a later layout pass or move marks the current dot again, because adding or removing dots
 * clears the mark.
 */
#include "tern/ui/PageView.h"

#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteBase64.h"
#include "tern/base/ObjectFactory.h"
#include "tern/ui/BuiltinImages.h"

namespace tern::ui {

namespace {
Ref* createPageViewByName() { return PageView::create(); }
const ObjectFactory::TInfo s_pageViewType("PageView", &createPageViewByName);

constexpr float kFlickSpeed = 500.0f;
const Vec2 kCentre(0.5f, 0.5f);
} // namespace

PageView* PageView::create()
{
    auto* view = new (std::nothrow) PageView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool PageView::init()
{
    if (!ListView::init()) return false;
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

// Resets the indicator's place to the default for the axis, so a custom anchor has to be set after
// the direction. A horizontal 300 x 200 view puts the indicator at (150, 20), a vertical one at
// (30, 100).
void PageView::setDirection(Direction direction)
{
    ListView::setDirection(direction);
    if (direction == Direction::HORIZONTAL) _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    if (direction == Direction::VERTICAL) _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    if (_indicator) {
        _indicator->setDirection(direction);
        refreshIndicatorPosition();
    }
}

void PageView::remedyLayoutParameter(Widget* item)
{
    // The page takes the view's size before the list works out its layout parameter, so one page
    // fills the view exactly.
    item->setContentSize(_contentSize);
    ListView::remedyLayoutParameter(item);
}

void PageView::onItemListChanged()
{
    ListView::onItemListChanged();
    if (_indicator) _indicator->reset(static_cast<ssize_t>(_items.size()));
}

void PageView::doLayout()
{
    // Finding the centre item on every pass would be wasted work, so nothing happens until the
    // container is marked dirty. The flag is cleared last, after the index has been refreshed from
    // the new item positions.
    if (!_innerContainerDoLayoutDirty) return;
    ListView::doLayout();
    if (_indicator) {
        _currentPageIndex = getIndex(getCenterItemInCurrentView());
        _indicator->indicate(_currentPageIndex);
    }
    _innerContainerDoLayoutDirty = false;
}

void PageView::onSizeChanged()
{
    ListView::onSizeChanged();
    refreshIndicatorPosition();
}

void PageView::refreshIndicatorPosition()
{
    if (_indicator)
        _indicator->setPosition(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                                _contentSize.height * _indicatorPositionAsAnchorPoint.y);
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& anchor)
{
    _indicatorPositionAsAnchorPoint = anchor;
    refreshIndicatorPosition();
}

void PageView::setIndicatorEnabled(bool enabled)
{
    // The pointer itself is the enabled state, so asking for the present state changes nothing and
    // a second indicator is never added.
    if (enabled == (_indicator != nullptr)) return;
    if (enabled) {
        _indicator = PageViewIndicator::create();
        _indicator->setDirection(_direction);
        // The high z-order keeps the dots above the inner container (1) and the scroll bars (2).
        addProtectedChild(_indicator, 10000);
        refreshIndicatorPosition();
        // The dots must exist before one can be marked: indicate() ignores an index beyond the dot
        // count.
        _indicator->reset(static_cast<ssize_t>(_items.size()));
        _indicator->indicate(_currentPageIndex);
    } else {
        removeProtectedChild(_indicator);
        _indicator = nullptr;
    }
}

void PageView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack)
{
    ListView::moveInnerContainer(deltaMove, canStartBounceBack);
    // Dragging, auto-scrolling and jumping all pass through here, so the index and the marked dot
    // change while the pages are still moving, not just when they stop.
    _currentPageIndex = getIndex(getCenterItemInCurrentView());
    if (_indicator) _indicator->indicate(_currentPageIndex);
}

void PageView::handlePressLogic(Touch* touch)
{
    ListView::handlePressLogic(touch);
    if (!_isTouchBegin) {
        _currentPageIndex = getIndex(getCenterItemInCurrentView());
        _isTouchBegin = true;
    }
}

void PageView::handleReleaseLogic(Touch* touch)
{
    // Calls the ScrollView step directly, bypassing ListView's, because the resting page is chosen
    // below.
    ScrollView::handleReleaseLogic(touch);
    if (_items.empty()) return;
    const Vec2 velocity = flattenVectorByDirection(calculateTouchMoveVelocity());
    // With five recorded moves of 12 points in 0.1 s in total, the speed is 600 and counts as a
    // flick; at 8 points each it is 400 and the view just re-centres.
    if (velocity.length() < kFlickSpeed) {
        startMagneticScroll();
        return;
    }
    // A flick with no current page (pages removed since the last layout or move) re-centres.
    Widget* page = getItem(_currentPageIndex);
    if (!page) {
        startMagneticScroll();
        return;
    }
    // The movement the container still needs to bring the current page to the centre.
    const Vec2 toCentre =
        flattenVectorByDirection(calculateItemDestination(kCentre, page, kCentre) - _innerContainer->getPosition());
    // A positive product means the flick already pushes the current page back towards the centre.
    // A page dragged 40 to the left needs +40; a flick of +600 gives 600 * 40 > 0, so the page
    // returns and no page is turned.
    if (velocity.x * toCentre.x > 0.0f || velocity.y * toCentre.y > 0.0f) {
        startMagneticScroll();
        return;
    }
    // Moving the content left or up brings in the next page. Flattening has zeroed the other axis,
    // so only one of the two tests can apply.
    if (velocity.x < 0.0f || velocity.y > 0.0f)
        ++_currentPageIndex;
    else
        --_currentPageIndex;
    // Flicking on from the last of three pages gives 3, which is cut back to 2; flicking back from
    // the first gives -1, raised to 0. The list is known not to be empty here, so the result is a
    // valid index.
    _currentPageIndex = std::min(_currentPageIndex, static_cast<ssize_t>(_items.size()) - 1);
    _currentPageIndex = std::max<ssize_t>(_currentPageIndex, 0);
    // Item positions have to be current before the scroll target is computed from them.
    if (_innerContainerDoLayoutDirty) forceDoLayout();
    scrollToItem(_currentPageIndex, kCentre, kCentre);
}

Widget* PageView::createCloneInstance() { return PageView::create(); }

void PageView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    ListView::copySpecialProperties(widget);
    _tnEventCallback = model->_tnEventCallback;
    _currentPageIndex = model->_currentPageIndex;
    _autoScrollStopEpsilon = model->_autoScrollStopEpsilon;
    _indicatorPositionAsAnchorPoint = model->_indicatorPositionAsAnchorPoint;
    _isTouchBegin = model->_isTouchBegin;
}

// --- Indicator ---

PageViewIndicator* PageViewIndicator::create()
{
    auto* indicator = new (std::nothrow) PageViewIndicator();
    if (indicator && indicator->init()) {
        indicator->autorelease();
        return indicator;
    }
    delete indicator;
    return nullptr;
}

bool PageViewIndicator::init()
{
    if (!ProtectedNode::init()) return false;
    _currentIndexNode = utils::createSpriteFromBase64(builtin::kCircleImage);
    // The marker is a single sprite moved from dot to dot. It stays hidden until reset() has made
    // at least one dot to sit on.
    _currentIndexNode->setVisible(false);
    addProtectedChild(_currentIndexNode, 1);
    return true;
}

void PageViewIndicator::setDirection(ScrollDirection direction)
{
    _direction = direction;
    rearrange();
}

// Applies to dots created afterwards; existing ones keep their image, so set it before the pages
// are counted.
void PageViewIndicator::setIndexNodesTexture(const std::string& file, TextureResType type)
{
    _useDefaultTexture = false;
    _indexNodesTextureFile = file;
    _indexNodesTexType = type;
}

// Centres the strip on the indicator's origin. Three dots 10 wide with a spacing of 23 take 10 * 3
// + 23 * 2 = 76, so the first sits at 5 - 38 = -33 and the others at 0 and 33.
void PageViewIndicator::rearrange()
{
    if (_indexNodes.empty()) return;
    const bool horizontal = _direction == ScrollDirection::HORIZONTAL;
    const Size size = _indexNodes.front()->getContentSize();
    const float s = horizontal ? size.width : size.height;
    const auto n = static_cast<float>(_indexNodes.size());
    const float total = s * n + _spaceBetweenIndexNodes * (n - 1);
    float p = s / 2.0f - total / 2.0f;
    for (Sprite* dot : _indexNodes) {
        // The vertical case negates p because y grows upwards: the first page's dot ends up at the
        // top.
        if (horizontal)
            dot->setPosition(p, size.height / 2.0f);
        else
            dot->setPosition(size.width / 2.0f, -p);
        // The spacing is added to the dot's own size, so it is the gap between the dots' edges at
        // scale 1.
        p += s + _spaceBetweenIndexNodes;
    }
    if (_currentOverlappingIndexNode) _currentIndexNode->setPosition(_currentOverlappingIndexNode->getPosition());
}

void PageViewIndicator::reset(ssize_t numberOfTotalPages)
{
    while (static_cast<ssize_t>(_indexNodes.size()) < numberOfTotalPages)
        increaseNumberOfPages();
    while (static_cast<ssize_t>(_indexNodes.size()) > numberOfTotalPages)
        decreaseNumberOfPages();
    rearrange();
    _currentIndexNode->setVisible(!_indexNodes.empty());
}

void PageViewIndicator::increaseNumberOfPages()
{
    // The marked dot was hidden under the marker, so it is shown again before the mark is dropped.
    // The caller has to call indicate() afterwards.
    if (_currentOverlappingIndexNode) {
        _currentOverlappingIndexNode->setVisible(true);
        _currentOverlappingIndexNode = nullptr;
    }
    Sprite* dot = nullptr;
    if (_useDefaultTexture)
        dot = utils::createSpriteFromBase64(builtin::kCircleImage);
    else if (_indexNodesTexType == TextureResType::LOCAL)
        dot = Sprite::create(_indexNodesTextureFile);
    else
        dot = Sprite::createWithSpriteFrameName(_indexNodesTextureFile);
    if (!dot) return;
    dot->setColor(_indexNodesColor);
    dot->setScale(_indexNodesScale);
    dot->setOpacity(_indexNodesOpacity);
    addProtectedChild(dot);
    _indexNodes.pushBack(dot);
}

void PageViewIndicator::decreaseNumberOfPages()
{
    // Dropping the mark first matters because the dot removed below may be the marked one, and the
    // pointer would outlive it.
    if (_currentOverlappingIndexNode) {
        _currentOverlappingIndexNode->setVisible(true);
        _currentOverlappingIndexNode = nullptr;
    }
    if (_indexNodes.empty()) return;
    // Which dot goes is unimportant, as they are interchangeable and reset() lays out the rest
    // again.
    Sprite* first = _indexNodes.front();
    removeProtectedChild(first);
    _indexNodes.eraseObject(first);
}

void PageViewIndicator::indicate(ssize_t index)
{
    if (index < 0 || index >= static_cast<ssize_t>(_indexNodes.size())) return;
    Sprite* dot = _indexNodes.at(static_cast<size_t>(index));
    // Repeated calls with the same page, as happen during a scroll, end here without touching the
    // sprites.
    if (dot == _currentOverlappingIndexNode) return;
    if (_currentOverlappingIndexNode) _currentOverlappingIndexNode->setVisible(true);
    dot->setVisible(false);
    _currentOverlappingIndexNode = dot;
    _currentIndexNode->setPosition(dot->getPosition());
}

} // namespace tern::ui
