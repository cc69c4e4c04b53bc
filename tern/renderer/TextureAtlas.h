// TextureAtlas: an array of quads that all use one texture, with a fixed index
// array and GL buffers; any run of quads is drawn with one glDrawElements and
// the quads are uploaded only when they changed since the last draw.
//
//     auto* atlas = new tern::TextureAtlas();
//     atlas->initWithTexture(texture, 64);
//     atlas->insertQuad(&quad, 0);
//     atlas->drawQuads();            // program and blend chosen by the caller
//     atlas->release();
//
// Indices are 16 bits: a run that reaches past quad 16,383 is drawn in chunks
// of 16,384 quads, each from its own base vertex, so large atlases draw right.
#pragma once

#include <GLES2/gl2.h>
#include <string>
#include <sys/types.h>

#include "tern/base/Ref.h"
#include "tern/renderer/VertexTypes.h"

namespace tern {

class Texture2D;

class TextureAtlas : public Ref {
public:
    // Quads that 16-bit indices reach from one base vertex.
    static constexpr ssize_t QUADS_PER_INDEX_RANGE = 65536 / 4;

    TextureAtlas();
    ~TextureAtlas() override;

    // Room for capacity quads of the texture; false when memory runs out.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    // "<TextureAtlas | totalQuads = N>".
    virtual std::string getDescription() const;

    // Quads in use.
    ssize_t getTotalQuads() const { return _totalQuads; }
    // Quads allocated.
    ssize_t getCapacity() const { return _capacity; }
    // The texture.
    Texture2D* getTexture() const { return _texture; }
    // Retains the new texture, releases the old one.
    void setTexture(Texture2D* texture);
    // The quads for direct editing (marks the atlas dirty).
    V3F_C4B_T2F_Quad* getQuads();
    // Whether the quads changed since the last upload.
    bool isDirty() const { return _dirty; }
    // Marks the quads changed (or not) after editing them in place.
    void setDirty(bool dirty) { _dirty = dirty; }

    // Copies the quad to index; the total grows to index + 1 when needed.
    void updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    // Inserts the quad at index, moving later quads up (index <= total < capacity).
    void insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    // Removes the quad at index, moving later quads down.
    void removeQuadAtIndex(ssize_t index);
    // Forgets every quad.
    void removeAllQuads() { _totalQuads = 0; }
    // Adds amount to the total.
    void increaseTotalQuadsWith(ssize_t amount) { _totalQuads += amount; }
    // Changes the capacity (the total is cut down to it); false when memory runs out.
    bool resizeCapacity(ssize_t newCapacity);

    // Draws every quad in use.
    void drawQuads();
    // Draws n quads from start.
    void drawNumberOfQuads(ssize_t n, ssize_t start);

protected:
    void setupIndices();
    void setupGLObjects();
    void uploadBuffersWithoutVAO();
    void uploadQuadsIfDirty(bool useMapping);
    void setAttribPointers(ssize_t baseQuad);

    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
};

} // namespace tern
