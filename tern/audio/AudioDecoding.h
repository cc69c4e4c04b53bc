// Sound files to PCM: whole files for effects, chunks for streamed music.
//
//     ALsizei size; ALenum format; ALsizei freq;
//     void* pcm = TernSound::TSLoadPCMData("/res/audio/click.mp3", &size, &format, &freq);
//     ... alBufferData(buffer, format, pcm, size, freq); free(pcm);
//
//     auto stream = TernSound::openSoundStream(path);   // chunked decoding, same readers
//     if (stream) while (stream->read(frames, 4096) > 0) { ... }
//
// "wav" files (any case) and names without an extension go through the wave
// reader (8- or 16-bit little-endian PCM, one or two channels); anything else
// is decoded as MPEG audio (MP3) by libmpg123 into 16-bit samples. A PCM
// wave file is never taken for MPEG audio, whatever its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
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

// A sound file read a chunk at a time as interleaved 16-bit frames.
class SoundStream {
public:
    virtual ~SoundStream() = default;

    virtual int rate() const = 0;
    virtual int channels() const = 0;
    // The length in frames, or -1 when unknown.
    virtual int64_t lengthInFrames() = 0;
    // Decodes up to maxFrames frames into out; the frames read, 0 at the end, -1 on an error.
    virtual long read(int16_t* out, size_t maxFrames) = 0;
    // Moves the read position to frame; false when the stream refuses.
    virtual bool seek(int64_t frame) = 0;
};

// The file through the reader its name chooses (as for whole files), opened; null when that reader cannot read it.
std::unique_ptr<SoundStream> openSoundStream(const std::string& path);

// An MP3 file decoded a chunk at a time into interleaved 16-bit frames.
// Gapless: the encoder's delay and padding are removed, so a track loops
// without a click when it is read again from frame 0.
class Mp3Stream : public SoundStream {
public:
    Mp3Stream() = default;
    ~Mp3Stream() override;
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Opens the file and fixes the output format to its first frame's; false when it is no MPEG audio.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return _handle != nullptr; }

    int rate() const override { return _rate; }
    int channels() const override { return _channels; }
    // The length in frames after a full scan, or -1 when unknown.
    int64_t lengthInFrames() override;
    // A format change in mid-stream counts as an error.
    long read(int16_t* out, size_t maxFrames) override;
    bool seek(int64_t frame) override;

private:
    void* _handle = nullptr; // mpg123_handle
    int _rate = 0;
    int _channels = 0;
};

// A RIFF/WAVE file's PCM read a chunk at a time; 8-bit samples come out as 16-bit.
class WaveStream : public SoundStream {
public:
    WaveStream() = default;
    ~WaveStream() override;
    WaveStream(const WaveStream&) = delete;
    WaveStream& operator=(const WaveStream&) = delete;

    // false when the file is no PCM wave file that the effects could load.
    bool open(const std::string& path);
    void close();

    int rate() const override { return _rate; }
    int channels() const override { return _channels; }
    int64_t lengthInFrames() override { return _frames; }
    long read(int16_t* out, size_t maxFrames) override;
    bool seek(int64_t frame) override;

private:
    FILE* _file = nullptr;
    int _rate = 0;
    int _channels = 0;
    int _bytesPerSample = 0;
    long _dataOffset = 0;
    int64_t _frames = 0;
    int64_t _position = 0;
};

} // namespace TernSound
