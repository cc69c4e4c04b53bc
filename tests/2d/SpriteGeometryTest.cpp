// Sprite geometry: texture coordinates of rotated and flipped frames, trim
// offsets, stretching, nine-slice grids, colours and blend functions.
#include <gtest/gtest.h>

#include <string>

#include "SpriteTestSupport.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteBase64.h"
#include "tern/2d/SpriteFrame.h"
#include "tern/renderer/TextureCache.h"

namespace tern::test {
namespace {

using SpriteGeometryTest = SpriteTest;

TEST_F(SpriteGeometryTest, TextureCoordinatesOfRotatedAndFlippedFrames)
{
    // A 64x32 texture; the frame is 16x8 in sprite orientation at (8, 4).
    // Upright: L = 8/64, R = 24/64, T = 4/32, B = 12/32.
    // Rotated (stored 8 wide, 16 tall): L = 8/64, R = 16/64, T = 4/32, B = 20/32.
    Texture2D* texture = makeTexture(64, 32, true);
    struct Case {
        bool rotated, flipX, flipY;
        const char* bl; // sprite corner -> texture corner, e.g. "LB" = (left, bottom)
        const char* br;
        const char* tl;
        const char* tr;
    } cases[] = {
        {false, false, false, "LB", "RB", "LT", "RT"},
        {false, true, false, "RB", "LB", "RT", "LT"},
        {false, false, true, "LT", "RT", "LB", "RB"},
        {false, true, true, "RT", "LT", "RB", "LB"},
        {true, false, false, "LT", "LB", "RT", "RB"},
        {true, true, false, "LB", "LT", "RB", "RT"}, // flipped X exchanges top and bottom
        {true, false, true, "RT", "RB", "LT", "LB"}, // flipped Y exchanges left and right
        {true, true, true, "RB", "RT", "LB", "LT"},
    };
    for (const auto& c : cases) {
        const float L = 8.0f / 64, R = (c.rotated ? 16.0f : 24.0f) / 64;
        const float T = 4.0f / 32, B = (c.rotated ? 20.0f : 12.0f) / 32;
        auto corner = [&](const char* code) { return Tex2F(code[0] == 'L' ? L : R, code[1] == 'T' ? T : B); };
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(8, 4, 16, 8), c.rotated);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        const std::string what =
            std::string(c.rotated ? "rotated" : "upright") + (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : "");
        const auto& q = sprite->getQuad();
        expectTex(q.bl.texCoords, corner(c.bl).u, corner(c.bl).v, (what + " bl").c_str());
        expectTex(q.br.texCoords, corner(c.br).u, corner(c.br).v, (what + " br").c_str());
        expectTex(q.tl.texCoords, corner(c.tl).u, corner(c.tl).v, (what + " tl").c_str());
        expectTex(q.tr.texCoords, corner(c.tr).u, corner(c.tr).v, (what + " tr").c_str());
        // Positions keep the sprite orientation whatever the storage.
        expectXY(q.tr.vertices, 16, 8, what.c_str());
    }
}

TEST_F(SpriteGeometryTest, TrimOffsetsFlipsAndStretch)
{
    // A 20x18 picture trimmed from 32x32, its centre (-2, 3) from the source's.
    Texture2D* texture = makeTexture(64, 64, true);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(4, 4, 20, 18), false, Vec2(-2, 3), Size(32, 32));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));

    struct Case {
        bool flipX, flipY;
        Size content;
        float x1, y1, x2, y2;
    } cases[] = {
        {false, false, Size(32, 32), 4, 10, 24, 28}, // (-2 + 6, 3 + 7)
        {true, false, Size(32, 32), 8, 10, 28, 28},  // x offset mirrored: 2 + 6
        {false, true, Size(32, 32), 4, 4, 24, 22},   // y offset mirrored: -3 + 7
        {false, false, Size(64, 64), 8, 20, 48, 56}, // twice the size doubles everything
    };
    for (const auto& c : cases) {
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setContentSize(c.content);
        const auto& q = sprite->getQuad();
        expectXY(q.bl.vertices, c.x1, c.y1, "bl");
        expectXY(q.tr.vertices, c.x2, c.y2, "tr");
    }
}

TEST_F(SpriteGeometryTest, NineSliceGrid)
{
    // A 48x48 panel at the texture's origin, 12-point borders on every side.
    Texture2D* texture = makeTexture(64, 64, true);
    const float px = 1.0f / 64;
    struct Case {
        Size content;
        bool flipX, flipY;
        float xs[4]; // grid column positions, left to right
        float us[4]; // texture u of each column
        float ys[4]; // grid row positions, bottom to top
        float vs[4]; // texture v of each row
        float stretchX;
    } cases[] = {
        {Size(96, 64),
         false,
         false,
         {0, 12, 84, 96},
         {0, 12 * px, 36 * px, 48 * px},
         {0, 12, 52, 64},
         {48 * px, 36 * px, 12 * px, 0},
         3.0f},
        // Mirrored: the left column shows the texture's right border, mirrored.
        {Size(96, 64),
         true,
         false,
         {0, 12, 84, 96},
         {48 * px, 36 * px, 12 * px, 0},
         {0, 12, 52, 64},
         {48 * px, 36 * px, 12 * px, 0},
         3.0f},
        {Size(96, 64),
         false,
         true,
         {0, 12, 84, 96},
         {0, 12 * px, 36 * px, 48 * px},
         {0, 12, 52, 64},
         {0, 12 * px, 36 * px, 48 * px},
         3.0f},
        // Narrower than both side borders: each border takes half, the centre nothing.
        {Size(20, 64),
         false,
         false,
         {0, 10, 10, 20},
         {0, 12 * px, 36 * px, 48 * px},
         {0, 12, 52, 64},
         {48 * px, 36 * px, 12 * px, 0},
         0.0f},
    };
    for (const auto& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 48, 48));
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
        sprite->setContentSize(c.content);
        ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
        EXPECT_FLOAT_EQ(sprite->getStretchFactor().x, c.stretchX);
        const auto& tris = sprite->getPolygonInfo().triangles;
        ASSERT_EQ(tris.vertCount, 16);
        ASSERT_EQ(tris.indexCount, 54);
        for (int v = 0; v < 16; ++v) {
            const int row = v / 4, col = v % 4;
            const std::string what = "vertex " + std::to_string(v) + (c.flipX ? " flipX" : "") +
                (c.flipY ? " flipY" : "") + " w" + std::to_string(int(c.content.width));
            expectXY(tris.verts[v].vertices, c.xs[col], c.ys[row], what.c_str());
            expectTex(tris.verts[v].texCoords, c.us[col], c.vs[row], what.c_str());
        }
        // Cell 0: top-left, bottom-left, top-right, then bottom-right, top-right, bottom-left.
        const unsigned short cell0[6] = {4, 0, 5, 1, 5, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(tris.indices[i], cell0[i]);
        EXPECT_EQ(tris.indices[53], 10); // cell 8 ends at its bottom-left, vertex 10
    }
}

TEST_F(SpriteGeometryTest, NineSliceModeChanges)
{
    Texture2D* texture = makeTexture(64, 64, true);
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 48, 48));
    sprite->setCenterRect(Rect(12, 12, 24, 24));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    EXPECT_TRUE(sprite->getCenterRect().equals(Rect(12, 12, 24, 24)));
    EXPECT_TRUE(sprite->getCenterRectNormalized().equals(Rect(0.25f, 0.25f, 0.5f, 0.5f)));

    // The whole rect as centre turns nine-slice off; the quad is drawn again.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 4);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.verts, &sprite->getQuad().tl);

    // A sprite with a zero untrimmed size ignores centre rects in points.
    Sprite* empty = Sprite::create();
    empty->setCenterRect(Rect(1, 1, 1, 1));
    EXPECT_EQ(empty->getRenderMode(), Sprite::RenderMode::QUAD);
}

TEST_F(SpriteGeometryTest, PolygonFramesIgnoreCentreRectsAndFlipTheirMesh)
{
    Texture2D* texture = makeTexture(64, 64, true);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 20, 10), false, Vec2::ZERO, Size(20, 10));
    PolygonInfo mesh;
    V3F_C4B_T2F verts[3];
    unsigned short indices[3] = {0, 1, 2};
    verts[0].vertices = Vec3(0, 0, 0);
    verts[1].vertices = Vec3(20, 0, 0);
    verts[2].vertices = Vec3(5, 10, 0);
    mesh.setTriangles(TrianglesCommand::Triangles{verts, indices, 3, 3});
    frame->setPolygonInfo(mesh);

    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    sprite->setFlippedX(true);
    expectXY(sprite->getPolygonInfo().triangles.verts[2].vertices, 15, 10, "mirrored apex");
    // The frame's own mesh is untouched.
    expectXY(frame->getPolygonInfo().triangles.verts[2].vertices, 5, 10, "frame apex");
}

TEST_F(SpriteGeometryTest, ColourOpacityAndBlend)
{
    struct Case {
        bool premultiplied;
        Color4B expected;
        GLenum src;
    } cases[] = {
        {true, Color4B(128, 64, 0, 128), GL_ONE},
        {false, Color4B(255, 128, 0, 128), GL_SRC_ALPHA},
    };
    for (const auto& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(makeTexture(8, 8, c.premultiplied));
        sprite->setColor(Color3B(255, 128, 0));
        sprite->setOpacity(128);
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.premultiplied);
        EXPECT_EQ(sprite->getBlendFunc().src, c.src);
        EXPECT_EQ(sprite->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_EQ(sprite->getQuad().bl.colors, c.expected);
        EXPECT_EQ(sprite->getQuad().tr.colors, c.expected);
        // Nine-slice vertices take the colour too.
        sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
        EXPECT_EQ(sprite->getPolygonInfo().triangles.verts[15].colors, c.expected);
    }

    // No texture: the white 2x2 fallback, stored without premultiplied alpha.
    Sprite* plain = Sprite::create();
    ASSERT_NE(plain->getTexture(), nullptr);
    EXPECT_EQ(plain->getTexture()->getPixelsWide(), 2);
    EXPECT_EQ(plain->getContentSize(), Size::ZERO);
    EXPECT_EQ(plain->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    EXPECT_EQ(Sprite::create()->getTexture(), plain->getTexture());
}

TEST_F(SpriteGeometryTest, FactoriesFailWithoutWhatTheyNeed)
{
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("missing.png"), nullptr);

    // A sprite made from a texture describes itself with a new frame at each call.
    Sprite* sprite = Sprite::createWithTexture(makeTexture(8, 8, true));
    SpriteFrame* a = sprite->getSpriteFrame();
    EXPECT_NE(a, sprite->getSpriteFrame());
    EXPECT_TRUE(a->getRect().equals(Rect(0, 0, 8, 8)));
}

TEST_F(SpriteGeometryTest, SpritesFromBase64Text)
{
    // A 3x2 red PNG.
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAE0lEQVR4nGP8z8DwnwEKmBiQAAAvHwICobBLewAAAABJRU5ErkJggg==";
    Sprite* cached = utils::createSpriteFromBase64Cached(png, "/base64/red");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getContentSize(), Size(3, 2));
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("/base64/red"), cached->getTexture());
    // The cached texture is used again, whatever the text.
    EXPECT_EQ(utils::createSpriteFromBase64Cached("", "/base64/red")->getTexture(), cached->getTexture());

    Sprite* single = utils::createSpriteFromBase64(png);
    ASSERT_NE(single, nullptr);
    EXPECT_NE(single->getTexture(), cached->getTexture());
    EXPECT_FALSE(single->getTexture()->isAntialiased());
    EXPECT_EQ(single->getTexture()->getReferenceCount(), 1u);

    EXPECT_EQ(utils::createSpriteFromBase64("bm90IGFuIGltYWdl"), nullptr); // "not an image"
    EXPECT_EQ(utils::createSpriteFromBase64Cached("bm90IGFuIGltYWdl", "/base64/none"), nullptr);
}

} // namespace
} // namespace tern::test
