// The program's start-up pieces: the resource folder chosen by the frame
// height, the window's lifecycle, the message box and the full-screen ads
// over every scene, and the sound device closed at exit.
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AlertPanel.h"
#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/TourProfile.h"
#include "app/ads/AdOverlay.h"
#include "app/ads/HouseAds.h"
#include "game/GameTestSupport.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameState.h"
#include "menus/MenuTestSupport.h"
#include "tern/base/EventKeyboard.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/FileUtils.h"

namespace {

TEST(AppDelegateTest, TheFrameHeightChoosesTheResourceFolder)
{
    struct Case {
        float height;
        const char* directory;
        float scale;
    };
    const Case cases[] = {
        {200, "iphone", 0.5f}, {360, "iphone", 0.5f}, {361, "ipad", 1.0f}, {720, "ipad", 1.0f}, {1536, "ipad", 1.0f}};
    for (const Case& c : cases) {
        const ResourceSet& set = AppDelegate::resourceSetForFrameHeight(c.height);
        EXPECT_STREQ(set.directory, c.directory) << c.height;
        EXPECT_FLOAT_EQ(
            std::min(set.size.height / designResolutionSize.height, set.size.width / designResolutionSize.width),
            c.scale)
            << c.height;
    }
}

class AppShellTest : public tern::test::MenuSceneTest {
protected:
    void TearDown() override
    {
        AlertPanel::dismissAll();
        houseads::Service::reset();
        MenuSceneTest::TearDown();
        gametest::resetGameSingletons();
    }
    void key(tern::EventKeyboard::KeyCode code)
    {
        tern::EventKeyboard pressed(code, true);
        director->getEventDispatcher()->dispatchEvent(&pressed);
        tern::EventKeyboard released(code, false);
        director->getEventDispatcher()->dispatchEvent(&released);
    }
    void tap(const tern::Vec2& at)
    {
        began(at.x, at.y);
        ended(at.x, at.y);
    }
    // The window in points changes as a resized window's does (the projection follows).
    void resize(const tern::Size& size)
    {
        winSize = size;
        director->setWinSize(size);
        director->setProjection(director->getProjection());
    }
};

TEST_F(AppShellTest, LeavingAndComingBackStopsTheFramesAndFlagsTheLevel)
{
    AppDelegate app;
    GameManager::getInstance()->fromBackground = false;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isValid());
    EXPECT_FALSE(GameManager::getInstance()->fromBackground);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isValid());
    EXPECT_TRUE(GameManager::getInstance()->fromBackground);
}

// Leaving the window (its focus lost, or minimised) takes the path of a phone
// application leaving the screen, and coming back the path back, once each
// however many window events say so.
TEST_F(AppShellTest, LeavingTheWindowPausesFramesMusicAndEffectsUntilItComesBack)
{
    AppDelegate app;
    gametest::SoundLog sounds;
    GameManager::getInstance()->fromBackground = false;
    for (int i = 0; i < 2; ++i)
        AppController::windowAway(true);
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(director->isValid()); // no frames are drawn
    EXPECT_TRUE(sounds.effectsPaused);
    EXPECT_FALSE(GameManager::getInstance()->fromBackground);

    for (int i = 0; i < 2; ++i)
        AppController::windowAway(false);
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(director->isValid());
    EXPECT_FALSE(sounds.effectsPaused);
    EXPECT_TRUE(GameManager::getInstance()->fromBackground); // a level opens its pause screen
    GameManager::getInstance()->fromBackground = false;
}

TEST_F(AppShellTest, MessagesQueueAndTakeEveryTouchUntilDone)
{
    int sceneTouches = 0;
    auto* below = tern::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](tern::Touch*, tern::Event*) { return ++sceneTouches, true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene);

    AlertPanel::present("Warning!", "first");
    AlertPanel::present("Warning!", "second");
    AlertPanel* first = AlertPanel::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), director->getNotificationNode());
    director->mainLoop(1.0f / 60);

    tap({5, 5}); // outside the button: swallowed, nothing closes
    EXPECT_EQ(sceneTouches, 0);
    EXPECT_EQ(AlertPanel::current(), first);

    tap(first->doneButtonRect().origin + tern::Vec2(4, 4));
    AlertPanel* second = AlertPanel::current();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);

    key(tern::EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(AlertPanel::current(), nullptr);
    director->mainLoop(1.0f / 60);
    tap({5, 5});
    EXPECT_EQ(sceneTouches, 1);
}

// The window is widened while an interstitial shows: the close button is hit
// where it is drawn, and the back key closes the ad; the scene sees neither.
TEST_F(AppShellTest, AFullScreenAdClosesByItsButtonOrTheBackKeyAfterAResize)
{
    int sceneKeys = 0, sceneTouches = 0;
    auto* keys = tern::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](tern::EventKeyboard::KeyCode, tern::Event*) { ++sceneKeys; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    auto* touches = tern::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](tern::Touch*, tern::Event*) { return ++sceneTouches, true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);

    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "close button");
        resize(tern::Size(1080, 720));
        bool dismissed = false;
        houseads::FullScreenAd::Delegate delegate;
        delegate.dismissed = [&] { dismissed = true; };
        auto ad = std::make_shared<houseads::FullScreenAd>("gad", houseads::FullScreenAd::Kind::INTERSTITIAL, "unit",
                                                           houseads::Service::instance().now() + 3600);
        ASSERT_TRUE(ad->present(delegate));
        director->mainLoop(1.0f / 60);

        resize(tern::Size(1440, 720));
        director->mainLoop(1.0f / 60);
        auto* overlay = dynamic_cast<AdOverlay*>(director->getNotificationNode());
        ASSERT_NE(overlay, nullptr);
        tern::Node* button = overlay->getChildByName("shade")->getChildByName("close");
        ASSERT_NE(button, nullptr);
        const tern::Vec2 drawnAt = button->getParent()->convertToWorldSpace(button->getPosition());
        EXPECT_GT(drawnAt.x, 1080); // at the new right edge

        tap(tern::Vec2(5, 5)); // elsewhere: swallowed, still showing
        EXPECT_FALSE(dismissed);
        if (byKey)
            key(tern::EventKeyboard::KeyCode::KEY_BACK);
        else
            tap(drawnAt);
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(houseads::Service::instance().presented, nullptr);
        director->mainLoop(1.0f / 60);
    }
    EXPECT_EQ(sceneKeys, 0);
    EXPECT_EQ(sceneTouches, 0);
    resize(tern::Size(1080, 720));
}

// The headless tour plays as a new player: the player's progress is neither
// read nor written, and the tour's own files go with it.
TEST(TourProfileTest, TheTourPlaysInAFolderOfItsOwn)
{
    tern::FileUtils* files = tern::FileUtils::getInstance();
    const std::string playersFolder = files->getWritablePath();
    GameState player;
    player.coins = 777777;
    ASSERT_TRUE(player.writeFile());
    const std::vector<uint8_t> playersProfile = gametest::readFileBytes(GameState::profilePath());

    std::string tourFolder;
    {
        TourProfile tour;
        tourFolder = tour.folder();
        ASSERT_FALSE(tourFolder.empty());
        EXPECT_EQ(GameState::profilePath(), tourFolder + "profiledata");
        GameState state;
        EXPECT_FALSE(state.load());
        EXPECT_EQ(state.coins, 500);
        state.coins = 502;
        EXPECT_TRUE(state.writeFile());
    }
    EXPECT_FALSE(std::filesystem::exists(tourFolder));
    EXPECT_EQ(files->getWritablePath(), playersFolder);
    EXPECT_EQ(gametest::readFileBytes(GameState::profilePath()), playersProfile);
    gametest::removeWritable("profiledata");
}

// A quitting process closes its sound device before OpenAL's own clean-up runs
// at exit, which otherwise complains of a device left open (or trips over the
// music still streaming). This test runs itself again as a new process that
// starts the music and an effect on a live device, quits as the program does
// and exits.
TEST(AppShutDownTest, QuittingClosesTheSoundDeviceFirst)
{
    constexpr const char* kChildMark = "TERN_QUIT_WITH_SOUND";
    const char* resources = std::getenv("TERN_RESOURCES");
    ASSERT_NE(resources, nullptr);
    if (std::getenv(kChildMark)) {
        auto* sound = TernSound::SimpleAudioEngine::getInstance();
        sound->playBackgroundMusic((std::string(resources) + "/ipad/bgaudio.mp3").c_str(), true);
        sound->playEffect((std::string(resources) + "/ipad/click.mp3").c_str());
        ASSERT_NE(alcGetCurrentContext(), nullptr) << "no sound device opened";
        std::printf("sound device open\n");
        AppController::shutDown();
        return; // the test program ends, and the libraries' clean-up runs
    }

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.push_back(std::string(kChildMark) + "=1");
    environment.push_back("ALSOFT_DRIVERS=null");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=AppShutDownTest.QuittingClosesTheSoundDeviceFirst";
    std::string program = "/proc/self/exe";
    char* argv[] = {program.data(), filter.data(), nullptr};

    int output[2];
    ASSERT_EQ(pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    ASSERT_EQ(spawned, 0);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_NE(said.find("sound device open"), std::string::npos) << said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said.find("not closed"), std::string::npos) << said;
}

} // namespace
