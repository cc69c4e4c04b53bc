/*
 * Keeps quads in a CPU array and mirrors them into a GL vertex buffer, beside an index buffer that
 * makes two triangles of each quad. initWithTexture allocates the arrays and creates the buffers,
 * so it comes before edits and draws. Edits change the CPU array and set _dirty; the next draw
 * uploads the quads in use and clears the flag. Drawing binds a vertex array object where the
 * device and the quad range allow it, and otherwise sets attribute pointers chunk by chunk.
 */
#include "tern/renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tern/base/Configuration.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

namespace {

bool useVAO() { return Configuration::getInstance()->supportsShareableVAO() && glext::hasVertexArrayObjects(); }

constexpr size_t QUAD_BYTES = sizeof(V3F_C4B_T2F_Quad);
// Two triangles of three 16-bit indices make 12 bytes a quad, so quad 10 starts at byte 120.
constexpr size_t INDEX_BYTES = 6 * sizeof(GLushort);

} // namespace

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas()
{
    std::free(_quads);
    std::free(_indices);
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    if (_VAOname && useVAO()) {
        glext::deleteVertexArraysOES(1, &_VAOname);
        GL::bindVAO(0);
    }
    safeRelease(_texture);
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    _totalQuads = 0;
    _capacity = std::max<ssize_t>(capacity, 0);
    // Retaining first keeps the texture alive when the same one is passed again and this atlas
    // holds its last reference.
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;

    // calloc may return null for zero elements, so an empty atlas still asks for one.
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(_capacity ? _capacity : 1, QUAD_BYTES));
    _indices = static_cast<GLushort*>(std::calloc(_capacity ? _capacity : 1, INDEX_BYTES));
    if ((!_quads || !_indices) && _capacity > 0) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        safeReleaseNull(_texture);
        return false;
    }
    setupIndices();
    setupGLObjects();
    _dirty = true;
    return true;
}

std::string TextureAtlas::getDescription() const
{
    return StringUtils::format("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads()
{
    // The caller can write through the pointer unseen, so a change is assumed. The next draw
    // clears the flag, so later writes through a kept pointer need setDirty(true), and
    // resizeCapacity may move the array.
    _dirty = true;
    return _quads;
}

// Each quad becomes triangles 0-1-2 and 3-2-1, which share the edge 1-2: quad 2 gives 8, 9, 10,
// 11, 10, 9.
void TextureAtlas::setupIndices()
{
    // Quad i uses 4i..4i+3; 16-bit truncation makes every run of 16,384 quads
    // start again at 0, which the chunked draw relies on.
    for (ssize_t i = 0; i < _capacity; ++i) {
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* out = _indices + i * 6;
        out[0] = base;
        out[1] = static_cast<GLushort>(base + 1);
        out[2] = static_cast<GLushort>(base + 2);
        out[3] = static_cast<GLushort>(base + 3);
        out[4] = static_cast<GLushort>(base + 2);
        out[5] = static_cast<GLushort>(base + 1);
    }
}

// The pointers are byte offsets into the buffer bound to GL_ARRAY_BUFFER at this moment, so the
// vertex buffer has to be bound first. Index 0 then means the first vertex of baseQuad.
void TextureAtlas::setAttribPointers(ssize_t baseQuad)
{
    const auto base = static_cast<size_t>(baseQuad) * QUAD_BYTES;
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(base + 12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 16));
}

void TextureAtlas::setupGLObjects()
{
    if (useVAO()) {
        glext::genVertexArraysOES(1, &_VAOname);
        GL::bindVAO(_VAOname);
        glGenBuffers(2, _buffersVBO);
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(QUAD_BYTES * _capacity), _quads, GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        setAttribPointers(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(INDEX_BYTES * _capacity), _indices,
                     GL_STATIC_DRAW);
        // The index buffer binding belongs to the VAO, so the VAO is unbound first; clearing the
        // binding while it is bound would leave it without indices.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        glGenBuffers(2, _buffersVBO);
        uploadBuffersWithoutVAO();
    }
}

// Gives both buffers new storage for the current capacity. Their names stay the same, so a VAO
// that refers to them still works after a resize.
void TextureAtlas::uploadBuffersWithoutVAO()
{
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(QUAD_BYTES * _capacity), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(INDEX_BYTES * _capacity), _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// index has to be below the capacity. An index past the total takes in the slots between: with 3
// quads in use, updating index 5 makes the total 6, and slots 3 and 4 count as used with whatever
// they hold.
void TextureAtlas::updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    const ssize_t oldTotal = _totalQuads;
    _totalQuads += 1;
    // With 5 quads and index 2, quads 2-4 move to 3-5; the ranges overlap, hence memmove.
    if (oldTotal > index)
        std::memmove(_quads + index + 1, _quads + index, static_cast<size_t>(oldTotal - index) * QUAD_BYTES);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    const ssize_t after = _totalQuads - index - 1;
    if (after > 0) std::memmove(_quads + index, _quads + index + 1, static_cast<size_t>(after) * QUAD_BYTES);
    _totalQuads -= 1;
    _dirty = true;
}

bool TextureAtlas::resizeCapacity(ssize_t newCapacity)
{
    if (newCapacity == _capacity) return true;
    const ssize_t oldCapacity = _capacity;
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    // realloc to zero bytes may free the block and return null, which would read as failure, so
    // one element is the least requested.
    const size_t quadBytes = QUAD_BYTES * static_cast<size_t>(std::max<ssize_t>(newCapacity, 1));
    const size_t indexBytes = INDEX_BYTES * static_cast<size_t>(std::max<ssize_t>(newCapacity, 1));
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(_quads ? std::realloc(_quads, quadBytes) : std::calloc(1, quadBytes));
    // A failed realloc leaves the old block valid, so the member changes just on success and the
    // failure branch frees whichever block is current.
    if (quads) _quads = quads;
    auto* indices = static_cast<GLushort*>(_indices ? std::realloc(_indices, indexBytes) : std::calloc(1, indexBytes));
    if (indices) _indices = indices;

    if (!quads || !indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        // A failed resize leaves an empty atlas, not the old quads.
        _totalQuads = _capacity = 0;
        return false;
    }
    if (newCapacity > oldCapacity) {
        std::fill(_quads + oldCapacity, _quads + newCapacity, V3F_C4B_T2F_Quad{});
        std::memset(_indices + oldCapacity * 6, 0, static_cast<size_t>(newCapacity - oldCapacity) * INDEX_BYTES);
    }
    setupIndices();
    uploadBuffersWithoutVAO();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

void TextureAtlas::uploadQuadsIfDirty(bool useMapping)
{
    if (!_dirty) return;
    if (useMapping) {
        // The buffer holds the whole capacity since creation or the last resize;
        // orphaning it only helps on GPUs (see Configuration).
        if (Configuration::getInstance()->prefersBufferOrphaning())
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(QUAD_BYTES * _capacity), nullptr, GL_DYNAMIC_DRAW);
        void* buffer = glext::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        // A null mapping falls back to the copying upload, so the draw still gets its data.
        if (buffer) {
            std::memcpy(buffer, _quads, QUAD_BYTES * static_cast<size_t>(_totalQuads));
            glext::unmapBufferOES(GL_ARRAY_BUFFER);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(QUAD_BYTES * _totalQuads), _quads);
        }
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(QUAD_BYTES * _totalQuads), _quads);
    }
    _dirty = false;
}

void TextureAtlas::drawNumberOfQuads(ssize_t n, ssize_t start)
{
    if (n <= 0) return;
    if (_texture) {
        if (_texture->getAlphaTextureName()) GL::bindTexture2DN(1, _texture->getAlphaTextureName());
        GL::bindTexture2D(_texture->getName());
    }

    ssize_t batches = 0;
    const bool singleRange = (start % QUADS_PER_INDEX_RANGE) + n <= QUADS_PER_INDEX_RANGE;
    // The VAO's pointers are set at quad 0, so it serves runs that lie wholly in the first range.
    // Start 20,000 with 10 quads is a single range too, but needs base 16,384 and takes the other
    // branch.
    if (singleRange && start < QUADS_PER_INDEX_RANGE && useVAO() && glext::hasMapBuffer() &&
        Configuration::getInstance()->supportsMapBuffer()) {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        uploadQuadsIfDirty(true);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::bindVAO(_VAOname);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<size_t>(start) * INDEX_BYTES));
        GL::bindVAO(0);
        batches = 1;
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        uploadQuadsIfDirty(false);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        // Each range of 16,384 quads is drawn from its own base vertex.
        ssize_t quad = start;
        const ssize_t end = start + n;
        while (quad < end) {
            // Start 16,000 with 1,000 quads gives base 0 with 384 quads, then base 16,384 with
            // 616: two batches. The index offset uses the absolute quad number, because the values
            // stored there already count from the new base.
            const ssize_t base = quad / QUADS_PER_INDEX_RANGE * QUADS_PER_INDEX_RANGE;
            const ssize_t count = std::min(end, base + QUADS_PER_INDEX_RANGE) - quad;
            setAttribPointers(base);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<size_t>(quad) * INDEX_BYTES));
            quad += count;
            ++batches;
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    Director* director = Director::getInstance();
    if (director && director->getRenderer()) {
        director->getRenderer()->addDrawnBatches(static_cast<size_t>(batches));
        // Counts six indices per quad, not the four stored vertices.
        director->getRenderer()->addDrawnVertices(static_cast<size_t>(n * 6));
    }
}

} // namespace tern
