// Sprite: a node showing a rectangle of one texture, often a frame of a sprite
// sheet (possibly stored rotated and trimmed), optionally mirrored, tinted by
// the node's colour and opacity, and drawn as a quad, a triangle mesh, a
// nine-slice grid, or one quad of a batch node's atlas.
//
//     tern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("demo/sheet.plist");
//     auto* ball = tern::Sprite::createWithSpriteFrameName("ball.png");
//     ball->setFlippedX(true);
//     auto* panel = tern::Sprite::createWithSpriteFrameName("panel.png");
//     panel->setCenterRectNormalized(tern::Rect(0.25f, 0.25f, 0.5f, 0.5f));
//     panel->setContentSize(tern::Size(300, 120));   // only the centre stretches
//
// Outside a batch node a sprite queues its own triangles command each frame;
// the renderer merges neighbours of equal texture, program and blend.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "tern/2d/AutoPolygon.h"
#include "tern/2d/Node.h"
#include "tern/2d/TextureProtocol.h"
#include "tern/renderer/TrianglesCommand.h"
#include "tern/renderer/VertexTypes.h"

namespace tern {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    enum class RenderMode : int32_t { QUAD = 0, POLYGON = 1, SLICE9 = 2, QUAD_BATCHNODE = 3 };

    // The cache key of the white 2x2 fallback texture.
    static const char* const WHITE_TEXTURE_KEY;

    // A sprite on the white 2x2 texture with a zero rect; autoreleased.
    static Sprite* create();
    // A sprite of a whole image file; null when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    // A sprite of a whole texture.
    static Sprite* createWithTexture(Texture2D* texture);
    // A sprite of a rect (points) of a texture.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // A sprite of a frame; null for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    // A sprite of a cached frame; null when the cache lacks the name.
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    Sprite();
    ~Sprite() override;

    // --- Operations added by Sprite ---

    // The batch node drawing this sprite, or null.
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Enters (non-null) or leaves (null) batch mode.
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);
    // Shows the whole image file.
    virtual void setTexture(const std::string& filename);
    // Draws another texture (null gives the white texture).
    void setTexture(Texture2D* texture) override;
    // The texture.
    Texture2D* getTexture() const override { return _texture; }
    // Shows a rect (points) of the texture, unrotated and untrimmed.
    virtual void setTextureRect(const Rect& rect);
    // Shows a rect (points) of the texture with its rotation and untrimmed size.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    // Stores the rect without touching the vertices.
    virtual void setVertexRect(const Rect& rect);
    // Nine-slice centre as fractions of the rect, top-left origin; (0,0,1,1) turns it off.
    virtual void setCenterRectNormalized(const Rect& rect);
    // The nine-slice centre as fractions of the rect, top-left origin.
    virtual Rect getCenterRectNormalized() const;
    // Nine-slice centre in points of the rect.
    virtual void setCenterRect(const Rect& rect);
    // The nine-slice centre in points of the rect.
    virtual Rect getCenterRect() const;
    // Shows the cached frame of that name.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    // Shows the frame.
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    // Same as setSpriteFrame.
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    // Whether the frame is what the sprite shows.
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame shown; without one a new frame describing the sprite (not stored).
    virtual SpriteFrame* getSpriteFrame() const;
    // Same as getSpriteFrame.
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    // Same as getSpriteFrame.
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Shows a frame of a cached animation.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);
    // Whether the batched quad needs recomputing.
    virtual bool isDirty() const { return _dirty; }
    // Marks the batched quad.
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    // Sets the blend function.
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    // The blend function.
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    bool init() override;
    // Initialises with a whole texture.
    virtual bool initWithTexture(Texture2D* texture);
    // Initialises with a triangle mesh.
    virtual bool initWithPolygon(const PolygonInfo& info);
    // Initialises with a rect (points) of a texture.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    // Initialises with a possibly rotated rect (points) of a texture.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    // Initialises with a frame.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // Initialises with a cached frame.
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    // Initialises with a whole image file.
    virtual bool initWithFile(const std::string& filename);
    // Initialises with a rect of an image file.
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // Writes the rect's texture coordinates into the sprite's quad.
    virtual void setTextureCoords(const Rect& rect);
    // Writes the rect's texture coordinates into the quad.
    virtual void setTextureCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    // Writes the rect's positions (after the trim offset) into the quad.
    virtual void setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    // Picks the blend function from the texture's premultiplied flag.
    virtual void updateBlendFunc();
    // Marks this sprite and its ancestors up to the batch node for reordering.
    virtual void setReorderChildDirtyRecursively();
    // Marks this sprite and its sprite descendants dirty.
    virtual void setDirtyRecursively(bool value);
    // Re-applies the horizontal flip.
    virtual void flipX();
    // Re-applies the vertical flip.
    virtual void flipY();

    // --- Node operations ---

    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float sx) override;
    void setSkewY(float sy) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setIgnoreAnchorPointForPosition(bool value) override;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    // What draw does short of filing the command: culls, and fills the command
    // when the sprite shows. Touches nothing outside the sprite, so runs of
    // sprites may be prepared on several threads.
    bool prepareQuad(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateColor() override;

    // --- Plain accessors ---

    // Mirrors the picture horizontally.
    void setFlippedX(bool flippedX);
    // Whether mirrored horizontally.
    bool isFlippedX() const { return _flippedX; }
    // Mirrors the picture vertically.
    void setFlippedY(bool flippedY);
    // Whether mirrored vertically.
    bool isFlippedY() const { return _flippedY; }
    // The texture rect in points.
    const Rect& getTextureRect() const { return _rect; }
    // Whether the rect is stored rotated.
    bool isTextureRectRotated() const { return _rectRotated; }
    // The quad (tl, bl, tr, br).
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    // The drawing mode.
    RenderMode getRenderMode() const { return _renderMode; }
    // The trim offset of the frame, points.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    // The stretch of the rect to the content size.
    const Vec2& getStretchFactor() const { return _strechFactor; }
    // The triangles drawn outside batch mode.
    const PolygonInfo& getPolygonInfo() const;
    // The atlas index in batch mode (-1 when none).
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    // Sets the atlas index.
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    // The batch node's atlas in batch mode.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Sets the atlas.
    void setTextureAtlas(TextureAtlas* textureAtlas)
    {
        _textureAtlas = textureAtlas;
        _texCoordsStale = true;
    }
    // Whether the children need reordering.
    bool isReorderChildDirty() const { return _reorderChildDirty; }
    // The command queued by the last draw.
    const TrianglesCommand& getTrianglesCommand() const { return _trianglesCommand; }

    // Visits long runs of plain sprites on several threads.
    friend class SpriteRun;
    // Tells its sprites when the atlas's texture changes.
    friend class SpriteBatchNode;

protected:
    // What few sprites use, kept apart from what every frame reads, made on
    // first use: the polygon record of a polygon or nine-slice sprite (a
    // plain sprite's is its quad), the nine-slice centre and cells, the
    // transform to the batch node of a batched sprite with children, and the
    // file the sprite was made from.
    struct SpriteExtras {
        PolygonInfo polyInfo;
        Rect centerRectNormalized{0.0f, 0.0f, 1.0f, 1.0f};
        V3F_C4B_T2F* trianglesVertex = nullptr;
        unsigned short* trianglesIndex = nullptr;
        Mat4 transformToBatch;
        bool hasTransformToBatch = false;
        int fileType = 0;
        std::string fileName;
    };
    // The nine-slice centre as fractions of the rect, bottom-left origin.
    Rect getCenterRectNormalizedBottomLeft() const;
    // The sprite's extras, made now when it has none.
    SpriteExtras& spriteExtras() const;
    // The polygon record changed: draw what it holds.
    void polygonChanged() { _trianglesCommand.setTriangles(_spriteExtras->polyInfo.triangles); }
    // The transform from this sprite to its batch node, as its last update
    // left it (worked out now for a sprite that keeps none).
    Mat4 transformToBatch() const;
    // Works out the quad in the batch node's space (collapsed when hidden);
    // touches nothing outside the sprite.
    void updateBatchQuad();
    void updateStretchFactor();
    void updatePoly();
    void setMDirty(bool dirty);
    void setDirtyAfterTransformChange();
    void allocSlice9Buffers();
    void freeSlice9Buffers();
    void resetQuadPositionsUnstretched();

    // What a frame's visit and render read or write for every sprite follows
    // the node's: material and flags, then the command (which keeps what is
    // drawn: the quad, or the polygon record's triangles) and the quad. A
    // batch node's update reads the flags, the rect and offset, the atlas
    // and the quad.
    Texture2D* _texture = nullptr;
    SpriteBatchNode* _batchNode = nullptr;
    BlendFunc _blendFunc;
    RenderMode _renderMode = RenderMode::QUAD;
    bool _dirty = false;
    bool _shouldBeHidden = false;
    bool _insideBounds = true;
    bool _rectRotated = false;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    // A batched sprite's texture coordinates are to be worked out again at
    // its next update: its rect, flips, atlas or the atlas's texture changed.
    bool _texCoordsStale = true;
    Rect _rect;
    Vec2 _offsetPosition;
    TextureAtlas* _textureAtlas = nullptr;
    ssize_t _atlasIndex = -1;
    // Read when the picture changes.
    SpriteFrame* _spriteFrame = nullptr;
    Vec2 _strechFactor{1.0f, 1.0f};
    Size _originalContentSize;
    Vec2 _unflippedOffsetPositionFromCenter;
    mutable SpriteExtras* _spriteExtras = nullptr;
    TrianglesCommand _trianglesCommand;
    V3F_C4B_T2F_Quad _quad{};
};

} // namespace tern
