// Label: content updates, drawing, system-font sprites and letter sprites.
#include <cmath>

#include "tern/2d/Camera.h"
#include "tern/2d/DrawNode.h"
#include "tern/2d/SpriteBatchNode.h"
#include "tern/base/Director.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"
#include "tern/text/Label.h"

namespace tern {

// --- content ---

void Label::updateContent()
{
    // A pending system-font change first clears what the glyph path used. The batch nodes and the
    // reused letter go before the atlas is given back, and the test of _fontAtlas below then picks
    // how the text is built.
    if (_systemFontDirty) {
        if (_fontAtlas) {
            dropBatchNodes();
            if (_reusedLetter) _reusedLetter->release();
            _reusedLetter = nullptr;
            giveAtlasBack();
        }
        _systemFontDirty = false;
    }
    // Both sprites were retained when created, so they are released here before being rebuilt.
    // They stay null for atlas labels, which is how drawSelf knows to call draw instead.
    if (_textSprite) _textSprite->release();
    _textSprite = nullptr;
    if (_shadowNode) _shadowNode->release();
    _shadowNode = nullptr;

    bool updateFinished = true;
    if (_fontAtlas) {
        // setString keeps the UTF-32 text in step with the UTF-8 text (it
        // refuses invalid UTF-8), so it is not converted again here.
        computeHorizontalKernings(_utf32Text);
        // alignText can report that it did not finish; _contentDirty then stays set and the next
        // visit lays the text out again.
        updateFinished = alignText();
    } else {
        const auto fontDef = getFontDefinition();
        createSpriteForSystemFont(fontDef);
        if (_shadowEnabled) createShadowSpriteForSystemFont(fontDef);
    }

    if (_underlineNode) {
        _underlineNode->clear();
        if (_numberOfLines) {
            // The text height is shared equally among the lines. With 3 lines in a height of 90,
            // charHeight is 30, the stroke is 5 thick and the lines sit at y = 60, 30 and 0, or at
            // 75, 45 and 15 for strikethrough.
            const float charHeight = _textDesiredHeight / _numberOfLines;
            _underlineNode->setLineWidth(charHeight / 6);
            const Color4F color(_displayedColor, _displayedOpacity / 255.0f);
            for (int i = 0; i < _numberOfLines; ++i) {
                float y = (_numberOfLines - i - 1) * charHeight;
                if (_strikethroughEnabled) y += charHeight / 2;
                const float offsetX = i < static_cast<int>(_linesOffsetX.size()) ? _linesOffsetX[i] : 0.0f;
                const float width = i < static_cast<int>(_linesWidth.size()) ? _linesWidth[i] : 0.0f;
                _underlineNode->drawLine(Vec2(offsetX, y), Vec2(width + offsetX, y), color);
            }
        } else if (_textSprite) {
            // Without line data the whole text is one sprite, so a single line spans its full
            // width, in the sprite's displayed colour.
            const Size spriteSize = _textSprite->getContentSize();
            _underlineNode->setLineWidth(spriteSize.height / 6);
            const float y = _strikethroughEnabled ? spriteSize.height / 2 : 0.0f;
            _underlineNode->drawLine(
                Vec2(0, y), Vec2(spriteSize.width, y),
                Color4F(_textSprite->getDisplayedColor(), _textSprite->getDisplayedOpacity() / 255.0f));
        }
    }
    if (updateFinished) _contentDirty = false;
}

void Label::createSpriteForSystemFont(const FontDefinition& fontDef)
{
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new Texture2D();
    texture->initWithString(_utf8Text.c_str(), fontDef);
    _textSprite = Sprite::createWithTexture(texture);
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    // Drops the reference from new, leaving the texture to the sprite that uses it.
    texture->release();
    if (_blendFuncDirty) _textSprite->setBlendFunc(_blendFunc);
    // The sprite is not added as a child, so the label must hold its own reference, which
    // updateContent releases. For the same reason the camera mask, z order, colour and opacity are
    // passed on by hand.
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDef)
{
    // When there is no stroke and the shadow's colour and opacity equal the text's, a second
    // rendering would give the same picture, so the text's texture is shared. This relies on
    // createSpriteForSystemFont having run first.
    if (!fontDef._stroke._strokeEnabled && fontDef._fontFillColor == _shadowColor3B &&
        fontDef._fontAlpha == _shadowOpacity) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowDef = fontDef;
        shadowDef._fontFillColor = _shadowColor3B;
        shadowDef._fontAlpha = _shadowOpacity;
        // The stroke takes the shadow's colour too, otherwise an outlined text would cast a shadow
        // with an outline in its original colour.
        shadowDef._stroke._strokeColor = shadowDef._fontFillColor;
        shadowDef._stroke._strokeAlpha = shadowDef._fontAlpha;
        auto* texture = new Texture2D();
        texture->initWithString(_utf8Text.c_str(), shadowDef);
        _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode) return;
    if (_blendFuncDirty) _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ZERO);
    _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

// --- visiting and drawing ---

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A label with no text is still visited while it has children, since those may have something
    // to draw.
    if (!_visible || (_utf8Text.empty() && _children.empty())) return;
    // Runs before processParentFlags because new content can change the content size, and the
    // transform and flags should take that in.
    if (_systemFontDirty || _contentDirty) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    if (!_utf8Text.empty() && _shadowEnabled && (_shadowDirty || (flags & FLAGS_DIRTY_MASK))) {
        // Borrows the node's own transform code for the shadow: the position is moved by the
        // offset, the transform computed, and the position put back. At (100, 50) with offset (2,
        // -2) the shadow is computed at (102, 48). Flags are raised before, to force the
        // computation, and after, so that the shifted result is not reused for the text.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        raiseTransformFlags();
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        raiseTransformFlags();
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // The camera test applies to letters drawn by this label; text sprites and children are
    // visited regardless.
    if (_children.empty() && !_textSprite && !visibleByCamera) return;

    // No path returns between this push and the pop at the end; an early return added here would
    // leave the matrix stack unbalanced.
    _services->director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _services->director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    if (!_children.empty()) {
        // The split below depends on this order: children with a negative z order are visited
        // before the text, and the second loop carries on from the same index with the rest.
        sortAllChildren();
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child->getLocalZOrder() >= 0) break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        drawSelf(visibleByCamera, renderer, flags);
        for (; i < _children.size(); ++i)
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else {
        drawSelf(visibleByCamera, renderer, flags);
    }

    _services->director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Label::drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags)
{
    if (_textSprite) {
        // The shadow is visited first so that the text covers it.
        if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, flags);
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera && !_utf8Text.empty()) {
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_batchNodes.empty() || _lengthOfString <= 0) return;

    const Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera the label counts as visible. For the default camera the last
    // result is kept until the transform or the camera's view changes; for another camera it is
    // tested at each draw.
    if (!camera) {
        _insideBounds = true;
    } else if (camera == Camera::getDefaultCamera()) {
        if ((flags & FLAGS_TRANSFORM_DIRTY) || camera->isViewProjectionUpdated())
            _insideBounds = renderer->checkVisibility(transform, _contentSize);
    } else {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) return;

    // Bitmap and char-map letters go out as quad commands, one per page: their
    // program leaves the model-view to the renderer, which moves the quads.
    if (!_shadowEnabled && (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)) {
        // Letters that were moved write their quads first, before the commands are handed the quad
        // arrays.
        for (auto& letter : _letters)
            letter.second->updateTransform();
        // The first page uses _quadCommand, so three pages need two more. The renderer is given
        // pointers to these commands; holding each through unique_ptr keeps its address when the
        // vector grows.
        while (_pageQuadCommands.size() + 1 < _batchNodes.size())
            _pageQuadCommands.push_back(std::make_unique<QuadCommand>());
        for (size_t page = 0; page < _batchNodes.size(); ++page) {
            TextureAtlas* atlas = _batchNodes.at(page)->getTextureAtlas();
            if (page > 0 && atlas->getTotalQuads() == 0) continue;
            QuadCommand& command = page == 0 ? _quadCommand : *_pageQuadCommands[page - 1];
            command.init(_globalZOrder, atlas->getTexture(), getGLProgramState(), _blendFunc, atlas->getQuads(),
                         atlas->getTotalQuads(), transform, flags);
            renderer->addCommand(&command);
        }
    } else {
        _customCommand.init(_globalZOrder, transform, flags);
        // Kept in the label because the command is only queued here and the arguments do not
        // outlive the call.
        _drawTransform = transform;
        _drawFlags = flags;
        renderer->addCommand(&_customCommand);
    }
}

void Label::drawAllBatches()
{
    for (auto* batch : _batchNodes)
        batch->getTextureAtlas()->drawQuads();
}

void Label::updateLetterTransforms()
{
    for (auto& letter : _letters)
        letter.second->updateTransform();
}

void Label::onDraw(const Mat4& transform, bool)
{
    auto* state = getGLProgramState();
    if (!state) return;
    GLProgram* program = state->getGLProgram();
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The shadow pass comes first so the text is drawn over it. Bold is made from this same pass,
    // using the text colour so that the offset copy thickens the letters.
    if (_shadowEnabled) onDrawShadow(program, _boldEnabled ? _textColorF : _shadowColor4F);

    // Set after the shadow pass, which loads the same uniforms with _shadowTransform.
    program->setUniformsForBuiltins(transform);
    updateLetterTransforms();

    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
        case LabelEffect::OUTLINE:
            // An outline takes two passes over the same quads: effect type 1 with the outline
            // colour here, then type 0 with the text colour, drawn by the shared drawAllBatches at
            // the end. Glow needs one pass with both colours set.
            program->setUniformLocationWith1i(_uniformEffectType, 1);
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                              _effectColorF.a);
            drawAllBatches();
            program->setUniformLocationWith1i(_uniformEffectType, 0);
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        case LabelEffect::GLOW:
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                              _effectColorF.a);
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        case LabelEffect::NORMAL:
            program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                              _textColorF.a);
            break;
        default:
            break;
        }
    }
    drawAllBatches();
}

void Label::onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor)
{
    if (_currentLabelType == LabelType::TTF) {
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            // Outlined text uses effect type 2 for its shadow and reads the colour from the effect
            // uniform; onDraw sets the type again for its own passes.
            glProgram->setUniformLocationWith1i(_uniformEffectType, 2);
            glProgram->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                shadowColor.a);
        } else {
            glProgram->setUniformLocationWith4f(_uniformTextColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                shadowColor.a);
            // The glow takes the shadow colour as well, or the shadow would carry the text's glow.
            if (_currLabelEffect == LabelEffect::GLOW)
                glProgram->setUniformLocationWith4f(_uniformEffectColor, shadowColor.r, shadowColor.g, shadowColor.b,
                                                    shadowColor.a);
        }
        glProgram->setUniformsForBuiltins(_shadowTransform);
        updateLetterTransforms();
        drawAllBatches();
    } else {
        // Bitmap and character-map letters carry their colour in the quads, so the label is
        // recoloured for this pass and then restored. _realColor is saved because setColor takes
        // the node's own colour, not the displayed one.
        const Color3B oldColor = _realColor;
        const uint8_t oldOpacity = _displayedOpacity;
        // Combines both opacities: a shadow alpha of 0.5 on a label shown at 200 gives about 100.
        // It is set before setColor, and restored before the second one, because updateColor reads
        // it when filling the quads.
        _displayedOpacity = static_cast<uint8_t>(shadowColor.a * (oldOpacity / 255.0f) * 255);
        setColor(Color3B(static_cast<uint8_t>(shadowColor.r * 255), static_cast<uint8_t>(shadowColor.g * 255),
                         static_cast<uint8_t>(shadowColor.b * 255)));
        glProgram->setUniformsForBuiltins(_shadowTransform);
        updateLetterTransforms();
        drawAllBatches();
        _displayedOpacity = oldOpacity;
        setColor(oldColor);
    }
}

void Label::updateColor()
{
    // Tints the quads of each page alike. The separate text colour is not mixed in; for TrueType
    // labels onDraw passes it as a uniform.
    if (_batchNodes.empty()) return;
    Color4B color4(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        color4.r = static_cast<uint8_t>(color4.r * _displayedOpacity / 255);
        color4.g = static_cast<uint8_t>(color4.g * _displayedOpacity / 255);
        color4.b = static_cast<uint8_t>(color4.b * _displayedOpacity / 255);
    }
    for (auto* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) {
            quads[i].bl.colors = color4;
            quads[i].br.colors = color4;
            quads[i].tl.colors = color4;
            quads[i].tr.colors = color4;
        }
    }
}

// --- letter sprites ---

Sprite* Label::getLetter(int letterIndex)
{
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) return nullptr;
    // The layout must be current before the index is checked, since the letter records are filled
    // by it.
    if (_contentDirty) updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _lengthOfString) return nullptr;
    if (letterIndex >= static_cast<int>(_lettersInfo.size())) return nullptr;
    const LetterInfo& info = _lettersInfo[letterIndex];
    if (!info.valid || info.atlasIndex < 0) return nullptr;

    // Repeated calls return the same sprite, so changes made to a letter are kept.
    auto found = _letters.find(letterIndex);
    if (found != _letters.end()) return found->second;

    FontLetterDefinition def;
    _fontAtlas->getLetterDefinitionForChar(info.utf32Char, def);
    LabelLetter* letter = nullptr;
    // A glyph without area, such as a space, gets an empty sprite with no texture or atlas, but is
    // still added and remembered like the others.
    if (def.width <= 0.0f || def.height <= 0.0f) {
        letter = LabelLetter::create();
    } else {
        updateBMFontScale();
        Texture2D* texture = _fontAtlas->getTexture(def.textureID);
        letter = LabelLetter::createWithTexture(texture, Rect(def.U, def.V, def.width, def.height));
        // The letter shares the page's atlas and the quad index given at layout, so its updates
        // overwrite the quad the label already draws instead of adding one.
        if (def.textureID < static_cast<int>(_batchNodes.size()))
            letter->setTextureAtlas(_batchNodes.at(def.textureID)->getTextureAtlas());
        letter->setAtlasIndex(info.atlasIndex);
        // Layout stores the glyph's left and top edges, while the sprite is placed by its centre.
        // With x 10, width 20, scale 1 and line offset 5 the centre is at 25; with y 40, height 30
        // and vertical offset 2 it is at 27.
        const float px = info.positionX + def.width / 2 * _bmfontScale + _linesOffsetX[info.lineIndex];
        const float py = info.positionY - def.height / 2 * _bmfontScale + _letterOffsetY;
        letter->setPosition(px, py);
        letter->setOpacity(_realOpacity);
        updateLetterSpriteScale(letter);
    }
    addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* letter = new LabelLetter();
    if (texture && letter->initWithTexture(texture, rect, rotated)) {
        // Calls the base version on purpose: the sprite itself is hidden from normal drawing,
        // while _letterVisible stays true and its quad keeps its opacity.
        letter->Sprite::setVisible(false);
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

LabelLetter* LabelLetter::create()
{
    auto* letter = new LabelLetter();
    if (letter->init()) {
        letter->Sprite::setVisible(false);
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

void LabelLetter::setVisible(bool visible)
{
    // Only the letter's own flag changes; updateColor turns it into opacity in the shared quad.
    _letterVisible = visible;
    updateColor();
}

void LabelLetter::updateTransform()
{
    if (isDirty()) {
        // The label is the letter's parent and its quads are in label space, so the transform to
        // the parent is enough. A 20 x 30 letter with no offset, moved to (15, 12) unrotated, has
        // corners from (15, 12) to (35, 42).
        const Mat4& toBatch = getNodeToParentTransform();
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        const float* m = toBatch.m;
        const float z = _positionZ;
        auto corner = [&](float x, float y) {
            return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], z);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);
        // The index is checked against the current quad count because a new layout may leave fewer
        // quads than when the letter was made.
        if (_textureAtlas && _atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads())
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor()
{
    // Empty letters have no atlas, so there is no quad to colour.
    if (!_textureAtlas) return;
    // A hidden letter keeps its place in the atlas and gets opacity 0; with premultiplied colours
    // its red, green and blue become 0 too.
    const uint8_t opacity = _letterVisible ? _displayedOpacity : 0;
    Color4B color4(_displayedColor.r, _displayedColor.g, _displayedColor.b, opacity);
    if (_opacityModifyRGB) {
        color4.r = static_cast<uint8_t>(color4.r * opacity / 255);
        color4.g = static_cast<uint8_t>(color4.g * opacity / 255);
        color4.b = static_cast<uint8_t>(color4.b * opacity / 255);
    }
    _quad.bl.colors = color4;
    _quad.br.colors = color4;
    _quad.tl.colors = color4;
    _quad.tr.colors = color4;
    // If the index is out of range the colours remain in _quad and go out with a later
    // updateTransform that finds it valid.
    if (_atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads())
        _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

} // namespace tern
