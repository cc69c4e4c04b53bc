/*
 * Manages who owns the vertex and index arrays of a triangle mesh. Copying always makes owned
 * arrays, while setQuad and setTriangles only point at the caller's, and isVertsOwner records
 * which case holds. Each change releases the old arrays before it touches that flag, since the
 * flag decides whether they are deleted.
 */
#include "tern/2d/AutoPolygon.h"

#include <algorithm>

namespace tern {

namespace {
// The two triangles 0, 1, 2 and 3, 2, 1 share the edge between corners 1 and 2. All quad meshes
// point at this one array, so it must not be changed or freed through them.
unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};
}

PolygonInfo::PolygonInfo(const PolygonInfo& other) { *this = other; }

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other)
{
    // Without this check, self-assignment would free the arrays it is about to copy.
    if (this == &other) return *this;
    releaseVertsAndIndices();
    filename = other.filename;
    rect = other.rect;
    isVertsOwner = true;
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    // A count of zero still allocates, which is valid for new[] and is matched by the delete[] on
    // release.
    triangles.verts = new V3F_C4B_T2F[vertCount];
    triangles.indices = new unsigned short[indexCount];
    if (vertCount > 0) std::copy(other.triangles.verts, other.triangles.verts + vertCount, triangles.verts);
    if (indexCount > 0) std::copy(other.triangles.indices, other.triangles.indices + indexCount, triangles.indices);
    triangles.vertCount = vertCount;
    triangles.indexCount = indexCount;
    return *this;
}

PolygonInfo::~PolygonInfo() { releaseVertsAndIndices(); }

TrianglesCommand::Triangles PolygonInfo::quadTriangles(V3F_C4B_T2F_Quad* quad)
{
    return {reinterpret_cast<V3F_C4B_T2F*>(quad), quadIndices, 4, 6};
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad)
{
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles = quadTriangles(quad);
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other)
{
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles = other;
}

void PolygonInfo::releaseVertsAndIndices()
{
    // A borrower keeps its pointers and counts here; the callers that go on using the record
    // overwrite them straight after.
    if (!isVertsOwner) return;
    delete[] triangles.verts;
    delete[] triangles.indices;
    triangles.verts = nullptr;
    triangles.indices = nullptr;
    // No count may describe arrays that are gone.
    triangles.vertCount = 0;
    triangles.indexCount = 0;
}

} // namespace tern
