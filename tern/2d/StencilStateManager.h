// StencilStateManager: stencil clipping around a clipper's stencil and children.
//
//     // The owner binds the three steps to custom commands around its drawing:
//     _before.func = [this] { _stencil.onBeforeVisit(); };       // then the stencil shape
//     _afterStencil.func = [this] { _stencil.onAfterDrawStencil(); };  // then the clipped children
//     _after.func = [this] { _stencil.onAfterVisit(); };
//
// Nested clippers take stencil bits 0, 1, 2, ... in nesting order and give them
// back in reverse; the children are drawn only where this and every enclosing
// clipper's stencil was drawn (or, when inverted, where it was not).
#pragma once

#include <GLES2/gl2.h>

namespace tern {

class StencilStateManager {
public:
    StencilStateManager() = default;

    // Takes the next stencil bit, saves the GL stencil and depth state, clears the bit.
    void onBeforeVisit();
    // Restores depth writing and limits drawing to this and all lower layers.
    void onAfterDrawStencil();
    // Restores the saved stencil state and gives the bit back.
    void onAfterVisit();

    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    // Clip to where the stencil was not drawn.
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    // The process-wide stencil layer of the innermost active clipper, -1 when none.
    static int getCurrentLayer() { return s_layer; }

private:
    // Draws a quad over the whole viewport with the current stencil settings.
    void drawFullScreenQuadClearStencil();

    float _alphaThreshold = 1.0f;
    bool _inverted = false;

    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;
    GLboolean _currentAlphaTestEnabled = GL_FALSE;
    GLenum _currentAlphaTestFunc = GL_ALWAYS;
    GLclampf _currentAlphaTestRef = 1.0f;
    GLint _mask_layer_le = 0;

    static int s_layer;
};

} // namespace tern
