// Colour and gradient layers, draw nodes and nested stencil clipping, drawn
// headless and read back as pixels.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "DirectorFixture.h"
#include "support/GLTestContext.h"
#include "tern/2d/DrawNode.h"
#include "tern/2d/Layer.h"
#include "tern/2d/StencilStateManager.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/MeshCommand.h"
#include "tern/renderer/Primitive.h"
#include "tern/renderer/PrimitiveCommand.h"
#include "tern/renderer/Renderer.h"

namespace tern::test {
namespace {

// The window size is set to these values too, so node positions in the tests can be read directly
// as pixel coordinates.
constexpr int W = kGLContextWidth;
constexpr int H = kGLContextHeight;

// Fixture for drawing without a window: nodes go through renderWith, which renders a short-lived
// scene, and pixel then reads the result back from the same context.
class LayerDrawPixelsTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below already use its director.
        FreshDirectorTest::SetUp();
        director->setWinSize(Size(W, H));
        director->setProjection(Director::Projection::_3D);
        // Cameras and GL get the same rectangle, since some tests draw through a scene's camera
        // and others issue GL calls directly.
        Camera::setDefaultViewport(experimental::Viewport(0, 0, W, H));
        glViewport(0, 0, W, H);
        director->getRenderer()->initGLView(); // no GL view: draw into the test's context
    }

    // Renders a scene holding the node, after clearing to black.
    void renderWith(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        // The director is not running this scene, so it is entered and left by hand around the
        // render.
        scene->onEnter();
        director->getRenderer()->clear();
        // Zeroing the counters here means that the batches and vertices a test reads afterwards
        // belong to this render alone.
        director->getRenderer()->clearDrawStats();
        scene->render(director->getRenderer(), Mat4::IDENTITY);
        scene->onExit();
        scene->removeChild(node, false); // free to be rendered again (the pool still holds it)
    }

    // Counts y from the bottom edge, as GL does, so (0, 0) is the bottom-left pixel and (W - 1, H
    // - 1) the top-right one.
    static Color4B pixel(int x, int y)
    {
        auto p = readPixels(x, y, 1, 1);
        return Color4B(p[0], p[1], p[2], p[3]);
    }
};

// Each channel within tolerance of the expected one.
::testing::AssertionResult near(const Color4B& actual, const Color3B& expected, int tolerance = 6)
{
    // A difference equal to the tolerance still passes: for a wanted 128 and the default 6, values
    // from 122 to 134 are accepted. Alpha is not compared.
    auto off = [&](int a, int e) { return a - e > tolerance || e - a > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        // Returning a result instead of a bool lets EXPECT_TRUE print both colours. The casts make
        // the byte-sized channels print as numbers, not characters.
        return ::testing::AssertionFailure()
            << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ") want ("
            << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(LayerDrawPixelsTest, ColorLayerCoversTheWindowAtItsOpacity)
{
    auto* layer = LayerColor::create(Color4B(0, 0, 0, 128));
    // No size was given, so the layer takes the whole window.
    EXPECT_EQ(layer->getContentSize(), Size(W, H));
    EXPECT_FLOAT_EQ(layer->getSquareColors()[3].a, 128 / 255.0f);

    // Opacity and colour changes reach the corners at once.
    layer->setColor(Color3B(255, 255, 255));
    layer->setOpacity(255);
    EXPECT_FLOAT_EQ(layer->getSquareColors()[0].a, 1.0f);
    // Corner 3 is the top-right one, so its vertex equals the new size.
    layer->setContentSize(Size(100, 50));
    EXPECT_EQ(layer->getSquareVertices()[3], Vec2(100, 50));

    layer->setColor(Color3B(0, 255, 0));
    // At (20, 10) with size 100 x 50 the layer covers x from 20 to 120 and y from 10 to 60. The
    // first two samples lie just inside opposite corners, the other two just past the right and
    // top edges.
    layer->setPosition(20, 10);
    renderWith(layer);
    EXPECT_TRUE(near(pixel(21, 11), Color3B(0, 255, 0)));
    EXPECT_TRUE(near(pixel(118, 58), Color3B(0, 255, 0)));
    EXPECT_TRUE(near(pixel(122, 30), Color3B::BLACK));
    EXPECT_TRUE(near(pixel(50, 62), Color3B::BLACK));
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 4u);

    // Straight-alpha blending: half-transparent white over black gives mid grey.
    auto* veil = LayerColor::create(Color4B(255, 255, 255, 128));
    renderWith(veil);
    // 255 * 128 / 255 leaves 128 over black. The tighter tolerance of 2 would catch alpha being
    // applied twice, which would give about 64.
    EXPECT_TRUE(near(pixel(128, 128), Color3B(128, 128, 128), 2));
}

TEST_F(LayerDrawPixelsTest, TouchWiringFollowsModeAndSwallowing)
{
    auto* layer = Layer::create();
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = -1>");
    layer->setTouchEnabled(true);
    EventListener* first = layer->getTouchListener();
    // All-at-once is the mode a layer starts with, so enabling touch without choosing one yields
    // this type.
    ASSERT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(first), nullptr);
    layer->setTouchEnabled(true); // unchanged: still the one listener
    EXPECT_EQ(layer->getTouchListener(), first);

    // Changing the mode while touch is on replaces the listener, so the pointer is fetched again
    // and first is not used any more.
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    layer->setSwallowsTouches(false);
    // Fetched again, because a change of swallowing may also come with a new listener.
    oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_FALSE(oneByOne->isSwallowTouches());
    EXPECT_TRUE(oneByOne->onTouchBegan(nullptr, nullptr)); // bound to the layer's onTouchBegan

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    // Keyboard and keypad are two names for one switch: what is set through one is read back
    // through the other.
    layer->setKeyboardEnabled(true);
    EXPECT_TRUE(layer->isKeypadEnabled());
    layer->setKeypadEnabled(false);
    EXPECT_FALSE(layer->isKeyboardEnabled());
}

TEST_F(LayerDrawPixelsTest, GradientCornersFollowTheVector)
{
    struct Case {
        // Points from the start colour towards the end colour, so (0, -1) runs downwards and puts
        // the start colour on top.
        Vec2 vector;
        Color3B bottomLeft, bottomRight, topLeft, topRight;
    };
    const Color3B red = Color3B::RED, blue = Color3B::BLUE;
    const Case cases[] = {
        {Vec2(1, 0), red, blue, red, blue},  // start on the left
        {Vec2(0, -1), blue, blue, red, red}, // the default: start on top
        {Vec2(0, 0), red, red, red, red},    // no direction: the start colour only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vector (" << c.vector.x << ", " << c.vector.y << ")");
        auto* gradient = LayerGradient::create();
        // Each pass makes a new gradient, so the default vector is checked before the case
        // replaces it.
        EXPECT_EQ(gradient->getVector(), Vec2(0, -1));
        gradient->setStartColor(red);
        gradient->setEndColor(blue);
        gradient->setVector(c.vector);
        renderWith(gradient);
        EXPECT_TRUE(near(pixel(0, 0), c.bottomLeft));
        EXPECT_TRUE(near(pixel(W - 1, 0), c.bottomRight));
        EXPECT_TRUE(near(pixel(0, H - 1), c.topLeft));
        EXPECT_TRUE(near(pixel(W - 1, H - 1), c.topRight));
    }

    // A diagonal reaches the pure colours at opposite corners and mixes them at the others.
    auto* diagonal = LayerGradient::create();
    diagonal->setStartColor(red);
    diagonal->setEndColor(blue);
    diagonal->setVector(Vec2(1, 1));
    renderWith(diagonal);
    EXPECT_TRUE(near(pixel(0, 0), red));
    EXPECT_TRUE(near(pixel(W - 1, H - 1), blue));
    // This corner lies midway along the diagonal, so it gets half of each colour: 255 / 2 is about
    // 127 of red and of blue.
    EXPECT_TRUE(near(pixel(W - 1, 0), Color3B(127, 0, 127)));
}

TEST_F(LayerDrawPixelsTest, DrawNodeFillsAPolygonWithItsOutline)
{
    auto* draw = DrawNode::create(2.0f);
    renderWith(draw);
    // The stats were reset inside renderWith, so zero means the empty node queued nothing to draw.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0u); // empty: no command

    const Vec2 square[] = {{64, 64}, {192, 64}, {192, 192}, {64, 192}};
    draw->drawPolygon(square, 4, Color4F(0, 0, 1, 1), 0.0f, Color4F(1, 0, 0, 1));
    // The count is in vertices, not triangles: a four-cornered fill is 2 triangles, so 2 * 3 = 6.
    // A border width of 0 adds no outline.
    EXPECT_EQ(draw->getTriangleCount(), 6);
    // Without this the second polygon would be added to the first and the count would reach 36.
    draw->clear();
    draw->drawPolygon(square, 4, Color4F(0, 0, 1, 1), 4.0f, Color4F(1, 0, 0, 1));
    // The fill's 6 vertices plus two triangles for each of the 4 edges: 6 + 4 * 6 = 30.
    EXPECT_EQ(draw->getTriangleCount(), 30);
    renderWith(draw);
    // Fill and outline share one buffer and go out in a single draw.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 30u);

    EXPECT_TRUE(near(pixel(128, 128), Color3B::BLUE)); // fill
    EXPECT_TRUE(near(pixel(64, 128), Color3B::RED));   // outline straddles the edge
    // The top edge is at y = 192, so this pixel is outside the polygon and is red only because the
    // outline also extends outwards.
    EXPECT_TRUE(near(pixel(128, 193), Color3B::RED));
    EXPECT_TRUE(near(pixel(40, 128), Color3B::BLACK)); // outside
    EXPECT_TRUE(near(pixel(200, 200), Color3B::BLACK));

    // Opacity scales the premultiplied colours.
    draw->setOpacity(128);
    // The polygon is not drawn into the node again, so the new opacity has to apply to geometry
    // that is already stored.
    renderWith(draw);
    EXPECT_TRUE(near(pixel(128, 128), Color3B(0, 0, 128), 2));
}

TEST_F(LayerDrawPixelsTest, DrawNodeLinesGrowTheirBufferAndDrawAlone)
{
    auto* draw = DrawNode::create(2.0f);
    EXPECT_EQ(draw->getLineCapacity(), 256);
    draw->ensureCapacityGLLine(300);
    // The argument asks for room for that many more vertices and is not a total: 256 + 300 = 556.
    EXPECT_EQ(draw->getLineCapacity(), 556);

    const Vec2 points[] = {{10, 10}, {240, 10}, {240, 240}, {10, 240}};
    draw->drawPoly(points, 4, false, Color4F(1, 1, 1, 1));
    // An open run through 4 points has 3 segments of 2 vertices each.
    EXPECT_EQ(draw->getLineCount(), 6);
    draw->drawPoly(points, 4, true, Color4F(1, 1, 1, 1));
    // Closing the run adds a fourth segment, so this call adds 8 vertices to the 6 already stored.
    EXPECT_EQ(draw->getLineCount(), 14);

    draw->clear();
    draw->setLineWidth(5.0f);
    // clear() also puts the line width back to the value given to create, so the 5 set just before
    // is lost.
    draw->clear();
    EXPECT_FLOAT_EQ(draw->getLineWidth(), 2.0f);

    draw->drawLine(Vec2(0, 128), Vec2(256, 128), Color4F(0, 1, 0, 1));
    renderWith(draw);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u); // only the line command
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 2u);
    EXPECT_TRUE(near(pixel(100, 128), Color3B::GREEN));
    // Twelve pixels above the line, well beyond its width of 2.
    EXPECT_TRUE(near(pixel(100, 140), Color3B::BLACK));
}

// Draws a rectangle in clip space with a plain colour through the current stencil state.
void drawClipRect(float x0, float y0, float x1, float y1, const Color4F& color)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    program->use();
    Director* director = Director::getInstance();
    // With both matrices at identity the corners are clip coordinates, where -1 to 1 spans the
    // window. The stacks are popped at the end so that later drawing finds its own matrices again.
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);
    // Must follow the identity loads, because the built-in uniforms take their matrices from these
    // stacks.
    program->setUniformsForBuiltins();
    const GLfloat rgba[] = {color.r, color.g, color.b, color.a};
    program->setUniformLocationWith4fv(program->getUniformLocation("u_color"), rgba, 1);
    // The corners run around the rectangle, so the fan splits it into triangles 0-1-2 and 0-2-3.
    const GLfloat corners[] = {x0, y0, x1, y0, x1, y1, x0, y1};
    // With no buffer bound, GL reads the vertices from the corners array itself. With one bound,
    // the same pointer would be taken as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    director->popMatrix(Director::MatrixStackType::PROJECTION);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// Each clipper goes through the same steps: onBeforeVisit, draw the stencil shape,
// onAfterDrawStencil, draw the content, onAfterVisit. The inner one must open and close entirely
// within the outer one's content phase.
TEST_F(LayerDrawPixelsTest, NestedStencilClippersIntersectAndGiveTheirBitsBack)
{
    for (bool innerInverted : {false, true}) {
        SCOPED_TRACE(innerInverted ? "inner inverted" : "both plain");
        glClearColor(0, 0, 0, 1);
        // The stencil starts from zero in each pass, so bits left by earlier drawing cannot let
        // content through.
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Source colours are written unchanged, so the expected pixels do not depend on what was
        // drawn below.
        GL::blendFunc(GL_ONE, GL_ZERO);
        // -1 means no clipper is open. On the second pass this also shows that the first gave back
        // every layer it took.
        ASSERT_EQ(StencilStateManager::getCurrentLayer(), -1);

        StencilStateManager outer, inner;
        inner.setInverted(innerInverted);
        outer.onBeforeVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);
        drawClipRect(-1, -1, 0, 1, Color4F(1, 1, 1, 1)); // stencil: left half
        outer.onAfterDrawStencil();
        // Drawn over the whole window, yet only the left half survives the stencil.
        drawClipRect(-1, -1, 1, 1, Color4F(0, 0, 0.5f, 1)); // the outer clipper's content

        inner.onBeforeVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), 1);
        drawClipRect(-1, 0, 1, 1, Color4F(1, 1, 1, 1)); // stencil: top half
        inner.onAfterDrawStencil();
        drawClipRect(-1, -1, 1, 1, Color4F(1, 0, 0, 1)); // the clipped content
        inner.onAfterVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);

        outer.onAfterVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

        // Top-left is inside both; bottom-left inside the outer only; the right half outside.
        const Color3B inBoth = innerInverted ? Color3B(0, 0, 127) : Color3B::RED;
        const Color3B outerOnly = innerInverted ? Color3B::RED : Color3B(0, 0, 127);
        EXPECT_TRUE(near(pixel(W / 4, 3 * H / 4), inBoth));
        EXPECT_TRUE(near(pixel(W / 4, H / 4), outerOnly));
        EXPECT_TRUE(near(pixel(3 * W / 4, 3 * H / 4), Color3B::BLACK));
        EXPECT_TRUE(near(pixel(3 * W / 4, H / 4), Color3B::BLACK));
    }
    // GL state outlives the test, so the premultiplied blend function is put back for whatever
    // draws next.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(LayerDrawPixelsTest, PrimitiveCommandDrawsIndexedAndPlainPrimitives)
{
    // Two floats take 8 bytes, so the colour starts at byte 8, which is the offset given to the
    // second stream below.
    struct Vertex {
        float x, y;
        Color4B color;
    };
    // Covers the left half of clip space. The corners are in strip order, so the same four
    // vertices serve both the strip and the indexed triangles.
    const Vertex quad[] = {
        {-1, -1, Color4B::RED},
        {0, -1, Color4B::RED},
        {-1, 1, Color4B::RED},
        {0, 1, Color4B::RED},
    };
    auto* buffer = VertexBuffer::create(sizeof(Vertex), 4);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->updateVertices(quad, 4, 0));
    // Four vertices starting at index 1 would need room for five, and the update is refused.
    EXPECT_FALSE(buffer->updateVertices(quad, 4, 1)); // would run past the end
    auto* data = VertexData::create();
    data->setStream(buffer, VertexStreamAttribute(0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 2));
    // The last argument normalises the bytes, so 255 reaches the shader as 1.0.
    data->setStream(buffer, VertexStreamAttribute(8, GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4, true));
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    auto* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    indexBuffer->updateIndices(indices, 6, 0);

    auto* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor");
    // Together with the identity transform passed to init, this makes the vertex positions clip
    // coordinates.
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "plain");
        auto* primitive =
            Primitive::create(data, indexed ? indexBuffer : nullptr, indexed ? GL_TRIANGLES : GL_TRIANGLE_STRIP);
        // Counts indices when there is an index buffer and vertices when there is none, which is
        // why the drawn-vertex total differs between the passes.
        primitive->setCount(indexed ? 6 : 4);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        director->getRenderer()->clearDrawStats();
        PrimitiveCommand command;
        command.init(0, 0, state, BlendFunc::DISABLE, primitive, Mat4::IDENTITY, 0);
        // Executed directly, without passing through the renderer's queue, yet still counted in
        // its draw stats.
        command.execute();
        EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
        EXPECT_EQ(director->getRenderer()->getDrawnVertices(), indexed ? 6u : 4u);
        EXPECT_TRUE(near(pixel(W / 4, H / 2), Color3B::RED));
        EXPECT_TRUE(near(pixel(3 * W / 4, H / 2), Color3B::BLACK));
    }
    director->popMatrix(Director::MatrixStackType::PROJECTION);
}

TEST_F(LayerDrawPixelsTest, MeshCommandsThroughTheRendererDrawTheirIndexedBuffers)
{
    struct Vertex {
        float x, y;
        Color4B color;
    };
    // A red quad over the lower-left quarter of clip space.
    const Vertex quad[] = {
        {-1, -1, Color4B::RED},
        {0, -1, Color4B::RED},
        {-1, 0, Color4B::RED},
        {0, 0, Color4B::RED},
    };
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    auto* vertices = VertexBuffer::create(sizeof(Vertex), 4);
    vertices->updateVertices(quad, 4, 0);
    auto* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    indexBuffer->updateIndices(indices, 6, 0);

    auto* state = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor"));
    // The mesh's vertices sit in a buffer object, so the pointers are byte offsets: null means the
    // start of each vertex.
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  reinterpret_cast<void*>(offsetof(Vertex, color)));
    // With blending and depth testing off, neither quad's pixels depend on what the buffers
    // already hold.
    auto* block = RenderState::StateBlock::create();
    block->setBlend(false);
    block->setDepthTest(false);

    // The same mesh twice: the second moved to the upper-right quarter.
    Mat4 moved;
    // Shifting by 1 on both axes moves the range -1 to 0 onto 0 to 1.
    Mat4::createTranslation(1, 1, 0, &moved);
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);
    // Both settings must give the same picture and the same counts: sharing a batch saves state
    // changes, but each mesh still issues its own draw of 6 indices, 12 in total.
    for (bool skipBatching : {false, true}) {
        SCOPED_TRACE(skipBatching ? "each on its own" : "one batch");
        MeshCommand first, second;
        first.init(0, 0, state, block, vertices->getVBO(), indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                   Mat4::IDENTITY, 0);
        second.init(0, 0, state, block, vertices->getVBO(), indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                    moved, 0);
        first.setSkipBatching(skipBatching);
        second.setSkipBatching(skipBatching);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Renderer* renderer = director->getRenderer();
        renderer->clearDrawStats();
        renderer->addCommand(&first);
        renderer->addCommand(&second);
        // The commands are only queued by address until here, so render() has to run before first
        // and second go out of scope.
        renderer->render();
        EXPECT_EQ(renderer->getDrawnBatches(), 2u);
        EXPECT_EQ(renderer->getDrawnVertices(), 12u);
        EXPECT_TRUE(near(pixel(W / 4, H / 4), Color3B::RED));
        EXPECT_TRUE(near(pixel(3 * W / 4, 3 * H / 4), Color3B::RED));
        EXPECT_TRUE(near(pixel(3 * W / 4, H / 4), Color3B::BLACK));
    }
    director->popMatrix(Director::MatrixStackType::PROJECTION);
}

} // namespace
} // namespace tern::test
