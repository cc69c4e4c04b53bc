/*
 * Checks that the GL state cache skips calls that would change nothing, yet reaches GL again once
 * its record can no longer be trusted. The tests go through the cache while a GLCallCounter is
 * alive, compare the number of calls that got through, and in places ask GL for the resulting
 * state too. The cache outlives a single test, so the fixture clears it before and after each one.
 * Direct GL calls that bypass the cache are used here to prepare a state or to create a mismatch
 * with its record.
 */
#include <gtest/gtest.h>

#include "support/GLCallCounter.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/RenderState.h"

using namespace tern;
using tern::test::GLCallCounter;

namespace {

class GLStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cached record is dropped first, then blending is turned off and unit 0 made active
        // in GL directly, so that the tests start from the same state whatever ran before.
        GL::invalidateStateCache();
        GL::enableVertexAttribs(0);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
    }
    void TearDown() override { GL::invalidateStateCache(); }

    static GLuint makeTexture()
    {
        GLuint t = 0;
        glGenTextures(1, &t);
        return t;
    }
};

} // namespace

TEST_F(GLStateCacheTest, UseProgramSkipsTheCurrentProgramAndForgetsADeletedOne)
{
    const GLuint program = glCreateProgram();
    GLCallCounter calls;
    GL::useProgram(program);
    GL::useProgram(program);
    EXPECT_EQ(calls.count("glUseProgram"), 1);

    // The deleted program is also the cached current one. If its record survived and
    // glCreateProgram returned the same number, the next useProgram would look like a repeat and
    // be skipped, leaving the new program unused.
    GL::deleteProgram(program);
    const GLuint reused = glCreateProgram(); // may get the same name back
    GL::useProgram(reused);
    EXPECT_EQ(calls.count("glUseProgram"), 2);
    // GL only flags a program for deletion while it is current, so it is put out of use before it
    // is deleted.
    GL::useProgram(0);
    GL::deleteProgram(reused);
}

TEST_F(GLStateCacheTest, BlendFuncOneZeroDisablesBlendingAndRepeatsAreSkipped)
{
    GLCallCounter calls;
    // GL_ONE with GL_ZERO just replaces the destination, which needs no blending. The first call
    // therefore disables blending and also records the function, and the second is skipped
    // entirely.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(calls.count("glDisable"), 1);
    EXPECT_EQ(calls.count("glBlendFunc"), 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(calls.count("glBlendFunc"), 2);
    EXPECT_EQ(calls.count("glEnable"), 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(GLStateCacheTest, BlendFuncKeepsTheDefaultBlockInStep)
{
    // The default block has to exist before blendFunc can mirror its values there. It is finalized
    // again at the end of the test, since the fixture does not manage it.
    RenderState::StateBlock::initialize();
    auto* d = RenderState::StateBlock::_defaultState;
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(d->isBlend());
    EXPECT_EQ(d->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_TRUE(d->getBits() & RenderState::StateBlock::RS_BLEND_FUNC);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(d->isBlend());
    // Blending counts as on in an unchanged block, so switching it off is what marks this bit.
    EXPECT_TRUE(d->getBits() & RenderState::StateBlock::RS_BLEND);
    RenderState::StateBlock::finalize();
}

TEST_F(GLStateCacheTest, TextureBindsAreCachedPerUnit)
{
    const GLuint a = makeTexture();
    const GLuint b = makeTexture();
    GL::bindTexture2DN(1, 0); // a known active unit, whatever ran before
    GLCallCounter calls;
    GL::bindTexture2D(a);
    GL::bindTexture2D(a);
    EXPECT_EQ(calls.count("glBindTexture"), 1);
    // Unit 1 was active, so the first bind switches to unit 0 and binds there; the repeat does
    // neither.
    EXPECT_EQ(calls.count("glActiveTexture"), 1);

    calls.reset();
    GL::bindTexture2DN(1, b);
    GL::bindTexture2DN(0, b);
    // Unit 0 is active at this point. The first call switches to unit 1 and the second switches
    // back to unit 0. Both also bind, because having b on one unit says nothing about the other.
    EXPECT_EQ(calls.count("glActiveTexture"), 2);
    EXPECT_EQ(calls.count("glBindTexture"), 2);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), b);

    calls.reset();
    GL::bindTexture2DN(16, a); // beyond the tracked units: ignored
    EXPECT_EQ(calls.count("glBindTexture"), 0);
    GL::deleteTexture(a);
    GL::deleteTexture(b);
}

TEST_F(GLStateCacheTest, ADeletedTextureNameIsBoundAgainWhenReused)
{
    const GLuint a = makeTexture();
    GL::bindTexture2D(a);
    GL::bindTexture2DN(1, a);
    GL::deleteTexture(a);
    // The driver may hand the name out again; a bind of it must reach GL on every unit.
    GLCallCounter calls;
    // GL ES 2 creates a texture when an unused name is bound, so the deleted name can stand for a
    // reused one without asking the driver for it. This also makes the second delete at the end
    // necessary.
    GL::bindTexture2DN(1, a);
    GL::bindTexture2D(a);
    EXPECT_EQ(calls.count("glBindTexture"), 2);
    GL::deleteTexture(a);
}

TEST_F(GLStateCacheTest, EnableVertexAttribsTouchesOnlyChangedArrays)
{
    GLCallCounter calls;
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    calls.reset();
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // Position is already on, so going from location 0 to locations 0, 1 and 2 enables only colour
    // and texture coordinates.
    EXPECT_EQ(calls.count("glEnableVertexAttribArray"), 2);
    EXPECT_EQ(calls.count("glDisableVertexAttribArray"), 0);
    GLint enabled = 0;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_TRUE(enabled);

    calls.reset();
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // Going from locations 0, 1 and 2 to location 2 alone disables two arrays and leaves the third
    // untouched.
    EXPECT_EQ(calls.count("glDisableVertexAttribArray"), 2);
    EXPECT_EQ(calls.count("glEnableVertexAttribArray"), 0);
    GL::enableVertexAttribs(0);
}

TEST_F(GLStateCacheTest, BindVAOBindsOnlyChanges)
{
    ASSERT_TRUE(glext::hasVertexArrayObjects());
    GLuint vao = 0;
    glext::genVertexArraysOES(1, &vao);
    GL::bindVAO(vao);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), vao);

    glext::bindVertexArrayOES(0); // behind the cache's back
    GL::bindVAO(vao);             // cached: skipped
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    // GL still reports 0, which proves that the repeated bindVAO made no call.
    EXPECT_EQ(bound, 0);

    // Brings GL back in line with the cache's record, so that the unbinding checked next has
    // something to undo.
    glext::bindVertexArrayOES(vao);
    GL::enableVertexAttribs(0); // unbinds the VAO first
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(bound, 0);
    glext::deleteVertexArraysOES(1, &vao);
}

TEST_F(GLStateCacheTest, InvalidateForgetsEveryCachedValue)
{
    const GLuint program = glCreateProgram();
    GL::useProgram(program);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    GL::invalidateStateCache();

    GLCallCounter calls;
    // Nothing has changed in GL since the first three calls, so without the invalidation these
    // would be skipped and the counts would be zero.
    GL::useProgram(program);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    EXPECT_EQ(calls.count("glUseProgram"), 1);
    EXPECT_EQ(calls.count("glBlendFunc"), 1);
    EXPECT_EQ(calls.count("glEnableVertexAttribArray"), 1); // mask forgotten: enabled again
    GL::useProgram(0);
    GL::deleteProgram(program);
}
