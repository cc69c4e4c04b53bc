// FontCharMap: one image cut into a fixed grid of equally sized character
// cells, codes running row by row from a first character.
//
//     auto* font = tern::FontCharMap::create("digits.png", 16, 24, '0');
//     FontAtlas* atlas = font->createFontAtlas();
#pragma once

#include <string>

#include "tern/text/Font.h"

namespace tern {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a property list: "textureFilename", "itemWidth", "itemHeight", "firstChar".
    static FontCharMap* create(const std::string& plistFile);
    // From an image file (through the texture cache) or a loaded texture, with
    // the cell size in pixels and the code of the top-left cell. Autoreleased;
    // null when the image does not load.
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // Fixed-width cells: no kerning.
    int* getHorizontalKerningForTextUTF32(const std::u32string&, int&) const override { return nullptr; }
    // One page (the image) with a definition per cell, advance = cell width;
    // null for cells of no size.
    FontAtlas* createFontAtlas() override;

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight)
    {}

private:
    Texture2D* _texture;
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
    // The property-list form takes the item size in points as written.
    bool _itemSizeInPoints = false;
};

} // namespace tern
