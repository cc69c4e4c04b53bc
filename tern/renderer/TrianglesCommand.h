// TrianglesCommand: textured triangles that the Renderer batches with their
// neighbours when the material (texture, program state, blend) is the same.
//
//     TrianglesCommand::Triangles tris{verts, indices, 4, 6};
//     _command.init(_globalZOrder, texture->getName(), getGLProgramState(),
//                   _blendFunc, tris, transform, flags);
//     renderer->addCommand(&_command);
//
// The vertex and index arrays belong to the caller and must stay valid until
// the frame is rendered.
#pragma once

#include <GLES2/gl2.h>
#include <cstdint>

#include "tern/base/Types.h"
#include "tern/math/Mat4.h"
#include "tern/renderer/RenderCommand.h"
#include "tern/renderer/VertexTypes.h"

namespace tern {

class GLProgramState;
class Texture2D;

class TrianglesCommand : public RenderCommand {
public:
    // Geometry of one command: vertices in model space and 16-bit indices into them.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;
    TrianglesCommand(const TrianglesCommand& other);
    TrianglesCommand& operator=(const TrianglesCommand& other);

    // Fills the command; the material id is recomputed only when texture,
    // program state or blend function changed.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags);
    // The same with a texture, whose alpha companion (if any) is bound on unit 1.
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags);
    // The same, except that the command reads the model-view from the
    // caller's matrix rather than copying it: like the vertices, the matrix
    // must stay valid and unchanged until the frame is rendered (a node's own
    // model-view does). Saves a copy per command per frame.
    void initSharingModelView(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                              BlendFunc blendType, const Triangles& triangles, const Mat4& modelView, uint32_t flags);

    // Binds texture(s), blend function and program state for drawing.
    void useMaterial() const;

    // The hash of texture, program state and blend that decides batching.
    uint32_t getMaterialID() const { return _materialID; }
    // GL name of the texture.
    GLuint getTextureID() const { return _textureID; }
    // GL name of the alpha companion texture, 0 when none.
    GLuint getAlphaTextureID() const { return _alphaTextureID; }
    // The geometry record.
    const Triangles& getTriangles() const { return _triangles; }
    // Number of vertices.
    int getVertexCount() const { return _triangles.vertCount; }
    // Number of indices (a multiple of 3).
    int getIndexCount() const { return _triangles.indexCount; }
    // The caller's vertices.
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    // The caller's indices.
    const unsigned short* getIndices() const { return _triangles.indices; }
    // The program state (not retained).
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    // The blend function.
    BlendFunc getBlendType() const { return _blendType; }
    // The model-view matrix applied to the vertices on the CPU.
    const Mat4& getModelView() const { return *_mv; }
    // Stores the geometry without filling the rest: a caller that draws the
    // same geometry every frame may keep it here and pass getTriangles() to init.
    void setTriangles(const Triangles& triangles) { _triangles = triangles; }

protected:
    void generateMaterialID();
    // Everything init does but taking the model-view.
    void setUp(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
               const Triangles& triangles, const Mat4& modelView, uint32_t flags);
    // Copies the model-view into the command's own matrix (made at the first copy).
    void copyModelView(const Mat4& modelView);
    // Reads the caller's matrix from now on (the command's own is freed).
    void shareModelView(const Mat4& modelView);

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = {GL_ONE, GL_ZERO};
    Triangles _triangles;
    // The model-view: the caller's matrix, or (while ownsModelView) the
    // command's own copy, for callers whose matrix does not outlive the frame.
    const Mat4* _mv = &Mat4::IDENTITY;
    GLuint _alphaTextureID = 0;
    bool _ownsModelView = false;
};

} // namespace tern
