// Layout results: linear vertical and horizontal placement with every gravity
// and margin, the relative layout with every alignment and chains of
// references, percent sizes and positions, nested layouts, and the layout
// component's edge rules.
#include "WidgetTestSupport.h"

#include "tern/ui/LayoutComponent.h"

namespace tern::test {
namespace {

using Gravity = ui::LinearLayoutParameter::LinearGravity;
using Align = ui::RelativeLayoutParameter::RelativeAlign;

// The layouts in these tests stay outside any scene, so forceDoLayout is called by hand before a
// position is checked.
class LayoutManagerTest : public FreshDirectorTest {};

// Adds a child that carries its linear parameter before it joins the layout. Margins are given in
// the order left, top, right, bottom, which the expected values below rely on.
ui::Widget* linearChild(ui::Layout* layout, Gravity gravity, const ui::Margin& margin, const Size& size = Size(40, 20))
{
    ui::Widget* w = makeWidget(size);
    auto* lp = ui::LinearLayoutParameter::create();
    lp->setGravity(gravity);
    lp->setMargin(margin);
    w->setLayoutParameter(lp);
    layout->addChild(w);
    return w;
}

// Positions are those of the child's centre, so half its size enters each sum. With margins {5, 3,
// 7, 2}, x is 5 + 20 = 25 at the left, 200 - 7 - 20 = 173 at the right and 100 + 5 = 105 in the
// centre; y is 100 - 3 - 10 = 87 throughout. The bottom margin plays no part for a single child.
TEST_F(LayoutManagerTest, VerticalLayoutPlacesByGravityAndMargin)
{
    struct Case {
        const char* name;
        Gravity gravity;
        ui::Margin margin;
        Vec2 expected;
    };
    // A 200 x 100 column; a 40 x 20 child anchored at its centre.
    const Case cases[] = {
        {"none: left edge plus left margin, top minus top margin", Gravity::NONE, {5, 3, 7, 2}, {25, 87}},
        {"left is none", Gravity::LEFT, {5, 3, 7, 2}, {25, 87}},
        {"top is none", Gravity::TOP, {5, 3, 7, 2}, {25, 87}},
        {"right: flush right, in by the right margin", Gravity::RIGHT, {5, 3, 7, 2}, {173, 87}},
        {"centre horizontally, moved by the left margin", Gravity::CENTER_HORIZONTAL, {5, 3, 7, 2}, {105, 87}},
        {"no margin", Gravity::NONE, {0, 0, 0, 0}, {20, 90}},
    };
    for (const Case& c : cases) {
        ui::Layout* column = makeLayout(Size(200, 100), ui::Layout::Type::VERTICAL);
        ui::Widget* w = linearChild(column, c.gravity, c.margin);
        column->forceDoLayout();
        EXPECT_EQ(w->getPosition(), c.expected) << c.name;
    }
}

TEST_F(LayoutManagerTest, VerticalLayoutStacksWithTopAndBottomMargins)
{
    ui::Layout* column = makeLayout(Size(200, 100), ui::Layout::Type::VERTICAL);
    ui::Widget* a = linearChild(column, Gravity::NONE, {0, 3, 0, 2});
    // Both margins between two children count; they add up and do not overlap. With b being 30
    // high, its centre comes to 77 - 2 - 4 - 15 = 56.
    ui::Widget* b = linearChild(column, Gravity::NONE, {0, 4, 0, 0}, Size(40, 30));
    ui::Widget* plain = makeWidget(Size(10, 10), Vec2(1, 1));
    column->addChild(plain);
    // The parameter is set after the child was added, so the relative kind is the one in force
    // when the column is laid out. A linear layout skips such a child, which therefore keeps its
    // position (1, 1).
    plain->setLayoutParameter(ui::RelativeLayoutParameter::create()); // in force now: left alone
    column->forceDoLayout();
    EXPECT_EQ(a->getPosition(), Vec2(20, 87));
    // a's bottom at 77, minus its bottom margin 2, minus b's top margin 4.
    EXPECT_EQ(b->getPosition(), Vec2(20, 100 - 3 - 20 - 2 - 4 - 15));
    EXPECT_EQ(plain->getPosition(), Vec2(1, 1));
}

// The y axis points up, so a top margin lowers the child: 100 - 6 - 10 = 84 at the top and 50 - 6
// = 44 in the centre. At the bottom the bottom margin raises it instead: 9 + 10 = 19. x stays at 4
// + 20 = 24, as gravity acts across the row here.
TEST_F(LayoutManagerTest, HorizontalLayoutPlacesByGravityAndMargin)
{
    struct Case {
        const char* name;
        Gravity gravity;
        ui::Margin margin;
        Vec2 expected;
    };
    const Case cases[] = {
        {"none: top minus top margin", Gravity::NONE, {4, 6, 3, 9}, {24, 84}},
        {"top is none", Gravity::TOP, {4, 6, 3, 9}, {24, 84}},
        {"left is none", Gravity::LEFT, {4, 6, 3, 9}, {24, 84}},
        {"bottom: flush bottom, up by the bottom margin", Gravity::BOTTOM, {4, 6, 3, 9}, {24, 19}},
        {"centre vertically, moved by the top margin", Gravity::CENTER_VERTICAL, {4, 6, 3, 9}, {24, 44}},
    };
    for (const Case& c : cases) {
        ui::Layout* row = makeLayout(Size(200, 100), ui::Layout::Type::HORIZONTAL);
        ui::Widget* w = linearChild(row, c.gravity, c.margin);
        row->forceDoLayout();
        EXPECT_EQ(w->getPosition(), c.expected) << c.name;
    }
}

TEST_F(LayoutManagerTest, HorizontalLayoutLinesUpAfterRightBoundaryAndMargins)
{
    // Each child starts at the previous right boundary plus that child's right margin plus its own
    // left margin. So b starts at 44 + 3 + 5 = 52 and, scaled to 80 wide, ends at 132; c starts at
    // 138 and has its centre at 158.
    ui::Layout* row = makeLayout(Size(300, 100), ui::Layout::Type::HORIZONTAL);
    ui::Widget* a = linearChild(row, Gravity::NONE, {4, 0, 3, 0});
    ui::Widget* b = linearChild(row, Gravity::NONE, {5, 0, 6, 0});
    ui::Widget* c = linearChild(row, Gravity::NONE, {0, 0, 0, 0});
    b->setScale(2.0f); // the bounding box counts: 80 wide
    row->forceDoLayout();
    EXPECT_FLOAT_EQ(a->getPositionX(), 24);          // right boundary 44, +3
    EXPECT_FLOAT_EQ(b->getPositionX(), 47 + 5 + 40); // left 52, right 132
    EXPECT_FLOAT_EQ(c->getPositionX(), 132 + 6 + 20);
}

TEST_F(LayoutManagerTest, RelativeLayoutPlacesEveryAlignment)
{
    // Sibling "a" centred in a 200 x 100 layout: boundaries 80..120 x 40..60.
    // The placed child is 40 x 20, anchored at its centre, margins (1, 2, 3, 4).
    const Vec2 expected[] = {
        {21, 88},  {21, 88},  {100, 88}, {177, 88}, {21, 50},  {100, 50}, {177, 50}, {21, 14},
        {100, 14}, {177, 14}, {101, 74}, {100, 74}, {97, 74},  {57, 48},  {57, 50},  {57, 54},
        {141, 48}, {141, 50}, {141, 54}, {101, 28}, {100, 28}, {97, 28},
    };
    // The number serves both as the enum value and as the index into the table, so the 22 entries
    // must stay in the order of the enum. Values 0 and 1 expect the same place, the top left
    // corner.
    for (int align = 0; align <= 21; ++align) {
        ui::Layout* layout = makeLayout(Size(200, 100), ui::Layout::Type::RELATIVE);
        ui::Widget* w = makeWidget(Size(40, 20));
        auto* lp = ui::RelativeLayoutParameter::create();
        lp->setAlign(static_cast<Align>(align));
        // The reference is looked up by the relative name stored in the sibling's parameter, so
        // the same "a" is set there with setRelativeName.
        lp->setRelativeToWidgetName("a");
        lp->setMargin({1, 2, 3, 4});
        w->setLayoutParameter(lp);
        layout->addChild(w); // listed first: waits a pass for its sibling
        ui::Widget* a = makeWidget(Size(40, 20));
        auto* alp = ui::RelativeLayoutParameter::create();
        alp->setAlign(Align::CENTER_IN_PARENT);
        alp->setRelativeName("a");
        a->setLayoutParameter(alp);
        layout->addChild(a);
        layout->forceDoLayout();
        EXPECT_EQ(a->getPosition(), Vec2(100, 50));
        // Margins count on the sides the alignment touches. Entry 10 sits above the sibling with
        // left edges in line: x = 80 + 1 + 20 = 101, y = 60 + 4 + 10 = 74. Entry 13 sits to its
        // left with top edges in line: x = 80 - 3 - 20 = 57, y = 60 - 2 - 10 = 48.
        EXPECT_EQ(w->getPosition(), expected[align]) << "alignment " << align;
    }
}

ui::Widget* relativeChild(ui::Layout* layout, const std::string& name, const std::string& to, Align align)
{
    // The start position (-1, -1) marks a child that was never placed, and tells it apart from one
    // that was put at (0, 0).
    ui::Widget* w = makeWidget(Size(40, 20), Vec2(-1, -1));
    auto* lp = ui::RelativeLayoutParameter::create();
    lp->setRelativeName(name);
    lp->setRelativeToWidgetName(to);
    lp->setAlign(align);
    w->setLayoutParameter(lp);
    layout->addChild(w);
    return w;
}

TEST_F(LayoutManagerTest, RelativeChainsResolveAndCyclesStay)
{
    ui::Layout* layout = makeLayout(Size(200, 100), ui::Layout::Type::RELATIVE);
    // The chain is added in reverse: c needs b and b needs a, so neither can be placed before a
    // later child is. In the end a has its centre at x = 20, b at 40 + 20 = 60 and c at 80 + 20 =
    // 100.
    ui::Widget* c = relativeChild(layout, "c", "b", Align::LOCATION_RIGHT_OF_CENTER);
    ui::Widget* b = relativeChild(layout, "b", "a", Align::LOCATION_RIGHT_OF_CENTER);
    ui::Widget* a = relativeChild(layout, "a", "", Align::PARENT_LEFT_BOTTOM);
    // x and y wait for each other, and s waits for itself. No pass can place any of them, so the
    // layout has to stop trying and leave them where they were.
    ui::Widget* x = relativeChild(layout, "x", "y", Align::LOCATION_BELOW_CENTER);
    ui::Widget* y = relativeChild(layout, "y", "x", Align::LOCATION_BELOW_CENTER);
    ui::Widget* self = relativeChild(layout, "s", "s", Align::LOCATION_ABOVE_CENTER);
    // A name that no sibling has, or an empty one, is no reason to wait: unlike the cycle, these
    // two children are placed, at (0, 0).
    ui::Widget* orphan = relativeChild(layout, "o", "nobody", Align::LOCATION_ABOVE_CENTER);
    ui::Widget* parentOnly = relativeChild(layout, "p", "", Align::LOCATION_ABOVE_LEFTALIGN);
    layout->forceDoLayout();
    EXPECT_EQ(a->getPosition(), Vec2(20, 10));
    EXPECT_EQ(b->getPosition(), Vec2(60, 10));
    EXPECT_EQ(c->getPosition(), Vec2(100, 10));
    EXPECT_EQ(x->getPosition(), Vec2(-1, -1));
    EXPECT_EQ(y->getPosition(), Vec2(-1, -1));
    EXPECT_EQ(self->getPosition(), Vec2(-1, -1));
    EXPECT_EQ(orphan->getPosition(), Vec2(0, 0));
    EXPECT_EQ(parentOnly->getPosition(), Vec2(0, 0));
}

TEST_F(LayoutManagerTest, ChildrenGetTheParameterTheirLayoutNeeds)
{
    ui::Layout* layout = makeLayout(Size(100, 100));
    ui::Widget* w = makeWidget(Size(10, 10));
    layout->addChild(w);
    // A layout made without a type gives its children no parameter; one appears when the layout
    // switches to a type that needs it.
    EXPECT_EQ(w->getLayoutParameter(), nullptr);
    layout->setLayoutType(ui::Layout::Type::RELATIVE);
    ASSERT_NE(dynamic_cast<ui::RelativeLayoutParameter*>(w->getLayoutParameter()), nullptr);
    layout->setLayoutType(ui::Layout::Type::VERTICAL);
    ASSERT_NE(dynamic_cast<ui::LinearLayoutParameter*>(w->getLayoutParameter()), nullptr);
    // Both kinds are kept; switching back finds the relative one again.
    layout->setLayoutType(ui::Layout::Type::RELATIVE);
    EXPECT_EQ(w->getLayoutParameter(ui::LayoutParameter::Type::RELATIVE), w->getLayoutParameter());
}

TEST_F(LayoutManagerTest, ParameterClonesCopyTheirKindsFields)
{
    auto* relative = ui::RelativeLayoutParameter::create();
    relative->setAlign(Align::LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("you");
    relative->setMargin({1, 2, 3, 4});
    // The put mark records that a child has been placed. The clone must start without it, or it
    // would count as placed before any layout has run on it.
    relative->setPut(true);
    auto* copy = dynamic_cast<ui::RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAlign(), Align::LOCATION_BELOW_CENTER);
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "you");
    EXPECT_TRUE(copy->getMargin().equals({1, 2, 3, 4}));
    EXPECT_FALSE(copy->isPut());

    auto* linear = ui::LinearLayoutParameter::create();
    linear->setGravity(Gravity::RIGHT);
    linear->copyProperties(relative); // another kind: only the margin
    EXPECT_EQ(linear->getGravity(), Gravity::RIGHT);
    EXPECT_TRUE(linear->getMargin().equals({1, 2, 3, 4}));
}

// These tests put their nodes into the fixture's scene, and the percent sizes and positions are
// checked there without a forced layout.
class RunningLayoutTest : public WidgetSceneTest {};

TEST_F(RunningLayoutTest, PercentSizesAndPositionsFollowTheParent)
{
    ui::Layout* layout = makeLayout(Size(200, 100));
    ui::Widget* w = makeWidget(Size(1, 1));
    w->ignoreContentAdaptWithSize(false); // a plain widget otherwise keeps its own size
    w->setSizeType(ui::Widget::SizeType::PERCENT);
    w->setPositionType(ui::Widget::PositionType::PERCENT);
    // Fractions are taken of the parent's size on each axis: 200 x 100 gives a size of 100 x 25,
    // and the doubled parent below gives 200 x 50.
    w->setSizePercent(Vec2(0.5f, 0.25f));
    w->setPositionPercent(Vec2(0.5f, 0.5f));
    layout->addChild(w);
    scene->addChild(layout);
    EXPECT_EQ(w->getContentSize(), Size(100, 25));
    EXPECT_EQ(w->getPosition(), Vec2(100, 50));

    layout->setContentSize(Size(400, 200));
    EXPECT_EQ(w->getContentSize(), Size(200, 50));
    EXPECT_EQ(w->getPosition(), Vec2(200, 100));

    // An absolute child records its fractions; a zero parent dimension gives 0.
    ui::Widget* absolute = makeWidget(Size(40, 20), Vec2(100, 50));
    layout->addChild(absolute);
    EXPECT_EQ(absolute->getSizePercent(), Vec2(0.1f, 0.1f));
    EXPECT_EQ(absolute->getPositionPercent(), Vec2(0.25f, 0.25f));
    // The size fraction is worked out per axis, so the height keeps 20 / 200 = 0.1 while the width
    // gives 0. The position fraction becomes 0 on both axes, although the parent still has a
    // height.
    layout->setContentSize(Size(0, 200));
    EXPECT_EQ(absolute->getSizePercent(), Vec2(0, 0.1f));
    EXPECT_EQ(absolute->getPositionPercent(), Vec2(0, 0));
}

TEST_F(RunningLayoutTest, NestedLayoutsArePlacedOuterThenInner)
{
    ui::Layout* outer = makeLayout(Size(200, 200), ui::Layout::Type::VERTICAL);
    ui::Layout* inner = makeLayout(Size(200, 50), ui::Layout::Type::HORIZONTAL);
    ui::Widget* first = linearChild(outer, Gravity::NONE, {0, 10, 0, 0}, Size(20, 20));
    outer->addChild(inner);
    ui::Widget* a = linearChild(inner, Gravity::NONE, {}, Size(40, 20));
    ui::Widget* b = linearChild(inner, Gravity::BOTTOM, {}, Size(40, 20));
    scene->addChild(outer);
    // Each layout places its own children, so both are run, the outer one first. The first child's
    // bottom is at 200 - 10 - 20 = 170, which puts the 50 high inner layout at 120.
    outer->forceDoLayout();
    inner->forceDoLayout();
    EXPECT_EQ(first->getPosition(), Vec2(10, 180));
    EXPECT_EQ(inner->getPosition(), Vec2(0, 120)); // anchor (0, 0): below the first child
    EXPECT_EQ(a->getPosition(), Vec2(20, 40));
    EXPECT_EQ(b->getPosition(), Vec2(60, 10));
    // The lower left corner of a is at (0, 30) inside the inner layout, and 120 + 30 gives 150 in
    // the world.
    EXPECT_EQ(a->convertToWorldSpace(Vec2::ZERO), Vec2(0, 150));
}

TEST_F(RunningLayoutTest, LayoutComponentEdgeRules)
{
    using H = ui::LayoutComponent::HorizontalEdge;
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 80));
    scene->addChild(parent);
    ui::Widget* w = makeWidget(Size(40, 20), Vec2(30, 30));
    parent->addChild(w);
    ui::LayoutComponent* c = w->getOrCreateLayoutComponent();
    EXPECT_EQ(w->getOrCreateLayoutComponent(), c);

    // Margins recorded from the geometry; stretch between them; too narrow gives 0.
    c->refreshHorizontalMargin();
    EXPECT_FLOAT_EQ(c->getLeftMargin(), 10);
    EXPECT_FLOAT_EQ(c->getRightMargin(), 50);
    c->setHorizontalEdge(H::Center);
    c->setStretchWidthEnabled(true);
    c->refreshLayout();
    EXPECT_FLOAT_EQ(w->getContentSize().width, 40);
    EXPECT_FLOAT_EQ(w->getPositionX(), 30);
    // The width left between the margins would be 100 - 70 - 50 = -20, and a negative result is
    // cut to 0. Before this change it was 100 - 10 - 50 = 40, the size the widget already had.
    c->setLeftMargin(70);
    c->refreshLayout();
    EXPECT_FLOAT_EQ(w->getContentSize().width, 0);

    // Percent only: edges leave the axis alone; with no edge percentages still apply.
    c->setPercentOnlyEnabled(true);
    c->setHorizontalEdge(H::Right);
    // The stretch above left the width at 0, so a known size is put back; the check that the right
    // edge changes nothing needs a width to keep.
    w->setContentSize(Size(40, 20));
    c->refreshLayout();
    EXPECT_FLOAT_EQ(w->getContentSize().width, 40);
    c->setHorizontalEdge(H::None);
    c->setPercentWidthEnabled(true);
    // With percent width enabled, the setter applies the value at once, with no refreshLayout:
    // half of 100 is 50.
    c->setPercentWidth(0.5f);
    EXPECT_FLOAT_EQ(w->getContentSize().width, 50);
    c->setPercentWidthEnabled(false);
    c->setPercentWidth(0.25f); // only stored
    EXPECT_FLOAT_EQ(w->getContentSize().width, 50);
    EXPECT_FLOAT_EQ(c->getPercentWidth(), 0.25f);
}

} // namespace
} // namespace tern::test
