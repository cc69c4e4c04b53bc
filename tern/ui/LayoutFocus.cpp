// Directional focus movement among a Layout's children.
#include <cfloat>
#include <cmath>

#include "tern/ui/Layout.h"

namespace tern::ui {

namespace {
bool isLayout(const Node* node) { return dynamic_cast<const Layout*>(node) != nullptr; }

// Null and non-widget nodes give false, so callers may static_cast a node to Widget once this has
// returned true.
bool isFocusEnabledWidget(const Node* node)
{
    auto* widget = dynamic_cast<const Widget*>(node);
    return widget && widget->isFocusEnabled();
}
} // namespace

// Works in two modes. When focus is arriving here (_isFocusPassing set by another layout) or this
// layout itself is focused, it tries to hand focus to a child and otherwise lets the parent
// continue. In the other mode current is the widget being left, and the search steps along this
// layout's axis or goes outward from this layout.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    if (_isFocusPassing || isFocused()) {
        auto* parent = dynamic_cast<Layout*>(getParent());
        // Cleared before any recursion, so that a later call coming from a child is read as a
        // search from that child and not as focus arriving again.
        _isFocusPassing = false;
        if (_passFocusToChildEnabled) {
            Widget* w = passFocusToChild(direction, current);
            // passFocusToChild returns a Layout when no plain widget took the focus, for example
            // this layout itself when it has no focus-enabled child. The parent then resumes the
            // search from here; without a parent the layout is the result.
            if (isLayout(w) && parent) {
                parent->_isFocusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return w;
        }
        if (!parent) return this;
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
    }
    if (current->isFocused() || isLayout(current)) {
        const bool previous = (_layoutType == Type::HORIZONTAL && direction == FocusDirection::LEFT) ||
            (_layoutType == Type::VERTICAL && direction == FocusDirection::UP);
        const bool next = (_layoutType == Type::HORIZONTAL && direction == FocusDirection::RIGHT) ||
            (_layoutType == Type::VERTICAL && direction == FocusDirection::DOWN);
        // Only linear layouts have an order to step through, so in other types focus stays where
        // it is.
        if (_layoutType != Type::HORIZONTAL && _layoutType != Type::VERTICAL) return current;
        if (previous) return getPreviousFocusedWidget(direction, current);
        if (next) return getNextFocusedWidget(direction, current);
        // The direction crosses this layout's axis, such as UP in a horizontal row, so no sibling
        // inside can be the target. Focus stays put only if nothing lies further that way and no
        // looping ancestor could wrap it.
        if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(current, direction))
            return current;
        // The qualified call runs the base class search with this layout as the starting point,
        // instead of re-entering this override.
        return Widget::findNextFocusedWidget(direction, this);
    }
    return current;
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current)
{
    // Returning the layout itself is the signal by which findNextFocusedWidget knows that nothing
    // in here can take focus.
    if (!checkFocusEnabledChild()) return this;
    Widget* previous = getCurrentFocusedWidget();
    // Must come before the index is asked for, because it installs the finder in
    // onPassFocusToChild. The distances are measured from the widget focused so far, not from
    // current.
    findProperSearchingFunctor(direction, previous);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : 0;
    Widget* w = getChildWidgetByIndex(index);
    if (auto* layout = dynamic_cast<Layout*>(w)) {
        // The flag makes the nested layout treat the call as focus arriving, so it picks one of
        // its own children, level by level.
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, w);
    return w;
}

// Hands focus to a candidate child, or into it when it is a Layout.
Widget* Layout::focusThrough(Widget* candidate, FocusDirection direction, Widget* current)
{
    if (auto* layout = dynamic_cast<Layout*>(candidate)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, candidate);
    return candidate;
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // Not-focusable children are skipped by walking on from them.
    for (;;) {
        const ssize_t index = _children.getIndex(current) + 1; // -1 + 1: from the start
        if (index < static_cast<ssize_t>(_children.size())) {
            Widget* w = getChildWidgetByIndex(index);
            if (!w) return current;
            if (w->isFocusEnabled()) return focusThrough(w, direction, current);
            current = w;
            continue;
        }
        if (_loopFocus) {
            // The check also guards the scan below: past the last widget, getChildWidgetByIndex
            // returns that same widget again, so with no focus-enabled child the scan would never
            // end.
            if (checkFocusEnabledChild()) {
                Widget* w = getChildWidgetByIndex(0);
                while (w && !w->isFocusEnabled())
                    w = getChildWidgetByIndex(_children.getIndex(w) + 1);
                if (w) return focusThrough(w, direction, current);
            }
            return isLayout(current) ? current : _focusedWidget;
        }
        // At the end without looping, the search gives up only when the outer layouts have nothing
        // further in this direction and none of them loops along it.
        if (isLastWidgetInContainer(current, direction) && !isWidgetAncestorSupportLoopFocus(this, direction))
            return isLayout(current) ? current : _focusedWidget;
        return Widget::findNextFocusedWidget(direction, this);
    }
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current)
{
    for (;;) {
        const ssize_t found = _children.getIndex(current);
        if (found >= 1) {
            Widget* w = getChildWidgetByIndex(found - 1);
            if (!w) return current;
            if (w->isFocusEnabled()) return focusThrough(w, direction, current);
            // getChildWidgetByIndex searches forward first, so with a plain node just before
            // current it can hand back current itself. When that widget can't take focus, stopping
            // here prevents an endless loop.
            if (w == current) return current;
            current = w;
            continue;
        }
        if (_loopFocus) {
            if (checkFocusEnabledChild()) {
                // Wrapping backwards starts from the last child and takes the first focus-enabled
                // widget met.
                for (ssize_t i = static_cast<ssize_t>(_children.size()) - 1; i >= 0; --i) {
                    auto* w = dynamic_cast<Widget*>(_children.at(i));
                    if (w && w->isFocusEnabled()) return focusThrough(w, direction, current);
                }
            }
            return isLayout(current) ? current : _focusedWidget;
        }
        if (isLastWidgetInContainer(current, direction) && !isWidgetAncestorSupportLoopFocus(this, direction))
            return isLayout(current) ? current : _focusedWidget;
        return Widget::findNextFocusedWidget(direction, this);
    }
}

// Falls back to 0 when no child qualifies, so the result alone does not prove that the child there
// can take focus.
int Layout::findFirstFocusEnabledWidgetIndex()
{
    for (size_t i = 0; i < _children.size(); ++i) {
        if (isFocusEnabledWidget(_children.at(i))) return static_cast<int>(i);
    }
    return 0;
}

// Resolves an index to a nearby widget rather than strictly to that slot: forward from the index
// first, then backward. With children [sprite, button, sprite], index 2 finds nothing forward and
// returns the button. Null means there is no widget child at all.
Widget* Layout::getChildWidgetByIndex(ssize_t index) const
{
    const ssize_t size = static_cast<ssize_t>(_children.size());
    if (index < 0) index = 0;
    for (ssize_t i = index; i < size; ++i) {
        if (auto* w = dynamic_cast<Widget*>(_children.at(i))) return w;
    }
    // The min lets an index beyond the end work too: index 5 with 3 children starts the backward
    // search at 2.
    for (ssize_t i = std::min(index, size) - 1; i >= 0; --i) {
        if (auto* w = dynamic_cast<Widget*>(_children.at(i))) return w;
    }
    return nullptr;
}

bool Layout::checkFocusEnabledChild() const
{
    for (Node* child : _children) {
        if (isFocusEnabledWidget(child)) return true;
    }
    return false;
}

// Searches depth first in child order. A nested layout without a plain widget is passed over, and
// the search goes on with its next sibling.
Widget* Layout::findFirstNonLayoutWidget()
{
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* w = layout->findFirstNonLayoutWidget()) return w;
        } else if (auto* w = dynamic_cast<Widget*>(child)) {
            return w;
        }
    }
    return nullptr;
}

// With no plain widget inside, the nearest finder is used.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget)
{
    // Without a base widget the finder installed earlier, if there is one, stays in use.
    if (!baseWidget) return;
    Widget* first = findFirstNonLayoutWidget();
    bool nearest = true;
    if (first) {
        const Vec2 b = getWorldCenterPoint(baseWidget);
        const Vec2 f = getWorldCenterPoint(first);
        // Compares the base with the first plain widget to see whether the move really heads
        // towards this layout. Going LEFT from x 300 to a widget at x 100 is a true approach, so
        // the nearest child is right; from x 50 the focus has wrapped around, and the farthest
        // child is the one to enter.
        switch (direction) {
        case FocusDirection::LEFT:
            nearest = b.x > f.x;
            break;
        case FocusDirection::RIGHT:
            nearest = !(b.x > f.x);
            break;
        case FocusDirection::UP:
            nearest = b.y < f.y;
            break;
        case FocusDirection::DOWN:
            nearest = b.y > f.y;
            break;
        }
    }
    if (nearest)
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findNearestChildWidgetIndex(d, w); };
    else
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findFarthestChildWidgetIndex(d, w); };
}

int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget)
{
    // With no outside widget to measure from, the first focus-enabled child is used.
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    float best = FLT_MAX;
    int found = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        if (!isFocusEnabledWidget(_children.at(i))) continue;
        auto* w = static_cast<Widget*>(_children.at(i));
        float distance;
        if (auto* layout = dynamic_cast<Layout*>(w))
            distance = layout->calculateNearestDistance(baseWidget);
        else
            distance = (getWorldCenterPoint(w) - getWorldCenterPoint(baseWidget)).length();
        // The strict comparison keeps the earlier child on a tie. A layout with nothing focusable
        // inside reports FLT_MAX, so it is not chosen over the starting value.
        if (distance < best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget)
{
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    float best = -FLT_MAX;
    int found = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        if (!isFocusEnabledWidget(_children.at(i))) continue;
        auto* w = static_cast<Widget*>(_children.at(i));
        float distance;
        if (auto* layout = dynamic_cast<Layout*>(w))
            distance = layout->calculateFarthestDistance(baseWidget);
        else
            distance = (getWorldCenterPoint(w) - getWorldCenterPoint(baseWidget)).length();
        // Mirrors the nearest search: ties keep the earlier child, and a layout with nothing
        // focusable reports -FLT_MAX and so never wins.
        if (distance > best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Distance from the base to the closest focusable widget at any depth. Nested layouts are entered
// whether or not they are focus-enabled themselves. Distances are cut to whole points, so 12.7 and
// 12.2 count as equal.
float Layout::calculateNearestDistance(Widget* baseWidget)
{
    float best = FLT_MAX;
    for (Node* child : _children) {
        float distance;
        if (auto* layout = dynamic_cast<Layout*>(child))
            distance = std::trunc(layout->calculateNearestDistance(baseWidget));
        else if (isFocusEnabledWidget(child))
            distance = std::trunc(
                (getWorldCenterPoint(static_cast<Widget*>(child)) - getWorldCenterPoint(baseWidget)).length());
        else
            continue;
        if (distance < best) best = distance;
    }
    return best;
}

// Same walk as calculateNearestDistance but keeps the largest distance, starting from -FLT_MAX so
// that even a distance of 0 counts.
float Layout::calculateFarthestDistance(Widget* baseWidget)
{
    float best = -FLT_MAX;
    for (Node* child : _children) {
        float distance;
        if (auto* layout = dynamic_cast<Layout*>(child))
            distance = std::trunc(layout->calculateFarthestDistance(baseWidget));
        else if (isFocusEnabledWidget(child))
            distance = std::trunc(
                (getWorldCenterPoint(static_cast<Widget*>(child)) - getWorldCenterPoint(baseWidget)).length());
        else
            continue;
        if (distance > best) best = distance;
    }
    return best;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const
{
    auto* layout = dynamic_cast<Layout*>(widget);
    // A layout is measured by what it contains, since its own content size may differ from the
    // space its children fill.
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// A widget child without a parameter counts with no margin.
Size Layout::getLayoutAccumulatedSize() const
{
    Size size;
    int widgetCount = 0;
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            size = size + layout->getLayoutAccumulatedSize();
        } else if (auto* w = dynamic_cast<Widget*>(child)) {
            ++widgetCount;
            Margin m;
            if (LayoutParameter* p = w->getLayoutParameter()) m = p->getMargin();
            // Margins count at half their sum: 10 left and 10 right add 10 to the width.
            size = size + w->getContentSize() + Size(m.left + m.right, m.top + m.bottom) * 0.5f;
        }
    }
    // Both axes were summed above, but children share the cross axis, so that sum is reduced to an
    // average. Three 100x40 widgets in a row without margins sum to 300x120, and 120 - 120 / 3 * 2
    // leaves 300x40. The check also avoids a division by zero.
    if (widgetCount > 0) {
        if (_layoutType == Type::HORIZONTAL) size.height -= size.height / widgetCount * (widgetCount - 1);
        if (_layoutType == Type::VERTICAL) size.width -= size.width / widgetCount * (widgetCount - 1);
    }
    return size;
}

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const
{
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    // A widget outside any Layout has no siblings to move to, which also ends the climb through
    // the parents.
    if (!parent) return true;
    const ssize_t index = parent->getChildren().getIndex(widget);
    const ssize_t last = static_cast<ssize_t>(parent->getChildren().size()) - 1;
    const bool horizontal = parent->getLayoutType() == Type::HORIZONTAL;
    const bool vertical = parent->getLayoutType() == Type::VERTICAL;
    if (!horizontal && !vertical) return false;
    const FocusDirection back = horizontal ? FocusDirection::LEFT : FocusDirection::UP;
    const FocusDirection forward = horizontal ? FocusDirection::RIGHT : FocusDirection::DOWN;
    if (direction == back) return index == 0;
    // Being the last child is not enough going forward: each enclosing layout must have nothing
    // after it as well.
    if (direction == forward) return index == last ? isLastWidgetInContainer(parent, direction) : false;
    // Across the parent's axis there is no sibling to reach, so the answer depends on where the
    // parent itself sits.
    return isLastWidgetInContainer(parent, direction);
}

// Climbs until a looping layout whose axis matches the direction is found. For DOWN, a looping row
// inside a looping column is passed over because it only wraps sideways, and the column then
// answers true.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const
{
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) return false;
    if (!parent->isLoopFocus()) return isWidgetAncestorSupportLoopFocus(parent, direction);
    switch (parent->getLayoutType()) {
    case Type::HORIZONTAL:
        if (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT) return true;
        return isWidgetAncestorSupportLoopFocus(parent, direction);
    case Type::VERTICAL:
        if (direction == FocusDirection::UP || direction == FocusDirection::DOWN) return true;
        return isWidgetAncestorSupportLoopFocus(parent, direction);
    default:
        // A looping layout that isn't linear ends the climb with false, even if a layout further
        // up would loop.
        return false;
    }
}

} // namespace tern::ui
