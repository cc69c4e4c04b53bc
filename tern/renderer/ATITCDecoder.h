// ATC (ATI texture compression) block decoder.
//
//     std::vector<unsigned char> rgba(width * height * 4, 0);
//     tern::atitcDecode(blocks, rgba.data(), width, height, tern::ATITCDecodeFlag::ATC_RGB);
//
// Whole 4 x 4 blocks only. Alpha blocks work as in DXT3 (explicit) and DXT5
// (interpolated). The colour endpoint's low five bits land in the first
// output byte, its top field in the third.
#pragma once

#include <cstdint>

namespace tern {

enum class ATITCDecodeFlag : int {
    ATC_RGB = 1,
    ATC_EXPLICIT_ALPHA = 3,
    ATC_INTERPOLATED_ALPHA = 5,
};

// Decodes into 4-byte pixels, rows top to bottom.
void atitcDecode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag);

} // namespace tern
