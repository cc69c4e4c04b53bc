/*
 * Passes each ad request along a string of network digits until one wrapper accepts it. setPara()
 * has to come first: it writes the string, has the factory fill the empty slots, hands the
 * identifiers to the first network and starts the wrappers. Until then the string is empty and the
 * show methods find nobody to ask. The having...() checks go through the five slots instead of the
 * string. The factory and the clock are shared by the whole process, and the factory must be
 * installed before setPara() needs it.
 */
#include "app/ads/ADManager.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "tern/base/Log.h"

namespace {

std::mutex gInstanceLock;
ADManager* gInstance = nullptr;
ADManager::WrapperFactory gFactory;

// Seconds of a monotonic clock, counted from a large start so that "no
// attempt yet" (tick 0) is always longer ago than any interval.
int64_t monotonicSeconds()
{
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return 1000000 + std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
}
std::function<int64_t()> gClock = monotonicSeconds;

// A character of the order as a number: a non-digit reads as 0.
int digitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

} // namespace

ADManager* ADManager::sharedADManager()
{
    std::lock_guard<std::mutex> lock(gInstanceLock);
    if (!gInstance) {
        gInstance = new ADManager();
        tern::log("ADManager version:%f", 1.08);
    }
    return gInstance;
}

void ADManager::destroyInstance()
{
    // Held while the wrappers are cleared and destroyed, so they must not call sharedADManager()
    // from there: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(gInstanceLock);
    delete gInstance;
    gInstance = nullptr;
}

void ADManager::setWrapperFactory(WrapperFactory factory) { gFactory = std::move(factory); }
// An empty function brings the default clock back.
void ADManager::setClock(std::function<int64_t()> clock) { gClock = clock ? std::move(clock) : monotonicSeconds; }

ADManager::ADManager() = default;

ADManager::~ADManager()
{
    // Walks the slots, not the order, so that a wrapper left from an earlier order is cleared too
    // and the slot shared by 0 and 3 is visited once.
    for (auto* wrapper : {_gad.get(), _bad.get(), _gdt.get(), _tt.get(), _cb.get()})
        if (wrapper) wrapper->clearAll();
}

int ADManager::getTickCount() const { return static_cast<int>(static_cast<uint32_t>(gClock())); }

std::unique_ptr<AdNetworkWrapper>& ADManager::slot(int digit)
{
    switch (digit) {
    case BAD:
        return _bad;
    case GDT:
        return _gdt;
    case TT:
        return _tt;
    case CB:
        return _cb;
    default:
        return _gad; // 0 and 3
    }
}

AdNetworkWrapper* ADManager::wrapper(int digit) const
{
    // Needed because slot() sends every digit it doesn't know to _gad: 7 would otherwise reach
    // that network.
    if (digit < 0 || digit > CB) return nullptr;
    return const_cast<ADManager*>(this)->slot(digit).get();
}

void ADManager::setPara(int order, const std::string& str1, const std::string& str2, const std::string& str3,
                        const std::string& str4, int interval, int extra)
{
    _adIndex = order;
    char text[16];
    std::snprintf(text, sizeof text, "%d", order);
    _strADIndex = text;
    _paraStr1 = str1;
    _paraStr2 = str2;
    _paraStr3 = str3;
    _paraStr4 = str4;
    _paraInt3 = interval;
    _paraInt4 = extra;
    // The wrappers must exist before setId() below can reach one, and initialize() comes last so
    // that they start with their identifiers in place.
    createInstance();

    // Only the first network of the order gets the configured identifiers; an
    // empty one leaves that slot at the wrapper's built-in value.
    const int first = digitValue(_strADIndex[0]);
    if (AdNetworkWrapper* network = first <= CB ? wrapper(first) : nullptr) {
        switch (first) {
        case GAD:
        case GAD_AGAIN:
            network->setId(_paraStr1, _paraStr2, _paraStr3, "", "");
            break;
        case BAD:
            network->setId(_paraStr3, _paraStr4, "", _paraStr1, _paraStr2);
            break;
        case GDT:
        case TT:
            network->setId(_paraStr2, _paraStr3, _paraStr4, "", _paraStr1);
            break;
        case CB:
            network->setId("", "", "", _paraStr2, _paraStr1);
            break;
        }
    }
    initialize();
}

void ADManager::createInstance()
{
    for (char c : _strADIndex) {
        const int digit = digitValue(c);
        tern::log("ADManager createInstance : %d", digit);
        if (digit > CB) continue;
        auto& network = slot(digit);
        // A filled slot is kept, so order 30 makes one wrapper: 3 asks the factory for 0, and the
        // following 0 finds it there.
        if (!network && gFactory) network = gFactory(digit == GAD_AGAIN ? GAD : digit);
    }
}

void ADManager::initialize()
{
    for (auto* network : {_gad.get(), _bad.get(), _gdt.get(), _tt.get(), _cb.get()})
        if (network) network->initialize();
}

bool ADManager::showBannerId(bool show, int pos, int digit)
{
    AdNetworkWrapper* network = wrapper(digit);
    return network ? network->showBanner(show, pos) : false;
}

void ADManager::showBanner(bool show, int pos)
{
    // Remembered for updateBanner(), which repeats the request once a banner has loaded.
    _lastBannerVisible = show;
    _lastBannerPos = pos;
    // Hides the banners of the whole order first, so the one shown below replaces the last. In
    // several wrappers even a hide call starts loading missing ads, so networks behind the winner
    // get to preload as well.
    for (char c : _strADIndex)
        showBannerId(false, pos, digitValue(c));
    if (!show) return;
    for (char c : _strADIndex) {
        tern::log("ADManager showBanner : %d", digitValue(c));
        // With order 34, a GAD banner still loading answers false and TT is asked; when it has
        // loaded, updateBanner() runs this again and GAD takes over.
        if (showBannerId(true, pos, digitValue(c))) break;
    }
}

bool ADManager::havingInterstitial(bool throttle)
{
    if (throttle) {
        if (_paraInt3 <= 0) _paraInt3 = 60;
        // With an interval of 90 and a last attempt at tick 1000200, tick 1000289 is refused and
        // 1000290 passes.
        if (getTickCount() - _lastAdTick < _paraInt3) return false;
    }
    bool any = false;
    for (auto* network : {_gad.get(), _bad.get(), _gdt.get(), _tt.get(), _cb.get()})
        if (network && network->havingInterstitial()) any = true;
    return any;
}

void ADManager::showInterstitalReal()
{
    // Cleared before presenting, since a dismissal handler sets it to 1. The throttle is left out:
    // keeping to the interval is up to the caller.
    if (havingInterstitial(false)) _dismissFlag = 0;
    // Counts the attempt even if no network shows anything.
    _lastAdTick = getTickCount();
    for (char c : _strADIndex) {
        const int digit = digitValue(c);
        tern::log("ADManager showInterstitalReal : %d", digit);
        AdNetworkWrapper* network = wrapper(digit);
        if (network && network->showInterstital()) break;
    }
    // Outside the loop, because it reorders the string the loop walks.
    wrapIndex();
}

bool ADManager::havingRewardVideo()
{
    bool any = false;
    for (auto* network : {_gad.get(), _bad.get(), _gdt.get(), _tt.get(), _cb.get()})
        if (network && network->havingRewardVideo()) any = true;
    return any;
}

void ADManager::showRewardVideo()
{
    // Rewarded videos leave _lastAdTick alone, so they don't delay the next interstitial.
    if (havingRewardVideo()) _dismissFlag = 0;
    for (char c : _strADIndex) {
        const int digit = digitValue(c);
        tern::log("ADManager showRewardVideo : %d", digit);
        AdNetworkWrapper* network = wrapper(digit);
        if (network && network->showRewardVideo()) break;
    }
    wrapIndex();
}

// Neither rotates the order nor touches the dismiss flag, unlike the two show methods above.
bool ADManager::showOpenAd()
{
    for (char c : _strADIndex) {
        const int digit = digitValue(c);
        tern::log("ADManager showOpenAd : %d", digit);
        AdNetworkWrapper* network = wrapper(digit);
        if (network && network->showOpenAd()) return true;
    }
    return false;
}

void ADManager::wrapIndex()
{
    if (_strADIndex.size() < 2) return;
    // Turns "240" into "402". The text is rotated and not _adIndex, so a leading 0 survives: "20"
    // becomes "02".
    std::rotate(_strADIndex.begin(), _strADIndex.begin() + 1, _strADIndex.end());
    tern::log("ADManager wrapIndex : %s", _strADIndex.c_str());
}
