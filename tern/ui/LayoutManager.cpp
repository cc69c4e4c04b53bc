/*
 * Turns layout parameters into child positions for three strategies: a vertical stack, a
 * horizontal row, and placement relative to the parent or to a named sibling. The linear managers
 * make one pass, carrying a running edge from child to child, so child order decides the result.
 * The relative manager gathers the widgets first, then repeats passes, because a child can be
 * placed only after the sibling it refers to. In each pass it computes an unmargined position into
 * shared member fields, adjusts that by the margins, and applies it to the child. Coordinates have
 * y pointing up, and positions are those of the anchor point, hence the recurring anchor terms.
 */
#include "tern/ui/LayoutManager.h"

#include "tern/ui/LayoutParameter.h"
#include "tern/ui/Widget.h"

namespace tern::ui {

namespace {
// The nothrow new gives null instead of an exception when allocation fails. The object is
// autoreleased, so a caller that wants to keep it beyond the pool's next drain must retain it.
template <class T> T* makeAutoreleased()
{
    auto* object = new (std::nothrow) T();
    if (object) object->autorelease();
    return object;
}

// Null covers a node that isn't a parameter holder, one without a parameter and one with another
// kind of parameter; the linear managers skip such children, which then take up no space.
LinearLayoutParameter* linearParameterOf(Node* node)
{
    auto* protocol = dynamic_cast<LayoutParameterProtocol*>(node);
    return protocol ? dynamic_cast<LinearLayoutParameter*>(protocol->getLayoutParameter()) : nullptr;
}

RelativeLayoutParameter* relativeParameterOf(Widget* widget)
{
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}
} // namespace

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    return makeAutoreleased<LinearVerticalLayoutManager>();
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    return makeAutoreleased<LinearHorizontalLayoutManager>();
}

RelativeLayoutManager* RelativeLayoutManager::create() { return makeAutoreleased<RelativeLayoutManager>(); }

// A right-gravity child keeps its right margin from the right edge (not its
// left margin past it); every other child is moved right by its left margin.
void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size size = layout->getLayoutContentSize();
    // The running edge: where the next child's top margin begins. It starts at the upper edge of
    // the content, since y grows upwards.
    float top = size.height;
    Vector<Node*> elements = layout->getLayoutElements();
    for (Node* child : elements) {
        LinearLayoutParameter* parameter = linearParameterOf(child);
        if (!parameter) continue;
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getBoundingBox().size;
        const Margin& margin = parameter->getMargin();
        float x;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = size.width - (1.0f - ap.x) * cs.width - margin.right;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            // The anchor term centres the child's box rather than its anchor. In a width of 200, a
            // child 50 wide with anchor x 0 gets 100 - 25 = 75 and spans 75 to 125; the left
            // margin then shifts it.
            x = size.width / 2.0f - cs.width * (0.5f - ap.x) + margin.left;
            break;
        default:
            x = ap.x * cs.width + margin.left;
            break;
        }
        // With top 300, height 40, anchor y 0.5 and a top margin of 10 this gives 300 - 20 - 10 =
        // 270, so the child's upper edge lies at 290.
        const float y = top - (1.0f - ap.y) * cs.height - margin.top;
        child->Node::setPosition(x, y);
        // Moves the edge below this child and its bottom margin. Continuing the example, 270 - 20
        // with a bottom margin of 5 gives 245 for the next child.
        top = child->getPosition().y - ap.y * child->getBoundingBox().size.height - margin.bottom;
    }
}

// A bottom-gravity child keeps its bottom margin from the bottom edge (not its
// top margin below it); every other child is moved down by its top margin.
void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size size = layout->getLayoutContentSize();
    float left = 0.0f;
    Vector<Node*> elements = layout->getLayoutElements();
    for (Node* child : elements) {
        auto* widget = dynamic_cast<Widget*>(child);
        LinearLayoutParameter* parameter = widget ? linearParameterOf(widget) : nullptr;
        if (!parameter) continue;
        const Vec2 ap = widget->getAnchorPoint();
        const Size cs = widget->getBoundingBox().size;
        const Margin& margin = parameter->getMargin();
        float y;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = ap.y * cs.height + margin.bottom;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            y = size.height / 2.0f - cs.height * (0.5f - ap.y) - margin.top;
            break;
        default:
            y = size.height - (1.0f - ap.y) * cs.height - margin.top;
            break;
        }
        const float x = left + ap.x * cs.width + margin.left;
        widget->setPosition(Vec2(x, y));
        // Read after the child has been moved, as the boundary depends on its new position. From
        // left 0, a child 60 wide with anchor x 0.5 and a left margin of 10 sits at x 40 and ends
        // at 70; a right margin of 5 makes the next start 75.
        left = widget->getRightBoundary() + margin.right;
    }
}

void RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout)
{
    for (Node* child : layout->getLayoutElements()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) continue;
        // Clears the mark left by an earlier layout pass; otherwise the child would be skipped as
        // already placed.
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget)) parameter->setPut(false);
        // Counts widgets without a relative parameter too. They are never placed, so they only add
        // spare passes.
        ++_unlayoutChildCount;
        _widgetChildren.pushBack(widget);
    }
}

// Needs a widget that has a relative parameter, which doLayout checks beforehand. Besides
// returning the sibling, it stores that sibling's parameter in _relativeWidgetLP. With duplicate
// names the first match wins.
Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget)
{
    RelativeLayoutParameter* parameter = relativeParameterOf(widget);
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty()) return nullptr;
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* rp = relativeParameterOf(sibling);
        if (rp && rp->getRelativeName() == name) {
            _relativeWidgetLP = rp;
            return sibling;
        }
    }
    return nullptr;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    getAllWidgets(layout);
    // For children listed C, B, A, where C refers to B and B to A, the first pass places A, the
    // second B and the third C. A chain can't need more passes than there are widgets.
    while (_unlayoutChildCount > 0) {
        for (Widget* child : _widgetChildren) {
            _widget = child;
            RelativeLayoutParameter* parameter = relativeParameterOf(child);
            if (!parameter || parameter->isPut()) continue;
            if (!calculateFinalPositionWithRelativeWidget(layout)) continue;
            calculateFinalPositionWithRelativeAlign();
            _widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            parameter->setPut(true);
        }
        // Lowered once per pass, not per placed child, so the loop ends even when siblings refer
        // to each other in a circle; those children keep their old positions.
        --_unlayoutChildCount;
    }
    _widgetChildren.clear();
    _widget = nullptr;
}

// Leaves the position without margins in _finalPositionX and _finalPositionY. False means the
// referenced sibling isn't placed yet and the child must wait for a later pass.
bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout)
{
    using Align = RelativeLayoutParameter::RelativeAlign;
    const Vec2 ap = _widget->getAnchorPoint();
    const Size cs = _widget->getBoundingBox().size;
    const Size L = layout->getLayoutContentSize();
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;
    // Reset before the lookup, which fills it only on a match; otherwise the previous child's
    // sibling could linger here.
    _relativeWidgetLP = nullptr;
    Widget* relative = getRelativeWidget(_widget);
    const Align align = relativeParameterOf(_widget)->getAlign();

    const float left = ap.x * cs.width;
    const float centreX = L.width / 2.0f - cs.width * (0.5f - ap.x);
    const float right = L.width - (1.0f - ap.x) * cs.width;
    const float top = L.height - (1.0f - ap.y) * cs.height;
    const float centreY = L.height / 2.0f - cs.height * (0.5f - ap.y);
    const float bottom = ap.y * cs.height;

    const int value = static_cast<int>(align);
    // Parent alignments need no sibling. The tables are indexed by the enum's numeric value, so
    // they depend on its order: value 6 gives column 2 and row 1, the right edge at mid height.
    // Values 0 and 1 both mean the top left.
    if (value <= static_cast<int>(Align::PARENT_RIGHT_BOTTOM)) {
        static const int kColumn[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2}; // 0 left, 1 centre, 2 right
        static const int kRow[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2};    // 0 top, 1 centre, 2 bottom
        const float xs[] = {left, centreX, right};
        const float ys[] = {top, centreY, bottom};
        _finalPositionX = xs[kColumn[value]];
        _finalPositionY = ys[kRow[value]];
        return true;
    }
    if (value > static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN)) return true;
    // A sibling alignment whose name finds nobody still counts as solved, at 0, 0 before margins.
    if (!relative) return true;
    if (_relativeWidgetLP && !_relativeWidgetLP->isPut()) return false;

    const float rl = relative->getLeftBoundary();
    const float rr = relative->getRightBoundary();
    const float rb = relative->getBottomBoundary();
    const float rt = relative->getTopBoundary();
    const Size rs = relative->getBoundingBox().size;
    // The candidates below make edges touch or line up with the sibling's box. With the sibling's
    // left edge at 100, its width 80 and an own width of 20 at anchor x 0.5, centredX is 140 and
    // leftOfX is 90, which puts the child's right edge at 100.
    const float aboveY = rt + ap.y * cs.height;
    const float belowY = rb - (1.0f - ap.y) * cs.height;
    const float centredX = rl + rs.width / 2.0f + ap.x * cs.width - cs.width / 2.0f;
    const float centredY = rb + rs.height / 2.0f + ap.y * cs.height - cs.height / 2.0f;
    const float leftOfX = rl - (1.0f - ap.x) * cs.width;
    const float rightOfX = rr + ap.x * cs.width;
    const float topAlignY = rt - (1.0f - ap.y) * cs.height;
    const float bottomAlignY = rb + ap.y * cs.height;
    const float leftAlignX = rl + ap.x * cs.width;
    const float rightAlignX = rr - (1.0f - ap.x) * cs.width;

    switch (align) {
    case Align::LOCATION_ABOVE_LEFTALIGN:
        _finalPositionX = leftAlignX, _finalPositionY = aboveY;
        break;
    case Align::LOCATION_ABOVE_CENTER:
        _finalPositionX = centredX, _finalPositionY = aboveY;
        break;
    case Align::LOCATION_ABOVE_RIGHTALIGN:
        _finalPositionX = rightAlignX, _finalPositionY = aboveY;
        break;
    case Align::LOCATION_LEFT_OF_TOPALIGN:
        _finalPositionX = leftOfX, _finalPositionY = topAlignY;
        break;
    case Align::LOCATION_LEFT_OF_CENTER:
        _finalPositionX = leftOfX, _finalPositionY = centredY;
        break;
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        _finalPositionX = leftOfX, _finalPositionY = bottomAlignY;
        break;
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
        _finalPositionX = rightOfX, _finalPositionY = topAlignY;
        break;
    case Align::LOCATION_RIGHT_OF_CENTER:
        _finalPositionX = rightOfX, _finalPositionY = centredY;
        break;
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        _finalPositionX = rightOfX, _finalPositionY = bottomAlignY;
        break;
    case Align::LOCATION_BELOW_LEFTALIGN:
        _finalPositionX = leftAlignX, _finalPositionY = belowY;
        break;
    case Align::LOCATION_BELOW_CENTER:
        _finalPositionX = centredX, _finalPositionY = belowY;
        break;
    case Align::LOCATION_BELOW_RIGHTALIGN:
        _finalPositionX = rightAlignX, _finalPositionY = belowY;
        break;
    default:
        break;
    }
    return true;
}

// Runs after the base position is set and shifts it in place. The case numbers are the numeric
// values of the alignment enum, so reordering that enum would apply the wrong margins.
void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign()
{
    const Margin m = relativeParameterOf(_widget)->getMargin();
    switch (static_cast<int>(relativeParameterOf(_widget)->getAlign())) {
    case 0:
    case 1:
    case 16:
    case 19:
        // A top margin lowers y and a bottom margin raises it, because y points up; likewise left
        // adds to x and right subtracts. Value 9, at the bottom right in the tables above,
        // therefore moves left and up.
        _finalPositionX += m.left, _finalPositionY -= m.top;
        break;
    case 2:
    case 20:
        _finalPositionY -= m.top;
        break;
    case 3:
    case 13:
    case 21:
        _finalPositionX -= m.right, _finalPositionY -= m.top;
        break;
    case 4:
    case 17:
        _finalPositionX += m.left;
        break;
    case 6:
    case 14:
        _finalPositionX -= m.right;
        break;
    case 7:
    case 10:
    case 18:
        _finalPositionX += m.left, _finalPositionY += m.bottom;
        break;
    case 8:
    case 11:
        _finalPositionY += m.bottom;
        break;
    case 9:
    case 12:
    case 15:
        _finalPositionX -= m.right, _finalPositionY += m.bottom;
        break;
    // Value 5, centred on both axes in the tables, ends up here and ignores its margins.
    default:
        break;
    }
}

} // namespace tern::ui
