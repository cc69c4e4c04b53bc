// Alpha blocks shared by the S3TC and ATC decoders (internal header).
//
//     uint8_t alpha[16];
//     tern::decodeExplicitAlpha(block, alpha);      // DXT3 / ATC explicit
//     tern::decodeInterpolatedAlpha(block, alpha);  // DXT5 / ATC interpolated
//
// Pixels are numbered y * 4 + x.
#pragma once

#include <cstdint>

namespace tern {

// Reads a little-endian 16-bit value.
inline uint32_t readLE16(const unsigned char* p) { return p[0] | (uint32_t(p[1]) << 8); }
// Reads a little-endian 32-bit value.
inline uint32_t readLE32(const unsigned char* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// 8 bytes of 4-bit alphas, lowest bits first; each is scaled by 17.
inline void decodeExplicitAlpha(const unsigned char* block, uint8_t alpha[16])
{
    for (int i = 0; i < 16; ++i) {
        unsigned nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
        alpha[i] = static_cast<uint8_t>(nibble * 17);
    }
}

// Two 8-bit endpoints and sixteen 3-bit indices into the eight derived alphas.
inline void decodeInterpolatedAlpha(const unsigned char* block, uint8_t alpha[16])
{
    const unsigned a0 = block[0];
    const unsigned a1 = block[1];
    unsigned values[8] = {a0, a1};
    if (a0 > a1) {
        for (unsigned i = 1; i < 7; ++i)
            values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (unsigned i = 1; i < 5; ++i)
            values[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        values[6] = 0;
        values[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<uint8_t>(values[(bits >> (3 * i)) & 7]);
}

} // namespace tern
