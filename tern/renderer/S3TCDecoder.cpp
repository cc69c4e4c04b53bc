// S3TC block decoding.
#include "tern/renderer/S3TCDecoder.h"

#include <cstddef>

#include "tern/renderer/BlockAlpha.h"

namespace tern {

namespace {

// Expands S3TC blocks into RGBA8 pixels, one block at a time, left to right and top to bottom.
// Each block is unpacked into local arrays of 16 colours and alphas, then copied to its place in
// an image with no padding between rows.
struct Colour {
    unsigned r, g, b, a;
};

Colour expand565(uint32_t c)
{
    unsigned r = (c >> 11) & 0x1F;
    unsigned g = (c >> 5) & 0x3F;
    unsigned b = c & 0x1F;
    // Green's top two bits refill its low ones: 63 becomes 252 | 3 = 255.
    return {r << 3, (g << 2) | (g >> 4), b << 3, 255};
}

// The 4 x 4 colour block: two 565 endpoints and 2-bit indices.
void decodeColourBlock(const uint8_t* block, bool dxt1, Colour out[16])
{
    const uint32_t raw0 = readLE16(block);
    const uint32_t raw1 = readLE16(block + 2);
    Colour c[4];
    c[0] = expand565(raw0);
    c[1] = expand565(raw1);
    // In DXT1 the order of the raw endpoints picks the palette: a first endpoint not above the
    // second gives three colours plus transparent black.
    if (dxt1 && raw0 <= raw1) {
        c[2] = {(c[0].r + c[1].r) >> 1, (c[0].g + c[1].g) >> 1, (c[0].b + c[1].b) >> 1, 255};
        c[3] = {0, 0, 0, 0};
    } else {
        // Multiplying by 21 and shifting by 6 approximates a third: 248 and 0 give 496 * 21 >> 6 =
        // 162.
        c[2] = {(2 * c[0].r + c[1].r) * 21 >> 6, (2 * c[0].g + c[1].g) * 21 >> 6, (2 * c[0].b + c[1].b) * 21 >> 6, 255};
        c[3] = {(c[0].r + 2 * c[1].r) * 21 >> 6, (c[0].g + 2 * c[1].g) * 21 >> 6, (c[0].b + 2 * c[1].b) * 21 >> 6, 255};
    }
    const uint32_t indices = readLE32(block + 4);
    for (int i = 0; i < 16; ++i)
        out[i] = c[(indices >> (2 * i)) & 3];
}

} // namespace

void s3tcDecode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag)
{
    const int blocksWide = pixelsWidth / 4;
    const int blocksHigh = pixelsHeight / 4;
    const bool dxt1 = decodeFlag == S3TCDecodeFlag::DXT1;
    const int blockBytes = dxt1 ? 8 : 16;
    const uint8_t* block = encodeData;
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
            // Stays unset for DXT1, which takes alpha from the palette instead.
            uint8_t alpha[16];
            Colour colours[16];
            if (decodeFlag == S3TCDecodeFlag::DXT3)
                decodeExplicitAlpha(block, alpha);
            else if (decodeFlag == S3TCDecodeFlag::DXT5)
                decodeInterpolatedAlpha(block, alpha);
            // DXT3 and DXT5 put eight alpha bytes before the colours.
            decodeColourBlock(dxt1 ? block : block + 8, dxt1, colours);
            for (int y = 0; y < 4; ++y) {
                // At width 8, row 2 of block (1, 1) starts at (6 * 8 + 4) * 4 = 208.
                uint8_t* row = decodeData + ((size_t(by) * 4 + y) * pixelsWidth + size_t(bx) * 4) * 4;
                for (int x = 0; x < 4; ++x) {
                    const Colour& c = colours[y * 4 + x];
                    row[x * 4 + 0] = static_cast<uint8_t>(c.r);
                    row[x * 4 + 1] = static_cast<uint8_t>(c.g);
                    row[x * 4 + 2] = static_cast<uint8_t>(c.b);
                    row[x * 4 + 3] = dxt1 ? static_cast<uint8_t>(c.a) : alpha[y * 4 + x];
                }
            }
        }
    }
}

} // namespace tern
