#include "tern/text/GlyphCoverage.h"

#include <algorithm>
#include <cstdlib>

namespace tern {

bool glyphCoverage(const FT_Bitmap& bitmap, std::vector<unsigned char>& out)
{
    out.clear();
    const size_t width = bitmap.width;
    const size_t rows = bitmap.rows;
    if (width == 0 || rows == 0) return true;
    if (!bitmap.buffer) return false;

    const size_t stride = static_cast<size_t>(std::abs(bitmap.pitch));
    // A negative pitch stores the bottom row first in memory.
    auto row = [&](size_t y) -> const unsigned char* {
        return bitmap.buffer + (bitmap.pitch >= 0 ? y : rows - 1 - y) * stride;
    };

    // Bits per pixel of the packed grey modes (most significant bits first).
    int bits = 0;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        bits = 1;
        break;
    case FT_PIXEL_MODE_GRAY2:
        bits = 2;
        break;
    case FT_PIXEL_MODE_GRAY4:
        bits = 4;
        break;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_BGRA:
        break;
    default:
        return false;
    }
    // A row must fit in the pitch FreeType reports, or the bitmap is not what it claims.
    const size_t rowBytes = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA ? width * 4
        : bits                                                      ? (width * static_cast<size_t>(bits) + 7) / 8
                                                                    : width;
    if (stride < rowBytes) return false;

    out.resize(width * rows);
    for (size_t y = 0; y < rows; ++y) {
        const unsigned char* src = row(y);
        unsigned char* dst = &out[y * width];
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
            for (size_t x = 0; x < width; ++x)
                dst[x] = levels == 255u ? src[x] : static_cast<unsigned char>(std::min(255u, src[x] * 255u / levels));
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            for (size_t x = 0; x < width; ++x)
                dst[x] = src[x * 4 + 3];
        } else {
            const unsigned mask = (1u << bits) - 1u;
            const unsigned scale = 255u / mask;
            const size_t perByte = 8u / static_cast<size_t>(bits);
            for (size_t x = 0; x < width; ++x) {
                const unsigned shift = static_cast<unsigned>(8 - bits * static_cast<int>(x % perByte + 1));
                dst[x] = static_cast<unsigned char>(((src[x / perByte] >> shift) & mask) * scale);
            }
        }
    }
    return true;
}

} // namespace tern
