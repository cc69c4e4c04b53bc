// FontAtlasCache: the process-wide store that shares one FontAtlas among all
// labels asking for the same font, size and style.
//
//     FontAtlas* atlas = tern::FontAtlasCache::getFontAtlasTTF(&config);  // owned by the cache
//     atlas->retain();                                                      // a label keeps it
//     ...
//     tern::FontAtlasCache::releaseFontAtlas(atlas);                        // and gives it back
//
// Main thread only.
#pragma once

#include <string>

#include "tern/math/Vec2.h"

namespace tern {

class FontAtlas;
class Texture2D;
struct TTFConfig;

namespace FontAtlasCache {

// The shared atlas of a TrueType file at the config's size, outline and
// distance field (made on first use); null for a null config or a font that
// does not load. Styles (bold, italics ...) are drawn by the label, not cached.
FontAtlas* getFontAtlasTTF(const TTFConfig* config);
// The shared atlas of a bitmap font file, its letters moved by imageOffset
// within the page image; null when the file does not load.
FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
// The shared atlas of a character map, from its property list, a texture
// already loaded (keyed by the GL name) or an image file, with cell size and
// first character; null when the image does not load.
FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
// Drops one reference; the entry goes when only the cache held the atlas.
// False for an atlas the cache does not hold.
bool releaseFontAtlas(FontAtlas* atlas);
// Drops the cache's references; atlases still held elsewhere are purged.
void purgeCachedData();
// Number of atlases held (for tests).
size_t size();

} // namespace FontAtlasCache

} // namespace tern
