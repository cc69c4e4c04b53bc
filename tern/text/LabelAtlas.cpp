/*
 * Draws a byte string as one row of equal textured quads, each byte choosing a cell of a grid in
 * the texture. Initialisation sets up the quad store through AtlasNode and hands the text to
 * setString, which grows the store if needed and has updateAtlasValues write positions, texture
 * coordinates and colour. Later colour changes go through updateColor, which rewrites vertex
 * colours only. The string, the store's capacity and _quadsToDraw must stay in step, so new text
 * goes in through setString.
 */
#include "tern/text/LabelAtlas.h"

#include "tern/base/Director.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"
#include "tern/renderer/TextureCache.h"

namespace tern {

LabelAtlas* LabelAtlas::create()
{
    auto* label = new LabelAtlas();
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap)
{
    auto* label = new LabelAtlas();
    if (label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap)
{
    auto* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(charMapFile) : nullptr;
    // A failed image load stops here, before the texture overload runs, so create deletes the
    // label and returns null.
    return texture && initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<ssize_t>(string.size()))) return false;
    // Must be set before setString, which computes each cell relative to it.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

void LabelAtlas::updateAtlasValues()
{
    if (_itemsPerRow == 0 || !_textureAtlas || !_textureAtlas->getTexture()) return;
    const ssize_t n = static_cast<ssize_t>(_string.size());
    // Writing past the capacity would overrun the quad array; setString grows the store before it
    // calls this.
    if (n > _textureAtlas->getCapacity()) return;

    Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = _itemWidth * scale;
    const float itemHeightInPixels = _itemHeight * scale;
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < n; ++i) {
        // The subtraction wraps within one byte: with '.' (46) as first character, '6' (54) gives
        // cell 8, while a space (32) gives 242. At 5 cells per row, cell 8 is the fourth across
        // (row = 3) in the second line down (col = 1).
        const auto a = static_cast<unsigned char>(static_cast<unsigned char>(_string[i]) - _mapStartChar);
        const float row = static_cast<float>(a % _itemsPerRow);
        const float col = static_cast<float>(a / _itemsPerRow);
        const float left = row * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = col * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;
        const float x0 = static_cast<float>(i * _itemWidth);
        const float x1 = static_cast<float>((i + 1) * _itemWidth);
        const float h = static_cast<float>(_itemHeight);
        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = Tex2F(left, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.tr.texCoords = Tex2F(right, top);
        quad.br.texCoords = Tex2F(right, bottom);
        quad.tl.vertices = Vec3(x0, h, 0);
        quad.bl.vertices = Vec3(x0, 0, 0);
        quad.tr.vertices = Vec3(x1, h, 0);
        quad.br.vertices = Vec3(x1, 0, 0);
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
    }
    if (n > 0) {
        // The quad count is only raised here; after a shorter string it stays, and _quadsToDraw
        // carries the new length.
        const ssize_t missing = n - _textureAtlas->getTotalQuads();
        if (missing > 0) _textureAtlas->increaseTotalQuadsWith(missing);
    }
}

void LabelAtlas::setString(const std::string& label)
{
    const ssize_t len = static_cast<ssize_t>(label.size());
    // Growth has to come before updateAtlasValues, which leaves the quads untouched when the
    // string exceeds the capacity.
    if (_textureAtlas && len > _textureAtlas->getTotalQuads() && len > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(len);
    _string = label;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(len * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = len;
}

void LabelAtlas::updateColor()
{
    if (!_textureAtlas) return;
    Color4B color4(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        // Premultiplies in integer arithmetic: red 200 at opacity 128 becomes 100.
        color4.r = static_cast<uint8_t>(color4.r * _displayedOpacity / 255);
        color4.g = static_cast<uint8_t>(color4.g * _displayedOpacity / 255);
        color4.b = static_cast<uint8_t>(color4.b * _displayedOpacity / 255);
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    // The string may be shorter than the quads in the store, or longer if they could not be
    // written, so the smaller count bounds the loop.
    const ssize_t count = std::min<ssize_t>(static_cast<ssize_t>(_string.size()), _textureAtlas->getTotalQuads());
    for (ssize_t i = 0; i < count; ++i) {
        quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color4;
        _textureAtlas->updateQuad(&quads[i], i);
    }
}

std::string LabelAtlas::getDescription() const
{
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

} // namespace tern
