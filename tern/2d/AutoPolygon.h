// PolygonInfo: a triangle mesh (vertices, 16-bit indices, bounding rect) that
// sprite frames and sprites draw with.
//
//     tern::PolygonInfo info;
//     info.setQuad(&quad);              // borrows the quad's four corners
//     tern::PolygonInfo copy = info;    // deep copy: the copy owns its arrays
//     copy.getVertCount();              // 4
//
// A record either owns its arrays (allocated with new[], freed here) or
// borrows them from a quad or a caller's buffers that outlive it.
#pragma once

#include <string>

#include "tern/math/Geometry.h"
#include "tern/renderer/TrianglesCommand.h"
#include "tern/renderer/VertexTypes.h"

namespace tern {

class PolygonInfo {
public:
    // An empty mesh: nothing held yet, owner flag set.
    PolygonInfo() = default;
    // Deep copy.
    PolygonInfo(const PolygonInfo& other);
    // Deep copy (unless assigning to itself).
    PolygonInfo& operator=(const PolygonInfo& other);
    // Frees owned arrays.
    ~PolygonInfo();

    // Borrows the quad's four corners and the shared quad indices 0, 1, 2, 3, 2, 1.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // The triangles setQuad borrows.
    static TrianglesCommand::Triangles quadTriangles(V3F_C4B_T2F_Quad* quad);
    // Borrows the caller's arrays and counts.
    void setTriangles(const TrianglesCommand::Triangles& other);
    // Deletes the arrays when owned.
    void releaseVertsAndIndices();

    // Number of vertices.
    int getVertCount() const { return triangles.vertCount; }
    // Number of indices.
    int getTrianglesCount() const { return triangles.indexCount; }
    // The bounding rect in pixels.
    const Rect& getRect() const { return rect; }
    // Sets the bounding rect.
    void setRect(const Rect& r) { rect = r; }
    // The texture file the mesh belongs to.
    const std::string& getFilename() const { return filename; }
    // Sets the texture file name.
    void setFilename(const std::string& name) { filename = name; }

    TrianglesCommand::Triangles triangles;
    bool isVertsOwner = true;
    Rect rect;
    std::string filename;
};

} // namespace tern
