// The splash screen: hand-over to the main menu at 3 s, the tracking request
// at 1 s, the saved sound setting, the privacy link and the hidden debug switch.
#include <gtest/gtest.h>

#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "screens/mainMenuLayer.h"
#include "screens/splashLayer.h"
#include "tern/base/Director.h"

namespace {

// Starts each test with a tap count of zero and steps the splash through its timeline in seconds.
// The start helper has already run two frames by then, so the real time is about 0.03 s ahead of
// the sums in the tests.
class SplashTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The count is a global that outlives the scene; taps from an earlier test would otherwise
        // arm the debug mode too soon.
        splashTapCount = 0;
    }
    // Adding 0.5 rounds to the nearest frame, so a product such as 0.9 x 60 that falls just short
    // of 54 still gives 54.
    void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }
};

TEST_F(SplashTest, AsksForTrackingOnceAtOneSecondAndHandsOverToTheMenuAtThree)
{
    start(splashLayer::createScene());
    ASSERT_NE(running<splashLayer>(), nullptr);
    // With the two frames of start this is frame 56, or 0.93 s; the next step reaches frame 68, or
    // 1.13 s, so the two checks enclose the one-second mark.
    seconds(0.9f);
    EXPECT_EQ(backend->count("requestTracking"), 0);
    seconds(0.2f);
    EXPECT_EQ(backend->count("requestTracking"), 1);
    seconds(1.8f); // 2.9 s
    EXPECT_NE(running<splashLayer>(), nullptr);
    seconds(0.2f);
    finishFade();
    EXPECT_NE(running<mainMenuLayer>(), nullptr);
    EXPECT_EQ(backend->count("requestTracking"), 1);
    EXPECT_FALSE(GameManager::getInstance()->debugMode);
    EXPECT_FALSE(director->isDisplayStats());
}

TEST_F(SplashTest, TheTenthTapArmsTheDebugModeWhichTheHandOverTurnsOn)
{
    start(splashLayer::createScene());
    auto* splash = running<splashLayer>();
    const int coins = GameState::getInstance()->getCoins();
    for (int i = 0; i < 9; ++i)
        tap(100, 600);
    EXPECT_FALSE(splash->isDebugArmed());
    tap(100, 600);
    EXPECT_TRUE(splash->isDebugArmed());
    // An eleventh tap must leave the mode armed; it is no toggle.
    tap(100, 600);
    EXPECT_TRUE(splash->isDebugArmed());
    // The taps took no frames, so 2 + 185 frames reach 3.12 s, just past the hand-over.
    frames(185);
    finishFade();
    ASSERT_NE(running<mainMenuLayer>(), nullptr);
    EXPECT_TRUE(GameManager::getInstance()->debugMode);
    EXPECT_TRUE(director->isDisplayStats());
    EXPECT_EQ(GameState::getInstance()->getCoins(), coins + 5000);
    // A separate GameState loaded from storage shows that the coins were saved, not just changed
    // in memory.
    GameState saved;
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.getCoins(), coins + 5000);
    director->setDisplayStats(false);
}

TEST_F(SplashTest, TapsCountOverTheWholeProcess)
{
    start(splashLayer::createScene());
    for (int i = 0; i < 9; ++i)
        tap(100, 600);
    start(splashLayer::createScene()); // a second splash: the count goes on
    tap(100, 600);
    EXPECT_TRUE(running<splashLayer>()->isDebugArmed());
}

TEST_F(SplashTest, LoadsTheMenuTrackTwoSecondsInAndTheMenuPlaysThatTrack)
{
    // No menu track playing or already picked by an earlier screen.
    GameManager* game = GameManager::getInstance();
    game->playMusic(true);
    game->menuMusic = false;
    // Cleared after playMusic, so that whatever that call logged is not counted below.
    sounds->music.clear();
    sounds->preloadedMusic.clear();
    start(splashLayer::createScene());
    seconds(1.9f);
    EXPECT_TRUE(sounds->preloadedMusic.empty());
    seconds(0.2f);
    ASSERT_EQ(sounds->preloadedMusic.size(), 1u);
    // Either of two tracks may be picked, so the test remembers which one was preloaded and later
    // expects the menu to play the same.
    const std::string track = sounds->preloadedMusic[0];
    EXPECT_TRUE(track == GameManager::kMusic[0] || track == GameManager::kMusic[1]) << track;
    EXPECT_TRUE(sounds->music.empty());
    seconds(1.0f);
    finishFade();
    ASSERT_NE(running<mainMenuLayer>(), nullptr);
    // Still one entry: the menu plays the track without preloading another.
    EXPECT_EQ(sounds->preloadedMusic.size(), 1u);
    ASSERT_EQ(sounds->music.size(), 1u);
    EXPECT_EQ(sounds->music[0], track);
}

TEST_F(SplashTest, AppliesTheSavedSoundSetting)
{
    struct Case {
        int saved;
        float volume;
        int stored;
    };
    // A saved -1 acts as sound on and is stored back as 1; 0 and 1 keep their value.
    for (const Case& c : {Case{-1, 1.0f, 1}, Case{0, 0.0f, 0}, Case{1, 1.0f, 1}}) {
        GameState::getInstance()->misc[GameState::kSoundSetting] = c.saved;
        // Half volume matches none of the expected results, so a splash that leaves the volume
        // alone fails every case.
        GameSound::setBackgroundMusicVolume(0.5f);
        // Creating the layer is enough; no scene is started and no frame runs.
        ASSERT_NE(splashLayer::create(), nullptr);
        EXPECT_EQ(GameSound::getBackgroundMusicVolume(), c.volume) << c.saved;
        EXPECT_EQ(GameState::getInstance()->misc[GameState::kSoundSetting], c.stored) << c.saved;
    }
}

TEST_F(SplashTest, ThePrivacyLinkOpensThePageForTheLanguageAndIsNotCountedAsATap)
{
    start(splashLayer::createScene());
    // The link sits above the version in the bottom-right corner.
    tap(1040, 45);
    ASSERT_EQ(pagesOpened, std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_EQ(splashTapCount, 0);

    // The splash is already showing when the language changes, so the page has to be chosen at the
    // tap, not at creation.
    GameManager::setLanguageSource([] { return tern::LanguageType::CHINESE; });
    tap(1040, 45);
    // The source is static and would carry over into later tests.
    GameManager::setLanguageSource(nullptr);
    EXPECT_EQ(pagesOpened.back(), "https://example.org/privacy-cn");
}

TEST_F(SplashTest, LooksAsExpected)
{
    start(splashLayer::createScene());
    // The picture shows the third frame, 0.05 s in, after the two that start runs.
    EXPECT_TRUE(matchesScreenshot("splash"));
}

} // namespace
