// Runs of plain sprites are prepared apart from the visit, long ones on
// several threads: the frame they give must be the one the same sprites give
// visited one by one (pixels, draw calls, vertices), whatever else stands
// among them.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <functional>
#include <vector>

#include "SpriteTestSupport.h"
#include "support/GLTestContext.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteBatchNode.h"
#include "tern/2d/SpriteRun.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TextureAtlas.h"

namespace tern::test {
namespace {

// Draws as a Sprite does, but is not a plain sprite: always visited one by one.
class OneByOneSprite : public Sprite {
public:
    static OneByOneSprite* create(Texture2D* texture)
    {
        auto* sprite = new OneByOneSprite();
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
};

struct Frame {
    std::vector<uint8_t> pixels;
    size_t draws = 0;
    size_t vertices = 0;
};

class SpriteRunTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        auto* view = new HeadlessView();
        director->setOpenGLView(view);
        view->release();
        view->setFrameSize(kGLContextWidth, kGLContextHeight);
        view->setDesignResolutionSize(kGLContextWidth, kGLContextHeight, ResolutionPolicy::EXACT_FIT);
    }

    using Make = std::function<Sprite*(Texture2D*)>;
    // A change to the scene's children between two frames.
    using Change = std::function<void(Scene*, std::vector<Sprite*>&, const Make&, Texture2D*)>;

    // Builds a scene of `count` sprites with `make` making every one, draws
    // two frames (the second after moving every sprite, and after `change`
    // when given) and returns the second.
    Frame draw(const Make& make, const Change& change = nullptr, int count = kCount)
    {
        Texture2D* red = makeTexture(4, 4, true, Color4B(200, 30, 30, 255));
        Texture2D* blue = makeTexture(4, 4, true, Color4B(30, 40, 210, 255));
        Scene* scene = Scene::create();
        std::vector<Sprite*> sprites;
        for (int i = 0; i < count; ++i) {
            // Two textures in stretches of unequal length, so runs of one material break.
            Sprite* sprite = make(i % 7 < 4 ? red : blue);
            sprite->setScale(1.5f + (i % 5) * 0.5f);
            if (i % 97 == 0) sprite->setVisible(false);
            if (i % 211 == 0) sprite->setGlobalZOrder(1.0f);
            if (i % 331 == 0) sprite->setGlobalZOrder(-1.0f);
            if (i % 401 == 0) sprite->setOpacity(120);
            if (i % 503 == 0) sprite->setRotation(30.0f);
            // A run below the parent's own drawing a little longer than the
            // shortest shared one, then runs broken by other children.
            scene->addChild(sprite, i < static_cast<int>(SpriteRun::kMinLength) + 76 ? -1 : 0);
            sprites.push_back(sprite);
            // Other children among the sprites: one with a child, one of another kind.
            if (i == 1500) {
                Sprite* parent = make(blue);
                parent->addChild(make(red));
                parent->setPosition(100, 100);
                scene->addChild(parent);
            }
            if (i == 4700) scene->addChild(OneByOneSprite::create(red));
        }
        const auto place = [&](int frame) {
            for (int i = 0; i < count; ++i) {
                // Some off screen, so culling drops them from the run.
                const float x = static_cast<float>((i * 37 + frame * 11) % (kGLContextWidth + 60)) - 30;
                const float y = static_cast<float>((i * 53 + frame * 7) % (kGLContextHeight + 60)) - 30;
                sprites[i]->setPosition(x, y);
            }
        };
        return show(scene, place, [&] {
            if (change) change(scene, sprites, make, blue);
        });
    }

    // Shows the scene for a frame, moves its sprites (then calls `between`)
    // and returns the next frame.
    Frame show(Scene* scene, const std::function<void(int frame)>& place,
               const std::function<void()>& between = nullptr)
    {
        place(0);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop(1 / 60.0f);
        place(1);
        if (between) between();
        Renderer* renderer = director->getRenderer();
        renderer->clearDrawStats();
        director->mainLoop(1 / 60.0f);
        Frame frame;
        frame.draws = renderer->getDrawnBatches();
        frame.vertices = renderer->getDrawnVertices();
        frame.pixels = readPixels(0, 0, kGLContextWidth, kGLContextHeight);
        return frame;
    }

    // The same with every sprite under one batch node; also returns the atlas's quads.
    Frame drawBatch(const std::function<Sprite*(Texture2D*)>& make, std::vector<V3F_C4B_T2F_Quad>& quads,
                    int count = kCount)
    {
        Texture2D* texture = makeTexture(4, 4, true, Color4B(60, 200, 90, 255));
        Scene* scene = Scene::create();
        auto* batch = SpriteBatchNode::create(texture, count + 16);
        scene->addChild(batch);
        std::vector<Sprite*> sprites;
        for (int i = 0; i < count; ++i) {
            Sprite* sprite = make(texture);
            sprite->setScale(1.5f + (i % 5) * 0.5f);
            if (i % 97 == 0) sprite->setVisible(false);
            if (i % 503 == 0) sprite->setRotation(30.0f);
            batch->addChild(sprite);
            sprites.push_back(sprite);
            // A child of a sprite in the batch, drawn from the same atlas.
            if (i % 1200 == 7) {
                Sprite* child = make(texture);
                child->setPosition(6, 6);
                sprite->addChild(child);
            }
        }
        const auto place = [&](int frame) {
            for (int i = 0; i < count; ++i)
                sprites[i]->setPosition(static_cast<float>((i * 37 + frame * 11) % kGLContextWidth),
                                        static_cast<float>((i * 53 + frame * 7) % kGLContextHeight));
        };
        const Frame frame = show(scene, place);
        TextureAtlas* atlas = batch->getTextureAtlas();
        quads.assign(atlas->getQuads(), atlas->getQuads() + atlas->getTotalQuads());
        return frame;
    }

    static constexpr int kCount = 5 * static_cast<int>(SpriteRun::kMinLength);
};

TEST_F(SpriteRunTest, ARunDrawsTheFrameOfItsSpritesVisitedOneByOne)
{
    const Frame shared = draw([](Texture2D* texture) { return Sprite::createWithTexture(texture); });
    const Frame oneByOne = draw([](Texture2D* texture) -> Sprite* { return OneByOneSprite::create(texture); });
    EXPECT_EQ(shared.draws, oneByOne.draws);
    EXPECT_EQ(shared.vertices, oneByOne.vertices);
    EXPECT_GT(shared.vertices, 0u);
    EXPECT_TRUE(shared.pixels == oneByOne.pixels);
}

// Where a run ends is remembered from frame to frame: every change to the
// children between two frames must show in the next one.
TEST_F(SpriteRunTest, ARunFollowsChangesToTheChildrenBetweenFrames)
{
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"a sprite in a run gets a child",
         [](Scene*, std::vector<Sprite*>& sprites, const Make& make, Texture2D* texture) {
             Sprite* child = make(texture);
             child->setPosition(3, 3);
             sprites[2000]->addChild(child);
         }},
        {"a sprite leaves",
         [](Scene*, std::vector<Sprite*>& sprites, const Make&, Texture2D*) { sprites[3000]->removeFromParent(); }},
        {"a sprite leaves the run under the parent",
         [](Scene*, std::vector<Sprite*>& sprites, const Make&, Texture2D*) { sprites[10]->setLocalZOrder(0); }},
        {"a sprite joins the run under the parent",
         [](Scene* scene, std::vector<Sprite*>&, const Make& make, Texture2D* texture) {
             Sprite* sprite = make(texture);
             sprite->setPosition(40, 40);
             sprite->setScale(4.0f);
             scene->addChild(sprite, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame shared = draw([](Texture2D* texture) { return Sprite::createWithTexture(texture); }, c.change);
        const Frame oneByOne =
            draw([](Texture2D* texture) -> Sprite* { return OneByOneSprite::create(texture); }, c.change);
        EXPECT_EQ(shared.draws, oneByOne.draws);
        EXPECT_EQ(shared.vertices, oneByOne.vertices);
        EXPECT_TRUE(shared.pixels == oneByOne.pixels);
    }
}

TEST_F(SpriteRunTest, ABatchOfPlainSpritesFillsItsAtlasAsOneByOne)
{
    std::vector<V3F_C4B_T2F_Quad> sharedQuads, oneByOneQuads;
    const Frame shared = drawBatch([](Texture2D* texture) { return Sprite::createWithTexture(texture); }, sharedQuads);
    const Frame oneByOne =
        drawBatch([](Texture2D* texture) -> Sprite* { return OneByOneSprite::create(texture); }, oneByOneQuads);
    ASSERT_EQ(sharedQuads.size(), oneByOneQuads.size());
    EXPECT_GT(sharedQuads.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(std::memcmp(sharedQuads.data(), oneByOneQuads.data(), sharedQuads.size() * sizeof(V3F_C4B_T2F_Quad)), 0);
    EXPECT_EQ(shared.draws, oneByOne.draws);
    EXPECT_EQ(shared.vertices, oneByOne.vertices);
    EXPECT_TRUE(shared.pixels == oneByOne.pixels);
}

TEST_F(SpriteRunTest, RunsLongEnoughForThePoolDrawAsOneByOne)
{
    // The scenes above hold only runs short enough to be prepared on one
    // thread; here the last run, and the batch node's children, are shared
    // out over the pool's.
    const int count = 4800 + static_cast<int>(SpriteRun::kMinSharedLength);
    const Frame shared = draw([](Texture2D* texture) { return Sprite::createWithTexture(texture); }, nullptr, count);
    const Frame oneByOne =
        draw([](Texture2D* texture) -> Sprite* { return OneByOneSprite::create(texture); }, nullptr, count);
    EXPECT_EQ(shared.draws, oneByOne.draws);
    EXPECT_EQ(shared.vertices, oneByOne.vertices);
    EXPECT_TRUE(shared.pixels == oneByOne.pixels);

    std::vector<V3F_C4B_T2F_Quad> sharedQuads, oneByOneQuads;
    drawBatch([](Texture2D* texture) { return Sprite::createWithTexture(texture); }, sharedQuads, count);
    drawBatch([](Texture2D* texture) -> Sprite* { return OneByOneSprite::create(texture); }, oneByOneQuads, count);
    ASSERT_EQ(sharedQuads.size(), oneByOneQuads.size());
    EXPECT_EQ(std::memcmp(sharedQuads.data(), oneByOneQuads.data(), sharedQuads.size() * sizeof(V3F_C4B_T2F_Quad)), 0);
}

TEST_F(SpriteRunTest, ABatchIsMarkedChangedOnlyWhenOneOfItsSpritesChanged)
{
    Texture2D* texture = makeTexture(4, 4, true);
    auto* batch = SpriteBatchNode::create(texture, SpriteRun::kMinLength);
    std::vector<Sprite*> sprites;
    for (size_t i = 0; i < SpriteRun::kMinLength; ++i) {
        sprites.push_back(Sprite::createWithTexture(texture));
        batch->addChild(sprites.back());
    }
    TextureAtlas* atlas = batch->getTextureAtlas();
    ASSERT_TRUE(SpriteRun::updateBatch(batch->getChildren(), atlas));
    EXPECT_TRUE(atlas->isDirty());
    // As after an upload: nothing moved, so nothing needs uploading again.
    atlas->setDirty(false);
    ASSERT_TRUE(SpriteRun::updateBatch(batch->getChildren(), atlas));
    EXPECT_FALSE(atlas->isDirty());
    sprites[700]->setPosition(3, 4);
    ASSERT_TRUE(SpriteRun::updateBatch(batch->getChildren(), atlas));
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_FLOAT_EQ(atlas->getQuads()[sprites[700]->getAtlasIndex()].bl.vertices.x, 3 - 2.0f);
}

} // namespace
} // namespace tern::test
