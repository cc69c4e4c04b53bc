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

FontAtlas* getFontAtlasTTF(const TTFConfig* config);
FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
// Drops one reference; the entry goes when only the cache held the atlas.
bool releaseFontAtlas(FontAtlas* atlas);
// Drops the cache's references; atlases still held elsewhere are purged.
void purgeCachedData();
// Number of atlases held (for tests).
size_t size();

} // namespace FontAtlasCache

} // namespace tern
