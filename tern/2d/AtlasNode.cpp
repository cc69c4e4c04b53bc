/*
 * Draws a run of textured quads from a TextureAtlas that the node holds a reference to, and keeps
 * colour and blending in step with the texture's alpha format. A texture with premultiplied alpha
 * needs its colour scaled by the opacity, so a change of texture, opacity or colour passes through
 * setColor, which stores the plain colour and hands the scaled one to Node. Subclasses supply the
 * quads; draw only queues a command that refers to them.
 */
#include "tern/2d/AtlasNode.h"

#include <new>

#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"

namespace tern {

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() { safeRelease(_textureAtlas); }

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, ssize_t itemsToRender)
{
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    safeRelease(_textureAtlas);
    // The atlas must exist before the steps below, because updateBlendFunc and calculateMaxItems
    // reach the texture through it.
    _textureAtlas = new (std::nothrow) TextureAtlas();
    if (!_textureAtlas) return false;
    _textureAtlas->initWithTexture(texture, itemsToRender);

    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture));
    return true;
}

void AtlasNode::calculateMaxItems()
{
    Texture2D* texture = getTexture();
    if (!texture || _itemWidth <= 0 || _itemHeight <= 0) return;
    const Size s = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The cast drops a partial tile: a texture 250 wide with tiles 24 wide gives 10 per row. An
    // unusable texture or tile size returns earlier and keeps the previous counts.
    _itemsPerRow = static_cast<int>(s.width / static_cast<float>(_itemWidth));
    _itemsPerColumn = static_cast<int>(s.height / static_cast<float>(_itemHeight));
}

void AtlasNode::updateBlendFunc()
{
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

Texture2D* AtlasNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    // Retaining first keeps the atlas alive when the same one is set again. The blend function,
    // tile counts and number of quads stay as they were, so a caller changing to a different kind
    // of atlas has to update them.
    safeRetain(textureAtlas);
    safeRelease(_textureAtlas);
    _textureAtlas = textureAtlas;
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_textureAtlas || !_textureAtlas->getTexture()) return;
    // The command is a member and is filled again on each draw, so the node and its quads must
    // live until the renderer has processed it.
    _quadCommand.init(_globalZOrder, _textureAtlas->getTexture(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), _quadsToDraw, transform, flags);
    renderer->addCommand(&_quadCommand);
}

const Color3B& AtlasNode::getColor() const { return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor(); }

void AtlasNode::setColor(const Color3B& color)
{
    // The unscaled colour is kept so that repeated opacity changes don't darken it step by step.
    // At displayed opacity 128 a channel of 200 is passed on as 100, while getColor still answers
    // 200.
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        shown.r = static_cast<uint8_t>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    // The scaled colour depends on the opacity, so it is worked out again from the plain one,
    // after Node has taken the new value.
    if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value)
{
    // The colour is copied before the flag changes, because getColor chooses its source by that
    // flag.
    const Color3B old = getColor();
    _isOpacityModifyRGB = value;
    setColor(old);
}

} // namespace tern
