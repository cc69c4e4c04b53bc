// Scrolling over frame-stepped time: drags with and without bounce and their
// events in order, bounce-back and inertia positions frame by frame, scroll-to
// with durations, braking, taking over a touch that began on a button, and
// the scroll bar's geometry and fading.
#include "WidgetTestSupport.h"

#include <cmath>

#include "tern/actions/TweenFunction.h"
#include "tern/platform/Device.h"
#include "tern/ui/ScrollView.h"
#include "tern/ui/ScrollViewBar.h"

namespace tern::test {
namespace {

using Event = ui::ScrollView::EventType;

// Opens the steps the tests drive by hand.
class SteppedScrollView : public ui::ScrollView {
public:
    static SteppedScrollView* make()
    {
        auto* view = new SteppedScrollView();
        view->init();
        view->autorelease();
        return view;
    }
    using ui::ScrollView::startAttenuatingAutoScroll;
    using ui::ScrollView::startAutoScroll;
};

const char* eventName(Event e)
{
    static const char* names[] = {"TO_TOP",     "TO_BOTTOM",     "TO_LEFT",     "TO_RIGHT",     "SCROLLING",
                                  "BOUNCE_TOP", "BOUNCE_BOTTOM", "BOUNCE_LEFT", "BOUNCE_RIGHT", "MOVED",
                                  "BEGAN",      "ENDED",         "AUTO_ENDED"};
    return names[static_cast<int>(e)];
}

class ScrollViewTest : public WidgetSceneTest {
protected:
    // A 100 x 100 view at the window's origin over 100 x 300 of content, top aligned.
    void SetUp() override
    {
        WidgetSceneTest::SetUp();
        view = SteppedScrollView::make();
        view->setContentSize(Size(100, 100));
        view->setInnerContainerSize(Size(100, 300));
        view->setInertiaScrollEnabled(false);
        view->addEventListener([this](Ref*, Event e) { events.push_back(eventName(e)); });
        scene->addChild(view);
        events.clear();
    }

    float innerY() const { return view->getInnerContainerPosition().y; }

    SteppedScrollView* view = nullptr;
    Trace events;
};

TEST_F(ScrollViewTest, ADragStopsAtTheEdgeAndReportsEventsInOrder)
{
    // Moves count only while both ends of a step are on the view.
    view->setInnerContainerSize(Size(100, 180));
    EXPECT_FLOAT_EQ(innerY(), -80);
    events.clear();
    began(50, 5);
    moved(50, 55); // content up by 50
    EXPECT_NEAR(innerY(), -30, 1e-3);
    moved(50, 95); // 40 more would pass the bottom edge: stops at it
    EXPECT_FLOAT_EQ(innerY(), 0);
    moved(50, 99);  // already at the edge: nothing moves
    moved(50, 150); // off the view: ignored
    ended(50, 150);
    EXPECT_EQ(events, (Trace{"MOVED", "BEGAN", "SCROLLING", "MOVED", "SCROLLING", "TO_BOTTOM", "ENDED"}));
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTest, BounceFollowsAtHalfSpeedOutsideAndSpringsBackOverOneSecond)
{
    view->setBounceEnabled(true);
    began(50, 90);
    moved(50, 50); // pulled down 40: past the top
    moved(50, 10); // a further 40 counts half
    EXPECT_NEAR(innerY(), -260, 1e-3);
    ended(50, 10);
    EXPECT_EQ(events,
              (Trace{"BOUNCE_TOP", "MOVED", "BEGAN", "SCROLLING", "TO_TOP", "BOUNCE_TOP", "MOVED", "SCROLLING",
                     "TO_TOP", "ENDED"}));
    ASSERT_TRUE(view->isAutoScrolling());
    for (int frame = 1; frame <= 10; ++frame) {
        view->update(0.1f);
        const float expected = -260 + 60 * tweenfunc::quintEaseOut(std::min(frame * 0.1f, 1.0f));
        EXPECT_NEAR(innerY(), expected, 2e-3) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(innerY(), -200);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(events.back(), "MOVED");
    EXPECT_EQ(events[events.size() - 2], "AUTO_ENDED");
}

TEST_F(ScrollViewTest, InertiaTravelsSevenTenthsOfTheSpeedEasedOverItsDuration)
{
    view->setInnerContainerSize(Size(100, 3000));
    const float start = innerY();
    const Vec2 velocity(0, 1000);
    view->startAttenuatingAutoScroll(velocity * 0.7f, velocity);
    const float duration = std::sqrt(std::sqrt(1000.0f / 5.0f)); // about 3.76 s
    for (int frame = 1; frame * (1 / 60.0f) < duration; frame += 30) {
        for (int i = 0; i < 30; ++i)
            view->update(1 / 60.0f);
        const float t = std::min((frame + 29) / 60.0f / duration, 1.0f);
        EXPECT_NEAR(innerY(), start + 700 * tweenfunc::quintEaseOut(t), 0.05f) << "at " << (frame + 29) / 60.0f;
    }
    for (int i = 0; i < 30 && view->isAutoScrolling(); ++i)
        view->update(1 / 60.0f);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_FLOAT_EQ(innerY(), start + 700);
}

TEST_F(ScrollViewTest, ScrollToWithADurationAndWithNone)
{
    view->scrollToPercentVertical(100, 0.5f, false); // the bottom end: content at 0
    for (int i = 1; i <= 5; ++i) {
        view->update(0.1f);
        EXPECT_NEAR(innerY(), -200 + 200 * i * 0.1f / 0.5f, 1e-3);
    }
    EXPECT_FALSE(view->isAutoScrolling());
    events.clear();
    view->scrollToTop(0.0f, true); // ends at the first step: the end event, then the move
    view->update(1 / 60.0f);
    EXPECT_FLOAT_EQ(innerY(), -200);
    EXPECT_EQ(events, (Trace{"AUTO_ENDED", "MOVED"}));
    // Corner operations need both directions.
    view->scrollToBottomLeft(1.0f, true);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTest, AnAnimationBeyondTheSameEdgeBrakesFromItsFirstStep)
{
    view->setBounceEnabled(true);
    view->setInnerContainerPosition(Vec2(0, -260)); // 60 past the top
    view->startAutoScroll(Vec2(0, -40), 1.0f, false);
    view->update(0.01f); // the clock runs 20 times faster: 0.2 of the way, times 0.05
    EXPECT_NEAR(innerY(), -260 - 40 * 0.2f * 0.05f, 1e-4);
}

TEST_F(ScrollViewTest, ATouchOnAButtonBecomesAScrollPastTheTravelThreshold)
{
    ui::Widget* button = makeWidget(Size(100, 300), Vec2(50, 150));
    button->setTouchEnabled(true);
    view->addChild(button);
    // 7/160 inch in points at this screen's density (no GL view: scale 1).
    const float threshold = 0.04375f * static_cast<float>(Device::getDPI());
    began(50, 50);
    EXPECT_TRUE(button->isHighlighted());
    moved(50, 50 + threshold * 0.9f);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FLOAT_EQ(innerY(), -200);
    moved(50, 50 + threshold * 1.5f);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_NEAR(innerY(), -200 + threshold * 0.6f, 1e-3); // the last step's move
    ended(50, 50 + threshold * 1.5f);
    EXPECT_FALSE(view->isScrolling());
}

TEST_F(ScrollViewTest, DirectionNoneCreatesBothBarsAndClonesKeepTheirThreshold)
{
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(view->getHorizontalScrollBar(), nullptr);
    view->setDirection(ui::ScrollView::Direction::NONE);
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);
    EXPECT_NE(view->getHorizontalScrollBar(), nullptr);
    view->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr);

    view->setBounceEnabled(true);
    view->setTouchTotalTimeThreshold(2.0f);
    auto* copy = dynamic_cast<ui::ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_EQ(copy->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_FLOAT_EQ(copy->getTouchTotalTimeThreshold(), 0.5f);
    EXPECT_EQ(copy->getInnerContainerSize(), Size(100, 300));
}

TEST_F(ScrollViewTest, TheScrollBarShowsTheVisibleFractionAndFades)
{
    // A 200-high view over 400 of content, margins 20.
    view->setContentSize(Size(100, 200));
    view->setInnerContainerSize(Size(100, 400));
    ui::ScrollViewBar* bar = view->getVerticalScrollBar();
    view->jumpToTop();
    EXPECT_FLOAT_EQ(bar->getLength(), 80);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 100);
    EXPECT_FLOAT_EQ(bar->getPositionX(), 80);
    view->jumpToBottom();
    EXPECT_FLOAT_EQ(bar->getPositionY(), 20);
    bar->onScrolled(Vec2(0, 10)); // pulled 10 past an edge
    EXPECT_NEAR(bar->getLength(), 160.0f * 200 / 600, 1e-3);

    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    bar->update(0.1f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 51);
    bar->onScrolled(Vec2::ZERO);
    bar->onTouchBegan();
    bar->update(0.1f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102); // held while pressed
    bar->onTouchEnded();
    bar->update(0.2f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);

    // No content at all: nothing drawn, no positions that are not numbers.
    view->setContentSize(Size(0, 0));
    view->getInnerContainer()->setContentSize(Size(0, 0));
    bar->onScrolled(Vec2::ZERO);
    EXPECT_FLOAT_EQ(bar->getLength(), 0);
    EXPECT_FALSE(std::isnan(bar->getPositionY()));
}

} // namespace
} // namespace tern::test
