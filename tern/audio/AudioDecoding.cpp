/*
 * Reads sound files as PCM, either whole into one malloc'ed block or chunk by chunk through a
 * stream. Both ways choose the reader by the file name and share the parsing: Mp3Stream drives
 * libmpg123 for both, and readWaveLayout finds the format and the samples for both wave readers.
 * Mp3Stream::open also asks the wave parser first and refuses what it recognises. A stream has to
 * be opened before read or seek, which otherwise report failure. The whole-file functions write
 * their out parameters only on success.
 */
#include "tern/audio/AudioDecoding.h"

#include <mpg123.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace TernSound {

namespace {

mpg123_handle* handleOf(void* p) { return static_cast<mpg123_handle*>(p); }

void initLibrary()
{
    static std::once_flag once;
    // Callers that arrive together wait here until the first one has finished the initialisation.
    std::call_once(once, [] { mpg123_init(); });
}

// The top byte is widened before its shift, because as an int a value of 0x80 or more would run
// into the sign bit.
uint32_t readLE32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t readLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "res.d/click" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

bool isPcmWave(const std::string& path);

} // namespace

// ---- MP3 stream ------------------------------------------------------------

Mp3Stream::~Mp3Stream() { close(); }

void Mp3Stream::close()
{
    if (!_handle) return;
    mpg123_close(handleOf(_handle));
    mpg123_delete(handleOf(_handle));
    // Clearing the handle makes a second close do nothing; open, its failure path and the
    // destructor all rely on that.
    _handle = nullptr;
}

bool Mp3Stream::open(const std::string& path)
{
    close();
    // libmpg123 finds "frames" in the samples of a wave file and decodes them to noise or silence.
    if (isPcmWave(path)) return false;
    initLibrary();
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return false;
    // Stored at once so that close() can release the handle if a later step fails.
    _handle = mh;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // 16-bit signed output at whatever rate and channel count the file has.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(mh, path.c_str()) != MPG123_OK || mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK ||
        rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
        close();
        return false;
    }
    // Fix the format: a later frame with another format is an error, not a silent switch.
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16);
    _rate = static_cast<int>(rate);
    _channels = channels;
    return true;
}

int64_t Mp3Stream::lengthInFrames()
{
    if (!_handle) return -1;
    mpg123_handle* mh = handleOf(_handle);
    if (mpg123_scan(mh) != MPG123_OK) return -1;
    const off_t length = mpg123_length(mh);
    return length < 0 ? -1 : static_cast<int64_t>(length);
}

long Mp3Stream::read(int16_t* out, size_t maxFrames)
{
    if (!_handle) return -1;
    mpg123_handle* mh = handleOf(_handle);
    // Two bytes per sample: 2 bytes a frame in mono, 4 in stereo.
    const size_t frameBytes = static_cast<size_t>(_channels) * 2;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    size_t filled = 0;
    const size_t wanted = maxFrames * frameBytes;
    while (filled < wanted) {
        size_t done = 0;
        const int rc = mpg123_read(mh, bytes + filled, wanted - filled, &done);
        // Counted before rc is looked at, since the library can deliver bytes together with an end
        // or error code.
        filled += done;
        if (rc == MPG123_DONE) break;
        // A report that matches the format settled in open is no change, so decoding goes on.
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            if (rate != _rate || channels != _channels || encoding != MPG123_ENC_SIGNED_16) return -1;
            continue;
        }
        // Whole frames decoded before the error are still handed out: 4096 bytes of stereo return
        // 1024 frames. Only an error with less than one frame gives -1 here.
        if (rc != MPG123_OK) return filled >= frameBytes ? static_cast<long>(filled / frameBytes) : -1;
        // Success without any bytes would otherwise repeat this loop forever.
        if (done == 0) break;
    }
    return static_cast<long>(filled / frameBytes);
}

bool Mp3Stream::seek(int64_t frame)
{
    if (!_handle) return false;
    // The library counts the offset in samples per channel, which is a frame here, and returns a
    // negative code on failure.
    return mpg123_seek(handleOf(_handle), static_cast<off_t>(frame), SEEK_SET) >= 0;
}

// ---- whole files -----------------------------------------------------------

void* TSDecodePCMData(const std::string& path, int* outSize, int* outFormat, int* outFrequency)
{
    Mp3Stream stream;
    if (!stream.open(path)) return nullptr;
    std::vector<int16_t> pcm;
    const size_t chunkFrames = 4096;
    const size_t channels = static_cast<size_t>(stream.channels());
    for (;;) {
        const size_t at = pcm.size();
        // Tests for a full further chunk (16384 bytes in stereo) before growing, so the buffer
        // stays within the limit. This also refuses a file whose decoded size comes within one
        // chunk of it.
        if ((at + chunkFrames * channels) * sizeof(int16_t) > kMaxDecodedBytes) return nullptr;
        pcm.resize(at + chunkFrames * channels);
        const long frames = stream.read(pcm.data() + at, chunkFrames);
        if (frames < 0) return nullptr;
        // Trimmed to what arrived, so the next chunk joins without a gap. A short read does not
        // end the loop; only 0 frames does.
        pcm.resize(at + static_cast<size_t>(frames) * channels);
        if (frames == 0) break;
    }
    if (pcm.empty()) return nullptr; // nothing decodable: a load of it must fail
    const size_t bytes = pcm.size() * sizeof(int16_t);
    // Copied out because the caller releases the block with free(), which a vector's storage does
    // not allow.
    void* data = std::malloc(bytes);
    if (!data) return nullptr;
    std::memcpy(data, pcm.data(), bytes);
    *outSize = static_cast<int>(bytes);
    *outFormat = channels == 1 ? kFormatMono16 : kFormatStereo16;
    *outFrequency = stream.rate();
    return data;
}

namespace {

// Where a PCM wave file keeps its samples.
struct WaveLayout {
    int channels = 0;
    int bits = 0;
    uint32_t rate = 0;
    // Byte position of the first sample, counted from the start of the file.
    long dataOffset = 0;
    uint32_t dataSize = 0;
};

// Reads the header chunks up to the data chunk; the file is left at the first sample.
bool readWaveLayout(FILE* file, WaveLayout* layout)
{
    unsigned char header[12];
    if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    unsigned char chunk[8];
    // Each chunk has a four-byte name and a four-byte size before its body. Other chunks are
    // skipped with a pad byte after an odd size, so a size of 5 moves the file on by 6.
    while (std::fread(chunk, 1, 8, file) == 8) {
        const uint32_t size = readLE32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            // At most 40 bytes are kept and the rest is skipped. Fewer than 16 are refused, as the
            // bit depth sits in bytes 14 and 15.
            const size_t kept = std::min<size_t>(size, sizeof fmt);
            if (size < 16 || std::fread(fmt, 1, kept, file) != kept) return false;
            if (size > sizeof fmt && std::fseek(file, static_cast<long>(size - sizeof fmt), SEEK_CUR) != 0)
                return false;
            uint16_t tag = readLE16(fmt);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the sub-format's first two bytes.
            if (tag == 0xFFFE && size >= 26) tag = readLE16(fmt + 24);
            layout->channels = readLE16(fmt + 2);
            layout->rate = readLE32(fmt + 4);
            layout->bits = readLE16(fmt + 14);
            // These limits leave frame sizes of 1, 2 or 4 bytes, so later divisions by the frame
            // size never meet zero.
            haveFormat = tag == 1 && (layout->channels == 1 || layout->channels == 2) &&
                (layout->bits == 8 || layout->bits == 16) && layout->rate > 0 && layout->rate <= 1000000;
            if (!haveFormat) return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format has to come before the samples, or their frame size would be unknown.
            if (!haveFormat || size == 0) return false;
            layout->dataOffset = std::ftell(file);
            layout->dataSize = size;
            return layout->dataOffset > 0;
        } else if (std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
            return false;
        }
    }
    return false;
}

bool isPcmWave(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    // An unopenable file counts as no wave; Mp3Stream::open then fails when the library tries to
    // open it.
    if (!file) return false;
    WaveLayout layout;
    const bool wave = readWaveLayout(file, &layout);
    std::fclose(file);
    return wave;
}

bool choosesWaveReader(const std::string& path)
{
    const std::string ext = extensionOf(path);
    return ext.empty() || strcasecmp(ext.c_str(), "wav") == 0;
}

} // namespace

// The format number starts at 8-bit mono and adds 1 for 16 bits and 2 for stereo: 0x1100 + 3 is
// 0x1103, 16-bit stereo.
void* TSLoadWavePCMData(const std::string& path, int* outSize, int* outFormat, int* outFrequency)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    void* result = nullptr;
    WaveLayout layout;
    if (readWaveLayout(file, &layout) && layout.dataSize <= kMaxDecodedBytes) {
        const size_t frameBytes = static_cast<size_t>(layout.channels) * static_cast<size_t>(layout.bits / 8);
        // Drops a trailing partial frame: 1001 bytes of 16-bit stereo become 1000.
        const size_t bytes = layout.dataSize - layout.dataSize % frameBytes;
        void* data = bytes ? std::calloc(1, bytes) : nullptr;
        // A file shorter than its announced size fails here and gives null, not a sound padded
        // with silence.
        if (data && std::fread(data, 1, bytes, file) == bytes) {
            *outSize = static_cast<int>(bytes);
            *outFormat = kFormatMono8 + (layout.bits == 16 ? 1 : 0) + (layout.channels > 1 ? 2 : 0);
            *outFrequency = static_cast<int>(layout.rate);
            result = data;
        } else {
            std::free(data);
        }
    }
    std::fclose(file);
    return result;
}

// ---- wave stream -----------------------------------------------------------

WaveStream::~WaveStream() { close(); }

void WaveStream::close()
{
    if (_file) std::fclose(_file);
    _file = nullptr;
}

bool WaveStream::open(const std::string& path)
{
    close();
    _file = std::fopen(path.c_str(), "rb");
    if (!_file) return false;
    WaveLayout layout;
    if (!readWaveLayout(_file, &layout) || std::fseek(_file, 0, SEEK_END) != 0) {
        close();
        return false;
    }
    // A data chunk longer than the file (a cut file, or a damaged size) is
    // refused, as the effects' reader refuses it.
    const long end = std::ftell(_file);
    // Bytes from the first sample to the end of the file, including any chunks after the data.
    const int64_t available = end > layout.dataOffset ? end - layout.dataOffset : 0;
    _channels = layout.channels;
    _rate = static_cast<int>(layout.rate);
    _bytesPerSample = layout.bits / 8;
    _dataOffset = layout.dataOffset;
    const int64_t frameBytes = _channels * _bytesPerSample;
    // The division drops a partial last frame, so only whole frames have to be present in the
    // file.
    _frames = layout.dataSize / frameBytes;
    if (_frames * frameBytes > available) {
        close();
        return false;
    }
    // The seek undoes the move to the end made for measuring and resets the position. It computes
    // from the fields set above, so it has to come after them.
    if (_frames == 0 || !seek(0)) {
        close();
        return false;
    }
    return true;
}

long WaveStream::read(int16_t* out, size_t maxFrames)
{
    if (!_file) return -1;
    // Limited to the frames left, so chunks stored after the samples are not read as sound.
    const size_t frames = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(maxFrames), _frames - _position));
    if (frames == 0) return 0;
    const size_t samples = frames * static_cast<size_t>(_channels);
    size_t got = 0;
    if (_bytesPerSample == 2) {
        got = std::fread(out, 2, samples, _file);
        // Wave files are little-endian, like every machine this runs on.
    } else {
        // 8-bit samples are unsigned around 128: widen them in place from the back.
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        got = std::fread(bytes, 1, samples, _file);
        // Writing out[i] covers bytes 2i and 2i + 1, which are already converted when going down;
        // going up would destroy samples not yet read. A byte of 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512.
        for (size_t i = got; i-- > 0;)
            out[i] = static_cast<int16_t>((bytes[i] - 128) * 256);
    }
    const long whole = static_cast<long>(got / static_cast<size_t>(_channels));
    if (whole == 0) return -1; // the file ended before its announced length
    _position += whole;
    return whole;
}

bool WaveStream::seek(int64_t frame)
{
    // A frame equal to the length is allowed: it stands at the end, where read returns 0.
    if (!_file || frame < 0 || frame > _frames) return false;
    // With samples at byte 44, frame 100 of 16-bit stereo lies at 44 + 100 * 2 * 2 = 444.
    const int64_t offset = _dataOffset + frame * _channels * _bytesPerSample;
    if (std::fseek(_file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    // Set only after the file has moved, so a failed seek leaves the old position.
    _position = frame;
    return true;
}

// The other reader is not tried after a failure, so an MP3 file named "song.wav" gives null.
std::unique_ptr<SoundStream> openSoundStream(const std::string& path)
{
    if (choosesWaveReader(path)) {
        auto wave = std::make_unique<WaveStream>();
        if (!wave->open(path)) return nullptr;
        return wave;
    }
    auto mp3 = std::make_unique<Mp3Stream>();
    if (!mp3->open(path)) return nullptr;
    return mp3;
}

void* TSLoadPCMData(const std::string& path, int* outSize, int* outFormat, int* outFrequency)
{
    if (choosesWaveReader(path)) return TSLoadWavePCMData(path, outSize, outFormat, outFrequency);
    return TSDecodePCMData(path, outSize, outFormat, outFrequency);
}

} // namespace TernSound
