// GL state cache: the one way the engine changes often-changed GL state.
//
//     GL::useProgram(program->getProgram());
//     GL::bindTexture2D(textureName);
//     GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
//     GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
//
// Each function remembers the last value it set and skips the GL call when
// the value does not change. The cache is only right while every change of
// these states goes through it: code that calls GL directly must call
// invalidateStateCache. Main thread only.
#pragma once

#include <GLES2/gl2.h>
#include <cstdint>

namespace tern {
class Texture2D;
}

namespace tern::GL {

// Attribute-array bits of enableVertexAttribs.
enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Number of texture units the cache tracks.
constexpr int MAX_ACTIVE_TEXTURE = 16;

// Resets the Director's matrix stacks and forgets every cached value.
void invalidateStateCache();
// glUseProgram unless program is already current.
void useProgram(GLuint program);
// Forgets program when it is the cached one, then glDeleteProgram.
void deleteProgram(GLuint program);
// bindTexture2DN(0, textureId).
void bindTexture2D(GLuint textureId);
// The texture on unit 0 and its ETC1 alpha companion, when it has one, on unit 1.
void bindTexture2D(Texture2D* texture);
// Binds textureId to GL_TEXTURE_2D on unit (0..15) unless already bound there.
void bindTexture2DN(GLuint unit, GLuint textureId);
// As bindTexture2DN with an explicit target; the cache does not record the target.
void bindTextureN(GLuint unit, GLuint textureId, GLenum target = GL_TEXTURE_2D);
// Forgets textureId on every unit, then glDeleteTextures for it.
void deleteTexture(GLuint textureId);
// Sets the blend function; (GL_ONE, GL_ZERO) disables blending instead.
void blendFunc(GLenum sfactor, GLenum dfactor);
// Enables exactly the attribute arrays whose bits are set (unbinds the VAO first).
void enableVertexAttribs(uint32_t flags);
// Binds a vertex-array object when the platform shares them and it changed.
void bindVAO(GLuint vaoId);
// Nothing to do here; kept for the Director's projection changes.
void setProjectionMatrixDirty();

} // namespace tern::GL
