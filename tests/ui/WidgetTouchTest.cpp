// Widget touches: press, drag off and back, release, the reachability rules
// (disabled ancestors, hidden nodes, clipping Layouts), propagation to widget
// ancestors, swallowing, focus moves, and hooks that remove the widget.
#include "WidgetTestSupport.h"

#include "tern/base/EventFocus.h"
#include "tern/base/EventListenerTouch.h"

namespace tern::test {
namespace {

using TouchType = ui::Widget::TouchEventType;

// Hears the focus events the widgets dispatch.
class FocusListener : public EventListener {
public:
    static FocusListener* make(std::function<void(ui::Widget*, ui::Widget*)> onChange)
    {
        auto* listener = new FocusListener();
        listener->init(Type::FOCUS, FOCUS_ID, [onChange](Event* event) {
            auto* focus = static_cast<EventFocus*>(event);
            onChange(focus->getWidgetLoseFocus(), focus->getWidgetGetFocus());
        });
        listener->autorelease();
        return listener;
    }
    bool checkAvailable() override { return true; }
    EventListener* clone() override { return nullptr; }
};

// A widget that logs its looks and the touch phases its descendants report.
class LoggingWidget : public ui::Widget {
public:
    static LoggingWidget* make(Trace* trace, const std::string& name, const Size& size, const Vec2& position)
    {
        auto* w = new LoggingWidget();
        w->_trace = trace;
        w->_name = name;
        w->init();
        w->setContentSize(size);
        w->setPosition(position);
        w->autorelease();
        return w;
    }
    void interceptTouchEvent(TouchEventType type, ui::Widget* sender, Touch* touch) override
    {
        static const char* names[] = {"began", "moved", "ended", "canceled"};
        _trace->push_back(_name + ":intercept " + names[static_cast<int>(type)]);
        ui::Widget::interceptTouchEvent(type, sender, touch);
    }

protected:
    void onPressStateChangedToNormal() override { log("normal"); }
    void onPressStateChangedToPressed() override { log("pressed"); }
    void onPressStateChangedToDisabled() override { log("disabled"); }

private:
    void log(const char* what)
    {
        if (_trace) _trace->push_back(_name + ":" + what);
    }
    Trace* _trace = nullptr;
    std::string _name;
};

class WidgetTouchTest : public WidgetSceneTest {
protected:
    // A 40 x 40 touch-enabled widget centred at (128, 128) that logs its events.
    void SetUp() override
    {
        WidgetSceneTest::SetUp();
        w = LoggingWidget::make(&trace, "w", Size(40, 40), Vec2(128, 128));
        w->setTouchEnabled(true);
        listenTo(w, "w");
        scene->addChild(w);
        trace.clear();
    }

    void listenTo(ui::Widget* widget, const std::string& name)
    {
        widget->addTouchEventListener([this, name](Ref*, TouchType type) {
            static const char* names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
            trace.push_back(name + ":" + names[static_cast<int>(type)]);
        });
        widget->addClickEventListener([this, name](Ref*) { trace.push_back(name + ":click"); });
    }

    Trace trace;
    LoggingWidget* w = nullptr;
};

TEST_F(WidgetTouchTest, PressDragAndRelease)
{
    struct Case {
        const char* name;
        std::vector<TouchStep> steps;
        Trace expected;
    };
    const std::vector<Case> cases = {
        {"press and release",
         {{'b', 128, 128}, {'e', 130, 130}},
         {"w:pressed", "w:BEGAN", "w:normal", "w:ENDED", "w:click"}},
        {"drag off and release: cancel",
         {{'b', 128, 128}, {'m', 10, 10}, {'e', 10, 10}},
         {"w:pressed", "w:BEGAN", "w:normal", "w:MOVED", "w:CANCELED"}},
        {"drag off and back: release",
         {{'b', 128, 128}, {'m', 10, 10}, {'m', 125, 125}, {'e', 125, 125}},
         {"w:pressed", "w:BEGAN", "w:normal", "w:MOVED", "w:pressed", "w:MOVED", "w:normal", "w:ENDED", "w:click"}},
        {"cancelled", {{'b', 128, 128}, {'c', 128, 128}}, {"w:pressed", "w:BEGAN", "w:normal", "w:CANCELED"}},
        {"outside: not claimed", {{'b', 10, 10}, {'e', 128, 128}}, {}},
    };
    for (const Case& c : cases) {
        trace.clear();
        play(c.steps);
        EXPECT_EQ(trace, c.expected) << c.name;
    }
}

TEST_F(WidgetTouchTest, UnreachableWidgetsClaimNothing)
{
    // Moved under a disabled widget parent, then under a hidden plain node.
    ui::Widget* parent = makeWidget(Size(256, 256), Vec2(128, 128));
    scene->addChild(parent);
    w->retain();
    w->removeFromParent();
    parent->addChild(w);
    w->release();
    w->setPosition(Vec2(128, 128));

    parent->setEnabled(false);
    began(128, 128);
    ended(128, 128);
    EXPECT_TRUE(trace.empty());
    parent->setEnabled(true);
    parent->setVisible(false);
    began(128, 128);
    ended(128, 128);
    EXPECT_TRUE(trace.empty());
    parent->setVisible(true);
    began(128, 128);
    ended(128, 128);
    EXPECT_FALSE(trace.empty());

    // Enabled but not bright: the disabled look instead of the pressed one.
    trace.clear();
    w->setBright(false);
    began(128, 128);
    EXPECT_EQ(trace, (Trace{"w:disabled", "w:disabled", "w:BEGAN"}));
}

TEST_F(WidgetTouchTest, NestedClippingLayoutsLimitTheHitArea)
{
    // Outer clips to x 0..150, inner (inside it) to y 100..256: the widget
    // spans 108..148 both ways, so only its part above y 100 and left of x 150 counts.
    ui::Layout* outer = makeLayout(Size(150, 256));
    outer->setClippingEnabled(true);
    ui::Layout* inner = makeLayout(Size(256, 156));
    inner->setPosition(Vec2(0, 100));
    inner->setClippingEnabled(true);
    scene->addChild(outer);
    outer->addChild(inner);
    ui::Widget* clipped = LoggingWidget::make(&trace, "c", Size(80, 80), Vec2(140, 20)); // world 100..180, 80..160
    clipped->setTouchEnabled(true);
    listenTo(clipped, "c");
    inner->addChild(clipped);
    trace.clear();

    began(160, 120); // inside the widget, outside the outer layout
    ended(160, 120);
    began(140, 90); // inside the widget and the outer layout, below the inner layout
    ended(140, 90);
    EXPECT_TRUE(trace.empty());
    began(140, 120);
    ended(140, 120);
    EXPECT_EQ(trace, (Trace{"c:pressed", "c:BEGAN", "c:normal", "c:ENDED", "c:click"}));
    EXPECT_TRUE(clipped->isAffectByClipping());
}

TEST_F(WidgetTouchTest, PhasesPropagateToWidgetAncestorsAndTheTouchIsSwallowed)
{
    LoggingWidget* grand = LoggingWidget::make(&trace, "g", Size(256, 256), Vec2(128, 128));
    LoggingWidget* parent = LoggingWidget::make(&trace, "p", Size(256, 256), Vec2(128, 128));
    scene->addChild(grand);
    grand->addChild(parent);
    w->retain();
    w->removeFromParent();
    parent->addChild(w);
    w->release();
    // A listener under everything that would claim any touch.
    Node* below = Node::create();
    scene->addChild(below, -10);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
        trace.push_back("below:began");
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    trace.clear();

    began(128, 128);
    moved(129, 129);
    cancelled(129, 129);
    EXPECT_EQ(trace,
              (Trace{"w:pressed", "p:intercept began", "g:intercept began", "w:BEGAN", "p:intercept moved",
                     "g:intercept moved", "w:MOVED", "p:intercept canceled", "g:intercept canceled", "w:normal",
                     "w:CANCELED"}));

    // Without propagation the ancestors hear nothing; a miss goes to the listener below.
    trace.clear();
    w->setPropagateTouchEvents(false);
    began(128, 128);
    ended(128, 128);
    began(5, 5);
    EXPECT_EQ(trace, (Trace{"w:pressed", "w:BEGAN", "w:normal", "w:ENDED", "w:click", "below:began"}));
    EXPECT_TRUE(w->isSwallowTouches());
}

TEST_F(WidgetTouchTest, ReleasesMoveFocusAndSendFocusEvents)
{
    ui::Widget* other = makeWidget(Size(40, 40), Vec2(60, 60));
    other->setTouchEnabled(true);
    scene->addChild(other);
    std::vector<std::pair<ui::Widget*, ui::Widget*>> events;
    auto* listener = FocusListener::make([&](ui::Widget* lost, ui::Widget* got) { events.emplace_back(lost, got); });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    began(128, 128);
    ended(128, 128);
    EXPECT_EQ(ui::Widget::getCurrentFocusedWidget(), w);
    EXPECT_TRUE(w->isFocused());
    began(60, 60);
    ended(60, 60);
    EXPECT_EQ(ui::Widget::getCurrentFocusedWidget(), other);
    EXPECT_FALSE(w->isFocused());
    EXPECT_TRUE(other->isFocused());
    // A release on the focused widget sends nothing more; (a, a) does nothing.
    began(60, 60);
    ended(60, 60);
    other->dispatchFocusEvent(other, other);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(static_cast<ui::Widget*>(nullptr), static_cast<ui::Widget*>(w)));
    EXPECT_EQ(events[1], std::make_pair(static_cast<ui::Widget*>(w), other));

    // A lose widget that is not focused stands for the focused one.
    events.clear();
    ui::Widget* third = makeWidget(Size(4, 4));
    scene->addChild(third);
    w->dispatchFocusEvent(w, third);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, other);
    EXPECT_TRUE(third->isFocused());
    EXPECT_FALSE(other->isFocused());
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(WidgetTouchTest, HooksRunInOrderAndMayRemoveTheWidget)
{
    // Every hook of a release runs, in order, after the first one removed the
    // widget from the tree (it is held for the duration: no use after free).
    w->addTouchEventListener([this](Ref* sender, TouchType type) {
        trace.push_back(std::string("touch ") + std::to_string(static_cast<int>(type)));
        if (type == TouchType::ENDED) static_cast<Node*>(sender)->removeFromParent();
    });
    w->addClickEventListener([this](Ref* sender) {
        trace.push_back("click");
        EXPECT_EQ(static_cast<Node*>(sender)->getParent(), nullptr);
    });
    trace.clear();
    began(128, 128);
    ended(128, 128);
    EXPECT_EQ(trace, (Trace{"w:pressed", "touch 0", "w:normal", "touch 2", "click"}));
    EXPECT_EQ(w->getParent(), nullptr); // still held by the pool
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(WidgetTouchTest, FlipsKeepTheVisibleScale)
{
    w->setScaleX(2.0f);
    w->setFlippedX(true);
    EXPECT_FLOAT_EQ(w->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(w->Node::getScaleX(), -2.0f);
    w->setScale(3.0f);
    EXPECT_FLOAT_EQ(w->Node::getScaleX(), -3.0f);
    EXPECT_FLOAT_EQ(w->Node::getScaleY(), 3.0f);
    w->setFlippedX(false);
    EXPECT_FLOAT_EQ(w->Node::getScaleX(), 3.0f);
}

TEST_F(WidgetTouchTest, ClonesCopyPropertiesParametersAndChildren)
{
    w->setName("original");
    w->setTag(7);
    w->setFlippedY(true);
    auto* lp = ui::LinearLayoutParameter::create();
    lp->setMargin({1, 2, 3, 4});
    w->setLayoutParameter(lp);
    w->addChild(makeWidget(Size(5, 5)));
    ui::Widget* copy = w->clone();
    EXPECT_EQ(copy->getName(), "original");
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_TRUE(copy->isFlippedY());
    EXPECT_EQ(copy->getContentSize(), Size(40, 40));
    EXPECT_EQ(copy->getPosition(), Vec2(128, 128));
    ASSERT_NE(copy->getLayoutParameter(), nullptr);
    EXPECT_NE(copy->getLayoutParameter(), lp);
    EXPECT_TRUE(copy->getLayoutParameter()->getMargin().equals({1, 2, 3, 4}));
    EXPECT_EQ(copy->getChildrenCount(), 1);
    // The copied callbacks fire for the clone.
    copy->setPosition(Vec2(60, 60));
    scene->addChild(copy);
    trace.clear();
    began(60, 60);
    ended(60, 60);
    EXPECT_EQ(trace, (Trace{"w:BEGAN", "w:ENDED", "w:click"}));
}

TEST_F(WidgetTouchTest, OnNextFocusedWidgetIsAskedTwice)
{
    int calls = 0;
    ui::Widget* target = makeWidget(Size(4, 4));
    scene->addChild(target);
    w->onNextFocusedWidget = [&](ui::Widget::FocusDirection) {
        ++calls;
        return target;
    };
    EXPECT_EQ(w->findNextFocusedWidget(ui::Widget::FocusDirection::RIGHT, w), target);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(target->isFocused());
}

} // namespace
} // namespace tern::test

namespace tern::test {
namespace {

TEST_F(WidgetTouchTest, FocusMovesAlongALayoutAndWrapsOnlyWhenLooping)
{
    using Dir = ui::Widget::FocusDirection;
    ui::Layout* row = makeLayout(Size(200, 40), ui::Layout::Type::HORIZONTAL);
    ui::Widget* a = makeWidget(Size(40, 40));
    ui::Widget* b = makeWidget(Size(40, 40));
    ui::Widget* c = makeWidget(Size(40, 40));
    row->addChild(a);
    row->addChild(b);
    row->addChild(c);
    scene->addChild(row);
    a->requestFocus();
    EXPECT_EQ(a->findNextFocusedWidget(Dir::RIGHT, a), b);
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(b->findNextFocusedWidget(Dir::RIGHT, b), c);
    EXPECT_EQ(c->findNextFocusedWidget(Dir::RIGHT, c), c); // the end, no looping ancestor
    EXPECT_EQ(c->findNextFocusedWidget(Dir::LEFT, c), b);
    EXPECT_EQ(c->findNextFocusedWidget(Dir::LEFT, c), c); // asked of a widget without focus
    b->setFocusEnabled(false);
    c->requestFocus();
    EXPECT_EQ(c->findNextFocusedWidget(Dir::LEFT, c), a); // b is skipped
    row->setLoopFocus(true);
    EXPECT_EQ(a->findNextFocusedWidget(Dir::LEFT, a), c); // wraps to the last focusable
    EXPECT_EQ(c->findNextFocusedWidget(Dir::RIGHT, c), a);
    EXPECT_EQ(ui::Widget::getCurrentFocusedWidget(), a);
}

} // namespace
} // namespace tern::test
