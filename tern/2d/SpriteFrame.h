// SpriteFrame: one picture inside a texture: its rectangle, whether it is
// stored rotated 90 degrees clockwise, the trimmed transparent margin, and
// optionally an anchor point, a nine-slice centre and a triangle mesh.
//
//     auto* frame = tern::SpriteFrame::createWithTexture(
//         texture, tern::Rect(0, 0, 26, 37), false, tern::Vec2::ZERO, tern::Size(26, 37));
//     auto* sprite = tern::Sprite::createWithSpriteFrame(frame);
//
// Pixel values are kept as given; point values are the pixel values divided by
// the Director's content scale factor.
#pragma once

#include <string>

#include "tern/2d/AutoPolygon.h"
#include "tern/base/Clonable.h"
#include "tern/base/Ref.h"
#include "tern/math/Geometry.h"
#include "tern/math/Vec2.h"

namespace tern {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // A frame of the texture (null allowed); values in pixels; autoreleased.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    SpriteFrame();
    ~SpriteFrame() override;

    // Retains the texture and stores the pixel and point values; always true.
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);

    // The rect in points.
    const Rect& getRect() const { return _rect; }
    // The rect in texture pixels.
    const Rect& getRectInPixels() const { return _rectInPixels; }
    // Stored rotated 90 degrees clockwise in the texture.
    bool isRotated() const { return _rotated; }
    // Trim offset in points.
    const Vec2& getOffset() const { return _offset; }
    // Trim offset in pixels.
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    // Size before trimming, points.
    const Size& getOriginalSize() const { return _originalSize; }
    // Size before trimming, pixels.
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    // Nine-slice centre in points (not-a-number when none).
    const Rect& getCenterRect() const { return _centerRect; }
    // The frame's own anchor point (not-a-number when none).
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    // Sets the frame's anchor point.
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }

    // Whether the frame carries an anchor point.
    bool hasAnchorPoint() const;
    // Whether the frame carries a nine-slice centre.
    bool hasCenterRect() const;
    // Whether the frame carries a triangle mesh.
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount != 0; }

    // The held texture, else the texture cache's texture of the file name, else null.
    Texture2D* getTexture();

    // Deep-copies the mesh.
    void setPolygonInfo(const PolygonInfo& info) { _polygonInfo = info; }
    // The mesh (empty unless the sheet gave one).
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }

    // A new frame with the same texture, geometry and mesh; autoreleased.
    SpriteFrame* clone() const override;

protected:
    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Rect _centerRect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
    PolygonInfo _polygonInfo;
};

} // namespace tern
