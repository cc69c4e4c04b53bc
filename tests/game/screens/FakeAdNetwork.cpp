/*
 * Stands in for a real ad network by answering the ADManager's calls from the flags of the owning
 * FakeAdNetwork and counting there what was shown, so a test steers and reads one object while the
 * manager holds the wrapper.
 */
#include "game/screens/FakeAdNetwork.h"

namespace screentest {

namespace {

class Network final : public AdNetworkWrapper {
public:
    explicit Network(FakeAdNetwork* owner) : _owner(owner) {}
    void initialize() override {}
    void setId(const std::string&, const std::string&, const std::string&, const std::string&,
               const std::string&) override
    {}
    bool showBanner(bool show, int) override
    {
        _owner->bannerVisible = show;
        // Only requests to show are counted; hiding changes bannerVisible alone.
        _owner->bannerShows += show ? 1 : 0;
        return true;
    }
    bool havingInterstitial() override { return _owner->interstitialReady; }
    bool showInterstital() override { return ++_owner->interstitialShown, true; }
    bool havingRewardVideo() override { return _owner->rewardReady; }
    bool showRewardVideo() override { return ++_owner->rewardShown, true; }
    bool showOpenAd() override { return false; }
    void clearAll() override {}

private:
    FakeAdNetwork* _owner;
};

} // namespace

FakeAdNetwork::FakeAdNetwork()
{
    ADManager::destroyInstance();
    ADManager::setWrapperFactory([this](int digit) -> std::unique_ptr<AdNetworkWrapper> {
        return digit == ADManager::GAD ? std::make_unique<Network>(this) : nullptr;
    });
    ADManager::sharedADManager()->setPara(ADManager::GAD, "", "", "", "", 0, 0);
}

FakeAdNetwork::~FakeAdNetwork()
{
    // The manager goes first, because its wrapper points back to this object, as does the factory
    // removed next.
    ADManager::destroyInstance();
    ADManager::setWrapperFactory(nullptr);
}

} // namespace screentest
