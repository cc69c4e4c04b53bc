// TextureAtlas and AtlasNode: quad insertion, removal and resizing, drawing
// nothing, tile counts and colours.
#include <gtest/gtest.h>

#include <vector>

#include "DirectorFixture.h"
#include "TextureFixtures.h"
#include "support/GLCallCounter.h"
#include "support/GLTestContext.h"
#include "tern/base/Configuration.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/2d/AtlasNode.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TextureAtlas.h"

namespace tern::test {
namespace {

using TextureAtlasTest = FreshDirectorTest;

// Stores the id in the top-left x and zeroes everything else, so marks can tell quads apart after
// they move. Ids must not be negative, since a negative entry in the expected lists means "do not
// check".
V3F_C4B_T2F_Quad marked(float id)
{
    V3F_C4B_T2F_Quad quad{};
    quad.tl.vertices.x = id;
    return quad;
}

// Reads the ids back in array order, one for each counted quad, so the length of the result also
// gives the atlas's total. The array is fetched anew on each call, so no pointer is held across a
// resize.
std::vector<float> marks(TextureAtlas* atlas)
{
    std::vector<float> out;
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i)
        out.push_back(quads[i].tl.vertices.x);
    return out;
}

// Clears the context to black and draws the atlas's quads with their positions
// taken as clip-space coordinates, opaque.
void drawInClipSpace(TextureAtlas* atlas)
{
    Director* director = Director::getInstance();
    // With both matrices at identity, vertex positions pass through unchanged: x = 0.25 lands at
    // 5/8 of the viewport width.
    director->loadMatrix(Director::MatrixStackType::PROJECTION, Mat4::IDENTITY);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, Mat4::IDENTITY);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    // A fatal assertion returns only from this helper; the calling test carries on to its pixel
    // checks.
    ASSERT_NE(program, nullptr);
    glViewport(0, 0, kGLContextWidth, kGLContextHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    // The source replaces the destination, so the pixels read back do not depend on alpha or on
    // what was there before.
    GL::blendFunc(GL_ONE, GL_ZERO);
    atlas->drawQuads();
}

// The steps run in sequence on one atlas, so each expected list builds on the step before it.
// Inserting, moving or dropping a step changes what the later ones must expect.
TEST_F(TextureAtlasTest, InsertRemoveAndResize)
{
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(makeTexture(8, 8, true), 4));
    // The length of expected is the quad total after the step, and a negative entry marks a slot
    // whose content is unspecified. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct Step {
        const char* what;
        void (*apply)(TextureAtlas*);
        std::vector<float> expected;
        ssize_t capacity;
    } steps[] = {
        {"insert 1 at 0",
         [](TextureAtlas* a) {
             auto q = marked(1);
             a->insertQuad(&q, 0);
         },
         {1},
         4},
        {"insert 2 at 0",
         [](TextureAtlas* a) {
             auto q = marked(2);
             a->insertQuad(&q, 0);
         },
         {2, 1},
         4},
        {"insert 3 at 1",
         [](TextureAtlas* a) {
             auto q = marked(3);
             // Inserting in the middle shifts the tail by one: {2, 1} becomes {2, 3, 1}.
             a->insertQuad(&q, 1);
         },
         {2, 3, 1},
         4},
        {"update 1 with 4",
         [](TextureAtlas* a) {
             auto q = marked(4);
             a->updateQuad(&q, 1);
         },
         {2, 4, 1},
         4},
        {"remove first", [](TextureAtlas* a) { a->removeQuadAtIndex(0); }, {4, 1}, 4},
        {"remove last", [](TextureAtlas* a) { a->removeQuadAtIndex(1); }, {4}, 4},
        {"grow to 8", [](TextureAtlas* a) { a->resizeCapacity(8); }, {4}, 8},
        {"update 5 past the end",
         [](TextureAtlas* a) {
             auto q = marked(5);
             // One quad is counted at this point; writing index 5 raises the total to 6, and slots
             // 1 to 4 are exposed without having been set.
             a->updateQuad(&q, 5);
         },
         {4, -1, -1, -1, -1, 5},
         8}, // the quads between are left as they were
        {"shrink to 2", [](TextureAtlas* a) { a->resizeCapacity(2); }, {4, -1}, 2},
        {"remove all", [](TextureAtlas* a) { a->removeAllQuads(); }, {}, 2},
    };
    for (const auto& step : steps) {
        step.apply(atlas);
        std::vector<float> actual = marks(atlas);
        // Fatal, because the loop below indexes expected by the actual size.
        ASSERT_EQ(actual.size(), step.expected.size()) << step.what;
        for (size_t i = 0; i < actual.size(); ++i)
            if (step.expected[i] >= 0) {
                EXPECT_EQ(actual[i], step.expected[i]) << step.what << " at " << i;
            }
        EXPECT_EQ(atlas->getCapacity(), step.capacity) << step.what;
    }
    // Removing the quads resets the total but keeps the capacity, which is still 2 here.
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");

    // Drawing nothing touches neither GL nor the statistics.
    Renderer* renderer = director->getRenderer();
    // The statistics are cleared first so that the zero batches below can only describe the empty
    // draw.
    renderer->clearDrawStats();
    GLCallCounter calls;
    atlas->drawNumberOfQuads(0, 0);
    EXPECT_EQ(calls.count("glBindTexture"), 0);
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
    atlas->release();
}

TEST_F(TextureAtlasTest, QuadsPastTheSixteenBitIndexRangeDrawWhereTheyAre)
{
    // 16-bit indices reach 16,384 quads from one base vertex; quad 16,386 must
    // still be drawn as itself, not as quad 2.
    constexpr ssize_t count = 16390;
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(makeTexture(2, 2, true), count));
    // Raises the total to the full count, so the draw covers index 16386 and the quads around it.
    atlas->increaseTotalQuadsWith(count); // all zero-area quads...
    V3F_C4B_T2F_Quad quad{};
    const float l = 0.0f, r = 0.5f, b = 0.0f, t = 0.5f; // ...but this one: the upper-right quarter's corner
    quad.tl.vertices = Vec3(l, t, 0);
    quad.bl.vertices = Vec3(l, b, 0);
    quad.tr.vertices = Vec3(r, t, 0);
    quad.br.vertices = Vec3(r, b, 0);
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = Color4B::WHITE;
    // With four vertices a quad, this one starts at vertex 65,544. Cut to 16 bits that is 8, the
    // first vertex of quad 2, which has no area, so a wrapped index would leave the square black.
    atlas->updateQuad(&quad, 16386);

    drawInClipSpace(atlas);

    // 5/8 of the viewport is 0.25 in clip space, inside the square from 0 to 0.5; the 1/4 point
    // below is -0.5, outside it.
    const auto inside = readPixels(kGLContextWidth * 5 / 8, kGLContextHeight * 5 / 8, 1, 1);
    const auto outside = readPixels(kGLContextWidth / 4, kGLContextHeight / 4, 1, 1);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(outside[0], 0);
    atlas->release();
}

// A white quad over the square [l, l + 0.5] x [b, b + 0.5] in clip space.
V3F_C4B_T2F_Quad whiteSquare(float l, float b)
{
    V3F_C4B_T2F_Quad quad{};
    quad.tl.vertices = Vec3(l, b + 0.5f, 0);
    quad.bl.vertices = Vec3(l, b, 0);
    quad.tr.vertices = Vec3(l + 0.5f, b + 0.5f, 0);
    quad.br.vertices = Vec3(l + 0.5f, b, 0);
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = Color4B::WHITE;
    return quad;
}

// Runs the same draw, change and redraw sequence under two renderer names. The name is the one
// thing that differs between the passes, and both must give the same pixels.
TEST_F(TextureAtlasTest, ChangedQuadsReachTheNextDrawWhetherOrphanedOrRefilledInPlace)
{
    auto* config = Configuration::getInstance();
    const auto redAt = [](int x, int y) { return readPixels(x, y, 1, 1)[0]; };
    // In clip space the two probes are 0.25 and -0.25 on both axes, so each lies inside just one
    // of the two squares drawn below.
    const int upperRight[2] = {kGLContextWidth * 5 / 8, kGLContextHeight * 5 / 8};
    const int lowerLeft[2] = {kGLContextWidth * 3 / 8, kGLContextHeight * 3 / 8};
    for (const char* rendererName : {"llvmpipe (LLVM 15.0.6, 256 bits)", "A GPU"}) {
        SCOPED_TRACE(rendererName);
        applyRendererName(rendererName);

        // A new atlas for each name, so nothing uploaded in the first pass can serve the second.
        auto* atlas = new TextureAtlas();
        ASSERT_TRUE(atlas->initWithTexture(makeTexture(2, 2, true), 4));
        V3F_C4B_T2F_Quad quad = whiteSquare(0.0f, 0.0f);
        atlas->insertQuad(&quad, 0);
        const auto draw = [&] { drawInClipSpace(atlas); };

        draw();
        EXPECT_EQ(redAt(upperRight[0], upperRight[1]), 255);
        EXPECT_EQ(redAt(lowerLeft[0], lowerLeft[1]), 0);

        quad = whiteSquare(-0.5f, -0.5f);
        atlas->updateQuad(&quad, 0);
        draw();
        // Each draw clears first, so black here means the old quad is gone, and not merely that a
        // new one was added.
        EXPECT_EQ(redAt(upperRight[0], upperRight[1]), 0);
        EXPECT_EQ(redAt(lowerLeft[0], lowerLeft[1]), 255);

        draw(); // unchanged quads are drawn from what was uploaded
        // Because of the clear, this red comes from a real second draw and is not left over from
        // the previous one.
        EXPECT_EQ(redAt(lowerLeft[0], lowerLeft[1]), 255);
        atlas->release();
    }
    // Reads the driver's own values again, so the name applied last does not reach later tests.
    config->gatherGPUInfo();
}

class TileNode : public AtlasNode {
public:
    static TileNode* make(Texture2D* texture)
    {
        auto* node = new TileNode();
        // A non-fatal check, since gtest's fatal ones cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(node->initWithTexture(texture, 10, 10, 4));
        node->autorelease();
        return node;
    }
};

TEST_F(TextureAtlasTest, AtlasNodeTilesAndColour)
{
    // At factor 2 the 100 x 50 pixel texture measures 50 x 25 points. With 10-point tiles that
    // gives 5 a row and 2.5 a column, truncated to 2.
    director->setContentScaleFactor(2.0f);
    TileNode* node = TileNode::make(makeTexture(100, 50, true));
    EXPECT_EQ(node->getItemsPerRow(), 5); // 50 points wide
    EXPECT_EQ(node->getItemsPerColumn(), 2);
    node->setIgnoreContentScaleFactor(true);
    // The counts are recomputed after the flag changes; tiles are now measured against pixels,
    // giving 100 / 10 and 50 / 10.
    node->calculateMaxItems();
    EXPECT_EQ(node->getItemsPerRow(), 10);
    EXPECT_EQ(node->getItemsPerColumn(), 5);
    director->setContentScaleFactor(1.0f);

    // Premultiplied texture: opacity scales the colour passed to the node, not the one kept.
    EXPECT_TRUE(node->isOpacityModifyRGB());
    // Opacity is set before the colour, so setColor already scales by 128 / 255: 255 becomes 128,
    // and 100 becomes 50.2, truncated to 50.
    node->setOpacity(128);
    node->setColor(Color3B(255, 100, 0));
    EXPECT_EQ(node->getColor(), Color3B(255, 100, 0));
    // The qualified call bypasses the AtlasNode override and reads the scaled colour that the base
    // class stores.
    EXPECT_EQ(node->Node::getColor(), Color3B(128, 50, 0));
    // The colour is already multiplied by alpha, so the source factor must not multiply it again.
    EXPECT_EQ(node->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
}

} // namespace
} // namespace tern::test
