// Scale9Sprite: a sprite cut into nine cells by cap insets. Given a size larger
// than its image, the corners keep their size, the edges stretch along one axis
// and the centre along both. The drawing is the sprite's own nine-slice mode;
// this class turns cap insets (in the untrimmed image) into the sprite's centre
// rectangle (in the trimmed texture rectangle) and reads nine-patch images.
//
//     auto* panel = tern::ui::Scale9Sprite::create();
//     panel->initWithFile(tern::Rect(8, 8, 16, 16), "panel.png");
//     panel->setPreferredSize(tern::Size(200, 120));
#pragma once

#include "tern/2d/Sprite.h"

namespace tern {
class SpriteBatchNode;
}

namespace tern::ui {

class Scale9Sprite : public Sprite {
public:
    enum class RenderingType : int32_t { SIMPLE = 0, SLICE = 1 };

    // A new nine-slice sprite (empty, thirds), autoreleased; null when init fails.
    static Scale9Sprite* create();

    Scale9Sprite() = default;
    ~Scale9Sprite() override = default;

    // The plain sprite initialisers, sliced afterwards: a nine-patch image
    // brings its own insets, any other image keeps the insets set before
    // (thirds when none were).
    bool init() override;
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    using Sprite::initWithSpriteFrame;

    // The same with explicit cap insets (Rect::ZERO: thirds); a nine-patch
    // image's own insets win. A zero rect means the whole file.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    // Slices the rect (in points) of another sprite's texture; a zero rect means
    // the whole texture. Offset and untrimmed size describe a trimmed frame, as
    // a sprite sheet gives them. A null sprite makes an empty, textureless one.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    // Slices a rect of a batch node's texture (the sprite is not added to the batch).
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // Shows another rect of a sprite's texture with new insets; the preferred
    // size becomes the rect's untrimmed size again. Always true.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    // Shows another frame, sliced by the given insets (Rect::ZERO: thirds), at
    // the frame's own size.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    using Sprite::setSpriteFrame;

    // (left, top, centre width, centre height) in points of the untrimmed image.
    Rect getCapInsets() const;
    // Sets the insets as above. Rect::ZERO cuts the image in thirds; an origin
    // past the image becomes 0 and a centre larger than it becomes 1 point wide.
    void setCapInsets(const Rect& capInsets);
    // The size the sprite is drawn at: its content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // SIMPLE stretches the whole image as one cell; SLICE (the default) draws
    // nine. Polygon sprites cannot slice and keep what they have.
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    // Applies the insets again, after the frame or the trimming changed.
    void updateCapInset();

    // The four cap sizes in points of the untrimmed image.
    float getInsetLeft() const { return _insetLeft; }
    float getInsetRight() const { return _insetRight; }
    float getInsetTop() const { return _insetTop; }
    float getInsetBottom() const { return _insetBottom; }
    // Whether the insets came from a nine-patch image's border marks.
    bool isPatch9() const { return _isPatch9; }

private:
    void setupSlice9(Texture2D* texture, const Rect& capInsets);

    bool _isPatch9 = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    RenderingType _renderingType = RenderingType::SLICE;
};

} // namespace tern::ui
