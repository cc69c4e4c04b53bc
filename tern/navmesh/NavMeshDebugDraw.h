// NavMeshDebugDraw: collects the navigation library's debug lines and
// triangles and draws them with one custom command.
//
//     drawer.clear();
//     duDebugDrawNavMesh(&drawer, *detourMesh, DU_DRAWNAVMESH_OFFMESHCONS);
//     drawer.draw(renderer);   // queued at global z 0, drawn in 3D
//
// Vertices are a position and a float colour (28 bytes); each recorded
// primitive keeps its depth-write setting and, for lines, its width.
#pragma once

#include <GLES2/gl2.h>

#include <DebugDraw.h>

#include <vector>

#include "tern/renderer/CustomCommand.h"

namespace tern {

class Renderer;

class NavMeshDebugDraw : public duDebugDraw {
public:
    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;

    void depthMask(bool state) override { _currentDepthMask = state; }
    void texture(bool) override {}
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(const float x, const float y, const float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(const float x, const float y, const float z, unsigned int color, const float u, const float v) override;
    void end() override;

    // Forgets everything recorded.
    void clear();
    // Queues the recorded primitives.
    void draw(Renderer* renderer);

    // Vertices recorded since the last clear.
    size_t getVertexCount() const { return _vertices.size(); }

private:
    struct Vertex {
        float position[3];
        float color[4];
    };
    struct Primitive {
        GLenum type;
        bool depthMask;
        GLint start;
        GLsizei count;
        float size;
    };

    void onDraw();

    std::vector<Vertex> _vertices;
    std::vector<Primitive> _primitives;
    Primitive* _current = nullptr;
    bool _currentDepthMask = true;
    bool _quadMode = false;
    bool _dirty = true;
    GLuint _vbo = 0;
    CustomCommand _customCommand;
};

} // namespace tern
