/*
 * Records primitives into one CPU vertex array and replays them from a GL buffer when the renderer
 * runs the queued command. Between begin and end, vertices join the current primitive, which is a
 * range of that array; end fixes its length. Recording and clearing mark the data dirty, so
 * redrawing unchanged data skips the upload.
 */
#include "tern/navmesh/NavMeshDebugDraw.h"

#include <cstddef>

#include "tern/2d/Node.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/Renderer.h"

namespace tern {

NavMeshDebugDraw::NavMeshDebugDraw() = default;

NavMeshDebugDraw::~NavMeshDebugDraw()
{
    // The buffer exists only after a first non-empty draw; deleting it needs the GL context to be
    // current.
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size)
{
    GLenum type = GL_POINTS;
    if (prim == DU_DRAW_LINES)
        type = GL_LINES;
    else if (prim == DU_DRAW_TRIS)
        type = GL_TRIANGLES;
    else if (prim == DU_DRAW_QUADS)
        type = GL_TRIANGLES; // each quad becomes two triangles
    // The count stays 0 until end, and onDraw skips such an entry, so a primitive that is never
    // ended draws nothing.
    _primitives.push_back({type, _currentDepthMask, static_cast<GLint>(_vertices.size()), 0, size});
    // This pointer into the vector holds only until the next push_back or clear, so end and clear
    // reset it.
    _current = &_primitives.back();
    _quadMode = prim == DU_DRAW_QUADS;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color) { vertex(pos[0], pos[1], pos[2], color); }

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float*)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color, const float, const float)
{
    vertex(x, y, z, color);
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color)
{
    // Vertices outside a begin/end pair are dropped.
    if (_current == nullptr) return;
    // Colours come packed as 0xAABBGGRR.
    Vertex v{{x, y, z},
             {(color & 0xff) / 255.0f, ((color >> 8) & 0xff) / 255.0f, ((color >> 16) & 0xff) / 255.0f,
              ((color >> 24) & 0xff) / 255.0f}};
    _vertices.push_back(v);
    // Counted from the primitive's start, a finished quad takes six vertices, so counts of 4, 10,
    // 16 mark a fourth corner. The stored a b c d becomes a b c c d a.
    if (_quadMode && (_vertices.size() - _current->start) % 6 == 4) {
        // Quad corners a b c d: keep a b c, then add c d a.
        const size_t n = _vertices.size();
        const Vertex a = _vertices[n - 4], c = _vertices[n - 2], d = _vertices[n - 1];
        _vertices[n - 1] = c;
        _vertices.push_back(d);
        _vertices.push_back(a);
    }
}

void NavMeshDebugDraw::end()
{
    if (_current == nullptr) return;
    _current->count = static_cast<GLsizei>(_vertices.size()) - _current->start;
    _current = nullptr;
    _quadMode = false;
    _dirty = true;
}

void NavMeshDebugDraw::clear()
{
    _vertices.clear();
    _primitives.clear();
    _current = nullptr;
    _dirty = true;
}

void NavMeshDebugDraw::draw(Renderer* renderer)
{
    _customCommand.init(0.0f, Mat4::IDENTITY, Node::FLAGS_RENDER_AS_3D);
    // The command is a member and its function captures this, so the drawer must outlive the
    // renderer's run of the queue.
    _customCommand.func = [this] { onDraw(); };
    renderer->addCommand(&_customCommand);
}

void NavMeshDebugDraw::onDraw()
{
    if (_vertices.empty()) return;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor");
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);

    if (_vbo == 0) glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    if (_dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), _vertices.data(),
                     GL_STATIC_DRAW);
        _dirty = false;
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));

    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Primitive& p : _primitives) {
        // Points are recorded but not drawn; the size matters for lines alone.
        if (p.type == GL_POINTS || p.count <= 0) continue;
        glDepthMask(p.depthMask ? GL_TRUE : GL_FALSE);
        if (p.type == GL_LINES) glLineWidth(p.size);
        glDrawArrays(p.type, p.start, p.count);
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<size_t>(p.count));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Leave depth writing as the default render state expects it.
    glDepthMask(GL_FALSE);
    // The direct glDepthMask calls bypass this state block, so its record is set to match.
    if (auto* block = RenderState::StateBlock::_defaultState) block->setDepthWrite(false);
}

} // namespace tern
