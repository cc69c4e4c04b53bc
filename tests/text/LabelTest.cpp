// Label behaviour: text updates and their faults, letter sprites, effects and
// the shader programs they select.
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "TextTestSupport.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/text/Label.h"

namespace tern::test {
namespace {

using LabelTest = TextTest;

// Changes labels through their setters and reads the outcome back through getters, without drawing
// a frame. Changed text only marks the content dirty; updateContent lays it out and clears the
// mark, so the text tests call it before they check the mark or the laid-out length. Effects are
// checked straight after their setters, with no update in between. Tests that expect a message
// create a LogCapture before the call that logs it.
TEST_F(LabelTest, SettingTextMarksContentOnlyWhenItChanges)
{
    Label* label = Label::createWithTTF("Score", kDejaVuBold, 20);
    ASSERT_NE(label, nullptr);
    // Starts from clean content, so a dirty mark seen later can only come from setString.
    label->updateContent();
    EXPECT_FALSE(label->isContentDirty());
    label->setString("Score");
    EXPECT_FALSE(label->isContentDirty());
    label->setString("Score 1");
    EXPECT_TRUE(label->isContentDirty());
}

TEST_F(LabelTest, InvalidUtf8LeavesTheLabelUnchanged)
{
    Label* label = Label::createWithTTF("Keep", kDejaVuBold, 20);
    label->updateContent();
    LogCapture log;
    // The five bytes are "Bad " and 0xC3, which opens a two-byte sequence that has no second byte.
    label->setString(std::string("Bad \xC3", 5));
    EXPECT_EQ(label->getString(), "Keep");
    EXPECT_FALSE(label->isContentDirty());
    EXPECT_EQ(label->getStringLength(), 4);
    EXPECT_TRUE(log.contains("not valid UTF-8"));
}

TEST_F(LabelTest, OverlongTextIsCutForLayoutButKeptWhole)
{
    Label* label = Label::createWithTTF("", kDejaVuBold, 12);
    // One character over the limit of 16384, the shortest text that is cut.
    const std::string text(16385, 'a');
    LogCapture log;
    label->setString(text);
    EXPECT_TRUE(log.contains("Error: Label text is too long 16385 > 16384 and it will be truncated!"));
    EXPECT_EQ(label->getString().size(), 16385u);
    label->updateContent();
    EXPECT_EQ(label->getStringLength(), 16384);
}

TEST_F(LabelTest, MissingFontGivesNullAndUnusableFontAResetLabel)
{
    EXPECT_EQ(Label::createWithTTF("x", "/nonexistent/font.ttf", 12), nullptr);
    // This file exists but is an image, not a font: a label still comes back, in the default
    // system-font state and without its text "x".
    Label* label = Label::createWithTTF("x", textDataPath("bmfont.png"), 12);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
}

TEST_F(LabelTest, LetterSpritesAreHandedOutOnceAndOnlyForDrawnLetters)
{
    Label* label = Label::createWithTTF("A B", kDejaVuBold, 20);
    Sprite* a = label->getLetter(0);
    ASSERT_NE(a, nullptr);
    // Asking again for the same index must return the existing sprite, not a second one for the
    // same letter.
    EXPECT_EQ(label->getLetter(0), a);
    EXPECT_EQ(label->getLetter(1), nullptr); // the space has no quad
    EXPECT_EQ(label->getLetter(3), nullptr); // past the text
    // A system-font label is drawn as one texture of the whole text, so it has no single letters
    // to hand out.
    Label* system = Label::createWithSystemFont("A", "Arial", 20);
    EXPECT_EQ(system->getLetter(0), nullptr);
}

TEST_F(LabelTest, EffectsSwitchAtlasesAndPrograms)
{
    // Finds the name by comparing the label's program with the cached ones by address, so it
    // relies on labels using the cache's own instances.
    auto programName = [](Label* label) {
        GLProgram* program = label->getGLProgramState()->getGLProgram();
        for (const char* name : {"ShaderLabelNormal", "ShaderLabelOutline", "ShaderLabelDFGlow", "ShaderLabelDFNormal"})
            if (GLProgramCache::getInstance()->getGLProgram(name) == program) return std::string(name);
        return std::string("other");
    };
    Label* label = Label::createWithTTF("Go", kDejaVuBold, 20);
    EXPECT_EQ(programName(label), "ShaderLabelNormal");
    FontAtlas* plain = label->getFontAtlas();

    label->enableOutline(Color4B::RED, 0); // size 0 without an outline: nothing
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getFontAtlas(), plain);

    // The outline size is part of the font configuration, so the label moves to another atlas with
    // outlined glyphs.
    label->enableOutline(Color4B::RED, 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(programName(label), "ShaderLabelOutline");
    EXPECT_NE(label->getFontAtlas(), plain);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);

    // Glow replaces the outline as the current effect and needs distance-field glyphs, so the
    // configuration flag and the program change together.
    label->enableGlow(Color4B::GREEN);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::GLOW);
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(programName(label), "ShaderLabelDFGlow");

    label->disableEffect();
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);

    // Bold: once only, one point of kerning; disabling it removes the shadow.
    label->enableBold();
    // If this second call counted, the kerning would be 2 and the single disable below would leave
    // 1 instead of 0.
    label->enableBold();
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 1);
    EXPECT_TRUE(label->isShadowEnabled());
    label->disableEffect(LabelEffect::BOLD);
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 0);
    EXPECT_FALSE(label->isShadowEnabled());
}

TEST_F(LabelTest, GlowOnABitmapFontLabelDoesNothing)
{
    Label* label = Label::createWithBMFont(textDataPath("bmfont.fnt"), "Hi");
    ASSERT_NE(label, nullptr);
    // The glyphs of a bitmap font are ready-made images with no distance field to glow from, so
    // the request is ignored.
    label->enableGlow(Color4B::GREEN);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelTest, SystemFontShadowOfTheTextColourSharesItsTexture)
{
    Label* label = Label::createWithSystemFont("Shadow", "Helvetica", 20);
    label->setTextColor(Color4B(10, 20, 30, 255));
    label->updateContent();
    ASSERT_NE(label->getTextSprite(), nullptr);
    // All four components equal the text colour, so one bitmap can serve both sprites; the red
    // shadow below needs a bitmap of its own.
    label->enableShadow(Color4B(10, 20, 30, 255));
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_EQ(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    label->enableShadow(Color4B(200, 0, 0, 255));
    EXPECT_NE(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
}

} // namespace
} // namespace tern::test
