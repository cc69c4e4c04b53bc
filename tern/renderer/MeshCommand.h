// MeshCommand: draws an indexed mesh from its own GL buffers.
//
//     _command.init(_globalZOrder, textureId, programState, stateBlock, vbo, ibo,
//                   GL_TRIANGLES, GL_UNSIGNED_SHORT, indexCount, transform, flags);
//     renderer->addCommand(&_command);
//
// Consecutive commands of one material id share the set-up (preBatchDraw once,
// batchDraw each, postBatchDraw at the end); a command that skips batching
// runs execute on its own. A command given a material draws the mesh once per
// pass, each pass binding its own buffers, program and render state.
#pragma once

#include <GLES2/gl2.h>

#include <sys/types.h>

#include "tern/renderer/RenderCommand.h"
#include "tern/renderer/RenderState.h"

namespace tern {

class GLProgramState;
class Material;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    // Sets what to draw; the program state and state block are not retained.
    void init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState, RenderState::StateBlock* stateBlock,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ssize_t indexCount,
              const Mat4& mv, uint32_t flags);
    // Sets what to draw through the passes of a material (not retained).
    void init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags);

    // Sets up the buffers and attributes shared by a batch (builds a vertex-array object when supported).
    void preBatchDraw();
    // Draws with the shared set-up; counts one batch.
    void batchDraw();
    // Undoes preBatchDraw.
    void postBatchDraw();
    // Sets up, draws and cleans up on its own.
    void execute();

    // The id that groups commands into one batch.
    uint32_t getMaterialID() const { return _materialID; }
    void setMaterialID(uint32_t id) { _materialID = id; }

private:
    void buildVAO();
    void releaseVAO();
    void draw();
    void setBuffers(GLuint vertexBuffer, GLuint indexBuffer);
    // The program state whose attributes a vertex-array object records.
    GLProgramState* vaoProgramState() const;

    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _textureID = 0;
    Material* _material = nullptr;
    GLProgramState* _glProgramState = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    ssize_t _indexCount = 0;
    Mat4 _mv;
};

} // namespace tern
