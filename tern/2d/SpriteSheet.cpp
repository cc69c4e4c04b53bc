/*
 * Turns the dictionary of a sprite sheet into plain frame records. The metadata is read first,
 * because its format decides which keys a frame entry is read by and its texture size scales the
 * mesh coordinates. Each entry then becomes one record, and its polygon lists, if it has them, are
 * checked and built into vertex and index arrays. A missing key reads as a null value and does not
 * stop the load, while one bad mesh empties the frame list and fails the whole sheet.
 */
#include "tern/2d/SpriteSheet.h"

#include <cstdlib>

#include "tern/2d/SpriteSheetText.h"
#include "tern/base/Log.h"
#include "tern/base/Utils.h"

namespace tern {

namespace {

// The result refers into the map or to the shared null value, so it must not be kept longer than
// the map.
const Value& lookup(const ValueMap& map, const char* key)
{
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

std::vector<int32_t> integerList(const ValueMap& map, const char* key)
{
    return utils::parseIntegerList(lookup(map, key).asString().c_str());
}

// Returns false just for a polygon mesh that fails its checks, with reason set by
// polygonFromIntegerLists.
bool readFrame(const ValueMap& entry, int format, const Size& textureSize, float scale, SpriteSheetFrame& frame,
               std::string& reason)
{
    switch (format) {
    case 0:
        frame.rectInPixels = Rect(lookup(entry, "x").asFloat(), lookup(entry, "y").asFloat(),
                                  lookup(entry, "width").asFloat(), lookup(entry, "height").asFloat());
        frame.offsetInPixels = Vec2(lookup(entry, "offsetX").asFloat(), lookup(entry, "offsetY").asFloat());
        // The sign is dropped here: an originalWidth of -64 gives a source width of 64.
        frame.sourceSizeInPixels = Size(static_cast<float>(std::abs(lookup(entry, "originalWidth").asInt())),
                                        static_cast<float>(std::abs(lookup(entry, "originalHeight").asInt())));
        frame.rotated = false;
        return true;
    case 1:
    case 2:
        frame.rectInPixels = rectFromString(lookup(entry, "frame").asString());
        // A format 1 entry stays unrotated even if it carries a "rotated" key.
        frame.rotated = format == 2 && lookup(entry, "rotated").asBool();
        frame.offsetInPixels = pointFromString(lookup(entry, "offset").asString());
        frame.sourceSizeInPixels = sizeFromString(lookup(entry, "sourceSize").asString());
        return true;
    case 3: {
        const Size spriteSize = sizeFromString(lookup(entry, "spriteSize").asString());
        frame.offsetInPixels = pointFromString(lookup(entry, "spriteOffset").asString());
        frame.sourceSizeInPixels = sizeFromString(lookup(entry, "spriteSourceSize").asString());
        // The size inside textureRect is ignored: "{{2,4},{30,10}}" with a spriteSize of "{10,30}"
        // gives Rect(2, 4, 10, 30). It must still be well formed, or the origin falls back to zero
        // as well.
        frame.rectInPixels = Rect(rectFromString(lookup(entry, "textureRect").asString()).origin, spriteSize);
        frame.rotated = lookup(entry, "textureRotated").asBool();
        const Value& aliases = lookup(entry, "aliases");
        if (aliases.getType() == Value::Type::VECTOR)
            for (const Value& alias : aliases.asValueVector())
                frame.aliases.push_back(alias.asString());
        if (entry.count("vertices")) {
            // The source size must already be set at this point, since its height flips the
            // vertices.
            if (!polygonFromIntegerLists(integerList(entry, "vertices"), integerList(entry, "verticesUV"),
                                         integerList(entry, "triangles"), textureSize, frame.sourceSizeInPixels, scale,
                                         frame.polygon, reason))
                return false;
            frame.hasPolygon = true;
        }
        if (entry.count("anchor")) {
            // The flag tells an anchor given as (0, 0) from one that is absent.
            frame.hasAnchor = true;
            frame.anchor = pointFromString(lookup(entry, "anchor").asString());
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace

// Every check comes before the first write to out, so a refused mesh leaves out as it was.
bool polygonFromIntegerLists(const std::vector<int32_t>& vertices, const std::vector<int32_t>& verticesUV,
                             const std::vector<int32_t>& triangles, const Size& textureSize, const Size& spriteSize,
                             float contentScaleFactor, PolygonInfo& out, std::string& reason)
{
    if (vertices.size() % 2 != 0) {
        reason = "odd number of vertex coordinates";
        return false;
    }
    if (verticesUV.size() != vertices.size()) {
        reason = "texture coordinates do not match the vertices";
        return false;
    }
    const size_t vertCount = vertices.size() / 2;
    // Exactly 65536 vertices still pass, as the highest index is then 65535, the largest a 16-bit
    // value holds.
    if (vertCount > 65536) {
        reason = "more vertices than 16-bit indices reach";
        return false;
    }
    if (triangles.size() % 3 != 0) {
        reason = "index count is not a multiple of 3";
        return false;
    }
    // This bound also makes the narrowing to unsigned short further down lossless.
    for (int32_t index : triangles) {
        if (index < 0 || static_cast<size_t>(index) >= vertCount) {
            reason = "triangle index outside the vertices";
            return false;
        }
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    // An empty mesh passes without a texture size, since nothing gets divided.
    if (vertCount > 0 && (!(textureSize.width > 0.0f) || !(textureSize.height > 0.0f))) {
        reason = "no texture size for the texture coordinates";
        return false;
    }

    // Earlier arrays have to go before the pointers are overwritten below; the flag then marks the
    // new ones as belonging to out.
    out.releaseVertsAndIndices();
    out.isVertsOwner = true;
    auto* verts = new V3F_C4B_T2F[vertCount];
    auto* indices = new unsigned short[triangles.size()];
    for (size_t i = 0; i < vertCount; ++i) {
        const float vx = static_cast<float>(vertices[2 * i]);
        const float vy = static_cast<float>(vertices[2 * i + 1]);
        // With a sprite height of 32 and a scale factor of 2, the vertex (8, 10) becomes (4, 11).
        verts[i].vertices = Vec3(vx / contentScaleFactor, (spriteSize.height - vy) / contentScaleFactor, 0.0f);
        verts[i].colors = Color4B::WHITE;
        // Both values are in texture pixels, so the scale factor plays no part: 64 on a texture
        // 256 wide gives 0.25. The vertical direction is kept as given.
        verts[i].texCoords = Tex2F(static_cast<float>(verticesUV[2 * i]) / textureSize.width,
                                   static_cast<float>(verticesUV[2 * i + 1]) / textureSize.height);
    }
    for (size_t i = 0; i < triangles.size(); ++i)
        indices[i] = static_cast<unsigned short>(triangles[i]);
    out.triangles.verts = verts;
    out.triangles.indices = indices;
    out.triangles.vertCount = static_cast<int>(vertCount);
    out.triangles.indexCount = static_cast<int>(triangles.size());
    out.rect = Rect(0.0f, 0.0f, spriteSize.width, spriteSize.height);
    return true;
}

bool SpriteSheet::initWithDictionary(const ValueMap& dict, float contentScaleFactor, const std::string& sheetName)
{
    frames.clear();
    const Value& framesValue = lookup(dict, "frames");
    // On this return the frames are already cleared, but the metadata fields keep what an earlier
    // call left in them.
    if (framesValue.getType() != Value::Type::MAP) return false;

    const Value& metadataValue = lookup(dict, "metadata");
    // Metadata that is not a dictionary counts as empty, which makes the sheet format 0.
    const ValueMap& metadata = metadataValue.getType() == Value::Type::MAP ? metadataValue.asValueMap() : ValueMapNull;
    format = lookup(metadata, "format").asInt();
    textureSize = metadata.count("size") ? sizeFromString(lookup(metadata, "size").asString()) : Size::ZERO;
    textureFileName = lookup(metadata, "textureFileName").asString();
    pixelFormat = lookup(metadata, "pixelFormat").asString();

    // An unknown format yields no frames; the sheet itself still counts as read.
    if (format < 0 || format > 3) return true;

    const ValueMap& entries = framesValue.asValueMap();
    frames.reserve(entries.size());
    for (const auto& [name, value] : entries) {
        // An entry that is not a dictionary still yields a record under its name, read from an
        // empty map.
        const ValueMap& entry = value.getType() == Value::Type::MAP ? value.asValueMap() : ValueMapNull;
        SpriteSheetFrame& frame = frames.emplace_back();
        frame.name = name;
        std::string reason;
        if (!readFrame(entry, format, textureSize, contentScaleFactor, frame, reason)) {
            log("SpriteFrameCache: sheet '%s' refused: frame '%s' has a malformed polygon mesh (%s)", sheetName.c_str(),
                name.c_str(), reason.c_str());
            // The record being filled is already in the list, so clearing drops it together with
            // the good frames before it.
            frames.clear();
            return false;
        }
    }
    return true;
}

} // namespace tern
