#include "tern/base/ZipUtils.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace tern {

namespace {

uint16_t readBE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

uint32_t readBE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
        static_cast<uint32_t>(p[3]);
}

// Inflates into a growing buffer; returns a zlib code and the buffer, its
// capacity and the inflated length through the out parameters.
// A stream that needs more than limit bytes fails with Z_BUF_ERROR.
int inflateGrowing(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength, ssize_t hint,
                   ssize_t limit = SSIZE_MAX)
{
    ssize_t capacity = hint > 0 ? hint : 1;
    if (capacity > limit) capacity = limit > 0 ? limit : 1;
    *out = static_cast<unsigned char*>(malloc(static_cast<size_t>(capacity)));
    if (!*out) return Z_MEM_ERROR;
    if (inLength < 0 || static_cast<uint64_t>(inLength) > UINT_MAX) return Z_DATA_ERROR;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(capacity);

    // 15 + 32: a zlib or a gzip header, recognised automatically.
    int err = inflateInit2(&stream, 15 + 32);
    if (err != Z_OK) return err;

    for (;;) {
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            *outLength = capacity - static_cast<ssize_t>(stream.avail_out);
            return inflateEnd(&stream);
        }
        if (err == Z_NEED_DICT || err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR) {
            inflateEnd(&stream);
            return err == Z_NEED_DICT ? Z_DATA_ERROR : err;
        }
        if (stream.avail_out > 0) {
            // Room was left, yet the stream has not ended: when zlib can make
            // no progress the input ran out (a truncated stream); growing the
            // buffer would never help.
            if (err == Z_BUF_ERROR) {
                inflateEnd(&stream);
                return Z_DATA_ERROR;
            }
            continue;
        }
        // Out of space: double the buffer (up to the limit) and go on at its old end.
        if (capacity >= limit) {
            inflateEnd(&stream);
            return Z_BUF_ERROR;
        }
        if (capacity > SSIZE_MAX / 2 || static_cast<uint64_t>(capacity) > UINT_MAX) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        const ssize_t grownCapacity = capacity * 2 < limit ? capacity * 2 : limit;
        auto* grown = static_cast<unsigned char*>(realloc(*out, static_cast<size_t>(grownCapacity)));
        if (!grown) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        *out = grown;
        stream.next_out = grown + capacity;
        stream.avail_out = static_cast<uInt>(grownCapacity - capacity);
        capacity = grownCapacity;
    }
}

} // namespace

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t hint)
{
    ssize_t outLength = 0;
    int err = inflateGrowing(in, inLength, out, &outLength, hint);
    if (err != Z_OK) {
        free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemoryWithLimit(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t limit)
{
    *out = nullptr;
    // A gzip stream ends with its length modulo 2^32: an honest one that is
    // too long is refused before anything is inflated.
    if (isGZipBuffer(in, inLength) && inLength >= 18) {
        const unsigned char* size = in + inLength - 4;
        const uint32_t declared = static_cast<uint32_t>(size[0]) | static_cast<uint32_t>(size[1]) << 8 |
            static_cast<uint32_t>(size[2]) << 16 | static_cast<uint32_t>(size[3]) << 24;
        if (static_cast<int64_t>(declared) > static_cast<int64_t>(limit)) return 0;
    }
    ssize_t outLength = 0;
    const ssize_t hint = kDefaultInflateHint < limit ? kDefaultInflateHint : limit;
    int err = inflateGrowing(in, inLength, out, &outLength, hint, limit);
    if (err != Z_OK) {
        free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

bool ZipUtils::isTNZBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer && length >= kTNZHeaderSize && (memcmp(buffer, "TNZ!", 4) == 0 || memcmp(buffer, "TNZp", 4) == 0);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

namespace {
// The largest expansion a zlib/deflate stream can achieve, rounded up.
constexpr uint64_t kMaxDeflateRatio = 1032;
} // namespace

int ZipUtils::inflateTNZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out)
{
    *out = nullptr;
    // The header is checked here too: callers need not have asked isTNZBuffer.
    if (!isTNZBuffer(buffer, length)) return -1;

    uint16_t compressionType = readBE16(buffer + 4);
    uint16_t version = readBE16(buffer + 6);
    if (memcmp(buffer, "TNZ!", 4) == 0) {
        if (version > 2 || compressionType != 0) return -1;
    } else {
        // Scrambled bodies need a key that nothing in the engine provides.
        return -1;
    }

    uint32_t expected = readBE32(buffer + 12);
    if (expected > static_cast<uint32_t>(INT_MAX)) return -1;
    // Deflate expands at most about 1032:1: a header promising more than the
    // body could ever give is a lie, and must not cost us a huge allocation.
    const uint64_t bodyLength = static_cast<uint64_t>(length - kTNZHeaderSize);
    if (expected > bodyLength * kMaxDeflateRatio + 64) return -1;

    auto* data = static_cast<unsigned char*>(malloc(expected > 0 ? expected : 1));
    if (!data) return -1;

    uLongf inflated = expected;
    int err = uncompress(data, &inflated, buffer + kTNZHeaderSize, static_cast<uLong>(length - kTNZHeaderSize));
    // A stream that inflates to fewer bytes than the header promises would
    // leave the tail of the buffer unset; one that needs more does not fit.
    if (err != Z_OK || inflated != expected) {
        free(data);
        return -1;
    }
    *out = data;
    return static_cast<int>(expected);
}

} // namespace tern
