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
    std::call_once(once, [] { mpg123_init(); });
}

uint32_t readLE32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t readLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

} // namespace

// ---- MP3 stream ------------------------------------------------------------

Mp3Stream::~Mp3Stream() { close(); }

void Mp3Stream::close()
{
    if (!_handle) return;
    mpg123_close(handleOf(_handle));
    mpg123_delete(handleOf(_handle));
    _handle = nullptr;
}

bool Mp3Stream::open(const std::string& path)
{
    close();
    initLibrary();
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return false;
    _handle = mh;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // 16-bit signed output at whatever rate and channel count the file has.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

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
    const size_t frameBytes = static_cast<size_t>(_channels) * 2;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    size_t filled = 0;
    const size_t wanted = maxFrames * frameBytes;
    while (filled < wanted) {
        size_t done = 0;
        const int rc = mpg123_read(mh, bytes + filled, wanted - filled, &done);
        filled += done;
        if (rc == MPG123_DONE) break;
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            if (rate != _rate || channels != _channels || encoding != MPG123_ENC_SIGNED_16) return -1;
            continue;
        }
        if (rc != MPG123_OK) return filled >= frameBytes ? static_cast<long>(filled / frameBytes) : -1;
        if (done == 0) break;
    }
    return static_cast<long>(filled / frameBytes);
}

bool Mp3Stream::seek(int64_t frame)
{
    if (!_handle) return false;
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
        if ((at + chunkFrames * channels) * sizeof(int16_t) > kMaxDecodedBytes) return nullptr;
        pcm.resize(at + chunkFrames * channels);
        const long frames = stream.read(pcm.data() + at, chunkFrames);
        if (frames < 0) return nullptr;
        pcm.resize(at + static_cast<size_t>(frames) * channels);
        if (frames == 0) break;
    }
    if (pcm.empty()) return nullptr;  // nothing decodable: a load of it must fail
    const size_t bytes = pcm.size() * sizeof(int16_t);
    void* data = std::malloc(bytes);
    if (!data) return nullptr;
    std::memcpy(data, pcm.data(), bytes);
    *outSize = static_cast<int>(bytes);
    *outFormat = channels == 1 ? kFormatMono16 : kFormatStereo16;
    *outFrequency = stream.rate();
    return data;
}

void* TSLoadWavePCMData(const std::string& path, int* outSize, int* outFormat, int* outFrequency)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    void* result = nullptr;
    unsigned char header[12];
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    if (std::fread(header, 1, 12, file) == 12 && std::memcmp(header, "RIFF", 4) == 0 &&
        std::memcmp(header + 8, "WAVE", 4) == 0) {
        unsigned char chunk[8];
        while (std::fread(chunk, 1, 8, file) == 8) {
            const uint32_t size = readLE32(chunk + 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                unsigned char fmt[40] = {};
                if (size < 16 || std::fread(fmt, 1, std::min<size_t>(size, sizeof fmt), file) !=
                                     std::min<size_t>(size, sizeof fmt))
                    break;
                if (size > sizeof fmt && std::fseek(file, static_cast<long>(size - sizeof fmt), SEEK_CUR) != 0) break;
                uint16_t tag = readLE16(fmt);
                // WAVE_FORMAT_EXTENSIBLE names its real format in the sub-format's first two bytes.
                if (tag == 0xFFFE && size >= 26) tag = readLE16(fmt + 24);
                channels = readLE16(fmt + 2);
                rate = readLE32(fmt + 4);
                bits = readLE16(fmt + 14);
                haveFormat = tag == 1 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) &&
                             rate > 0 && rate <= 1000000;
                if (!haveFormat) break;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!haveFormat || size == 0 || size > kMaxDecodedBytes) break;
                const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
                const size_t bytes = size - size % frameBytes;
                void* data = std::calloc(1, bytes ? bytes : 1);
                if (!data) break;
                if (bytes == 0 || std::fread(data, 1, bytes, file) != bytes) {
                    std::free(data);
                    break;
                }
                *outSize = static_cast<int>(bytes);
                *outFormat = kFormatMono8 + (bits == 16 ? 1 : 0) + (channels > 1 ? 2 : 0);
                *outFrequency = static_cast<int>(rate);
                result = data;
                break;
            } else if (std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
                break;
            }
        }
    }
    std::fclose(file);
    return result;
}

void* TSLoadPCMData(const std::string& path, int* outSize, int* outFormat, int* outFrequency)
{
    const std::string ext = extensionOf(path);
    if (ext.empty() || strcasecmp(ext.c_str(), "wav") == 0) return TSLoadWavePCMData(path, outSize, outFormat, outFrequency);
    return TSDecodePCMData(path, outSize, outFormat, outFrequency);
}

} // namespace TernSound
