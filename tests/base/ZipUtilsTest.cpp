/*
 * Round-trip and failure tests for the ZipUtils inflaters. The helpers build inputs in memory:
 * patterned data is packed by zlib itself, optionally put behind a 16-byte TNZ header, then
 * damaged by cutting or flipping bytes. Each result lands in a small owner that frees the buffer
 * the inflater handed out. The plain inflaters report failure as length 0 with a null buffer,
 * while the TNZ one returns -1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <zlib.h>

#include "tern/base/ZipUtils.h"

using tern::ZipUtils;

namespace {

using Bytes = std::string;

// Only a view into the string, so the string must outlive the use. A temporary passed inside a
// call expression lives until that call has returned.
const unsigned char* u8(const Bytes& b) { return reinterpret_cast<const unsigned char*>(b.data()); }

// Compresses with zlib; windowBits 15 gives a zlib header, 31 a gzip one,
// -15 a raw deflate stream without any header.
Bytes deflateWith(const Bytes& data, int windowBits)
{
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs an initialised stream, because the worst case depends on its settings.
    // With room for that worst case, a single deflate call can finish the stream.
    Bytes out(deflateBound(&s, data.size()) + 32, '\0');
    s.next_in = const_cast<Bytef*>(u8(data));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // Trims to the bytes really written, since the tests cut and patch streams by counting back
    // from their end.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes zlibOf(const Bytes& data) { return deflateWith(data, 15); }
Bytes gzipOf(const Bytes& data) { return deflateWith(data, 31); }

// Patterned data that compresses well but not to nothing.
Bytes sample(size_t size)
{
    Bytes data(size, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // The generator wraps modulo 2^32 and starts from a fixed seed, so every run gets the same
        // bytes. For i = 0 the top byte of x is 211, 211 & 7 is 3, and the first byte is 0 ^ 3 =
        // 3.
        data[i] = static_cast<char>((i % 251) ^ ((x >> 24) & 7));
    }
    return data;
}

// Owns the buffer an inflater hands out, which must therefore be null or come from malloc's
// family.
struct Inflated {
    ssize_t length;
    unsigned char* bytes;
    // The placeholder keeps a null buffer apart from a valid empty result, which gives an empty
    // string.
    Bytes text() const { return bytes ? Bytes(reinterpret_cast<char*>(bytes), length) : Bytes("<null>"); }
    ~Inflated() { free(bytes); }
};

Inflated inflateOf(const Bytes& in, ssize_t hint = ZipUtils::kDefaultInflateHint)
{
    Inflated r{0, nullptr};
    r.length = ZipUtils::inflateMemoryWithHint(u8(in), static_cast<ssize_t>(in.size()), &r.bytes, hint);
    return r;
}

// Builds a TNZ file: magic in bytes 0-3, type in 4-5, version in 6-7, zeros in 8-11, inflated
// length in 12-15, then the body. Numbers are big-endian, so a length of 70000 (0x00011170) is
// stored as 00 01 11 70.
Bytes tnz(const char magic[4], uint16_t type, uint16_t version, uint32_t length, const Bytes& body)
{
    Bytes header(16, '\0');
    memcpy(header.data(), magic, 4);
    header[4] = static_cast<char>(type >> 8);
    header[5] = static_cast<char>(type);
    header[6] = static_cast<char>(version >> 8);
    header[7] = static_cast<char>(version);
    for (int i = 0; i < 4; ++i)
        header[12 + i] = static_cast<char>(length >> (24 - 8 * i));
    return header + body;
}

} // namespace

// zlib and gzip streams are both recognised; the buffer grows from the hint.
TEST(ZipUtils, InflatesZlibAndGzip)
{
    const Bytes data = sample(600 * 1024);
    for (const Bytes& packed : {zlibOf(data), gzipOf(data)}) {
        Inflated r{0, nullptr};
        r.length = ZipUtils::inflateMemory(u8(packed), static_cast<ssize_t>(packed.size()), &r.bytes);
        EXPECT_EQ(r.length, 614400);
        EXPECT_TRUE(r.text() == data);
    }
    // The text is 19 bytes, so hints 0 and 1 force growth from almost nothing, and 1000 checks
    // that the length reported is the output's and not the buffer's.
    for (ssize_t hint : {ssize_t{0}, ssize_t{1}, ssize_t{1000}}) {
        Inflated r = inflateOf(zlibOf("hello, hello, hello"), hint);
        EXPECT_EQ(r.text(), "hello, hello, hello") << hint;
    }
    // An empty but valid stream also has length 0; only the non-null buffer tells it from a
    // failure.
    Inflated empty = inflateOf(gzipOf(""));
    EXPECT_EQ(empty.length, 0);
    EXPECT_NE(empty.bytes, nullptr);
}

// Broken input fails with 0 and no buffer, and a truncated stream must not
// keep the buffer growing.
TEST(ZipUtils, InflateFailures)
{
    const Bytes data = sample(300 * 1024);
    const Bytes packed = zlibOf(data);
    Bytes corrupt = packed;
    // Starting at byte 100 leaves the zlib header intact, so the error is met inside the deflate
    // data.
    for (size_t i = 100; i < 140; ++i)
        corrupt[i] = static_cast<char>(~corrupt[i]);
    Bytes badChecksum = packed;
    // The last byte belongs to the Adler-32 checksum. All the data decodes before the mismatch
    // shows, so a complete buffer has to be thrown away.
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);

    const std::pair<const char*, Bytes> cases[] = {
        {"truncated zlib", packed.substr(0, packed.size() / 2)},
        {"truncated gzip", gzipOf(data).substr(0, 200)},
        {"header only", packed.substr(0, 2)},
        {"missing checksum", packed.substr(0, packed.size() - 2)},
        {"corrupt body", corrupt},
        {"bad checksum", badChecksum},
        {"raw deflate", deflateWith(data, -15)},
        {"not compressed", "plain text, not a stream"},
        {"empty", ""},
    };
    for (const auto& [name, input] : cases) {
        // With 16 bytes to start from, streams that decode for a while must grow the buffer before
        // they fail, so the failure path also meets a reallocated buffer.
        for (ssize_t hint : {ssize_t{16}, ZipUtils::kDefaultInflateHint}) {
            Inflated r = inflateOf(input, hint);
            EXPECT_EQ(r.length, 0) << name;
            EXPECT_EQ(r.bytes, nullptr) << name;
        }
    }
}

TEST(ZipUtils, ContainerChecks)
{
    const Bytes header16 = tnz("TNZ!", 0, 0, 0, "");
    EXPECT_TRUE(ZipUtils::isTNZBuffer(u8(header16), 16));
    EXPECT_FALSE(ZipUtils::isTNZBuffer(u8(header16), 15));
    // The check accepts this magic as a container, although inflateTNZBuffer refuses such a file
    // in RejectsBadTNZ.
    EXPECT_TRUE(ZipUtils::isTNZBuffer(u8(tnz("TNZp", 0, 0, 0, "")), 16));
    EXPECT_FALSE(ZipUtils::isTNZBuffer(u8(tnz("TNZ?", 0, 0, 0, "")), 16));

    const Bytes gz = gzipOf("x");
    // Two bytes are enough to know gzip by its magic number, and one is too few.
    EXPECT_TRUE(ZipUtils::isGZipBuffer(u8(gz), 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(u8(gz), 1));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(u8(zlibOf("x")), 2));
}

TEST(ZipUtils, InflatesTNZ)
{
    const Bytes data = sample(70000);
    const Bytes body = zlibOf(data);
    for (uint16_t version : {0, 1, 2}) {
        Bytes file = tnz("TNZ!", 0, version, static_cast<uint32_t>(data.size()), body);
        Inflated r{0, nullptr};
        r.length = ZipUtils::inflateTNZBuffer(u8(file), static_cast<ssize_t>(file.size()), &r.bytes);
        EXPECT_EQ(r.length, 70000);
        EXPECT_TRUE(r.text() == data) << version;
    }

    // A body at deflate's best ratio still inflates: the size check allows it.
    const Bytes zeros(4 << 20, '\0');
    // Deflate shrinks data at most about 1032 times, so these 4194304 zeros still need roughly 4
    // KB.
    const Bytes packed = zlibOf(zeros);
    Inflated r{0, nullptr};
    const Bytes file = tnz("TNZ!", 0, 2, static_cast<uint32_t>(zeros.size()), packed);
    r.length = ZipUtils::inflateTNZBuffer(u8(file), static_cast<ssize_t>(file.size()), &r.bytes);
    EXPECT_EQ(r.length, 4 << 20);
}

// Bad headers, and headers whose length does not match the stream, give -1.
TEST(ZipUtils, RejectsBadTNZ)
{
    const Bytes data = sample(5000);
    const Bytes body = zlibOf(data);
    const uint32_t n = static_cast<uint32_t>(data.size());
    const Bytes good = tnz("TNZ!", 0, 0, n, body);

    // Each case changes one thing in a file that would otherwise inflate. 0x80000000 is one more
    // than INT_MAX, and 20 bytes of deflate data could give about 20 KB at best, far from the 1 GB
    // that 0x40000000 claims.
    const std::pair<const char*, Bytes> cases[] = {
        {"version 3", tnz("TNZ!", 0, 3, n, body)},
        {"compression type 1", tnz("TNZ!", 1, 0, n, body)},
        {"scrambled", tnz("TNZp", 0, 0, n, body)},
        {"wrong magic", tnz("TNZ?", 0, 0, n, body)},
        {"header promises more", tnz("TNZ!", 0, 0, n + 100, body)},
        {"header promises less", tnz("TNZ!", 0, 0, n - 1, body)},
        {"length above INT_MAX", tnz("TNZ!", 0, 0, 0x80000000u, body)},
        {"length no stream this short can give", tnz("TNZ!", 0, 0, 0x40000000u, body.substr(0, 20))},
        {"truncated stream", good.substr(0, good.size() - 10)},
        {"no stream", good.substr(0, 16)},
        {"short header", good.substr(0, 15)},
        {"gzip body", tnz("TNZ!", 0, 0, n, gzipOf(data))},
    };
    for (const auto& [name, file] : cases) {
        // Starts as a non-null marker that is never dereferenced, so the null check below proves
        // that the function cleared the pointer itself, even for a header too short to read.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateTNZBuffer(u8(file), static_cast<ssize_t>(file.size()), &out), -1) << name;
        EXPECT_EQ(out, nullptr) << name;
    }
}

// A limit stops a stream that inflates past it, whether its gzip trailer says
// so (refused before inflating) or lies about it (stopped at the limit).
TEST(ZipUtils, InflateStopsAtTheLimit)
{
    const Bytes data = sample(100 * 1024);
    Bytes lying = gzipOf(data);
    // A gzip stream ends with its uncompressed size in four little-endian bytes, so 10 is written
    // as 0A 00 00 00.
    const size_t isize = lying.size() - 4;
    lying[isize] = 10, lying[isize + 1] = lying[isize + 2] = lying[isize + 3] = 0; // "10 bytes"
    const std::pair<const char*, Bytes> cases[] = {
        {"gzip", gzipOf(data)}, {"zlib", zlibOf(data)}, {"lying gzip trailer", lying}};
    for (const auto& [name, packed] : cases) {
        // One limit is passed early in the stream; the other, 102399, is a single byte short of
        // the 102400 the data needs.
        for (ssize_t limit : {ssize_t{1000}, ssize_t{100 * 1024 - 1}}) {
            Inflated r{0, nullptr};
            r.length = ZipUtils::inflateMemoryWithLimit(u8(packed), ssize_t(packed.size()), &r.bytes, limit);
            EXPECT_EQ(r.length, 0) << name << " " << limit;
            EXPECT_EQ(r.bytes, nullptr) << name;
        }
    }
    // Exactly at the limit is fine.
    Inflated r{0, nullptr};
    const Bytes packed = gzipOf(data);
    r.length = ZipUtils::inflateMemoryWithLimit(u8(packed), ssize_t(packed.size()), &r.bytes, 100 * 1024);
    EXPECT_TRUE(r.text() == data);
}
