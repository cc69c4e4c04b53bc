// AtlasNode: a node that owns a TextureAtlas of equally sized tiles cut from
// one texture. Subclasses (the character-map label) fill the quads; the atlas
// node handles colour, opacity, blending and drawing with one quad command.
//
//     class Digits : public tern::AtlasNode { void updateAtlasValues() override; };
//     digits->initWithTexture(texture, 16, 24, 10);   // 16x24-pixel tiles, 10 quads
//     digits->getTextureAtlas()->updateQuad(&quad, 0);
//     digits->setQuadsToDraw(1);
//
#pragma once

#include <string>
#include <sys/types.h>

#include "tern/2d/Node.h"
#include "tern/2d/TextureProtocol.h"
#include "tern/renderer/QuadCommand.h"

namespace tern {

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    AtlasNode();
    ~AtlasNode() override;

    // Tiles of tileWidth x tileHeight pixels, room for itemsToRender quads.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, ssize_t itemsToRender);

    // Fills the quads; empty here.
    virtual void updateAtlasValues() {}
    // The atlas texture.
    Texture2D* getTexture() const override;
    // Replaces the atlas texture.
    void setTexture(Texture2D* texture) override;
    // Sets the blend function.
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    // The blend function.
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // The atlas.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Replaces the atlas (retained).
    void setTextureAtlas(TextureAtlas* textureAtlas);
    // The number of quads drawn.
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    // Sets the number of quads drawn.
    void setQuadsToDraw(ssize_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    // Computes the tiles per row and per column from the texture size.
    void calculateMaxItems();
    // Uses pixels rather than points for the next calculateMaxItems.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }
    // Tiles per row.
    int getItemsPerRow() const { return _itemsPerRow; }
    // Tiles per column.
    int getItemsPerColumn() const { return _itemsPerColumn; }

protected:
    void updateBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified;
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc;
    ssize_t _quadsToDraw = 0;
    int _uniformColor = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace tern
