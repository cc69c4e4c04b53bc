/*
 * Draws a textured quad, a nine-slice or a polygon, either alone through _trianglesCommand or as
 * one quad in a SpriteBatchNode's atlas; _renderMode selects the path. Changes of rect, size and
 * flip run through updateStretchFactor() and updatePoly(), which rewrite _quad or the nine-slice
 * buffers, and updateColor() colours whatever vertices the command refers to. Alone, draw() culls
 * and queues the command. In a batch, transform setters mark the sprite dirty and
 * updateTransform() later writes its corners to the atlas. Less common state sits in
 * _spriteExtras, allocated on first use.
 */
#include "tern/2d/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tern/2d/Animation.h"
#include "tern/2d/AnimationCache.h"
#include "tern/2d/Camera.h"
#include "tern/2d/SpriteBatchNode.h"
#include "tern/2d/SpriteFrame.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"
#include "tern/renderer/TextureCache.h"

namespace tern {

// Cache key of the white texture that setTexture() substitutes for a null texture.
const char* const Sprite::WHITE_TEXTURE_KEY = "/tn_2x2_white_image";

namespace {

float contentScale()
{
    // Without a Director the factor is 1, so points and pixels coincide.
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

TextureCache* textureCache()
{
    Director* director = Director::getInstance();
    return director ? director->getTextureCache() : nullptr;
}

// NaN (from 0/0) becomes 0 and negatives clamp to 0.
float clampStretch(float v) { return std::isnan(v) || v < 0.0f ? 0.0f : v; }

// Shared two-step construction for the factories: init receives a fresh sprite, and the sprite is
// autoreleased only when init returns true. A failed allocation skips init, and deleting null does
// nothing.
template <typename Init> Sprite* makeSprite(Init&& init)
{
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

} // namespace

// --- Factories ---

Sprite* Sprite::create()
{
    return makeSprite([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename)
{
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) return nullptr;
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    // A null lookup result becomes a null sprite through the check in createWithSpriteFrame().
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

// Gives the command the quad's triangles from the start, so there is something to colour and draw
// before an initialiser has run.
Sprite::Sprite() { _trianglesCommand.setTriangles(PolygonInfo::quadTriangles(&_quad)); }

Sprite::~Sprite()
{
    // Must come before the delete, because the buffers are reached through _spriteExtras. The
    // batch node and atlas are not released here since setBatchNode() stores them without
    // retaining.
    freeSlice9Buffers();
    delete _spriteExtras;
    safeRelease(_spriteFrame);
    safeRelease(_texture);
}

// Allocates the extras on first use, even from a const method. Code that merely reads a setting
// should test _spriteExtras first, as getCenterRectNormalizedBottomLeft() does, and so avoid the
// allocation.
Sprite::SpriteExtras& Sprite::spriteExtras() const
{
    if (_spriteExtras == nullptr) {
        _spriteExtras = new SpriteExtras();
        // Until now the record was the quad's.
        _spriteExtras->polyInfo.setQuad(const_cast<V3F_C4B_T2F_Quad*>(&_quad));
    }
    return *_spriteExtras;
}

// Creates the extras if there are none, in which case the record describes the plain quad.
const PolygonInfo& Sprite::getPolygonInfo() const { return spriteExtras().polyInfo; }

// --- Initialisers ---

bool Sprite::init()
{
    // The null texture selects the white one in setTexture(), and the zero rect gives the sprite
    // no size until one is set.
    initWithTexture(nullptr, Rect::ZERO, false);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    Rect rect = Rect::ZERO;
    // With a null texture the rect stays zero.
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    const bool result = Node::init();
    if (result) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        // Provisional, like the blend function below: outside batch mode setTexture() calls
        // updateBlendFunc(), which sets both from the texture.
        _opacityModifyRGB = true;
        _flippedX = false;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        _quad = V3F_C4B_T2F_Quad{};
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;
        // The texture has to be in place before the rect, because setTextureCoords() divides by
        // its pixel size and does nothing without one.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        // Clears the atlas link and index, and puts the mode back to QUAD unless the sprite is a
        // nine-slice.
        setBatchNode(nullptr);
    }
    // setBatchNode(nullptr) has just cleared both flags, so they are raised again here; otherwise
    // a sprite put into a batch would not get its first quad written.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename)
{
    if (filename.empty()) return false;
    spriteExtras().fileName = filename;
    // 0 marks fileName as an image file; initWithSpriteFrameName() stores 1 for a sprite frame
    // name. Both fields are set before loading, so they remain even when the load fails.
    spriteExtras().fileType = 0;
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) return false;
    Rect rect = Rect::ZERO;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    if (filename.empty()) return false;
    spriteExtras().fileName = filename;
    spriteExtras().fileType = 0;
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    if (spriteFrameName.empty()) return false;
    spriteExtras().fileName = spriteFrameName;
    spriteExtras().fileType = 1;
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) return false;
    // Resets the sprite with the bare rect; setSpriteFrame() then adds the frame's offset,
    // untrimmed size, polygon, anchor and centre rect. In the other order the reset would
    // overwrite the anchor and size.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& info)
{
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(info.filename) : nullptr;
    if (!texture || !initWithTexture(texture)) return false;
    // Comes after initWithTexture(), whose updatePoly() call can point the record back at the quad
    // and whose setBatchNode(nullptr) call would replace the POLYGON mode set below.
    spriteExtras().polyInfo = info;
    polygonChanged();
    _renderMode = RenderMode::POLYGON;
    // The polygon's rect is in pixels and the content size in points: at a factor of 2, a 200 x
    // 100 rect gives a size of 100 x 50.
    const float s = contentScale();
    Node::setContentSize(Size(info.rect.size.width / s, info.rect.size.height / s));
    return true;
}

// --- Texture and rect ---

void Sprite::setTexture(const std::string& filename)
{
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    // A failed load passes null, which selects the white texture; the rect below then stays zero
    // and so does the sprite's size.
    setTexture(texture);
    // A whole texture has no trimmed border, so an offset left by an earlier sprite frame must not
    // shift it.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    Rect rect = Rect::ZERO;
    if (texture) rect.size = texture->getContentSize();
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture)
{
    // Done only when no state is set, so a program state chosen by the caller survives a change of
    // texture.
    if (!_glProgramState)
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture));

    if (!texture) {
        TextureCache* cache = textureCache();
        if (cache) {
            // Looked up first, so the white image is built once and then shared through the cache.
            texture = cache->getTextureForKey(WHITE_TEXTURE_KEY);
            if (!texture) {
                // Sixteen bytes make 2 x 2 pixels of four bytes each, all opaque white, so the
                // sprite shows its plain vertex colour.
                static const unsigned char white[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
                auto* image = new (std::nothrow) Image();
                if (image) {
                    if (image->initWithRawData(white, sizeof(white), 2, 2, 8, false))
                        texture = cache->addImage(image, WHITE_TEXTURE_KEY);
                    // Gives back the reference from new, whether or not the image could be turned
                    // into a texture.
                    image->release();
                }
            }
        }
    }

    // In a batch the atlas supplies the texture, so _texture and the blend function stay as they
    // are.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) return;

    if (_texture != texture) {
        safeRetain(texture);
        safeRelease(_texture);
        _texture = texture;
    }
    // Runs even when the texture is the same, so a blend function set by hand is replaced on each
    // call outside batch mode.
    updateBlendFunc();
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    _rectRotated = rotated;
    // Calls the Node version on purpose: the sprite's own setContentSize() would recompute the
    // stretch and vertices from the old rect and original size. Since both sizes are now equal, a
    // non-empty plain quad gets a stretch factor of 1.
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    updateStretchFactor();
    updatePoly();
}

void Sprite::setVertexRect(const Rect& rect)
{
    _rect = rect;
    // Read by updateBatchQuad(), which recomputes texture coordinates only when this is set.
    _texCoordsStale = true;
}

// Derives how far the drawn area is stretched from its original size. Modes other than QUAD and
// SLICE9 keep the last factor.
void Sprite::updateStretchFactor()
{
    const Size size = getContentSize();
    if (_renderMode == RenderMode::QUAD) {
        // An original width of 100 and a content width of 150 give 1.5. An empty sprite gives 0/0,
        // which clampStretch() turns into 0.
        _strechFactor = Vec2(clampStretch(size.width / _originalContentSize.width),
                             clampStretch(size.height / _originalContentSize.height));
    } else if (_renderMode == RenderMode::SLICE9) {
        const Size s = _rect.size;
        const Vec2 c = _spriteExtras->centerRectNormalized.origin;
        const Size w = _spriteExtras->centerRectNormalized.size;
        // Removes the trimmed margin, which does not stretch. The next lines also take off the
        // fixed borders, leaving the centre to absorb the rest: an untrimmed rect 100 wide with
        // centre x 0.25 and width 0.5, shown at 200, gives (200 - 25 - 25) / 50 = 3.
        const float adjustedW = size.width - (_originalContentSize.width - s.width);
        const float adjustedH = size.height - (_originalContentSize.height - s.height);
        const float x = (adjustedW - s.width * c.x - s.width * (1.0f - c.x - w.width)) / (s.width * w.width);
        const float y = (adjustedH - s.height * c.y - s.height * (1.0f - c.y - w.height)) / (s.height * w.height);
        // Content smaller than the two borders gives a negative factor, which becomes 0, so the
        // centre collapses.
        _strechFactor = Vec2(clampStretch(x), clampStretch(y));
    }
}

void Sprite::updatePoly()
{
    if (_renderMode == RenderMode::QUAD || _renderMode == RenderMode::QUAD_BATCHNODE) {
        setTextureCoords(_rect, &_quad);
        // The rect starts at zero because setVertexCoords() adds the trim offset itself.
        setVertexCoords(Rect(0.0f, 0.0f, _rect.size.width * _strechFactor.x, _rect.size.height * _strechFactor.y),
                        &_quad);
        // Without extras the command still has the quad's triangles from the constructor, so
        // nothing needs redirecting.
        if (_spriteExtras) {
            _spriteExtras->polyInfo.setQuad(&_quad);
            polygonChanged();
        }
        return;
    }
    // A polygon brings its own vertices, so there is nothing to derive from the rect.
    if (_renderMode != RenderMode::SLICE9) return;

    SpriteExtras& extras = *_spriteExtras;
    const float cx = extras.centerRectNormalized.origin.x;
    const float cy = extras.centerRectNormalized.origin.y;
    const float cw = extras.centerRectNormalized.size.width;
    const float ch = extras.centerRectNormalized.size.height;
    const float rx = _rect.origin.x;
    const float ry = _rect.origin.y;
    const float rw = _rect.size.width;
    const float rh = _rect.size.height;

    // Texture cells, in the texture's top-left-origin space.
    Rect texRects[9];
    // Column widths left, middle and right, then row heights bottom, centre and top. A 100 x 100
    // rect with centre (0.25, 0.25, 0.5, 0.5) gives 25, 50 and 25 both ways.
    const float L = cx * rw, M = cw * rw, R = (1.0f - cx - cw) * rw;
    const float B = cy * rh, C = ch * rh, T = (1.0f - cy - ch) * rh;
    const float colW[3] = {L, M, R};
    const float rowH[3] = {B, C, T};
    for (int i = 0; i < 9; ++i) {
        const int row = i / 3;
        const int col = i % 3;
        if (!_rectRotated) {
            const float x[3] = {rx, rx + L, rx + L + M};
            // Row 0 is the bottom of the sprite, but texture y grows downwards, so it starts
            // lowest in the texture: at ry + 75 in the 100 x 100 case.
            const float y[3] = {ry + T + C, ry + T, ry};
            texRects[i] = Rect(x[col], y[row], colW[col], rowH[row]);
        } else {
            // Texture x runs along the sprite's y axis, texture y along its x axis.
            const float x[3] = {rx, rx + B, rx + B + C};
            const float y[3] = {ry, ry + L, ry + L + M};
            // Position is picked with row and column exchanged, while width and height stay in
            // sprite terms because setTextureCoords() exchanges them for a rotated rect.
            texRects[i] = Rect(x[row], y[col], colW[col], rowH[row]);
        }
    }

    // Vertex cells, node space.
    const Size content = getContentSize();
    float leftBorder = cx * rw;
    float rightBorder = (1.0f - cx - cw) * rw;
    // Borders that do not fit share the space equally: two borders of 25 in a width of 30 become
    // 15 each, and for an untrimmed rect the centre width is 0 by the clamped factor.
    if (leftBorder + rightBorder > content.width) leftBorder = rightBorder = content.width / 2.0f;
    float bottomBorder = cy * rh;
    float topBorder = (1.0f - cy - ch) * rh;
    if (bottomBorder + topBorder > content.height) bottomBorder = topBorder = content.height / 2.0f;
    const float centreW = _strechFactor.x * rw * cw;
    const float centreH = _strechFactor.y * rh * ch;

    const float widths[3] = {leftBorder, centreW, rightBorder};
    const float heights[3] = {bottomBorder, centreH, topBorder};
    float colX[3];
    float rowY[3];
    if (_flippedX) {
        // Mirrored columns are placed from the other side. Widths of 25, 150 and 25 put column 0
        // at 175, column 1 at 25 and column 2 at 0.
        colX[0] = centreW + rightBorder;
        colX[1] = rightBorder;
        colX[2] = 0.0f;
    } else {
        colX[0] = 0.0f;
        colX[1] = leftBorder;
        colX[2] = leftBorder + centreW;
    }
    if (_flippedY) {
        rowY[0] = centreH + topBorder;
        rowY[1] = topBorder;
        rowY[2] = 0.0f;
    } else {
        rowY[0] = 0.0f;
        rowY[1] = bottomBorder;
        rowY[2] = bottomBorder + centreH;
    }

    // Copied from _quad so that the cells carry the current vertex colour; the two calls in the
    // loop write only texture coordinates and positions.
    V3F_C4B_T2F_Quad cell = _quad;
    for (int i = 0; i < 9; ++i) {
        const int row = i / 3;
        const int col = i % 3;
        setTextureCoords(texRects[i], &cell);
        setVertexCoords(Rect(colX[col], rowY[row], widths[col], heights[row]), &cell);
        // The sixteen vertices form a 4 x 4 grid, and the four corner cells together touch each of
        // them once, so the other five cells add no vertices.
        if (i != 0 && i != 2 && i != 6 && i != 8) continue;
        int target = i;
        // A flipped cell is stored in the slot where it now lies, for example cell 0 in slot 2
        // when flipped in x. The grid thus stays in spatial order and the index buffer never needs
        // to change for a flip.
        if (_flippedX) target = target == 0 ? 2 : target == 2 ? 0 : target == 6 ? 8 : 6;
        if (_flippedY) target = target == 0 ? 6 : target == 6 ? 0 : target == 2 ? 8 : 2;
        // Bottom-left vertex of the slot in the four-wide grid: slots 0, 2, 6 and 8 give 0, 2, 8
        // and 10 by integer division.
        const int base = target * 4 / 3;
        extras.trianglesVertex[base] = cell.bl;
        extras.trianglesVertex[base + 1] = cell.br;
        extras.trianglesVertex[base + 4] = cell.tl;
        extras.trianglesVertex[base + 5] = cell.tr;
    }

    TrianglesCommand::Triangles triangles;
    // The record refers to these buffers rather than owning them, which is why freeSlice9Buffers()
    // redirects it before freeing.
    triangles.verts = extras.trianglesVertex;
    triangles.indices = extras.trianglesIndex;
    triangles.vertCount = 16;
    // Nine cells of two triangles, six indices each.
    triangles.indexCount = 54;
    extras.polyInfo.setTriangles(triangles);
    polygonChanged();
}

void Sprite::setTextureCoords(const Rect& rect) { setTextureCoords(rect, &_quad); }

void Sprite::setTextureCoords(const Rect& rectInPoints, V3F_C4B_T2F_Quad* outQuad)
{
    Texture2D* texture =
        _renderMode == RenderMode::QUAD_BATCHNODE ? (_textureAtlas ? _textureAtlas->getTexture() : nullptr) : _texture;
    // Without a texture there is no size to divide by, so the old coordinates stay.
    if (!texture) return;
    const float s = contentScale();
    // Rects are kept in points, while the texture size below is in pixels.
    const Rect rect(rectInPoints.origin.x * s, rectInPoints.origin.y * s, rectInPoints.size.width * s,
                    rectInPoints.size.height * s);
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());

    float left = rect.origin.x / atlasWidth;
    // A rotated rect keeps the sprite's width and height but lies on its side in the texture. A 40
    // x 20 rect at the origin of a 100 x 100 texture, at scale 1, ends at right 0.2 and bottom
    // 0.4.
    float right = (rect.origin.x + (_rectRotated ? rect.size.height : rect.size.width)) / atlasWidth;
    float top = rect.origin.y / atlasHeight;
    float bottom = (rect.origin.y + (_rectRotated ? rect.size.width : rect.size.height)) / atlasHeight;

    if (_rectRotated) {
        // The sprite's y axis runs along texture x here, so a vertical flip exchanges left and
        // right, and a horizontal one top and bottom.
        if (_flippedY) std::swap(left, right);
        if (_flippedX) std::swap(top, bottom);
        outQuad->bl.texCoords = Tex2F(left, top);
        outQuad->br.texCoords = Tex2F(left, bottom);
        outQuad->tl.texCoords = Tex2F(right, top);
        outQuad->tr.texCoords = Tex2F(right, bottom);
    } else {
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        // The lower corners take the larger texture y, because texture rows count from the top.
        outQuad->bl.texCoords = Tex2F(left, bottom);
        outQuad->br.texCoords = Tex2F(right, bottom);
        outQuad->tl.texCoords = Tex2F(left, top);
        outQuad->tr.texCoords = Tex2F(right, top);
    }
}

void Sprite::setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad)
{
    // The frame's offset is measured from the centre, so a flip negates it. Below it becomes the
    // distance from the lower-left corner: an original size of 50 x 50, a rect of 40 x 30 and an
    // offset of (2, 0) give (7, 10), or (3, 10) when flipped in x.
    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relativeOffset.x = -relativeOffset.x;
    if (_flippedY) relativeOffset.y = -relativeOffset.y;
    _offsetPosition = Vec2(relativeOffset.x + (_originalContentSize.width - _rect.size.width) / 2.0f,
                           relativeOffset.y + (_originalContentSize.height - _rect.size.height) / 2.0f);

    // updateBatchQuad() builds the corners from _offsetPosition and the transform, so only the
    // offset is needed now.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        setDirty(true);
        return;
    }
    // A plain quad stretches as a whole, and its rect arrives already scaled, so the margin must
    // scale too. A nine-slice keeps its margin, matching updateStretchFactor().
    if (_renderMode == RenderMode::QUAD) {
        _offsetPosition.x *= _strechFactor.x;
        _offsetPosition.y *= _strechFactor.y;
    }
    const float x1 = _offsetPosition.x + rect.origin.x;
    const float y1 = _offsetPosition.y + rect.origin.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    outQuad->bl.vertices = Vec3(x1, y1, 0.0f);
    outQuad->br.vertices = Vec3(x2, y1, 0.0f);
    outQuad->tl.vertices = Vec3(x1, y2, 0.0f);
    outQuad->tr.vertices = Vec3(x2, y2, 0.0f);
}

// --- Nine-slice ---

void Sprite::allocSlice9Buffers()
{
    SpriteExtras& extras = spriteExtras();
    // Zeroed memory; updatePoly() fills in the vertices right after the switch to nine-slice.
    extras.trianglesVertex = static_cast<V3F_C4B_T2F*>(std::calloc(16, sizeof(V3F_C4B_T2F)));
    extras.trianglesIndex = static_cast<unsigned short*>(std::malloc(54 * sizeof(unsigned short)));
    for (int i = 0; i < 9; ++i) {
        // Bottom-left vertex of cell i in a grid four vertices wide, skipping one at each row end.
        // Cell 4 gives 5 and the triangles 9, 5, 10 and 6, 10, 5. Stretching and flipping rewrite
        // vertices only, so the indices are written once.
        const auto a = static_cast<unsigned short>(i + i / 3);
        unsigned short* out = extras.trianglesIndex + i * 6;
        out[0] = a + 4;
        out[1] = a;
        out[2] = a + 5;
        out[3] = a + 1;
        out[4] = a + 5;
        out[5] = a;
    }
}

void Sprite::freeSlice9Buffers()
{
    if (_spriteExtras == nullptr) return;
    SpriteExtras& extras = *_spriteExtras;
    // If the polygon record still refers to these buffers, it is put back on the quad before they
    // are freed, or the command would read freed memory.
    if (extras.polyInfo.triangles.verts == extras.trianglesVertex && extras.trianglesVertex) {
        extras.polyInfo.setQuad(&_quad);
        polygonChanged();
    }
    std::free(extras.trianglesVertex);
    std::free(extras.trianglesIndex);
    // Nulled so that a later call, such as the destructor's, frees nothing twice.
    extras.trianglesVertex = nullptr;
    extras.trianglesIndex = nullptr;
}

void Sprite::setCenterRectNormalized(const Rect& rectTopLeft)
{
    // Sprites in a batch and polygon sprites ignore a centre rect.
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9) return;
    // Callers measure y from the top, the stored rect from the bottom: y 0.2 with height 0.5 is
    // stored as 0.3.
    const Rect rect(rectTopLeft.origin.x, 1.0f - rectTopLeft.origin.y - rectTopLeft.size.height, rectTopLeft.size.width,
                    rectTopLeft.size.height);
    if (getCenterRectNormalizedBottomLeft().equals(rect)) return;
    spriteExtras().centerRectNormalized = rect;

    // A centre covering the whole rect leaves no borders, so the sprite returns to a plain quad
    // and gives up the buffers.
    if (rect.equals(Rect(0.0f, 0.0f, 1.0f, 1.0f))) {
        _renderMode = RenderMode::QUAD;
        freeSlice9Buffers();
    } else if (_renderMode != RenderMode::SLICE9) {
        _renderMode = RenderMode::SLICE9;
        // Allocated only on entering nine-slice mode; later changes of the centre rect reuse the
        // buffers.
        allocSlice9Buffers();
    }
    // The factor means something different in each mode, so it is recomputed before the vertices
    // that depend on it.
    updateStretchFactor();
    updatePoly();
    // The command may now refer to other vertices, which need the current colour.
    updateColor();
}

Rect Sprite::getCenterRectNormalizedBottomLeft() const
{
    return _spriteExtras ? _spriteExtras->centerRectNormalized : Rect(0.0f, 0.0f, 1.0f, 1.0f);
}

Rect Sprite::getCenterRectNormalized() const
{
    const Rect r = getCenterRectNormalizedBottomLeft();
    return Rect(r.origin.x, 1.0f - r.origin.y - r.size.height, r.size.width, r.size.height);
}

void Sprite::setCenterRect(const Rect& rectInPoints)
{
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9) return;
    // A sprite without a size has nothing to take fractions of.
    if (_originalContentSize.equals(Size::ZERO)) return;
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    // Fractions of the rect: (10, 10, 20, 20) in a 40 x 40 rect becomes (0.25, 0.25, 0.5, 0.5).
    setCenterRectNormalized(Rect(rectInPoints.origin.x / w, rectInPoints.origin.y / h, rectInPoints.size.width / w,
                                 rectInPoints.size.height / h));
}

Rect Sprite::getCenterRect() const
{
    Rect r = getCenterRectNormalized();
    r.origin.x *= _rect.size.width;
    r.size.width *= _rect.size.width;
    r.origin.y *= _rect.size.height;
    r.size.height *= _rect.size.height;
    return r;
}

// --- Frames ---

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    if (spriteFrameName.empty()) return;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (frame) setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame)
{
    // A null frame leaves the sprite as it is.
    if (!newFrame) return;
    // Setting the same frame again skips only the reference change; the steps below still apply
    // the frame afresh.
    if (_spriteFrame != newFrame) {
        newFrame->retain();
        safeRelease(_spriteFrame);
        _spriteFrame = newFrame;
    }
    // Stored before setTextureRect(), because setVertexCoords() reads it from there.
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();

    Texture2D* texture = newFrame->getTexture();
    // Skipped for an equal texture, which spares a blend function set by hand.
    if (texture != _texture) setTexture(texture);

    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());

    if (newFrame->hasPolygonInfo()) {
        // Placed after setTextureRect(), which can point the record at the quad again.
        spriteExtras().polyInfo = newFrame->getPolygonInfo();
        polygonChanged();
        _renderMode = RenderMode::POLYGON;
        // The flags did not change, so the setters would do nothing; the fresh polygon is mirrored
        // directly. The mode must already be POLYGON for flipX() and flipY() to take their vertex
        // branch.
        if (_flippedX) flipX();
        if (_flippedY) flipY();
        updateColor();
    }
    if (newFrame->hasAnchorPoint()) setAnchorPoint(newFrame->getAnchorPoint());
    // Comes last because setCenterRect() divides by the rect size set above; it has no effect on a
    // polygon frame.
    if (newFrame->hasCenterRect()) setCenterRect(newFrame->getCenterRect());
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (_spriteFrame) return _spriteFrame;
    // With no frame stored, a new one is built from the current state on each call and not kept.
    // Values go from points back to pixels.
    const float s = contentScale();
    return SpriteFrame::createWithTexture(
        _texture, Rect(_rect.origin.x * s, _rect.origin.y * s, _rect.size.width * s, _rect.size.height * s),
        _rectRotated, Vec2(_unflippedOffsetPositionFromCenter.x * s, _unflippedOffsetPositionFromCenter.y * s),
        Size(_originalContentSize.width * s, _originalContentSize.height * s));
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (!frame) return false;
    Texture2D* frameTexture = frame->getTexture();
    // Textures are compared by GL name, and a missing texture counts as 0.
    const GLuint frameName = frameTexture ? frameTexture->getName() : 0;
    const GLuint ownName = _texture ? _texture->getName() : 0;
    return frame->getRect().equals(_rect) && frameName == ownName &&
        frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    if (animationName.empty()) return;
    // An unknown animation or an index past its frames leaves the sprite as it is.
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation || frameIndex < 0 || frameIndex >= static_cast<ssize_t>(animation->getFrames().size())) return;
    setSpriteFrame(animation->getFrames().at(frameIndex)->getSpriteFrame());
}

// --- Flags, colour and blending ---

void Sprite::setFlippedX(bool flippedX)
{
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    flipX();
}

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    flipY();
}

void Sprite::flipX()
{
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        // A batched quad is rebuilt in updateBatchQuad(), so marking it is enough.
        _texCoordsStale = true;
        setDirty(true);
    } else if (_renderMode == RenderMode::POLYGON) {
        // Mirrors the vertices in place: at width 100, x 30 becomes 70 and a second call restores
        // 30. It must therefore run once per change of the flag.
        const float width = getContentSize().width;
        const TrianglesCommand::Triangles& triangles = _trianglesCommand.getTriangles();
        for (int i = 0; i < triangles.vertCount; ++i)
            triangles.verts[i].vertices.x = width - triangles.verts[i].vertices.x;
    } else {
        // Quads and nine-slices are recomputed from the rect, reading the new flag.
        updatePoly();
    }
}

void Sprite::flipY()
{
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        _texCoordsStale = true;
        setDirty(true);
    } else if (_renderMode == RenderMode::POLYGON) {
        // In-place mirroring as in flipX(), so two calls cancel out.
        const float height = getContentSize().height;
        const TrianglesCommand::Triangles& triangles = _trianglesCommand.getTriangles();
        for (int i = 0; i < triangles.vertCount; ++i)
            triangles.verts[i].vertices.y = height - triangles.verts[i].vertices.y;
    } else {
        updatePoly();
    }
}

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    // The stored vertex colours depend on the flag, so they are written again.
    updateColor();
}

void Sprite::updateColor()
{
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Scales the colour by the opacity and drops the fraction: red 200 at opacity 128 becomes 100.
    if (_opacityModifyRGB) {
        const float opacity = static_cast<float>(_displayedOpacity);
        color.r = static_cast<uint8_t>(static_cast<float>(color.r) * opacity / 255.0f);
        color.g = static_cast<uint8_t>(static_cast<float>(color.g) * opacity / 255.0f);
        color.b = static_cast<uint8_t>(static_cast<float>(color.b) * opacity / 255.0f);
    }
    const TrianglesCommand::Triangles& triangles = _trianglesCommand.getTriangles();
    for (int i = 0; i < triangles.vertCount; ++i)
        triangles.verts[i].colors = color;
    // Written as well because the command may refer to nine-slice or polygon vertices, while _quad
    // is what the batch uploads and what updatePoly() copies for its cells.
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;

    if (_batchNode) {
        // An index of -1 means no atlas slot yet, so the colour waits for updateTransform();
        // otherwise the quad goes to the atlas at once.
        if (_atlasIndex == -1)
            setDirty(true);
        else if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
    }
}

void Sprite::updateBlendFunc()
{
    // The blend function and the colour rule change as a pair: premultiplied pixels need a vertex
    // colour that is scaled by opacity too, or fading would look too bright.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

std::string Sprite::getDescription() const
{
    GLuint name = 0;
    if (_batchNode && _textureAtlas && _textureAtlas->getTexture())
        name = _textureAtlas->getTexture()->getName();
    else if (_texture)
        name = _texture->getName();
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", _tag, static_cast<int>(name));
}

// --- Transform setters ---

void Sprite::setDirtyAfterTransformChange()
{
    // A sprite already marked has passed the mark on to its sprite children, so a run of setters
    // walks the subtree once.
    if (_recursiveDirty) return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty()) setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool value)
{
    // The value applies to this sprite only. Sprite children are marked true whatever it is, and
    // children of other types are passed over.
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
}

// This setter and those down to setRotationSkewY() store the value through Node and then mark the
// sprite, because a batched quad has the transform worked into its corners.
void Sprite::setScaleX(float scaleX)
{
    Node::setScaleX(scaleX);
    setDirtyAfterTransformChange();
}

void Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(scaleY);
    setDirtyAfterTransformChange();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    setDirtyAfterTransformChange();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    setDirtyAfterTransformChange();
}

void Sprite::setPosition(const Vec2& position)
{
    Node::setPosition(position);
    setDirtyAfterTransformChange();
}

void Sprite::setPosition(float x, float y)
{
    Node::setPosition(x, y);
    setDirtyAfterTransformChange();
}

void Sprite::setPositionZ(float positionZ)
{
    Node::setPositionZ(positionZ);
    setDirtyAfterTransformChange();
}

void Sprite::setSkewX(float sx)
{
    Node::setSkewX(sx);
    setDirtyAfterTransformChange();
}

void Sprite::setSkewY(float sy)
{
    Node::setSkewY(sy);
    setDirtyAfterTransformChange();
}

void Sprite::setAnchorPoint(const Vec2& anchor)
{
    Node::setAnchorPoint(anchor);
    setDirtyAfterTransformChange();
}

void Sprite::setVisible(bool visible)
{
    Node::setVisible(visible);
    // Visibility matters to the batch as well: a hidden sprite has its quad collapsed in
    // updateBatchQuad().
    setDirtyAfterTransformChange();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    setDirtyAfterTransformChange();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    setDirtyAfterTransformChange();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    setDirtyAfterTransformChange();
}

void Sprite::setIgnoreAnchorPointForPosition(bool value) { Node::setIgnoreAnchorPointForPosition(value); }

void Sprite::setContentSize(const Size& size)
{
    // _originalContentSize is left alone, so the new size shows up as a stretch factor, which
    // updatePoly() then applies.
    Node::setContentSize(size);
    updateStretchFactor();
    updatePoly();
}

// --- Children ---

void Sprite::addChild(Node* child, int zOrder, int tag)
{
    // Checked before the batch step so that a refused child never reaches the atlas.
    if (!canAddChild(child)) return;
    if (_batchNode) {
        // Only sprites can take a place in the batch; other nodes become ordinary children.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            _batchNode->appendChild(sprite);
            if (!_reorderChildDirty) setReorderChildDirtyRecursively();
        }
    }
    Node::addChild(child, zOrder, tag);
}

void Sprite::addChild(Node* child, int zOrder, const std::string& name)
{
    if (!canAddChild(child)) return;
    if (_batchNode) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            _batchNode->appendChild(sprite);
            if (!_reorderChildDirty) setReorderChildDirtyRecursively();
        }
    }
    Node::addChild(child, zOrder, name);
}

void Sprite::reorderChild(Node* child, int zOrder)
{
    if (!child) return;
    if (_batchNode && !_reorderChildDirty) {
        // Marks the sprites up to the batch node, so that sorting from above reaches this level
        // again.
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    // The atlas slot is given up while the child is still linked into the tree.
    if (_batchNode)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_batchNode)
        for (Node* child : _children)
            if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::setReorderChildDirtyRecursively()
{
    // Ancestors already marked return here, so the recursion inside the loop repeats no work. The
    // climb ends below the batch node.
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    Node* node = _parent;
    while (node && node != _batchNode) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setReorderChildDirtyRecursively();
        node = node->getParent();
    }
}

void Sprite::sortAllChildren()
{
    if (!_reorderChildDirty) return;
    std::stable_sort(_children.begin(), _children.end(),
                     [](const Node* a, const Node* b) { return a->getSortKey() < b->getSortKey(); });
    // Sorting goes down through the whole subtree in a batch, instead of waiting for each child's
    // own visit.
    if (_batchNode)
        for (Node* child : _children)
            child->sortAllChildren();
    _reorderChildDirty = false;
}

// --- Batch mode ---

void Sprite::resetQuadPositionsUnstretched()
{
    // Node-space corners at the trim offset, with no stretch factor.
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0.0f);
    _quad.br.vertices = Vec3(x2, y1, 0.0f);
    _quad.tl.vertices = Vec3(x1, y2, 0.0f);
    _quad.tr.vertices = Vec3(x2, y2, 0.0f);
}

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode)
{
    _batchNode = spriteBatchNode;
    if (!_batchNode) {
        // A nine-slice keeps its mode, since its triangles do not come from _quad.
        if (_renderMode != RenderMode::SLICE9) _renderMode = RenderMode::QUAD;
        _atlasIndex = -1;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        // The corners may still be in the batch's space, so they are put back into the sprite's
        // own.
        resetQuadPositionsUnstretched();
    } else {
        _renderMode = RenderMode::QUAD_BATCHNODE;
        // Coordinates are now measured against the atlas texture, so the old ones no longer hold.
        _texCoordsStale = true;
        // A transform stored for an earlier batch must not be reused.
        if (_spriteExtras) _spriteExtras->hasTransformToBatch = false;
        _textureAtlas = _batchNode->getTextureAtlas();
    }
}

void Sprite::updateTransform()
{
    if (isDirty()) {
        updateBatchQuad();
        if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        // Cleared only after the atlas has the new quad; from here the next setter marks the
        // sprite again.
        _recursiveDirty = false;
        setDirty(false);
    }
    // Runs after the sprite's own update, since sprite children build on its stored transform.
    Node::updateTransform();
}

void Sprite::updateBatchQuad()
{
    // Null for a sprite directly under the batch node, whose local transform is then already the
    // full one.
    auto* parentSprite = _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
    if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
        // The quad keeps its atlas slot but covers no area. _shouldBeHidden carries the state to
        // sprite children, and stale texture coordinates stay marked for when the sprite shows
        // again.
        _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0.0f, 0.0f, 0.0f);
        _shouldBeHidden = true;
        return;
    }
    _shouldBeHidden = false;
    Mat4 local;
    const Mat4* toBatch = &localTransform(local);
    // Declared outside the branch because toBatch may point at it until the end.
    Mat4 product;
    if (parentSprite) {
        product = parentSprite->transformToBatch() * *toBatch;
        toBatch = &product;
    }
    // Only the sprite's children read it again, in their own updates.
    if (!_children.empty()) {
        SpriteExtras& extras = spriteExtras();
        extras.transformToBatch = *toBatch;
        extras.hasTransformToBatch = true;
    } else if (_spriteExtras) {
        // Without children the matrix is not refreshed, so the flag is dropped and a child added
        // later cannot pick up an old one.
        _spriteExtras->hasTransformToBatch = false;
    }

    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    const float* m = toBatch->m;
    const float z = _positionZ;
    // Applies the column-major matrix in x and y, with z taken straight from the sprite. A scale
    // of 2 and a translation of (100, 50) move the corner (10, 5) to (120, 60).
    auto corner = [&](float x, float y) { return Vec3(m[12] + y * m[4] + x * m[0], m[13] + y * m[5] + x * m[1], z); };
    _quad.bl.vertices = corner(x1, y1);
    _quad.br.vertices = corner(x2, y1);
    _quad.tl.vertices = corner(x1, y2);
    _quad.tr.vertices = corner(x2, y2);
    // Most updates only move the sprite.
    if (_texCoordsStale) {
        setTextureCoords(_rect);
        _texCoordsStale = false;
    }
}

Mat4 Sprite::transformToBatch() const
{
    // Uses the stored matrix if there is one; otherwise it multiplies up through the parent
    // sprites until one has a stored matrix or is not under another sprite.
    if (_spriteExtras && _spriteExtras->hasTransformToBatch) return _spriteExtras->transformToBatch;
    auto* parentSprite = _parent != _batchNode ? dynamic_cast<const Sprite*>(_parent) : nullptr;
    Mat4 local;
    if (parentSprite) return parentSprite->transformToBatch() * localTransform(local);
    return localTransform(local);
}

// --- Drawing ---

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // A plain quad is moved to world space now, while the sprite is at hand,
    // rather than read again by the render pass.
    if (prepareQuad(renderer, transform, flags)) renderer->addQuadCommand(&_trianglesCommand);
}

// Updates the culling result and fills the command. True means the command is ready and the caller
// must queue it; false means there is nothing to draw.
bool Sprite::prepareQuad(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_texture) return false;
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera) {
        // Without a visiting camera there is nothing to cull against.
        _insideBounds = true;
    } else if (renderer->isCullingFor(camera)) {
        // The renderer culls for this camera already: its test without the look-ups.
        if ((flags & FLAGS_TRANSFORM_DIRTY) || camera->isViewProjectionUpdated())
            _insideBounds = renderer->isVisibleForCulling(transform, _contentSize);
    } else if (camera == Camera::getDefaultCamera()) {
        if ((flags & FLAGS_TRANSFORM_DIRTY) || camera->isViewProjectionUpdated())
            _insideBounds = renderer->checkVisibility(transform, _contentSize);
    } else {
        // Tested at every visit, because the one stored answer may come from another camera's
        // visit.
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) return false;
    // The visit passes the sprite's own model-view, which stays as it is until
    // the frame is rendered: the command reads it there instead of copying it.
    // The command keeps what is drawn (the quad or the polygon record's triangles).
    const TrianglesCommand::Triangles& triangles = _trianglesCommand.getTriangles();
    // Compares addresses, not values: a caller's own matrix may be gone by render time, so it
    // takes the init() route instead.
    if (&transform == &_modelViewTransform)
        _trianglesCommand.initSharingModelView(_globalZOrder, _texture, getGLProgramState(), _blendFunc, triangles,
                                               transform, flags);
    else
        _trianglesCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, triangles, transform, flags);
    return true;
}

} // namespace tern
