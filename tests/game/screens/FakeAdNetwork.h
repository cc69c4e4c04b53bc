// One pretend ad network behind the real ADManager, for the screens' ad
// calls: the test says whether a rewarded video or an interstitial is ready
// and reads what the screens asked to show.
//
//     screentest::FakeAdNetwork ads;       // installed as the only network
//     ads.rewardReady = true;
//     ... adCall(AdCode::CHECK_REWARD_VIDEO) now sees a video ...
//     EXPECT_EQ(ads.rewardShown, 1);
#pragma once

#include <memory>

#include "app/ads/ADManager.h"

namespace screentest {

struct FakeAdNetwork {
    bool rewardReady = false;
    bool interstitialReady = false;
    int rewardShown = 0;
    int interstitialShown = 0;
    bool bannerVisible = false; // what the last banner call asked for
    int bannerShows = 0;

    FakeAdNetwork();  // a fresh ADManager with this network as its only one
    ~FakeAdNetwork(); // the ADManager destroyed, no networks again
};

} // namespace screentest
