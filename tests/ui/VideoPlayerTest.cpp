// The video player on Linux: a short video made in the test with GStreamer's
// test source plays to its end, its frames reach the sprite's texture, and the
// completion is reported once; stop and resume rules. Run under xvfb-run like
// the other windowed tests; skipped with a message where there is no display
// or no decoder.
#include "WidgetTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <SDL2/SDL.h>
#include <unistd.h>

#include "tern/ui/VideoPlayerLinux.h"

namespace tern::test {
namespace {

using Player = ui::VideoPlayerLinux;

class VideoPlayerTest : public WidgetSceneTest {
protected:
    void SetUp() override
    {
        WidgetSceneTest::SetUp();
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display: run under xvfb-run to play video";
        if (!Player::isAvailable()) GTEST_SKIP() << "built without GStreamer: no video decoding";
        path = std::filesystem::temp_directory_path() / ("tern video " + std::to_string(getpid()) + ".ogv");
        // 20 frames of 64 x 48 at 20 frames a second: one second of theora in ogg.
        const std::string command =
            "gst-launch-1.0 -q videotestsrc num-buffers=20 ! video/x-raw,width=64,height=48,framerate=20/1 ! "
            "theoraenc ! oggmux ! filesink location=\"" +
            path.string() + "\" > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(path))
            GTEST_SKIP() << "could not make the test video (gst-launch-1.0 with theoraenc and oggmux)";
    }
    void TearDown() override
    {
        if (!path.empty()) std::filesystem::remove(path);
        WidgetSceneTest::TearDown();
    }

    // Steps frames until the player reports the event or the time runs out.
    bool runUntil(Player* player, Player::Event wanted, float seconds)
    {
        for (int frame = 0; frame < seconds * 100; ++frame) {
            player->update(0.01f);
            if (!events.empty() && events.back() == wanted) return true;
            SDL_Delay(10);
        }
        return false;
    }

    std::filesystem::path path;
    std::vector<Player::Event> events;
};

TEST_F(VideoPlayerTest, AGeneratedVideoPlaysToItsEndAndIsReported)
{
    Player* player = Player::create();
    player->onEvent = [this](Player::Event e) { events.push_back(e); };
    player->setFrame(10, 10, 128, 96);
    scene->addChild(player);
    player->setURL(0, path.string()); // a path with a space
    player->play();
    ASSERT_TRUE(runUntil(player, Player::Event::COMPLETED, 60.0f)) << "no completion within 60 s";
    EXPECT_EQ(events, (std::vector<Player::Event>{Player::Event::PLAYING, Player::Event::COMPLETED}));
    EXPECT_GT(player->getFramesShown(), 0);
    EXPECT_EQ(player->getVideoSize(), Size(64, 48));

    // Full screen: the picture covers the visible area instead of its frame, and back.
    EXPECT_FALSE(player->isFullScreenEnabled());
    Node* picture = player->getChildren().at(0);
    const Rect frame = picture->getBoundingBox();
    EXPECT_EQ(frame.size, Size(128, 96));
    player->setFullScreenEnabled(true);
    EXPECT_TRUE(player->isFullScreenEnabled());
    const Size visible = Director::getInstance()->getVisibleSize();
    EXPECT_EQ(picture->getBoundingBox().size, visible);
    player->setFullScreenEnabled(false);
    EXPECT_EQ(picture->getBoundingBox().origin, frame.origin);

    // Resume plays only a paused video; a stop before the end sends no completion.
    events.clear();
    player->resume();
    EXPECT_TRUE(events.empty());
    player->play();
    player->pause();
    player->resume();
    player->stop();
    runUntil(player, Player::Event::COMPLETED, 1.5f);
    EXPECT_EQ(events,
              (std::vector<Player::Event>{Player::Event::PLAYING, Player::Event::PAUSED, Player::Event::PLAYING,
                                          Player::Event::STOPPED}));
}

} // namespace
} // namespace tern::test
