// The statistics display's glyph strip, built into the program (a PNG file of
// 999 x 54 RGBA pixels: '.' to '~' in 12-pixel cells within the top 32 rows).
#pragma once

namespace tern {

extern const unsigned char kStatsImagePNG[];
extern const unsigned int kStatsImagePNGSize;

} // namespace tern
