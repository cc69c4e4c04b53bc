/*
 * Loads sprite sheets and finds their frames by name or alias. Loading runs from sheet file to
 * dictionary, from there to a texture, and last to the frames, and callers may enter at the
 * dictionary stage with a texture path or a texture. A stage that fails returns silently and
 * leaves the sheet unmarked, so a later call can try again. The maps of frames, aliases, sheets
 * and loaded names describe the same content and must be cleared together.
 */
#include "tern/2d/SpriteFrameCache.h"

#include <new>

#include "tern/2d/SpriteSheet.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/NinePatchImageParser.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"

namespace tern {

namespace {

SpriteFrameCache* s_sharedCache = nullptr;

// Sheet "pixelFormat" names and the texture formats they select.
const std::unordered_map<std::string, Texture2D::PixelFormat>& pixelFormats()
{
    // Two spellings may select one format, as RGB5A1 and RGBA5551 do; a name not listed here
    // leaves the default format in use.
    static const std::unordered_map<std::string, Texture2D::PixelFormat> table = {
        {"RGBA8888", Texture2D::PixelFormat::RGBA8888}, {"RGBA4444", Texture2D::PixelFormat::RGBA4444},
        {"RGB5A1", Texture2D::PixelFormat::RGB5A1},     {"RGBA5551", Texture2D::PixelFormat::RGB5A1},
        {"RGB565", Texture2D::PixelFormat::RGB565},     {"A8", Texture2D::PixelFormat::A8},
        {"ALPHA", Texture2D::PixelFormat::A8},          {"I8", Texture2D::PixelFormat::I8},
        {"AI88", Texture2D::PixelFormat::AI88},         {"ALPHA_INTENSITY", Texture2D::PixelFormat::AI88},
        {"RGB888", Texture2D::PixelFormat::RGB888},
    };
    return table;
}

TextureCache* textureCache()
{
    Director* director = Director::getInstance();
    return director ? director->getTextureCache() : nullptr;
}

// Returns a reference, not a copy, because callers compare an iterator from one call with the end
// of another. A missing or non-map entry gives ValueMapNull.
const ValueMap& metadataOf(const ValueMap& dict)
{
    auto it = dict.find("metadata");
    return it != dict.end() && it->second.getType() == Value::Type::MAP ? it->second.asValueMap() : ValueMapNull;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!s_sharedCache) {
        s_sharedCache = new (std::nothrow) SpriteFrameCache();
        if (s_sharedCache) s_sharedCache->init();
    }
    return s_sharedCache;
}

// Also clears the pointer, so the next getInstance builds a new cache.
void SpriteFrameCache::destroyInstance() { safeReleaseNull(s_sharedCache); }

SpriteFrameCache::SpriteFrameCache() = default;

SpriteFrameCache::~SpriteFrameCache() = default;

bool SpriteFrameCache::init()
{
    // The reserve call works out its buckets from the load factor, so the factor is set first.
    _aliases.max_load_factor(1.0f);
    _aliases.reserve(20);
    _spriteFrames.reserve(20);
    _framesOfSheet.max_load_factor(1.0f);
    _sheetOfFrame.max_load_factor(1.0f);
    _loadedSheets.max_load_factor(1.0f);
    return true;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetName)
{
    // Sheets are recognised by the name as given, not by the resolved path.
    if (isSpriteFramesWithFileLoaded(sheetName)) return;
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(sheetName);
    if (fullPath.empty()) return;
    const ValueMap dict = files->getValueMapFromFile(fullPath);

    std::string texturePath;
    auto it = metadataOf(dict).find("textureFileName");
    if (it != metadataOf(dict).end()) texturePath = it->second.asString();
    if (!texturePath.empty()) {
        texturePath = files->fullPathFromRelativeFile(texturePath, sheetName);
    } else {
        // The sheet's own name with ".png"; a name without a dot just gains the suffix.
        texturePath = sheetName;
        // Only a dot after the last slash starts a suffix: "ui/icons.plist" gives "ui/icons.png",
        // while "ui.v2/icons" keeps its folder and becomes "ui.v2/icons.png".
        const size_t dot = texturePath.find_last_of('.');
        const size_t slash = texturePath.find_last_of('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) texturePath.erase(dot);
        texturePath += ".png";
    }
    addSpriteFramesWithDictionary(dict, texturePath, sheetName);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, const std::string& texturePath,
                                                     const std::string& sheetName)
{
    TextureCache* cache = textureCache();
    if (!cache) return;
    Texture2D* texture = nullptr;
    auto it = metadataOf(dict).find("pixelFormat");
    auto format = it != metadataOf(dict).end() ? pixelFormats().find(it->second.asString()) : pixelFormats().end();
    if (format != pixelFormats().end()) {
        // The default format is global, so it is changed only around this addImage and then
        // restored; otherwise later images would load in this sheet's format.
        const Texture2D::PixelFormat saved = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(format->second);
        texture = cache->addImage(texturePath);
        Texture2D::setDefaultAlphaPixelFormat(saved);
    } else {
        texture = cache->addImage(texturePath);
    }
    if (texture) addSpriteFramesWithDictionary(dict, texture, sheetName);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture,
                                                     const std::string& sheetName)
{
    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    SpriteSheet sheet;
    if (!sheet.initWithDictionary(dict, scale, sheetName)) return;

    TextureCache* cache = textureCache();
    const std::string textureFilePath = cache && texture ? cache->getTextureFilePath(texture) : std::string();
    // Opened for the first nine-patch frame and shared by the later ones, so a sheet without such
    // frames does not open its picture here.
    Image* image = nullptr;

    for (SpriteSheetFrame& entry : sheet.frames) {
        // The first frame under a name stays. A later duplicate is skipped whole, with its
        // aliases, and is not credited to this sheet.
        if (_spriteFrames.contains(entry.name)) continue;
        for (const std::string& alias : entry.aliases)
            _aliases[alias] = Value(entry.name);

        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, entry.rectInPixels, entry.rotated,
                                                            entry.offsetInPixels, entry.sourceSizeInPixels);
        if (!frame) continue;
        if (entry.hasPolygon) frame->setPolygonInfo(entry.polygon);
        if (entry.hasAnchor) frame->setAnchorPoint(entry.anchor);

        if (texture && NinePatchImageParser::isNinePatchImage(entry.name)) {
            if (!image) {
                image = new (std::nothrow) Image();
                // If the picture cannot be read, the frame is still added below, just without a
                // cap inset.
                if (image && !image->initWithImageFile(textureFilePath)) {
                    image->release();
                    image = nullptr;
                }
            }
            if (image) {
                NinePatchImageParser parser(image, entry.rectInPixels, entry.rotated);
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }

        _spriteFrames.insert(entry.name, frame);
        _framesOfSheet[sheetName].insert(entry.name);
        _sheetOfFrame[entry.name] = sheetName;
    }
    // Set even when each entry was a duplicate, so addSpriteFramesWithFile will not read the sheet
    // again.
    _loadedSheets[sheetName] = true;
    if (image) image->release();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& sheetName) const
{
    auto it = _loadedSheets.find(sheetName);
    return it != _loadedSheets.end() && it->second;
}

// A real frame name wins over an alias. An alias is followed one step only and gives null if its
// target is not cached. The frame is not retained for the caller.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name)
{
    auto it = _spriteFrames.find(name);
    if (it != _spriteFrames.end()) return it->second;
    auto alias = _aliases.find(name);
    if (alias == _aliases.end()) return nullptr;
    it = _spriteFrames.find(alias->second.asString());
    return it != _spriteFrames.end() ? it->second : nullptr;
}

void SpriteFrameCache::removeSpriteFrames()
{
    _spriteFrames.clear();
    _aliases.clear();
    _framesOfSheet.clear();
    _sheetOfFrame.clear();
    // The loaded marks must go too; otherwise addSpriteFramesWithFile would return early and the
    // cleared frames would not come back.
    _loadedSheets.clear();
}

} // namespace tern
