// ATC block decoding.
#include "tern/renderer/ATITCDecoder.h"

#include <cstddef>

#include "tern/renderer/BlockAlpha.h"

namespace tern {

namespace {

// Held as int so that sums like 2 * 248 + 248 and negative differences survive until the final
// cast to a byte.
struct Colour {
    int low, green, top, alpha; // first, second and third output bytes, then alpha
};

// Repeats the top two bits at the bottom, so 63 becomes 255 and 32 becomes 130.
unsigned expand6(unsigned g) { return (g << 2) | (g >> 4); }

// Returns false for the 3-colour mode where index 0 is transparent.
bool decodeColourBlock(const uint8_t* block, Colour out[16])
{
    const uint32_t raw0 = readLE16(block);
    const uint32_t raw1 = readLE16(block + 2);
    // First endpoint: mode bit 15 and a 5-5-5 colour; green takes the bit below it too.
    const Colour c0 = {int((raw0 & 0x1F) << 3), int(expand6((raw0 >> 4) & 0x3F)), int(((raw0 >> 10) & 0x1F) << 3), 255};
    // Plain 5-6-5 with no mode bit. Five-bit fields are only shifted, so their largest value is
    // 248.
    const Colour c1 = {int((raw1 & 0x1F) << 3), int(expand6((raw1 >> 5) & 0x3F)), int(((raw1 >> 11) & 0x1F) << 3), 255};
    const bool modeBit = (raw0 & 0x8000) != 0;
    Colour c[4];
    if (!modeBit) {
        c[0] = c0;
        // 21 / 64 stands in for a third, rounded down: ends of 248 and 0 give 496 * 21 >> 6 = 162.
        c[1] = {(2 * c0.low + c1.low) * 21 >> 6, (2 * c0.green + c1.green) * 21 >> 6, (2 * c0.top + c1.top) * 21 >> 6,
                255};
        c[2] = {(c0.low + 2 * c1.low) * 21 >> 6, (c0.green + 2 * c1.green) * 21 >> 6, (c0.top + 2 * c1.top) * 21 >> 6,
                255};
        c[3] = c1;
    } else {
        // Takes a quarter of the second endpoint off the first and stops at 0: 200 and 80 give
        // 180, 10 and 248 give 0.
        auto sub = [](int a, int b) { return a - b / 4 < 0 ? 0 : a - b / 4; };
        c[0] = {0, 0, 0, 0};
        c[1] = {sub(c0.low, c1.low), sub(c0.green, c1.green), sub(c0.top, c1.top), 255};
        c[2] = c0;
        c[3] = c1;
    }
    // Two bits per pixel from the low end, row by row; pixel 5 uses bits 10 and 11.
    const uint32_t indices = readLE32(block + 4);
    for (int i = 0; i < 16; ++i)
        out[i] = c[(indices >> (2 * i)) & 3];
    return !modeBit;
}

} // namespace

void atitcDecode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag)
{
    // A width of 10 gives 2 blocks; columns 8 and 9 are left as they were.
    const int blocksWide = pixelsWidth / 4;
    const int blocksHigh = pixelsHeight / 4;
    const bool rgbOnly = decodeFlag == ATITCDecodeFlag::ATC_RGB;
    const int blockBytes = rgbOnly ? 8 : 16;
    const uint8_t* block = encodeData;
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
            uint8_t alpha[16];
            Colour colours[16];
            if (decodeFlag == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA)
                decodeExplicitAlpha(block, alpha);
            else if (decodeFlag == ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA)
                decodeInterpolatedAlpha(block, alpha);
            // With alpha, the 8 alpha bytes come first and the colour half follows.
            decodeColourBlock(rgbOnly ? block : block + 8, colours);
            for (int y = 0; y < 4; ++y) {
                // Width 8, block (1, 1) and y 2 give byte ((4 + 2) * 8 + 4) * 4 = 208. size_t
                // keeps large images from overflowing int.
                uint8_t* row = decodeData + ((size_t(by) * 4 + y) * pixelsWidth + size_t(bx) * 4) * 4;
                for (int x = 0; x < 4; ++x) {
                    const Colour& c = colours[y * 4 + x];
                    row[x * 4 + 0] = static_cast<uint8_t>(c.low);
                    row[x * 4 + 1] = static_cast<uint8_t>(c.green);
                    row[x * 4 + 2] = static_cast<uint8_t>(c.top);
                    row[x * 4 + 3] = rgbOnly ? static_cast<uint8_t>(c.alpha) : alpha[y * 4 + x];
                }
            }
        }
    }
}

} // namespace tern
