// ETC1 block decoder and the PKM container header.
//
//     if (tern::etc1PkmIsValid(bytes)) {          // 16 header bytes
//         int w = tern::etc1PkmGetWidth(bytes), h = tern::etc1PkmGetHeight(bytes);
//         std::vector<unsigned char> rgb(w * h * 3);
//         tern::etc1DecodeImage(bytes + 16, rgb.data(), w, h, 3, w * 3);
//     }
//
// Blocks are 8 bytes, read big-endian, covering the image rounded up to
// multiples of 4; the input must hold etc1GetEncodedDataSize(w, h) bytes.
#pragma once

#include <cstdint>

namespace tern {

// Size of a PKM header.
constexpr int ETC_PKM_HEADER_SIZE = 16;

// Bytes of ETC1 blocks that cover width x height pixels.
uint32_t etc1GetEncodedDataSize(uint32_t width, uint32_t height);

// Decodes into pixelSize 3 (R, G, B bytes) or 2 (little-endian RGB565) pixels,
// rows stride bytes apart; 0 on success, -1 for another pixel size.
int etc1DecodeImage(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                    uint32_t stride);

// Whether 16 header bytes form a PKM header of ETC1 RGB without mipmaps.
bool etc1PkmIsValid(const uint8_t* header);
// The image width of a PKM header.
uint32_t etc1PkmGetWidth(const uint8_t* header);
// The image height of a PKM header.
uint32_t etc1PkmGetHeight(const uint8_t* header);

} // namespace tern
