/*
 * Puts two particle systems and a two-item menu under one root node. The menu callbacks act on
 * what was built here: one restarts the particle systems, the other switches the Director's
 * statistics display. A particle file that fails to load leaves its system out, and the menu still
 * works.
 */
#include "app/demo/MenuParticleDemo.h"

#include "tern/2d/Node.h"
#include "tern/base/Director.h"
#include "tern/menus/Menu.h"
#include "tern/menus/MenuItem.h"
#include "tern/particles/ParticleSystemQuad.h"
#include "tern/text/Label.h"

namespace demo {

tern::Node* createMenuParticleDemo(const tern::Size& visibleSize)
{
    using namespace tern;
    Node* root = Node::create();
    root->setContentSize(visibleSize);

    ParticleSystemQuad* fountain = ParticleSystemQuad::create("demo/particles/fountain.plist");
    if (fountain) {
        fountain->setPosition(visibleSize.width * 0.2f, visibleSize.height * 0.3f);
        root->addChild(fountain, 5);
    }
    ParticleSystemQuad* vortex = ParticleSystemQuad::create("demo/particles/vortex.plist");
    if (vortex) {
        vortex->setPosition(visibleSize.width * 0.85f, visibleSize.height * 0.22f);
        root->addChild(vortex, 5);
    }

    auto caption = [](const char* text) { return Label::createWithTTF(text, "fonts/Rizor.ttf", 26); };
    // Either pointer may be null, hence the checks. The captures are plain pointers, so the
    // systems must stay in the root as long as the menu can be used.
    MenuItemLabel* burst = MenuItemLabel::create(caption("Burst"), [fountain, vortex](Ref*) {
        if (fountain) fountain->resetSystem();
        if (vortex) vortex->resetSystem();
    });
    // The toggle's first item matches the display's state when the demo starts.
    const bool statsOn = Director::getInstance()->isDisplayStats();
    // Index 0 is the "Stats: on" item, so the order of the two items and this comparison must
    // change together. The closing nullptr ends the item list.
    MenuItemToggle* stats = MenuItemToggle::createWithCallback(
        [](Ref* sender) {
            auto* toggle = static_cast<MenuItemToggle*>(sender);
            Director::getInstance()->setDisplayStats(toggle->getSelectedIndex() == 0);
        },
        MenuItemLabel::create(caption("Stats: on")), MenuItemLabel::create(caption("Stats: off")), nullptr);
    stats->setSelectedIndex(statsOn ? 0 : 1);
    Menu* menu = Menu::create(burst, stats, nullptr);
    menu->alignItemsHorizontallyWithPadding(40);
    menu->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.12f);
    root->addChild(menu, 20);
    return root;
}

} // namespace demo
