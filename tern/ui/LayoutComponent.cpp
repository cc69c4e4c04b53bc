/*
 * Sizes and places a node from its parent's size, using margins, percentages and the edge it is
 * attached to. A refresh runs one shared rule for each axis, writes the result to the owner, then
 * descends through the helper to the children, so a parent has its new size before its children
 * read it. The percent setters take a shorter path: they resize the owner at once and recompute
 * the stored margins, which later refreshes use as input.
 */
#include "tern/ui/LayoutComponent.h"

#include <algorithm>

#include "tern/2d/Node.h"
#include "tern/ui/PageView.h"

namespace tern::ui {

const char* const LayoutComponent::COMPONENT_NAME = "__ui_layout";
// While false, no refresh descends to children, though a direct refreshLayout() still updates its
// own owner.
bool Helper::s_activeLayout = true;

LayoutComponent* LayoutComponent::create()
{
    auto* component = new (std::nothrow) LayoutComponent();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

// The name is the key by which Helper::doLayout finds the component on a node.
LayoutComponent::LayoutComponent() { _name = COMPONENT_NAME; }

// Only switches the mode; the size changes at the next percent setter or refresh.
void LayoutComponent::setUsingPercentContentSize(bool used)
{
    _usingPercentWidth = used;
    _usingPercentHeight = used;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// The percentage is a fraction: 0.5 under a parent 200 wide gives 100. It is stored even when
// unused or when there is no parent, ready for a later refresh.
void LayoutComponent::setPercentWidth(float percent)
{
    _percentWidth = percent;
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!_usingPercentWidth || !parent) return;
    Size size = _owner->getContentSize();
    size.width = parent->getContentSize().width * _percentWidth;
    _owner->setContentSize(size);
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent)
{
    _percentHeight = percent;
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!_usingPercentHeight || !parent) return;
    Size size = _owner->getContentSize();
    size.height = parent->getContentSize().height * _percentHeight;
    _owner->setContentSize(size);
    refreshVerticalMargin();
}

// Margins run from the parent's sides to the owner's box, not to its anchor. With parent width
// 200, x 60, anchor 0.5 and width 50, left is 35 and right is 115.
void LayoutComponent::refreshHorizontalMargin()
{
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent) return;
    const Vec2& p = _owner->getPosition();
    const Vec2& a = _owner->getAnchorPoint();
    const Size& s = _owner->getContentSize();
    _leftMargin = p.x - a.x * s.width;
    _rightMargin = parent->getContentSize().width - (p.x + (1.0f - a.x) * s.width);
}

void LayoutComponent::refreshVerticalMargin()
{
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent) return;
    const Vec2& p = _owner->getPosition();
    const Vec2& a = _owner->getAnchorPoint();
    const Size& s = _owner->getContentSize();
    _bottomMargin = p.y - a.y * s.height;
    _topMargin = parent->getContentSize().height - (p.y + (1.0f - a.y) * s.height);
}

namespace {
// One axis of the refresh; the horizontal and vertical rules are the same
// with the near edge (left/bottom) and far edge (right/top) exchanged.
struct Axis {
    int edge; // 0 none, 1 near, 2 far, 3 centre
    float parent, anchor, nearMargin, farMargin;
    bool usingPositionPercent;
    float positionPercent;
    bool stretch, usingPercent;
    float percent;
};

// Size is settled before position, because the anchor offset depends on it. Values that no rule
// touches keep what the caller passed in. With percentOnly, just the percentages of edge 0 apply.
void refreshAxis(const Axis& x, bool percentOnly, float& size, float& pos)
{
    switch (x.edge) {
    case 0:
        if (x.stretch && !percentOnly) {
            size = x.parent * x.percent;
            pos = x.nearMargin + x.anchor * size;
        } else {
            if (x.usingPositionPercent) pos = x.parent * x.positionPercent;
            if (x.usingPercent) size = x.parent * x.percent;
        }
        break;
    case 1:
    case 2:
        if (percentOnly) break;
        if (x.usingPercent || x.stretch) size = x.parent * x.percent;
        // Far edge example: parent 200, margin 20, anchor 0.5 and size 50 give 155, so the box
        // ends at 180.
        pos = x.edge == 1 ? x.nearMargin + x.anchor * size : x.parent - (x.farMargin + (1.0f - x.anchor) * size);
        break;
    case 3:
        if (percentOnly) break;
        if (x.stretch) {
            // Both margins are held: parent 200 with margins 30 and 20 gives size 150. Margins
            // wider than the parent give 0, not a negative size.
            size = std::max(0.0f, x.parent - x.nearMargin - x.farMargin);
            pos = x.nearMargin + x.anchor * size;
        } else {
            if (x.usingPercent) size = x.parent * x.percent;
            // Applied even when usingPositionPercent is false.
            pos = x.parent * x.positionPercent;
        }
        break;
    default:
        break;
    }
}
} // namespace

void LayoutComponent::refreshLayout()
{
    if (!_actived || !_owner) return;
    Node* parent = _owner->getParent();
    if (!parent) return;
    const Size P = parent->getContentSize();
    const Vec2 a = _owner->getAnchorPoint();
    Size size = _owner->getContentSize();
    Vec2 pos = _owner->getPosition();

    refreshAxis({static_cast<int>(_horizontalEdge), P.width, a.x, _leftMargin, _rightMargin, _usingPositionPercentX,
                 _positionPercentX, _usingStretchWidth, _usingPercentWidth, _percentWidth},
                _isPercentOnly, size.width, pos.x);
    refreshAxis({static_cast<int>(_verticalEdge), P.height, a.y, _bottomMargin, _topMargin, _usingPositionPercentY,
                 _positionPercentY, _usingStretchHeight, _usingPercentHeight, _percentHeight},
                _isPercentOnly, size.height, pos.y);

    _owner->setPosition(pos);
    _owner->setContentSize(size);

    // A page view lays out its own pages (resized to it) before their contents.
    if (auto* pageView = dynamic_cast<PageView*>(_owner); pageView && typeid(*_owner) == typeid(PageView)) {
        pageView->forceDoLayout();
        Vector<Widget*> pages = pageView->getItems();
        for (Widget* page : pages)
            Helper::doLayout(page);
    } else {
        // Classes derived from PageView also come here, since the typeid test matches the exact
        // class.
        Helper::doLayout(_owner);
    }
}

void Helper::doLayout(Node* rootNode)
{
    if (!s_activeLayout || !rootNode) return;
    // Iterates over a copy, so a refresh that alters the child list does not disturb the loop.
    Vector<Node*> children = rootNode->getChildren();
    for (Node* child : children) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::COMPONENT_NAME));
        // A child without the component is skipped with its whole subtree, as the descent
        // continues only through refreshLayout().
        if (component && child->getParent()) component->refreshLayout();
    }
}

} // namespace tern::ui
