// What effects put into the mix: the wave backend writes the device's output to
// a file, in real time from the moment the device opens. Where a sound lands is
// checked against the device's own clock (the frames it has mixed), so a slow
// or loaded machine moves both alike.
#include <gtest/gtest.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tern/audio/AudioDecoding.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/audio/TSSoundEngine.h"
#include "tests/audio/AudioTestSupport.h"

using namespace TernSound;
namespace ta = tern::test::audio;

namespace {

constexpr int kRate = 44100;
constexpr int kToneFrames = 4410; // 0.1 s
constexpr int kAmplitude = 10000;
// A sound started between two mixes lands at the start of the next one: a
// few mixer periods after the frame the device clock named at the start.
constexpr long kPlaceTolerance = 4096;

struct Play {
    int buffer;
    float pan;
    float gain;
    long from = 0, to = 0; // the frames the device had mixed just before and just after it was started
};

} // namespace

TEST(EffectMix, EffectsLandAtTheirTimeWithTheirGainAndPan)
{
    ta::useWaveBackend();
    SimpleAudioEngine::end();

    int clickSize = 0, clickFormat = 0, clickRate = 0;
    void* clickPcm = TSLoadPCMData(ta::resourcesDirectory() + "audio/click.mp3", &clickSize, &clickFormat, &clickRate);
    ASSERT_NE(clickPcm, nullptr);
    const std::vector<int16_t> click(static_cast<int16_t*>(clickPcm), static_cast<int16_t*>(clickPcm) + clickSize / 2);
    std::free(clickPcm);

    TSSoundEngine* engine = new TSSoundEngine();
    engine->init();
    ASSERT_TRUE(engine->functioning());
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    ASSERT_TRUE(alcIsExtensionPresent(device, "ALC_SOFT_device_clock"));
    auto mixedFrames = [device] {
        ALCint64SOFT nanoseconds = 0;
        alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        return static_cast<long>(nanoseconds * kRate / 1000000000);
    };
    ASSERT_TRUE(engine->loadBuffer(0, ta::writeWave("mix-tone.wav", ta::squareWave(kToneFrames, kAmplitude))));
    ASSERT_TRUE(engine->loadBuffer(1, ta::resourcesDirectory() + "audio/click.mp3"));

    std::vector<Play> plays = {{0, -1.0f, 1.0f}, {0, 0.0f, 1.0f}, {0, 0.0f, 0.5f}, {0, 1.0f, 1.0f}, {1, -1.0f, 1.0f}};
    // Waits until the device has mixed this many frames (the limit only stops a broken device).
    auto waitForMix = [&](long frames) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (mixedFrames() < frames && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return mixedFrames() >= frames;
    };
    for (Play& play : plays) {
        // Apart in the file whatever the machine's speed: each waits for the one before to be mixed.
        ASSERT_TRUE(waitForMix(mixedFrames() + kToneFrames + kPlaceTolerance));
        play.from = mixedFrames();
        const unsigned int id = engine->playSound(play.buffer, 0, 1.0f, play.pan, play.gain, false);
        play.to = mixedFrames();
        ASSERT_NE(id, kSoundNotPlayed);
        ASSERT_NE(id, kSoundNoSource);
    }
    const long end = mixedFrames() + kToneFrames + kPlaceTolerance;
    ASSERT_TRUE(waitForMix(end));
    engine->release(); // closes the device, which completes the file

    const ta::StereoMix mix = ta::readMix(ta::waveOutputPath());
    ASSERT_GE(mix.frames(), static_cast<size_t>(end));

    std::vector<long> onsets;
    size_t searchFrom = 0;
    for (const Play& play : plays) {
        const long onset = ta::findOnset(mix, searchFrom);
        ASSERT_GE(onset, 0) << "a sound is missing from the mix";
        EXPECT_GE(onset, play.from);
        EXPECT_LE(onset, play.to + kPlaceTolerance);
        onsets.push_back(onset);
        searchFrom = static_cast<size_t>(onset) + kToneFrames + 200;
    }

    auto leftPeak = [&](int i) { return ta::peak(mix.left, static_cast<size_t>(onsets[i]), kToneFrames); };
    auto rightPeak = [&](int i) { return ta::peak(mix.right, static_cast<size_t>(onsets[i]), kToneFrames); };
    // Hard left and hard right: the whole level on one side, nothing on the other.
    EXPECT_NEAR(leftPeak(0), kAmplitude, kAmplitude * 0.02);
    EXPECT_LT(rightPeak(0), 100);
    EXPECT_NEAR(rightPeak(3), kAmplitude, kAmplitude * 0.02);
    EXPECT_LT(leftPeak(3), 100);
    // Centred: the same level on both sides, below the one-sided level.
    EXPECT_NEAR(leftPeak(1), rightPeak(1), 20);
    EXPECT_GT(leftPeak(1), kAmplitude * 0.5);
    EXPECT_LT(leftPeak(1), kAmplitude * 0.8);
    // Gain 0.5 halves it.
    EXPECT_NEAR(leftPeak(2), leftPeak(1) * 0.5, kAmplitude * 0.01);
    EXPECT_NEAR(rightPeak(2), rightPeak(1) * 0.5, kAmplitude * 0.01);

    // The tone is there sample for sample: 50 high, 50 low.
    const long t = onsets[0];
    for (int i = 0; i < kToneFrames; i += 37)
        EXPECT_NEAR(mix.left[t + i], (i % 100) < 50 ? kAmplitude : -kAmplitude, 200) << i;

    // The decoded click on the left: find its alignment near the onset, then compare every sample.
    const long c = onsets[4];
    long bestShift = 0;
    double bestError = 1e18;
    for (long shift = -60; shift <= 60; ++shift) {
        double error = 0.0;
        for (size_t i = 0; i < click.size(); ++i) {
            const long at = c + shift + static_cast<long>(i);
            const double d = (at >= 0 && at < long(mix.frames()) ? mix.left[at] : 0) - click[i];
            error += d * d;
        }
        if (error < bestError) bestError = error, bestShift = shift;
    }
    int worst = 0;
    for (size_t i = 0; i < click.size(); ++i)
        worst = std::max(worst, std::abs(mix.left[c + bestShift + long(i)] - click[i]));
    EXPECT_LE(worst, 3);
    EXPECT_LT(ta::peak(mix.right, static_cast<size_t>(c), click.size()), 100);
}
