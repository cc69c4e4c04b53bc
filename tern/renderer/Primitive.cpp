/*
 * Wraps GL buffers as reference-counted objects and draws from them. VertexData maps each
 * attribute index to a buffer and a layout, and Primitive joins one VertexData with optional
 * indices. Storage is allocated without contents, so the update methods have to fill it before a
 * draw. Primitive::draw lets VertexData::use point GL at the streams, issues the call, then clears
 * both buffer bindings. Streams and primitives retain what they refer to, so a buffer outlives its
 * creator's interest while a stream uses it.
 */
#include "tern/renderer/Primitive.h"

#include <new>

#include "tern/renderer/GLStateCache.h"

namespace tern {

namespace {

// Builds an autoreleased T, or returns null when allocation or init fails. A failed object is
// deleted directly, so destructors must cope with a half-filled one, such as a _vbo still 0.
template <typename T, typename Init> T* createRef(Init init)
{
    T* object = new (std::nothrow) T();
    if (object && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace

// VertexBuffer

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexCount, GLenum usage)
{
    return createRef<VertexBuffer>([&](VertexBuffer* b) { return b->init(sizePerVertex, vertexCount, usage); });
}

bool VertexBuffer::init(int sizePerVertex, int vertexCount, GLenum usage)
{
    if (sizePerVertex <= 0 || vertexCount <= 0) return false;
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexCount;
    glGenBuffers(1, &_vbo);
    if (_vbo == 0) return false;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Null data reserves the storage with undefined contents. The cast comes first so that the
    // byte count is multiplied as GLsizeiptr, not int.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * vertexCount, nullptr, usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

VertexBuffer::~VertexBuffer()
{
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin)
{
    // Subtracting begin avoids the overflow that begin + count could hit. With 4 vertices and
    // begin 2, count 3 is refused because 3 > 2; a begin past the end leaves a negative rest,
    // which a positive count exceeds.
    if (count <= 0 || vertices == nullptr || begin < 0 || count > _vertexNumber - begin) return false;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(begin) * _sizePerVertex,
                    static_cast<GLsizeiptr>(count) * _sizePerVertex, vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// IndexBuffer

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage)
{
    return createRef<IndexBuffer>([&](IndexBuffer* b) { return b->init(type, number, usage); });
}

bool IndexBuffer::init(IndexType type, int number, GLenum usage)
{
    if (number <= 0) return false;
    _type = type;
    _indexNumber = number;
    glGenBuffers(1, &_vbo);
    if (_vbo == 0) return false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSizePerIndex()) * number, nullptr, usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

IndexBuffer::~IndexBuffer()
{
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin)
{
    if (count <= 0 || indices == nullptr || begin < 0 || count > _indexNumber - begin) return false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(begin) * getSizePerIndex(),
                    static_cast<GLsizeiptr>(count) * getSizePerIndex(), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

// VertexData

VertexData* VertexData::create()
{
    return createRef<VertexData>([](VertexData*) { return true; });
}

VertexData::~VertexData()
{
    for (auto& entry : _streams)
        safeRelease(entry.second.buffer);
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream)
{
    if (buffer == nullptr) return false;
    // Retained before the old buffer is released, so setting the same buffer again cannot destroy
    // it in between.
    buffer->retain();
    Stream& slot = _streams[stream.semantic];
    safeRelease(slot.buffer);
    slot.buffer = buffer;
    slot.attribute = stream;
    return true;
}

void VertexData::removeStream(int semantic)
{
    auto it = _streams.find(semantic);
    if (it == _streams.end()) return;
    safeRelease(it->second.buffer);
    _streams.erase(it);
}

void VertexData::use()
{
    uint32_t flags = 0;
    // One bit per attribute index: semantics 0 and 2 give 1 | 4 = 5. A semantic must lie in 0 to
    // 31 for the shift to be defined.
    for (const auto& entry : _streams)
        flags |= 1u << entry.second.attribute.semantic;
    GL::enableVertexAttribs(flags);

    GLuint lastVBO = 0;
    for (const auto& entry : _streams) {
        const Stream& s = entry.second;
        const GLuint vbo = s.buffer->getVBO();
        // glVertexAttribPointer records the buffer bound when it is called, so the bind must come
        // first. Neighbouring streams that share a buffer bind it once; 0 works as the start value
        // because buffer creation refuses a zero name.
        if (vbo != lastVBO) {
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            lastVBO = vbo;
        }
        glVertexAttribPointer(static_cast<GLuint>(s.attribute.semantic), s.attribute.size, s.attribute.type,
                              s.attribute.normalize ? GL_TRUE : GL_FALSE, s.buffer->getSizePerVertex(),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(s.attribute.offset)));
    }
}

// Primitive

Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, GLenum type)
{
    return createRef<Primitive>([&](Primitive* p) { return p->init(verts, indices, type); });
}

bool Primitive::init(VertexData* verts, IndexBuffer* indices, GLenum type)
{
    if (verts == nullptr) return false;
    safeRetain(verts);
    safeRetain(indices);
    _verts = verts;
    _indices = indices;
    _type = type;
    return true;
}

Primitive::~Primitive()
{
    safeRelease(_verts);
    safeRelease(_indices);
}

void Primitive::draw()
{
    if (_verts == nullptr) return;
    _verts->use();
    if (_indices) {
        const GLenum type =
            _indices->getType() == IndexBuffer::IndexType::INDEX_TYPE_UINT_32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        // With an index buffer bound, the pointer argument is a byte offset into it: start 6 with
        // 16-bit indices reads from byte 12. Without indices, _start counts vertices.
        glDrawElements(_type, _count, type,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(_start) * _indices->getSizePerIndex()));
    } else {
        glDrawArrays(_type, _start, _count);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace tern
