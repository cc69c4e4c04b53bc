/*
 * Plays a 20 ms click, a 32 s track and a small generated wave file through MusicPlayer and checks
 * loop counts, the finish handler, positions and failed opens. Completions travel through
 * AsyncTaskPool to the fixture's own scheduler, so a finish handler runs only while a test steps
 * that scheduler, in updateUntil or by hand. Loops are judged by frames played and not by wall
 * time, which keeps the results independent of the speed of the machine.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tern/audio/AudioDecoding.h"
#include "tern/audio/MusicPlayer.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/audio/TSSoundEngine.h"
#include "tern/base/AsyncTaskPool.h"
#include "tern/base/Scheduler.h"
#include "tests/audio/AudioTestSupport.h"

using namespace TernSound;
namespace ta = tern::test::audio;

namespace {

// A device (through an effect engine, whose context the player shares) and a
// main-thread scheduler that receives the players' completions.
class MusicPlayerTest : public ta::FreshEngineTest {
protected:
    void SetUp() override
    {
        ta::FreshEngineTest::SetUp();
        tern::AsyncTaskPool::setScheduler(&scheduler);
    }
    void TearDown() override
    {
        // The scheduler is a member of this fixture, so the pool must let go of its address before
        // the fixture is destroyed.
        tern::AsyncTaskPool::setScheduler(nullptr);
        ta::FreshEngineTest::TearDown();
    }

    // Runs the main loop's scheduler until pred holds. The limit only keeps a
    // failing test from waiting forever: durations are measured in frames.
    template <class Pred> bool updateUntil(Pred pred, double limitSeconds = 60.0)
    {
        // pred is tested before the clock, so a condition that already holds succeeds without a
        // single update, and one that comes true during the last sleep still counts.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            scheduler.update(0.01f);
            ta::sleepFor(0.005);
        }
        return true;
    }

    static int64_t framesOf(const std::string& path) { return openSoundStream(path)->lengthInFrames(); }

    tern::Scheduler scheduler;
    const std::string click = ta::resourcesDirectory() + "audio/click.mp3";       // 20 ms
    const std::string music = ta::resourcesDirectory() + "audio/menubgaudio.mp3"; // 32 s
};

} // namespace

TEST_F(MusicPlayerTest, LoopsTheRequestedNumberOfTimesThenFinishesOnTheMainThread)
{
    auto player = MusicPlayer::open(click);
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->duration(), 0.02, 1e-6);
    const std::thread::id mainThread = std::this_thread::get_id();
    int finished = 0;
    bool onMain = false;
    player->setFinishHandler([&] {
        ++finished;
        onMain = std::this_thread::get_id() == mainThread;
    });
    player->setNumberOfLoops(2); // three times through
    player->play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(updateUntil([&] { return finished > 0; }));
    // The loop count gives the repeats after the first pass, so 2 means 2 + 1 = 3 passes over the
    // click's frames.
    EXPECT_EQ(player->framesPlayed(), 3 * framesOf(click));
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    // One more update would deliver a second completion if the end had been reported twice.
    scheduler.update(0.01f);
    EXPECT_EQ(finished, 1);
}

TEST_F(MusicPlayerTest, LoopingForeverNeverFinishes)
{
    auto player = MusicPlayer::open(click);
    ASSERT_TRUE(player);
    bool finished = false;
    player->setFinishHandler([&] { finished = true; });
    player->setNumberOfLoops(-1);
    player->play();
    const int64_t twentyTimes = 20 * framesOf(click);
    // Twenty passes of 20 ms are 0.4 s of sound. Testing finished as well ends the wait at once if
    // the player finishes by mistake, instead of after the 60 s limit.
    ASSERT_TRUE(updateUntil([&] { return finished || player->framesPlayed() >= twentyTimes; }));
    scheduler.update(0.01f);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(MusicPlayerTest, PauseStopAndSeekKeepTheRightPosition)
{
    auto player = MusicPlayer::open(music);
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->duration(), 32.0, 1e-6);
    player->play();
    ASSERT_TRUE(updateUntil([&] { return player->currentTime() > 0.1; }));
    player->pause();
    const double pausedAt = player->currentTime();
    EXPECT_GT(pausedAt, 0.1);
    EXPECT_LT(pausedAt, 31.0);
    ta::sleepFor(0.15);
    EXPECT_DOUBLE_EQ(player->currentTime(), pausedAt); // a pause holds the position

    player->setCurrentTime(2.5);
    EXPECT_NEAR(player->currentTime(), 2.5, 0.01);
    EXPECT_FALSE(player->isPlaying());
    player->play();
    // The position counts on from the seek to 2.5 s, so passing 2.6 s takes only 0.1 s of sound.
    ASSERT_TRUE(updateUntil([&] { return player->currentTime() > 2.6; }));
    player->stop();
    const double stoppedAt = player->currentTime();
    EXPECT_GT(stoppedAt, 2.6);
    EXPECT_FALSE(player->isPlaying());
    player->play(); // plays on from where it stopped
    EXPECT_GE(player->currentTime(), stoppedAt - 0.01);
    player->setVolume(0.3f);
    EXPECT_FLOAT_EQ(player->volume(), 0.3f);
}

// A wave file plays as music, like an MP3: its own length, to its end.
TEST_F(MusicPlayerTest, WaveFilesPlayToTheirEnd)
{
    auto player = MusicPlayer::open(ta::writeWave("music.wav", ta::squareWave(4410, 9000), 2, 22050));
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->duration(), 0.1, 1e-9); // 4410 samples in two channels at 22,050 Hz
    bool finished = false;
    player->setFinishHandler([&] { finished = true; });
    player->play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(updateUntil([&] { return finished; }));
    EXPECT_FALSE(player->isPlaying());
    // 4410 interleaved samples over two channels are 2205 frames, and 2205 / 22050 gives the 0.1 s
    // above.
    EXPECT_EQ(player->framesPlayed(), 2205);
}

TEST_F(MusicPlayerTest, OpeningFailsWithoutAFileOrADevice)
{
    EXPECT_FALSE(MusicPlayer::open(ta::scratchDirectory() + "none.mp3"));
    // This file exists but holds wave data under an MP3 name, so the failure comes from its
    // content and not from a missing path.
    EXPECT_FALSE(MusicPlayer::open(ta::writeWave("not-mp3.mp3", ta::squareWave(1000, 100))));
    ALCcontext* current = alcGetCurrentContext();
    alcMakeContextCurrent(nullptr);
    EXPECT_FALSE(MusicPlayer::open(music)); // no device
    alcMakeContextCurrent(current);
}
