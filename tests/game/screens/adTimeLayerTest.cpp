// The notice before an interstitial: shown at 0.1 s and gone at 1.1 s with
// the ad requested when one is ready; gone at once, unseen, when none is.
#include <gtest/gtest.h>

#include "app/ads/ADManager.h"
#include "app/bridge/CommandBridge.h"
#include "game/screens/FakeAdNetwork.h"
#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "screens/AboutLayer.h"
#include "screens/adTimeLayer.h"

namespace screentest {
namespace {

// Each test runs against a live AboutLayer scene: screen is the running layer that notices are
// attached to, and ads counts the interstitial requests.
class AdNoticeTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ads = new FakeAdNetwork();
        start(AboutLayer::createScene());
        screen = runningLayer();
    }
    void TearDown() override
    {
        // GameManager is a singleton, so a factory left by the install() test would still be there
        // for the next one, and the check that no notice is made before install() would depend on
        // test order.
        GameManager::setAdNoticeFactory(nullptr);
        ScreenTest::TearDown();
        // Deleted only after the base teardown, so the fake outlives whatever that teardown still
        // runs.
        delete ads;
    }
    adTimeLayer* addNotice()
    {
        adTimeLayer* notice = adTimeLayer::create();
        screen->addChild(notice, 100);
        return notice;
    }
    bool onScreen(adTimeLayer* notice) const { return notice->getParent() == screen; }
    std::vector<adTimeLayer*> collectNotices() const
    {
        std::vector<adTimeLayer*> notices;
        for (tern::Node* child : screen->getChildren())
            if (auto* notice = dynamic_cast<adTimeLayer*>(child)) notices.push_back(notice);
        return notices;
    }

    FakeAdNetwork* ads = nullptr;
    tern::Node* screen = nullptr;
};

TEST_F(AdNoticeTest, WithAnInterstitialReadyItShowsForASecondThenAsksForTheAd)
{
    ads->interstitialReady = true;
    bridgeState().cachedInterstitial = 1;
    adTimeLayer* notice = addNotice();
    // The extra reference keeps the notice alive once it has left its parent, so getParent() can
    // still be read. The release() at the end balances it.
    notice->retain();
    EXPECT_FALSE(notice->isVisible());
    frames(9); // 0.15 s
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(matchesScreenshot("adtime"));
    // 9 + 55 = 64 frames, still short of the 66 that make 1.1 s; the four after that bring the
    // total to 68 and pass it.
    frames(55); // 1.08 s
    EXPECT_TRUE(onScreen(notice));
    EXPECT_EQ(ads->interstitialShown, 0);
    frames(4);
    EXPECT_FALSE(onScreen(notice));
    EXPECT_EQ(ads->interstitialShown, 1);
    // Two more seconds show that the request is made once and not repeated.
    frames(120);
    EXPECT_EQ(ads->interstitialShown, 1);
    notice->release();
}

TEST_F(AdNoticeTest, WithoutAnInterstitialItLeavesUnseenAndAsksForNothing)
{
    bridgeState().cachedInterstitial = 0;
    adTimeLayer* notice = addNotice();
    notice->retain();
    frames(9);
    EXPECT_FALSE(onScreen(notice));
    EXPECT_FALSE(notice->isVisible());
    frames(120);
    EXPECT_EQ(ads->interstitialShown, 0);
    notice->release();
}

TEST_F(AdNoticeTest, GameManagerPutsTheNoticeOverTheScreenOnceInstalled)
{
    ads->interstitialReady = true;
    ADManager::sharedADManager()->setLastAdTick(-1000000); // long since the last ad
    GameManager::getInstance()->showAdTime(screen);
    EXPECT_TRUE(collectNotices().empty()); // nothing makes the notice yet
    adTimeLayer::install();
    GameManager::getInstance()->showAdTime(screen);
    // A fatal assertion, because the next line indexes element 0 and must not run on an empty
    // vector.
    ASSERT_EQ(collectNotices().size(), 1u);
    EXPECT_EQ(collectNotices()[0]->getLocalZOrder(), 100);
}

} // namespace
} // namespace screentest
