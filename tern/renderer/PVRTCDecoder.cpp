// PVRTC1 decompression: two low-resolution colour images, bilinearly
// upscaled, blended per pixel by the modulation data.
#include "tern/renderer/PVRTCDecoder.h"

#include <algorithm>
#include <vector>

namespace tern {

namespace {

struct Channels {
    int r, g, b, a;
};

struct Block {
    uint32_t modulation;
    uint32_t colour;
};

// Colour A: the lower half of the colour word (bit 0 is the block's mode
// flag); 5-5-4 opaque or 3-4-4-3 translucent.
Channels colourA(uint32_t word)
{
    const uint32_t c = word & 0xFFFF;
    if (c & 0x8000) {
        const int b = int((c >> 1) & 0xF);
        return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), (b << 1) | (b >> 3), 0xF};
    }
    const int r = int((c >> 8) & 0xF), g = int((c >> 4) & 0xF), b = int((c >> 1) & 0x7);
    return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 2) | (b >> 1), int((c >> 12) & 0x7) << 1};
}

// Colour B: the upper half; 5-5-5 opaque or 3-4-4-4 translucent.
Channels colourB(uint32_t word)
{
    const uint32_t c = word >> 16;
    if (c & 0x8000) return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), int(c & 0x1F), 0xF};
    const int r = int((c >> 8) & 0xF), g = int((c >> 4) & 0xF), b = int(c & 0xF);
    return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 1) | (b >> 3), int((c >> 12) & 0x7) << 1};
}

// Morton index of block (x, y) in a grid of sizeX x sizeY (powers of two
// or not): y takes the lower bit of each pair; the larger side's extra high
// bits follow.
uint32_t twiddle(uint32_t sizeX, uint32_t sizeY, uint32_t x, uint32_t y)
{
    const uint32_t minDim = std::min(sizeX, sizeY);
    uint32_t result = 0, srcBit = 1, dstBit = 1, shift = 0;
    while (srcBit < minDim) {
        if (y & srcBit) result |= dstBit;
        if (x & srcBit) result |= dstBit << 1;
        srcBit <<= 1;
        dstBit <<= 2;
        ++shift;
    }
    const uint32_t rest = (sizeX > sizeY ? x : y) >> shift;
    return result | (rest << (2 * shift));
}

// Sentinel modulation weight: half-way colour with alpha 0.
constexpr int kPunchThrough = -1;

// Per-pixel modulation weights (0..8) of one block laid out blockW x 4.
// Interpolated pixels of 2 bpp blocks are marked with their mode (negative
// codes below -1) and resolved once neighbours are known.
constexpr int kFromFour = -10, kFromHorizontal = -11, kFromVertical = -12;

void blockModulation(const Block& block, bool twoBit, int* out /* [4][8] stride 8 */)
{
    static const int kWeights[4] = {0, 3, 5, 8};
    uint32_t bits = block.modulation;
    const bool mode = (block.colour & 1) != 0;
    if (!twoBit) {
        for (int i = 0; i < 16; ++i) {
            const int v = int((bits >> (2 * i)) & 3);
            int w = kWeights[v];
            if (mode) w = v == 0 ? 0 : v == 1 ? 4 : v == 2 ? kPunchThrough : 8;
            out[(i / 4) * 8 + (i % 4)] = w;
        }
        return;
    }
    if (!mode) {
        for (int i = 0; i < 32; ++i)
            out[(i / 8) * 8 + (i % 8)] = ((bits >> i) & 1) ? 8 : 0;
        return;
    }
    // Checkerboard: stored pixels where (x + y) is even, two bits each; the
    // rest interpolate from neighbours. Bits 0 and 20 double as mode flags,
    // replaced by copies of the bits above them.
    int interpolation = kFromFour;
    if (bits & 1) {
        interpolation = (bits & (1u << 20)) ? kFromVertical : kFromHorizontal;
        if (bits & (1u << 21))
            bits |= 1u << 20;
        else
            bits &= ~(1u << 20);
    }
    if (bits & 2)
        bits |= 1;
    else
        bits &= ~1u;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (((x + y) & 1) == 0) {
                out[y * 8 + x] = kWeights[bits & 3];
                bits >>= 2;
            } else {
                out[y * 8 + x] = interpolation;
            }
        }
    }
}

} // namespace

uint32_t pvrtcGetEncodedDataSize(uint32_t width, uint32_t height, bool twoBitMode)
{
    const uint32_t blocksX = std::max<uint32_t>(2, width / (twoBitMode ? 8 : 4));
    const uint32_t blocksY = std::max<uint32_t>(2, height / 4);
    return blocksX * blocksY * 8;
}

void pvrtcDecompress(const uint8_t* compressed, uint32_t width, uint32_t height, uint8_t* rgba, bool twoBitMode)
{
    const int blockW = twoBitMode ? 8 : 4;
    const int blocksX = int(std::max<uint32_t>(2, width / uint32_t(blockW)));
    const int blocksY = int(std::max<uint32_t>(2, height / 4));
    const int gridW = blocksX * blockW;
    const int gridH = blocksY * 4;

    auto blockAt = [&](int bx, int by) {
        bx = (bx % blocksX + blocksX) % blocksX;
        by = (by % blocksY + blocksY) % blocksY;
        // Grids that are not powers of two (not valid PVRTC) could twiddle past
        // the data; keep every index inside it.
        const size_t index =
            twiddle(uint32_t(blocksX), uint32_t(blocksY), uint32_t(bx), uint32_t(by)) % (size_t(blocksX) * blocksY);
        const uint8_t* p = compressed + index * 8;
        Block b;
        b.modulation = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        b.colour = p[4] | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24);
        return b;
    };

    // Modulation weights for the whole grid, then 2 bpp interpolated pixels.
    std::vector<int> weights(size_t(gridW) * gridH);
    int local[32];
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            blockModulation(blockAt(bx, by), twoBitMode, local);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < blockW; ++x)
                    weights[size_t(by * 4 + y) * gridW + bx * blockW + x] = local[y * 8 + x];
        }
    }
    if (twoBitMode) {
        std::vector<int> resolved = weights;
        auto at = [&](int x, int y) {
            x = (x % gridW + gridW) % gridW;
            y = (y % gridH + gridH) % gridH;
            return weights[size_t(y) * gridW + x];
        };
        for (int y = 0; y < gridH; ++y) {
            for (int x = 0; x < gridW; ++x) {
                const int w = weights[size_t(y) * gridW + x];
                int value = w;
                if (w == kFromFour)
                    value = (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) / 4;
                else if (w == kFromHorizontal)
                    value = (at(x - 1, y) + at(x + 1, y) + 1) / 2;
                else if (w == kFromVertical)
                    value = (at(x, y - 1) + at(x, y + 1) + 1) / 2;
                resolved[size_t(y) * gridW + x] = value;
            }
        }
        weights.swap(resolved);
    }

    // Each 2 x 2 group of blocks colours the pixels between the four block
    // centres, weighting the corner colours bilinearly.
    const int scaleShift = twoBitMode ? 5 : 4; // log2(blockW * 4)
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const uint32_t colourWords[4] = {blockAt(bx, by).colour, blockAt(bx + 1, by).colour,
                                             blockAt(bx, by + 1).colour, blockAt(bx + 1, by + 1).colour};
            Channels a[4], b[4];
            for (int k = 0; k < 4; ++k) {
                a[k] = colourA(colourWords[k]);
                b[k] = colourB(colourWords[k]);
            }
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < blockW; ++i) {
                    const int px = (bx * blockW + blockW / 2 + i) % gridW;
                    const int py = (by * 4 + 2 + j) % gridH;
                    if (px >= int(width) || py >= int(height)) continue;
                    const int w00 = (blockW - i) * (4 - j), w10 = i * (4 - j);
                    const int w01 = (blockW - i) * j, w11 = i * j;
                    auto mix = [&](const Channels* c, int Channels::*field) {
                        return c[0].*field * w00 + c[1].*field * w10 + c[2].*field * w01 + c[3].*field * w11;
                    };
                    // Sums are the 5-bit (colour) and 4-bit (alpha) values scaled by
                    // 2^scaleShift; widen them to 8 bits by repeating the top bits.
                    auto to8 = [&](int s) { return (s >> (scaleShift - 3)) + (s >> (scaleShift + 2)); };
                    auto alpha8 = [&](int s) { return (s >> (scaleShift - 4)) + (s >> scaleShift); };
                    const int ca[4] = {to8(mix(a, &Channels::r)), to8(mix(a, &Channels::g)), to8(mix(a, &Channels::b)),
                                       alpha8(mix(a, &Channels::a))};
                    const int cb[4] = {to8(mix(b, &Channels::r)), to8(mix(b, &Channels::g)), to8(mix(b, &Channels::b)),
                                       alpha8(mix(b, &Channels::a))};
                    int weight = weights[size_t(py) * gridW + px];
                    const bool punch = weight == kPunchThrough;
                    if (punch) weight = 4;
                    uint8_t* out = rgba + (size_t(py) * width + px) * 4;
                    for (int c = 0; c < 4; ++c)
                        out[c] = uint8_t((ca[c] * (8 - weight) + cb[c] * weight) / 8);
                    if (punch) out[3] = 0;
                }
            }
        }
    }
}

} // namespace tern
