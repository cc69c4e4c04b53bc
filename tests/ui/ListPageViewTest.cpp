// List and page views: item margins and paddings, the inner size, insertion
// and removal with the selected index, the closest item among items of uneven
// sizes, magnetic snapping over frame-stepped time, page flicks and the indicator.
#include "WidgetTestSupport.h"

#include "tern/ui/ListView.h"
#include "tern/ui/PageView.h"

namespace tern::test {
namespace {

// Opens the release and inertia steps the tests drive by hand.
class SteppedListView : public ui::ListView {
public:
    static SteppedListView* make()
    {
        auto* view = new SteppedListView();
        view->init();
        view->autorelease();
        return view;
    }
    using ui::ListView::startAttenuatingAutoScroll;
};

class ListViewTest : public WidgetSceneTest {
protected:
    // A 100 x 300 vertical list at the origin.
    void SetUp() override
    {
        WidgetSceneTest::SetUp();
        list = SteppedListView::make();
        list->setContentSize(Size(100, 300));
        scene->addChild(list);
    }

    ui::Widget* item(float height, float width = 50)
    {
        ui::Widget* w = makeWidget(Size(width, height));
        list->pushBackCustomItem(w);
        return w;
    }

    void settle()
    {
        for (int i = 0; i < 200 && list->isAutoScrolling(); ++i)
            list->update(1 / 60.0f);
    }

    SteppedListView* list = nullptr;
};

TEST_F(ListViewTest, PaddingsAndMarginsGoToTheRightItems)
{
    list->setPadding(2, 5, 4, 7);
    list->setItemsMargin(3);
    list->setGravity(ui::ListView::Gravity::RIGHT);
    ui::Widget* a = item(100);
    ui::Widget* b = item(100);
    ui::Widget* c = item(100);
    list->doLayout();
    auto margin = [](ui::Widget* w) { return w->getLayoutParameter()->getMargin(); };
    EXPECT_TRUE(margin(a).equals({2, 5, 4, 0}));
    EXPECT_TRUE(margin(b).equals({2, 3, 4, 0}));
    EXPECT_TRUE(margin(c).equals({2, 3, 4, 7}));
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 2 * 3 + 5 + 7 + 300));
    // Stacked from the top, flush right within the right padding.
    EXPECT_EQ(a->getPosition(), Vec2(100 - 25 - 4, 318 - 5 - 50));
    EXPECT_EQ(b->getPosition(), Vec2(71, 318 - 5 - 100 - 3 - 50));

    // A single item gets the leading padding only; a short list is raised to the view.
    list->removeAllChildren();
    ui::Widget* only = item(20);
    list->doLayout();
    EXPECT_TRUE(margin(only).equals({2, 5, 4, 0}));
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 300));
}

TEST_F(ListViewTest, HorizontalListsPadTheEnds)
{
    list->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    list->setPadding(2, 5, 4, 7);
    list->setItemsMargin(3);
    ui::Widget* a = item(40);
    ui::Widget* b = item(40);
    ui::Widget* c = item(40);
    list->doLayout();
    auto margin = [](ui::Widget* w) { return w->getLayoutParameter()->getMargin(); };
    EXPECT_TRUE(margin(a).equals({2, 5, 0, 7}));
    EXPECT_TRUE(margin(b).equals({3, 5, 0, 7}));
    EXPECT_TRUE(margin(c).equals({3, 5, 4, 7}));
    EXPECT_EQ(list->getInnerContainerSize(), Size(2 * 3 + 2 + 4 + 150, 300));
}

TEST_F(ListViewTest, RemovalsKeepTheSelectedIndexOnItsItem)
{
    ui::Widget* items[4];
    for (auto& w : items)
        w = item(50);
    items[2]->setTouchEnabled(true);
    list->doLayout();
    // A touch on the third item selects it.
    const Vec2 centre = items[2]->convertToWorldSpace(Vec2(25, 25));
    began(centre.x, centre.y);
    ended(centre.x, centre.y);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->removeChild(items[0]); // before it: moves down
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    list->removeChild(items[3]); // after it: unchanged
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    list->removeChild(items[2]); // itself: none
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    list->removeChild(items[1]); // none stays none
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getItems().size(), 0u);
    EXPECT_EQ(list->getItem(0), nullptr);
    EXPECT_EQ(list->getIndex(items[1]), -1);
}

TEST_F(ListViewTest, TheClosestItemIsRightForUnevenSizes)
{
    // Heights 200, 10, 10, 10, 200 stacked from the top of a 430-high inner container.
    const float heights[] = {200, 10, 10, 10, 200};
    for (float h : heights)
        item(h);
    list->doLayout();
    EXPECT_EQ(list->getInnerContainerSize().height, 430);
    struct Case {
        float y;
        int expected;
    };
    // Item centres: 330, 225, 215, 205, 100.
    const Case cases[] = {{400, 0}, {330, 0}, {280, 0}, {226, 1}, {216, 2}, {211, 2}, {205, 3},
                          {160, 3}, {150, 4}, {100, 4}, {-50, 4}, {220, 1}}; // 220: a tie between 1 and 2 goes to 1
    for (const Case& c : cases) {
        ui::Widget* found = list->getClosestItemToPosition(Vec2(50, c.y), Vec2(0.5f, 0.5f));
        EXPECT_EQ(list->getIndex(found), c.expected) << "y " << c.y;
    }
    list->removeAllChildren();
    EXPECT_EQ(list->getClosestItemToPosition(Vec2::ZERO, Vec2::ZERO), nullptr);
}

// Set up in the natural order (items, then the magnetic type, no visit in
// between), a list opens at its first items, like one laid out first.
TEST_F(ListViewTest, AListSetUpBeforeItsFirstVisitOpensAtTheTop)
{
    for (const auto type : {ui::ListView::MagneticType::CENTER, ui::ListView::MagneticType::TOP}) {
        list = SteppedListView::make();
        list->setContentSize(Size(100, 300));
        scene->addChild(list);
        for (int i = 0; i < 6; ++i)
            item(100);
        list->setMagneticType(type);
        settle();
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -300) << int(type);
        EXPECT_EQ(list->getIndex(list->getCenterItemInCurrentView()), 1) << int(type);
        list->scrollToItem(5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
        settle();
        EXPECT_EQ(list->getIndex(list->getCenterItemInCurrentView()), 5) << int(type);
    }
}

TEST_F(ListViewTest, MagneticCentreSnapsAReleaseAndAllowsTheEnds)
{
    for (int i = 0; i < 6; ++i)
        item(100);
    list->doLayout();
    list->setMagneticType(ui::ListView::MagneticType::CENTER);
    settle();
    EXPECT_EQ(list->getIndex(list->getCenterItemInCurrentView()), 1); // already centred: no move
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -300);
    // The first item can be centred: the content pulled down 100 without a bounce-back.
    list->scrollToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    settle();
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -300 - 100);
    EXPECT_EQ(list->getIndex(list->getCenterItemInCurrentView()), 0);
    EXPECT_EQ(list->getHowMuchOutOfBoundary(), Vec2::ZERO);

    // A drag of 130 leaves item 1 nearest the centre: the release centres it.
    list->setInertiaScrollEnabled(false);
    began(50, 20);
    moved(50, 150);
    ended(50, 150);
    ASSERT_TRUE(list->isAutoScrolling());
    settle();
    EXPECT_EQ(list->getIndex(list->getCenterItemInCurrentView()), 1);
    EXPECT_NEAR(list->getInnerContainerPosition().y, -300, 1e-3);

    // A flick is retargeted to end with an item centred.
    list->startAttenuatingAutoScroll(Vec2(0, 170), Vec2(0, 243));
    settle();
    EXPECT_NEAR(list->getInnerContainerPosition().y, -100, 1e-3);
}

class PageViewTest : public WidgetSceneTest {
protected:
    // Five 100 x 100 pages in a 100 x 100 page view.
    void SetUp() override
    {
        WidgetSceneTest::SetUp();
        pages = ui::PageView::create();
        pages->setContentSize(Size(100, 100));
        for (int i = 0; i < 5; ++i)
            pages->addPage(makeWidget(Size(10, 10)));
        scene->addChild(pages);
        pages->doLayout();
    }

    void settle()
    {
        for (int i = 0; i < 200 && pages->isAutoScrolling(); ++i)
            pages->update(1 / 60.0f);
    }

    // A quick drag to the left (content moving left) of the distance, over the milliseconds.
    void flickLeft(float distance, int64_t milliseconds = 5)
    {
        began(90, 50);
        touchTime += milliseconds;
        moved(90 - distance, 50);
        ended(90 - distance, 50);
    }

    ui::PageView* pages = nullptr;
};

TEST_F(PageViewTest, PagesAreViewSizedAndFlicksTurnOnePage)
{
    EXPECT_EQ(pages->getItem(3)->getContentSize(), Size(100, 100));
    EXPECT_EQ(pages->getInnerContainerSize(), Size(500, 100));
    pages->scrollToPage(1);
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);

    flickLeft(40); // well above 500 points a second
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_NEAR(pages->getInnerContainerPosition().x, -200, 1e-3);

    flickLeft(40, 100); // 400 points a second: no flick, the nearer page stays
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_NEAR(pages->getInnerContainerPosition().x, -200, 1e-3);

    pages->scrollToPage(4);
    settle();
    flickLeft(40); // on the last page: stays and re-centres
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 4);
    EXPECT_NEAR(pages->getInnerContainerPosition().x, -400, 1e-3);
}

TEST_F(PageViewTest, ThePageAnimationEndsAtThreeQuartersOfItsTime)
{
    pages->scrollToPage(2);
    int frames = 0;
    while (pages->isAutoScrolling() && frames < 200) {
        pages->update(1 / 60.0f);
        ++frames;
    }
    EXPECT_NEAR(frames, 45, 1); // 0.75 of 60 frames
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, -200);
}

TEST_F(PageViewTest, TheIndicatorFollowsPagesAndTheCurrentPage)
{
    pages->setIndicatorEnabled(true);
    ui::PageViewIndicator* indicator = pages->getIndicator();
    ASSERT_NE(indicator, nullptr);
    ASSERT_EQ(indicator->getIndexNodes().size(), 5u);
    indicator->setSpaceBetweenIndexNodes(20);
    const float w = indicator->getIndexNodes().at(0)->getContentSize().width;
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(indicator->getIndexNodes().at(i)->getPositionX(), (i - 2) * (w + 20)) << i;
    EXPECT_EQ(indicator->getPosition(), Vec2(50, 10));

    pages->scrollToPage(3);
    settle();
    EXPECT_EQ(indicator->getCurrentOverlappingIndexNode(), indicator->getIndexNodes().at(3));
    EXPECT_FALSE(indicator->getIndexNodes().at(3)->isVisible());
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), indicator->getIndexNodes().at(3)->getPosition());

    // Removing pages takes dots from the front and re-centres the row.
    pages->removePage(pages->getItem(0));
    pages->removePage(pages->getItem(0));
    ASSERT_EQ(indicator->getIndexNodes().size(), 3u);
    EXPECT_FLOAT_EQ(indicator->getIndexNodes().at(0)->getPositionX(), -(w + 20));
    indicator->reset(0);
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
}

} // namespace
} // namespace tern::test
