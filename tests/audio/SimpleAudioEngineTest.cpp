/*
 * Drives the SimpleAudioEngine facade as a game would and reads the outcome back from it, from the
 * platform layer's manager and sound engine, and from captured log lines. The tests in the fixture
 * share one engine: SetUp makes sure it works and sets both volumes to 1, and TearDown stops what
 * still sounds. A test that changes a switch on the shared engine has to set it back. The cases
 * that need a process without sound or without a device run in child processes and answer through
 * their exit status.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tern/audio/AudioSession.h"
#include "tern/audio/MusicPlayer.h"
#include "tern/audio/PlatformSimpleAudioEngine.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/audio/TSAudioManager.h"
#include "tern/audio/TSLongAudioSource.h"
#include "tern/base/Log.h"
#include "tests/audio/AudioTestSupport.h"

using namespace TernSound;
namespace ta = tern::test::audio;

namespace {

// The log sink is a plain function with no state of its own, so its lines collect here. SetUp
// empties the list after its preload, which lets a test count from zero.
std::vector<std::string> g_logLines;
void captureLog(const char* line) { g_logLines.emplace_back(line); }

class SimpleAudioEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ta::useWaveBackend(); }
    void SetUp() override
    {
        audio = SimpleAudioEngine::getInstance();
        // The first sound opens the engine's gate; a volume set before it would be ignored, so
        // this comes ahead of the two volume calls.
        audio->preloadEffect(click.c_str());
        ASSERT_TRUE(platform::SimpleAudioEngine::sharedEngine()->soundEngine()->functioning());
        audio->setEffectsVolume(1.0f);
        audio->setBackgroundMusicVolume(1.0f);
        g_logLines.clear();
        tern::setLogSink(captureLog);
    }
    void TearDown() override
    {
        tern::setLogSink(nullptr);
        audio->stopAllEffects();
        audio->stopBackgroundMusic();
    }
    TSAudioManager* manager() { return platform::SimpleAudioEngine::sharedEngine()->audioManager(); }

    SimpleAudioEngine* audio = nullptr;
    const std::string click = ta::resourcesDirectory() + "audio/click.mp3";
    const std::string music = ta::resourcesDirectory() + "audio/menubgaudio.mp3";
    const std::string otherMusic = ta::resourcesDirectory() + "audio/menubgaudio2.mp3";
};

// A source name and a failure code share one return value. The 0 answered at effects volume 0 is
// not counted here, so tests check for it separately.
bool isCode(unsigned int id) { return id == kSoundNotPlayed || id == kSoundNoSource; }

// Closes the facade's device before the process ends.
class CloseAudioAtExit : public ::testing::Environment {
public:
    void TearDown() override { SimpleAudioEngine::end(); }
};
// The initialiser exists for its side effect: it registers the environment before the tests run,
// and GoogleTest then owns and deletes it.
const auto* const s_closeAudio = ::testing::AddGlobalTestEnvironment(new CloseAudioAtExit);

} // namespace

TEST(SimpleAudioEngineGate, CallsBeforeTheFirstSoundAreIgnored)
{
    // Runs in a fresh process: the gate opens once per process and never closes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail inside the child would not reach the parent, so the child folds its
    // checks into one flag and exits with 0 or 1. The effects volume reads 0 and not 0.5 because
    // the setter was ignored too.
    EXPECT_EXIT(
        {
            auto* audio = SimpleAudioEngine::getInstance();
            audio->pauseBackgroundMusic();
            audio->setEffectsVolume(0.5f);
            audio->stopAllEffects();
            const bool ignored = !audio->isBackgroundMusicPlaying() && !audio->willPlayBackgroundMusic() &&
                audio->getEffectsVolume() == 0.0f && audio->getBackgroundMusicVolume() == 0.0f &&
                !SimpleAudioEngine::isAudioUsed() && !platform::SimpleAudioEngine::exists() &&
                TSAudioManager::sharedManagerState() == TSAudioManager::kAMStateUninitialised;
            std::exit(ignored ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SimpleAudioEngineNoDevice, EverythingStaysSilentWithOneLogLine)
{
    // The threadsafe style starts the test binary afresh for the child, so no device is open yet
    // when ALSOFT_DRIVERS is set. The variable must come before the first sound, and it ends with
    // the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The volume is kept even without a device, so 0.5 reads back. Each matching log line adds 1
    // to deviceLines, so all the calls together may report the lost device just once.
    EXPECT_EXIT(
        {
            ::setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            tern::setLogSink(captureLog);
            auto* audio = SimpleAudioEngine::getInstance();
            const std::string click = ta::resourcesDirectory() + "audio/click.mp3";
            audio->preloadEffect(click.c_str());
            audio->preloadBackgroundMusic((ta::resourcesDirectory() + "audio/bgaudio.mp3").c_str());
            audio->playBackgroundMusic((ta::resourcesDirectory() + "audio/menubgaudio.mp3").c_str(), true);
            const unsigned int id = audio->playEffect(click.c_str());
            audio->setEffectsVolume(0.5f);
            audio->pauseBackgroundMusic();
            audio->resumeBackgroundMusic();
            audio->stopEffect(id);
            size_t deviceLines = 0;
            for (const std::string& line : g_logLines)
                deviceLines += line.find("no audio device") != std::string::npos;
            const bool silent = id == kSoundNotPlayed && !audio->isBackgroundMusicPlaying() &&
                audio->getEffectsVolume() == 0.5f && deviceLines == 1;
            tern::setLogSink(nullptr);
            SimpleAudioEngine::end();
            std::exit(silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SimpleAudioEngineTest, VolumesAreClampedToZeroToOne)
{
    // NaN needs its own rule, since an ordered comparison with it is false and a plain clamp could
    // let it through. It is expected to end at 1, while 1.7 goes to 1 and -0.2 to 0.
    struct Case {
        float in, stored;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {NAN, 1.0f}};
    for (const Case& c : cases) {
        audio->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.stored) << c.in;
        audio->setBackgroundMusicVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.stored) << c.in;
    }
}

TEST_F(SimpleAudioEngineTest, EffectPlaysAnswerASourceOrACode)
{
    const unsigned int played = audio->playEffect(click.c_str());
    EXPECT_FALSE(isCode(played));
    EXPECT_NE(played, 0u);

    // A missing and a corrupt file fail their load with a log line and answer 0xFEEDBAB.
    const std::string corrupt = ta::scratchDirectory() + "corrupt.mp3";
    // The bytes are all 0x13, so no MPEG frame header, which starts with 0xFF, can be found. The
    // temporary stream closes at the end of the statement, so the file is complete before it is
    // played.
    std::ofstream(corrupt, std::ios::binary) << std::string(3000, '\x13');
    EXPECT_EQ(audio->playEffect((ta::scratchDirectory() + "none.mp3").c_str()), 0xFEEDBABu);
    EXPECT_EQ(audio->playEffect(corrupt.c_str()), 267312043u);
    ASSERT_EQ(g_logLines.size(), 2u);
    EXPECT_NE(g_logLines[0].find("none.mp3"), std::string::npos);
    EXPECT_NE(g_logLines[1].find("corrupt.mp3"), std::string::npos);

    // Effects volume 0: nothing is played, and the answer is 0.
    audio->setEffectsVolume(0.0f);
    EXPECT_EQ(audio->playEffect(click.c_str()), 0u);
    audio->setEffectsVolume(1.0f);

    // Sound switched off: 0xFEEDBAB.
    auto* platformEngine = platform::SimpleAudioEngine::sharedEngine();
    platformEngine->setEnabled(false);
    EXPECT_EQ(audio->playEffect(click.c_str()), kSoundNotPlayed);
    platformEngine->setEnabled(true);

    // No source free: 0xFEEDFAC (267313068).
    TSSoundEngine* engine = platformEngine->soundEngine();
    engine->setSourceGroupNonInterruptible(0, true);
    // Looped plays keep their sources busy, while a 20 ms click played once would soon free its
    // own. With all 32 taken and group 0 non-interruptible, play 33 finds none to take over.
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(isCode(audio->playEffect(click.c_str(), true)));
    EXPECT_EQ(audio->playEffect(click.c_str(), true), 267313068u);
    audio->stopAllEffects();
    engine->setSourceGroupNonInterruptible(0, false);

    // Unloading frees the buffer: the next play loads it again.
    audio->unloadEffect(click.c_str());
    EXPECT_FALSE(isCode(audio->playEffect(click.c_str())));
}

TEST_F(SimpleAudioEngineTest, MusicPlaysPausesResumesStopsAndRewinds)
{
    audio->playBackgroundMusic(music.c_str(), true);
    // The loop flag becomes a loop count: true gives -1, without end, and false gives 0, a single
    // pass.
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic(); // never after a stop
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->rewindBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    audio->playBackgroundMusic(otherMusic.c_str(), false);
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), 0);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // Preloading the loaded track restarts it from the start.
    audio->stopBackgroundMusic();
    audio->preloadBackgroundMusic(otherMusic.c_str());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_LT(manager()->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.5);
}

// Music takes what an effect takes: a wave file plays; a file neither can
// read is reported and does not pretend to play.
TEST_F(SimpleAudioEngineTest, MusicPlaysWaveFilesAndReportsWhatItCannotRead)
{
    const std::string wave = ta::writeWave("music.wav", ta::squareWave(44100, 8000), 2);
    EXPECT_FALSE(isCode(audio->playEffect(wave.c_str())));
    audio->playBackgroundMusic(wave.c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(g_logLines.empty());

    // The samples alternate between 0 and -1, so the bytes run 00 00 FF FF, and FF FF looks like
    // the run of set bits that opens an MPEG frame.
    std::vector<int16_t> hiss(4410); // bytes that libmpg123 would take for MPEG frames
    for (size_t i = 0; i < hiss.size(); ++i)
        hiss[i] = static_cast<int16_t>(-static_cast<int>(i % 2));
    const std::string misnamed = ta::writeWave("hiss.mp3", hiss);
    EXPECT_EQ(audio->playEffect(misnamed.c_str()), kSoundNotPlayed);
    audio->playBackgroundMusic(misnamed.c_str(), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    ASSERT_FALSE(g_logLines.empty());
    EXPECT_NE(g_logLines.back().find("cannot play music"), std::string::npos) << g_logLines.back();

    // A damaged header that promises 2 GB of samples: refused as an effect and as music.
    std::ifstream in(wave, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes 40 to 43 of the 44-byte header give the size of the sample data, low byte first, so 00
    // 00 00 80 reads as 0x80000000, or 2,147,483,648 bytes. The explicit length 4 keeps the zero
    // bytes, at which a plain C string would end.
    damaged.replace(40, 4, std::string("\0\0\0\x80", 4));
    const std::string promising = ta::scratchDirectory() + "promises-2gb.wav";
    std::ofstream(promising, std::ios::binary) << damaged;
    EXPECT_EQ(audio->playEffect(promising.c_str()), kSoundNotPlayed);
    // A good track is started first, so the check below shows that a refused file also ends the
    // music that was playing.
    audio->playBackgroundMusic(wave.c_str(), true);
    audio->playBackgroundMusic(promising.c_str(), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, PausingAndResumingNeverStartsATrackThatWasNotPlaying)
{
    // Loaded, never played: the pause around a full-screen ad or the background must not start it.
    audio->preloadBackgroundMusic(ta::resourcesDirectory().append("audio/bgaudio.mp3").c_str());
    audio->stopBackgroundMusic();
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // Switching sound off and on again leaves a track that was not playing silent.
    manager()->setEnabled(false);
    manager()->setEnabled(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // ... and a playing track that is switched off stops at once.
    audio->playBackgroundMusic(music.c_str(), true);
    manager()->setEnabled(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    manager()->setEnabled(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // A playing track that is paused and resumed plays on.
    audio->playBackgroundMusic(music.c_str(), true);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, OtherAudioAtStartKeepsTheMusicSilent)
{
    // The session's flag is set while the engine is closed, so the next start finds other audio
    // playing.
    SimpleAudioEngine::end();
    AudioSession::getInstance()->setOtherAudioPlaying(true);
    audio = SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic(music.c_str(), true);
    EXPECT_FALSE(audio->willPlayBackgroundMusic());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(manager()->audioSessionCategory(), kAudioSessionCategoryAmbient);
    // Effects still play.
    EXPECT_FALSE(isCode(audio->playEffect(click.c_str())));
    // Closed and reopened once more so that later tests get an engine started without other audio.
    // The pointer is fetched again because TearDown uses it.
    SimpleAudioEngine::end();
    AudioSession::getInstance()->setOtherAudioPlaying(false);
    audio = SimpleAudioEngine::getInstance();
}
