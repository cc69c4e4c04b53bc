// VertexBuffer, IndexBuffer, VertexData and Primitive: GL buffers described
// well enough to draw from.
//
//     auto* vb = VertexBuffer::create(sizeof(V3F_C4B_T2F), 4);
//     auto* data = VertexData::create();
//     data->setStream(vb, VertexStreamAttribute(0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3));
//     auto* triangles = Primitive::create(data, nullptr, GL_TRIANGLE_STRIP);
//     triangles->setCount(4);
//
// A Primitive binds its streams and issues one draw call, indexed when it has
// an index buffer.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <map>

#include "tern/base/Ref.h"

namespace tern {

// A GL array buffer of fixed-size vertices.
class VertexBuffer : public Ref {
public:
    // A buffer of vertexCount vertices of sizePerVertex bytes; null when GL gives no buffer.
    static VertexBuffer* create(int sizePerVertex, int vertexCount, GLenum usage = GL_STATIC_DRAW);
    ~VertexBuffer() override;

    // Copies count vertices into the buffer from vertex index begin; false when out of range.
    bool updateVertices(const void* vertices, int count, int begin);
    GLuint getVBO() const { return _vbo; }
    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }

    bool init(int sizePerVertex, int vertexCount, GLenum usage);

private:
    GLuint _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
};

// A GL element buffer of 16- or 32-bit indices.
class IndexBuffer : public Ref {
public:
    enum class IndexType { INDEX_TYPE_SHORT_16 = 0, INDEX_TYPE_UINT_32 = 1 };

    // A buffer of number indices; null when GL gives no buffer.
    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);
    ~IndexBuffer() override;

    // Copies count indices from index begin; false when out of range.
    bool updateIndices(const void* indices, int count, int begin);
    GLuint getVBO() const { return _vbo; }
    IndexType getType() const { return _type; }
    int getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_SHORT_16 ? 2 : 4; }
    int getIndexNumber() const { return _indexNumber; }

    bool init(IndexType type, int number, GLenum usage);

private:
    GLuint _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
};

// Where one attribute sits in a vertex.
struct VertexStreamAttribute {
    VertexStreamAttribute() = default;
    VertexStreamAttribute(int offset, int semantic, GLenum type, int size, bool normalize = false)
        : normalize(normalize), offset(offset), semantic(semantic), type(type), size(size)
    {}
    bool normalize = false;
    int offset = 0;   // bytes from the start of the vertex
    int semantic = 0; // the attribute index
    GLenum type = GL_FLOAT;
    int size = 0; // components
};

// The attribute streams of a primitive, ordered by semantic.
class VertexData : public Ref {
public:
    // An empty set of streams.
    static VertexData* create();
    ~VertexData() override;

    // Adds or replaces the stream of the attribute's semantic (the buffer is retained).
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    // Drops the stream of the semantic.
    void removeStream(int semantic);
    // Enables the streams' attribute arrays and points GL at them.
    void use();
    // The number of streams.
    size_t getVertexStreamCount() const { return _streams.size(); }

private:
    struct Stream {
        VertexBuffer* buffer = nullptr;
        VertexStreamAttribute attribute;
    };
    std::map<int, Stream> _streams;
};

// Vertex data, optional indices and a GL primitive type, drawn over [start, start + count).
class Primitive : public Ref {
public:
    // A primitive over the data (retained) and indices (retained, may be null).
    static Primitive* create(VertexData* verts, IndexBuffer* indices, GLenum type);
    ~Primitive() override;

    // One draw call: indexed when there is an index buffer.
    void draw();

    void setStart(int start) { _start = start; }
    void setCount(int count) { _count = count; }
    int getStart() const { return _start; }
    int getCount() const { return _count; }
    GLenum getType() const { return _type; }

    bool init(VertexData* verts, IndexBuffer* indices, GLenum type);

private:
    VertexData* _verts = nullptr;
    IndexBuffer* _indices = nullptr;
    GLenum _type = GL_POINTS;
    int _start = 0;
    int _count = 0;
};

} // namespace tern
