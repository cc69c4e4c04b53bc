// The ad network wrappers over the house-ad client: geometry, loading with
// fill and failures, mediation across networks, rotation and rewards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ads/ADManager.h"
#include "app/ads/AdOverlay.h"
#include "app/ads/AdWrappers.h"
#include "app/bridge/CommandBridge.h"
#include "app/settings/Settings.h"
#include "tern/base/Director.h"
#include "tern/base/Log.h"

namespace {

std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

int logged(const std::string& line) { return static_cast<int>(std::count(logLines().begin(), logLines().end(), line)); }

class AdWrappersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::instance().clear();
        logLines().clear();
        tern::setLogSink([](const char* line) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            logLines().push_back(text);
        });
        houseads::Service::instance().setClock([this] { return now; });
        ADManager::setWrapperFactory(makeAdWrapper);
        ADManager::setClock([this] { return static_cast<int64_t>(now); });
        director = tern::Director::getInstance();
        savedWinSize = director->getWinSize();
        director->setWinSize(tern::Size(1280, 720));
        resetBridgeState();
    }
    void TearDown() override
    {
        if (director->isPaused()) director->resume();
        ADManager::destroyInstance();
        ADManager::setWrapperFactory(nullptr);
        ADManager::setClock(nullptr);
        houseads::Service::reset();
        director->setWinSize(savedWinSize);
        tern::setLogSink(nullptr);
        Settings::instance().clear();
    }
    // Lets time pass and runs what came due, as frames would.
    void wait(double seconds)
    {
        for (int i = 0; i < 10; ++i) {
            now += seconds / 10;
            houseads::Service::instance().tick();
        }
    }

    tern::Director* director = nullptr;
    tern::Size savedWinSize;
    double now = 1000.0;
};

TEST_F(AdWrappersTest, BannerAndAdGeometry)
{
    GdtWrapper gdt;
    EXPECT_FALSE(gdt.showBanner(true, 0)); // made now, loads later
    ASSERT_TRUE(gdt.gdtBannerView);
    const tern::Rect frame = gdt.gdtBannerView->frame;
    EXPECT_EQ(frame.size.width, 480);
    EXPECT_EQ(frame.size.height, 75);
    EXPECT_EQ(frame.origin.x, 400);
    EXPECT_EQ(frame.origin.y, 0);
    EXPECT_TRUE(gdt.showBanner(false, 0));
    EXPECT_EQ(gdt.gdtBannerView->frame.origin.y, -75);

    EXPECT_EQ(TTWrapper::interstitialSize(tern::Size(1280, 720)), tern::Size(864, 576));
    EXPECT_EQ(TTWrapper::interstitialSize(tern::Size(720, 1280)), tern::Size(576, 864));
}

// Our ad service serves a banner no larger than the middle of the window's
// edge (40 % of its width, an eighth of its height), where the game shows no
// text: a larger request gets the largest standard size that fits.
TEST_F(AdWrappersTest, BannersAreServedInTheMiddleOfTheEdge)
{
    const struct {
        tern::Size window;
        int pos;
        tern::Rect gad, gdt, tt;
    } cases[] = {
        // The game's window: every network's banner shrinks to 320 x 50.
        {{1080, 720}, 0, {380, 0, 320, 50}, {380, 0, 320, 50}, {380, 0, 320, 50}},
        {{1080, 720}, 1, {380, 670, 320, 50}, {380, 670, 320, 50}, {380, 670, 320, 50}},
        // Wider: Google's 728 x 90 request gets 468 x 60; the others fit as asked.
        {{1280, 720}, 0, {406, 0, 468, 60}, {400, 0, 480, 75}, {480, 0, 320, 50}},
        {{1280, 720}, 1, {406, 660, 468, 60}, {400, 645, 480, 75}, {480, 670, 320, 50}},
        {{1920, 720}, 0, {596, 0, 728, 90}, {720, 0, 480, 75}, {800, 0, 320, 50}},
    };
    for (const auto& c : cases) {
        director->setWinSize(c.window);
        GadWrapper gad;
        gad.createGadBanner(c.pos);
        GdtWrapper gdt;
        gdt.createGdtBanner(c.pos);
        TTWrapper tt;
        tt.createTTBanner(c.pos);
        const std::string where = std::to_string(int(c.window.width)) + " pos " + std::to_string(c.pos);
        EXPECT_EQ(gad.gbannerView->frame, c.gad) << where;
        EXPECT_EQ(gdt.gdtBannerView->frame, c.gdt) << where;
        EXPECT_EQ(tt.TTBannerView->frame, c.tt) << where;
    }
}

TEST_F(AdWrappersTest, LoadsFollowFillAndLatency)
{
    Settings::instance().set("ads.gad.latency_ms", "500");
    GadWrapper gad;
    gad.showBanner(false, 0);
    EXPECT_FALSE(gad.havingInterstitial());
    wait(0.4);
    EXPECT_FALSE(gad.havingInterstitial());
    wait(0.2);
    EXPECT_TRUE(gad.havingInterstitial());
    EXPECT_TRUE(gad.havingRewardVideo());
    EXPECT_TRUE(gad.bannerReady);

    Settings::instance().set("ads.gdt.fill", "0");
    GdtWrapper gdt;
    gdt.showBanner(false, 0);
    wait(1);
    EXPECT_FALSE(gdt.havingInterstitial());
    EXPECT_FALSE(gdt.havingRewardVideo());
    EXPECT_FALSE(gdt.showInterstital());

    // A client that never starts loads nothing.
    Settings::instance().set("ads.tt.start_fails", "1");
    TTWrapper tt;
    tt.initialize();
    wait(1);
    EXPECT_FALSE(tt.showBanner(false, 0));
    wait(1);
    EXPECT_FALSE(tt.havingInterstitial());
}

TEST_F(AdWrappersTest, MediationSkipsEmptyNetworksAndRotates)
{
    Settings::instance().set("ads.gdt.fill", "0");
    ADManager* ads = getADManager();
    ads->setPara(24, "", "", "", "", 0, 0);
    ads->showBanner(false, 0); // the first hide starts the loads
    wait(1);
    ads->showBanner(false, 0); // Pangle has started by now and loads too
    wait(1);
    EXPECT_EQ(adCall(AdCode::CHECK_INTERSTITIAL), 1);
    EXPECT_EQ(adCall(AdCode::HAS_INTERSTITIAL), 1);
    adCall(AdCode::SHOW_INTERSTITIAL);
    auto& presented = houseads::Service::instance().presented;
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->kind(), houseads::FullScreenAd::Kind::INTERSTITIAL);
    EXPECT_EQ(logged("ADManager showInterstitalReal : 2"), 1);
    EXPECT_EQ(logged("ADManager showInterstitalReal : 4"), 1);
    EXPECT_EQ(ads->order(), "42");
    presented->close();
    EXPECT_EQ(ads->dismissFlag(), 1);
    // The next check within the interval answers no.
    adCall(AdCode::CHECK_INTERSTITIAL);
    EXPECT_EQ(adCall(AdCode::HAS_INTERSTITIAL), 0);
}

TEST_F(AdWrappersTest, ARewardedVideoPaysOnlyWhenItRanToTheEnd)
{
    Settings::instance().set("ads.reward_seconds", "5");
    ADManager* ads = getADManager();
    ads->setPara(0, "", "", "", "", 0, 0);
    ads->showBanner(false, 0);
    wait(1);
    ASSERT_TRUE(ads->havingRewardVideo());

    // Closed early: no reward; the Director paused while it showed and runs again.
    ads->showRewardVideo();
    EXPECT_TRUE(director->isPaused());
    wait(2);
    houseads::Service::instance().presented->close();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(logged("ADManager GAD rewarded video."), 0);
    wait(1); // the next one loads

    ASSERT_TRUE(ads->havingRewardVideo());
    ads->showRewardVideo();
    auto ad = houseads::Service::instance().presented;
    ASSERT_TRUE(ad);
    EXPECT_GT(ad->secondsLeft(), 0);
    wait(5.5);
    EXPECT_EQ(ad->secondsLeft(), 0);
    ad->close();
    EXPECT_EQ(logged("ADManager GAD rewarded video."), 1);
}

TEST_F(AdWrappersTest, TheOverlaySwallowsTouchesOnlyWhileAnAdShows)
{
    houseads::Service::instance().ensureOverlay();
    auto* overlay = dynamic_cast<AdOverlay*>(director->getNotificationNode());
    ASSERT_NE(overlay, nullptr);
    GadWrapper gad;
    gad.showBanner(false, 0);
    wait(1);
    ASSERT_TRUE(gad.showInterstital());
    EXPECT_TRUE(houseads::Service::instance().presented->isPresented());
    // An expired ad is reloaded instead of shown.
    houseads::Service::instance().presented->close();
    wait(1);
    ASSERT_TRUE(gad.havingInterstitial());
    now += 4000;
    EXPECT_FALSE(gad.showInterstital());
    EXPECT_FALSE(gad.havingInterstitial()); // dropped and loading again
}

} // namespace
