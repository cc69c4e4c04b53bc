// Sprites made from base64 text holding an image file (PNG, JPEG...).
//
//     tern::Sprite* icon = tern::utils::createSpriteFromBase64Cached(text, "/icon");
//     tern::Sprite* once = tern::utils::createSpriteFromBase64(text);   // uncached, pixel-exact sampling
//
#pragma once

#include <string>

namespace tern {

class Sprite;

namespace utils {

// A sprite of the texture cached under key, decoding the text into that texture
// first when none is cached; null when the image cannot be decoded.
Sprite* createSpriteFromBase64Cached(const std::string& base64String, const std::string& key);

// A sprite of a new, uncached texture with non-smoothed sampling; null when the
// image cannot be decoded.
Sprite* createSpriteFromBase64(const std::string& base64String);

} // namespace utils
} // namespace tern
