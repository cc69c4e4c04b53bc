// SpriteSheet: the frames of a sprite-sheet dictionary, read into plain records
// (sizes and positions in texture pixels). The sprite-frame cache turns them
// into SpriteFrames on the sheet's texture.
//
//     tern::SpriteSheet sheet;
//     if (sheet.initWithDictionary(dict, 1.0f, "ui.plist"))
//         for (const auto& f : sheet.frames)
//             use(f.name, f.rectInPixels, f.rotated);
//
// Formats 0 to 3 are read; frames of any other format are left out. A format-3
// polygon mesh must be well formed (an even number of vertex coordinates, as
// many texture coordinates as vertex coordinates, whole triangles, indices below
// the vertex count, a texture size to divide by): a sheet with a malformed mesh
// is refused with one log line rather than drawn as garbage.
#pragma once

#include <string>
#include <vector>

#include "tern/2d/AutoPolygon.h"
#include "tern/base/Value.h"
#include "tern/math/Geometry.h"
#include "tern/math/Vec2.h"

namespace tern {

// One frame entry of a sheet.
struct SpriteSheetFrame {
    std::string name;
    Rect rectInPixels;
    bool rotated = false;
    Vec2 offsetInPixels;
    Size sourceSizeInPixels;
    // Other names the frame is known by (format 3).
    std::vector<std::string> aliases;
    // A mesh given by the sheet (format 3); empty otherwise.
    bool hasPolygon = false;
    PolygonInfo polygon;
    bool hasAnchor = false;
    Vec2 anchor;
};

class SpriteSheet {
public:
    // Reads the metadata and every frame entry. False when "frames" is missing or
    // not a dictionary (silently), or when a polygon mesh is malformed (logged).
    // contentScaleFactor divides the mesh positions; sheetName only names the
    // sheet in the log line.
    bool initWithDictionary(const ValueMap& dict, float contentScaleFactor, const std::string& sheetName);

    // Metadata "format" (0 when absent).
    int format = 0;
    // Metadata "size": the texture size in pixels (zero when absent).
    Size textureSize;
    // Metadata "textureFileName" (empty when absent).
    std::string textureFileName;
    // Metadata "pixelFormat" (empty when absent).
    std::string pixelFormat;
    // The frames, in the dictionary's iteration order.
    std::vector<SpriteSheetFrame> frames;
};

// Builds a mesh from the integer lists of a format-3 frame: positions in points
// (flipped to a bottom-left origin within spriteSize), texture coordinates as
// fractions of textureSize. False, with reason set, when the lists do not form
// a valid mesh.
bool polygonFromIntegerLists(const std::vector<int32_t>& vertices, const std::vector<int32_t>& verticesUV,
                             const std::vector<int32_t>& triangles, const Size& textureSize, const Size& spriteSize,
                             float contentScaleFactor, PolygonInfo& out, std::string& reason);

} // namespace tern
