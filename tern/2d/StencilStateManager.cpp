/*
 * Clips drawing with one stencil bit per nested clipper, picked by a static counter that all
 * instances share. onBeforeVisit saves the GL state in members, wipes its bit with a full-screen
 * quad and leaves GL ready to record the shape; onAfterDrawStencil turns the recorded bits into a
 * test; onAfterVisit puts the saved stencil state back. The three run in that order, with a nested
 * visit wholly inside the outer one, or counter and saved state stop matching.
 */
#include "tern/2d/StencilStateManager.h"

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/Renderer.h"

namespace tern {

int StencilStateManager::s_layer = -1;

namespace {

void setDefaultDepthWrite(bool enabled)
{
    if (auto* block = RenderState::StateBlock::_defaultState) block->setDepthWrite(enabled);
}

GLenum getEnum(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLenum>(value);
}

} // namespace

void StencilStateManager::drawFullScreenQuadClearStencil()
{
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);

    static const GLfloat corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    const GLint colorLocation = program->getUniformLocation("u_color");
    const GLfloat white[] = {1, 1, 1, 1};
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith4fv(colorLocation, white, 1);

    // With no buffer bound, the last argument of glVertexAttribPointer is a client memory address,
    // as corners is here; with one bound it would be read as an offset.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    director->getRenderer()->addDrawnBatches(1);
    director->getRenderer()->addDrawnVertices(4);

    director->popMatrix(Director::MatrixStackType::PROJECTION);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void StencilStateManager::onBeforeVisit()
{
    ++s_layer;
    const GLint maskLayer = 0x1 << s_layer;
    // This layer's bit and all lower ones: at layer 2, maskLayer is 4 and this is 7.
    _mask_layer_le = (0x1 << (s_layer + 1)) - 1;

    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    _currentStencilWriteMask = getEnum(GL_STENCIL_WRITEMASK);
    _currentStencilFunc = getEnum(GL_STENCIL_FUNC);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    _currentStencilValueMask = getEnum(GL_STENCIL_VALUE_MASK);
    _currentStencilFail = getEnum(GL_STENCIL_FAIL);
    _currentStencilPassDepthFail = getEnum(GL_STENCIL_PASS_DEPTH_FAIL);
    _currentStencilPassDepthPass = getEnum(GL_STENCIL_PASS_DEPTH_PASS);

    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit can be written from here on, so wiping and drawing leave the enclosing
    // clippers' bits intact.
    glStencilMask(maskLayer);

    glGetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    glDepthMask(GL_FALSE);
    setDefaultDepthWrite(false);

    // Clear this layer's bit everywhere (set it everywhere when inverted).
    glStencilFunc(GL_NEVER, maskLayer, maskLayer);
    // GL_NEVER fails every fragment, so only the first operation applies: the stencil changes
    // while colour stays untouched.
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // The stencil shape that follows writes the bit (clears it when inverted).
    glStencilFunc(GL_NEVER, maskLayer, maskLayer);
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterDrawStencil()
{
    glDepthMask(_currentDepthWriteMask);
    setDefaultDepthWrite(_currentDepthWriteMask != GL_FALSE);
    // Every bit up to this layer must be set: at layer 1 the mask is 3, so a stencil value of 3
    // passes while 1 and 2 fail.
    glStencilFunc(GL_EQUAL, _mask_layer_le, _mask_layer_le);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit()
{
    glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    glStencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled) glDisable(GL_STENCIL_TEST);
    --s_layer;
}

} // namespace tern
