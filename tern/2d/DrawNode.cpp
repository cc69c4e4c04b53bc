/*
 * Collects lines and polygons in CPU vertex arrays, one per GL primitive kind, and draws them when
 * the renderer runs the queued commands. The shape methods append vertices and mark their kind
 * dirty; draw queues a command for a kind that holds vertices; the command calls its onDraw
 * method, where bindBuffer uploads the array if it is dirty before the GL call. Geometry stays
 * until clear, so an unchanged node is drawn again without a new upload. init has to run before
 * rendering, since it creates the GL buffers and decides whether vertex array objects are used.
 */
#include "tern/2d/DrawNode.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "tern/2d/Scene.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"

namespace tern {

namespace {

// Byte distance between vertices. It sizes the CPU arrays, the uploads and the attribute layout
// alike, so all three must keep using this one value.
constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

// Grows capacity by max(capacity, count) when count more vertices do not fit.
void grow(V2F_C4B_T2F*& array, int& capacity, int used, int count)
{
    // With 512 slots, 510 used and 6 wanted, 516 does not fit and the capacity becomes 1024. An
    // empty array grows to exactly count.
    if (used + count <= capacity) return;
    capacity += std::max(capacity, count);
    // realloc acts as malloc for the first, null array and otherwise keeps the stored vertices.
    // The block may move, so a pointer into the array taken before this call is stale afterwards.
    array = static_cast<V2F_C4B_T2F*>(std::realloc(array, static_cast<size_t>(capacity) * kStride));
}

// The offsets are relative to the GL_ARRAY_BUFFER bound at the time of the call, so the kind's
// buffer must be bound first.
void setAttribPointers()
{
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, vertices)));
    // Colour bytes are normalised: 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// Turns v a quarter turn counterclockwise: (1, 0) becomes (0, 1).
Vec2 perp(const Vec2& v) { return Vec2(-v.y, v.x); }

Vec2 normalized(Vec2 v)
{
    v.normalize();
    return v;
}

float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }

// Fills and lines leave the texture coordinate at zero; the outline in drawPolygon passes the edge
// normal through it.
V2F_C4B_T2F vertex(const Vec2& p, const Color4B& color, const Vec2& tex = Vec2::ZERO)
{
    V2F_C4B_T2F v;
    v.vertices = p;
    v.colors = color;
    v.texCoords = Tex2F(tex.x, tex.y);
    return v;
}

} // namespace

DrawNode* DrawNode::create(float defaultLineWidth)
{
    auto* node = new (std::nothrow) DrawNode(defaultLineWidth);
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::DrawNode(float lineWidth)
    : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED), _lineWidth(lineWidth), _defaultLineWidth(lineWidth)
{
    // Flat drawing: it never tests depth.
    for (CustomCommand* command : {&_customCommand, &_customCommandGLPoint, &_customCommandGLLine})
        command->setMayTestDepth(false);
}

DrawNode::~DrawNode()
{
    std::free(_buffer);
    std::free(_bufferGLPoint);
    std::free(_bufferGLLine);
    // A zero id means init never created that buffer, so a node that failed early can still be
    // destroyed.
    for (Buffer* b : {&_triangles, &_points, &_lines}) {
        if (b->vbo) glDeleteBuffers(1, &b->vbo);
    }
    if (_useVAO) {
        // Unbinding through the state cache first keeps the cache from holding the name of an
        // array that is about to be deleted.
        GL::bindVAO(0);
        for (Buffer* b : {&_triangles, &_points, &_lines}) {
            if (b->vao) glext::deleteVertexArraysOES(1, &b->vao);
        }
    }
}

bool DrawNode::init()
{
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionLengthTextureColor"));
    ensureCapacity(512);
    ensureCapacityGLPoint(64);
    ensureCapacityGLLine(256);

    // Both the configuration and the loaded functions must agree. This has to be settled before
    // setupBuffer, which branches on it, as bindBuffer and the destructor do later.
    _useVAO = Configuration::getInstance()->supportsShareableVAO() && glext::hasVertexArrayObjects();
    setupBuffer(_triangles);
    setupBuffer(_lines);
    setupBuffer(_points);
    // Leaves no array bound, so attribute changes made elsewhere do not land in the last one set
    // up.
    if (_useVAO) GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    return true;
}

// The order matters: the vertex array object is bound before the attributes are enabled so that it
// records them, and the vertex buffer is bound before the pointers are set so that they refer to
// it. Later uploads keep the same buffer name, so the recorded pointers stay valid.
void DrawNode::setupBuffer(Buffer& buffer)
{
    // The buffers start empty: each dirty upload sends only the vertices in use.
    if (_useVAO) {
        glext::genVertexArraysOES(1, &buffer.vao);
        GL::bindVAO(buffer.vao);
    }
    glGenBuffers(1, &buffer.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
    if (_useVAO) {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        setAttribPointers();
    }
}

void DrawNode::ensureCapacity(int count) { grow(_buffer, _bufferCapacity, _bufferCount, count); }

void DrawNode::ensureCapacityGLPoint(int count)
{
    grow(_bufferGLPoint, _bufferCapacityGLPoint, _bufferCountGLPoint, count);
}

void DrawNode::ensureCapacityGLLine(int count)
{
    grow(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, count);
}

// Two vertices per segment, as GL_LINES pairs them up; segments are not joined, so lines from
// separate calls can share the array.
void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color)
{
    ensureCapacityGLLine(2);
    const Color4B c(color);
    _bufferGLLine[_bufferCountGLLine++] = vertex(from, c);
    _bufferGLLine[_bufferCountGLLine++] = vertex(to, c);
    _dirtyGLLine = true;
}

void DrawNode::drawPoly(const Vec2* points, unsigned int count, bool closePolygon, const Color4F& color)
{
    if (count < 2) return;
    // Four points give 8 vertices when closed (four segments) and 6 when open (three segments).
    // This must match what the loop and the closing segment write, because the count is advanced
    // by it in one step.
    const int vertexCount = closePolygon ? 2 * static_cast<int>(count) : 2 * (static_cast<int>(count) - 1);
    ensureCapacityGLLine(vertexCount);
    const Color4B c(color);
    // Taken after ensureCapacityGLLine, which may have moved the array.
    V2F_C4B_T2F* out = _bufferGLLine + _bufferCountGLLine;
    for (unsigned int i = 0; i + 1 < count; ++i) {
        *out++ = vertex(points[i], c);
        *out++ = vertex(points[i + 1], c);
    }
    if (closePolygon) {
        *out++ = vertex(points[count - 1], c);
        *out++ = vertex(points[0], c);
    }
    _bufferCountGLLine += vertexCount;
    _dirtyGLLine = true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill needs 3 vertices for each of count - 2 triangles and the outline 6 for each of
    // count edges, together 9 * count - 6. A quad takes 6 without an outline and 6 + 24 = 30 with
    // one.
    const int vertexCount = outline ? 3 * (3 * count - 2) : 3 * (count - 2);
    if (count < 3 || vertexCount <= 0) return;
    ensureCapacity(vertexCount);

    V2F_C4B_T2F* out = _buffer + _bufferCount;
    const Color4B fill(fillColor);
    // A fan around verts[0]: a quad becomes the triangles 0-1-2 and 0-2-3. This covers a convex
    // shape correctly.
    for (int i = 0; i < count - 2; ++i) {
        *out++ = vertex(verts[0], fill);
        *out++ = vertex(verts[i + 1], fill);
        *out++ = vertex(verts[i + 2], fill);
    }

    if (outline) {
        const Color4B border(borderColor);
        std::vector<Vec2> offsets(count);
        std::vector<Vec2> normals(count);
        // Each corner gets a mitre offset from the normals of the edges before and after it.
        // Dividing a + b by dot(a, b) + 1 makes its component along either normal exactly 1, so
        // the border keeps its width around the corner. At a right angle with normals (0, 1) and
        // (-1, 0) the dot product is 0 and the offset is (-1, 1). normals[i] belongs to the edge
        // from i to i + 1.
        for (int i = 0; i < count; ++i) {
            const Vec2& p = verts[(i - 1 + count) % count];
            const Vec2& q = verts[i];
            const Vec2& r = verts[(i + 1) % count];
            const Vec2 a = normalized(perp(q - p));
            const Vec2 b = normalized(perp(r - q));
            offsets[i] = (a + b) * (1.0f / (dot(a, b) + 1.0f));
            normals[i] = b;
        }
        // Each edge becomes a quad of two triangles reaching borderWidth to both sides of it, so a
        // borderWidth of 2 gives a band 4 wide. The texture coordinate runs from -n on one side to
        // n on the other and passes zero along the edge itself.
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 innerI = verts[i] - offsets[i] * borderWidth;
            const Vec2 innerJ = verts[j] - offsets[j] * borderWidth;
            const Vec2 outerI = verts[i] + offsets[i] * borderWidth;
            const Vec2 outerJ = verts[j] + offsets[j] * borderWidth;
            const Vec2 n = normals[i];
            *out++ = vertex(innerI, border, -n);
            *out++ = vertex(innerJ, border, -n);
            *out++ = vertex(outerJ, border, n);
            *out++ = vertex(innerI, border, -n);
            *out++ = vertex(outerI, border, n);
            *out++ = vertex(outerJ, border, n);
        }
    }

    _bufferCount += vertexCount;
    _dirty = true;
}

// The arrays and their capacity are kept, so refilling the node needs no new allocation. With all
// counts at zero, draw queues nothing.
void DrawNode::clear()
{
    _bufferCount = _bufferCountGLLine = _bufferCountGLPoint = 0;
    _dirty = _dirtyGLLine = _dirtyGLPoint = true;
    _lineWidth = _defaultLineWidth;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // The commands' functions capture only the node (small enough for no
    // allocation per frame); the transform waits in the node.
    _drawTransform = transform;
    _drawFlags = flags;
    // The commands are members that the renderer is handed by address, so the node must stay alive
    // until they have run. Queue order is triangles, points, lines.
    if (_bufferCount > 0) {
        _customCommand.init(_globalZOrder, transform, flags);
        _customCommand.func = [this] { onDraw(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommand);
    }
    if (_bufferCountGLPoint > 0) {
        _customCommandGLPoint.init(_globalZOrder, transform, flags);
        _customCommandGLPoint.func = [this] { onDrawGLPoint(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommandGLPoint);
    }
    if (_bufferCountGLLine > 0) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        _customCommandGLLine.func = [this] { onDrawGLLine(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

void DrawNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An isolated node swaps the parent transform for the identity, so its ancestors' transforms
    // do not move it; the parent flags still pass through.
    if (_isolated) {
        Node::visit(renderer, Mat4::IDENTITY, parentFlags);
    } else {
        Node::visit(renderer, parentTransform, parentFlags);
    }
}

void DrawNode::bindBuffer(Buffer& buffer, const V2F_C4B_T2F* vertices, int count, bool& dirty)
{
    // The upload happens once per change; clearing the flag, which belongs to the caller's kind,
    // lets later frames reuse the buffer contents.
    if (dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * kStride, vertices, GL_STREAM_DRAW);
        dirty = false;
    }
    if (_useVAO) {
        GL::bindVAO(buffer.vao);
    } else {
        // Without a vertex array object the attribute setup is shared GL state that other nodes
        // overwrite, so it is set again for each draw, with the buffer bound before the pointers.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
        setAttribPointers();
    }
}

void DrawNode::unbindBuffer()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_useVAO) GL::bindVAO(0);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t)
{
    GLProgramState* state = getGLProgramState();
    // The state is applied before u_alpha is set, because GL uniforms go to the program in use.
    // Unlike the line and point draws, this one takes the node's own program state, so a program
    // set on the node affects triangles alone.
    state->apply(transform);
    GLProgram* program = state->getGLProgram();
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    bindBuffer(_triangles, _buffer, _bufferCount, _dirty);
    glDrawArrays(GL_TRIANGLES, 0, _bufferCount);
    unbindBuffer();

    Renderer* renderer = _services->director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_bufferCount);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t)
{
    static const std::string kProgram = "ShaderPositionLengthTextureColor"; // looked up every frame: made once
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(kProgram);
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    bindBuffer(_lines, _bufferGLLine, _bufferCountGLLine, _dirtyGLLine);
    // The width is read when the command runs, so one width, the last one set, applies to all
    // lines of the node.
    glLineWidth(_lineWidth);
    glDrawArrays(GL_LINES, 0, _bufferCountGLLine);
    unbindBuffer();

    Renderer* renderer = _services->director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_bufferCountGLLine);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t)
{
    static const std::string kProgram = "ShaderPositionColorTexAsPointsize"; // looked up every frame: made once
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(kProgram);
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    bindBuffer(_points, _bufferGLPoint, _bufferCountGLPoint, _dirtyGLPoint);
    glDrawArrays(GL_POINTS, 0, _bufferCountGLPoint);
    unbindBuffer();

    Renderer* renderer = _services->director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_bufferCountGLPoint);
}

} // namespace tern
