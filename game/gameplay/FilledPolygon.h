// FilledPolygon: the node that draws terrain and obstacles from an outline in
// its own (its parent's) pixels: the polygon filled with a repeating texture,
// and a 32-pixel band of "terrain1.png" along the outline, 4 pixels above a
// left-to-right surface and 28 below it. An outline-only polygon (an open
// chain) draws the band alone and skips itself when far off screen.
//
//     auto* ground = FilledPolygon::create(textureCache->addImage("dirt.png"), points, false);
//     layer->addChild(ground);
//     ground->setPoints(newWindow, false);    // rebuilds fill and band
//
// All geometry is built by setPoints; a frame only binds the arrays and issues
// at most two draw calls.
#pragma once

#include <vector>

#include "tern/2d/Node.h"
#include "tern/2d/TextureProtocol.h"
#include "tern/base/Types.h"
#include "tern/renderer/CustomCommand.h"

namespace tern {
class Texture2D;
}

class FilledPolygon : public tern::Node, public tern::TextureProtocol {
public:
    // Band width above (inner) and below (outer) a left-to-right surface, pixels.
    static constexpr float kBandInner = 4.0f;
    static constexpr float kBandOuter = 28.0f;

    // Never null for a valid texture.
    static FilledPolygon* create(tern::Texture2D* texture, const std::vector<tern::Vec2>& points, bool outlineOnly);

    ~FilledPolygon() override;

    virtual bool isOutlineOnly() const { return outlineOnly; }
    // Replaces the fill and the band.
    virtual void setPoints(const std::vector<tern::Vec2>& points, bool outlineOnly);
    // The fill texture (not null); a power-of-two texture is made to repeat.
    void setTexture(tern::Texture2D* texture) override;
    tern::Texture2D* getTexture() const override { return fillTexture; }
    void setBlendFunc(const tern::BlendFunc& blend) override { blendFunc = blend; }
    const tern::BlendFunc& getBlendFunc() const override { return blendFunc; }
    virtual bool initWithTexture(tern::Texture2D* texture, const std::vector<tern::Vec2>& points, bool outlineOnly);
    // Fill texture coordinates: (x / w, 1 - y / h) of the texture's size.
    virtual void calculateTextureCoordinates();

    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;
    void updateColor() override;
    void onDraw(const tern::Mat4& transform, uint32_t flags);

    int fillCount() const { return fillVertexCount; }
    int bandCount() const { return bandVertexCount; }
    const std::vector<tern::Vec2>& fill() const { return fillVertices; }
    const std::vector<tern::Vec2>& band() const { return bandVertices; }
    const std::vector<tern::Vec2>& bandCoordinates() const { return bandTexCoords; }
    // Whether the next draw queues the command (the off-screen test included).
    bool wouldDraw() const;

private:
    void buildBand(const std::vector<tern::Vec2>& points);

    tern::Texture2D* fillTexture = nullptr;
    tern::BlendFunc blendFunc = tern::BlendFunc::ALPHA_PREMULTIPLIED;
    tern::CustomCommand customCommand;
    tern::Mat4 drawTransform; // of the last draw, for its command
    uint32_t drawFlags = 0;
    int32_t fillVertexCount = 0;
    std::vector<tern::Vec2> fillVertices;
    std::vector<tern::Vec2> fillTexCoords;
    int32_t bandVertexCount = 0;
    std::vector<tern::Vec2> bandVertices;
    std::vector<tern::Vec2> bandTexCoords;
    tern::Texture2D* edgeTexture = nullptr;
    bool outlineOnly = false;
    float minX = 0.0f;
    float maxX = 0.0f;
};
