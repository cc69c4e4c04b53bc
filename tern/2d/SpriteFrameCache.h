// SpriteFrameCache: loads sprite sheets (a property list of frames plus one
// texture) and hands their frames out by name or alias.
//
//     auto* cache = tern::SpriteFrameCache::getInstance();
//     cache->addSpriteFramesWithFile("demo/sheet.plist");
//     tern::SpriteFrame* frame = cache->getSpriteFrameByName("ball.png");
//     auto* sprite = tern::Sprite::createWithSpriteFrameName("ball.png");
//
// A sheet is loaded once per name; a frame name already cached keeps its first
// frame even when another sheet names it again. Frames live until the cache is
// cleared or destroyed.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "tern/2d/SpriteFrame.h"
#include "tern/base/Map.h"
#include "tern/base/Ref.h"
#include "tern/base/Value.h"

namespace tern {

class Texture2D;

class SpriteFrameCache : public Ref {
public:
    // The process-wide cache, created on first use.
    static SpriteFrameCache* getInstance();
    // Releases the cache (the Director's reset calls this).
    static void destroyInstance();

    SpriteFrameCache();
    ~SpriteFrameCache() override;

    // Sets up empty maps; true.
    bool init();

    // Loads the sheet's property list and texture (the texture named by its
    // metadata, else the sheet name with ".png"); nothing when already loaded or unreadable.
    void addSpriteFramesWithFile(const std::string& sheetName);
    // Loads the frames of a sheet dictionary onto the texture at the path.
    void addSpriteFramesWithDictionary(const ValueMap& dict, const std::string& texturePath,
                                       const std::string& sheetName);
    // Loads the frames of a sheet dictionary onto the texture.
    void addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture, const std::string& sheetName);

    // Whether the sheet was loaded completely.
    bool isSpriteFramesWithFileLoaded(const std::string& sheetName) const;

    // The frame of that name, else of the frame the alias stands for, else null.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    // Releases every frame and forgets the aliases and the loaded sheets.
    void removeSpriteFrames();

private:
    ValueMap _aliases;
    Map<std::string, SpriteFrame*> _spriteFrames;
    std::unordered_map<std::string, std::unordered_set<std::string>> _framesOfSheet;
    std::unordered_map<std::string, std::string> _sheetOfFrame;
    std::unordered_map<std::string, bool> _loadedSheets;
};

} // namespace tern
