// ZipUtils: zlib inflation and the gzip and TNZ container checks used when
// loading images.
//
//     unsigned char* out = nullptr;
//     ssize_t n = tern::ZipUtils::inflateMemory(bytes, size, &out); // zlib or gzip
//     if (out) { use(out, n); free(out); }
//
//     if (tern::ZipUtils::isTNZBuffer(bytes, size))
//         n = tern::ZipUtils::inflateTNZBuffer(bytes, size, &out); // -1 on failure
//
// TNZ layout (big-endian): "TNZ!" or "TNZp", u16 compression type (0 = zlib),
// u16 version, u32 reserved, u32 uncompressed length, then a zlib stream.
// Output buffers come from malloc and belong to the caller.
#pragma once

#include <sys/types.h>

namespace tern {

class ZipUtils {
public:
    ZipUtils() = delete;

    // Inflates a zlib or gzip stream (header detected) starting with a 256 KiB buffer.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
    // Inflates a zlib or gzip stream into a buffer that starts at hint bytes and
    // doubles as needed; returns the inflated length, or 0 with *out null on failure
    // (bad or truncated data, no memory).
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t hint);
    // As inflateMemory, but a stream that inflates to more than limit bytes
    // fails (0, *out null) once it passes the limit, or at once when its gzip
    // trailer already says so.
    static ssize_t inflateMemoryWithLimit(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                          ssize_t limit);
    // At least a TNZ header long and starting "TNZ!" or "TNZp".
    static bool isTNZBuffer(const unsigned char* buffer, ssize_t length);
    // At least two bytes long and starting 0x1F 0x8B.
    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    // Inflates a TNZ container; returns the uncompressed length with the data in
    // *out, or -1 with *out null. Scrambled ("TNZp") bodies are not supported.
    static int inflateTNZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out);

    // Default starting size of the inflate buffer.
    static constexpr ssize_t kDefaultInflateHint = 256 * 1024;
    // Size of a TNZ header.
    static constexpr ssize_t kTNZHeaderSize = 16;
};

} // namespace tern
