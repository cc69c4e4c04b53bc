// The compact glyph module on the fixture face: decoded points at several
// pixel sizes (worked out by hand from the decoding, scaling and snapping
// rules), the error of each kind of bad table, and an ordinary face left to
// FreeType.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "tern/text/FtfModule.h"

namespace tern::test {
namespace {

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Offset of a table in an sfnt file.
size_t tableOffset(const std::vector<unsigned char>& font, const char* tag)
{
    const size_t count = static_cast<size_t>(font[4] << 8 | font[5]);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = &font[12 + 16 * i];
        if (std::memcmp(entry, tag, 4) == 0)
            return static_cast<size_t>(entry[8]) << 24 | entry[9] << 16 | entry[10] << 8 | entry[11];
    }
    return 0;
}

class FtfFace {
public:
    FtfFace(const std::vector<unsigned char>& bytes) : _bytes(bytes)
    {
        FT_Init_FreeType(&_library);
        tern::ftf::registerModule(_library);
        openError = FT_New_Memory_Face(_library, _bytes.data(), static_cast<FT_Long>(_bytes.size()), 0, &face);
        if (!openError) attachError = tern::ftf::attachFace(face);
    }
    ~FtfFace()
    {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(_library);
    }

    // Loads a character at a pixel size, unhinted; the outline's points.
    FT_Error load(char32_t c, int ppem, std::vector<FT_Vector>& points, int flags = FT_LOAD_NO_HINTING)
    {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
        const FT_Error error = tern::ftf::loadChar(face, c, flags);
        points.clear();
        if (!error)
            points.assign(face->glyph->outline.points, face->glyph->outline.points + face->glyph->outline.n_points);
        return error;
    }

    FT_Face face = nullptr;
    FT_Error openError = 0;
    FT_Error attachError = 0;

private:
    std::vector<unsigned char> _bytes;
    FT_Library _library = nullptr;
};

std::vector<unsigned char> fixture() { return readFile(textDataPath("ftf-fixture.ttf")); }

using Points = std::vector<std::pair<long, long>>;

Points asPairs(const std::vector<FT_Vector>& points)
{
    Points out;
    for (const auto& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST(FtfModuleTest, FixtureGlyphsDecodeToTheWorkedOutPoints)
{
    FtfFace f(fixture());
    ASSERT_EQ(f.openError, 0);
    ASSERT_EQ(f.attachError, 0);
    ASSERT_TRUE(tern::ftf::isCompactFace(f.face));

    // Units per em 64, x offset 1 em, ascender 64: x = ppem * (x + 1), y = ppem * y
    // (26.6), before snapping. Snap bytes for 8..12 ppem: 0x80 (every point
    // to the pixel centre), 0x40 (anchors to the centre), 0x35 (per point: x
    // to the nearest edge, y to the centre), 0x2E, and 0 from 12 on.
    struct Case {
        char32_t glyph;
        int ppem;
        Points points;
        std::vector<short> contourEnds;
    };
    const Case cases[] = {
        // The square has no anchors: never snapped, even at 8 ppem.
        {U'S', 8, {{72, 0}, {72, 256}, {328, 256}, {328, 0}}, {3}},
        {U'S', 10, {{90, 0}, {90, 320}, {410, 320}, {410, 0}}, {3}},
        {U'S', 20, {{180, 0}, {180, 640}, {820, 640}, {820, 0}}, {3}},
        // Anchors (17p, 0) and (17p, 40p) (y measured from the top, the
        // origin at the ascender), drawn points (-10p, 0), (0, 0), (10p, 0)
        // relative to anchors 0, 1, 0.
        {U'A', 20, {{140, 0}, {340, 800}, {540, 0}}, {2}},
        // 8 ppem: all to pixel centres in the top-down frame, then turned up.
        {U'A', 8, {{64, -64}, {192, 256}, {256, -64}}, {2}},
        // 9 ppem: only the anchors to centres.
        {U'A', 9, {{70, -32}, {160, 352}, {250, -32}}, {2}},
        // 10 ppem: x to edges, y to centres where the anchor's flag allows y.
        {U'A', 10, {{64, -64}, {192, 400}, {320, -64}}, {2}},
        // The override (y sizes up to 20: no x snapping, y to centres).
        {U'O', 20, {{140, -64}, {340, 800}, {540, -64}}, {2}},
        {U'O', 21, {{147, 0}, {357, 840}, {567, 0}}, {2}},
        // The anchored glyph at half scale, 28 em to the right, reversed,
        // point 2 moved by 3 em; the hidden square draws nothing.
        {U'R', 10, {{512, -64}, {448, 400}, {384, -64}}, {0, 2}},
        // An empty program.
        {U'E', 10, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<char>(c.glyph) << " at " << c.ppem);
        std::vector<FT_Vector> points;
        ASSERT_EQ(f.load(c.glyph, c.ppem, points), 0);
        EXPECT_EQ(asPairs(points), c.points);
        const FT_Outline& outline = f.face->glyph->outline;
        EXPECT_EQ(std::vector<short>(outline.contours, outline.contours + outline.n_contours), c.contourEnds);
    }
    // The edit made the reference's last original point (emitted first) off-curve.
    std::vector<FT_Vector> points;
    ASSERT_EQ(f.load(U'R', 10, points), 0);
    EXPECT_EQ(f.face->glyph->outline.tags[0] & 3, FT_CURVE_TAG_CONIC);
    EXPECT_EQ(f.face->glyph->outline.tags[1] & 3, FT_CURVE_TAG_ON);
}

TEST(FtfModuleTest, RenderedGlyphsHaveTheirBoxAndAdvance)
{
    FtfFace f(fixture());
    ASSERT_EQ(f.attachError, 0);
    FT_Set_Pixel_Sizes(f.face, 0, 10);
    ASSERT_EQ(tern::ftf::loadChar(f.face, U'S', FT_LOAD_RENDER), 0);
    const FT_GlyphSlot slot = f.face->glyph;
    EXPECT_EQ(slot->format, FT_GLYPH_FORMAT_BITMAP);
    EXPECT_EQ(slot->bitmap.width, 6u); // x from 1.40625 to 6.40625 pixels, grid-fitted to 1..7
    EXPECT_EQ(slot->bitmap.rows, 5u);
    EXPECT_EQ(slot->advance.x, 640); // 64 em at 10 ppem
}

TEST(FtfModuleTest, BadTablesFailWithTheirErrorCodes)
{
    const std::vector<unsigned char> good = fixture();
    const size_t ftfh = tableOffset(good, "FTFH");
    const size_t ftfg = tableOffset(good, "FTFG");
    ASSERT_NE(ftfh, 0u);
    ASSERT_NE(ftfg, 0u);

    auto withBytes = [&](size_t at, std::vector<unsigned char> bytes) {
        auto copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<long>(at));
        return copy;
    };
    {
        FtfFace f(withBytes(ftfh, {0x00, 0x01, 0x00, 0x01}));
        EXPECT_EQ(f.attachError, tern::ftf::ErrInvalidVersion);
    }
    {
        FtfFace f(withBytes(ftfh + 8, {0x03, 0xE8})); // 1000 units per em
        EXPECT_EQ(f.attachError, tern::ftf::ErrInvalidPPem);
    }
    {
        // Three glyphs: the reference (glyph 3) is beyond the count.
        FtfFace f(withBytes(ftfh + 4, {0, 0, 0, 3}));
        ASSERT_EQ(f.attachError, 0);
        std::vector<FT_Vector> points;
        EXPECT_EQ(f.load(U'R', 10, points), tern::ftf::ErrInvalidGlyphIndex);
        EXPECT_EQ(f.load(U'A', 10, points), 0);
    }
    {
        // The square's program claims another item that is not there.
        FtfFace f(withBytes(ftfg, {0xC0}));
        ASSERT_EQ(f.attachError, 0);
        std::vector<FT_Vector> points;
        EXPECT_EQ(f.load(U'S', 10, points), tern::ftf::ErrInvalidComposite);
    }
    {
        // A glyph that refers to itself stops at the reference depth.
        FtfFace f(good);
        std::vector<FT_Vector> points;
        EXPECT_EQ(f.load(U'L', 10, points), tern::ftf::ErrInvalidComposite);
        // A second attachment of the same face.
        EXPECT_EQ(tern::ftf::attachFace(f.face), tern::ftf::ErrTooManyExtensions);
    }
    {
        // A loop that multiplies by 512 at every step saturates (no overflow) until the depth limit.
        FtfFace f(readFile(textDataPath("ftf-scale-loop.ttf")));
        ASSERT_EQ(f.attachError, 0);
        std::vector<FT_Vector> points;
        EXPECT_EQ(f.load(U'D', 120, points), tern::ftf::ErrInvalidComposite);
        EXPECT_EQ(f.load(U'S', 120, points), 0);
        EXPECT_EQ(points.size(), 4u);
    }
}

TEST(FtfModuleTest, OrdinaryFacesLoadAsWithoutTheModule)
{
    FtfFace f(readFile(kDejaVuSans));
    ASSERT_EQ(f.attachError, 0);
    EXPECT_FALSE(tern::ftf::isCompactFace(f.face));
    FT_Set_Pixel_Sizes(f.face, 0, 24);
    ASSERT_EQ(tern::ftf::loadChar(f.face, U'g', FT_LOAD_NO_HINTING), 0);
    const std::vector<FT_Vector> viaModule(f.face->glyph->outline.points,
                                           f.face->glyph->outline.points + f.face->glyph->outline.n_points);
    ASSERT_EQ(FT_Load_Char(f.face, U'g', FT_LOAD_NO_HINTING), 0);
    const std::vector<FT_Vector> plain(f.face->glyph->outline.points,
                                       f.face->glyph->outline.points + f.face->glyph->outline.n_points);
    EXPECT_EQ(asPairs(viaModule), asPairs(plain));
}

} // namespace
} // namespace tern::test
