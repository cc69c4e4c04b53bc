/*
 * Describes a picture within a texture, keeping its measurements in pixels and in points. Both are
 * set together from pixel input, and the points are worked out with the content scale factor of
 * that moment, so a later change of the factor does not reach existing frames. An unset anchor or
 * centre is stored as not-a-number, which the has methods test.
 */
#include "tern/2d/SpriteFrame.h"

#include <cmath>
#include <limits>
#include <new>

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"

namespace tern {

namespace {
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

float contentScale()
{
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}
} // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame::SpriteFrame() : _anchorPoint(NaN, NaN), _centerRect(NaN, NaN, NaN, NaN) {}

SpriteFrame::~SpriteFrame() { safeRelease(_texture); }

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // Retaining before releasing keeps the texture alive when it is the one already held.
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;

    const float s = contentScale();
    _rectInPixels = rectInPixels;
    // With a factor of 2, a rect of 64 by 32 pixels at (10, 20) becomes 32 by 16 points at (5,
    // 10).
    _rect = Rect(rectInPixels.origin.x / s, rectInPixels.origin.y / s, rectInPixels.size.width / s,
                 rectInPixels.size.height / s);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / s, offsetInPixels.y / s);
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = Size(originalSizeInPixels.width / s, originalSizeInPixels.height / s);
    _rotated = rotated;
    _anchorPoint = Vec2(NaN, NaN);
    _centerRect = Rect(NaN, NaN, NaN, NaN);
    return true;
}

bool SpriteFrame::hasAnchorPoint() const { return !std::isnan(_anchorPoint.x); }

bool SpriteFrame::hasCenterRect() const { return !std::isnan(_centerRect.origin.x); }

// A texture found by file name is asked for again on each call, as _texture is left unchanged.
Texture2D* SpriteFrame::getTexture()
{
    if (_texture) return _texture;
    if (!_textureFilename.empty()) {
        Director* director = Director::getInstance();
        if (director && director->getTextureCache()) return director->getTextureCache()->addImage(_textureFilename);
    }
    return nullptr;
}

// Point values are derived again from the pixels, with the scale factor in force now.
SpriteFrame* SpriteFrame::clone() const
{
    SpriteFrame* copy = createWithTexture(_texture, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    if (copy) copy->setPolygonInfo(_polygonInfo);
    return copy;
}

} // namespace tern
