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

    bool init() override;
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    using Sprite::initWithSpriteFrame;

    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    using Sprite::setSpriteFrame;

    // (left, top, centre width, centre height) in points of the untrimmed image.
    Rect getCapInsets() const;
    void setCapInsets(const Rect& capInsets);
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    void updateCapInset();

    float getInsetLeft() const { return _insetLeft; }
    float getInsetRight() const { return _insetRight; }
    float getInsetTop() const { return _insetTop; }
    float getInsetBottom() const { return _insetBottom; }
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
