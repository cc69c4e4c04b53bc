/*
 * Turns a font request into a text key and keeps one atlas per key in a single map shared by
 * TrueType, bitmap-font and char-map requests. The getFontAtlas functions build the key, pack
 * their arguments into a local struct and pass both to lookUp, which makes the font and its atlas
 * just when the key is new. The map owns one reference to an atlas it stores, and releaseFontAtlas
 * and purgeCachedData count on that when they compare the reference count with 1.
 */
#include "tern/text/FontAtlasCache.h"

#include <cstdio>
#include <unordered_map>

#include "tern/base/FileUtils.h"
#include "tern/renderer/Texture2D.h"
#include "tern/text/FontAtlas.h"
#include "tern/text/FontCharMap.h"
#include "tern/text/FontFNT.h"
#include "tern/text/FontFreeType.h"

namespace tern::FontAtlasCache {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlasMap()
{
    static std::unordered_map<std::string, FontAtlas*> map;
    return map;
}

// The cached atlas of the key, or the one the font makes (stored), or null.
FontAtlas* lookUp(const std::string& key, Font* (*makeFont)(const void*), const void* request)
{
    auto& map = atlasMap();
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    Font* font = makeFont(request);
    // A failed load stores nothing, so the next request with this key tries again.
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    // The reference from creating the atlas passes to the map without a retain, so a caller that
    // keeps the atlas must retain it.
    map[key] = atlas;
    return atlas;
}

std::string formatPrefix(const char* format, double a, double b)
{
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

} // namespace

FontAtlas* getFontAtlasTTF(const TTFConfig* config)
{
    if (!config) return nullptr;
    // An outline switches the distance field off, so such a request gets the same key as one that
    // did not ask for it.
    const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize <= 0;
    const std::string realFontFilename = FileUtils::getInstance()->getNewFilename(config->fontFilePath);
    char prefix[255];
    // Size 24 without an outline gives "df 24.00 0 " or "24.00 0 " before the file name, which
    // keeps the two renderings in separate atlases.
    if (useDistanceField)
        std::snprintf(prefix, sizeof(prefix), "df %.2f %d ", config->fontSize, config->outlineSize);
    else
        std::snprintf(prefix, sizeof(prefix), "%.2f %d ", config->fontSize, config->outlineSize);

    // Carries pointers to locals through lookUp's untyped argument. This works because lookUp
    // calls the lambda before it returns; the lambda captures nothing, as it must convert to a
    // plain function pointer.
    struct Request {
        const std::string* file;
        const TTFConfig* config;
        bool distanceField;
    } request{&realFontFilename, config, useDistanceField};
    return lookUp(
        std::string(prefix) + realFontFilename,
        [](const void* r) -> Font* {
            const auto* req = static_cast<const Request*>(r);
            return FontFreeType::create(*req->file, req->config->fontSize, req->config->glyphs,
                                        req->config->customGlyphs, req->distanceField, req->config->outlineSize);
        },
        &request);
}

FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    const std::string realFontFilename = FileUtils::getInstance()->getNewFilename(fontFileName);
    struct Request {
        const std::string* file;
        Vec2 offset;
    } request{&realFontFilename, imageOffset};
    // The offset is part of the key because it is added to the letters' U and V: one file at two
    // offsets needs two atlases.
    return lookUp(
        formatPrefix("%.2f %.2f ", imageOffset.x, imageOffset.y) + realFontFilename,
        [](const void* r) -> Font* {
            const auto* req = static_cast<const Request*>(r);
            return FontFNT::create(*req->file, req->offset);
        },
        &request);
}

FontAtlas* getFontAtlasCharMap(const std::string& plistFile)
{
    return lookUp(
        plistFile, [](const void* r) -> Font* { return FontCharMap::create(*static_cast<const std::string*>(r)); },
        &plistFile);
}

FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (!texture) return nullptr;
    char key[255];
    // Texture 7 with 16 x 24 cells from '0' gives "name:7_16_24_48".
    std::snprintf(key, sizeof(key), "name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    struct Request {
        Texture2D* texture;
        int w, h, first;
    } request{texture, itemWidth, itemHeight, startCharMap};
    return lookUp(
        key,
        [](const void* r) -> Font* {
            const auto* req = static_cast<const Request*>(r);
            return FontCharMap::create(req->texture, req->w, req->h, req->first);
        },
        &request);
}

FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    char prefix[255];
    std::snprintf(prefix, sizeof(prefix), "%d %d %d ", itemWidth, itemHeight, startCharMap);
    struct Request {
        const std::string* file;
        int w, h, first;
    } request{&charMapFile, itemWidth, itemHeight, startCharMap};
    return lookUp(
        std::string(prefix) + charMapFile,
        [](const void* r) -> Font* {
            const auto* req = static_cast<const Request*>(r);
            return FontCharMap::create(*req->file, req->w, req->h, req->first);
        },
        &request);
}

bool releaseFontAtlas(FontAtlas* atlas)
{
    if (!atlas) return false;
    auto& map = atlasMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second != atlas) continue;
        // At a count of 1 the release below destroys the atlas, so its entry goes first. At 2 the
        // entry stays and the next request for the key finds the atlas ready.
        if (atlas->getReferenceCount() == 1) map.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

void purgeCachedData()
{
    auto copy = atlasMap();
    // Emptied first: a label answering the purge event gives its atlas back
    // through releaseFontAtlas, which must not find the cache's entry again.
    atlasMap().clear();
    for (auto& entry : copy) {
        FontAtlas* atlas = entry.second;
        // Read before the release, which destroys an atlas at count 1; after that the pointer must
        // not be used.
        const unsigned int count = atlas->getReferenceCount();
        atlas->release();
        if (count != 1) atlas->purgeTexturesAtlas();
    }
}

size_t size() { return atlasMap().size(); }

} // namespace tern::FontAtlasCache
