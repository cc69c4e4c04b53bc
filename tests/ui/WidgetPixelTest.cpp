// Widget drawing read back as pixels: clipping by scissor (points to pixels,
// nested cuts) and by stencil (rotated parent, nested), and nine-slice sprites
// at several sizes. The window is 128 x 128 points on 256 x 256 pixels.
#include <gtest/gtest.h>

#include "2d/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "tern/2d/Layer.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/Texture2D.h"
#include "tern/ui/Layout.h"
#include "tern/ui/Scale9Sprite.h"

namespace tern::test {
namespace {

class WidgetPixelTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        FreshDirectorTest::SetUp();
        auto* view = new HeadlessView(&ended);
        director->setOpenGLView(view);
        view->release();
        view->setFrameSize(kGLContextWidth, kGLContextHeight);
        view->setDesignResolutionSize(128, 128, ResolutionPolicy::EXACT_FIT);
        scene = Scene::create();
        director->runWithScene(scene);
    }

    void render() { director->mainLoop(1 / 60.0f); }

    // The colour at a point of the window (in points).
    static Color3B at(const Vec2& point)
    {
        auto p = readPixels(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2), 1, 1);
        return Color3B(p[0], p[1], p[2]);
    }

    // A colour layer of the size at the position, inside the parent.
    static LayerColor* fill(Node* parent, const Color3B& color, const Size& size, const Vec2& position, int z = 0)
    {
        LayerColor* layer = LayerColor::create(Color4B(color.r, color.g, color.b, 255));
        layer->setContentSize(size);
        layer->setPosition(position);
        parent->addChild(layer, z);
        return layer;
    }

    bool ended = false;
    Scene* scene = nullptr;
};

TEST_F(WidgetPixelTest, ScissorClipsToTheLayoutRectangleInPixels)
{
    // Anchored at its centre: the clip is the layout's own rectangle, 44..84 points.
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(40, 40));
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(Vec2(64, 64));
    layout->setClippingType(ui::Layout::ClippingType::SCISSOR);
    layout->setClippingEnabled(true);
    EXPECT_EQ(layout->getClippingStencil(), nullptr);
    fill(layout, Color3B::RED, Size(200, 200), Vec2(-80, -80));
    scene->addChild(layout);
    fill(scene, Color3B::GREEN, Size(10, 10), Vec2(0, 0)); // drawn after: not clipped
    render();
    EXPECT_EQ(at({45, 45}), Color3B::RED);
    EXPECT_EQ(at({83, 83}), Color3B::RED);
    EXPECT_EQ(at({43, 64}), Color3B::BLACK);
    EXPECT_EQ(at({64, 85}), Color3B::BLACK);
    EXPECT_EQ(at({30, 30}), Color3B::BLACK);
    EXPECT_EQ(at({5, 5}), Color3B::GREEN);
    EXPECT_EQ(layout->getClippingRect(), Rect(44, 44, 40, 40));
}

TEST_F(WidgetPixelTest, NestedScissorIsCutToTheOuterRectangle)
{
    ui::Layout* outer = ui::Layout::create();
    outer->setContentSize(Size(60, 60));
    outer->setPosition(Vec2(10, 10));
    outer->setClippingType(ui::Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    outer->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    outer->setBackGroundColor(Color3B::BLUE);
    ui::Layout* inner = ui::Layout::create();
    inner->setContentSize(Size(60, 60));
    inner->setPosition(Vec2(40, -20)); // world 50..110 x -10..50
    inner->setClippingType(ui::Layout::ClippingType::SCISSOR);
    inner->setClippingEnabled(true);
    fill(inner, Color3B::GREEN, Size(200, 200), Vec2(-50, -50));
    outer->addChild(inner);
    scene->addChild(outer);
    render();
    EXPECT_EQ(inner->getClippingRect(), Rect(50, 10, 20, 40));
    EXPECT_EQ(at({30, 30}), Color3B::BLUE);
    EXPECT_EQ(at({60, 30}), Color3B::GREEN);
    EXPECT_EQ(at({60, 60}), Color3B::BLUE);  // inside outer, above inner
    EXPECT_EQ(at({80, 30}), Color3B::BLACK); // inside inner, right of outer
    EXPECT_EQ(at({60, 5}), Color3B::BLACK);  // inside inner, below outer

    // Entirely outside: an empty rectangle, never a negative one.
    inner->setPosition(Vec2(100, 100));
    render();
    EXPECT_EQ(inner->getClippingRect().size, Size(0, 0));
}

TEST_F(WidgetPixelTest, StencilClipsUnderARotatedParentAndNests)
{
    Node* turned = Node::create();
    turned->setPosition(Vec2(64, 64));
    turned->setRotation(45.0f);
    scene->addChild(turned);
    ui::Layout* outer = ui::Layout::create();
    outer->setContentSize(Size(40, 40));
    outer->setAnchorPoint(Vec2(0.5f, 0.5f));
    outer->setClippingEnabled(true); // stencil by default
    ASSERT_NE(outer->getClippingStencil(), nullptr);
    fill(outer, Color3B::RED, Size(200, 200), Vec2(-80, -80), -1);
    ui::Layout* inner = ui::Layout::create();
    inner->setContentSize(Size(40, 40));
    inner->setPosition(Vec2(20, 20)); // the outer's upper-right quarter and beyond
    inner->setClippingEnabled(true);
    fill(inner, Color3B::GREEN, Size(200, 200), Vec2(-80, -80));
    outer->addChild(inner);
    turned->addChild(outer);
    render();
    auto world = [&](float x, float y) { return outer->convertToWorldSpace(Vec2(x, y)); };
    EXPECT_EQ(at(world(10, 10)), Color3B::RED);
    EXPECT_EQ(at(world(30, 30)), Color3B::GREEN);
    EXPECT_EQ(at(world(50, 30)), Color3B::BLACK); // inside inner, outside outer
    EXPECT_EQ(at(world(-5, 20)), Color3B::BLACK);
    EXPECT_EQ(at(Vec2(64 + 18, 64 + 18)), Color3B::BLACK); // the unrotated square's corner
    EXPECT_EQ(at(Vec2(64 + 25, 64)), Color3B::GREEN);      // the diamond's right tip is the inner quarter

    // Switching to scissor drops the stencil; back again makes a new one.
    outer->setClippingType(ui::Layout::ClippingType::SCISSOR);
    EXPECT_EQ(outer->getClippingStencil(), nullptr);
    outer->setClippingType(ui::Layout::ClippingType::STENCIL);
    EXPECT_NE(outer->getClippingStencil(), nullptr);
}

// A 30 x 30 texture of 10-pixel cells: red corners, green edges, blue centre.
Texture2D* makeNineCellTexture()
{
    std::vector<unsigned char> pixels(30 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const int edges = (x / 10 != 1) + (y / 10 != 1);
            const Color3B c = edges == 2 ? Color3B::RED : edges == 1 ? Color3B::GREEN : Color3B::BLUE;
            unsigned char* p = &pixels[(y * 30 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    }
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 30, 30, 8, false));
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithImage(image, Texture2D::PixelFormat::RGBA8888));
    image->release();
    texture->autorelease();
    return texture;
}

TEST_F(WidgetPixelTest, NineSliceKeepsCornersAndStretchesEdgesAtSeveralSizes)
{
    Texture2D* texture = makeNineCellTexture();
    texture->retain(); // outlives the frames' pool drains
    // 30 x 30 points (content scale 1); the caps are one cell, 10 points.
    for (const Size& size : {Size(30, 30), Size(100, 60), Size(40, 110)}) {
        scene->removeAllChildren();
        auto* nine = ui::Scale9Sprite::create();
        ASSERT_TRUE(nine->init(Sprite::createWithTexture(texture), Rect::ZERO, Rect(10, 10, 10, 10)));
        nine->setPreferredSize(size);
        nine->setAnchorPoint(Vec2::ZERO);
        nine->setPosition(Vec2(10, 10));
        scene->addChild(nine);
        render();
        const float w = size.width, h = size.height;
        auto p = [](float x, float y) { return Vec2(10 + x, 10 + y); };
        EXPECT_EQ(at(p(5, 5)), Color3B::RED) << w << "x" << h;
        EXPECT_EQ(at(p(w - 5, h - 5)), Color3B::RED) << w << "x" << h;
        EXPECT_EQ(at(p(w - 5, 5)), Color3B::RED) << w << "x" << h;
        EXPECT_EQ(at(p(w / 2, 5)), Color3B::GREEN) << w << "x" << h;
        EXPECT_EQ(at(p(5, h / 2)), Color3B::GREEN) << w << "x" << h;
        EXPECT_EQ(at(p(w / 2, h / 2)), Color3B::BLUE) << w << "x" << h;
        EXPECT_EQ(at(p(w + 2, h / 2)), Color3B::BLACK) << w << "x" << h;
    }
    texture->release();
}

TEST_F(WidgetPixelTest, LayoutBackgroundImageIsNineSlicedToTheLayoutSize)
{
    Texture2D* texture = makeNineCellTexture();
    auto* layout = ui::Layout::create();
    layout->setContentSize(Size(80, 40));
    layout->setPosition(Vec2(20, 20));
    layout->setBackGroundImageScale9Enabled(true);
    // No file: the image is given straight from the texture.
    ui::Scale9Sprite* image = layout->getBackGroundImage();
    ASSERT_NE(image, nullptr);
    image->init(Sprite::createWithTexture(texture), Rect::ZERO, Rect(10, 10, 10, 10));
    image->setRenderingType(ui::Scale9Sprite::RenderingType::SLICE);
    layout->setContentSize(Size(80, 41)); // a size change re-fits the image
    scene->addChild(layout);
    render();
    EXPECT_EQ(at({25, 25}), Color3B::RED);
    EXPECT_EQ(at({60, 40}), Color3B::BLUE);
    EXPECT_EQ(at({95, 56}), Color3B::RED);
}

} // namespace
} // namespace tern::test
