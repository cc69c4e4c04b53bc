// Menu items on their own: alignment, label zoom and disabled colour, sprite
// image visibility, toggle cycling, and the descriptions.
#include "MenuTestSupport.h"

#include "tern/actions/ActionManager.h"

using namespace tern;
using namespace tern::test;

namespace {

using MenuItemTest = MenuSceneTest;

// Builds a bare node that has a size and draws nothing, standing in for a label or sprite image,
// since the items below take their own size from the node they are given.
Node* sizedNode(float w, float h)
{
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    return node;
}

TEST_F(MenuItemTest, MenuIsCentredAndAlignsItsItems)
{
    Trace trace;
    auto* a = RecordingItem::make(&trace, "a", Size(30, 40));
    auto* b = RecordingItem::make(&trace, "b", Size(50, 40));
    auto* c = RecordingItem::make(&trace, "c", Size(20, 20));
    c->setScale(2.0f); // 40 x 40 on screen
    Menu* menu = Menu::create(a, b, c, nullptr);
    EXPECT_EQ(menu->getContentSize(), winSize);
    EXPECT_EQ(menu->getPosition(), Vec2(winSize.width / 2, winSize.height / 2));
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = -1>");
    EXPECT_EQ(a->getDescription(), "<MenuItem | tag = -1>");
    // The local z-order follows the argument order: b is the second item passed to create and gets
    // 1.
    EXPECT_EQ(b->getLocalZOrder(), 1);

    // Three heights of 40 and two gaps of 10 make 140, so the column starts at 70 and a's centre
    // is 70 - 20 = 50. Counting c at its unscaled height of 20 would give 120 and put a at 40.
    menu->alignItemsVerticallyWithPadding(10);
    EXPECT_EQ(a->getPosition(), Vec2(0, 50));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(c->getPosition(), Vec2(0, -50));

    // Widths 30 + 50 + 40 and two gaps of 10: 140 wide, starting at -70.
    menu->alignItemsHorizontallyWithPadding(10);
    // Positions are centres: a is at -70 + 30/2 = -55, b starts at -30 and is centred at -5, and c
    // starts at 30 and is centred at 50 by its scaled width of 40.
    EXPECT_EQ(a->getPosition(), Vec2(-55, 0));
    EXPECT_EQ(b->getPosition(), Vec2(-5, 0));
    EXPECT_EQ(c->getPosition(), Vec2(50, 0));

    // The nullptr ends the argument list, so this menu has no items. Creation must still succeed,
    // and aligning must cope with no children.
    Menu* empty = Menu::create(nullptr);
    ASSERT_NE(empty, nullptr);
    empty->alignItemsVerticallyWithPadding(5);
    EXPECT_EQ(empty->getChildrenCount(), 0);
}

TEST_F(MenuItemTest, LabelItemZoomsOnceAndGreysOut)
{
    int calls = 0;
    auto* item = MenuItemLabel::create(sizedNode(60, 20), [&calls](Ref*) { ++calls; });
    scene->addChild(item);
    EXPECT_EQ(item->getContentSize(), Size(60, 20));
    EXPECT_EQ(item->getLabel()->getAnchorPoint(), Vec2::ZERO);

    // An action's first step starts its clock; the ones after it advance it.
    auto step = [this](float dt) {
        director->getActionManager()->update(0.0f);
        director->getActionManager()->update(dt);
    };
    item->selected();
    step(0.05f);
    EXPECT_GT(item->getScale(), 1.0f);
    // No step runs between these two calls, so the second press comes while the scale is still
    // part of the way up. Taking a current scale of 1.1, say, as the base would make the target
    // 1.32 instead of 1.2.
    item->unselected();
    item->selected(); // pressed again during the zoom
    step(1.0f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f) << "the resting scale was kept, not the half-zoomed one";
    item->unselected();
    step(1.0f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);

    item->selected();
    // Activating a zoomed item stops the zoom and restores the scale at once, which is why no step
    // comes before the checks.
    item->activate();
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_EQ(item->getNumberOfRunningActions(), 0);
    item->unselected();

    // The colour is set before disabling so that enabling has a distinct one to bring back in
    // place of the grey.
    item->setColor(Color3B(10, 200, 30));
    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    // While disabled, neither call has an effect: the count stays at 1 and the item does not
    // become selected.
    item->activate();
    item->selected();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(item->isSelected());
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(10, 200, 30));

    Node* replacement = sizedNode(80, 30);
    Node* old = item->getLabel();
    // The new label replaces the old one as child, and the item's size follows it from 60 x 20 to
    // 80 x 30.
    item->setLabel(replacement);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(80, 30));
}

TEST_F(MenuItemTest, SpriteItemShowsTheImageOfItsState)
{
    // Three different sizes, so the content size tells which image it was taken from.
    Node* normal = sizedNode(70, 30);
    Node* pressed = sizedNode(75, 35);
    Node* disabled = sizedNode(80, 40);
    auto* item = MenuItemSprite::create(normal, pressed, disabled);
    EXPECT_EQ(item->getContentSize(), Size(70, 30));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Names the visible images in one string, so each comparison also checks that the others are
    // hidden: normal and pressed together would give "ns".
    auto shown = [&] {
        return std::string(normal->isVisible() ? "n" : "") + (pressed->isVisible() ? "s" : "") +
            (disabled->isVisible() ? "d" : "");
    };
    EXPECT_EQ(shown(), "n");
    item->selected();
    EXPECT_EQ(shown(), "s");
    item->unselected();
    EXPECT_EQ(shown(), "n");
    item->setEnabled(false);
    EXPECT_EQ(shown(), "d");
    item->setEnabled(true);
    EXPECT_EQ(shown(), "n");

    // Without a selected image the normal one stays while pressed.
    auto* plain = MenuItemSprite::create(sizedNode(10, 10), nullptr);
    plain->selected();
    EXPECT_TRUE(plain->getNormalImage()->isVisible());

    // Replacing the normal image resizes the item and drops the old one.
    Node* bigger = sizedNode(90, 50);
    item->setNormalImage(bigger);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(90, 50));
    // Accepting it would put one node in two roles and drop the pressed image, so the getter must
    // still return the old one.
    item->setSelectedImage(bigger); // already the normal image: ignored
    EXPECT_EQ(item->getSelectedImage(), pressed);

    // Files that cannot be loaded leave the state without an image.
    auto* missing = MenuItemImage::create("no-such-file.png", "");
    // A failed load still yields an item, only one with no image and no child.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getNormalImage(), nullptr);
    EXPECT_EQ(missing->getChildrenCount(), 0);
}

TEST_F(MenuItemTest, ToggleCyclesBeforeCallingBack)
{
    Trace trace;
    std::vector<uint32_t> seen;
    auto* a = RecordingItem::make(&trace, "a", Size(10, 10));
    auto* b = RecordingItem::make(&trace, "b", Size(20, 20));
    auto* c = RecordingItem::make(&trace, "c", Size(30, 30));
    // The callback reads the index at the moment it runs. Starting from 0, stepping first records
    // 1, 2 and then 0 by wrapping; calling back first would record 0, 1, 2.
    auto* toggle = MenuItemToggle::createWithCallback(
        [&seen](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); }, a, b, c,
        nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getSelectedItem(), a);
    for (int i = 0; i < 3; ++i)
        toggle->activate();
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(toggle->getChildrenCount(), 1) << "only the shown sub-item is a child";

    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getContentSize(), Size(30, 30));
    // The shown sub-item is centred in the toggle, which takes its size: half of 30 x 30 is (15,
    // 15).
    EXPECT_EQ(c->getPosition(), Vec2(15, 15));
    EXPECT_EQ(b->getParent(), nullptr);

    toggle->setSelectedIndex(3); // past the end: ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 2u);
    EXPECT_EQ(toggle->getSelectedItem(), c);

    toggle->selected();
    toggle->unselected();
    // The trace was not cleared after the three activations, so this also shows that the toggle
    // did not run the sub-items' own callbacks; only the shown item receives the selection calls.
    EXPECT_EQ(trace, (Trace{"c:selected", "c:unselected"}));

    toggle->setEnabled(false);
    // Disabling reaches the hidden sub-items too, not just the one on show.
    for (MenuItem* sub : toggle->getSubItems())
        EXPECT_FALSE(sub->isEnabled());
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 2u) << "a disabled toggle does not step";

    // The first nullptr is the callback and the second ends the item list. With nothing to step
    // through, activating must leave the index at NO_INDEX.
    auto* empty = MenuItemToggle::createWithCallback(nullptr, nullptr);
    empty->activate();
    EXPECT_EQ(empty->getSelectedIndex(), MenuItemToggle::NO_INDEX);
}

} // namespace
