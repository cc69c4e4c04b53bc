/*
 * Tests TSSoundEngine directly: its buffer table, its 32 sources and their groups, its play
 * results, and the source and buffer-manager objects that work with it. Each test gets a fresh
 * engine with a short tone in buffer 0, so buffer ids and group layouts start from a known state.
 * A play picks a source in a group and answers its OpenAL name or one of two codes. Where the
 * engine's own word is not enough, tests ask OpenAL about that source or the listener.
 */
#include <gtest/gtest.h>

#include <set>

#include "tern/audio/AudioDecoding.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/audio/TSBufferManager.h"
#include "tern/audio/TSSoundEngine.h"
#include "tern/audio/TSSoundSource.h"
#include "tern/base/AutoreleasePool.h"
#include "tests/audio/AudioTestSupport.h"

using namespace TernSound;
namespace ta = tern::test::audio;

namespace {

// A fresh engine with a 0.1 s tone in buffer 0.
class SoundEngineTest : public ta::FreshEngineTest {
protected:
    void SetUp() override
    {
        ta::FreshEngineTest::SetUp();
        tone = ta::writeWave("tone.wav", ta::squareWave(4410, 10000));
        ASSERT_TRUE(engine->loadBuffer(0, tone));
    }

    ALint stateOf(unsigned int source)
    {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    std::string tone;
};

bool isCode(unsigned int id) { return id == kSoundNotPlayed || id == kSoundNoSource; }

} // namespace

TEST_F(SoundEngineTest, BufferTableGrowsInStepsOf16)
{
    const int16_t pcm[4] = {};
    struct Case {
        int load;
        int totalAfter;
    } cases[] = {{64, 80}, {80, 96}, {10, 96}, {130, 144}};
    // The cases build on one another in one engine. Ids count from 0, so id 80 no longer fits 80
    // entries and brings 96, id 10 changes nothing, and id 130 adds three steps: 96 + 48 = 144.
    for (const Case& c : cases) {
        EXPECT_TRUE(engine->loadBufferFromData(c.load, pcm, kFormatMono16, sizeof pcm, 44100)) << c.load;
        EXPECT_EQ(engine->bufferTotal(), c.totalAfter) << c.load;
    }
    // Into 96 from 80 entries: 112.
    TSSoundEngine* other = new TSSoundEngine();
    other->init();
    other->loadBufferFromData(64, pcm, kFormatMono16, sizeof pcm, 44100);
    other->loadBufferFromData(96, pcm, kFormatMono16, sizeof pcm, 44100);
    EXPECT_EQ(other->bufferTotal(), 112);
    other->release();
    EXPECT_FALSE(engine->loadBufferFromData(-1, pcm, kFormatMono16, sizeof pcm, 44100));
}

TEST_F(SoundEngineTest, BufferDurationFollowsTheFormat)
{
    std::vector<int16_t> second(44100);
    // 88200 bytes of 16-bit mono are 44100 frames, 1 s at 44,100 Hz. In stereo a frame takes 4
    // bytes, so the same bytes make 22050 frames, 0.5 s.
    ASSERT_TRUE(engine->loadBufferFromData(1, second.data(), kFormatMono16, 88200, 44100));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), 1.0f);
    ASSERT_TRUE(engine->loadBufferFromData(1, second.data(), kFormatStereo16, 88200, 44100));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), 0.5f);
    EXPECT_EQ(engine->bufferSizeInBytes(1), 88200);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(5), -1.0f); // never loaded
    EXPECT_EQ(engine->bufferFrequencyInHertz(500), -1);
}

TEST_F(SoundEngineTest, PlaysGoRoundRobinAndThe33rdInterruptsTheFirst)
{
    EXPECT_EQ(engine->sourceTotal(), 32);
    std::vector<unsigned int> ids;
    // Looped, so no source falls free by ending. The 33rd play comes round to the first source
    // again and takes it over, which is why its id repeats.
    for (int i = 0; i < 33; ++i)
        ids.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true));
    EXPECT_EQ(std::set<unsigned int>(ids.begin(), ids.begin() + 32).size(), 32u);
    for (unsigned int id : ids)
        EXPECT_FALSE(isCode(id));
    EXPECT_EQ(ids[32], ids[0]);
    EXPECT_EQ(stateOf(ids[0]), AL_PLAYING);
    engine->stopAllSounds();
    EXPECT_EQ(stateOf(ids[5]), AL_STOPPED);
}

TEST_F(SoundEngineTest, PlaysAnswerTheTwoCodes)
{
    EXPECT_EQ(engine->playSound(7, 0, 1, 0, 1, false), kSoundNotPlayed); // nothing loaded there
    EXPECT_EQ(engine->playSound(-1, 0, 1, 0, 1, false), kSoundNotPlayed);
    EXPECT_EQ(engine->playSound(0, 3, 1, 0, 1, false), kSoundNoSource); // no such group

    engine->setSourceGroupEnabled(0, true); // blocks the group
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kSoundNotPlayed);
    engine->setSourceGroupEnabled(0, false);

    engine->setEnabled(false);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kSoundNotPlayed);
    engine->setEnabled(true);

    // A non-interruptible group whose sources all play refuses a new play.
    engine->defineSourceGroups(std::vector<int>{2, 30});
    engine->setSourceGroupNonInterruptible(0, true);
    EXPECT_FALSE(isCode(engine->playSound(0, 0, 1, 0, 1, true)));
    EXPECT_FALSE(isCode(engine->playSound(0, 0, 1, 0, 1, true)));
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, true), kSoundNoSource);
    EXPECT_FALSE(isCode(engine->playSound(0, 1, 1, 0, 1, true))); // the other group still plays
}

// Groups address the table of 32 sources: a set that needs more is refused
// whole and the groups in force stay, so no play reaches past the table.
TEST_F(SoundEngineTest, SourceGroupsThatDoNotFitAreRefused)
{
    // The counts are summed against 32 sources: 24 + 16 = 40 is refused, 16 + 16 = 32 just fits. A
    // negative count takes no source, so {-5, 32} still fits.
    const struct {
        std::vector<int> counts;
        bool accepted;
    } cases[] = {{{24, 16}, false}, {{33}, false}, {{32, 1}, false}, {{16, 16}, true}, {{32}, true}, {{-5, 32}, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{4, 28}));
        EXPECT_EQ(engine->defineSourceGroups(c.counts), c.accepted) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(engine->sourceGroupTotal(), c.accepted ? static_cast<int>(c.counts.size()) : 2);
    }
    // The last case above left {-5, 32} in force, so group 1 spans the whole table. The refusal
    // keeps it, and 40 plays then go round 32 distinct sources, 8 of them twice.
    EXPECT_FALSE(engine->defineSourceGroups(std::vector<int>{24, 16}));
    std::set<unsigned int> sources;
    for (int i = 0; i < 40; ++i)
        sources.insert(engine->playSound(0, 1, 1, 0, 1, false));
    EXPECT_EQ(sources.size(), 32u) << "group 1 of the kept set covers the table once";
    for (unsigned int id : sources)
        EXPECT_FALSE(isCode(id));
}

TEST_F(SoundEngineTest, UnloadingAPlayingBufferStopsItsSource)
{
    const unsigned int id = engine->playSound(0, 0, 1, 0, 1, true);
    ASSERT_EQ(stateOf(id), AL_PLAYING);
    // OpenAL refuses to delete a buffer that a source still uses, so the source has to be stopped
    // and let go of it first.
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_EQ(stateOf(id), AL_STOPPED);
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kSoundNotPlayed);
    EXPECT_FALSE(engine->unloadBuffer(64));
}

TEST_F(SoundEngineTest, MuteKeepsTheMasterGain)
{
    EXPECT_TRUE(engine->getGainWorks());
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMasterGain(0.25f); // set while muted: applied on unmute
    // Starts at 1 so that a failed query cannot pass for silence.
    ALfloat listener = 1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
}

TEST_F(SoundEngineTest, HeldSourceIsSkippedUntilReleased)
{
    TSSoundSource* held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    held->retain();
    const unsigned int heldName = held->sourceId();
    // 40 plays are more than one round of the 32 sources, so the held one would turn up if it were
    // not skipped.
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), heldName);

    held->setGain(0.8f);
    held->setMute(true);
    held->setGain(0.3f); // kept while muted
    EXPECT_FLOAT_EQ(held->gain(), 0.3f);
    held->setMute(false);
    EXPECT_FLOAT_EQ(held->gain(), 0.3f);
    held->setPan(-0.5f);
    EXPECT_FLOAT_EQ(held->pan(), -0.5f);
    EXPECT_FLOAT_EQ(held->durationInSeconds(), 0.1f);
    held->setEnabled(false);
    EXPECT_FALSE(held->play());

    held->release();
    // Two references keep the source held, the retain above and the pool's. Both must go before
    // the engine may use it again.
    tern::PoolManager::getInstance()->getCurrentPool()->clear(); // the autoreleased reference
    std::set<unsigned int> names;
    // 32 plays make one full round, so the freed source must come up whatever the starting point.
    for (int i = 0; i < 32; ++i)
        names.insert(engine->playSound(0, 0, 1, 0, 1, false));
    EXPECT_TRUE(names.count(heldName));
}

TEST_F(SoundEngineTest, BufferManagerReusesFreedIdsMostRecentFirst)
{
    TSBufferManager* buffers = new TSBufferManager();
    buffers->initWithEngine(engine);
    const std::string a = ta::writeWave("a.wav", ta::squareWave(100, 100));
    const std::string b = ta::writeWave("b.wav", ta::squareWave(100, 100));
    // With false the call only looks the file up; with true it also loads it, and a second request
    // gets the same id.
    EXPECT_EQ(buffers->bufferForFile(a, false), -1);
    EXPECT_EQ(buffers->bufferForFile(a, true), 0);
    EXPECT_EQ(buffers->bufferForFile(a, true), 0);
    EXPECT_EQ(buffers->bufferForFile(b, true), 1);
    EXPECT_EQ(buffers->bufferForFile(ta::scratchDirectory() + "missing.wav", true), -1); // id 2 goes back
    buffers->releaseBufferForFile(a);
    EXPECT_FALSE(engine->validateBufferId(0));
    // Ids 2 and then 0 have been freed by now. The last one freed is handed out first, so a gets 0
    // again and tone gets 2.
    EXPECT_EQ(buffers->bufferForFile(a, true), 0); // most recently freed first
    EXPECT_EQ(buffers->bufferForFile(tone, true), 2);
    buffers->release();
}
