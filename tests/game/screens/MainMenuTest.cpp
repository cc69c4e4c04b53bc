// The main menu: the attract truck, the buttons and where they lead, the
// sound switch, the exit dialog on the back key and the account overlay.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>

#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "screens/chapterLayer.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/menus/Menu.h"

namespace {

// Runs the main menu with its outside connections replaced: links() holds the functions that build
// the garage and about screens and open or close the account overlay, and tests fill in the ones
// they need. Buttons are pressed through tapNode() and the effect is read from GameManager,
// GameState, the recorded sounds or the running scene. The truck tests reach into the Box2D bodies
// and the step accumulator directly. A button that leaves the menu destroys it with its scene, so
// tests call open() again before going on.
class MainMenuTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // links() is shared by all menus of the process, so each test starts with it empty.
        mainMenuLayer::links() = {};
    }
    void TearDown() override
    {
        // The hooks capture local variables of the test by reference; they are dropped here
        // because those variables are gone once the test body has ended.
        mainMenuLayer::links() = {};
        ScreenTest::TearDown();
    }
    mainMenuLayer* open()
    {
        start(mainMenuLayer::createScene());
        return running<mainMenuLayer>();
    }
};

TEST_F(MainMenuTest, TheTruckShowsFromTheFirstFrameOnTheGroundAndDrivesRight)
{
    mainMenuLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    Truck* truck = menu->getTruck();
    ASSERT_NE(truck, nullptr);
    EXPECT_TRUE(truck->isVisible());
    EXPECT_TRUE(truck->rearWheel->isVisible());
    // Settled: resting on the ground line (under 0.75 m) rather than falling.
    EXPECT_LT(std::fabs(truck->body->GetLinearVelocity().y), 0.5f);
    // One metre is 64 points, so the ground line lies at most 48 points up; with 60 points of room
    // for the wheel the limit is 108.
    EXPECT_LT(truck->rearWheel->getPositionY(), 0.75f * 64.0f + 60.0f);
    const float x = truck->getPositionX();
    frames(60);
    EXPECT_GT(truck->getPositionX(), x + 10.0f);
    EXPECT_FALSE(truck->isFlippedX());
}

TEST_F(MainMenuTest, TheTruckTurnsRoundPastEitherEnd)
{
    mainMenuLayer* menu = open();
    Truck* truck = menu->getTruck();
    // Moves chassis and wheels by the same distance, so the joints see no strain that would throw
    // the truck about. Heights and angles stay as they are. For 1.35 x 1080 = 1458 points the
    // chassis goes to x = 22.78 m.
    auto moveTo = [&](float xPoints) {
        // Offsets from where the chassis stands before any body moves.
        const b2Vec2 chassis = truck->body->GetPosition();
        for (b2Body* body : {truck->body, truck->rearWheelBody, truck->frontWheelBody}) {
            const b2Vec2 offset = body->GetPosition() - chassis;
            body->SetTransform(b2Vec2(xPoints / 64.0f + offset.x, body->GetPosition().y), body->GetAngle());
        }
        // The turn is decided in the menu's update, so one frame must pass before the direction is
        // read.
        frames(1);
    };
    moveTo(1.35f * 1080);
    EXPECT_TRUE(truck->isFlippedX());
    // In Box2D a positive angular speed is counterclockwise, which rolls a wheel to the left;
    // driving right needs the negative speed.
    EXPECT_FLOAT_EQ(truck->rearJoint->GetMotorSpeed(), float(M_PI / 2));
    moveTo(-0.35f * 1080);
    EXPECT_FALSE(truck->isFlippedX());
    EXPECT_FLOAT_EQ(truck->rearJoint->GetMotorSpeed(), float(-M_PI / 2));
}

TEST_F(MainMenuTest, ALongFrameStepsTheWorldOnceAndShortFramesCarryTheirRemainder)
{
    mainMenuLayer* menu = open();
    // The accumulator is a global that open() may have left with a remainder; the sums below need
    // it to start at zero.
    menuStepAccumulator = 0.0;
    // Half a second would be 30 steps of 1/60 s. The time beyond the step is dropped, not saved
    // up, so a stall is not followed by a burst of catching up.
    menu->update(0.5f);
    EXPECT_NEAR(menuStepAccumulator, 0.0, 1e-9);
    menu->update(0.01f);
    EXPECT_NEAR(menuStepAccumulator, 0.01, 1e-6);
    // Together the two short frames make 0.02 s, enough for one step of 0.01667 s; about 0.00333 s
    // is carried on.
    menu->update(0.01f);
    EXPECT_NEAR(menuStepAccumulator, 0.02 - 1.0 / 60.0, 1e-6);
}

TEST_F(MainMenuTest, PlayButtonsChooseTheModeClickAndOpenTheChapters)
{
    struct Case {
        // A pointer to the getter, so one body can test both buttons on a menu that is created
        // anew for each case.
        ZoomButton* (mainMenuLayer::*button)() const;
        int mode;
    };
    for (const Case& c : {Case{&mainMenuLayer::getSingleItem, 0}, Case{&mainMenuLayer::getChallengeItem, 1}}) {
        mainMenuLayer* menu = open();
        // Starts from the opposite mode, so the expected value can only come from the press.
        GameManager::getInstance()->challengeMode = 1 - c.mode;
        // The recorded sounds run on through both cases; without this the second would see two
        // clicks.
        sounds->effects.clear();
        tapNode((menu->*c.button)());
        EXPECT_EQ(GameManager::getInstance()->challengeMode, c.mode);
        EXPECT_EQ(sounds->effects, std::vector<std::string>{"audio/click.mp3"});
        finishFade();
        EXPECT_NE(running<chapterLayer>(), nullptr);
    }
}

TEST_F(MainMenuTest, SideButtonsOpenTheirPagesAndScreens)
{
    int garage = 0, about = 0;
    // An empty scene is enough to show that the button asks for the garage and switches to what it
    // gets.
    mainMenuLayer::links().garageScene = [&] {
        ++garage;
        return tern::Scene::create();
    };
    mainMenuLayer::links().aboutScene = [&] {
        ++about;
        return tern::Scene::create();
    };
    mainMenuLayer* menu = open();
    // The two page buttons leave the menu running, so the same pointer serves for the shop button
    // after them.
    tapNode(menu->getSideButton(1));
    tapNode(menu->getSideButton(2));
    EXPECT_EQ(pagesOpened, (std::vector<std::string>{"https://example.org/facebook", "https://example.org/twitter"}));
    tapNode(menu->getShopItem());
    EXPECT_EQ(garage, 1);
    finishFade();
    // The shop press replaced the menu's scene, so the next button needs a new menu.
    menu = open();
    tapNode(menu->getSideButton(3));
    EXPECT_EQ(about, 1);
}

TEST_F(MainMenuTest, TheSoundSwitchSetsTheVolumesAndTheSettingAndIsShownOnReturn)
{
    mainMenuLayer* menu = open();
    // Index 0 is sound on and index 1 sound off.
    EXPECT_EQ(menu->getSoundToggle()->getSelectedIndex(), 0u);
    tapNode(menu->getSoundToggle());
    EXPECT_EQ(menu->getSoundToggle()->getSelectedIndex(), 1u);
    EXPECT_EQ(GameSound::getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(GameState::getInstance()->misc[GameState::kSoundSetting], 0);

    // The new menu has a new toggle, so its index 1 must have been restored from the stored
    // setting.
    menu = open();
    EXPECT_EQ(menu->getSoundToggle()->getSelectedIndex(), 1u);
    tapNode(menu->getSoundToggle());
    EXPECT_EQ(GameSound::getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(GameState::getInstance()->misc[GameState::kSoundSetting], 1);
}

TEST_F(MainMenuTest, BackKeyFirstShowsTheNoticeThenTogglesTheExitDialogAndFreezesTheTruck)
{
    mainMenuLayer* menu = open();
    backKey();
    // The dialog's items do not exist until the first press of the back key. That press builds
    // them hidden; the second one reveals them.
    ASSERT_NE(menu->getExitYesItem(), nullptr);
    EXPECT_FALSE(menu->getExitYesItem()->isVisible());

    backKey();
    EXPECT_TRUE(menu->getExitYesItem()->isVisible());
    EXPECT_TRUE(menu->getExitNotice()->isVisible());
    // Taken after the dialog has opened. The exact comparison 40 frames later holds only if the
    // physics world is not stepped meanwhile.
    const tern::Vec2 truckAt = menu->getTruck()->getPosition();
    const float groundX = menu->getGround()->getPositionX();
    frames(40);
    EXPECT_EQ(menu->getTruck()->getPosition(), truckAt);
    // The scenery makes room for the dialog: the ground slides 200 points left, the play menu
    // drops to -216, below the window, and the title rises to 936, above its 720 points.
    EXPECT_FLOAT_EQ(menu->getGround()->getPositionX(), groundX - 200.0f);
    EXPECT_NEAR(menu->getPlayMenu()->getPositionY(), -0.3f * 720, 0.5f);
    EXPECT_NEAR(menu->getTitle()->getPositionY(), 1.3f * 720, 0.5f);

    backKey();
    EXPECT_FALSE(menu->getExitYesItem()->isVisible());
    frames(40);
    // Closing runs the moves backwards: the play menu returns to 180 points and the truck drives
    // on.
    EXPECT_NEAR(menu->getPlayMenu()->getPositionY(), 0.25f * 720, 0.5f);
    EXPECT_NE(menu->getTruck()->getPosition(), truckAt);

    backKey();
    // The No item closes the dialog just as the back key does, so one more press is needed to
    // reach the Yes item.
    tapNode(menu->getExitNoItem());
    EXPECT_FALSE(menu->getExitNotice()->isVisible());
    backKey();
    tapNode(menu->getExitYesItem());
    // The end of the view is looked for after a frame has run, not right at the press.
    frames(1);
    EXPECT_TRUE(viewEnded);
}

// A stand-in for the account overlay: a veil over the menu with a board.
class FakeAccount : public tern::Layer {
public:
    static FakeAccount* make()
    {
        // The new layer has no owner of its own after autorelease(), so the menu has to add it to
        // the scene in the same frame to keep it alive.
        auto* layer = new FakeAccount();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // A plain back pointer set by the openAccount hook; the overlay does not own the menu.
    mainMenuLayer* mainLayer = nullptr;
};

TEST_F(MainMenuTest, TheAccountOverlayDisablesTheMenusAndClosesOnBackOrATapOutsideItsBoard)
{
    int closes = 0;
    auto& links = mainMenuLayer::links();
    // Only creates the overlay and ties it to its menu; the menu itself adds the returned node and
    // remembers it as the account layer.
    links.openAccount = [](mainMenuLayer* menu) {
        FakeAccount* overlay = FakeAccount::make();
        overlay->mainLayer = menu;
        return overlay;
    };
    links.closeAccount = [&](tern::Node* overlay) {
        ++closes;
        auto* account = static_cast<FakeAccount*>(overlay);
        // The menu is told first, because its pointer is read from the overlay and removing the
        // overlay may destroy it.
        account->mainLayer->onAccountClosed(true);
        screens::removeOverlay(account);
    };
    // The board covers x 240 to 840 and y 90 to 630, which puts the tap at (500, 400) inside and
    // the one at (100, 50) outside.
    links.accountBoard = [](tern::Node*) { return tern::Rect(240, 90, 600, 540); };

    mainMenuLayer* menu = open();
    tapNode(menu->getSideButton(0));
    ASSERT_NE(menu->getAccountLayer(), nullptr);
    EXPECT_EQ(menu->getAccountLayer()->getLocalZOrder(), screens::kOverlayZ);
    EXPECT_FALSE(menu->getPlayMenu()->isEnabled());
    tapNode(menu->getSingleItem()); // the play buttons do nothing now
    frames(2);
    EXPECT_EQ(running<mainMenuLayer>(), menu);

    backKey();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(menu->getAccountLayer(), nullptr);
    EXPECT_TRUE(menu->getPlayMenu()->isEnabled());
    EXPECT_EQ(menu->getExitYesItem(), nullptr); // the back key went to the overlay

    // Opening it a second time also shows that the side menu works again after the first close.
    tapNode(menu->getSideButton(0));
    tap(500, 400); // on the board
    EXPECT_EQ(closes, 1);
    tap(100, 50); // outside it
    EXPECT_EQ(closes, 2);
}

TEST_F(MainMenuTest, TheDebugModeDrawsThePhysicsOutlines)
{
    // Must be set before the menu opens, since the debug drawing is expected on the new layer. The
    // two frames then run the drawing itself.
    GameManager::getInstance()->debugMode = true;
    mainMenuLayer* menu = open();
    ASSERT_NE(menu->getDebugDraw(), nullptr);
    frames(2);
}

TEST_F(MainMenuTest, LooksAsExpected)
{
    mainMenuLayer* menu = open();
    for (tern::Sprite* cloud : menu->getClouds())
        cloud->setVisible(false); // clouds are placed at random
    EXPECT_TRUE(matchesScreenshot("main_menu"));
}

} // namespace
