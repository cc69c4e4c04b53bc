// The program's start-up pieces: the resource folder chosen by the frame
// height, the window's lifecycle, and the message box over every scene.
#include <gtest/gtest.h>

#include "app/AlertPanel.h"
#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/ads/HouseAds.h"
#include "game/GameTestSupport.h"
#include "game/gameplay/GameManager.h"
#include "menus/MenuTestSupport.h"
#include "tern/base/EventKeyboard.h"
#include "tern/base/EventListenerTouch.h"

namespace {

TEST(AppDelegateTest, TheFrameHeightChoosesTheResourceFolder)
{
    struct Case {
        float height;
        const char* directory;
        float scale;
    };
    const Case cases[] = {{200, "iphone", 0.5f}, {360, "iphone", 0.5f}, {361, "ipad", 1.0f},
                          {720, "ipad", 1.0f},   {1536, "ipad", 1.0f}};
    for (const Case& c : cases) {
        const ResourceSet& set = AppDelegate::resourceSetForFrameHeight(c.height);
        EXPECT_STREQ(set.directory, c.directory) << c.height;
        EXPECT_FLOAT_EQ(std::min(set.size.height / designResolutionSize.height,
                                 set.size.width / designResolutionSize.width),
                        c.scale)
            << c.height;
    }
}

class AppShellTest : public tern::test::MenuSceneTest {
protected:
    void TearDown() override
    {
        AlertPanel::dismissAll();
        houseads::Service::reset();
        MenuSceneTest::TearDown();
        gametest::resetGameSingletons();
    }
    void key(tern::EventKeyboard::KeyCode code)
    {
        tern::EventKeyboard pressed(code, true);
        director->getEventDispatcher()->dispatchEvent(&pressed);
        tern::EventKeyboard released(code, false);
        director->getEventDispatcher()->dispatchEvent(&released);
    }
    void tap(const tern::Vec2& at)
    {
        began(at.x, at.y);
        ended(at.x, at.y);
    }
};

TEST_F(AppShellTest, LeavingAndComingBackStopsTheFramesAndFlagsTheLevel)
{
    AppDelegate app;
    GameManager::getInstance()->fromBackground = false;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isValid());
    EXPECT_FALSE(GameManager::getInstance()->fromBackground);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isValid());
    EXPECT_TRUE(GameManager::getInstance()->fromBackground);
}

TEST_F(AppShellTest, LosingTheWindowFocusPausesTheGame)
{
    AppController::windowFocusChanged(false);
    EXPECT_TRUE(director->isPaused());
    AppController::windowFocusChanged(true);
    EXPECT_FALSE(director->isPaused());
}

TEST_F(AppShellTest, MessagesQueueAndTakeEveryTouchUntilDone)
{
    int sceneTouches = 0;
    auto* below = tern::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](tern::Touch*, tern::Event*) { return ++sceneTouches, true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene);

    AlertPanel::present("Warning!", "first");
    AlertPanel::present("Warning!", "second");
    AlertPanel* first = AlertPanel::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), director->getNotificationNode());
    director->mainLoop(1.0f / 60);

    tap({5, 5}); // outside the button: swallowed, nothing closes
    EXPECT_EQ(sceneTouches, 0);
    EXPECT_EQ(AlertPanel::current(), first);

    tap(first->doneButtonRect().origin + tern::Vec2(4, 4));
    AlertPanel* second = AlertPanel::current();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);

    key(tern::EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(AlertPanel::current(), nullptr);
    director->mainLoop(1.0f / 60);
    tap({5, 5});
    EXPECT_EQ(sceneTouches, 1);
}

} // namespace
