// Glyph bitmaps of every FreeType pixel mode as 8-bit coverage.
//
// FreeType hands out outline glyphs as 8-bit grey, but bitmap strikes keep
// their own form: 1-bit (BDF, PCF, .otb and the embedded sizes of many CJK
// fonts), 2- and 4-bit grey, or BGRA colour. The atlas pages hold one byte of
// coverage a pixel, so each of these is converted row by row, honouring the
// bitmap's pitch (padded rows, and rows stored bottom-up when it is negative).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace tern {

// Writes bitmap.width x bitmap.rows bytes of coverage (0 = empty, 255 = full)
// into out, top row first. Colour glyphs give their alpha. False for a mode
// without coverage (LCD, or unknown); out is then empty.
bool glyphCoverage(const FT_Bitmap& bitmap, std::vector<unsigned char>& out);

} // namespace tern
