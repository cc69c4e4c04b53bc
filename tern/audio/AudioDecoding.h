// Sound files to PCM: whole files for effects, chunks for streamed music.
//
//     ALsizei size; ALenum format; ALsizei freq;
//     void* pcm = TernSound::TSLoadPCMData("/res/audio/click.mp3", &size, &format, &freq);
//     ... alBufferData(buffer, format, pcm, size, freq); free(pcm);
//
//     TernSound::Mp3Stream stream;               // chunked decoding
//     if (stream.open(path)) while (stream.read(frames, 4096) > 0) { ... }
//
// "wav" files (any case) and names without an extension go through the wave
// reader (8- or 16-bit little-endian PCM, one or two channels); anything else
// is decoded as MPEG audio (MP3) by libmpg123 into 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace TernSound {

// OpenAL's format numbers, without pulling in its headers.
constexpr int kFormatMono8 = 0x1100;
constexpr int kFormatMono16 = 0x1101;
constexpr int kFormatStereo8 = 0x1102;
constexpr int kFormatStereo16 = 0x1103;

// Decoded sizes above this are refused (a damaged header must not make us allocate gigabytes).
constexpr size_t kMaxDecodedBytes = 64u << 20;

// The whole file as malloc'ed PCM (free() it), or null; chooses the reader by extension.
void* TSLoadPCMData(const std::string& path, int* outSize, int* outFormat, int* outFrequency);
// A RIFF/WAVE file's PCM, or null.
void* TSLoadWavePCMData(const std::string& path, int* outSize, int* outFormat, int* outFrequency);
// An MP3 file decoded to 16-bit PCM, or null (also for a file that decodes to nothing).
void* TSDecodePCMData(const std::string& path, int* outSize, int* outFormat, int* outFrequency);

// An MP3 file decoded a chunk at a time into interleaved 16-bit frames.
// Gapless: the encoder's delay and padding are removed, so a track loops
// without a click when it is read again from frame 0.
class Mp3Stream {
public:
    Mp3Stream() = default;
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Opens the file and fixes the output format to its first frame's; false when it is no MPEG audio.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return _handle != nullptr; }

    int rate() const { return _rate; }
    int channels() const { return _channels; }
    // The length in frames after a full scan, or -1 when unknown.
    int64_t lengthInFrames();

    // Decodes up to maxFrames frames into out; the frames read, 0 at the end, -1 on an error
    // (a format change in mid-stream counts as one).
    long read(int16_t* out, size_t maxFrames);
    // Moves the read position to frame; false when the stream refuses.
    bool seek(int64_t frame);

private:
    void* _handle = nullptr;  // mpg123_handle
    int _rate = 0;
    int _channels = 0;
};

} // namespace TernSound
