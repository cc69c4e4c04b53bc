// The largest picture the decoders accept (internal header).
//
//     if (!tern::imageSizeAllowed(width, height)) return false;
//
// Sizes come from files that may be damaged or hostile; refusing absurd sizes
// before allocating keeps a bad header from asking for gigabytes.
#pragma once

#include <cstdint>

namespace tern {

// 16384 x 16384 pixels: the largest texture a GL driver here can hold.
constexpr uint64_t kMaxImagePixels = uint64_t(16384) * 16384;

// The most a gzip-wrapped image may unwrap to: 128 MiB, an uncompressed
// 4096 x 4096 RGBA picture with all its mipmaps and room to spare.
constexpr int64_t kMaxUnwrappedImageBytes = int64_t(128) << 20;

// Whether a width x height picture is positive and within the limit.
inline bool imageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) <= kMaxImagePixels;
}

} // namespace tern
