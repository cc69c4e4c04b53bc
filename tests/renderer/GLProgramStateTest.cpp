/*
 * Checks how program states are shared, how they hold uniform and attribute values, and when those
 * values reach GL. Shared states come from a lookup by program name; the other tests build a
 * private state with create, retain it while they use it and release it at the end. Values are
 * stored on the state first and are sent on apply or applyUniforms, so the counting of GL calls
 * starts just before the apply.
 */
#include <gtest/gtest.h>

#include "support/GLCallCounter.h"
#include "tern/math/Math.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"

using namespace tern;
using tern::test::GLCallCounter;

TEST(GLProgramStateTest, SharedStatesAreOnePerProgram)
{
    GLProgramState* a = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    GLProgramState* b = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getGLProgram(), GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP"));
    EXPECT_NE(a, GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor"));
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);
}

TEST(GLProgramStateTest, UniformAndAttributeValuesApplyOnlyWhatTheProgramDeclares)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture_uColor");
    GLProgramState* state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);
    state->retain();

    state->setUniformVec4("u_unknown", Vec4(1, 1, 1, 1)); // nothing
    EXPECT_EQ(state->getUniformValue("u_unknown"), nullptr);
    state->setUniformVec4("u_color", Vec4(0.25f, 0.5f, 0.75f, 1));

    const GLfloat texCoords[8] = {};
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, 0, const_cast<GLfloat*>(texCoords));
    // The flags hold one bit per attribute location: a_texCoord sits at location 2, and 1 << 2 is
    // 4. The undeclared name below must leave them unchanged.
    EXPECT_EQ(state->getVertexAttribsFlags(), 4u);
    state->setVertexAttribPointer("a_unknown", 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    EXPECT_EQ(state->getVertexAttribsFlags(), 4u);

    GLCallCounter calls;
    state->apply(Mat4::IDENTITY);
    // The colour is the same as in the first apply, so the program's uniform cache drops it and
    // two applies give one glUniform4f.
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(calls.count("glUniform4f"), 1);
    GLfloat sent[4] = {};
    glGetUniformfv(program->getProgram(), program->getUniform("u_color")->location, sent);
    EXPECT_FLOAT_EQ(sent[2], 0.75f);
    GLint enabled = 0;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_TRUE(enabled);

    // Attribute 2 was enabled with a pointer into the local texCoords array, so it is switched off
    // before that array goes out of scope.
    GL::enableVertexAttribs(0);
    state->release();
}

TEST(GLProgramStateTest, CallbackValuesRunWhenApplied)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    GLProgramState* state = GLProgramState::create(program);
    state->retain();
    int calls = 0;
    state->getUniformValue("u_pointSize")->setCallback([&](GLProgram* p, Uniform* u) {
        EXPECT_EQ(p, program);
        EXPECT_EQ(u->name, "u_pointSize");
        ++calls;
    });
    UniformValue copy = *state->getUniformValue("u_pointSize"); // copies own their function
    state->applyUniforms();
    copy.apply();
    // One run comes from the state's applyUniforms and one from the copy.
    EXPECT_EQ(calls, 2);
    state->release();
}
