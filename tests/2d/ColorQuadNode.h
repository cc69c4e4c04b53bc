// A test node that draws its content rectangle in one colour through the
// engine's path: a custom render command, the built-in position-colour program
// and the Director's matrices (model-view of the visit, projection of the
// camera).
#pragma once

#include <GLES2/gl2.h>

#include "tern/2d/Node.h"
#include "tern/renderer/CustomCommand.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"

namespace tern::test {

// Drawing happens in two steps: draw only queues the command, and onDraw issues the GL calls when
// the renderer runs it. The command is a member, so the node must stay alive until then.
class ColorQuadNode : public Node {
public:
    // The node comes back autoreleased, so the caller must retain it or add it to a parent before
    // the pool drains.
    static ColorQuadNode* make(const Color3B& color, const Size& size)
    {
        auto* node = new ColorQuadNode();
        node->setContentSize(size);
        node->setColor(color);
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        _command.init(_globalZOrder, transform, flags);
        // The matrix is captured by value because the reference may no longer be valid when the
        // command runs.
        _command.func = [this, transform] { onDraw(transform); };
        renderer->addCommand(&_command);
    }

private:
    void onDraw(const Mat4& transform)
    {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor");
        if (!program) return;
        program->use();
        program->setUniformsForBuiltins(transform);

        const float w = _contentSize.width;
        const float h = _contentSize.height;
        // Strip order: the first three corners make one triangle, the last three the other.
        const GLfloat vertices[] = {0, 0, 0, w, 0, 0, 0, h, 0, w, h, 0};
        const Color3B& c = getDisplayedColor();
        const GLubyte rgba[] = {c.r, c.g, c.b, 255};
        GLubyte colors[16];
        // The four bytes repeat for each vertex; i = 5 gives the second vertex's green.
        for (int i = 0; i < 16; ++i)
            colors[i] = rgba[i % 4];

        GL::blendFunc(GL_ONE, GL_ZERO);
        GL::bindVAO(0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
        // With no buffer bound, the pointers below are client memory addresses rather than buffer
        // offsets. glDrawArrays reads both local arrays before they go out of scope.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, vertices);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    CustomCommand _command;
};

} // namespace tern::test
