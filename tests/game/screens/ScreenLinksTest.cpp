// The main menu reaches the garage, the about screen and the account overlay
// once they are linked, and the overlay closes back into the menu.
#include <gtest/gtest.h>

#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "screens/AboutLayer.h"
#include "screens/AccountLayer.h"
#include "screens/PurchaseLayer.h"
#include "screens/ScreenLinks.h"
#include "screens/mainMenuLayer.h"
#include "tern/menus/Menu.h"

namespace screentest {
namespace {

// Each test works on a menu whose links to the other screens are in place, and calls the menu's
// handlers directly with a null sender.
class ScreenLinksTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        linkMenuScreens();
    }
    void TearDown() override
    {
        // The links are static and would otherwise carry over into the tests that follow.
        mainMenuLayer::links() = {};
        GameManager::setAdNoticeFactory(nullptr);
        ScreenTest::TearDown();
    }
    mainMenuLayer* openMenu()
    {
        // Only the first scene can be started; later calls replace the running one, so a test can
        // return to a fresh menu from any screen.
        if (director->getRunningScene()) {
            director->replaceScene(mainMenuLayer::createScene());
            frames(2);
        } else {
            start(mainMenuLayer::createScene());
        }
        return running<mainMenuLayer>();
    }
};

TEST_F(ScreenLinksTest, TheMainMenuOpensTheGarageAndTheAboutScreen)
{
    openMenu()->onShop(nullptr);
    // The new screen becomes the running one only when the fade is over.
    finishFade();
    EXPECT_NE(running<PurchaseLayer>(), nullptr);
    openMenu()->onAbout(nullptr);
    finishFade();
    EXPECT_NE(running<AboutLayer>(), nullptr);
}

TEST_F(ScreenLinksTest, TheAccountOverlayClosesBackIntoTheMenu)
{
    // Each round opens a new menu, so the second way of closing does not depend on what the first
    // left behind.
    for (bool byBackKey : {false, true}) {
        mainMenuLayer* menu = openMenu();
        menu->onAccount(nullptr);
        auto* account = dynamic_cast<AccountLayer*>(menu->getAccountLayer());
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->mainLayer, menu);
        // The play menu is locked under the overlay, so a tap cannot reach both; closing must
        // unlock it again.
        EXPECT_FALSE(menu->getPlayMenu()->isEnabled());
        if (byBackKey)
            backKey();
        else
            tap(60.0f, 60.0f);
        frames(2);
        EXPECT_EQ(menu->getAccountLayer(), nullptr) << (byBackKey ? "back key" : "tap outside");
        EXPECT_TRUE(menu->getPlayMenu()->isEnabled());
    }
}

} // namespace
} // namespace screentest
