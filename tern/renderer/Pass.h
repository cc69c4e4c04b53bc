// Pass: one drawing of a mesh within a material, with its own program state,
// vertex binding and render state.
//
//     auto* pass = Pass::create(programState);
//     pass->setVertexAttribBinding(VertexAttribBinding::create(vbo, ibo, programState));
//     pass->getStateBlock()->setBlend(false);
//     material->addPass(pass);
//
// A pass without a program state draws with the program state of the node its
// material belongs to.
#pragma once

#include "tern/math/Math.h"
#include "tern/renderer/RenderState.h"

namespace tern {

class GLProgramState;
class Material;
class VertexAttribBinding;

class Pass : public RenderState {
public:
    // A new autoreleased pass drawing with glProgramState (may be null); null on failure.
    static Pass* create(GLProgramState* glProgramState = nullptr);
    ~Pass() override;

    // The pass's own program state; null when it uses its material's node's.
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    // Replaces the program state (retained).
    void setGLProgramState(GLProgramState* glProgramState);
    // The buffers and attributes bound before drawing (retained; null for none).
    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttribBinding() const { return _vertexAttribBinding; }
    // The material holding this pass; null when none.
    Material* getMaterial() const { return _material; }

    // bind(modelView, true).
    void bind(const Mat4& modelView);
    // The vertex binding (when asked), the program with its uniforms, then the render state.
    void bind(const Mat4& modelView, bool bindAttributes);
    // Restores the default render state, then unbinds the vertex binding.
    void unbind();

private:
    friend class Material;

    GLProgramState* _glProgramState = nullptr;
    VertexAttribBinding* _vertexAttribBinding = nullptr;
    // Not retained: the material retains its passes.
    Material* _material = nullptr;
};

} // namespace tern
