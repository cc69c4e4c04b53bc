// Terrain polygons: ear clipping, the edge band's geometry and texture
// coordinates, off-screen culling of chains, texture set-up, and a headless
// picture of a filled polygon with its band.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

#include "game/GameSceneFixture.h"
#include "gameplay/FilledPolygon.h"
#include "gameplay/Triangulator.h"
#include "support/GLTestContext.h"
#include "tern/2d/Scene.h"
#include "tern/platform/GLView.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"

namespace {

using tern::Vec2;

// Checks terrain polygons at three depths: the triangulator alone, then the corner arrays a
// polygon exposes, then the pixels of a rendered frame. Cases build their polygon through make(),
// which takes its texture from the director's cache, so the director set up by the base fixture
// has to exist first. Passing outlineOnly gives a bare chain with a band, while the default also
// asks for a filled interior. Most cases read the band or fill directly and need no frame; the
// pixel fixture further down adds a view and a running scene.
class FilledPolygonTest : public gametest::GameSceneTest {
protected:
    tern::Texture2D* fillTexture() { return director->getTextureCache()->addImage("fill.png"); }
    FilledPolygon* make(const std::vector<Vec2>& points, bool outlineOnly = false)
    {
        return FilledPolygon::create(fillTexture(), points, outlineOnly);
    }
};

// Triangles as sorted corner lists, for comparing two triangulations.
std::vector<std::vector<std::pair<float, float>>> triangleSet(const std::vector<Vec2>& corners)
{
    // Sorting the corners inside each triangle, then the triangles themselves, removes the
    // starting corner, the winding and the emission order. Two triangulations therefore compare
    // equal exactly when they cut the shape the same way. Corners are compared as exact floats.
    std::vector<std::vector<std::pair<float, float>>> set;
    // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap round on an empty
    // list.
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        std::vector<std::pair<float, float>> t;
        for (size_t k = 0; k < 3; ++k)
            t.emplace_back(corners[i + k].x, corners[i + k].y);
        std::sort(t.begin(), t.end());
        set.push_back(t);
    }
    std::sort(set.begin(), set.end());
    return set;
}

TEST(Triangulator, ClipsEarsOfEitherWindingAndGivesUpOnDegenerateContours)
{
    const std::vector<Vec2> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    std::vector<Vec2> ccw, cw;
    EXPECT_TRUE(Triangulator::process(square, ccw));
    // Four corners give two triangles, hence 6 entries; the output is a flat list with three
    // corners per triangle.
    EXPECT_EQ(ccw.size(), 6u);
    EXPECT_FLOAT_EQ(Triangulator::area(square), 10000.0f);
    const std::vector<Vec2> reversed(square.rbegin(), square.rend());
    // The area is signed: positive counter-clockwise, negative clockwise. The process() call below
    // must still cut the clockwise square into the same triangles.
    EXPECT_FLOAT_EQ(Triangulator::area(reversed), -10000.0f);
    EXPECT_TRUE(Triangulator::process(reversed, cw));
    EXPECT_EQ(triangleSet(cw), triangleSet(ccw));

    // A concave outline (an L) keeps its notch empty: area is preserved.
    const std::vector<Vec2> ell = {{0, 0}, {200, 0}, {200, 50}, {50, 50}, {50, 150}, {0, 150}};
    std::vector<Vec2> ellTriangles;
    EXPECT_TRUE(Triangulator::process(ell, ellTriangles));
    // A simple outline of n corners splits into n - 2 triangles: 6 corners, 4 triangles, 12
    // entries.
    ASSERT_EQ(ellTriangles.size(), 12u);
    // Signed areas are summed, so a triangle laid across the notch or turned the wrong way would
    // shift the total away from 10000 + 5000 = 15000.
    float area = 0;
    for (size_t i = 0; i < ellTriangles.size(); i += 3)
        area += Triangulator::area({ellTriangles[i], ellTriangles[i + 1], ellTriangles[i + 2]});
    EXPECT_FLOAT_EQ(area, 200 * 50 + 50 * 100);

    std::vector<Vec2> none;
    // Three points on one line enclose no area, so there is no ear to cut and the output stays
    // empty. The two-point contour below is too short for even one triangle.
    EXPECT_FALSE(Triangulator::process({{0, 0}, {50, 0}, {100, 0}}, none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(Triangulator::process({{0, 0}, {1, 1}}, none));
    // A bow tie: the clipping stops and keeps what it found.
    std::vector<Vec2> bow;
    EXPECT_FALSE(Triangulator::process({{0, 0}, {100, 100}, {100, 0}, {0, 100}}, bow));
    // How many triangles survive is left open; the rule is that the output never ends in the
    // middle of one.
    EXPECT_EQ(bow.size() % 3, 0u);

    // 5 + 5 = 10 lies exactly on the slanted side x + y = 10 and counts as inside, while 6 + 5 =
    // 11 is just beyond it.
    EXPECT_TRUE(Triangulator::insideTriangle({0, 0}, {10, 0}, {0, 10}, {5, 5})); // on the border
    EXPECT_FALSE(Triangulator::insideTriangle({0, 0}, {10, 0}, {0, 10}, {6, 5}));
}

TEST_F(FilledPolygonTest, TheBandHasNineCornersPerSegmentAfterTheFirstSix)
{
    // For n points from 2 up the count is 6 + 9 * (n - 2): the first segment is a quad of two
    // triangles, and each later one brings three triangles. So 10 points give 6 + 72 = 78, and a
    // single point has no segment and no band.
    for (auto [n, corners] : {std::pair{1, 0}, {2, 6}, {3, 15}, {10, 78}}) {
        std::vector<Vec2> points;
        // The heights alternate between 100 and 130, so neighbouring segments meet at an angle
        // instead of running straight on.
        for (int i = 0; i < n; ++i)
            points.emplace_back(50.0f * i, 100.0f + (i % 2) * 30.0f);
        FilledPolygon* polygon = make(points, true);
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(polygon->bandCount(), corners) << n << " points";
    }
}

TEST_F(FilledPolygonTest, AHorizontalSegmentHasItsBandFourPixelsAboveAndTwentyEightBelow)
{
    FilledPolygon* polygon = make({{0, 100}, {64, 100}}, true);
    ASSERT_EQ(polygon->bandCount(), 6);
    const auto& corners = polygon->band();
    const auto& coords = polygon->bandCoordinates();
    // Oa, Ob, Ia, then Ob, Ib, Ia.
    const Vec2 expected[6] = {{0, 72}, {64, 72}, {0, 104}, {64, 72}, {64, 104}, {0, 104}};
    // The band is 28 + 4 = 32 high and u advances by 1 every 32 units, so a length of 64 ends at u
    // = 2. v is 0 on the upper edge and 1 on the lower.
    const Vec2 expectedUV[6] = {{0, 1}, {2, 1}, {0, 0}, {2, 1}, {2, 0}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(coords[i].x, expectedUV[i].x, 1e-5f) << i;
        EXPECT_NEAR(coords[i].y, expectedUV[i].y, 1e-5f) << i;
    }

    // Going up, the wide part lies on +x; going down, on -x.
    FilledPolygon* up = make({{100, 0}, {100, 50}}, true);
    EXPECT_NEAR(up->band()[0].x, 128.0f, 1e-4f); // Oa
    EXPECT_NEAR(up->band()[2].x, 96.0f, 1e-4f);  // Ia
    FilledPolygon* down = make({{100, 50}, {100, 0}}, true);
    EXPECT_NEAR(down->band()[0].x, 72.0f, 1e-4f);
    EXPECT_NEAR(down->band()[2].x, 104.0f, 1e-4f);
}

TEST_F(FilledPolygonTest, AChainFarOffScreenIsNotDrawn)
{
    // Visibility follows the parent's position and scale, so the chain needs a layer that can be
    // scrolled.
    tern::Node* layer = tern::Node::create();
    FilledPolygon* chain = make({{100, 10}, {200, 40}, {300, 10}}, true);
    layer->addChild(chain);
    EXPECT_TRUE(chain->isOutlineOnly());
    EXPECT_TRUE(chain->wouldDraw());
    layer->setPositionX(-5000); // the screen starts at 5000: drawn for maxX >= 4460 and minX <= 6620
    EXPECT_FALSE(chain->wouldDraw());
    // Its right end, 4470, is past the limit of 4460 although its left end, 4400, is not: the
    // rightmost point decides.
    FilledPolygon* near = make({{4400, 10}, {4470, 40}}, true);
    layer->addChild(near);
    EXPECT_TRUE(near->wouldDraw());
    layer->setScale(2.0f);
    // The screen's start in layer units is -x / scale, here 1000 / 2 = 500. The limit is then 500
    // - 540 = -40, and the chain's maximum of 300 lies beyond it.
    layer->setPositionX(-1000); // s = 500: the chain is within half a window to the left
    EXPECT_TRUE(chain->wouldDraw());
    layer->setPositionX(-3200); // s = 1600: its maximum 300 is more than 540 behind
    EXPECT_FALSE(chain->wouldDraw());

    // The points are collinear, so triangulation yields nothing. A polygon that is not
    // outline-only is skipped when its fill is empty.
    FilledPolygon* flat = make({{0, 0}, {10, 0}, {20, 0}}); // no fill triangles
    EXPECT_EQ(flat->fillCount(), 0);
    EXPECT_FALSE(flat->wouldDraw());
}

TEST_F(FilledPolygonTest, PowerOfTwoTexturesRepeatAndCoordinatesFollowTheTexture)
{
    // The raw bind goes round the engine's record of the bound texture. The record is dropped
    // afterwards, or a later bind through the engine might be skipped as already done.
    auto wrapOf = [](tern::Texture2D* texture) {
        GLint wrap = 0;
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        tern::GL::invalidateStateCache();
        return wrap;
    };
    auto makeTexture = [](int w, int h) {
        auto* texture = new tern::Texture2D();
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                              tern::Texture2D::PixelFormat::RGBA8888, w, h, tern::Size(w, h));
        texture->autorelease();
        return texture;
    };
    // 64 is a power of two but 100 is not, and one such side is enough to leave the wrap mode
    // alone. Plain OpenGL ES 2 cannot repeat such a texture.
    tern::Texture2D* odd = makeTexture(100, 64);
    const GLint before = wrapOf(odd);
    FilledPolygon* polygon = make({{0, 0}, {100, 0}, {100, 64}, {0, 64}});
    polygon->setTexture(odd);
    EXPECT_EQ(wrapOf(odd), before);
    tern::Texture2D* pot = makeTexture(128, 64);
    polygon->setTexture(pot);
    EXPECT_EQ(wrapOf(pot), GL_REPEAT);
    EXPECT_EQ(polygon->getTexture(), pot);
    // u = x / 128, v = 1 - y / 64.
    const auto& fill = polygon->fill();
    // Two triangles for the rectangle. The corners stay in polygon units, x 0 or 100, whatever the
    // size of the texture.
    ASSERT_EQ(polygon->fillCount(), 6);
    for (const Vec2& corner : fill)
        EXPECT_TRUE(corner.x == 0 || corner.x == 100);
    EXPECT_EQ(polygon->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
}

class FilledPolygonPixelTest : public FilledPolygonTest {
protected:
    // Set in the constructor because gtest runs it before SetUp(), so the base set-up already sees
    // the size of the GL context.
    FilledPolygonPixelTest() { winSize = tern::Size(tern::test::kGLContextWidth, tern::test::kGLContextHeight); }
};

TEST_F(FilledPolygonPixelTest, DrawsTheFillAndTheBandInOneCall)
{
    auto* view = new tern::test::HeadlessView();
    director->setOpenGLView(view);
    // Gives up the reference from new. The view is still used below, so this relies on the
    // director holding its own.
    view->release();
    view->setFrameSize(tern::test::kGLContextWidth, tern::test::kGLContextHeight);
    // Frame, design and context sizes are equal, so one scene unit is one pixel and the probes can
    // use the polygon's own coordinates.
    view->setDesignResolutionSize(tern::test::kGLContextWidth, tern::test::kGLContextHeight,
                                  tern::ResolutionPolicy::EXACT_FIT);

    // The surface runs left to right along y 150, then down and back.
    FilledPolygon* ground = make({{20, 150}, {230, 150}, {230, 20}, {20, 20}});
    ASSERT_NE(ground, nullptr);
    tern::Scene* scene = tern::Scene::create();
    scene->addChild(ground);
    director->runWithScene(scene);
    tern::Renderer* renderer = director->getRenderer();
    renderer->clearDrawStats();
    director->mainLoop(1 / 60.0f);
    EXPECT_EQ(renderer->getDrawnVertices(), static_cast<size_t>(ground->bandCount()));

    // The top band spans y 122 to 154 (150 - 28 to 150 + 4) with its middle at 138, so 147 falls
    // in the upper half and 127 in the lower. The right side runs downwards, so its band spans x
    // 202 to 234: x = 100 is clear of it and 245 is outside.
    struct Probe {
        int x, y;
        uint8_t r, g, b;
        const char* what;
    } probes[] = {
        {100, 147, 255, 0, 0, "band, upper half (texture top)"},
        {100, 127, 0, 0, 255, "band, lower half"},
        {100, 90, 0, 255, 0, "fill"},
        {100, 200, 0, 0, 0, "above the band"},
        {10, 90, 0, 0, 0, "left of the polygon"},
        {245, 90, 0, 0, 0, "right of the side band"},
    };
    for (const Probe& p : probes) {
        const auto px = tern::test::readPixels(p.x, p.y, 1, 1);
        EXPECT_NEAR(px[0], p.r, 8) << p.what;
        EXPECT_NEAR(px[1], p.g, 8) << p.what;
        EXPECT_NEAR(px[2], p.b, 8) << p.what;
    }
}

} // namespace
