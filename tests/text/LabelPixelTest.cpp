// Labels drawn headless through the frame loop match their expected images:
// plain, outlined, shadowed and glowing TrueType text, a bitmap font, a
// character map, and system-font textures in each alignment.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "tern/2d/Sprite.h"
#include "tern/renderer/Texture2D.h"
#include "tern/text/FontDefinition.h"
#include "tern/text/Label.h"

namespace tern::test {
namespace {

using LabelPixelTest = TextTest;

// Draws each label or sprite in a scene of its own and compares the frame with a stored image
// named after the case. Each comparison follows a minimum count of lit pixels, so a frame that is
// almost blank fails on its own account. The label tests share this helper: with the anchor at
// zero, the label's bottom-left corner sits at (8, 100) whatever the size of its text. The
// system-font test puts a sprite in its scene instead, because its texture is filled directly from
// a font definition, without a label.
Scene* sceneWith(Label* label)
{
    Scene* scene = Scene::create();
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(8, 100);
    scene->addChild(label);
    return scene;
}

TEST_F(LabelPixelTest, TrueTypeEffectsMatchTheirImages)
{
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer and get the
        // label as their argument.
        void (*apply)(Label*);
    };
    const Case cases[] = {
        {"ttf_normal", [](Label*) {}},
        {"ttf_outline", [](Label* l) { l->enableOutline(Color4B(255, 0, 0, 255), 2); }},
        {"ttf_shadow", [](Label* l) { l->enableShadow(Color4B(0, 0, 255, 255), Size(3, -3)); }},
        {"ttf_glow", [](Label* l) { l->enableGlow(Color4B(0, 255, 0, 255)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithTTF("Truck 42!", kDejaVuBold, 32);
        ASSERT_NE(label, nullptr);
        label->setTextColor(Color4B(255, 255, 0, 255));
        // The effect goes on after the text colour and before the label joins a scene; ttf_normal
        // changes nothing and gives the image without effects.
        c.apply(label);
        const auto frame = renderFrame(sceneWith(label));
        EXPECT_GT(litPixels(frame), 300);
        expectMatchesImage(frame, c.name);
    }
}

TEST_F(LabelPixelTest, BitmapFontAndCharMapLabelsMatchTheirImages)
{
    Label* bm = Label::createWithBMFont(textDataPath("bmfont.fnt"), "AV bitmap!");
    ASSERT_NE(bm, nullptr);
    bm->setColor(Color3B(255, 128, 0));
    auto frame = renderFrame(sceneWith(bm));
    EXPECT_GT(litPixels(frame), 300);
    expectMatchesImage(frame, "bmfont");

    // The first cell is code 48 ('0'), so '=' (61) is cell 13 and 'S' (83) is cell 35. A space
    // (32) would come before the first cell, so the text has none.
    Label* map = Label::createWithCharMap(textDataPath("charmap.png"), 16, 16, 48);
    ASSERT_NE(map, nullptr);
    map->setString("SCORE=1234");
    frame = renderFrame(sceneWith(map));
    EXPECT_GT(litPixels(frame), 200);
    expectMatchesImage(frame, "charmap");
}

TEST_F(LabelPixelTest, SystemFontTextureInEachAlignment)
{
    const struct {
        const char* name;
        TextHAlignment h;
        TextVAlignment v;
    } cases[] = {
        {"system_left_top", TextHAlignment::LEFT, TextVAlignment::TOP},
        {"system_center_center", TextHAlignment::CENTER, TextVAlignment::CENTER},
        {"system_right_bottom", TextHAlignment::RIGHT, TextVAlignment::BOTTOM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FontDefinition def;
        // A family the project installs, so the pixels do not depend on which
        // other fonts the machine happens to have (Helvetica maps to several).
        def._fontName = "Liberation Sans";
        def._fontSize = 20;
        def._alignment = c.h;
        def._vertAlignment = c.v;
        // The box is larger than the two lines of text, which leaves room for the alignments to
        // differ, and it fixes the bitmap at exactly 200 x 80.
        def._dimensions = Size(200, 80);
        def._fontFillColor = Color3B(0, 255, 255);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithString("Wide text\nline two", def));
        EXPECT_EQ(texture->getPixelsWide(), 200);
        EXPECT_EQ(texture->getPixelsHigh(), 80);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        Sprite* sprite = Sprite::createWithTexture(texture);
        // The sprite keeps its own reference, so giving up the one from new leaves the texture
        // alive for drawing.
        texture->release();
        Scene* scene = Scene::create();
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(20, 60);
        scene->addChild(sprite);
        const auto frame = renderFrame(scene);
        EXPECT_GT(litPixels(frame), 200);
        expectMatchesImage(frame, c.name);
    }
    // A text with no dimensions gets a bitmap of exactly its size; no text, no texture.
    FontDefinition fit;
    fit._fontName = "Arial";
    fit._fontSize = 16;
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("fit", fit));
    EXPECT_GT(texture->getPixelsWide(), 10);
    EXPECT_LT(texture->getPixelsWide(), 40);
    // The same object is used again: an empty text must report failure, and the reference from new
    // still has to be released afterwards.
    EXPECT_FALSE(texture->initWithString("", fit));
    texture->release();
}

} // namespace
} // namespace tern::test
