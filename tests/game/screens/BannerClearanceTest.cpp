// The house banner on the game's 1080 x 720 window covers none of the text of
// the screens that show it: every visible label and button (their captions are
// drawn in their images), and the HUD's status boards (the level title is text
// in its image), lies clear of the banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ads/AdWrappers.h"
#include "game/screens/RunScreenFixture.h"
#include "gameplay/GameManager.h"
#include "screens/AboutLayer.h"
#include "screens/PassLevelLayer.h"
#include "screens/PauseLayer.h"
#include "screens/chapterLayer.h"
#include "screens/levelLayer.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/menus/MenuItem.h"
#include "tern/text/Label.h"

namespace runscreens {
namespace {

// The node's box on the screen.
tern::Rect screenBox(tern::Node* node)
{
    const tern::Size size = node->getContentSize();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const tern::Vec2 corner : {tern::Vec2(0, 0), tern::Vec2(size.width, 0), tern::Vec2(0, size.height),
                                    tern::Vec2(size.width, size.height)}) {
        const tern::Vec2 p = node->convertToWorldSpace(corner);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return tern::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool overlap(const tern::Rect& a, const tern::Rect& b)
{
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
        b.getMinY() < a.getMaxY();
}

// Whether the node and every node above it are visible.
bool shown(tern::Node* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

void collectText(tern::Node* node, std::vector<tern::Node*>* out)
{
    if (!node->isVisible()) return;
    if (auto* label = dynamic_cast<tern::Label*>(node); label && !label->getString().empty()) out->push_back(label);
    if (dynamic_cast<tern::MenuItem*>(node)) out->push_back(node);
    for (tern::Node* child : node->getChildren())
        collectText(child, out);
}

class BannerClearanceTest : public RunScreenTest {
protected:
    // The banner the offline game shows (Google's slot, served by our provider), in GL points.
    tern::Rect banner() const
    {
        GadWrapper gad;
        gad.createGadBanner(0);
        const tern::Rect f = gad.gbannerView->frame;
        const float height = tern::Director::getInstance()->getWinSize().height;
        return tern::Rect(f.origin.x, height - f.origin.y - f.size.height, f.size.width, f.size.height);
    }

    void expectClear(const char* screen, std::vector<tern::Node*> text = {})
    {
        collectText(director->getRunningScene(), &text);
        ASSERT_FALSE(text.empty()) << screen;
        const tern::Rect ad = banner();
        for (tern::Node* node : text) {
            if (!shown(node)) continue;
            const tern::Rect box = screenBox(node);
            auto* label = dynamic_cast<tern::Label*>(node);
            EXPECT_FALSE(overlap(ad, box))
                << screen << ": \"" << (label ? label->getString() : "image") << "\" at " << box.origin.x << ", "
                << box.origin.y << " size " << box.size.width << " x " << box.size.height;
        }
    }
};

TEST_F(BannerClearanceTest, MenusAndSelections)
{
    ASSERT_EQ(director->getWinSize(), tern::Size(1080, 720));
    start(mainMenuLayer::createScene());
    expectClear("main menu");
    start(chapterLayer::createScene());
    finishFade();
    expectClear("chapters");
    GameManager::getInstance()->level = 1;
    start(levelLayer::createScene());
    finishFade();
    expectClear("levels");
    start(AboutLayer::createScene());
    finishFade();
    expectClear("about");
}

TEST_F(BannerClearanceTest, TheLevelItsPauseAndItsResult)
{
    ASSERT_NE(startRun(1), nullptr);
    frames(10);
    expectClear("level", hud()->statusNodes);
    backKey();
    ASSERT_NE(overlay<PauseLayer>(), nullptr);
    frames(30);
    expectClear("pause");
    backKey();
    frames(10);
    pass(504);
    ASSERT_NE(overlay<PassLevelLayer>(), nullptr);
    seconds(4.0f);
    expectClear("result", hud()->statusNodes);
}

} // namespace
} // namespace runscreens
