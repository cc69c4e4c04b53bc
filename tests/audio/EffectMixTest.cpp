// What effects put into the mix: the wave backend writes the device's output to
// a file, in real time from the moment the device opens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "tern/audio/AudioDecoding.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/audio/TSSoundEngine.h"
#include "tests/audio/AudioTestSupport.h"

using namespace TernSound;
namespace ta = tern::test::audio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 44100;
constexpr int kToneFrames = 4410;    // 0.1 s
constexpr int kAmplitude = 10000;
// Where a sound lands in the file depends on the mixer's period and the
// scheduler: allow a generous window around the time it was started.
constexpr double kPlaceTolerance = 0.15;

struct Play {
    int buffer;
    float pan;
    float gain;
    double at = 0.0;  // seconds after the engine was asked to start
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

    // The file starts when the device opens, somewhere inside init (which then
    // makes the buffers and sources: slow on a loaded machine).
    const Clock::time_point starting = Clock::now();
    TSSoundEngine* engine = new TSSoundEngine();
    engine->init();
    const Clock::time_point opened = Clock::now();
    const double startUp = std::chrono::duration<double>(opened - starting).count();
    ASSERT_TRUE(engine->functioning());
    ASSERT_TRUE(engine->loadBuffer(0, ta::writeWave("mix-tone.wav", ta::squareWave(kToneFrames, kAmplitude))));
    ASSERT_TRUE(engine->loadBuffer(1, ta::resourcesDirectory() + "audio/click.mp3"));

    std::vector<Play> plays = {{0, -1.0f, 1.0f}, {0, 0.0f, 1.0f}, {0, 0.0f, 0.5f}, {0, 1.0f, 1.0f}, {1, -1.0f, 1.0f}};
    for (size_t i = 0; i < plays.size(); ++i) {
        std::this_thread::sleep_until(opened + std::chrono::milliseconds(300 * (i + 1)));
        plays[i].at = std::chrono::duration<double>(Clock::now() - starting).count();
        const unsigned int id = engine->playSound(plays[i].buffer, 0, 1.0f, plays[i].pan, plays[i].gain, false);
        ASSERT_NE(id, kSoundNotPlayed);
        ASSERT_NE(id, kSoundNoSource);
    }
    std::this_thread::sleep_until(opened + std::chrono::milliseconds(300 * (plays.size() + 1)));
    engine->release();  // closes the device, which completes the file

    const ta::StereoMix mix = ta::readMix(ta::waveOutputPath());
    ASSERT_GT(mix.frames(), static_cast<size_t>(1.5 * kRate));

    std::vector<long> onsets;
    size_t searchFrom = 0;
    for (const Play& play : plays) {
        const long onset = ta::findOnset(mix, searchFrom);
        ASSERT_GE(onset, 0) << "a sound is missing from the mix";
        if (onsets.empty()) {
            // The first within the start-up's uncertainty, the rest spaced as they were played.
            EXPECT_GE(onset / double(kRate), play.at - startUp - kPlaceTolerance);
            EXPECT_LE(onset / double(kRate), play.at + kPlaceTolerance);
        } else {
            EXPECT_NEAR((onset - onsets[0]) / double(kRate), play.at - plays[0].at, kPlaceTolerance);
        }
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
    for (int i = 0; i < kToneFrames; i += 37) EXPECT_NEAR(mix.left[t + i], (i % 100) < 50 ? kAmplitude : -kAmplitude, 200) << i;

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
    for (size_t i = 0; i < click.size(); ++i) worst = std::max(worst, std::abs(mix.left[c + bestShift + long(i)] - click[i]));
    EXPECT_LE(worst, 3);
    EXPECT_LT(ta::peak(mix.right, static_cast<size_t>(c), click.size()), 100);
}
