// VertexAttribBinding: a mesh's vertex and index buffers tied to the attribute
// arrays of one program state, recorded once in a vertex-array object when the
// platform shares them.
//
//     auto* binding = VertexAttribBinding::create(vbo, ibo, programState);
//     pass->setVertexAttribBinding(binding);
//     binding->bind();    // the VAO, or the buffers and attribute pointers
//     glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
//     binding->unbind();
//
// The attributes are the program state's enabled ones (pointers are offsets
// into the vertex buffer), taken in semantic order: position, colour, the
// four texture coordinates, normal, blend weight and index, tangent, binormal.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "tern/base/Ref.h"
#include "tern/renderer/GLProgramState.h"

namespace tern {

class VertexAttribBinding : public Ref {
public:
    // The binding of the two buffers to the state's enabled attributes, autoreleased;
    // a live binding of the same buffers and state is returned instead; null on failure.
    static VertexAttribBinding* create(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* glProgramState);
    ~VertexAttribBinding() override;

    // Copies the state's enabled attribute values and builds the vertex-array object when supported.
    bool init(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* glProgramState);

    // Binds the vertex-array object, or the buffers, attribute arrays and pointers without one.
    void bind();
    // Binds vertex-array object 0, or unbinds both buffer targets without one.
    void unbind();

    // The vertex-array object name; 0 when none.
    GLuint getVAO() const { return _handle; }
    // Bit i set for each bound attribute at index i.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

private:
    GLuint _handle = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    // Retained: the attribute values point into its program's records.
    GLProgramState* _glProgramState = nullptr;
    std::vector<VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
};

} // namespace tern
