// The label layout as a table: alignments, wrap modes and overflow modes on a
// character map whose every letter is a 16 x 16 cell advancing 16 points, so
// that line widths, letter positions and quads can be worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "TextTestSupport.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"
#include "tern/text/Label.h"

namespace tern::test {
namespace {

class LabelLayoutTest : public TextTest {
protected:
    // Codes 32..127 in a 16 x 6 grid of 16-pixel cells.
    Label* gridLabel()
    {
        std::vector<unsigned char> pixels(256 * 96 * 4, 255);
        auto* texture = new Texture2D();
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 256,
                              96, Size(256, 96));
        Label* label = Label::createWithCharMap(texture, 16, 16, 32);
        texture->release();
        return label;
    }

    static int quadCount(Label* label)
    {
        int count = 0;
        for (auto* batch : label->getBatchNodes())
            count += static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
        return count;
    }
};

struct LayoutCase {
    const char* name;
    const char* text;
    Size dimensions;
    TextHAlignment h;
    TextVAlignment v;
    Label::Overflow overflow;
    bool wrap;
    bool breakWithoutSpaces;
    std::vector<float> lineWidths;
    std::vector<float> lineOffsets;
    Size contentSize;
    float letterOffsetY;
    int quads;
    // Letter index, its x and y (left and top edge, line offsets not added).
    int letter;
    float letterX, letterY;
};

TEST_F(LabelLayoutTest, AlignmentsWrapAndOverflowModes)
{
    using O = Label::Overflow;
    using H = TextHAlignment;
    using V = TextVAlignment;
    const LayoutCase cases[] = {
        // Line feed: two lines; letter 3 (d) starts the second line, one line height down.
        {"linefeed",
         "ab\ncd",
         {0, 0},
         H::LEFT,
         V::TOP,
         O::NONE,
         true,
         false,
         {32, 32},
         {0, 0},
         {32, 32},
         32,
         4,
         3,
         0,
         -16},
        // Spaces before a line feed count; the last line's trailing spaces do not.
        {"trailing spaces",
         "ab  \ncd  ",
         {0, 0},
         H::LEFT,
         V::TOP,
         O::NONE,
         true,
         false,
         {64, 32},
         {0, 0},
         {64, 32},
         32,
         4 + 4,
         5,
         0,
         -16},
        // A single line keeps its trailing spaces.
        {"single line spaces",
         "ab  ",
         {0, 0},
         H::LEFT,
         V::TOP,
         O::NONE,
         true,
         false,
         {64},
         {0},
         {64, 16},
         16,
         4,
         1,
         16,
         0},
        // Word wrap at 50 points: each word moves whole to the next line.
        {"word wrap",
         "aa bb cc",
         {50, 0},
         H::LEFT,
         V::TOP,
         O::NONE,
         true,
         false,
         {32, 32, 32},
         {0, 0, 0},
         {50, 48},
         48,
         8,
         3,
         0,
         -16},
        // Character wrap at 50 points: three letters a line.
        {"char wrap",
         "abcdef",
         {50, 0},
         H::LEFT,
         V::TOP,
         O::NONE,
         true,
         true,
         {48, 48},
         {0, 0},
         {50, 32},
         32,
         6,
         3,
         0,
         -16},
        // Centre and right alignment of a 64-point line in a 300-point box.
        {"centre", "abcd", {300, 0}, H::CENTER, V::TOP, O::NONE, true, false, {64}, {118}, {300, 16}, 16, 4, 0, 0, 0},
        {"right", "abcd", {300, 0}, H::RIGHT, V::TOP, O::NONE, true, false, {64}, {236}, {300, 16}, 16, 4, 0, 0, 0},
        // Vertical alignment of one line in a 100-point-high box.
        {"v centre", "ab", {64, 100}, H::LEFT, V::CENTER, O::NONE, true, false, {32}, {0}, {64, 100}, 58, 2, 1, 16, 0},
        {"v bottom", "ab", {64, 100}, H::LEFT, V::BOTTOM, O::NONE, true, false, {32}, {0}, {64, 100}, 16, 2, 1, 16, 0},
        {"v top", "ab", {64, 100}, H::LEFT, V::TOP, O::NONE, true, false, {32}, {0}, {64, 100}, 100, 2, 1, 16, 0},
        // CLAMP without wrapping: the letter whose centre is beyond 40 points gets no quad.
        {"clamp", "abcd", {40, 16}, H::LEFT, V::TOP, O::CLAMP, false, false, {64}, {0}, {40, 16}, 16, 3, 3, 48, 0},
        // RESIZE_HEIGHT: the height follows the wrapped text.
        {"resize height",
         "aa bb cc",
         {50, 10},
         H::LEFT,
         V::TOP,
         O::RESIZE_HEIGHT,
         true,
         false,
         {32, 32, 32},
         {0, 0, 0},
         {50, 48},
         48,
         8,
         6,
         0,
         -32},
        // A no-break space is measured as a space (a trailing one on the first
        // line) but has no cell of its own, so no quad.
        {"no-break space",
         "aa\u00a0bb",
         {50, 0},
         H::LEFT,
         V::TOP,
         O::NONE,
         true,
         false,
         {32, 32},
         {0, 0},
         {50, 32},
         32,
         4,
         4,
         16,
         -16},
        // U+0008: the next letter is drawn where the pen is and does not move it.
        {"backspace", "a\bbc", {0, 0}, H::LEFT, V::TOP, O::NONE, true, false, {32}, {0}, {32, 16}, 16, 3, 3, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = gridLabel();
        ASSERT_NE(label, nullptr);
        label->setAlignment(c.h, c.v);
        label->setOverflow(c.overflow);
        label->enableWrap(c.wrap);
        label->setLineBreakWithoutSpace(c.breakWithoutSpaces);
        label->setDimensions(c.dimensions.width, c.dimensions.height);
        label->setString(c.text);
        label->updateContent();

        EXPECT_EQ(label->getLinesWidth(), c.lineWidths);
        EXPECT_EQ(label->getLinesOffsetX(), c.lineOffsets);
        EXPECT_EQ(label->getContentSize().width, c.contentSize.width);
        EXPECT_EQ(label->getContentSize().height, c.contentSize.height);
        EXPECT_EQ(label->getLetterOffsetY(), c.letterOffsetY);
        EXPECT_EQ(quadCount(label), c.quads);
        ASSERT_LT(static_cast<size_t>(c.letter), label->getLettersInfo().size());
        const auto& info = label->getLettersInfo()[c.letter];
        EXPECT_EQ(info.positionX, c.letterX);
        EXPECT_EQ(info.positionY, c.letterY);
    }
}

TEST_F(LabelLayoutTest, TextTallerThanTheBoxIsCutAtItsEdges)
{
    Label* label = gridLabel();
    label->setDimensions(64, 20);
    label->setString("ab\ncd");
    label->updateContent();
    // Second line: top at 20 - 16 = 4 points, cut to the box's bottom.
    const auto& quads = label->getBatchNodes().at(0)->getTextureAtlas();
    ASSERT_EQ(quads->getTotalQuads(), 4);
    const V3F_C4B_T2F_Quad& c = quads->getQuads()[2];
    EXPECT_FLOAT_EQ(c.tl.vertices.y, 4);
    EXPECT_FLOAT_EQ(c.bl.vertices.y, 0);
}

TEST_F(LabelLayoutTest, LettersWithoutDefinitionsTakeNoSpace)
{
    Label* label = gridLabel();
    label->setString("\u4e2d\u6587");
    label->updateContent();
    EXPECT_EQ(label->getLinesWidth(), std::vector<float>{0});
    EXPECT_EQ(quadCount(label), 0);
    EXPECT_EQ(label->getStringNumLines(), 1);
}

TEST_F(LabelLayoutTest, ShrinkScalesATrueTypeLabelDownUntilItFits)
{
    Label* label = Label::createWithTTF("Hello world", kDejaVuBold, 24);
    ASSERT_NE(label, nullptr);
    label->setOverflow(Label::Overflow::SHRINK);
    label->setDimensions(60, 20);
    for (int i = 0; i < 4 && label->isContentDirty(); ++i)
        label->updateContent();
    EXPECT_LT(label->getTTFConfig().fontSize, 24);
    EXPECT_GT(label->getTTFConfig().fontSize, 0);
    for (float width : label->getLinesWidth())
        EXPECT_LE(width, 60);
}

} // namespace
} // namespace tern::test
