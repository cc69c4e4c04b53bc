// Sprite-sheet reading without GL: the brace text forms, the four frame
// formats, aliases, polygon meshes and the refusal of malformed meshes.
#include <gtest/gtest.h>

#include <string>

#include "tern/2d/AutoPolygon.h"
#include "tern/2d/SpriteSheet.h"
#include "tern/2d/SpriteSheetText.h"

using namespace tern;

namespace {

void expectVec3(const Vec3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// Returns null when no frame has the name. The pointer leads into sheet.frames and holds only
// until that list changes, for example through another load.
const SpriteSheetFrame* findFrame(const SpriteSheet& sheet, const std::string& name)
{
    for (const auto& f : sheet.frames)
        if (f.name == name) return &f;
    return nullptr;
}

// Wraps the frames in the layout that initWithDictionary reads, with format and texture size under
// "metadata". The mesh tests depend on the size, because texture coordinates are divided by it.
ValueMap sheetOf(int format, ValueMap frames, const char* size = "{256,128}")
{
    ValueMap metadata{{"format", Value(format)}, {"size", Value(size)}};
    return ValueMap{{"frames", Value(frames)}, {"metadata", Value(metadata)}};
}

// Builds a format 3 entry whose mesh is given as lists of numbers separated by blanks: x y pairs
// for positions and texture coordinates, then vertex indices, three to a triangle. Positions are
// flipped against the sprite height of 10.
ValueMap meshFrame(const char* vertices, const char* uv, const char* triangles)
{
    return ValueMap{{"spriteSize", Value("{20,10}")},
                    {"spriteSourceSize", Value("{20,10}")},
                    {"textureRect", Value("{{8,16},{20,10}}")},
                    {"vertices", Value(vertices)},
                    {"verticesUV", Value(uv)},
                    {"triangles", Value(triangles)}};
}

} // namespace

TEST(SpriteSheetText, RectTexts)
{
    // Blanks around the text are accepted, but a missing number, brace or comma, or an extra
    // number, gives the zero rect and not a partly filled one: {{1,2},{3}} does not become (1, 2,
    // 3, 0).
    struct Case {
        const char* text;
        Rect expected;
    } cases[] = {
        {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
        {"{{-1.5,2},{30,0.25}}", Rect(-1.5f, 2, 30, 0.25f)},
        {" {{1,2},{3,4}} ", Rect(1, 2, 3, 4)},
        {"{{1,2},{3}}", Rect::ZERO},
        {"{{1,2},{3,4}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO},
        {"{{1,2},{3,4,5}}", Rect::ZERO},
        {"{1,2,3,4}", Rect::ZERO},
        {"", Rect::ZERO},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(rectFromString(c.text).equals(c.expected)) << c.text;
}

TEST(SpriteSheetText, PointAndSizeTexts)
{
    EXPECT_EQ(pointFromString("{1,2}"), Vec2(1, 2));
    EXPECT_EQ(pointFromString("{-3.5,0.125}"), Vec2(-3.5f, 0.125f));
    // One empty component makes the whole point zero, so {1,} is not read as (1, 0).
    EXPECT_EQ(pointFromString("{1,}"), Vec2::ZERO);
    EXPECT_EQ(pointFromString("{,1}"), Vec2::ZERO);
    EXPECT_EQ(pointFromString("{}"), Vec2::ZERO);
    EXPECT_EQ(pointFromString("1,2"), Vec2::ZERO);
    EXPECT_EQ(sizeFromString("{64,32}"), Size(64, 32));
    EXPECT_EQ(sizeFromString("{64}"), Size::ZERO);

    // The list is cleared on a bad split but left alone when the braces are wrong.
    std::vector<std::string> parts{"keep"};
    // Both kinds of failure return false, so the result, and not the state of the list, tells
    // whether the parts can be used.
    EXPECT_FALSE(splitWithForm("}1,2{", parts));
    EXPECT_EQ(parts.size(), 1u);
    EXPECT_FALSE(splitWithForm("{1,2,3}", parts));
    EXPECT_TRUE(parts.empty());
    EXPECT_TRUE(splitWithForm("{a,b}", parts));
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b"}));
}

TEST(SpriteSheet, FrameFormats)
{
    // The negative originalWidth is expected as 64, so format 0 drops the sign of the source size,
    // while offsetY keeps its -2.
    ValueMap f0{
        {"x", Value(2)},          {"y", Value(4.5f)},     {"width", Value(16)},          {"height", Value(8)},
        {"offsetX", Value(1.5f)}, {"offsetY", Value(-2)}, {"originalWidth", Value(-64)}, {"originalHeight", Value(32)}};
    ValueMap f1{{"frame", Value("{{1,2},{30,40}}")},
                {"rotated", Value(true)},
                {"offset", Value("{3,-4}")},
                {"sourceSize", Value("{32,48}")}};
    // Formats 1 and 2 get the same entry, so the format number alone decides whether "rotated"
    // counts.
    ValueMap f2 = f1;
    // The origin (5, 6) comes from textureRect and the size from spriteSize, which gives the rect
    // (5, 6, 30, 40).
    ValueMap f3{{"spriteSize", Value("{30,40}")},       {"spriteOffset", Value("{1,1}")},
                {"spriteSourceSize", Value("{34,44}")}, {"textureRect", Value("{{5,6},{99,99}}")},
                {"textureRotated", Value(true)},        {"anchor", Value("{0.25,0.75}")}};

    struct Case {
        int format;
        ValueMap entry;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size source;
    } cases[] = {
        {0, f0, Rect(2, 4.5f, 16, 8), false, Vec2(1.5f, -2), Size(64, 32)},
        {1, f1, Rect(1, 2, 30, 40), false, Vec2(3, -4), Size(32, 48)}, // format 1 ignores "rotated"
        {2, f2, Rect(1, 2, 30, 40), true, Vec2(3, -4), Size(32, 48)},
        {3, f3, Rect(5, 6, 30, 40), true, Vec2(1, 1), Size(34, 44)}, // textureRect's size is not used
    };
    for (const auto& c : cases) {
        SpriteSheet sheet;
        ASSERT_TRUE(sheet.initWithDictionary(sheetOf(c.format, ValueMap{{"f", Value(c.entry)}}), 1.0f, "t"));
        ASSERT_EQ(sheet.frames.size(), 1u);
        const auto& f = sheet.frames[0];
        SCOPED_TRACE(c.format);
        EXPECT_TRUE(f.rectInPixels.equals(c.rect));
        EXPECT_EQ(f.rotated, c.rotated);
        EXPECT_EQ(f.offsetInPixels, c.offset);
        EXPECT_EQ(f.sourceSizeInPixels, c.source);
        // Of the four entries only f3 has an "anchor" key; its value is checked after the loop.
        EXPECT_EQ(f.hasAnchor, c.format == 3);
        EXPECT_FALSE(f.hasPolygon);
    }
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.initWithDictionary(sheetOf(3, ValueMap{{"f", Value(f3)}}), 1.0f, "t"));
    EXPECT_EQ(sheet.frames[0].anchor, Vec2(0.25f, 0.75f));
}

TEST(SpriteSheet, MetadataDefaultsAndUnreadableSheets)
{
    // No metadata: format 0, zero texture size.
    ValueMap plain{{"frames", Value(ValueMap{{"a", Value(ValueMap{{"width", Value(4)}})}})}};
    // This object is loaded several times, so the empty frame list after the unknown format also
    // shows that a new load drops the earlier frames.
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.initWithDictionary(plain, 1.0f, "t"));
    EXPECT_EQ(sheet.format, 0);
    EXPECT_EQ(sheet.textureSize, Size::ZERO);
    EXPECT_TRUE(sheet.textureFileName.empty());
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_FLOAT_EQ(sheet.frames[0].rectInPixels.size.width, 4.0f);

    // An unknown format reads but yields no frames.
    EXPECT_TRUE(sheet.initWithDictionary(sheetOf(7, ValueMap{{"a", Value(ValueMap{})}}), 1.0f, "t"));
    EXPECT_TRUE(sheet.frames.empty());

    // "frames" missing or not a dictionary.
    EXPECT_FALSE(sheet.initWithDictionary(ValueMap{}, 1.0f, "t"));
    EXPECT_FALSE(sheet.initWithDictionary(ValueMap{{"frames", Value("x")}}, 1.0f, "t"));

    ValueMap meta{{"textureFileName", Value("tex/a.png")}, {"pixelFormat", Value("RGBA4444")}};
    // An empty "frames" dictionary still counts as a readable sheet, unlike a missing one.
    ValueMap withMeta{{"frames", Value(ValueMap{})}, {"metadata", Value(meta)}};
    ASSERT_TRUE(sheet.initWithDictionary(withMeta, 1.0f, "t"));
    EXPECT_EQ(sheet.textureFileName, "tex/a.png");
    EXPECT_EQ(sheet.pixelFormat, "RGBA4444");
}

TEST(SpriteSheet, AliasesOfFormat3)
{
    // Aliases stay a list of names on their frame and do not become frames themselves, so the
    // sheet holds one entry.
    ValueMap f{{"spriteSize", Value("{4,4}")}, {"aliases", Value(ValueVector{Value("a"), Value("b")})}};
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.initWithDictionary(sheetOf(3, ValueMap{{"hero", Value(f)}}), 1.0f, "t"));
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].aliases, (std::vector<std::string>{"a", "b"}));
}

TEST(SpriteSheet, PolygonMesh)
{
    // Four vertex pairs, six indices; sprite 20x10 on a 256x128 texture, scale 2.
    auto entry = meshFrame("0 0 20 0 20 10 0 10", "8 16 28 16 28 26 8 26", "0 1 2 2 3 0");
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.initWithDictionary(sheetOf(3, ValueMap{{"m", Value(entry)}}), 2.0f, "t"));
    const auto* f = findFrame(sheet, "m");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->hasPolygon);
    const PolygonInfo& p = f->polygon;
    EXPECT_EQ(p.getVertCount(), 4);
    // The count is in indices, not triangles: two triangles give 6.
    EXPECT_EQ(p.getTrianglesCount(), 6);
    // The rect keeps the unscaled 20 x 10, while the vertex positions below are divided by the
    // scale of 2.
    EXPECT_TRUE(p.rect.equals(Rect(0, 0, 20, 10)));
    // Positions flip to a bottom-left origin and divide by the scale.
    expectVec3(p.triangles.verts[0].vertices, 0, 5, 0);
    // The text gives this vertex as (20, 10): x is 20 / 2 = 10 and y is (10 - 10) / 2 = 0. Vertex
    // 0 at (0, 0) gets y = (10 - 0) / 2 = 5.
    expectVec3(p.triangles.verts[2].vertices, 10, 0, 0);
    EXPECT_FLOAT_EQ(p.triangles.verts[2].texCoords.u, 28.0f / 256.0f);
    // Unlike the positions, v is not flipped: it is the pixel row 26 divided by the texture
    // height.
    EXPECT_FLOAT_EQ(p.triangles.verts[2].texCoords.v, 26.0f / 128.0f);
    EXPECT_EQ(p.triangles.verts[1].colors, Color4B::WHITE);
    EXPECT_EQ(p.triangles.indices[4], 3);

    // A deep copy owns its own arrays.
    PolygonInfo copy = p;
    EXPECT_TRUE(copy.isVertsOwner);
    EXPECT_NE(copy.triangles.verts, p.triangles.verts);
    expectVec3(copy.triangles.verts[3].vertices, 0, 0, 0);
}

TEST(SpriteSheet, MalformedMeshRefusesTheSheet)
{
    // Each case breaks one rule: indices run from 0 to the vertex count minus 1, both coordinate
    // lists hold the same number of whole pairs, indices come in threes, and the texture size is
    // not zero, as it is a divisor. With three vertices, index 3 is already out of range.
    struct Case {
        const char* what;
        const char* vertices;
        const char* uv;
        const char* triangles;
        const char* size;
    } cases[] = {
        {"index past the vertices", "0 0 20 0 20 10", "0 0 1 0 1 1", "0 1 3", "{256,128}"},
        {"negative index", "0 0 20 0 20 10", "0 0 1 0 1 1", "0 -1 2", "{256,128}"},
        {"fewer texture coordinates", "0 0 20 0 20 10", "0 0 1 0", "0 1 2", "{256,128}"},
        {"odd vertex list", "0 0 20 0 20", "0 0 1 0 1", "0 1 2", "{256,128}"},
        {"partial triangle", "0 0 20 0 20 10", "0 0 1 0 1 1", "0 1", "{256,128}"},
        {"no texture size", "0 0 20 0 20 10", "0 0 1 0 1 1", "0 1 2", "{0,0}"},
    };
    for (const auto& c : cases) {
        ValueMap good{{"spriteSize", Value("{4,4}")}};
        // The sound frame must vanish along with the bad one, so a refused sheet leaves no partial
        // result.
        ValueMap frames{{"good", Value(good)}, {"bad", Value(meshFrame(c.vertices, c.uv, c.triangles))}};
        SpriteSheet sheet;
        EXPECT_FALSE(sheet.initWithDictionary(sheetOf(3, frames, c.size), 1.0f, "bad.plist")) << c.what;
        EXPECT_TRUE(sheet.frames.empty()) << c.what;
    }
}

TEST(PolygonInfo, BorrowedAndOwnedArrays)
{
    V3F_C4B_T2F_Quad quad{};
    PolygonInfo info;
    EXPECT_TRUE(info.isVertsOwner);
    EXPECT_EQ(info.getVertCount(), 0);
    // The record now points into the caller's quad without owning it, so the quad has to outlive
    // this use of the record.
    info.setQuad(&quad);
    EXPECT_FALSE(info.isVertsOwner);
    EXPECT_EQ(info.triangles.verts, &quad.tl);
    // The two triangles 0 1 2 and 3 2 1 share the edge between corners 1 and 2.
    const unsigned short expected[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(info.triangles.indices[i], expected[i]);

    // Assigning into a borrowing record copies; the quad stays untouched by its destructor.
    PolygonInfo owned;
    owned = info;
    owned = owned; // self-assignment keeps the arrays
    EXPECT_TRUE(owned.isVertsOwner);
    EXPECT_EQ(owned.getVertCount(), 4);
    EXPECT_NE(owned.triangles.verts, &quad.tl);
    // Pointer and count are reset together, so the destructor that runs at the end of the test
    // finds no arrays left to free.
    owned.releaseVertsAndIndices();
    EXPECT_EQ(owned.triangles.verts, nullptr);
    EXPECT_EQ(owned.getVertCount(), 0);
}
