// Menu touch tracking: press, drag off and back, release, refusals, overlapping
// and disabled items, swallowing, and a callback that removes the menu.
#include "MenuTestSupport.h"

#include "tern/base/EventListenerTouch.h"

using namespace tern;
using namespace tern::test;

namespace {

// Runs a menu of two 40 x 40 items in a live scene and sends it touches through the Director's
// dispatcher. The items, and the optional listener below, write to one trace, so a test compares a
// single list that shows both who reacted and in what order. In window coordinates a is hit around
// (128, 128) and b around (228, 128). The trace builds up until a test clears it.
class MenuTouchTest : public MenuSceneTest {
protected:
    // A menu centred on the window (128, 128) with item a at its origin and b 100 points right.
    void SetUp() override
    {
        // The base must run first, as it creates the scene that the menu is added to.
        MenuSceneTest::SetUp();
        a = RecordingItem::make(&trace, "a");
        b = RecordingItem::make(&trace, "b");
        b->setPosition(100, 0);
        menu = Menu::create(a, b, nullptr);
        scene->addChild(menu);
    }

    // A listener under the menu (scene-graph priority of a node drawn below it) that claims everything.
    void addListenerBelow()
    {
        Node* below = Node::create();
        scene->addChild(below, -1);
        auto* listener = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, which is what brings the matching end to this listener
        // as well.
        listener->onTouchBegan = [this](Touch*, Event*) {
            trace.push_back("below:began");
            return true;
        };
        listener->onTouchEnded = [this](Touch*, Event*) { trace.push_back("below:ended"); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    }

    Trace trace;
    // Plain pointers: the items were autoreleased, so the menu keeps them alive, and the scene
    // keeps the menu. A test that detaches the menu has to retain it first.
    RecordingItem* a = nullptr;
    RecordingItem* b = nullptr;
    Menu* menu = nullptr;
};

TEST_F(MenuTouchTest, TracksOneTouchAcrossItems)
{
    struct Case {
        const char* name;
        std::vector<TouchStep> steps;
        Trace expected;
    };
    const std::vector<Case> cases = {
        {"press and release", {{'b', 128, 128}, {'e', 130, 130}}, {"a:selected", "a:unselected", "a:activate"}},
        {"drag off and back, then release",
         {{'b', 128, 128}, {'m', 128, 30}, {'m', 125, 125}, {'e', 125, 125}},
         {"a:selected", "a:unselected", "a:selected", "a:unselected", "a:activate"}},
        {"drag off and release elsewhere: no activation",
         {{'b', 128, 128}, {'m', 10, 10}, {'e', 10, 10}},
         {"a:selected", "a:unselected"}},
        {"drag from one item to the other activates the second",
         {{'b', 128, 128}, {'m', 228, 128}, {'e', 228, 128}},
         {"a:selected", "a:unselected", "b:selected", "b:unselected", "b:activate"}},
        {"a cancelled touch unselects without activating",
         {{'b', 128, 128}, {'c', 128, 128}},
         {"a:selected", "a:unselected"}},
        {"a touch outside every item is refused", {{'b', 10, 10}, {'e', 128, 128}}, {}},
    };
    for (const Case& c : cases) {
        trace.clear();
        // Each script ends by lifting or cancelling the finger, so the menu must be waiting again
        // before the next case starts on the same fixture.
        play(c.steps);
        EXPECT_EQ(trace, c.expected) << c.name;
        EXPECT_EQ(menu->getState(), Menu::State::WAITING) << c.name;
    }
}

TEST_F(MenuTouchTest, HitTestSkipsHiddenAndDisabledItemsAndPrefersTheEarliest)
{
    // c overlaps a exactly, added later at the same z-order.
    auto* c = RecordingItem::make(&trace, "c");
    menu->addChild(c);

    // Both a and c contain this point, but the search stops at the first match and c logs nothing.
    began(128, 128), ended(128, 128);
    EXPECT_EQ(trace, (Trace{"a:selected", "a:unselected", "a:activate"}));

    trace.clear();
    a->setEnabled(false);
    began(128, 128), ended(128, 128);
    EXPECT_EQ(trace, (Trace{"c:selected", "c:unselected", "c:activate"})) << "falls through to the item below";

    trace.clear();
    // With a disabled and c hidden, no item is left at this point, so the menu must refuse the
    // touch rather than swallow it.
    c->setVisible(false);
    addListenerBelow();
    began(128, 128), ended(128, 128);
    EXPECT_EQ(trace, (Trace{"below:began", "below:ended"})) << "no item: refused, the next listener takes it";
}

TEST_F(MenuTouchTest, ClaimedTouchesAreSwallowed)
{
    addListenerBelow();
    began(128, 128), ended(128, 128);
    // The listener below would claim any touch offered to it, so the absence of its entries shows
    // that the menu kept both the press and the release.
    EXPECT_EQ(trace, (Trace{"a:selected", "a:unselected", "a:activate"}));
}

TEST_F(MenuTouchTest, RefusesWhenDisabledHiddenOrBusy)
{
    menu->setEnabled(false);
    began(128, 128), ended(128, 128);
    menu->setEnabled(true);

    Node* parent = Node::create();
    scene->addChild(parent);
    // Between leaving the scene and joining the new parent no node owns the menu, so this
    // reference keeps it alive until the parent has it.
    menu->retain();
    menu->removeFromParent();
    parent->addChild(menu);
    menu->release();
    // The menu itself stays visible, so it has to look at its ancestors to refuse.
    parent->setVisible(false);
    began(128, 128), ended(128, 128);
    EXPECT_TRUE(trace.empty()) << "a disabled menu and a menu under a hidden parent take nothing";
    parent->setVisible(true);

    // A second finger while the first is tracked is refused.
    began(128, 128, 1);
    // This finger lands on b, which would be selected if the touch were taken. Its release must
    // not end the tracking of the first finger either, which still activates a.
    began(228, 128, 2);
    ended(228, 128, 2);
    ended(128, 128, 1);
    EXPECT_EQ(trace, (Trace{"a:selected", "a:unselected", "a:activate"}));
}

TEST_F(MenuTouchTest, ExitWhileTrackingUnselects)
{
    // The finger is never lifted here; TearDown releases its Touch object.
    began(128, 128);
    menu->retain();
    menu->removeFromParent();
    // Leaving the scene undoes the press but does not count as a release, so there is no
    // activation.
    EXPECT_EQ(trace, (Trace{"a:selected", "a:unselected"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    menu->release();
}

TEST_F(MenuTouchTest, ACallbackMayRemoveTheMenuAndItsItem)
{
    // This replaces the recording callback, so "remove" stands where "a:activate" would be.
    a->setCallback([this](Ref*) {
        trace.push_back("remove");
        menu->retain(); // kept for the check below; the menu holds itself while it returns
        menu->removeFromParent();
        // Balances the retain without dropping the reference at once, so the menu can still be
        // read after the touch has ended.
        menu->autorelease();
    });
    began(128, 128);
    ended(128, 128);
    // A shorter trace would make begin() + 3 run past the end, so the test stops here in that
    // case.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(Trace(trace.begin(), trace.begin() + 3), (Trace{"a:selected", "a:unselected", "remove"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(menu->getParent(), nullptr);
}

TEST_F(MenuTouchTest, RemovingTheSelectedItemForgetsIt)
{
    began(128, 128);
    // The item goes while it is pressed. The menu drops its pointer without calling unselected,
    // and the release over the same spot then finds nothing to activate.
    menu->removeChild(a);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    ended(128, 128);
    EXPECT_EQ(trace, (Trace{"a:selected"}));
}

} // namespace
