// PVRTC version 1 decompression (2 and 4 bits per pixel).
//
//     std::vector<unsigned char> rgba(width * height * 4);
//     tern::pvrtcDecompress(blocks, width, height, rgba.data(), false);  // 4 bpp
//
// Blocks are 4 x 4 (4 bpp) or 8 x 4 (2 bpp) pixels, 8 bytes each, stored in
// Morton order over a grid of at least 2 x 2 blocks; the input must hold
// pvrtcGetEncodedDataSize(width, height, twoBit) bytes.
#pragma once

#include <cstdint>

namespace tern {

// Bytes of PVRTC data that cover width x height pixels.
uint32_t pvrtcGetEncodedDataSize(uint32_t width, uint32_t height, bool twoBitMode);

// Decompresses into width x height RGBA pixels (red first), rows top to bottom.
void pvrtcDecompress(const uint8_t* compressed, uint32_t width, uint32_t height, uint8_t* rgba, bool twoBitMode);

} // namespace tern
