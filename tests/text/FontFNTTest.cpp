// Bitmap fonts (text and binary .fnt), character maps and LabelAtlas.
#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"
#include "tern/text/FontAtlas.h"
#include "tern/text/FontCharMap.h"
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
        "char id=67 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1";   // no line feed: not parsed
    BMFontConfiguration* config = BMFontConfiguration::createWithContents(text, "/fonts/x.fnt");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->_fontSize, 32);
    EXPECT_EQ(config->_padding.top, 1);
    EXPECT_EQ(config->_padding.left, 4);
    EXPECT_EQ(config->_commonHeight, 40);
    ASSERT_EQ(config->_fontDefDictionary.count(65), 1u);
    const BMFontDef& a = config->_fontDefDictionary[65];
    EXPECT_EQ(a.rect.origin.x, 5);   // the later line wins
    EXPECT_EQ(a.xAdvance, 9);
    EXPECT_EQ(config->_fontDefDictionary.count(66), 1u);   // missing keys keep defaults
    EXPECT_EQ(config->_fontDefDictionary.count(67), 0u);
    EXPECT_EQ(config->getCharacterSet()->size(), 2u);
    EXPECT_EQ(config->_kerningDictionary[(uint64_t(65) << 32) | 86], -3);

    // A long line is cut, not overrun; a zero first byte is refused.
    std::string longLine = "char id=70 x=1 y=1 width=1 height=1 " + std::string(2000, ' ') + "xadvance=5\n";
    EXPECT_NE(BMFontConfiguration::createWithContents(longLine, "/x.fnt"), nullptr);
    EXPECT_EQ(BMFontConfiguration::createWithContents(std::string("\0abc\n", 5), "/x.fnt"), nullptr);
    EXPECT_EQ(BMFontConfiguration::createWithContents("", "/x.fnt"), nullptr);
}

std::string block(unsigned char type, const std::string& data)
{
    std::string out(1, static_cast<char>(type));
    const uint32_t size = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xFF);
    return out + data;
}

TEST_F(FontFNTTest, BinaryFormatBlocks)
{
    std::string info(14, '\0');
    info[0] = static_cast<char>(0xE0);
    info[1] = static_cast<char>(0xFF);   // font size 0xFFE0 = -32
    info[7] = 5;                          // padding top
    std::string common(4, '\0');
    common[0] = 28;
    std::string chars(20, '\0');
    chars[0] = 'Q';
    chars[8] = 9;   // width
    chars[16] = 10; // xadvance
    std::string kerning(30, '\0');
    for (int i = 0; i < 3; ++i) {
        kerning[i * 10] = static_cast<char>('A' + i);
        kerning[i * 10 + 4] = 'V';
        kerning[i * 10 + 8] = static_cast<char>(-(i + 1));
        kerning[i * 10 + 9] = static_cast<char>(0xFF);
    }
    const std::string file = std::string("BMF\3") + block(1, info) + block(2, common) + block(3, std::string("p.png\0", 6)) +
                             block(4, chars) + block(5, kerning) + block(4, std::string(5, 'x')).substr(0, 8);
    BMFontConfiguration* config = BMFontConfiguration::createWithContents(file, "/fonts/b.fnt");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->_fontSize, -32);
    EXPECT_EQ(config->_padding.top, 5);
    EXPECT_EQ(config->_commonHeight, 28);
    EXPECT_EQ(config->getAtlasName(), "/fonts/p.png");
    EXPECT_EQ(config->_fontDefDictionary['Q'].rect.size.width, 9);
    EXPECT_EQ(config->_fontDefDictionary['Q'].xAdvance, 10);
    EXPECT_EQ(config->_kerningDictionary.size(), 3u);
    EXPECT_EQ(config->_kerningDictionary[(uint64_t('B') << 32) | 'V'], -2);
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
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], -2);
    delete[] kerning;
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(textDataPath("missing.fnt")), nullptr);
}

TEST_F(FontFNTTest, CharMapCellsRunRowByRow)
{
    std::vector<unsigned char> pixels(256 * 64 * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 256,
                          64, Size(256, 64));
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, 48);
    texture->release();
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition d;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(48, d));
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
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 160,
                          32, Size(160, 32));
    LabelAtlas* label = LabelAtlas::create();
    label->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(label->initWithString("10", texture, 16, 32, '0'));
    texture->release();
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 16.0f / 160);   // cell 1
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0);             // cell 0
    EXPECT_FLOAT_EQ(quads[1].tr.vertices.x, 32);
    EXPECT_EQ(label->getContentSize().width, 32);
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    // A byte below the first character wraps to a cell index above 127 (row 25 of 10 cells).
    label->setString("/");
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->getQuads()[0].tl.texCoords.u, 16.0f * 5 / 160);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '/'>");
}

} // namespace
} // namespace tern::test
