// Bitmap fonts (text and binary .fnt), character maps and LabelAtlas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"
#include "tern/text/FontAtlas.h"
#include "tern/text/FontCharMap.h"
#include "tern/text/Label.h"
#include "tern/text/LabelAtlas.h"

namespace tern::test {
namespace {

using FontFNTTest = TextTest;

TEST_F(FontFNTTest, TextFormatLinesByTheirStart)
{
    const std::string text =
        "info face=\"x\" size=32 bold=0 padding=1,2,3,4 spacing=0,0\n"
        "common lineHeight=40 base=30\r\n"
        "chars count=3\n"
        "char id=65 x=1 y=2 width=10 height=12 xoffset=-1 yoffset=3 xadvance=11\n"
        "char id=65 x=5 y=6 width=7 height=8 xoffset=0 yoffset=0 xadvance=9\n"
        "char id=66 x=20\n"
        "kerning first=65 second=86 amount=-3\n"
        "char id=67 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1"; // no line feed: not parsed
    BMFontConfiguration* config = BMFontConfiguration::createWithContents(text, "/fonts/x.fnt");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->_fontSize, 32);
    // The four numbers run top, right, bottom, left, so 1,2,3,4 gives a top of 1 and a left of 4.
    EXPECT_EQ(config->_padding.top, 1);
    EXPECT_EQ(config->_padding.left, 4);
    EXPECT_EQ(config->_commonHeight, 40);
    ASSERT_EQ(config->_fontDefDictionary.count(65), 1u);
    const BMFontDef& a = config->_fontDefDictionary[65];
    EXPECT_EQ(a.rect.origin.x, 5); // the later line wins
    EXPECT_EQ(a.xAdvance, 9);
    EXPECT_EQ(config->_fontDefDictionary.count(66), 1u); // missing keys keep defaults
    EXPECT_EQ(config->_fontDefDictionary.count(67), 0u);
    // Characters 65 and 66: the repeated 65 counts once and the unfinished 67 is not there.
    EXPECT_EQ(config->getCharacterSet()->size(), 2u);
    // A kerning pair is one 64-bit key, the first character in the high half and the second in the
    // low half.
    EXPECT_EQ(config->_kerningDictionary[(uint64_t(65) << 32) | 86], -3);

    // A long line is cut, not overrun; a zero first byte is refused.
    std::string longLine = "char id=70 x=1 y=1 width=1 height=1 " + std::string(2000, ' ') + "xadvance=5\n";
    EXPECT_NE(BMFontConfiguration::createWithContents(longLine, "/x.fnt"), nullptr);
    // The explicit length keeps the bytes after the zero; without it the string would be empty and
    // repeat the next case.
    EXPECT_EQ(BMFontConfiguration::createWithContents(std::string("\0abc\n", 5), "/x.fnt"), nullptr);
    EXPECT_EQ(BMFontConfiguration::createWithContents("", "/x.fnt"), nullptr);
}

// Builds one block of a binary .fnt: a type byte, the data's length in four bytes, lowest first,
// then the data. For 20 bytes of type 4 the header is 04 14 00 00 00.
std::string block(unsigned char type, const std::string& data)
{
    std::string out(1, static_cast<char>(type));
    const uint32_t size = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((size >> (8 * i)) & 0xFF);
    return out + data;
}

TEST_F(FontFNTTest, BinaryFormatBlocks)
{
    std::string info(14, '\0');
    // The size is a signed 16-bit value, low byte first: E0 FF is 65504, less 65536 gives -32.
    info[0] = static_cast<char>(0xE0);
    info[1] = static_cast<char>(0xFF); // font size 0xFFE0 = -32
    info[7] = 5;                       // padding top
    std::string common(4, '\0');
    common[0] = 28;
    // One character record takes 20 bytes: the id at offset 0, the width at 8, the height at 10,
    // the advance at 16 and the page at 18.
    std::string chars(20, '\0');
    chars[0] = 'Q';
    chars[8] = 9;   // width
    chars[16] = 10; // xadvance
    // Three records of 10 bytes: first character at offset 0, second at 4, amount at 8. For i = 1
    // the amount bytes are FE FF, which is -2 for the pair B and V.
    std::string kerning(30, '\0');
    for (int i = 0; i < 3; ++i) {
        kerning[i * 10] = static_cast<char>('A' + i);
        kerning[i * 10 + 4] = 'V';
        kerning[i * 10 + 8] = static_cast<char>(-(i + 1));
        kerning[i * 10 + 9] = static_cast<char>(0xFF);
    }
    // The last block announces 5 bytes but is cut to 8 in all, 5 of header and 3 of data. A reader
    // that believed the length would run past the end; the blocks before it must still load.
    const std::string file = std::string("BMF\3") + block(1, info) + block(2, common) +
        block(3, std::string("p.png\0", 6)) + block(4, chars) + block(5, kerning) +
        block(4, std::string(5, 'x')).substr(0, 8);
    BMFontConfiguration* config = BMFontConfiguration::createWithContents(file, "/fonts/b.fnt");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->_fontSize, -32);
    EXPECT_EQ(config->_padding.top, 5);
    EXPECT_EQ(config->_commonHeight, 28);
    // The page name in the file is relative to the folder of the .fnt, which need not exist here
    // as the contents come from memory.
    EXPECT_EQ(config->getAtlasName(), "/fonts/p.png");
    EXPECT_EQ(config->_fontDefDictionary['Q'].rect.size.width, 9);
    EXPECT_EQ(config->_fontDefDictionary['Q'].xAdvance, 10);
    EXPECT_EQ(config->_kerningDictionary.size(), 3u);
    EXPECT_EQ(config->_kerningDictionary[(uint64_t('B') << 32) | 'V'], -2);
}

// A two-page font: 'A' is the red square of page 0, 'B' the blue square at
// the same place on page 1, so a glyph cut from the wrong page shows the
// wrong colour. "AB" is exactly as wide as its two squares (B advances by its
// width). Written as text and as binary .fnt next to its two pages.
struct TwoPageFont {
    std::filesystem::path dir;
    std::string textFile, binaryFile;

    TwoPageFont()
    {
        dir = std::filesystem::temp_directory_path() / ("tern-two-page-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (int page = 0; page < 2; ++page) {
            std::vector<uint8_t> pixels(16 * 16 * 4, 0);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    uint8_t* p = &pixels[static_cast<size_t>((y * 16 + x) * 4)];
                    p[page == 0 ? 0 : 2] = 255;
                    p[3] = 255;
                }
            writePNG((dir / ("page" + std::to_string(page) + ".png")).string(), 16, 16, pixels);
        }
        textFile = (dir / "two.fnt").string();
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a test loads it.
        std::ofstream(textFile)
            << "info face=\"two\" size=8 padding=0,0,0,0\n"
            << "common lineHeight=8 base=8 scaleW=16 scaleH=16 pages=2\n"
            << "page id=0 file=\"page0.png\"\n"
            << "page id=1 file=\"page1.png\"\n"
            << "chars count=2\n"
            << "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
            << "char id=66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=1 chnl=15\n";
        // The binary file must describe the same font as the text above, since one test runs the
        // same checks on both.
        std::string info(14, '\0');
        info[0] = 8;
        std::string common(15, '\0');
        common[0] = 8;
        std::string chars(40, '\0');
        for (int i = 0; i < 2; ++i) {
            chars[static_cast<size_t>(i * 20)] = static_cast<char>('A' + i);
            chars[static_cast<size_t>(i * 20 + 8)] = 8;                              // width
            chars[static_cast<size_t>(i * 20 + 10)] = 8;                             // height
            // 10 for A and 8 for B, as in the text file, so B starts at 10 and ends at 18.
            chars[static_cast<size_t>(i * 20 + 16)] = static_cast<char>(10 - 2 * i); // xadvance
            chars[static_cast<size_t>(i * 20 + 18)] = static_cast<char>(i);          // page
        }
        binaryFile = (dir / "two-binary.fnt").string();
        // Binary mode keeps the bytes as they are. The page names take 10 bytes each with their
        // closing zero, and the explicit length of 20 carries the second name past the first zero.
        std::ofstream(binaryFile, std::ios::binary) << std::string("BMF\3") + block(1, info) + block(2, common) +
                block(3, std::string("page0.png\0page1.png\0", 20)) + block(4, chars);
    }
    ~TwoPageFont() { std::filesystem::remove_all(dir); }
};

TEST_F(FontFNTTest, EachGlyphIsCutFromItsOwnPage)
{
    TwoPageFont font;
    for (const std::string& file : {font.textFile, font.binaryFile}) {
        SCOPED_TRACE(file);
        BMFontConfiguration* config = FNTConfigLoadFile(file);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->_fontDefDictionary['A'].page, 0);
        EXPECT_EQ(config->_fontDefDictionary['B'].page, 1);
        EXPECT_EQ(config->getAtlasName(), (font.dir / "page0.png").string());

        Label* label = Label::createWithBMFont(file, "AB");
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(20, 20);
        Scene* scene = Scene::create();
        scene->addChild(label);
        const auto frame = renderFrame(scene);
        int red = 0, blue = 0;
        for (size_t i = 0; i < frame.size(); i += 4) {
            // Each comparison adds 0 or 1. With both glyphs cut from page 0 the count would be 128
            // red and 0 blue; the right pages give 8 x 8 = 64 of each.
            red += frame[i] > 200 && frame[i + 2] < 50;
            blue += frame[i + 2] > 200 && frame[i] < 50;
        }
        EXPECT_EQ(red, 64);
        EXPECT_EQ(blue, 64);
    }
}

// Every page of a several-page font is drawn where the label is, with its
// position, rotation and scale (and with a shadow): the lit pixels fill the
// label's bounding box on the screen, no more and no less.
TEST_F(FontFNTTest, EveryPageIsDrawnWithinTheLabelsBox)
{
    TwoPageFont font;
    // Unscaled, AB is 18 x 8: turned by 90 degrees its box is 8 x 18, and at scale 3 it is 54 x
    // 24.
    const struct {
        const char* name;
        Vec2 position;
        float rotation;
        float scale;
        bool shadow;
    } cases[] = {{"plain", {60, 90}, 0, 1, false},
                 {"rotated", {120, 120}, 90, 1, false},
                 {"scaled", {140, 50}, 0, 3, false},
                 {"shadowed", {70, 170}, 0, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithBMFont(font.textFile, "AB");
        ASSERT_NE(label, nullptr);
        label->setPosition(c.position);
        label->setRotation(c.rotation);
        label->setScale(c.scale);
        // The shadow is black and falls below the threshold, so the measured box is that of the
        // letters alone.
        if (c.shadow) label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
        Scene* scene = Scene::create();
        scene->addChild(label);
        const auto frame = renderFrame(scene);

        // The box of the red and blue pixels, y upwards as the scene's.
        int left = kGLContextWidth, right = -1, bottom = kGLContextHeight, top = -1;
        for (int row = 0; row < kGLContextHeight; ++row)
            for (int x = 0; x < kGLContextWidth; ++x) {
                const uint8_t* p = &frame[static_cast<size_t>((row * kGLContextWidth + x) * 4)];
                if (std::max(p[0], p[2]) < 128) continue;
                // Row 0 of the frame is the top. The right and top limits lie one past the pixel,
                // so a single lit pixel gives a box 1 wide and 1 high.
                const int y = kGLContextHeight - 1 - row;
                left = std::min(left, x);
                right = std::max(right, x + 1);
                bottom = std::min(bottom, y);
                top = std::max(top, y + 1);
            }
        const Rect box = label->getBoundingBox();
        ASSERT_GE(right, 0) << "nothing drawn";
        EXPECT_NEAR(left, box.getMinX(), 1);
        EXPECT_NEAR(right, box.getMaxX(), 1);
        EXPECT_NEAR(bottom, box.getMinY(), 1);
        EXPECT_NEAR(top, box.getMaxY(), 1);
    }
}

TEST_F(FontFNTTest, BitmapFontAtlasAndKerning)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(textDataPath("bmfont.fnt"));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLineHeight(), 29);
    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'A', a));
    EXPECT_GT(a.width, 0);
    int count = 0;
    int* kerning = atlas->getFont()->getHorizontalKerningForTextUTF32(U"AV", count);
    ASSERT_NE(kerning, nullptr);
    EXPECT_EQ(count, 2);
    // The kerning of a pair is stored with its second letter; the first has nothing before it.
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], -2);
    delete[] kerning;
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(textDataPath("missing.fnt")), nullptr);
}

TEST_F(FontFNTTest, CharMapCellsRunRowByRow)
{
    std::vector<unsigned char> pixels(256 * 64 * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 256, 64,
                          Size(256, 64));
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, 48);
    texture->release();
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition d;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(48, d));
    // 16 cells across and 4 down make 64 cells, from code 48 to 111. Code 64 is cell 16, the first
    // of the second row, hence V = 16; 112 is one past the end.
    EXPECT_EQ(d.U, 0);
    EXPECT_EQ(d.V, 0);
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(64, d));
    EXPECT_EQ(d.U, 0);
    EXPECT_EQ(d.V, 16);
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(111, d));
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(112, d));
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(textDataPath("charmap.plist")) != nullptr, true);
}

TEST_F(FontFNTTest, LabelAtlasDrawsCellsOfItsBytes)
{
    std::vector<unsigned char> pixels(160 * 32 * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 160, 32,
                          Size(160, 32));
    LabelAtlas* label = LabelAtlas::create();
    label->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(label->initWithString("10", texture, 16, 32, '0'));
    texture->release();
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    // 160 / 16 gives 10 cells in one row, and the character's distance from '0' picks the cell.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 16.0f / 160); // cell 1
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0);           // cell 0
    EXPECT_FLOAT_EQ(quads[1].tr.vertices.x, 32);
    EXPECT_EQ(label->getContentSize().width, 32);
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    // A byte below the first character wraps to a cell index above 127 (row 25 of 10 cells).
    label->setString("/");
    // '/' is 47, one below '0', and -1 as a byte is 255: row 25, column 5 of 10, so u is 80 / 160
    // = 0.5.
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->getQuads()[0].tl.texCoords.u, 16.0f * 5 / 160);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '/'>");
}

} // namespace
} // namespace tern::test
