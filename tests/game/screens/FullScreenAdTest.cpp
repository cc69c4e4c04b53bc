// Full-screen house ads over the screens after a run, with the real ad
// networks and the real ad notice: whatever the player does around an
// interstitial (the back key under it, leaving the screen while its notice
// runs), its close button, tapped through the GL view as a finger would,
// closes it and the game goes on.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/ads/ADManager.h"
#include "app/ads/AdOverlay.h"
#include "app/ads/AdWrappers.h"
#include "app/ads/HouseAds.h"
#include "app/bridge/CommandBridge.h"
#include "app/settings/Settings.h"
#include "game/screens/RunScreenFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "screens/PassLevelLayer.h"
#include "screens/RewardLayer.h"
#include "screens/adTimeLayer.h"
#include "screens/mainMenuLayer.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/platform/GLView.h"

namespace runscreens {
namespace {

class FullScreenAdTest : public RunScreenTest {
protected:
    void SetUp() override
    {
        RunScreenTest::SetUp();
        // The real networks in place of the fixture's fake one; ads answer on the next frame.
        ADManager::destroyInstance();
        houseads::Service::reset();
        Settings::instance().set("ads.gad.latency_ms", "0");
        ADManager::setWrapperFactory(makeAdWrapper);
        ADManager::sharedADManager()->setPara(0, "", "", "", "", 0, 0);
        adTimeLayer::install();
        adCall(AdCode::SHOW_BANNER); // the first banner request loads the full-screen ads
        frames(3);
    }
    void TearDown() override
    {
        if (director->isPaused()) director->resume();
        houseads::Service::reset();
        RunScreenTest::TearDown();
    }

    // Level 1 failed in a pit on the run that earns a free product: the FREE GIFT offer.
    RewardLayer* failLevelOneWithAGift()
    {
        GameState::getInstance()->misc[GameState::kRunCount] = 2;
        if (!startRun(1)) return nullptr;
        fail(0);
        frames(1);
        return overlay<RewardLayer>();
    }
    static std::shared_ptr<houseads::FullScreenAd> presented()
    {
        auto ad = houseads::Service::instance().presented;
        return ad && ad->isPresented() ? ad : nullptr;
    }
    // A finger on the ad's close button, through the view's touch entry.
    void tapCloseButton()
    {
        auto* overlay = dynamic_cast<AdOverlay*>(director->getNotificationNode());
        ASSERT_NE(overlay, nullptr);
        const tern::Rect button = overlay->closeButtonRect();
        float x = button.origin.x + button.size.width / 2, y = 720.0f - (button.origin.y + button.size.height / 2);
        intptr_t id = 7;
        director->getOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
        director->getOpenGLView()->handleTouchesEnd(1, &id, &x, &y);
    }
};

TEST_F(FullScreenAdTest, TheBackKeyUnderAnInterstitialLeavesTheScreenAloneAndTheAdCloses)
{
    ASSERT_NE(failLevelOneWithAGift(), nullptr);
    backKey(); // no thanks: the result screen with the interstitial notice
    frames(1);
    ASSERT_NE(overlay<PassLevelLayer>(), nullptr);
    EXPECT_EQ(running<mainMenuLayer>(), nullptr) << "the key that declined the gift also left the result screen";
    seconds(1.2f);
    ASSERT_NE(presented(), nullptr);
    EXPECT_TRUE(director->isPaused());

    tern::Scene* level = director->getRunningScene();
    backKey(); // the ad has the keys: nothing moves under it
    frames(10);
    EXPECT_EQ(director->getRunningScene(), level);

    tapCloseButton();
    frames(2);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_FALSE(director->isPaused());
    backKey();
    finishFade();
    EXPECT_NE(running<mainMenuLayer>(), nullptr);
}

TEST_F(FullScreenAdTest, AnInterstitialThatComesDuringAFadeClosesAndTheFadeEnds)
{
    ASSERT_NE(failLevelOneWithAGift(), nullptr);
    backKey();
    frames(1);
    ASSERT_NE(overlay<PassLevelLayer>(), nullptr);
    seconds(0.9f);
    backKey(); // off to the main menu while the notice still runs on the old screen
    frames(20);
    ASSERT_NE(presented(), nullptr) << "the notice hands over to its interstitial during the fade";

    tapCloseButton();
    frames(2);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_FALSE(director->isPaused());
    finishFade();
    EXPECT_NE(running<mainMenuLayer>(), nullptr);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

} // namespace
} // namespace runscreens
