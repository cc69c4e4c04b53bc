// The ad network wrappers: one class per network with the messages the
// mediation sends (see ADManager.h), each over the house-ad client that
// stands in for that network's own client here.
//
//     ADManager::setWrapperFactory(makeAdWrapper);
//
// Built-in identifiers come from the settings ("ads.gad.banner", ...); the
// remote configuration replaces those of the first network of the order.
#pragma once

#include <memory>
#include <string>

#include "app/ads/ADManager.h"
#include "app/ads/HouseAds.h"

// What every wrapper shares: a token that outlives it for pending answers.
class AdWrapperBase : public AdNetworkWrapper {
protected:
    // Wraps a completion so that it does nothing once the wrapper is gone.
    template <typename F> auto guarded(F work)
    {
        return [alive = std::weak_ptr<bool>(_alive), work](auto&&... args) {
            if (alive.lock()) work(std::forward<decltype(args)>(args)...);
        };
    }
    // The window size in points.
    static tern::Size windowSize();
    // A setting, or fallback when unset.
    static std::string setting(const std::string& key, const std::string& fallback);
    // Replaces target unless value is empty (an empty slot keeps the built-in value).
    static void keep(std::string& target, const std::string& value);

private:
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Google mobile ads.
class GadWrapper : public AdWrapperBase {
public:
    GadWrapper();
    void initialize() override;
    void setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
               const std::string& publish, const std::string& app) override;
    bool showBanner(bool show, int pos) override;
    bool havingInterstitial() override { return ginterstitial != nullptr; }
    bool showInterstital() override;
    bool havingRewardVideo() override { return grewardedAd != nullptr; }
    bool showRewardVideo() override;
    bool showOpenAd() override;
    void clearAll() override;

    void createGadBanner(int pos);
    void createGadInterstitial();
    void loadGadRewardVideo();
    void requestAppOpenAd();
    void reloadGad(const std::shared_ptr<houseads::FullScreenAd>& ad);
    bool wasLoadTimeLessThanNHoursAgo(int hours) const;

    std::shared_ptr<houseads::BannerView> gbannerView;
    bool bannerReady = false;
    std::shared_ptr<houseads::FullScreenAd> ginterstitial, grewardedAd, gappOpenAd;
    double openAdLoadTime = 0;
    std::string bannerId, interstitialId;
    bool interstitialWaitFlag = false;
    std::string rewardVideoId;
    bool rewardWaitFlag = false;
    std::string openadId;
    bool openAdWaitFlag = false;

private:
    houseads::FullScreenAd::Delegate delegateFor(const std::shared_ptr<houseads::FullScreenAd>& ad);
};

// The Baidu slot: every operation is empty.
class BadWrapper : public AdWrapperBase {
public:
    BadWrapper();
    void initialize() override {}
    void setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
               const std::string& publish, const std::string& app) override;
    bool showBanner(bool, int) override { return false; }
    bool havingInterstitial() override { return false; }
    bool showInterstital() override { return false; }
    bool havingRewardVideo() override { return false; }
    bool showRewardVideo() override { return false; }
    bool showOpenAd() override { return false; }
    void clearAll() override {}

    std::string bannerId, interstitialId, publishId, appId;
};

// Tencent's ad network.
class GdtWrapper : public AdWrapperBase {
public:
    GdtWrapper();
    void initialize() override;
    void setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
               const std::string& publish, const std::string& app) override;
    bool showBanner(bool show, int pos) override;
    bool havingInterstitial() override { return gdtInterView && interReady; }
    bool showInterstital() override;
    bool havingRewardVideo() override { return rewardVideoAd && rewardReady; }
    bool showRewardVideo() override;
    bool showOpenAd() override { return false; }
    void clearAll() override;

    void createGdtBanner(int pos);
    void loadGdtInterstitial();
    void loadRewardVideo();

    std::shared_ptr<houseads::BannerView> gdtBannerView;
    std::shared_ptr<houseads::FullScreenAd> gdtInterView, rewardVideoAd;
    std::string appId, bannerId, interstitialId, rewardId;
    bool interReady = false;
    bool rewardReady = false;
};

// Pangle.
class TTWrapper : public AdWrapperBase {
public:
    TTWrapper();
    void initialize() override;
    void setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
               const std::string& publish, const std::string& app) override;
    bool showBanner(bool show, int pos) override;
    bool havingInterstitial() override { return TTInterView && interReady; }
    bool showInterstital() override;
    bool havingRewardVideo() override { return TTRewardVideoAd && rewardReady; }
    bool showRewardVideo() override;
    bool showOpenAd() override { return TTSplashAd != nullptr; }
    void clearAll() override;

    void createTTBanner(int pos);
    void loadTTInterstitial();
    void clearTTInterstitial();
    void loadTTRewardVideo();
    void clearTTRewardVideo();
    // The interstitial's ad size from the window size.
    static tern::Size interstitialSize(const tern::Size& window);

    bool init_succ = false;
    std::shared_ptr<houseads::BannerView> TTBannerView;
    std::shared_ptr<houseads::FullScreenAd> TTInterView, TTRewardVideoAd, TTSplashAd;
    std::string appId, bannerId, interstitialId, rewardId, openadId;
    bool interReady = false;
    bool rewardReady = false;
};

// Chartboost.
class CBWrapper : public AdWrapperBase {
public:
    CBWrapper();
    void initialize() override;
    void setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
               const std::string& publish, const std::string& app) override;
    bool showBanner(bool show, int pos) override;
    bool havingInterstitial() override { return interstitial != nullptr; }
    bool showInterstital() override;
    bool havingRewardVideo() override { return rewarded != nullptr; }
    bool showRewardVideo() override;
    bool showOpenAd() override { return false; }
    void clearAll() override {}

    void loadInstitial();
    void loadRewardVideo();
    static std::string statusWithError(const std::string& error);

    std::shared_ptr<houseads::FullScreenAd> interstitial, rewarded;
    std::string appId, appSignature;
    bool init_succ = false;

private:
    bool _interstitialLoading = false, _rewardedLoading = false;
    void cache(houseads::FullScreenAd::Kind kind);
};

// The wrapper of a network digit (0 or 3 Google, 1 Baidu slot, 2 Tencent, 4 Pangle, 5 Chartboost).
std::unique_ptr<AdNetworkWrapper> makeAdWrapper(int digit);
