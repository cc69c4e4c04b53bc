/*
 * Turns an array of quads into indexed triangles for TrianglesCommand. init clamps the count, has
 * reIndex provide enough shared indices, and hands over the quads' vertices with the shared array.
 * The index pattern depends only on a quad's position, so one static array serves all commands,
 * each reading just its first indexCount entries.
 */
#include "tern/renderer/QuadCommand.h"

#include <algorithm>

#include "tern/base/Log.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

unsigned short* QuadCommand::_sharedIndices = nullptr;
int QuadCommand::_sharedIndexCapacity = -1;

QuadCommand::QuadCommand() = default;

QuadCommand::~QuadCommand()
{
    for (unsigned short* indices : _ownedIndices)
        delete[] indices;
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                       V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView, uint32_t flags)
{
    if (quadCount < 0) quadCount = 0;
    if (quadCount > MAX_QUADS) {
        // The shared index array cannot address more; drawing past it would read beyond it.
        log("QuadCommand::init error: %zd quads exceed the limit of %d, the rest are not drawn",
            static_cast<ssize_t>(quadCount), MAX_QUADS);
        quadCount = MAX_QUADS;
    }
    const int indexCount = static_cast<int>(quadCount) * 6;
    // _indexSize never exceeds the shared capacity, which only grows, so a count within it needs
    // no work.
    if (indexCount > _indexSize) reIndex(indexCount);

    Triangles triangles;
    triangles.verts = &quads->tl;
    triangles.vertCount = static_cast<int>(quadCount) * 4;
    triangles.indices = _sharedIndices;
    triangles.indexCount = indexCount;
    TrianglesCommand::init(globalOrder, textureID, glProgramState, blendType, triangles, modelView, flags);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
                       V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView, uint32_t flags)
{
    init(globalOrder, texture->getName(), glProgramState, blendType, quads, quadCount, modelView, flags);
    _alphaTextureID = texture->getAlphaTextureName();
}

void QuadCommand::reIndex(int indicesCount)
{
    // The first request is raised to at least 2048, which the growth step turns into 2560 indices,
    // room for 426 whole quads. Even 0 quads thus create the array.
    if (_sharedIndexCapacity == -1) indicesCount = std::max(indicesCount, 2048);

    bool grew = false;
    if (indicesCount > _sharedIndexCapacity) {
        // The cap still covers MAX_QUADS: 10,922 quads need 65,532 indices.
        const int capacity = std::min(static_cast<int>(indicesCount * 1.25), 65536);
        // Commands filled earlier still point at the old array: keep it alive with this one.
        if (_sharedIndices) _ownedIndices.push_back(_sharedIndices);
        _sharedIndices = new unsigned short[capacity];
        _sharedIndexCapacity = capacity;
        grew = true;
    }

    for (int i = 0; i < _sharedIndexCapacity / 6; ++i) {
        // Quad i owns vertices 4i to 4i + 3, so quad 1 gets 4, 5, 6 and 7, 6, 5: two triangles
        // sharing an edge. The highest possible vertex, 43,687, fits an unsigned short.
        const auto base = static_cast<unsigned short>(i * 4);
        unsigned short* q = _sharedIndices + i * 6;
        q[0] = base + 0;
        q[1] = base + 1;
        q[2] = base + 2;
        q[3] = base + 3;
        q[4] = base + 2;
        q[5] = base + 1;
    }

    _indexSize = grew ? _sharedIndexCapacity : indicesCount;
}

} // namespace tern
