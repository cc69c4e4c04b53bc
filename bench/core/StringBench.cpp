// Throughput of base64 decoding and zlib/gzip inflation, the two decoders that
// sit in front of image loading.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <zlib.h>

#include "tern/base/Base64.h"
#include "tern/base/StringUtils.h"
#include "tern/base/ZipUtils.h"

namespace {

// Measures base64 decoding, inflation of zlib, gzip and TNZ data, and string formatting. The
// decoder inputs start as synthetic bytes made here, which base64Of() or compressed() then encodes
// before the timed loop, so only decoding is measured. Each decoder hands back a buffer that the
// loop frees, so allocation counts towards the time. Rates refer to the decoded size, not the
// encoded one.
std::string sampleBytes(size_t size)
{
    std::string data(size, '\0');
    uint32_t x = 1;
    for (size_t i = 0; i < size; ++i) {
        // The unsigned arithmetic wraps modulo 2^32 and the seed is fixed, so every run gets the
        // same bytes. The top bits supply noise of 0 to 3 on a base of 0 to 199, so the sum is at
        // most 202 and fits a byte; byte 6400 lies between 100 and 103.
        x = x * 1664525u + 1013904223u;
        // Image-like: long runs of similar bytes with some noise.
        data[i] = static_cast<char>((i / 64) % 200 + ((x >> 29) & 3));
    }
    return data;
}

std::string base64Of(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / 57);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Going through uint8_t stops a negative char from spreading its sign bits over the group.
        // A lone last byte 0xFF gives the group 0xFF0000, indices 63 and 48, and so "/w==".
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
        // The group starting at 54 is the nineteenth of its line, and 19 groups of 4 characters
        // make 76.
        if (i % 57 == 54) out += '\n'; // 76-character lines, as embedded files have them
    }
    return out;
}

std::string compressed(const std::string& data, int windowBits)
{
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the settings given to deflateInit2, so it comes after it. A buffer
    // of at least that size lets the single Z_FINISH call below compress everything.
    std::string out(deflateBound(&s, data.size()) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    // Trims the unused tail, using the count of bytes written while the stream state is still
    // alive.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Decoded bytes per second.
void BM_Base64Decode(benchmark::State& state)
{
    const std::string text = base64Of(sampleBytes(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        unsigned char* out = nullptr;
        int n = tern::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                   static_cast<unsigned int>(text.size()), &out);
        benchmark::DoNotOptimize(n);
        free(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64Decode)->Arg(4 << 10)->Arg(1 << 20);

// Inflated bytes per second, zlib (windowBits 15) and gzip (31) headers.
void BM_Inflate(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    const std::string packed = compressed(sampleBytes(size), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        unsigned char* out = nullptr;
        ssize_t n = tern::ZipUtils::inflateMemory(reinterpret_cast<const unsigned char*>(packed.data()),
                                                  static_cast<ssize_t>(packed.size()), &out);
        benchmark::DoNotOptimize(n);
        free(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
// The two 4 MiB runs differ only in their wrapper: zlib checks the data with Adler-32, gzip with
// CRC-32.
BENCHMARK(BM_Inflate)->Args({64 << 10, 15})->Args({4 << 20, 15})->Args({4 << 20, 31});

// TNZ containers inflate in one shot into a buffer of the header's size.
void BM_InflateTNZ(benchmark::State& state)
{
    const auto size = static_cast<uint32_t>(state.range(0));
    std::string file(16, '\0');
    file.replace(0, 4, "TNZ!");
    // Stores the size big-endian in the last four header bytes: 4 MiB is 0x00400000, giving 00 40
    // 00 00. The zlib stream then starts at offset 16.
    for (int i = 0; i < 4; ++i)
        file[12 + i] = static_cast<char>(size >> (24 - 8 * i));
    file += compressed(sampleBytes(size), 15);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        int n = tern::ZipUtils::inflateTNZBuffer(reinterpret_cast<const unsigned char*>(file.data()),
                                                 static_cast<ssize_t>(file.size()), &out);
        benchmark::DoNotOptimize(n);
        free(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_InflateTNZ)->Arg(4 << 20);

// Formatting a short log-style line.
void BM_Format(benchmark::State& state)
{
    for (auto _ : state) {
        // Yields "texture: 1024 x 512 (0.50)", covering string, integer and rounded float
        // conversions in one call.
        std::string s = tern::StringUtils::format("%s: %d x %d (%.2f)", "texture", 1024, 512, 0.5);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format);

} // namespace
