// S3TC (DXT1, DXT3, DXT5) block decoder.
//
//     std::vector<unsigned char> rgba(width * height * 4, 0);
//     tern::s3tcDecode(blocks, rgba.data(), width, height, tern::S3TCDecodeFlag::DXT5);
//
// Whole 4 x 4 blocks only; pixels outside them are left as they are. The
// input must hold (width / 4) x (height / 4) blocks of 8 (DXT1) or 16 bytes.
#pragma once

#include <cstdint>

namespace tern {

enum class S3TCDecodeFlag : int {
    DXT1 = 1,
    DXT3 = 3,
    DXT5 = 5,
};

// Decodes into RGBA bytes (red first), rows top to bottom.
void s3tcDecode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag);

} // namespace tern
