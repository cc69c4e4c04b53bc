// The garage driven through touches and keys: buying with enough and too few
// coins, choosing (saved to the profile), the carousel's arrows, tabs and
// swipes, free coins, the way back, the swinging coin sign, and screenshots.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>

#include "game/screens/FakeAdNetwork.h"
#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "screens/PurchaseLayer.h"
#include "screens/ZoomButton.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Sprite.h"
#include "tern/menus/MenuItem.h"
#include "tern/text/Label.h"

namespace screentest {
namespace {

// Where the buttons sit on a 1080 x 720 window (their layout rules worked out).
const tern::Vec2 kLeftArrow(111.2f, 252.0f);
// Mirrors the left arrow about the window's centre: 111.2 + 968.8 = 1080.
const tern::Vec2 kRightArrow(968.8f, 252.0f);
const tern::Vec2 kActionButton(540.0f, 86.4f);
// The tabs sit 100 to either side of the centre at x = 540.
const tern::Vec2 kTrucksTab(440.0f, 540.0f);
const tern::Vec2 kWheelsTab(640.0f, 540.0f);
// An empty stretch of the screen for swipes.
constexpr float kSwipeY = 450.0f;

// Results are read from three places: the layer on screen, the live GameState and a profile loaded
// back from the file. Tests that need other coins, owned products or a ready video set them before
// open().
class GarageTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ads = new FakeAdNetwork();
        state = GameState::getInstance();
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        // Deleted after the base TearDown, so code that runs during it can still reach the fake.
        delete ads;
    }

    // Replaces the running scene if there is one, as on the second pass of the back test, and
    // otherwise starts the first. Returns null when the garage is not what ends up running, so the
    // first test asserts on the result.
    PurchaseLayer* open()
    {
        tern::Scene* scene = PurchaseLayer::createScene();
        if (director->getRunningScene()) {
            director->replaceScene(scene);
            frames(2);
        } else {
            start(scene);
        }
        frames(40); // the first truck has slid in
        garage = running<PurchaseLayer>();
        return garage;
    }
    // For steps that need the carousel at rest. Tests that act in the middle of a slide call tap()
    // and count the frames themselves.
    void press(const tern::Vec2& where)
    {
        tap(where.x, where.y);
        frames(40); // any slide it started is over
    }
    int toggleIndex() const { return static_cast<int>(garage->getActionToggle()->getSelectedIndex()); }
    bool toggleEnabled() const { return garage->getActionToggle()->isEnabled(); }
    std::string price() const { return garage->getPriceLabel()->getString(); }
    std::string coinCaption() const { return garage->getCoinButton()->getCaptionLabel()->getString(); }
    // Loads into a separate object, so a change made only in the live GameState cannot pass for a
    // saved one. A failed load marks the test as failed but still returns the object.
    static GameState saved()
    {
        GameState fromFile;
        EXPECT_TRUE(fromFile.load());
        return fromFile;
    }

    FakeAdNetwork* ads = nullptr;
    GameState* state = nullptr;
    // Set by each open(); once the garage has been left it must not be used until the next open().
    PurchaseLayer* garage = nullptr;
};

TEST_F(GarageTest, AFreshProfileOpensOnTheFirstTruckSelected)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(garage->getShownProduct(), 1);
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kSelected);
    // The selected state leaves nothing to press, so the toggle is off and the price is empty.
    EXPECT_FALSE(toggleEnabled());
    EXPECT_EQ(price(), "");
    EXPECT_FALSE(garage->getLockSprite()->isVisible());
    EXPECT_EQ(coinCaption(), "500");
    EXPECT_FALSE(ads->bannerVisible);
    EXPECT_EQ(sounds->music.size(), 1u);              // the menu music
    EXPECT_EQ(garage->getFreeCoinsButton(), nullptr); // no video ready
    EXPECT_TRUE(matchesScreenshot("garage_start"));
}

TEST_F(GarageTest, TooFewCoinsLockTheTruckAndATapBuysNothing)
{
    open();
    press(kRightArrow);
    ASSERT_EQ(garage->getShownProduct(), 2);
    // 500 coins against a price of 2000, hence the lock and the disabled toggle.
    EXPECT_EQ(price(), "2000");
    EXPECT_TRUE(garage->getLockSprite()->isVisible());
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kForSale);
    EXPECT_FALSE(toggleEnabled());
    EXPECT_TRUE(matchesScreenshot("garage_locked"));

    press(kActionButton);
    EXPECT_EQ(state->getCoins(), 500);
    EXPECT_FALSE(state->isProductOwned(2));
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kForSale);
}

TEST_F(GarageTest, BuyingTakesTheCoinsAndChoosingSelectsTheTruckBothSaved)
{
    // 7 more than the price of 2000, so taking the price can be told apart from emptying the
    // purse.
    state->coins = 2007;
    open();
    press(kRightArrow);
    EXPECT_FALSE(garage->getLockSprite()->isVisible());
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kForSale);
    ASSERT_TRUE(toggleEnabled());

    press(kActionButton); // buy
    EXPECT_EQ(state->getCoins(), 7);
    EXPECT_TRUE(state->isProductOwned(2));
    EXPECT_EQ(state->selectedTruck, 0); // buying does not choose
    EXPECT_EQ(coinCaption(), "7");
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kOwned);
    EXPECT_TRUE(toggleEnabled());
    EXPECT_EQ(saved().coins, 7);
    EXPECT_TRUE(saved().isProductOwned(2));

    press(kActionButton); // choose
    // selectedTruck counts from 0 while products count from 1, so product 2 is truck 1.
    EXPECT_EQ(state->selectedTruck, 1);
    EXPECT_EQ(saved().selectedTruck, 1);
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kSelected);
    EXPECT_FALSE(toggleEnabled());
}

// The wheel tab lists upgrades before wheel sets: 21, 22, then 11, 12. Upgrades have no choosing
// step, while an owned wheel set still has to be chosen.
TEST_F(GarageTest, WheelTabShowsOwnedUpgradesInUseAndChoosesWheelSets)
{
    state->setProductOwned(21);
    state->setProductOwned(12);
    open();
    press(kWheelsTab);
    ASSERT_EQ(garage->getCurrentTab(), PurchaseLayer::kWheelsTab);
    EXPECT_EQ(garage->getShownProduct(), 21);
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kSelected); // an owned upgrade is always in use
    EXPECT_FALSE(toggleEnabled());

    press(kRightArrow);
    EXPECT_EQ(garage->getShownProduct(), 22);
    EXPECT_EQ(price(), "10000");
    EXPECT_TRUE(garage->getLockSprite()->isVisible());

    press(kRightArrow);
    EXPECT_EQ(garage->getShownProduct(), 11); // wheel set 0, the starting one
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kSelected);

    press(kRightArrow);
    EXPECT_EQ(garage->getShownProduct(), 12);
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kOwned);
    press(kActionButton);
    // Wheel sets count from 0 starting at product 11, so product 12 is set 1.
    EXPECT_EQ(state->selectedWheel, 1);
    EXPECT_EQ(saved().selectedWheel, 1);
    EXPECT_EQ(toggleIndex(), PurchaseLayer::kSelected);
}

TEST_F(GarageTest, ArrowsStopAtTheEndsAndTapsDuringAMoveAreIgnored)
{
    open();
    press(kLeftArrow);
    // Positions count from 1. A press at the end must not leave the layer animating either, since
    // taps are ignored during a move.
    EXPECT_EQ(garage->getShownIndex(PurchaseLayer::kTrucksTab), 1);
    EXPECT_FALSE(garage->isAnimating());

    tap(kRightArrow.x, kRightArrow.y);
    frames(5);
    // Had this tap counted, the carousel would end on 3; had the next one, it would be back on 1.
    tap(kRightArrow.x, kRightArrow.y); // still sliding
    tap(kLeftArrow.x, kLeftArrow.y);
    frames(40);
    EXPECT_EQ(garage->getShownIndex(PurchaseLayer::kTrucksTab), 2);
    // The shown item rests at the centre, 540, and the one passed waits a full window width to the
    // left: 540 - 1080 = -540.
    EXPECT_FLOAT_EQ(garage->getItemSprite(PurchaseLayer::kTrucksTab, 2)->getPositionX(), 540.0f);
    EXPECT_FLOAT_EQ(garage->getItemSprite(PurchaseLayer::kTrucksTab, 1)->getPositionX(), -540.0f);

    // From position 2, twelve presses reach 14 and the last two push against the end.
    for (int i = 0; i < 14; ++i)
        press(kRightArrow);
    EXPECT_EQ(garage->getShownIndex(PurchaseLayer::kTrucksTab), 14);
    // Position and product number part ways along the row: position 14 holds product 26.
    EXPECT_EQ(garage->getShownProduct(), 26);
    EXPECT_FALSE(garage->isAnimating());

    press(kLeftArrow);
    EXPECT_EQ(garage->getShownIndex(PurchaseLayer::kTrucksTab), 13);
    // Going back sends the item off to the right: 540 + 1080 = 1620.
    EXPECT_FLOAT_EQ(garage->getItemSprite(PurchaseLayer::kTrucksTab, 14)->getPositionX(), 1620.0f);
}

TEST_F(GarageTest, TabsWaitForTheMoveAndAlwaysOpenOnTheFirstItem)
{
    open();
    tap(kRightArrow.x, kRightArrow.y);
    frames(5);
    tap(kWheelsTab.x, kWheelsTab.y); // ignored while the truck slides
    frames(40);
    EXPECT_EQ(garage->getCurrentTab(), PurchaseLayer::kTrucksTab);

    press(kWheelsTab);
    EXPECT_EQ(garage->getCurrentTab(), PurchaseLayer::kWheelsTab);
    EXPECT_EQ(garage->getShownIndex(PurchaseLayer::kWheelsTab), 1);
    // Changing tabs moves the truck that was showing off screen too.
    EXPECT_FLOAT_EQ(garage->getItemSprite(PurchaseLayer::kTrucksTab, 2)->getPositionX(), 1620.0f);

    press(kRightArrow);
    press(kWheelsTab); // the open tab starts again
    EXPECT_EQ(garage->getShownIndex(PurchaseLayer::kWheelsTab), 1);
    EXPECT_FLOAT_EQ(garage->getItemSprite(PurchaseLayer::kWheelsTab, 1)->getPositionX(), 540.0f);

    press(kTrucksTab);
    // Truck 2 was showing when the tab was left, so its position is not remembered.
    EXPECT_EQ(garage->getShownProduct(), 1);
}

TEST_F(GarageTest, SwipesLongerThanAQuarterOfTheWidthMoveTheCarousel)
{
    open();
    struct Swipe {
        float fromX, toX;
        int shown;
    };
    // The threshold is 1080 / 4 = 270. Swipes of 200 and 260 change nothing, those of 300 move one
    // item: leftwards to the next, rightwards to the previous. Each row starts from where the one
    // before ended.
    for (const Swipe& s :
         {Swipe{800, 600, 1}, Swipe{800, 500, 2}, Swipe{800, 500, 3}, Swipe{300, 560, 3}, Swipe{300, 600, 2}}) {
        began(s.fromX, kSwipeY);
        moved((s.fromX + s.toX) / 2, kSwipeY);
        ended(s.toX, kSwipeY);
        frames(40);
        EXPECT_EQ(garage->getShownIndex(PurchaseLayer::kTrucksTab), s.shown) << s.fromX << " -> " << s.toX;
    }
    // Only the first finger is followed; a second one moves nothing.
    began(800, kSwipeY, 1);
    // The second finger travels 600, far enough by itself, while the first lifts where it landed.
    began(800, kSwipeY, 2);
    ended(200, kSwipeY, 2);
    ended(800, kSwipeY, 1);
    frames(40);
    EXPECT_EQ(garage->getShownIndex(PurchaseLayer::kTrucksTab), 2);
}

TEST_F(GarageTest, FreeCoinsGrantAThousandOnceWhenAVideoIsReady)
{
    // Must be set before open(): without a ready video the garage has no free coins button.
    ads->rewardReady = true;
    open();
    ZoomButton* button = garage->getFreeCoinsButton();
    ASSERT_NE(button, nullptr);
    tapNode(button);
    EXPECT_EQ(ads->rewardShown, 1);
    EXPECT_EQ(state->getCoins(), 1500);
    EXPECT_EQ(saved().coins, 1500);
    EXPECT_EQ(coinCaption(), "1500");
    EXPECT_FALSE(button->isVisible());
    // The hidden button must not pay again.
    tapNode(button);
    EXPECT_EQ(state->getCoins(), 1500);
}

TEST_F(GarageTest, BackButtonAndBackKeyReturnToTheMainMenu)
{
    // The second pass opens the garage over the main menu that the first one returned to.
    for (bool useKey : {false, true}) {
        open();
        if (useKey)
            backKey();
        else
            tap(1080.0f * 0.99f - 0.6f * 200.0f, 720.0f * 0.05f);
        finishFade();
        EXPECT_NE(running<mainMenuLayer>(), nullptr) << (useKey ? "back key" : "back button");
        EXPECT_TRUE(sounds->effects.empty()); // no click on the way back
    }
}

TEST_F(GarageTest, TheCoinSignSwingsFromItsHinge)
{
    open();
    ZoomButton* sign = garage->getCoinButton();
    const float halfHeight = 0.5f * sign->getContentSize().height;
    float widest = 0.0f;
    // Checks every frame, because a sign turning about its own middle would pass at rest and fail
    // only once tilted.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        widest = std::max(widest, std::fabs(sign->getRotation()));
        // The top centre stays on the hinge while the sign turns about it.
        const float a = -sign->getRotation() * 3.14159265f / 180.0f;
        // Rotation is in degrees clockwise, so its sign is flipped for sin and cos. At 10 degrees,
        // a is about -0.17 and the top lies 0.17 halfHeight right of the middle, so the middle
        // must have moved that far left.
        const tern::Vec2 top(sign->getPositionX() - halfHeight * std::sin(a),
                             sign->getPositionY() + halfHeight * std::cos(a));
        ASSERT_NEAR(top.x, 0.0f, 1.0f);
        ASSERT_NEAR(top.y, halfHeight, 1.0f);
    }
    // A sign that never moved would pass the hinge checks, so it must also tilt by more than a
    // degree.
    EXPECT_GT(widest, 1.0f);
}

} // namespace
} // namespace screentest
