/*
 * Draws an indexed mesh through OpenGL ES, either with one program state or once for each pass of
 * a material; the two init overloads choose the path by clearing the other's fields. A batched
 * draw relies on the bindings left by preBatchDraw, while execute makes its own. For the
 * program-state path, preBatchDraw can record the vertex set-up in a vertex-array object, which
 * the command owns and reuses until its buffers change or it is destroyed.
 */
#include "tern/renderer/MeshCommand.h"

#include "tern/2d/Scene.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Material.h"
#include "tern/renderer/Renderer.h"

namespace tern {

MeshCommand::MeshCommand() { _type = Type::MESH_COMMAND; }

// Deletes a GL object if one was built, so the GL context must still be current.
MeshCommand::~MeshCommand() { releaseVAO(); }

void MeshCommand::init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalZOrder, mv, flags);
    _material = nullptr;
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateBlock = stateBlock;
    // Goes through setBuffers because the old buffer names must be compared before they are
    // overwritten.
    setBuffers(vertexBuffer, indexBuffer);
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
}

void MeshCommand::init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalZOrder, mv, flags);
    _material = material;
    _textureID = 0;
    _glProgramState = nullptr;
    _stateBlock = nullptr;
    setBuffers(vertexBuffer, indexBuffer);
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
}

void MeshCommand::setBuffers(GLuint vertexBuffer, GLuint indexBuffer)
{
    // A vertex-array object remembers the buffers it was built with, so it is useless once either
    // name differs; with equal names it is kept for the next frame.
    if (_vertexBuffer != vertexBuffer || _indexBuffer != indexBuffer) releaseVAO();
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
}

GLProgramState* MeshCommand::vaoProgramState() const
{
    if (_material) {
        return _material->getPasses().empty() ? nullptr : _material->getPasses().front()->getGLProgramState();
    }
    return _glProgramState;
}

void MeshCommand::buildVAO()
{
    releaseVAO();
    GLProgramState* state = vaoProgramState();
    if (!state) return;
    glext::genVertexArraysOES(1, &_vao);
    // Must be bound before the calls below, since attribute enables, attribute pointers and the
    // index buffer are recorded into the bound object.
    GL::bindVAO(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = state->getVertexAttribsFlags();
    // Stops when no higher bits remain: flags of binary 101 enable attributes 0 and 2, and the
    // loop ends at i = 3.
    for (int i = 0; flags >> i; ++i) {
        if (flags & (1u << i)) glEnableVertexAttribArray(static_cast<GLuint>(i));
    }
    state->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // Unbound before the index buffer is cleared: that binding is part of the vertex-array object,
    // so the other order would record 0 in place of _indexBuffer.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    if (_vao) {
        glext::deleteVertexArraysOES(1, &_vao);
        _vao = 0;
        // GL may hand out the deleted name again, so no binding to it is left behind.
        GL::bindVAO(0);
    }
}

void MeshCommand::preBatchDraw()
{
    // With a material each pass binds its own buffers and attributes.
    if (_material || _glProgramState == nullptr) return;
    // Built on the first batch that needs it; later batches find _vao set and only bind it.
    if (Configuration::getInstance()->supportsShareableVAO() && glext::hasVertexArrayObjects() && _vao == 0) {
        buildVAO();
    }
    if (_vao) {
        GL::bindVAO(_vao);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _glProgramState->applyAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::draw()
{
    // The null pointer is byte offset 0 in the bound index buffer, so a buffer must be bound to
    // GL_ELEMENT_ARRAY_BUFFER. The vertex statistic counts indices: a quad of two triangles adds
    // 6, not 4.
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(static_cast<size_t>(_indexCount));
}

void MeshCommand::batchDraw()
{
    // Each pass is a full draw, so a material with two passes adds two batches to the statistics.
    if (_material) {
        for (Pass* pass : _material->getPasses()) {
            pass->bind(_mv);
            draw();
            pass->unbind();
        }
        return;
    }
    if (_glProgramState == nullptr) return;
    _glProgramState->applyGLProgram(_mv);
    GL::bindTexture2D(_textureID);
    if (_stateBlock) _stateBlock->bind();
    draw();
}

void MeshCommand::postBatchDraw()
{
    // Mirrors the early return in preBatchDraw: each pass has already been unbound after its draw.
    if (_material) return;
    if (_vao) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // batchDraw binds a state block for each draw without undoing it; the reset comes once, at the
    // end of the batch.
    RenderState::StateBlock::restore(0);
}

void MeshCommand::execute()
{
    if (!_material && _glProgramState == nullptr) return;
    // Bound before the program state is applied, because attribute pointers refer to whatever
    // buffer is bound when they are set.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_material) {
        for (Pass* pass : _material->getPasses()) {
            pass->bind(_mv, true);
            draw();
            pass->unbind();
        }
    } else {
        _glProgramState->apply(_mv);
        GL::bindTexture2D(_textureID);
        if (_stateBlock) _stateBlock->bind();
        draw();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace tern
