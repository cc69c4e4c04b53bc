/*
 * Checks shader programs from source text to pixels: building them, finding their attributes and
 * uniforms, skipping repeated uniform values and feeding in the built-in matrices. Built-in
 * programs are borrowed from the shared cache, while tests that need a shader of their own hold an
 * OwnProgram, which builds one from the two sources below and releases it when the test ends. A
 * program has to be in use before its uniforms are set, because glUniform calls act on the current
 * program.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/GLCallCounter.h"
#include "support/GLTestContext.h"
#include "tern/math/Mat4.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLStateCache.h"

using namespace tern;
using tern::test::GLCallCounter;

namespace {

// TN_MVPMatrix is used without a declaration, so initWithByteArrays has to supply one. Reading
// u_x[3] keeps the array's active size at 4; a driver may report a smaller size when the last
// elements are not used.
const char* kVertex = R"(
attribute vec4 a_position;
uniform vec4 u_x[4];
void main() { gl_Position = TN_MVPMatrix * a_position + u_x[0] + u_x[3]; }
)";
// Both uniforms feed the output colour, since a linker may drop an unused uniform and the lookups
// by name would then fail.
const char* kFragment = R"(
uniform float TN_alpha_value;
uniform vec4 u_tint;
void main() { gl_FragColor = u_tint * TN_alpha_value; }
)";

// A linked program from the two sources above, owned by the test.
struct OwnProgram {
    // The reference that comes with new is the one the destructor gives back through release.
    GLProgram* program = new GLProgram();
    OwnProgram()
    {
        // The order matters: linking needs both compiled stages, and uniform locations exist only
        // after a successful link, so updateUniforms comes last. EXPECT is used because ASSERT
        // cannot return from a constructor.
        EXPECT_TRUE(program->initWithByteArrays(kVertex, kFragment));
        EXPECT_TRUE(program->link());
        program->updateUniforms();
    }
    ~OwnProgram() { program->release(); }
};

} // namespace

TEST(GLProgramTest, EveryBuiltInProgramCompilesAndLinks)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    for (const char* key : GLProgramCache::KEYS) {
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        ASSERT_NE(program->getProgram(), 0u) << key;
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << key;
    }
    EXPECT_EQ(cache->getGLProgram("NoSuchProgram"), nullptr);
}

TEST(GLProgramTest, AttributesSitAtTheirFixedLocations)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache->getGLProgram("ShaderPositionTextureColor");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(program->getVertexAttrib("a_color")->index, 1u);
    EXPECT_EQ(program->getVertexAttrib("a_texCoord")->index, 2u);

    // This program spells the name with a lower-case c, yet it has to land on location 2 like
    // a_texCoord, so that the same vertex attribute flags serve both.
    GLProgram* length = cache->getGLProgram("ShaderPositionLengthTextureColor");
    ASSERT_NE(length->getVertexAttrib("a_texcoord"), nullptr);
    EXPECT_EQ(length->getVertexAttrib("a_texcoord")->index, 2u);
    EXPECT_NE(length->getUniform("u_alpha"), nullptr);
}

// Pieces are split at semicolons and empty ones are dropped, so "A;;B" yields the pieces A,
// nothing and B but only two define lines. One newline precedes the first define, and empty input
// gives an empty string without it.
TEST(GLProgramTest, DefinesBecomeOneLineEach)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"A", "\n#define A\n"},
        {"A;B", "\n#define A\n#define B\n"},
        {"A;B;", "\n#define A\n#define B\n"},
        {"A;;B", "\n#define A\n#define B\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GLProgram::convertDefines(c.in), c.out) << c.in;
    }
}

TEST(GLProgramTest, UserUniformsAreFoundByBaseNameAndBuiltInNamesAreLeftOut)
{
    OwnProgram own;
    GLProgram* p = own.program;
    const Uniform* array = p->getUniform("u_x");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->size, 4);
    EXPECT_NE(p->getUniform("u_tint"), nullptr);
    // TN_alpha_value is neither a user uniform nor a built-in one.
    EXPECT_EQ(p->getUniform("TN_alpha_value"), nullptr);
    // The name is missing from the list of user uniforms, but it is active in the linked program,
    // so a direct location lookup still finds it.
    EXPECT_GE(p->getUniformLocation("TN_alpha_value"), 0);
    EXPECT_NE(p->getUniformLocationForName(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // Neither shader source reads the time uniform, so it has no location, which is reported as
    // -1.
    EXPECT_EQ(p->getUniformLocationForName(GLProgram::UNIFORM_TIME), -1);
}

TEST(GLProgramTest, UniformCacheSuppressesRepeatedIdenticalSets)
{
    OwnProgram own;
    GLProgram* p = own.program;
    p->use();
    const GLint tint = p->getUniform("u_tint")->location;

    GLCallCounter calls;
    p->setUniformLocationWith4f(tint, 1, 2, 3, 4);
    p->setUniformLocationWith4f(tint, 1, 2, 3, 4);
    EXPECT_EQ(calls.count("glUniform4f"), 1);
    // One component out of four differs (5 instead of 4), which is enough for the value to be sent
    // again.
    p->setUniformLocationWith4f(tint, 1, 2, 3, 5);
    EXPECT_EQ(calls.count("glUniform4f"), 2);
    // A location of -1 means the uniform does not exist; the call must return without reaching GL,
    // so the count stays at 2.
    p->setUniformLocationWith4f(-1, 1, 2, 3, 4);
    EXPECT_EQ(calls.count("glUniform4f"), 2);

    // A longer array on the same location is sent again and then cached.
    const GLint xs = p->getUniform("u_x")->location;
    // Both arrays hold zeros, so their first four floats are equal and only the length tells them
    // apart. The call with one vector is sent, the call with four is sent because it is longer,
    // and its repeat is skipped, which makes two.
    const float one[4] = {0, 0, 0, 0};
    const float four[16] = {};
    p->setUniformLocationWith4fv(xs, one, 1);
    p->setUniformLocationWith4fv(xs, four, 4);
    p->setUniformLocationWith4fv(xs, four, 4);
    EXPECT_EQ(calls.count("glUniform4fv"), 2);

    Mat4 modelView;
    Mat4::createTranslation(1, 2, 3, &modelView);
    p->setUniformsForBuiltins(modelView);
    p->setUniformsForBuiltins(modelView);
    // TN_MVPMatrix is the only built-in matrix the shader reads, and the second call arrives at
    // the same product, so one upload is counted for two calls.
    EXPECT_EQ(calls.count("glUniformMatrix4fv"), 1);
}

TEST(GLProgramTest, CompileAndLinkFailuresAreReportedWithTheDriversLog)
{
    auto* broken = new GLProgram();
    // The failure report is written to standard output, so the capture starts just before the call
    // that fails and ends before the text is examined.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(broken->initWithByteArrays("void main() { gl_Position = undefinedThing; }", kFragment));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("failed to compile the vertex shader"), std::string::npos) << out;
    // The misspelt identifier can only come from the driver's own message, which shows that the
    // log is passed on and not just the fixed text.
    EXPECT_NE(out.find("undefinedThing"), std::string::npos) << out;
    broken->release();

    auto* unlinkable = new GLProgram();
    // The fragment stage reads a varying that the vertex stage never declares.
    ASSERT_TRUE(unlinkable->initWithByteArrays("void main() { gl_Position = vec4(0.0); }",
                                               "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(unlinkable->link());
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("failed to link"), std::string::npos) << out;
    // A failed link leaves no GL program behind: the stored name is back to 0.
    EXPECT_EQ(unlinkable->getProgram(), 0u);
    unlinkable->release();
}

TEST(GLProgramTest, BuiltInMatricesComeFromTheDirector)
{
    // A projection mapping (0..256, 0..256) onto the viewport, and a model-view
    // that moves a unit square to the right half.
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, 256, 0, 256, -1, 1, &projection);
    // The hook returns a reference to the local projection and captures it by reference, so it
    // must be cleared before this test returns; otherwise a later matrix lookup would read a dead
    // object.
    directorBridge().getProjectionMatrix = [&](size_t) -> const Mat4& { return projection; };
    directorBridge().getProjectionMatrixStackSize = [] { return size_t(1); };

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    ASSERT_NE(program, nullptr);
    glViewport(0, 0, test::kGLContextWidth, test::kGLContextHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blending is off, so the green drawn replaces the clear colour exactly and the channel can be
    // compared with 0 and 255.
    GL::blendFunc(GL_ONE, GL_ZERO);
    program->use();
    Mat4 modelView;
    Mat4::createTranslation(128, 0, 0, &modelView);
    program->setUniformsForBuiltins(modelView);
    program->setUniformLocationWith4f(program->getUniform("u_color")->location, 0, 1, 0, 1);
    // The strip covers x from 0 to 128 and y from 0 to 256. Moved by 128 in the model-view, it
    // covers x from 128 to 256, which the projection maps to the right half of the viewport.
    const GLfloat square[] = {0, 0, 128, 0, 0, 256, 128, 256};
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, square);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GL::enableVertexAttribs(0);
    directorBridge().getProjectionMatrix = nullptr;
    directorBridge().getProjectionMatrixStackSize = nullptr;

    // One pixel from the middle of each half: x = 64 must still be clear and x = 192 must be
    // green. Index 1 is the green channel.
    const auto left = test::readPixels(64, 128, 1, 1);
    const auto right = test::readPixels(192, 128, 1, 1);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(right[1], 255);
}
