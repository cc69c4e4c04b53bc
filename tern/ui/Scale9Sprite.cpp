/*
 * Cuts a sprite into nine cells by translating cap insets, measured on the untrimmed image, into
 * the centre rectangle that the base sprite draws with. The initialisers let the base class load
 * the image first and then go through setupSlice9(), which prefers a nine-patch image's own insets
 * to those passed in; the exception is the path for a null sprite. The conversion itself happens
 * in setCapInsets(), which reads the sizes the base class has just set, so it has to run after
 * each change of frame or rectangle. The four inset fields survive a switch to SIMPLE, which lets
 * SLICE be restored later.
 */
#include "tern/ui/Scale9Sprite.h"

#include <algorithm>

#include "tern/2d/SpriteBatchNode.h"
#include "tern/2d/SpriteFrame.h"
#include "tern/base/Director.h"
#include "tern/renderer/Texture2D.h"

namespace tern::ui {

Scale9Sprite* Scale9Sprite::create()
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool Scale9Sprite::init()
{
    const bool ok = Sprite::init();
    setupSlice9(getTexture(), Rect::ZERO);
    return ok;
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    // Read before loading, because getCapInsets() derives the centre from the current image's
    // size. On a fresh sprite with no size this gives Rect::ZERO, which later means thirds.
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithFile(file);
    setupSlice9(getTexture(), insets);
    return ok;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithFile(file, rect);
    setupSlice9(getTexture(), insets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithSpriteFrameName(spriteFrameName);
    setupSlice9(getTexture(), insets);
    return ok;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    // A zero rect cannot be passed on as a region, so it selects the overload that loads the whole
    // file.
    const bool ok = rect.equals(Rect::ZERO) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect);
    setupSlice9(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    const bool ok = Sprite::initWithFile(file);
    setupSlice9(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    const bool ok = Sprite::initWithSpriteFrame(spriteFrame);
    setupSlice9(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets)
{
    const bool ok = Sprite::initWithSpriteFrameName(spriteFrameName);
    setupSlice9(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // Describes an untrimmed region: no offset, and an untrimmed size equal to the rect. For a
    // zero rect that size is zero too, and the full overload then fills in both from the texture.
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return init(sprite, rect, false, capInsets);
}

namespace {
// Points to texture pixels (sprite frames are made in pixels).
float pixels(float points) { return points * Director::getInstance()->getContentScaleFactor(); }
// With a content scale factor of 2, a rect at (10, 5) sized 20 x 30 points becomes (20, 10) sized
// 40 x 60 pixels.
Rect pixels(const Rect& r)
{
    return Rect(pixels(r.origin.x), pixels(r.origin.y), pixels(r.size.width), pixels(r.size.height));
}
} // namespace

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets)
{
    if (!sprite) {
        const bool ok = Sprite::initWithTexture(nullptr, rect, rotated);
        // There is no texture to read nine-patch marks from, so setupSlice9() is skipped and the
        // insets are applied directly.
        if (!_isPatch9) setCapInsets(capInsets);
        return ok;
    }
    Texture2D* texture = sprite->getTexture();
    Rect actual = rect;
    Size untrimmed = originalSize;
    if (actual.equals(Rect::ZERO) && texture) {
        actual.size = texture->getContentSize();
        // "The whole texture": its untrimmed size is the texture's too, not zero.
        if (untrimmed.equals(Size::ZERO)) untrimmed = actual.size;
    }
    // Building a frame, rather than passing the rect alone, is what carries the trim offset and
    // the untrimmed size into the base sprite, where setCapInsets() needs them.
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, pixels(actual), rotated, Vec2(pixels(offset.x), pixels(offset.y)),
                                       Size(pixels(untrimmed.width), pixels(untrimmed.height)));
    const bool ok = Sprite::initWithSpriteFrame(frame);
    setupSlice9(texture, capInsets);
    return ok;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // The batch node serves only as the source of a texture and must not be null; a temporary
    // sprite carries that texture into init().
    Sprite* sprite = Sprite::createWithTexture(batchNode->getTexture());
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets)
{
    // The sprite is dereferenced at once, so it must not be null. Unlike in init(), a zero rect is
    // not widened to the whole texture here.
    SpriteFrame* frame = SpriteFrame::createWithTexture(sprite->getTexture(), pixels(rect), rotated,
                                                        Vec2(pixels(offset.x), pixels(offset.y)),
                                                        Size(pixels(originalSize.width), pixels(originalSize.height)));
    Sprite::setSpriteFrame(frame);
    // The insets are measured against the new frame, so the frame has to be set first.
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    Sprite::setSpriteFrame(spriteFrame);
    setCapInsets(capInsets);
}

void Scale9Sprite::setupSlice9(Texture2D* texture, const Rect& capInsets)
{
    if (texture && texture->isContain9PatchInfo()) {
        // A zero result means the texture has no insets for this frame, and the caller's are used
        // instead.
        const Rect parsed = texture->getSpriteFrameCapInset(getSpriteFrame());
        if (!parsed.equals(Rect::ZERO)) {
            // Past the one-pixel border that holds the nine-patch marks.
            Rect rect = _rect;
            rect.origin.x += 1.3f;
            rect.origin.y += 1.3f;
            rect.size.width -= 2.0f;
            rect.size.height -= 2.0f;
            // setCapInsets() measures against _rect, so the rectangle is narrowed before the
            // parsed insets are applied.
            setTextureRect(rect);
            _isPatch9 = true;
            setCapInsets(parsed);
        }
    }
    if (!_isPatch9) setCapInsets(capInsets);
}

Rect Scale9Sprite::getCapInsets() const
{
    const Size& original = _originalContentSize;
    // Returns the centre's size, not the right and bottom insets: an image 90 wide with insets of
    // 20 and 30 has a centre width of 40.
    return Rect(_insetLeft, _insetTop, original.width - _insetLeft - _insetRight,
                original.height - _insetTop - _insetBottom);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    const float W = _originalContentSize.width;
    const float H = _originalContentSize.height;
    Rect insets = capInsets;
    // For a 90 x 60 image the thirds are (30, 20, 30, 20), which leaves 30 on the right and 20 at
    // the bottom.
    if (insets.equals(Rect::ZERO)) insets = Rect(W / 3.0f, H / 3.0f, W / 3.0f, H / 3.0f);
    if (insets.origin.x > W) insets.origin.x = 0.0f;
    if (insets.origin.y > H) insets.origin.y = 0.0f;
    if (insets.size.width > W) insets.size.width = 1.0f;
    if (insets.size.height > H) insets.size.height = 1.0f;

    _insetLeft = insets.origin.x;
    _insetTop = insets.origin.y;
    // The right and bottom insets are whatever remains, so left, centre and right add up to the
    // untrimmed width.
    _insetRight = W - _insetLeft - insets.size.width;
    _insetBottom = H - _insetTop - insets.size.height;

    // From the untrimmed image to the trimmed texture rectangle.
    const float tw = _rect.size.width;
    const float th = _rect.size.height;
    const Vec2 offset = _unflippedOffsetPositionFromCenter;
    // Half the trimmed-away width plus the offset is where the texture begins inside the image.
    // With W = 100, tw = 80, no offset, a left inset of 20 and a centre of 60, X is 20 - 10 = 10.
    const float X = insets.origin.x - ((W - tw) / 2.0f + offset.x);
    // The offset is subtracted here because it points upwards, while the insets count down from
    // the top.
    const float Y = insets.origin.y - ((H - th) / 2.0f - offset.y);
    const float x0 = std::max(X, 0.0f);
    const float y0 = std::max(Y, 0.0f);
    // Clips the centre to the trimmed rectangle. Continuing the example, min(80, 10 + 60) - 10
    // gives a width of 60.
    const Rect centre(x0, y0, std::min(tw, X + insets.size.width) - x0, std::min(th, Y + insets.size.height) - y0);

    // In SIMPLE mode only the inset fields change; the centre rectangle waits until slicing is
    // switched on again.
    if (_renderingType == RenderingType::SLICE && _renderMode != RenderMode::POLYGON) setCenterRect(centre);
}

void Scale9Sprite::setRenderingType(RenderingType type)
{
    if (_renderMode == RenderMode::POLYGON || _renderingType == type) return;
    _renderingType = type;
    if (_renderingType == RenderingType::SIMPLE) {
        // A centre that covers the whole image leaves no border cells, so everything stretches as
        // one piece.
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    } else {
        updateCapInset();
    }
}

void Scale9Sprite::updateCapInset()
{
    // Reads the insets and sets them again, which recomputes the centre rectangle from the present
    // _rect and trim offset.
    if (_renderingType == RenderingType::SLICE) setCapInsets(getCapInsets());
}

} // namespace tern::ui
