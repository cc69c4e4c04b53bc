// libFuzzer target: the sound loading path with arbitrary files: the whole-file
// MP3 decoding that effects use, the chunked decoding with seeks that music
// uses, and the wave reader, whole and streamed.
//
// Build (clang, off by default):
//   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DTERN_FUZZ=ON \
//       -DTERN_SANITIZE=address -DTERN_BUILD_TESTS=OFF -DTERN_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target mp3_fuzz
//   build/fuzz/fuzz/mp3_fuzz -max_total_time=300 -max_len=65536 resources/audio
//
// The loaders read files, so each input is written to one scratch file first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DrainAutoreleasePool.h"
#include "tern/audio/AudioDecoding.h"

namespace {

std::string scratchPath(const char* extension)
{
    return "/tmp/tern-mp3-fuzz-" + std::to_string(::getpid()) + extension;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DrainAutoreleasePool drain;
    static const std::string mp3 = scratchPath(".mp3");
    static const std::string wav = scratchPath(".wav");
    if (!writeFile(mp3, data, size) || !writeFile(wav, data, size)) return 0;

    int bytes = 0, format = 0, rate = 0;
    if (void* pcm = TernSound::TSLoadPCMData(mp3, &bytes, &format, &rate)) {
        if (bytes <= 0 || rate <= 0) std::abort();
        std::free(pcm);
    }
    if (void* pcm = TernSound::TSLoadPCMData(wav, &bytes, &format, &rate)) std::free(pcm);

    TernSound::Mp3Stream stream;
    if (stream.open(mp3)) {
        int16_t chunk[1152 * 2 * 4];
        const int64_t length = stream.lengthInFrames();
        stream.seek(length > 0 ? length / 2 : 0);
        for (int i = 0; i < 64 && stream.read(chunk, 1152 * 4) > 0; ++i) {}
        stream.seek(0);
        stream.read(chunk, 1152);
    }
    // The wave reader that streams music.
    if (auto wave = TernSound::openSoundStream(wav)) {
        int16_t chunk[4096 * 2];
        const int64_t length = wave->lengthInFrames();
        if (length <= 0 || !wave->seek(length / 2)) std::abort();
        while (wave->read(chunk, 4096) > 0) {}
    }
    return 0;
}
