// ADManager: the one object through which the game shows ads. It keeps an
// order of ad networks (decimal digits, first asked first), one wrapper per
// network named in it, and serves banner, interstitial and rewarded-video
// requests; after every full-screen attempt the order rotates so that the
// networks take turns.
//
//     ADManager* ads = ADManager::sharedADManager();
//     ads->setPara(24, "app", "banner", "interstitial", "reward", 90, 0);   // from the remote configuration
//     if (ads->havingInterstitial(true)) ads->showInterstitalReal();
//
// Wrappers come from a factory the shell installs (one per network digit);
// without one no network exists and no ad is ever available.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the mediation asks of each ad network.
class AdNetworkWrapper {
public:
    virtual ~AdNetworkWrapper() = default;
    virtual void initialize() = 0;
    virtual void setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
                       const std::string& publish, const std::string& app) = 0;
    // Shows or hides the banner at pos (1 bottom, else top); true when a banner view was moved.
    virtual bool showBanner(bool show, int pos) = 0;
    virtual bool havingInterstitial() = 0;
    virtual bool showInterstital() = 0;
    virtual bool havingRewardVideo() = 0;
    virtual bool showRewardVideo() = 0;
    virtual bool showOpenAd() = 0;
    virtual void clearAll() = 0;
};

class ADManager {
public:
    // Network digits of the order.
    enum Network { GAD = 0, BAD = 1, GDT = 2, GAD_AGAIN = 3, TT = 4, CB = 5 };
    static constexpr int kUnconfigured = 65535;

    // The singleton, made on first use.
    static ADManager* sharedADManager();
    // Destroys the singleton (tests; clears every wrapper first).
    static void destroyInstance();

    // Makes the wrapper of a network digit (0..5, 3 never asked: it shares 0's);
    // null when that network is not available.
    using WrapperFactory = std::function<std::unique_ptr<AdNetworkWrapper>(int digit)>;
    static void setWrapperFactory(WrapperFactory factory);
    // Seconds of a monotonic clock; tests install their own.
    static void setClock(std::function<int64_t()> clock);

    // Configures the networks from the remote configuration (once per run).
    void setPara(int order, const std::string& str1, const std::string& str2, const std::string& str3,
                 const std::string& str4, int interval, int extra);
    void showBanner(bool show) { showBanner(show, 0); }
    void showBanner(bool show, int pos);
    bool showBannerId(bool show, int pos, int digit);
    // Re-applies the last banner request (a wrapper's banner has loaded).
    void updateBanner() { showBanner(_lastBannerVisible, _lastBannerPos); }
    // With throttle, answers false within the minimum interval of the last attempt.
    bool havingInterstitial(bool throttle);
    void showInterstitalReal();
    bool havingRewardVideo();
    void showRewardVideo();
    bool showOpenAd();
    int getTickCount() const;

    int adIndex() const { return _adIndex; }
    void setAdIndex(int index) { _adIndex = index; }
    int lastAdTick() const { return _lastAdTick; }
    void setLastAdTick(int tick) { _lastAdTick = tick; }
    int dismissFlag() const { return _dismissFlag; }
    void setDismissFlag(int flag) { _dismissFlag = flag; }
    const std::string& order() const { return _strADIndex; }
    int minimumInterval() const { return _paraInt3; }
    // The wrapper of a digit, or null.
    AdNetworkWrapper* wrapper(int digit) const;

private:
    ADManager();
    ~ADManager();
    void createInstance();
    void initialize();
    void wrapIndex();
    std::unique_ptr<AdNetworkWrapper>& slot(int digit);

    std::unique_ptr<AdNetworkWrapper> _gad, _bad, _gdt, _tt, _cb;
    int _lastAdTick = 0;
    int _adIndex = kUnconfigured;
    std::string _paraStr1, _paraStr2, _paraStr3, _paraStr4;
    int _paraInt3 = 0;
    int _paraInt4 = 0;
    std::string _strADIndex;
    bool _lastBannerVisible = false;
    int _lastBannerPos = 0;
    int _dismissFlag = 0;
};
