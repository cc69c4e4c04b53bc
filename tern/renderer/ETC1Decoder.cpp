// ETC1 decoding (individual and differential modes, flip bit).
#include "tern/renderer/ETC1Decoder.h"

#include <cstring>

namespace tern {

namespace {

// Each row is a small and a large brightness step. The table holds magnitudes only; decodeBlock
// takes the sign from the pixel index.
const int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

inline int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Repeating the top bits in the low ones makes the range reach both ends: 0xF becomes 255 and 0xA
// becomes 0xAA.
inline int extend4(uint32_t v) { return int((v << 4) | v); }
// 31 becomes 255, and 16 becomes 128 | 4 = 132.
inline int extend5(uint32_t v) { return int((v << 3) | (v >> 2)); }

// The two base colours of a block, each channel expanded to 8 bits.
void baseColours(uint32_t high, int base[2][3])
{
    if (high & 2) { // differential
        for (int c = 0; c < 3; ++c) {
            // Red, green and blue start at bits 27, 19 and 11, each followed by its 3-bit delta.
            const int shift = 27 - 8 * c;
            const int v1 = int((high >> shift) & 0x1F);
            int delta = int((high >> (shift - 3)) & 7);
            // The delta is a 3-bit two's complement number, so 7 means -1 and the range is -4 to
            // 3.
            if (delta >= 4) delta -= 8;
            const int v2 = (v1 + delta) & 0x1F;
            base[0][c] = extend5(uint32_t(v1));
            base[1][c] = extend5(uint32_t(v2));
        }
    } else { // individual
        for (int c = 0; c < 3; ++c) {
            // The first colour's nibbles sit at bits 28, 20 and 12, and the second's 4 bits below
            // each.
            const int shift = 28 - 8 * c;
            base[0][c] = extend4((high >> shift) & 0xF);
            base[1][c] = extend4((high >> (shift - 4)) & 0xF);
        }
    }
}

// Decodes one block into 16 RGB pixels (index y * 4 + x).
void decodeBlock(const uint8_t* in, uint8_t rgb[16][3])
{
    const uint32_t high = (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3];
    const uint32_t low = (uint32_t(in[4]) << 24) | (uint32_t(in[5]) << 16) | (uint32_t(in[6]) << 8) | in[7];
    int base[2][3];
    baseColours(high, base);
    const int table[2] = {int((high >> 5) & 7), int((high >> 2) & 7)};
    const bool flip = (high & 1) != 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Pixels are numbered down the columns, so x = 1, y = 2 is bit 6, while the output
            // index runs along rows.
            const int bit = x * 4 + y;
            // With the flip bit the halves are top and bottom, without it left and right; each has
            // its own base colour and modifier row.
            const int sub = flip ? (y >= 2) : (x >= 2);
            // The upper 16 bits give the sign and the lower 16 the size: with table row 0, indices
            // 0 to 3 mean +2, +8, -2 and -8.
            const int index = int(((low >> (bit + 16)) & 1) << 1 | ((low >> bit) & 1));
            const int magnitude = kModifiers[table[sub]][index & 1];
            const int delta = (index & 2) ? -magnitude : magnitude;
            for (int c = 0; c < 3; ++c)
                rgb[y * 4 + x][c] = uint8_t(clamp255(base[sub][c] + delta));
        }
    }
}

} // namespace

// Partial blocks count as whole ones: 5 x 5 pixels take 2 * 2 * 8 = 32 bytes.
uint32_t etc1GetEncodedDataSize(uint32_t width, uint32_t height) { return ((width + 3) / 4) * ((height + 3) / 4) * 8; }

int etc1DecodeImage(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                    uint32_t stride)
{
    if (pixelSize != 2 && pixelSize != 3) return -1;
    const uint32_t blocksWide = (width + 3) / 4;
    const uint32_t blocksHigh = (height + 3) / 4;
    uint8_t rgb[16][3];
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx, in += 8) {
            decodeBlock(in, rgb);
            // Edge blocks are decoded whole but copied only inside the image, so nothing is
            // written past a row or the last line. At width 5 the second block gives 1 column.
            const uint32_t xEnd = width - bx * 4 < 4 ? width - bx * 4 : 4;
            const uint32_t yEnd = height - by * 4 < 4 ? height - by * 4 : 4;
            for (uint32_t y = 0; y < yEnd; ++y) {
                uint8_t* q = out + (size_t(by) * 4 + y) * stride + size_t(bx) * 4 * pixelSize;
                for (uint32_t x = 0; x < xEnd; ++x) {
                    const uint8_t* p = rgb[y * 4 + x];
                    if (pixelSize == 3) {
                        q[0] = p[0];
                        q[1] = p[1];
                        q[2] = p[2];
                        q += 3;
                    } else {
                        // Colour (255, 128, 0) packs to 0xFC00 and is stored as 0x00, 0xFC.
                        const uint32_t v = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
                        q[0] = uint8_t(v);
                        q[1] = uint8_t(v >> 8);
                        q += 2;
                    }
                }
            }
        }
    }
    return 0;
}

namespace {
inline uint32_t readBE16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
} // namespace

bool etc1PkmIsValid(const uint8_t* header)
{
    if (memcmp(header, "PKM ", 4) != 0 || memcmp(header + 4, "10", 2) != 0) return false;
    const uint32_t format = readBE16(header + 6);
    // The >= tests come first because the unsigned differences would wrap. Padding of up to 3
    // pixels passes: width 5 with encoded width 8.
    const uint32_t encodedWidth = readBE16(header + 8);
    const uint32_t encodedHeight = readBE16(header + 10);
    const uint32_t width = readBE16(header + 12);
    const uint32_t height = readBE16(header + 14);
    return format == 0 && encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height &&
        encodedHeight - height < 4;
}

uint32_t etc1PkmGetWidth(const uint8_t* header) { return readBE16(header + 12); }

uint32_t etc1PkmGetHeight(const uint8_t* header) { return readBE16(header + 14); }

} // namespace tern
