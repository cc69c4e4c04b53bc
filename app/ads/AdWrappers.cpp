/*
 * Turns the requests of ADManager into loads and presentations of house ads, with a wrapper class
 * for each network. Loading is driven by the banner calls: showBanner() also fetches the
 * interstitial and rewarded video that are missing, so the first call usually has nothing to show
 * yet. Loads answer through callbacks, and a loaded banner has the manager repeat its last request
 * through updateBanner(). A show method checks that its ad can be used, then presents it with a
 * delegate whose dismissal step fetches the next one. Answering false sends the manager on to the
 * next network.
 */
#include "app/ads/AdWrappers.h"

#include <cmath>

#include "app/bridge/CommandBridge.h"
#include "app/settings/Settings.h"
#include "tern/base/Director.h"
#include "tern/base/Log.h"

using houseads::BannerView;
using houseads::FullScreenAd;
using Kind = houseads::FullScreenAd::Kind;

namespace {

// Sets the flag that ADManager clears before it shows an ad, so a caller can see that the ad has
// gone. The handlers call it last, once the music is back and the next load has been requested.
void dismissed() { ADManager::sharedADManager()->setDismissFlag(1); }

float roundHalfAway(float value) { return std::round(value); }

} // namespace

tern::Size AdWrapperBase::windowSize()
{
    auto* director = tern::Director::getInstance();
    // Without a Director a fixed landscape size stands in, so banner frames can still be worked
    // out.
    return director ? director->getWinSize() : tern::Size(1080, 720);
}

std::string AdWrapperBase::setting(const std::string& key, const std::string& fallback)
{
    return Settings::instance().get(key, fallback);
}

void AdWrapperBase::keep(std::string& target, const std::string& value)
{
    // Lets ADManager::setPara() pass "" for a value that a network doesn't have or that isn't
    // configured: the identifier held so far stays.
    if (!value.empty()) target = value;
}

// --- Google ------------------------------------------------------------------------------------

GadWrapper::GadWrapper()
{
    // An identifier has up to three sources, each overriding the one before: the text here, the
    // setting, and a non-empty value from setId(). The other constructors work the same way.
    bannerId = setting("ads.gad.banner", "ca-app-pub-0000000000000000/1000000001");
    interstitialId = setting("ads.gad.interstitial", "ca-app-pub-0000000000000000/1000000002");
    rewardVideoId = setting("ads.gad.reward", "ca-app-pub-0000000000000000/1000000003");
    // Not among the parameters of setId(), so the setting is the only way to change it.
    openadId = setting("ads.gad.open", "ca-app-pub-0000000000000000/1000000004");
}

void GadWrapper::initialize() { tern::log("ADManager GAD start"); }

void GadWrapper::setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
                       const std::string&, const std::string&)
{
    keep(bannerId, banner);
    keep(interstitialId, interstitial);
    keep(rewardVideoId, reward);
}

bool GadWrapper::showBanner(bool show, int pos)
{
    bool shown = false;
    // The first call only creates the view and answers false, and so do later ones until it has
    // loaded. The value of `show` isn't kept for it; the manager remembers that and sends it again
    // through updateBanner().
    if (!gbannerView)
        createGadBanner(pos);
    else if (bannerReady) {
        // The view keeps its frame and is only marked hidden; AdOverlay reads the mark on its next
        // frame.
        gbannerView->hidden = !show;
        shown = true;
    }
    // Runs for hide requests too, so ads are fetched ahead even while no banner is wanted.
    if (!ginterstitial) createGadInterstitial();
    if (!grewardedAd) loadGadRewardVideo();
    return shown;
}

void GadWrapper::createGadBanner(int pos)
{
    // Anything but "iPhone" counts as a tablet, and so does a missing setting.
    const bool tablet = Settings::instance().get("backend.device_type", "iPad") != "iPhone";
    const tern::Size size = tablet ? tern::Size(728, 90) : tern::Size(320, 50);
    const tern::Size screen = windowSize();
    // y counts from the top. On a tablet at 1080x720 with pos 1 the centre is at 675, which puts
    // the frame at (176, 630) and its lower edge at 720.
    const float centreY = pos == 1 ? screen.height - size.height / 2 : size.height / 2;
    const tern::Rect frame((screen.width - size.width) / 2, centreY - size.height / 2, size.width, size.height);
    // Stored before load(), so a showBanner() that comes while the banner is loading finds a view
    // and doesn't make a second one.
    gbannerView = BannerView::create("gad", bannerId, frame);
    gbannerView->load(guarded([this](bool ok, const std::string& error) {
        if (ok) {
            tern::log("ADManager GAD banner loaded.");
            // Must be set before updateBanner(), which comes straight back into showBanner() and
            // would get false without it.
            bannerReady = true;
            ADManager::sharedADManager()->updateBanner();
        } else {
            tern::log("ADManager GAD banner failed: %s", error.c_str());
            bannerReady = false;
        }
    }));
}

void GadWrapper::createGadInterstitial()
{
    // While a load is under way ginterstitial is still null, so each banner call ends up here. The
    // flag keeps it to one request at a time.
    if (interstitialWaitFlag) return;
    tern::log("ADManager GAD createGadInterstitial");
    interstitialWaitFlag = true;
    FullScreenAd::load("gad", Kind::INTERSTITIAL, interstitialId,
                       guarded([this](std::shared_ptr<FullScreenAd> ad, const std::string& error) {
                           // Cleared on failure as well as success; otherwise one failed load
                           // would block every later one.
                           interstitialWaitFlag = false;
                           if (!ad) {
                               tern::log("ADManager GAD Failed to load interstitial ad with error: %s", error.c_str());
                               return;
                           }
                           if (ad != ginterstitial) ginterstitial = ad;
                           tern::log("ADManager GAD interstitial ad loaded.");
                       }));
}

void GadWrapper::loadGadRewardVideo()
{
    // The same single-request rule as for the interstitial, with a flag of its own so that the two
    // kinds load independently.
    if (rewardWaitFlag) return;
    tern::log("ADManager GAD loadGadRewardVideo");
    rewardWaitFlag = true;
    grewardedAd.reset();
    FullScreenAd::load("gad", Kind::REWARDED, rewardVideoId,
                       guarded([this](std::shared_ptr<FullScreenAd> ad, const std::string& error) {
                           rewardWaitFlag = false;
                           if (!ad) {
                               tern::log("ADManager GAD Rewarded ad failed to load with error: %s", error.c_str());
                               return;
                           }
                           grewardedAd = ad;
                           tern::log("ADManager GAD Rewarded ad loaded.");
                       }));
}

FullScreenAd::Delegate GadWrapper::delegateFor(const std::shared_ptr<FullScreenAd>& ad)
{
    // The delegate is handed to the ad itself. A strong pointer in it would let an ad that stores
    // its delegate keep itself alive, so the handlers lock a weak one and skip the reload if the
    // ad is gone.
    std::weak_ptr<FullScreenAd> weak = ad;
    FullScreenAd::Delegate delegate;
    delegate.willPresent = guarded([] {
        tern::log("ADManager GAD did present full screen content.");
        houseads::pauseMusic();
        // Stops the game behind the ad. Each pause here and of the music above has its counterpart
        // in `dismissed`, so a change to one side needs the same change on the other.
        tern::Director::getInstance()->pause();
    });
    delegate.failedToPresent = guarded([this, weak](const std::string& error) {
        tern::log("ADManager GAD failed to present full screen content with error %s.", error.c_str());
        if (auto ad = weak.lock()) reloadGad(ad);
    });
    delegate.dismissed = guarded([this, weak] {
        tern::log("ADManager GAD did dismiss full screen content.");
        // The next load is requested first, then music and Director resume, and the flag is set
        // last: whoever sees the flag finds the game running again.
        if (auto ad = weak.lock()) reloadGad(ad);
        houseads::resumeMusic();
        tern::Director::getInstance()->resume();
        dismissed();
    });
    return delegate;
}

bool GadWrapper::showInterstital()
{
    if (!ginterstitial) return false;
    // An ad that can't be presented any more is replaced, and the false answer lets the manager
    // try another network meanwhile.
    if (!ginterstitial->canPresent()) {
        reloadGad(ginterstitial);
        return false;
    }
    return ginterstitial->present(delegateFor(ginterstitial));
}

bool GadWrapper::showRewardVideo()
{
    if (!grewardedAd || !grewardedAd->canPresent()) return false;
    // Starts from the common delegate, so pausing, resuming and reloading work as for an
    // interstitial; only the reward step is added.
    FullScreenAd::Delegate delegate = delegateFor(grewardedAd);
    delegate.rewarded = [] { tern::log("ADManager GAD rewarded video."); };
    return grewardedAd->present(std::move(delegate));
}

void GadWrapper::reloadGad(const std::shared_ptr<FullScreenAd>& ad)
{
    // Finds out which slot the ad belongs to, empties it and loads a successor; an ad that is in
    // no slot is ignored. `ad` can be a reference to the very member being reset, as in
    // showInterstital(), so it must not be used after the reset.
    if (ad == ginterstitial) {
        ginterstitial.reset();
        createGadInterstitial();
    } else if (ad == grewardedAd) {
        grewardedAd.reset();
        loadGadRewardVideo();
    } else if (ad == gappOpenAd) {
        // The slot has to be empty before the request, because requestAppOpenAd() does nothing
        // while it holds an ad.
        gappOpenAd.reset();
        requestAppOpenAd();
    }
}

void GadWrapper::requestAppOpenAd()
{
    // Nothing to do while an ad is in hand or on its way, so repeated calls are harmless.
    if (gappOpenAd || openAdWaitFlag) return;
    openAdWaitFlag = true;
    FullScreenAd::load("gad", Kind::SPLASH, openadId,
                       guarded([this](std::shared_ptr<FullScreenAd> ad, const std::string& error) {
                           openAdWaitFlag = false;
                           if (!ad) {
                               tern::log("ADManager GAD Failed to load app open ad: %s", error.c_str());
                               return;
                           }
                           tern::log("ADManager GAD load open ad succ!");
                           gappOpenAd = ad;
                           // The start of the ad's age, which showOpenAd() checks before using it.
                           openAdLoadTime = houseads::Service::instance().now();
                       }));
}

bool GadWrapper::wasLoadTimeLessThanNHoursAgo(int hours) const
{
    // The clock gives seconds. For a limit of 4 hours an ad loaded at 1000 still passes at 15399,
    // and at 15400, exactly 4 hours on, it no longer does.
    return (houseads::Service::instance().now() - openAdLoadTime) / 3600.0 < hours;
}

bool GadWrapper::showOpenAd()
{
    if (!gappOpenAd) return false;
    if (wasLoadTimeLessThanNHoursAgo(4)) return gappOpenAd->present(delegateFor(gappOpenAd)), true;
    // Too old to show: the slot is emptied so that a later requestAppOpenAd() can fetch a fresh
    // ad.
    gappOpenAd.reset();
    return false;
}

// Gives up the wrapper's hold on the banner only; loaded full-screen ads stay. The service lists
// views by weak pointer, so once the last owner lets go AdOverlay removes the sprite on its next
// frame.
void GadWrapper::clearAll() { gbannerView.reset(); }

// --- Baidu slot ---------------------------------------------------------------------------------

BadWrapper::BadWrapper()
{
    bannerId = setting("ads.bad.banner", "1000001");
    interstitialId = setting("ads.bad.interstitial", "1000002");
    publishId = setting("ads.bad.publish", "a0b1c2d3");
    appId = setting("ads.bad.app", "a0b1c2d3");
}

void BadWrapper::setId(const std::string& banner, const std::string& interstitial, const std::string&,
                       const std::string& publish, const std::string& app)
{
    // The reward identifier is ignored here. For this network setPara() sends its first two
    // strings as publish and app, and the last two as banner and interstitial.
    keep(bannerId, banner);
    keep(interstitialId, interstitial);
    keep(publishId, publish);
    keep(appId, app);
}

// --- Tencent ------------------------------------------------------------------------------------

GdtWrapper::GdtWrapper()
{
    appId = setting("ads.gdt.app", "1000000001");
    bannerId = setting("ads.gdt.banner", "1000000000000001");
    interstitialId = setting("ads.gdt.interstitial", "1000000000000002");
    rewardId = setting("ads.gdt.reward", "1000000000000003");
}

// setPara() calls this after setId(), so the configured app identifier is the one registered in
// the log.
void GdtWrapper::initialize() { tern::log("ADManager GDT register %s", appId.c_str()); }

void GdtWrapper::setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
                       const std::string&, const std::string& app)
{
    keep(appId, app);
    keep(bannerId, banner);
    keep(interstitialId, interstitial);
    keep(rewardId, reward);
}

void GdtWrapper::createGdtBanner(int pos)
{
    tern::log("ADManager GDT Banner view init");
    const tern::Size window = windowSize();
    float width, height;
    // The shorter side of the window sets the size, at a ratio of 6.4 to 1. At 1080x720 the height
    // is 720 / 9.6 = 75 and the width 480; at 720x1080 the width is 576 and the height 90. The
    // second side is derived from the rounded first one.
    if (window.width > window.height) {
        height = roundHalfAway(window.height / 9.6f);
        width = roundHalfAway(height * 6.4f);
    } else {
        width = roundHalfAway(window.width * 0.8f);
        height = roundHalfAway(width / 6.4f);
    }
    // Centred across the window. With pos 1 the frame touches the lower edge: 720 - 75 puts its
    // top at 645.
    const tern::Rect frame((window.width - width) / 2, pos == 1 ? window.height - height : 0, width, height);
    gdtBannerView = BannerView::create("gdt", bannerId, frame);
    gdtBannerView->load(guarded([](bool ok, const std::string& error) {
        if (ok) {
            tern::log("ADManager GDT banner load");
            ADManager::sharedADManager()->updateBanner();
        } else {
            tern::log("ADManager GDT banner failed: %s", error.c_str());
        }
    }));
}

bool GdtWrapper::showBanner(bool show, int pos)
{
    bool moved = false;
    if (!gdtBannerView) {
        createGdtBanner(pos);
    } else {
        gdtBannerView->frame.origin.y = show ? 0 : -gdtBannerView->frame.size.height;
        moved = true;
    }
    if (!gdtInterView) loadGdtInterstitial();
    if (!rewardVideoAd) loadRewardVideo();
    return moved;
}

void GdtWrapper::loadGdtInterstitial()
{
    // The old ad and its ready mark go before the request, so showInterstital() answers false
    // until the new ad has arrived.
    gdtInterView.reset();
    interReady = false;
    // The house client hands the ad object over once it has loaded.
    FullScreenAd::load("gdt", Kind::INTERSTITIAL, interstitialId,
                       guarded([this](std::shared_ptr<FullScreenAd> ad, const std::string& error) {
                           if (!ad) {
                               tern::log("ADManager GDT interstitial failed: %s", error.c_str());
                               gdtInterView.reset();
                               interReady = false;
                               return;
                           }
                           tern::log("ADManager GDT interstitial loaded");
                           gdtInterView = ad;
                           interReady = true;
                       }));
}

bool GdtWrapper::showInterstital()
{
    if (!gdtInterView || !interReady) return false;
    // A loaded ad may have become unusable while it waited. A new one is requested, and false
    // passes this turn to the next network.
    if (!gdtInterView->canPresent()) {
        loadGdtInterstitial();
        return false;
    }
    FullScreenAd::Delegate delegate;
    delegate.willPresent = [] {
        tern::log("ADManager GDT interstitial will present");
        houseads::pauseMusic();
    };
    // Without a presentation there is no dismissal to trigger the next load, so it is started
    // here.
    delegate.failedToPresent = guarded([this](const std::string& error) {
        tern::log("ADManager GDT interstitial failed to present: %s", error.c_str());
        loadGdtInterstitial();
    });
    delegate.dismissed = guarded([this] {
        tern::log("ADManager GDT interstitial dismissed");
        if (gdtInterView) loadGdtInterstitial();
        houseads::resumeMusic();
        dismissed();
    });
    return gdtInterView->present(std::move(delegate));
}

void GdtWrapper::loadRewardVideo()
{
    rewardVideoAd.reset();
    rewardReady = false;
    FullScreenAd::load("gdt", Kind::REWARDED, rewardId,
                       guarded([this](std::shared_ptr<FullScreenAd> ad, const std::string& error) {
                           if (!ad) {
                               tern::log("ADManager GDT reward video failed: %s", error.c_str());
                               rewardVideoAd.reset();
                               return;
                           }
                           tern::log("ADManager GDT reward video loaded");
                           rewardVideoAd = ad;
                           rewardReady = true;
                       }));
}

bool GdtWrapper::showRewardVideo()
{
    if (!rewardVideoAd || !rewardReady) return false;
    // Refused from the very second of expiry on. Either reason leads to a fresh load, and the
    // video is offered again once that has finished.
    if (houseads::Service::instance().now() >= rewardVideoAd->expiresAt() || !rewardVideoAd->canPresent()) {
        loadRewardVideo();
        return false;
    }
    FullScreenAd::Delegate delegate;
    delegate.willPresent = [] {
        tern::log("ADManager GDT reward video will appear");
        houseads::pauseMusic();
    };
    delegate.rewarded = [] { tern::log("ADManager GDT reward video rewarded"); };
    // A video closed early comes through here too, so the reward has its own callback and must not
    // be inferred from the dismissal.
    delegate.dismissed = guarded([this] {
        tern::log("ADManager GDT reward video closed");
        rewardReady = false;
        loadRewardVideo();
        houseads::resumeMusic();
        dismissed();
    });
    return rewardVideoAd->present(std::move(delegate));
}

void GdtWrapper::clearAll() { gdtBannerView.reset(); }

// --- Pangle -------------------------------------------------------------------------------------

TTWrapper::TTWrapper()
{
    appId = setting("ads.tt.app", "1000001");
    bannerId = setting("ads.tt.banner", "100000001");
    interstitialId = setting("ads.tt.interstitial", "100000002");
    rewardId = setting("ads.tt.reward", "100000003");
    openadId = setting("ads.tt.open", "");
}

void TTWrapper::initialize()
{
    const bool fails = houseads::behaviourFor("tt").startFails;
    // The start succeeds only after the network's configured delay. Until then, and for good if it
    // fails, init_succ keeps showBanner() from creating or loading anything.
    houseads::Service::instance().after(houseads::behaviourFor("tt").latencyMs, guarded([this, fails] {
                                            if (fails) return;
                                            tern::log("ADManager TT start success");
                                            init_succ = true;
                                        }));
}

void TTWrapper::setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
                      const std::string&, const std::string& app)
{
    keep(appId, app);
    keep(bannerId, banner);
    keep(interstitialId, interstitial);
    keep(rewardId, reward);
}

void TTWrapper::createTTBanner(int pos)
{
    const tern::Size window = windowSize();
    // A fixed 320x50 whatever the window: at 1080x720 the frame starts at x 380, and with pos 1 at
    // y 670.
    const tern::Rect frame((window.width - 320) / 2, pos == 1 ? window.height - 50 : 0, 320, 50);
    TTBannerView = BannerView::create("tt", bannerId, frame);
    TTBannerView->load(guarded([](bool ok, const std::string& error) {
        if (ok) {
            tern::log("ADManager TT banner load");
            ADManager::sharedADManager()->updateBanner();
        } else {
            tern::log("ADManager TT banner failed: %s", error.c_str());
        }
    }));
}

bool TTWrapper::showBanner(bool show, int pos)
{
    // Placed before the loads below as well, so no ad is requested from a network that has not
    // started.
    if (!init_succ) return false;
    bool moved = false;
    if (!TTBannerView) {
        createTTBanner(pos);
    } else {
        TTBannerView->frame.origin.y = show ? 0 : -TTBannerView->frame.size.height;
        moved = true;
    }
    if (!TTInterView) loadTTInterstitial();
    if (!TTRewardVideoAd) loadTTRewardVideo();
    return moved;
}

tern::Size TTWrapper::interstitialSize(const tern::Size& window)
{
    // Takes 80% of the shorter side and makes the longer one 1.5 times that. A 720x1080 window
    // gives 576x864, and 1080x720 gives 864x576. A square window gets an upright 2:3 shape: at
    // 800x800 it is about 427x640.
    if (window.height > window.width) {
        const float width = 0.8f * window.width;
        return tern::Size(width, 1.5f * width);
    }
    const float height = 0.8f * window.height;
    return tern::Size(window.width > window.height ? 1.5f * height : (2.0f / 3.0f) * height, height);
}

void TTWrapper::clearTTInterstitial()
{
    // Pointer and flag are dropped together, so the flag can't report an ad that is no longer
    // held. clearTTRewardVideo() does the same for the video.
    TTInterView.reset();
    interReady = false;
}

void TTWrapper::loadTTInterstitial()
{
    // Clearing first keeps an ad that was already shown from being offered again while its
    // successor loads.
    clearTTInterstitial();
    FullScreenAd::load("tt", Kind::INTERSTITIAL, interstitialId,
                       guarded([this](std::shared_ptr<FullScreenAd> ad, const std::string& error) {
                           if (!ad) {
                               tern::log("ADManager TT interstitial failed: %s", error.c_str());
                               clearTTInterstitial();
                               return;
                           }
                           tern::log("ADManager TT interstitial rendered");
                           TTInterView = ad;
                           interReady = true;
                       }));
}

void TTWrapper::clearTTRewardVideo()
{
    TTRewardVideoAd.reset();
    rewardReady = false;
}

void TTWrapper::loadTTRewardVideo()
{
    clearTTRewardVideo();
    FullScreenAd::load("tt", Kind::REWARDED, rewardId,
                       guarded([this](std::shared_ptr<FullScreenAd> ad, const std::string& error) {
                           if (!ad) {
                               tern::log("ADManager TT reward video failed: %s", error.c_str());
                               clearTTRewardVideo();
                               return;
                           }
                           tern::log("ADManager TT reward video downloaded");
                           TTRewardVideoAd = ad;
                           rewardReady = true;
                       }));
}

bool TTWrapper::showInterstital()
{
    // TTInterView is dereferenced below without a check of its own, so havingInterstitial() must
    // answer true only while an ad is held. showRewardVideo() leans on havingRewardVideo() in the
    // same way.
    if (!havingInterstitial()) return false;
    FullScreenAd::Delegate delegate;
    delegate.willPresent = [] {
        tern::log("ADManager TT interstitial will appear");
        houseads::pauseMusic();
    };
    delegate.dismissed = guarded([this] {
        tern::log("ADManager TT interstitial closed");
        if (TTInterView) loadTTInterstitial();
        houseads::resumeMusic();
        dismissed();
    });
    return TTInterView->present(std::move(delegate));
}

bool TTWrapper::showRewardVideo()
{
    if (!havingRewardVideo()) return false;
    FullScreenAd::Delegate delegate;
    delegate.willPresent = [] {
        tern::log("ADManager TT reward video will appear");
        houseads::pauseMusic();
    };
    delegate.rewarded = [] { tern::log("ADManager TT reward video rewarded"); };
    delegate.dismissed = guarded([this] {
        tern::log("ADManager TT reward video closed");
        rewardReady = false;
        // Drops the watched video and requests the next one before the music returns.
        loadTTRewardVideo();
        houseads::resumeMusic();
        dismissed();
    });
    return TTRewardVideoAd->present(std::move(delegate));
}

void TTWrapper::clearAll() { TTBannerView.reset(); }

// --- Chartboost ---------------------------------------------------------------------------------

CBWrapper::CBWrapper()
{
    appId = setting("ads.cb.app", "000000000000000000000001");
    appSignature = setting("ads.cb.signature", "0000000000000000000000000000000000000001");
}

void CBWrapper::initialize()
{
    const bool fails = houseads::behaviourFor("cb").startFails;
    // The result arrives after the delay. cache() refuses to work until init_succ is true, so
    // calls made before that simply do nothing and a later banner call tries again.
    houseads::Service::instance().after(houseads::behaviourFor("cb").latencyMs,
                                        guarded([this, fails] { init_succ = !fails; }));
}

void CBWrapper::setId(const std::string&, const std::string&, const std::string&, const std::string& publish,
                      const std::string& app)
{
    keep(appId, app);
    // The signature travels in the `publish` parameter. setPara() fills it from its second string
    // and the app identifier from its first.
    keep(appSignature, publish);
}

std::string CBWrapper::statusWithError(const std::string& error)
{
    // An empty error text means success; "no fill" becomes "FAILED (no fill)".
    return error.empty() ? std::string("SUCCESS") : "FAILED (" + error + ")";
}

bool CBWrapper::showBanner(bool, int)
{
    // This wrapper has no banner of its own. It takes the call as the signal to fetch its
    // full-screen ads, and the false answer passes the banner on to the next network.
    loadInstitial();
    loadRewardVideo();
    return false;
}

void CBWrapper::cache(Kind kind)
{
    const bool isInterstitial = kind == Kind::INTERSTITIAL;
    // One body serves both kinds, each with its own loading flag, so a pending interstitial
    // doesn't hold up a rewarded video.
    bool& loading = isInterstitial ? _interstitialLoading : _rewardedLoading;
    if (!init_succ || loading) return;
    loading = true;
    // The callback takes isInterstitial by value and picks flag and slot again from it, because
    // the locals of this call may be gone when the ad arrives.
    FullScreenAd::load("cb", kind, "Default",
                       guarded([this, isInterstitial](std::shared_ptr<FullScreenAd> ad, const std::string& error) {
                           (isInterstitial ? _interstitialLoading : _rewardedLoading) = false;
                           tern::log("ADManager CB %s cached: %s", isInterstitial ? "interstitial" : "rewarded",
                                     statusWithError(error).c_str());
                           // A failed load leaves the slot as it was. If that is empty, the next
                           // loadInstitial() or loadRewardVideo() asks again.
                           if (ad) (isInterstitial ? interstitial : rewarded) = ad;
                       }));
}

void CBWrapper::loadInstitial()
{
    // An ad in hand is kept, so repeated banner calls cost nothing once both kinds are cached.
    if (!interstitial) cache(Kind::INTERSTITIAL);
}

void CBWrapper::loadRewardVideo()
{
    if (!rewarded) cache(Kind::REWARDED);
}

bool CBWrapper::showInterstital()
{
    if (!interstitial || !interstitial->canPresent()) return false;
    FullScreenAd::Delegate delegate;
    delegate.willPresent = [] { tern::log("ADManager CB interstitial will show"); };
    delegate.dismissed = guarded([this] {
        tern::log("ADManager CB interstitial dismissed");
        // The used ad is dropped before the next is requested, so showInterstital() answers false
        // instead of offering it twice.
        interstitial.reset();
        cache(Kind::INTERSTITIAL);
    });
    return interstitial->present(std::move(delegate));
}

bool CBWrapper::showRewardVideo()
{
    if (!rewarded || !rewarded->canPresent()) return false;
    FullScreenAd::Delegate delegate;
    delegate.willPresent = [] { tern::log("ADManager CB rewarded will show"); };
    delegate.rewarded = [] { tern::log("ADManager CB reward earned"); };
    delegate.dismissed = guarded([this] {
        tern::log("ADManager CB rewarded dismissed");
        // Emptied first for the same reason as the interstitial; if the new load fails, the empty
        // slot lets loadRewardVideo() try again.
        rewarded.reset();
        cache(Kind::REWARDED);
    });
    return rewarded->present(std::move(delegate));
}

// --- the factory --------------------------------------------------------------------------------

std::unique_ptr<AdNetworkWrapper> makeAdWrapper(int digit)
{
    // Has the signature ADManager::setWrapperFactory() takes. The manager already turns 3 into 0
    // before asking, and 3 is accepted here as well for direct callers. For an unknown digit the
    // answer is null, which the manager treats as a network that isn't there.
    switch (digit) {
    case ADManager::GAD:
    case ADManager::GAD_AGAIN:
        return std::make_unique<GadWrapper>();
    case ADManager::BAD:
        return std::make_unique<BadWrapper>();
    case ADManager::GDT:
        return std::make_unique<GdtWrapper>();
    case ADManager::TT:
        return std::make_unique<TTWrapper>();
    case ADManager::CB:
        return std::make_unique<CBWrapper>();
    default:
        return nullptr;
    }
}
