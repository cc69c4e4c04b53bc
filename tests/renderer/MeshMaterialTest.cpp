// Mesh commands drawn through materials of several passes, and the vertex
// bindings those passes bind, checked as pixels and GL state.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstddef>

#include "2d/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/Material.h"
#include "tern/renderer/MeshCommand.h"
#include "tern/renderer/Pass.h"
#include "tern/renderer/Primitive.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/VertexAttribBinding.h"

namespace tern::test {
namespace {

constexpr int W = kGLContextWidth;
constexpr int H = kGLContextHeight;

// Interleaved vertex: two floats and then four colour bytes, so the colour starts at byte 8. The
// attribute descriptions take their stride and offset from this layout.
struct ColorVertex {
    float x, y;
    Color4B color;
};

class MeshMaterialTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        FreshDirectorTest::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        glViewport(0, 0, W, H);
        director->getRenderer()->initGLView(); // no GL view: draw into the test's context
    }

    // Each call makes a new state, so two states of the same program can hold different colours. A
    // state shared by program name would let the second colour overwrite the first.
    static GLProgramState* colorState(const char* programKey)
    {
        return GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(programKey));
    }

    static Color4B pixel(int x, int y)
    {
        auto p = readPixels(x, y, 1, 1);
        return Color4B(p[0], p[1], p[2], p[3]);
    }
};

::testing::AssertionResult near(const Color4B& actual, const Color3B& expected)
{
    // A channel may be off by up to 6 in either direction: for an expected 255, 249 passes and 248
    // fails. Alpha is not compared.
    auto off = [](int a, int e) { return a - e > 6 || e - a > 6; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return ::testing::AssertionFailure()
            << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ") want ("
            << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MeshMaterialTest, EveryPassOfTheMaterialDrawsTheMeshWithItsOwnProgramAndState)
{
    // A quad over the lower-left quarter of clip space.
    const float quad[] = {-1, -1, 0, -1, -1, 0, 0, 0};
    // Two triangles that share the edge between vertices 1 and 2, so four vertices are drawn with
    // six indices.
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    auto* vertices = VertexBuffer::create(2 * sizeof(float), 4);
    vertices->updateVertices(quad, 4, 0);
    auto* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    indexBuffer->updateIndices(indices, 6, 0);
    const GLuint vbo = vertices->getVBO();
    const GLuint ibo = indexBuffer->getVBO();

    // First pass: opaque red with its own program state.
    GLProgramState* red = colorState("ShaderPosition_uColor");
    red->setUniformVec4("u_color", Vec4(1, 0, 0, 1));
    // With a vertex buffer bound, the pointer is a byte offset, so null means the start of the
    // buffer. Stride 0 means tightly packed pairs of floats.
    red->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    Pass* first = Pass::create(red);
    // The binding takes its attributes from the program state, so they have to be described before
    // it is created; an attribute without a description stays disabled.
    first->setVertexAttribBinding(VertexAttribBinding::create(vbo, ibo, red));
    first->getStateBlock()->setBlend(false);
    first->getStateBlock()->setDepthTest(false);

    // Second pass: no program state of its own, so the material's node's green
    // one; added on top of the red, giving yellow.
    GLProgramState* green = colorState("ShaderPosition_uColor");
    green->setUniformVec4("u_color", Vec4(0, 1, 0, 1));
    green->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    Node* owner = Node::create();
    // The owner becomes the material's target below, and that is how the second pass gets to the
    // green state.
    owner->setGLProgramState(green);
    Pass* second = Pass::create();
    second->setVertexAttribBinding(VertexAttribBinding::create(vbo, ibo, green));
    // Source and destination are both taken in full, so red (1, 0, 0) plus green (0, 1, 0) gives
    // (1, 1, 0). Had the second pass replaced the first, the pixel would be green.
    second->getStateBlock()->setBlendSrc(GL_ONE);
    second->getStateBlock()->setBlendDst(GL_ONE);
    // Both passes draw the same quad at the same depth. Under a GL_LESS depth test the second
    // would be rejected wherever the first had written depth.
    second->getStateBlock()->setDepthTest(false);

    Material* material = Material::create();
    material->setTarget(owner);
    material->addPass(first);
    material->addPass(second);
    EXPECT_EQ(second->getMaterial(), material);

    // With an identity projection and an identity model-view, the quad's coordinates are clip
    // coordinates. The push lets the pop at the end restore the previous projection.
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);
    // The same command must give the same pixels and counts whether the renderer batches it or
    // runs it by itself.
    for (bool skipBatching : {false, true}) {
        SCOPED_TRACE(skipBatching ? "executed alone" : "as a batch");
        // The renderer is handed the command's address, so the command has to stay alive until
        // render returns.
        MeshCommand command;
        command.init(0, material, vbo, ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
        command.setSkipBatching(skipBatching);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Renderer* renderer = director->getRenderer();
        // The counters are cleared in each round, so that the second round does not add to the
        // first.
        renderer->clearDrawStats();
        renderer->addCommand(&command);
        renderer->render();
        // Each pass is one draw of 6 indices, which gives 2 draws and 2 * 6 = 12 vertices. Indices
        // are counted here, not the four distinct vertices.
        EXPECT_EQ(renderer->getDrawnBatches(), 2u);
        EXPECT_EQ(renderer->getDrawnVertices(), 12u);
        EXPECT_TRUE(near(pixel(W / 4, H / 4), Color3B(255, 255, 0)));
        // The centre of the upper-right quarter lies outside the quad and must keep the clear
        // colour.
        EXPECT_TRUE(near(pixel(3 * W / 4, 3 * H / 4), Color3B::BLACK));
        // The last pass's blend function is undone.
        EXPECT_EQ(RenderState::StateBlock::_defaultState->getBits() & RenderState::StateBlock::RS_BLEND_FUNC, 0);
        // The mesh's index buffer must not stay bound after the frame, because a later indexed
        // draw from client memory would read its pointer as an offset into that buffer.
        GLint bound = -1;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
    }
    director->popMatrix(Director::MatrixStackType::PROJECTION);
}

TEST_F(MeshMaterialTest, BindingWithAVertexArrayObjectRecordsTheBuffersAndEnabledAttributes)
{
    // The test fails, rather than skips, where vertex array objects are not available, since
    // everything below depends on them.
    ASSERT_TRUE(Configuration::getInstance()->supportsShareableVAO() && glext::hasVertexArrayObjects());
    auto* vertices = VertexBuffer::create(sizeof(ColorVertex), 3);
    auto* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 3);
    const GLuint vbo = vertices->getVBO();
    const GLuint ibo = indexBuffer->getVBO();
    GLProgramState* state = colorState("ShaderPositionTextureColor"); // position, colour, texcoord
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
    // GL_TRUE makes GL scale the bytes from 0..255 to 0..1, and the offset skips the two position
    // floats.
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColorVertex),
                                  reinterpret_cast<void*>(offsetof(ColorVertex, color)));

    VertexAttribBinding* binding = VertexAttribBinding::create(vbo, ibo, state);
    ASSERT_NE(binding, nullptr);
    EXPECT_NE(binding->getVAO(), 0u);
    EXPECT_EQ(binding->getVertexAttribsFlags(), 3u); // the texture coordinates were never described
    // The same buffers and the same state give back the existing binding. A different state gets
    // its own, even for the same program, because its attributes may be described differently.
    EXPECT_EQ(VertexAttribBinding::create(vbo, ibo, state), binding);
    EXPECT_NE(VertexAttribBinding::create(vbo, ibo, colorState("ShaderPositionTextureColor")), binding);

    // Building it left no vertex-array object or buffer bound.
    GLint value = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);

    binding->bind();
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &value);
    EXPECT_EQ(static_cast<GLuint>(value), binding->getVAO());
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    // The element buffer binding belongs to the vertex array object, so it comes back when the
    // object is bound.
    EXPECT_EQ(static_cast<GLuint>(value), ibo);

    // What GL should report for one attribute. For a disabled attribute the remaining fields are
    // fillers, since the loop stops after checking the enabled flag.
    struct Expected {
        GLuint index;
        GLint enabled, size, type, normalized;
        std::size_t offset;
    };
    const Expected expected[] = {
        {GLProgram::VERTEX_ATTRIB_POSITION, 1, 2, GL_FLOAT, 0, 0},
        {GLProgram::VERTEX_ATTRIB_COLOR, 1, 4, GL_UNSIGNED_BYTE, 1, offsetof(ColorVertex, color)},
        {GLProgram::VERTEX_ATTRIB_TEX_COORD, 0, 0, 0, 0, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.index);
        auto attrib = [&](GLenum pname) {
            // Starting from -1 makes a query that writes nothing show up as a mismatch, even where
            // 0 is expected.
            GLint v = -1;
            glGetVertexAttribiv(e.index, pname, &v);
            return v;
        };
        EXPECT_EQ(attrib(GL_VERTEX_ATTRIB_ARRAY_ENABLED), e.enabled);
        if (!e.enabled) continue;
        EXPECT_EQ(static_cast<GLuint>(attrib(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)), vbo);
        EXPECT_EQ(attrib(GL_VERTEX_ATTRIB_ARRAY_SIZE), e.size);
        EXPECT_EQ(attrib(GL_VERTEX_ATTRIB_ARRAY_TYPE), e.type);
        EXPECT_EQ(attrib(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), e.normalized);
        EXPECT_EQ(attrib(GL_VERTEX_ATTRIB_ARRAY_STRIDE), static_cast<GLint>(sizeof(ColorVertex)));
        void* pointer = nullptr;
        glGetVertexAttribPointerv(e.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // The attribute reads from a buffer, so the pointer GL returns is really the byte offset:
        // 0 for the position and 8 for the colour.
        EXPECT_EQ(reinterpret_cast<std::size_t>(pointer), e.offset);
    }

    // Unbinding must leave object 0 current; otherwise later attribute and index buffer calls
    // would change this binding's recorded state.
    binding->unbind();
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &value);
    EXPECT_EQ(value, 0);
}

} // namespace
} // namespace tern::test
