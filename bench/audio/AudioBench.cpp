// Sound benchmarks (a program of its own: it needs an audio device, which it
// gets from OpenAL Soft's null backend unless ALSOFT_DRIVERS says otherwise):
//
//   build/release/bench/tern_audio_bench
//
// - one frame that starts 32 effects (the whole source pool) through the
//   facade: wall and CPU time of that frame;
// - music decoding: CPU time to decode one second of the stereo level music
//   (its inverse, realtime_factor, is how many times faster than real time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tern/audio/AudioDecoding.h"
#include "tern/audio/SimpleAudioEngine.h"

namespace {

std::string resource(const char* name)
{
    const char* root = std::getenv("TERN_RESOURCES");
    return std::string(root ? root : "resources") + "/" + name;
}

const char* const kEffects[] = {"audio/click.mp3", "audio/star.mp3", "audio/beep.mp3",  "audio/brake.mp3",
                                "audio/hit.mp3",   "audio/drop.mp3", "audio/accel.mp3", "audio/engine.mp3"};

void BM_Start32EffectsInOneFrame(benchmark::State& state)
{
    auto* audio = TernSound::SimpleAudioEngine::getInstance();
    std::vector<std::string> paths;
    for (const char* name : kEffects) {
        paths.push_back(resource(name));
        audio->preloadEffect(paths.back().c_str());
    }
    unsigned int last = 0;
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i)
            last = audio->playEffect(paths[static_cast<size_t>(i) % paths.size()].c_str());
        benchmark::DoNotOptimize(last);
        state.PauseTiming();
        audio->stopAllEffects();
        state.ResumeTiming();
    }
    state.counters["last_id_is_code"] = (last == TernSound::kSoundNotPlayed || last == TernSound::kSoundNoSource);
}
BENCHMARK(BM_Start32EffectsInOneFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_MusicDecodePerSecondOfAudio(benchmark::State& state)
{
    const std::string path = resource("audio/bgaudio.mp3");
    TernSound::Mp3Stream stream;
    if (!stream.open(path)) {
        state.SkipWithError("no music file");
        return;
    }
    const long frames = stream.rate(); // one second
    std::vector<int16_t> chunk(8192 * static_cast<size_t>(stream.channels()));
    for (auto _ : state) {
        long left = frames;
        while (left > 0) {
            long got = stream.read(chunk.data(), static_cast<size_t>(std::min<long>(8192, left)));
            if (got <= 0) {
                stream.seek(0);
                continue;
            }
            left -= got;
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    // Seconds of audio decoded per second of CPU; its inverse is the share of one core music takes.
    state.counters["realtime_factor"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MusicDecodePerSecondOfAudio)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A device for the effects: the null backend unless the caller chose one.
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    TernSound::SimpleAudioEngine::end();
    benchmark::Shutdown();
    return 0;
}
