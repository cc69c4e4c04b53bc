/*
 * Sets up and tears down the GL state around one draw of a mesh: bind runs before the draw call
 * and unbind after it. The pass owns one reference each to its program state and vertex binding,
 * swapped in the setters and dropped in the destructor.
 */
#include "tern/renderer/Pass.h"

#include <new>

#include "tern/2d/Node.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/Material.h"
#include "tern/renderer/VertexAttribBinding.h"

namespace tern {

Pass* Pass::create(GLProgramState* glProgramState)
{
    auto* pass = new (std::nothrow) Pass();
    if (!pass) return nullptr;
    pass->setGLProgramState(glProgramState);
    pass->autorelease();
    return pass;
}

Pass::~Pass()
{
    safeRelease(_glProgramState);
    safeRelease(_vertexAttribBinding);
}

void Pass::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState) return;
    // Retain comes before release, so the new object survives even if the old one held the last
    // other reference to it.
    safeRetain(glProgramState);
    safeRelease(_glProgramState);
    _glProgramState = glProgramState;
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding)
{
    if (binding == _vertexAttribBinding) return;
    safeRetain(binding);
    safeRelease(_vertexAttribBinding);
    _vertexAttribBinding = binding;
}

void Pass::bind(const Mat4& modelView) { bind(modelView, true); }

void Pass::bind(const Mat4& modelView, bool bindAttributes)
{
    if (bindAttributes && _vertexAttribBinding) _vertexAttribBinding->bind();

    GLProgramState* state = _glProgramState;
    // Looked up at each bind and not stored, so the pass follows a node whose program state
    // changes.
    if (!state && _material && _material->getTarget()) state = _material->getTarget()->getGLProgramState();
    if (state) {
        state->applyGLProgram(modelView);
        state->applyUniforms();
    }
    RenderState::bind(this);
}

void Pass::unbind()
{
    StateBlock::restore(0);
    if (_vertexAttribBinding) _vertexAttribBinding->unbind();
}

} // namespace tern
