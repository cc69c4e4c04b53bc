/*
 * Keeps one file-level record of the program, texture names, blend factors, attribute bits and
 * vertex-array object last sent to GL, and compares requests with it before issuing calls. Texture
 * binds all funnel into bindTextureN, which also tracks the active unit, while enableVertexAttribs
 * goes through bindVAO first. Deleting a program or texture wipes its entry, and blendFunc also
 * updates the RenderState defaults when they exist.
 */
#include "tern/renderer/GLStateCache.h"

#include "tern/base/Configuration.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/Texture2D.h"

namespace tern::GL {

namespace {

// -1 stands for an unknown value. 0 could not serve, because it is a real GL name meaning that
// nothing is bound.
struct StateCache {
    GLint currentProgram = -1;
    GLint boundTextures[MAX_ACTIVE_TEXTURE];
    GLint blendSrc = -1;
    GLint blendDst = -1;
    GLint activeTexture = -1;
    uint32_t attribFlags = 0;
    GLuint vao = 0;

    StateCache() { forgetTextures(); }
    void forgetTextures()
    {
        for (GLint& t : boundTextures)
            t = -1;
    }
};

StateCache s;

bool supportsShareableVAO()
{
    return Configuration::getInstance()->supportsShareableVAO() && glext::hasVertexArrayObjects();
}

} // namespace

void invalidateStateCache()
{
    if (directorBridge().resetMatrixStack) {
        directorBridge().resetMatrixStack();
    }
    s.currentProgram = -1;
    s.forgetTextures();
    s.blendSrc = -1;
    s.blendDst = -1;
    s.attribFlags = 0;
    s.vao = 0;
    // The active unit is kept.
}

void useProgram(GLuint program)
{
    if (static_cast<GLint>(program) != s.currentProgram) {
        s.currentProgram = static_cast<GLint>(program);
        glUseProgram(program);
    }
}

void deleteProgram(GLuint program)
{
    // GL may hand the same name to a later program; a stale match would make useProgram skip the
    // glUseProgram it needs.
    if (static_cast<GLint>(program) == s.currentProgram) {
        s.currentProgram = -1;
    }
    glDeleteProgram(program);
}

void bindTexture2D(GLuint textureId) { bindTexture2DN(0, textureId); }

void bindTexture2D(Texture2D* texture)
{
    if (!texture) return;
    bindTexture2DN(0, texture->getName());
    const GLuint alphaName = texture->getAlphaTextureName();
    // Without a companion, unit 1 keeps whatever was bound there.
    if (alphaName != 0) {
        bindTexture2DN(1, alphaName);
    }
}

void bindTexture2DN(GLuint unit, GLuint textureId) { bindTextureN(unit, textureId, GL_TEXTURE_2D); }

void bindTextureN(GLuint unit, GLuint textureId, GLenum target)
{
    if (unit >= static_cast<GLuint>(MAX_ACTIVE_TEXTURE)) {
        return;
    }
    // With name 7 asked on unit 1 and 5 recorded there, unit 1 is made active and 7 is bound;
    // asking again makes no GL call and leaves the active unit as it is.
    if (s.boundTextures[unit] != static_cast<GLint>(textureId)) {
        s.boundTextures[unit] = static_cast<GLint>(textureId);
        const GLint wantedUnit = static_cast<GLint>(GL_TEXTURE0 + unit);
        if (s.activeTexture != wantedUnit) {
            s.activeTexture = wantedUnit;
            glActiveTexture(GL_TEXTURE0 + unit);
        }
        glBindTexture(target, textureId);
    }
}

void deleteTexture(GLuint textureId)
{
    // One name can be recorded on several units, so the loop does not stop at the first match.
    for (GLint& t : s.boundTextures) {
        if (t == static_cast<GLint>(textureId)) {
            t = -1;
        }
    }
    glDeleteTextures(1, &textureId);
}

void blendFunc(GLenum sfactor, GLenum dfactor)
{
    if (static_cast<GLint>(sfactor) == s.blendSrc && static_cast<GLint>(dfactor) == s.blendDst) {
        return;
    }
    s.blendSrc = static_cast<GLint>(sfactor);
    s.blendDst = static_cast<GLint>(dfactor);
    RenderState::StateBlock* defaults = RenderState::StateBlock::_defaultState;
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        // The renderer switches GL_BLEND back on for each 2D list without
        // asking the cache; with the factors set too, an opaque draw stays
        // opaque whatever the blend switch says.
        glDisable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (defaults) defaults->setBlend(false);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (defaults) {
            defaults->setBlend(true);
            defaults->setBlendSrc(sfactor);
            defaults->setBlendDst(dfactor);
        }
    }
}

void enableVertexAttribs(uint32_t flags)
{
    // Array enables belong to the bound vertex-array object, so object 0 has to be current before
    // they change.
    bindVAO(0);
    for (GLuint i = 0; i < 16; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        // Only differing bits cost a call: going from 0b111 to 0b011 just disables array 2.
        const bool enabled = (s.attribFlags & bit) != 0;
        if (wanted != enabled) {
            if (wanted) {
                glEnableVertexAttribArray(i);
            } else {
                glDisableVertexAttribArray(i);
            }
        }
    }
    s.attribFlags = flags;
}

void bindVAO(GLuint vaoId)
{
    if (supportsShareableVAO() && s.vao != vaoId) {
        s.vao = vaoId;
        glext::bindVertexArrayOES(vaoId);
    }
}

void setProjectionMatrixDirty() {}

} // namespace tern::GL
