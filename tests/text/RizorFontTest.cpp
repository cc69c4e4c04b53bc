// The game's caption face, stored as compact glyph programs, draws the same
// labels as the same glyphs stored as ordinary TrueType: same shapes, same
// advances, at small, medium and large sizes; outlines work on it too. A face
// of 1000 units per em made compact by the same generator draws as its source.
#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"
#include "tern/text/FtfModule.h"
#include "tern/text/Label.h"

namespace tern::test {
namespace {

std::string rizorPath()
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/../../resources/fonts/Rizor.ttf";
}

class RizorFontTest : public TextTest {
protected:
    std::vector<uint8_t> draw(const std::string& font, const char* text, float size, bool outline = false)
    {
        Label* label = Label::createWithTTF(text, font, size);
        EXPECT_NE(label, nullptr) << font;
        if (!label) return {};
        if (outline) label->enableOutline(Color4B(255, 0, 0, 255), 2);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(4, 40);
        Scene* scene = Scene::create();
        scene->addChild(label);
        widths.push_back(label->getContentSize().width);
        return renderFrame(scene);
    }
    std::vector<float> widths;
};

TEST_F(RizorFontTest, CompactFaceMatchesTheTrueTypeGlyphs)
{
    const struct {
        const char* text;
        float size;
    } cases[] = {{"Level 12: Score 4,210!", 20}, {"Garage \u00c9t\u00e9", 48}, {"\u00c5g", 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        widths.clear();
        const auto compact = draw(rizorPath(), c.text, c.size);
        const auto plain = draw(textDataPath("rizor-plain.ttf"), c.text, c.size);
        ASSERT_EQ(widths.size(), 2u);
        EXPECT_EQ(widths[0], widths[1]);
        EXPECT_GT(litPixels(compact), 100);
        const PixelDifference diff = comparePixels(compact, plain, 48);
        // Edge pixels may differ by a rounding step of the 26.6 scaling.
        EXPECT_LE(diff.wrong, litPixels(plain) / 100 + 4) << "worst " << diff.worst;
    }
}

TEST_F(RizorFontTest, AThousandUnitFaceDrawsTheSameWhenCompact)
{
    // The generator scales a face of 1000 units per em to 1024 before writing
    // it compact; the module would refuse 1000.
    for (float size : {16.0f, 40.0f}) {
        SCOPED_TRACE(size);
        widths.clear();
        const auto compact = draw(textDataPath("thousand-compact.ttf"), "H-H", size);
        const auto plain = draw(textDataPath("thousand-plain.ttf"), "H-H", size);
        ASSERT_EQ(widths.size(), 2u);
        EXPECT_EQ(widths[0], widths[1]);
        EXPECT_GT(litPixels(compact), static_cast<int>(size * size / 2));
        const PixelDifference diff = comparePixels(compact, plain, 48);
        EXPECT_LE(diff.wrong, litPixels(plain) / 100 + 4) << "worst " << diff.worst;
    }
}

TEST_F(RizorFontTest, OutlinesAndDistanceFieldsWorkOnTheCompactFace)
{
    widths.clear();
    const auto compact = draw(rizorPath(), "Outline", 32, true);
    const auto plain = draw(textDataPath("rizor-plain.ttf"), "Outline", 32, true);
    // FreeType strokes the ordinary face's outline after its auto-hinter
    // moved it (the face has no hinting code), the compact one unhinted: the
    // rings differ by a pixel here and there, the fill must not.
    auto count = [](const std::vector<uint8_t>& frame, bool red) {
        int n = 0;
        for (size_t i = 0; i < frame.size(); i += 4) {
            const bool isRed = frame[i] > 160 && frame[i + 1] < 96;
            const bool isWhite = frame[i] > 160 && frame[i + 1] > 160;
            n += red ? isRed : isWhite;
        }
        return n;
    };
    EXPECT_NEAR(count(compact, true), count(plain, true), count(plain, true) / 8);
    EXPECT_NEAR(count(compact, false), count(plain, false), count(plain, false) / 20);

    Label* glow = Label::createWithTTF("Glow", rizorPath(), 32);
    ASSERT_NE(glow, nullptr);
    glow->enableGlow(Color4B(0, 255, 0, 255));
    glow->setPosition(128, 128);
    Scene* scene = Scene::create();
    scene->addChild(glow);
    EXPECT_GT(litPixels(renderFrame(scene)), 200);
    EXPECT_TRUE(ftf::isCompactFace(static_cast<FontFreeType*>(glow->getFontAtlas()->getFont())->getFace()));
}

} // namespace
} // namespace tern::test
