// Ad mediation: the order, identifiers, throttling and rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/ads/ADManager.h"

namespace {

// A network that logs every message into a shared journal.
struct Journal {
    // Every fake writes here, so the order of lines across networks can be compared, not just the
    // calls to one of them.
    std::vector<std::string> lines;
    // Keyed by the network's digit. Reading a missing digit through operator[] inserts false, so a
    // network has no ads and fails to show until a test says otherwise.
    std::map<int, bool> interstitial, reward, showSucceeds;
};

class FakeNetwork final : public AdNetworkWrapper {
public:
    // Keeps a reference, so the journal must outlive every wrapper the manager owns.
    FakeNetwork(int digit, Journal& journal) : _digit(digit), _journal(journal) {}
    void initialize() override { note("initialize"); }
    void setId(const std::string& banner, const std::string& interstitial, const std::string& reward,
               const std::string& publish, const std::string& app) override
    {
        // An empty identifier still leaves its comma, so the slot each one landed in can be read
        // from the line.
        note("setId " + banner + "," + interstitial + "," + reward + "," + publish + "," + app);
    }
    bool showBanner(bool show, int pos) override
    {
        note(std::string(show ? "banner on " : "banner off ") + std::to_string(pos));
        // Hiding is logged but reports false; only a show request can succeed.
        return show && _journal.showSucceeds[_digit];
    }
    // Availability queries leave no line, so exact journal comparisons cover only actions.
    bool havingInterstitial() override { return _journal.interstitial[_digit]; }
    bool showInterstital() override
    {
        note("interstitial");
        return _journal.showSucceeds[_digit];
    }
    bool havingRewardVideo() override { return _journal.reward[_digit]; }
    bool showRewardVideo() override
    {
        note("reward");
        return _journal.showSucceeds[_digit];
    }
    bool showOpenAd() override { return false; }
    void clearAll() override { note("clearAll"); }

private:
    void note(const std::string& what) { _journal.lines.push_back(std::to_string(_digit) + " " + what); }
    int _digit;
    Journal& _journal;
};

class ADManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ADManager::setWrapperFactory([this](int digit) { return std::make_unique<FakeNetwork>(digit, journal); });
        ADManager::setClock([this] { return now; });
    }
    void TearDown() override
    {
        // The manager goes while the journal still exists. The factory and clock are then cleared
        // because both captured this fixture.
        ADManager::destroyInstance();
        ADManager::setWrapperFactory(nullptr);
        ADManager::setClock(nullptr);
    }
    // Looked up on each call because some tests destroy the instance midway, and a kept pointer
    // would dangle.
    ADManager* ads() { return ADManager::sharedADManager(); }

    Journal journal;
    int64_t now = 100000;
};

TEST_F(ADManagerTest, UnconfiguredManagerHasNoAds)
{
    EXPECT_EQ(ads()->adIndex(), ADManager::kUnconfigured);
    EXPECT_FALSE(ads()->havingInterstitial(true));
    EXPECT_FALSE(ads()->havingRewardVideo());
    // Even with no network to ask, the attempt stamps the clock's time.
    ads()->showInterstitalReal();
    EXPECT_EQ(ads()->lastAdTick(), 100000);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(ADManagerTest, OnlyTheFirstNetworkGetsTheIdentifiersAndStartOrderIsFixed)
{
    // The digits are read left to right: 2 comes first and takes the identifiers, with s1 in the
    // app slot and publish left empty; 4 is only initialized.
    ads()->setPara(24, "s1", "s2", "s3", "s4", 30, 9);
    EXPECT_EQ(ads()->order(), "24");
    EXPECT_NE(ads()->wrapper(ADManager::GDT), nullptr);
    EXPECT_NE(ads()->wrapper(ADManager::TT), nullptr);
    EXPECT_EQ(ads()->wrapper(ADManager::GAD), nullptr);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"2 setId s2,s3,s4,,s1", "2 initialize", "4 initialize"}));
}

TEST_F(ADManagerTest, IdentifierSlotsPerFirstNetwork)
{
    // The same four arguments land in different slots by first digit: for 1, a and b become
    // publish and app, while for 5, c and d are not passed on at all.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "0 setId a,b,c,,"},  {3, "0 setId a,b,c,,"},  {1, "1 setId c,d,,a,b"},
        {2, "2 setId b,c,d,,a"}, {4, "4 setId b,c,d,,a"}, {5, "5 setId ,,,b,a"},
    };
    for (const auto& [order, expected] : cases) {
        journal.lines.clear();
        ads()->setPara(order, "a", "b", "c", "d", 0, 0);
        // Stops here on an empty journal, since front() would then be undefined.
        ASSERT_FALSE(journal.lines.empty()) << order;
        EXPECT_EQ(journal.lines.front(), expected) << order;
        // The next order must configure a new manager.
        ADManager::destroyInstance();
    }
}

TEST_F(ADManagerTest, RepeatedAndUnknownDigits)
{
    ads()->setPara(44, "", "", "", "", 0, 0);
    EXPECT_NE(ads()->wrapper(ADManager::TT), nullptr);
    // A failure passes the request on to the next digit, so the repeated 4 is asked twice.
    journal.showSucceeds[4] = false;
    ads()->showInterstitalReal();
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "4 interstitial"), 2);
    ADManager::destroyInstance();
    journal.lines.clear();
    // Neither 9 nor 7 yields a network, so nothing is configured or started.
    ads()->setPara(97, "", "", "", "", 0, 0);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_FALSE(ads()->havingInterstitial(false));
}

TEST_F(ADManagerTest, InterstitialsAreThrottledFromTheLastAttempt)
{
    journal.interstitial[2] = true;
    ads()->setPara(24, "", "", "", "", 0, 0);
    EXPECT_TRUE(ads()->havingInterstitial(true));
    EXPECT_EQ(ads()->minimumInterval(), 60);
    ads()->showInterstitalReal(); // fails: no network shows
    // 59 after the attempt is still refused; at exactly 60 the check passes, so the bound is
    // inclusive.
    now += 59;
    EXPECT_FALSE(ads()->havingInterstitial(true));
    now += 1;
    EXPECT_TRUE(ads()->havingInterstitial(true));
    EXPECT_TRUE(ads()->havingInterstitial(false));
}

TEST_F(ADManagerTest, FullScreenAttemptsRotateTheOrder)
{
    journal.showSucceeds[2] = true;
    ads()->setPara(245, "", "", "", "", 0, 0);
    journal.lines.clear();
    ads()->showInterstitalReal();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"2 interstitial"}));
    // The first digit moves to the end, 245 to 452. The reward attempt then gives 524, although 4
    // and 5 fail and 2 is the one that shows.
    EXPECT_EQ(ads()->order(), "452");
    ads()->showRewardVideo();
    EXPECT_EQ(ads()->order(), "524");
    EXPECT_EQ(ads()->lastAdTick(), 100000); // rewarded videos leave the throttle alone
}

TEST_F(ADManagerTest, BannerHidesEverywhereThenShowsOnTheFirstThatCan)
{
    journal.showSucceeds[2] = false;
    journal.showSucceeds[4] = true;
    ads()->setPara(245, "", "", "", "", 0, 0);
    journal.lines.clear();
    ads()->showBanner(true, 1);
    // All three are hidden first, at the same position. Then 2 fails, 4 shows, and 5 is not asked.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"2 banner off 1", "4 banner off 1", "5 banner off 1", "2 banner on 1",
                                        "4 banner on 1"}));
}

} // namespace
