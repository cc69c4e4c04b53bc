// Helpers of the sound tests: the wave backend of OpenAL Soft (every device
// the process opens writes its mix to one file), PCM fixtures and a reader
// for the written file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tern/audio/SimpleAudioEngine.h"
#include "tern/audio/TSSoundEngine.h"

namespace tern::test::audio {

// The folder of the test process's sound files.
inline const std::string& scratchDirectory()
{
    static const std::string dir = [] {
        std::string path = "/tmp/tern-audio-" + std::to_string(::getpid()) + "/";
        std::string cmd = "mkdir -p " + path;
        if (std::system(cmd.c_str()) != 0) return std::string("/tmp/");
        return path;
    }();
    return dir;
}

// The file the wave backend writes (rewritten each time a device opens).
inline std::string waveOutputPath() { return scratchDirectory() + "mix.wav"; }

// Chooses the wave backend: must run before the process opens its first device.
inline void useWaveBackend()
{
    static const bool done = [] {
        const std::string conf = scratchDirectory() + "alsoft.conf";
        std::ofstream out(conf);
        out << "[general]\nfrequency = 44100\nchannels = stereo\nsample-type = int16\nhrtf = false\n"
               "output-limiter = false\ndither = false\n[wave]\nfile = "
            << waveOutputPath() << "\n";
        out.close();
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        return true;
    }();
    (void)done;
}

// The game's resources folder, found from the test data folder (tests/data).
inline std::string resourcesDirectory()
{
    const char* data = std::getenv("TERN_TEST_DATA");
    return std::string(data ? data : "tests/data") + "/../../resources/";
}

// Writes a 16-bit PCM WAV file.
inline std::string writeWave(const std::string& name, const std::vector<int16_t>& samples, int channels = 1,
                             int rate = 44100)
{
    const std::string path = scratchDirectory() + name;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return path;
}

// A square wave of the given amplitude: period samples high, then low.
inline std::vector<int16_t> squareWave(size_t frames, int16_t amplitude, size_t period = 100)
{
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = (i % period) < period / 2 ? amplitude : static_cast<int16_t>(-amplitude);
    return samples;
}

// The interleaved stereo 16-bit frames of the wave backend's file.
struct StereoMix {
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    size_t frames() const { return left.size(); }
};

inline StereoMix readMix(const std::string& path)
{
    StereoMix mix;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The header's size is written when the device closes; trust the file's length.
            const size_t available = bytes.size() - at - 8;
            const size_t frames = std::min<size_t>(size ? size : available, available) / 4;
            const auto* samples = reinterpret_cast<const int16_t*>(bytes.data() + at + 8);
            for (size_t i = 0; i < frames; ++i) {
                mix.left.push_back(samples[2 * i]);
                mix.right.push_back(samples[2 * i + 1]);
            }
            break;
        }
        at += 8 + size;
    }
    return mix;
}

// The first frame at or after from where either channel is louder than threshold, or -1.
inline long findOnset(const StereoMix& mix, size_t from, int threshold = 50)
{
    for (size_t i = from; i < mix.frames(); ++i)
        if (std::abs(mix.left[i]) > threshold || std::abs(mix.right[i]) > threshold) return static_cast<long>(i);
    return -1;
}

// The largest magnitude of samples[from, from + count).
inline int peak(const std::vector<int16_t>& samples, size_t from, size_t count)
{
    int best = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i)
        best = std::max(best, std::abs(int(samples[i])));
    return best;
}

inline void sleepFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(seconds * 1e6)));
}

// A fresh effect engine on the wave backend for each test. The facade's own
// device is closed first: two open devices would write the same file.
class FreshEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useWaveBackend(); }
    void SetUp() override
    {
        TernSound::SimpleAudioEngine::end();
        engine = new TernSound::TSSoundEngine();
        engine->init();
        ASSERT_TRUE(engine->functioning());
    }
    void TearDown() override { engine->release(); }

    TernSound::TSSoundEngine* engine = nullptr;
};

} // namespace tern::test::audio
