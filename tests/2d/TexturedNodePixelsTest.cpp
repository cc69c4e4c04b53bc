// Textured nodes drawn headless and read back: the alpha companion of a
// texture reaches the pixels through every node kind that draws it, and a
// driver without vertex-array objects still draws sprites beside draw nodes.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "DirectorFixture.h"
#include "TextureFixtures.h"
#include "support/GLCallCounter.h"
#include "support/GLTestContext.h"
#include "tern/2d/AtlasNode.h"
#include "tern/2d/DrawNode.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteBatchNode.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TextureAtlas.h"

namespace tern::test {
namespace {

constexpr int W = kGLContextWidth;
constexpr int H = kGLContextHeight;

class TexturedNodePixelsTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        FreshDirectorTest::SetUp();
        director->setWinSize(Size(W, H));
        Camera::setDefaultViewport(experimental::Viewport(0, 0, W, H));
        glViewport(0, 0, W, H);
    }

    // Renders the nodes in one scene after clearing to black (the renderer's
    // buffers are made on the first call, with the capabilities of that moment).
    void render(std::initializer_list<Node*> nodes)
    {
        Renderer* renderer = director->getRenderer();
        if (!_buffersMade) renderer->initGLView();
        _buffersMade = true;
        Scene* scene = Scene::create();
        for (Node* node : nodes)
            scene->addChild(node);
        scene->onEnter();
        renderer->clear();
        scene->render(renderer, Mat4::IDENTITY);
        scene->onExit();
    }

private:
    bool _buffersMade = false;
};

Color4B pixel(int x, int y)
{
    auto p = readPixels(x, y, 1, 1);
    return Color4B(p[0], p[1], p[2], p[3]);
}

// Opaque red, with a companion whose left half says transparent and whose
// right half says opaque.
Texture2D* redWithHalfAlpha()
{
    Texture2D* colour = makeTexture(8, 8, true, Color4B(255, 0, 0, 255));
    std::vector<unsigned char> alpha(8 * 8 * 4, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                alpha[(y * 8 + x) * 4 + c] = 0;
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(alpha.data(), static_cast<ssize_t>(alpha.size()), 8, 8, 8, false));
    auto* companion = new Texture2D();
    EXPECT_TRUE(companion->initWithImage(image, Texture2D::PixelFormat::RGBA8888));
    image->release();
    colour->setAlphaTexture(companion);
    companion->release();
    return colour;
}

// An 8x8 texture drawn 64 pixels wide: left half at x0 + 12, right half at x0 + 52.
void expectHalves(int x0, const char* node)
{
    const Color4B left = pixel(x0 + 12, 128);
    const Color4B right = pixel(x0 + 52, 128);
    EXPECT_EQ(left.r, 0) << node << ": the companion's transparent half";
    EXPECT_EQ(right.r, 255) << node << ": the companion's opaque half";
    EXPECT_EQ(right.g, 0) << node;
}

TEST_F(TexturedNodePixelsTest, TheAlphaCompanionShowsThroughSpriteBatchAndAtlasNode)
{
    Texture2D* texture = redWithHalfAlpha();

    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setScale(8.0f);
    sprite->setPosition(8 + 32, 128);

    SpriteBatchNode* batch = SpriteBatchNode::create(texture);
    Sprite* batched = Sprite::createWithTexture(texture);
    batched->setScale(8.0f);
    batched->setPosition(96 + 32, 128);
    batch->addChild(batched);

    auto* atlas = new AtlasNode();
    ASSERT_TRUE(atlas->initWithTexture(texture, 8, 8, 1));
    atlas->autorelease();
    V3F_C4B_T2F_Quad quad{};
    quad.bl = {Vec3(0, 0, 0), Color4B::WHITE, Tex2F(0, 1)};
    quad.br = {Vec3(64, 0, 0), Color4B::WHITE, Tex2F(1, 1)};
    quad.tl = {Vec3(0, 64, 0), Color4B::WHITE, Tex2F(0, 0)};
    quad.tr = {Vec3(64, 64, 0), Color4B::WHITE, Tex2F(1, 0)};
    atlas->getTextureAtlas()->updateQuad(&quad, 0);
    atlas->setPosition(184, 96);

    render({sprite, batch, atlas});
    expectHalves(8, "sprite");
    expectHalves(96, "batch node");
    expectHalves(184, "atlas node");
}

// A driver that exports the vertex-array entry points without advertising
// the extension: the renderer follows the Configuration, so a sprite drawn
// after a draw node still lands where it should.
TEST_F(TexturedNodePixelsTest, WithoutVertexArrayObjectsDrawNodeAndSpriteBothDraw)
{
    HiddenGLExtension hide("GL_OES_vertex_array_object");
    Configuration::getInstance()->gatherGPUInfo();
    ASSERT_FALSE(Configuration::getInstance()->supportsShareableVAO());
    GL::invalidateStateCache();

    auto* draw = DrawNode::create();
    const Vec2 square[] = {{16, 96}, {80, 96}, {80, 160}, {16, 160}};
    draw->drawPolygon(square, 4, Color4F(0, 1, 0, 1), 0.0f, Color4F(0, 1, 0, 1));
    Sprite* sprite = Sprite::createWithTexture(makeTexture(8, 8, true, Color4B(255, 0, 0, 255)));
    sprite->setScale(8.0f);
    sprite->setPosition(160, 128);

    render({draw, sprite});
    EXPECT_EQ(pixel(48, 128), Color4B(0, 255, 0, 255));
    EXPECT_EQ(pixel(160, 128), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixel(230, 128), Color4B(0, 0, 0, 255));
}

} // namespace
} // namespace tern::test
