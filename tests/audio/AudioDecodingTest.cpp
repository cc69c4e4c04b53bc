/*
 * Sound files are decoded to PCM in two ways, whole through TSLoadPCMData and piecewise through a
 * stream, and the results are compared with known lengths and samples. The whole-file result also
 * serves as the reference for the streams, so both ways must accept, refuse and decode the same
 * files. Wave fixtures and damaged files are written to the scratch directory just before they are
 * read, while the MP3s come from the game's resources. A refused file shows as null data or an
 * empty stream pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tern/audio/AudioDecoding.h"
#include "tests/audio/AudioTestSupport.h"

using namespace TernSound;
namespace ta = tern::test::audio;

namespace {

// Owns the buffer the loader returns and releases it with free, which accepts the null of a
// refused file. Copying a filled object would free the buffer twice, so load fills one by
// reference; loading twice into the same object would leak the first buffer.
struct Decoded {
    void* data = nullptr;
    int size = 0, format = 0, frequency = 0;
    ~Decoded() { std::free(data); }
};

void load(const std::string& path, Decoded& out)
{
    out.data = TSLoadPCMData(path, &out.size, &out.format, &out.frequency);
}

std::string writeBytes(const std::string& name, const std::string& bytes)
{
    // The stream is a temporary that closes before the return, so the caller can open the path at
    // once.
    const std::string path = ta::scratchDirectory() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

TEST(AudioDecoding, Mp3DecodesGaplessToItsSynthesisedLength)
{
    // The click is 20 ms at 44.1 kHz: 882 frames once the encoder's delay and padding are gone.
    Decoded click;
    load(ta::resourcesDirectory() + "audio/click.mp3", click);
    ASSERT_NE(click.data, nullptr);
    EXPECT_EQ(click.format, kFormatMono16);
    EXPECT_EQ(click.frequency, 44100);
    // The size is in bytes: 882 mono frames of 2 bytes make 1764.
    EXPECT_EQ(click.size, 882 * 2);
    EXPECT_GT(ta::peak(std::vector<int16_t>(static_cast<int16_t*>(click.data), static_cast<int16_t*>(click.data) + 882),
                       0, 882),
              8000);

    // The music tracks are 32-second stereo loops: long enough not to be heard repeating.
    for (const char* track : {"audio/menubgaudio.mp3", "audio/menubgaudio2.mp3", "audio/bgaudio.mp3"}) {
        SCOPED_TRACE(track);
        Decoded music;
        load(ta::resourcesDirectory() + track, music);
        ASSERT_NE(music.data, nullptr);
        EXPECT_EQ(music.format, kFormatStereo16);
        // A stereo frame takes 4 bytes, so 32 s * 44100 * 4 = 5644800 bytes; leftover encoder
        // padding would make it larger.
        EXPECT_EQ(music.size, 32 * 44100 * 4);
    }
}

TEST(AudioDecoding, WaveReaderAcceptsPcmAndRefusesTheRest)
{
    Decoded mono;
    load(ta::writeWave("mono.wav", {1, -2, 3, -4}), mono);
    ASSERT_NE(mono.data, nullptr);
    EXPECT_EQ(mono.format, kFormatMono16);
    EXPECT_EQ(mono.size, 8);
    // The last sample shows that the data starts at the right byte and that the sign survives.
    EXPECT_EQ(static_cast<int16_t*>(mono.data)[3], -4);

    Decoded stereo;
    load(ta::writeWave("STEREO.WAV", {1, 2, 3, 4}, 2, 22050), stereo); // upper-case extension: still a wave
    ASSERT_NE(stereo.data, nullptr);
    EXPECT_EQ(stereo.format, kFormatStereo16);
    EXPECT_EQ(stereo.frequency, 22050);

    // Three channels, a truncated file, an MP3 named .wav and a wave named .mp3 are all refused.
    Decoded three, truncated, mp3AsWave, waveAsMp3;
    load(ta::writeWave("three.wav", {1, 2, 3}, 3), three);
    EXPECT_EQ(three.data, nullptr);
    std::ifstream src(ta::writeWave("whole.wav", ta::squareWave(1000, 100)), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
    // Of these 60 bytes 44 are headers, leaving 16 of the 2000 sample bytes that the data chunk
    // announces.
    load(writeBytes("truncated.wav", bytes.substr(0, 60)), truncated);
    EXPECT_EQ(truncated.data, nullptr);
    std::ifstream mp3(ta::resourcesDirectory() + "audio/click.mp3", std::ios::binary);
    std::string mp3Bytes((std::istreambuf_iterator<char>(mp3)), std::istreambuf_iterator<char>());
    load(writeBytes("click.wav", mp3Bytes), mp3AsWave);
    EXPECT_EQ(mp3AsWave.data, nullptr);
    // These are the complete bytes of a valid wave, so the .mp3 name alone is what gets it
    // refused.
    load(writeBytes("whole.mp3", bytes), waveAsMp3);
    EXPECT_EQ(waveAsMp3.data, nullptr);
}

TEST(AudioDecoding, MissingOrCorruptMp3GivesNothing)
{
    Decoded missing, garbage, empty;
    load(ta::scratchDirectory() + "nothing-here.mp3", missing);
    EXPECT_EQ(missing.data, nullptr);
    // The byte 0x5a has no run of set bits long enough for an MPEG frame sync, so there is no
    // frame to find.
    load(writeBytes("garbage.mp3", std::string(4096, '\x5a')), garbage);
    EXPECT_EQ(garbage.data, nullptr);
    load(writeBytes("empty.mp3", ""), empty);
    EXPECT_EQ(empty.data, nullptr);
}

TEST(AudioDecoding, StreamReadsInChunksAndSeeks)
{
    Mp3Stream stream;
    ASSERT_TRUE(stream.open(ta::resourcesDirectory() + "audio/engine.mp3"));
    EXPECT_EQ(stream.channels(), 1);
    EXPECT_EQ(stream.lengthInFrames(), 44100);
    ASSERT_TRUE(stream.seek(0));
    std::vector<int16_t> first(1000), again(1000);
    long total = 0, n;
    ASSERT_EQ(stream.read(first.data(), 1000), 1000);
    total += 1000;
    // Reads count frames, which equal samples here because the stream is mono; a stereo buffer
    // would need twice the room.
    std::vector<int16_t> rest(4096);
    while ((n = stream.read(rest.data(), 4096)) > 0)
        total += n;
    EXPECT_EQ(total, 44100);
    ASSERT_TRUE(stream.seek(0));
    ASSERT_EQ(stream.read(again.data(), 1000), 1000);
    // Decoding again after a seek must give identical samples, so no decoder state from the end of
    // the file may leak into the start.
    EXPECT_EQ(first, again);
}

namespace {

// An 8-bit PCM wave file of the given unsigned samples.
std::string writeWave8(const std::string& name, const std::vector<uint8_t>& samples, int channels)
{
    // The RIFF size is left as filler, so the tests that load these files also require the reader
    // not to depend on it.
    std::string bytes = "RIFF____WAVEfmt ";
    // The numbers are written in the machine's own byte order, which matches the format on a
    // little-endian host.
    auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(8000);
    u32(static_cast<uint32_t>(8000 * channels));
    u16(static_cast<uint16_t>(channels));
    u16(8);
    bytes += "data";
    // One byte per sample makes this the byte count over both channels: 2000 samples are 1000
    // stereo frames.
    u32(static_cast<uint32_t>(samples.size()));
    bytes.append(samples.begin(), samples.end());
    return writeBytes(name, bytes);
}

// Every frame of a stream, read in small chunks.
std::vector<int16_t> readAll(SoundStream& stream)
{
    // The chunk holds 300 frames, that is 600 samples in stereo. Since read returns frames, its
    // count is multiplied by the channels before samples are appended.
    std::vector<int16_t> all, chunk(300 * static_cast<size_t>(stream.channels()));
    long n;
    while ((n = stream.read(chunk.data(), 300)) > 0)
        all.insert(all.end(), chunk.begin(), chunk.begin() + n * stream.channels());
    return all;
}

} // namespace

// Music streams a file through the reader the effects load it with, and gets
// the same samples (8-bit ones widened to 16 bits); a file the effects refuse
// is refused as music too.
TEST(AudioDecoding, StreamsReadWhatTheEffectsLoad)
{
    // As 37 is odd, i * 37 modulo 256 runs through all byte values, so the widening to 16 bits is
    // tested over its full range.
    std::vector<uint8_t> bytes8(2000);
    for (size_t i = 0; i < bytes8.size(); ++i)
        bytes8[i] = static_cast<uint8_t>(i * 37);
    // Near silence whose bytes hold MPEG frame syncs: libmpg123 takes it for an MP3 of its own.
    std::vector<int16_t> hiss(4410);
    // The samples alternate 0, -1, 0, -1. Each -1 is stored as the bytes FF FF, whose set bits
    // resemble the start of a frame sync.
    for (size_t i = 0; i < hiss.size(); ++i)
        hiss[i] = static_cast<int16_t>(-static_cast<int>(i % 2));
    const std::string files[] = {ta::writeWave("tone.wav", ta::squareWave(5000, 9000)),
                                 ta::writeWave("hiss.wav", hiss),
                                 ta::writeWave("STEREO2.WAV", ta::squareWave(6000, -7000), 2, 22050),
                                 writeWave8("eight.wav", bytes8, 2),
                                 writeWave8("no-extension", bytes8, 1),
                                 ta::resourcesDirectory() + "audio/engine.mp3"};
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        Decoded whole;
        load(path, whole);
        ASSERT_NE(whole.data, nullptr);
        std::vector<int16_t> expected;
        // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        if (whole.format == kFormatMono8 || whole.format == kFormatStereo8) {
            for (int i = 0; i < whole.size; ++i)
                expected.push_back(int16_t((static_cast<uint8_t*>(whole.data)[i] - 128) * 256));
        } else {
            const auto* pcm = static_cast<int16_t*>(whole.data);
            expected.assign(pcm, pcm + whole.size / 2);
        }
        const int channels = whole.format == kFormatStereo8 || whole.format == kFormatStereo16 ? 2 : 1;

        std::unique_ptr<SoundStream> stream = openSoundStream(path);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->channels(), channels);
        EXPECT_EQ(stream->rate(), whole.frequency);
        EXPECT_EQ(stream->lengthInFrames(), static_cast<int64_t>(expected.size()) / channels);
        ASSERT_TRUE(stream->seek(0));
        EXPECT_TRUE(readAll(*stream) == expected);
        // Seeking counts frames, so in stereo frame 700 begins at sample 1400. The shortest file
        // here has 1000 frames, which leaves a tail to compare.
        ASSERT_TRUE(stream->seek(700));
        const std::vector<int16_t> tail = readAll(*stream);
        // Given both end iterators, std::equal compares lengths too, so a tail that stops early
        // fails.
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), expected.begin() + 700 * channels, expected.end()));
    }

    std::ifstream src(ta::writeWave("loud.wav", ta::squareWave(20000, 32000, 7)), std::ios::binary);
    const std::string wave((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
    // Headers that promise more samples than the file holds: 2 GB, or a file cut short.
    std::string promising = wave;
    // Offset 40 is the data chunk's size in files from writeWave: 12 bytes of RIFF header, 24 of
    // format chunk and 4 of tag come before it. The explicit length 4 keeps the zero bytes, which
    // would otherwise end the string.
    promising.replace(40, 4, std::string("\0\0\0\x80", 4));
    for (const std::string& path :
         {writeBytes("loud.mp3", wave), ta::writeWave("hiss.mp3", hiss), writeBytes("cut.wav", wave.substr(0, 44)),
          writeBytes("promises-2gb.wav", promising), writeBytes("cut-short.wav", wave.substr(0, wave.size() - 2)),
          ta::writeWave("three-channels.wav", {1, 2, 3}, 3), ta::scratchDirectory() + "absent.wav"}) {
        // Even two missing bytes, one sample of cut-short.wav, mean refusal rather than a shorter
        // sound, and the loader and the stream must agree on that.
        Decoded refused;
        load(path, refused);
        EXPECT_EQ(refused.data, nullptr) << path;
        EXPECT_FALSE(openSoundStream(path)) << path;
    }
}
