/*
 * Cuts a texture into equal cells and registers one letter definition per cell in a new atlas. The
 * create functions differ in where the texture and cell size come from, and createFontAtlas does
 * the cutting later. The font keeps the texture as a bare pointer without retaining it, so the
 * texture must stay alive until the atlas has taken it.
 */
#include "tern/text/FontCharMap.h"

#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Value.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"
#include "tern/text/FontAtlas.h"

namespace tern {

namespace {
Texture2D* loadTexture(const std::string& path)
{
    auto* cache = Director::getInstance()->getTextureCache();
    return cache ? cache->addImage(path) : nullptr;
}
} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    auto* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    const std::string directory = fullPath.substr(0, fullPath.rfind('/')) + "/";
    ValueMap dict = files->getValueMapFromFile(plistFile);
    // Looks a key up without inserting it; a missing one yields a default Value.
    auto text = [&](const char* key) {
        auto it = dict.find(key);
        return it == dict.end() ? Value() : it->second;
    };
    Texture2D* texture = loadTexture(directory + text("textureFilename").asString());
    if (!texture) return nullptr;
    auto* font =
        new FontCharMap(texture, text("itemWidth").asInt(), text("itemHeight").asInt(), text("firstChar").asInt());
    // Must be set before createFontAtlas runs, which then skips the division by the content scale.
    font->_itemSizeInPoints = true;
    font->autorelease();
    return font;
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    Texture2D* texture = loadTexture(charMapFile);
    if (!texture) return nullptr;
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    font->autorelease();
    return font;
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    font->autorelease();
    return font;
}

FontAtlas* FontCharMap::createFontAtlas()
{
    // Cells of no size cut nothing out of the image.
    if (!_texture || _itemWidth <= 0 || _itemHeight <= 0) return nullptr;
    auto* atlas = new FontAtlas(*this);
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    // Whole cells only: an image 100 pixels wide with 16-pixel cells has 6 columns, and the last 4
    // pixels are ignored.
    const int columns = _texture->getPixelsWide() / _itemWidth;
    const int rows = _texture->getPixelsHigh() / _itemHeight;
    const float scale = _itemSizeInPoints ? 1.0f : Director::getInstance()->getContentScaleFactor();
    FontLetterDefinition def;
    def.textureID = 0;
    def.validDefinition = true;
    // At content scale 2 a 32-pixel cell is 16 points wide and column 3 starts at U = 48. The
    // advance and line height keep the undivided cell size.
    def.width = static_cast<float>(_itemWidth) / scale;
    def.height = static_cast<float>(_itemHeight) / scale;
    def.xAdvance = _itemWidth;
    // Codes continue across rows: with 10 columns from 48, the first cell of the second row is 58.
    char32_t code = static_cast<char32_t>(_mapStartChar);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            def.U = static_cast<float>(_itemWidth * col) / scale;
            def.V = static_cast<float>(_itemHeight * row) / scale;
            atlas->addLetterDefinition(code++, def);
        }
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace tern
