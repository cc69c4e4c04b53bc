// Labels drawn headless through the frame loop match their expected images:
// plain, outlined, shadowed and glowing TrueType text.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "tern/text/Label.h"

namespace tern::test {
namespace {

using LabelPixelTest = TextTest;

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
        c.apply(label);
        const auto frame = renderFrame(sceneWith(label));
        EXPECT_GT(litPixels(frame), 300);
        expectMatchesImage(frame, c.name);
    }
}

} // namespace
} // namespace tern::test
