// DrawNode: immediate-mode lines, polygons and points that stay until clear().
//
//     auto* outline = DrawNode::create(2.0f);
//     Vec2 box[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
//     outline->drawPolygon(box, 4, Color4F(0, 0, 1, 1), 2.0f, Color4F(1, 1, 1, 1));
//     outline->drawLine(Vec2(0, 0), Vec2(100, 50), Color4F(1, 0, 0, 1));
//     parent->addChild(outline);
//
// Geometry accumulates in three vertex arrays (triangles, points, lines); each
// non-empty one is drawn with one GL call per frame and re-uploaded only when
// it changed. Colours are premultiplied by the node's opacity in the shader.
#pragma once

#include <GLES2/gl2.h>

#include "tern/2d/BlendProtocol.h"
#include "tern/2d/Node.h"
#include "tern/renderer/CustomCommand.h"
#include "tern/renderer/VertexTypes.h"

namespace tern {

class DrawNode : public Node, public BlendProtocol {
public:
    // A new draw node with the line width (callers pass 2); null when init fails.
    static DrawNode* create(float defaultLineWidth = 2.0f);

    explicit DrawNode(float lineWidth = 2.0f);
    ~DrawNode() override;

    // Blending, the length-texture-colour program, the arrays and the GL buffers; true.
    bool init() override;

    // Room for count more triangle vertices.
    void ensureCapacity(int count);
    // Room for count more point vertices.
    void ensureCapacityGLPoint(int count);
    // Room for count more line vertices.
    void ensureCapacityGLLine(int count);

    // One line segment.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // Segments through the points, closed back to the first when asked.
    void drawPoly(const Vec2* points, unsigned int count, bool closePolygon, const Color4F& color);
    // A filled convex polygon (a fan) with an optional outline of the width.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Forgets all geometry and restores the default line width.
    void clear();
    // The line width of the next line draw.
    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // Vertices held per kind.
    int getTriangleCount() const { return _bufferCount; }
    int getLineCount() const { return _bufferCountGLLine; }
    int getPointCount() const { return _bufferCountGLPoint; }
    // Capacities per kind, in vertices.
    int getTriangleCapacity() const { return _bufferCapacity; }
    int getLineCapacity() const { return _bufferCapacityGLLine; }
    int getPointCapacity() const { return _bufferCapacityGLPoint; }

    // Draws the triangle buffer (run by the renderer).
    virtual void onDraw(const Mat4& transform, uint32_t flags);
    // Draws the line buffer (run by the renderer).
    virtual void onDrawGLLine(const Mat4& transform, uint32_t flags);
    // Draws the point buffer (run by the renderer).
    virtual void onDrawGLPoint(const Mat4& transform, uint32_t flags);

protected:
    // One vertex kind: its GL objects and CPU array.
    struct Buffer {
        GLuint vao = 0;
        GLuint vbo = 0;
    };

    // Creates the vertex-array object (when supported) and the buffer of one kind.
    void setupBuffer(Buffer& buffer);
    // Uploads the vertices in use when dirty, then binds the kind's attributes.
    void bindBuffer(Buffer& buffer, const V2F_C4B_T2F* vertices, int count, bool& dirty);
    // Unbinds after a draw.
    void unbindBuffer();

    Buffer _triangles;
    Buffer _points;
    Buffer _lines;

    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;

    int _bufferCapacityGLPoint = 0;
    int _bufferCountGLPoint = 0;
    V2F_C4B_T2F* _bufferGLPoint = nullptr;
    Color4F _pointColor;
    int _pointSize = 0;

    int _bufferCapacityGLLine = 0;
    int _bufferCountGLLine = 0;
    V2F_C4B_T2F* _bufferGLLine = nullptr;

    BlendFunc _blendFunc;
    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;
    Mat4 _drawTransform; // of the last draw, for its commands
    uint32_t _drawFlags = 0;

    bool _dirty = false;
    bool _dirtyGLPoint = false;
    bool _dirtyGLLine = false;
    bool _isolated = false;
    bool _useVAO = false;

    float _lineWidth = 2.0f;
    float _defaultLineWidth = 2.0f;
};

} // namespace tern
