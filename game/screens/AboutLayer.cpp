/*
 * Builds the about screen and handles its buttons. init places the pictures, the button menu, the
 * links and the version line, then asks for the ad banner and starts the touch and key listeners,
 * which the destructor stops. Window shape, language and distribution channel decide positions,
 * pictures and which entries appear. A picture that cannot be loaded leaves its part out and does
 * not fail init. Taps reach the handlers through callbacks wrapped by screens::keepingAlive, and
 * releasing the back key does the same as the Menu button.
 */
#include "screens/AboutLayer.h"

#include <cstdio>

#include "gameplay/GameManager.h"
#include "platform/Platform.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

namespace {

const tern::Color4B kGrey(100, 100, 100, 255);

// Channel 12 is in both lists: it has no "More games" button but can show the support group.
bool leavesOutMoreGames(int channel) { return channel == 7 || channel == 10 || channel == 12; }
bool showsSupportGroup(int channel) { return channel == 11 || channel == 12; }

} // namespace

tern::Scene* AboutLayer::createScene() { return screens::sceneWith(create()); }

AboutLayer* AboutLayer::create()
{
    auto* layer = new AboutLayer();
    // Until init succeeds the layer is not autoreleased, so the failure path must delete it
    // itself.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

AboutLayer::~AboutLayer()
{
    screens::stopListening(touchListener);
    screens::stopListening(keyListener);
}

char AboutLayer::letterForChannel(int channel)
{
    static const char* const kLetters = "BTAOGHSQFMNV";
    // The string has one letter for each channel from 1 to 12, so channel 1 gives B and channel 12
    // gives V. The range test keeps the index inside it.
    if (channel >= 1 && channel <= 12) return kLetters[channel - 1];
    return 'X'; // the rest of the 64 channels, and any number outside them
}

char AboutLayer::channelLetter() { return letterForChannel(GameManager::getInstance()->getChannel()); }

bool AboutLayer::init()
{
    if (!tern::Layer::init()) return false;
    if (auto* background = tern::Sprite::create("background_game.png")) {
        background->setAnchorPoint(tern::Vec2(0.0f, 0.0f));
        background->setPosition(tern::Vec2(0.0f, 0.0f));
        addChild(background, 0);
    }

    const tern::Size win = screens::winSize();
    // A square window counts as landscape. The flag only selects heights on the screen.
    const bool portrait = win.height > win.width;
    buildButtons(portrait);
    buildLinks(portrait);

    // "Version 5.53-X" takes 14 characters, and snprintf cuts a longer text to fit.
    char version[32];
    std::snprintf(version, sizeof version, "Version %s-%c", kVersion, channelLetter());
    // Without its font the label is not made; the screen works without it.
    if (auto* versionLabel = tern::Label::createWithTTF(version, screens::kFont, 20.0f)) {
        versionLabel->setTextColor(kGrey);
        versionLabel->setPosition(screens::at(0.5f, 0.1f));
        addChild(versionLabel);
    }

    if (auto* logo = tern::Sprite::create("logo.png")) {
        // The x position depends on the logo's own width, not the window's: a logo 200 wide sits
        // at x = 150.
        logo->setPosition(0.75f * logo->getContentSize().width, (portrait ? 0.7f : 0.5f) * win.height);
        addChild(logo);
    }
    if (auto* icon = tern::Sprite::create("icon.png")) {
        icon->setScale(1.2f);
        icon->setPosition(screens::at(0.8f, portrait ? 0.7f : 0.5f));
        addChild(icon);
    }

    adCall(AdCode::SHOW_BANNER);
    touchListener = screens::listenToTouches(this, 9);
    keyListener = screens::listenToKeys(this, 10);
    return true;
}

void AboutLayer::buildButtons(bool portrait)
{
    GameManager* gm = GameManager::getInstance();
    const bool chinese = gm->isChinese();
    const int fontSize = gm->getLargeFontSize();
    // In Chinese each button has its own picture and no caption; otherwise all share board1.png
    // and show the caption. The inner lambda outlives this function, so it must copy handler, not
    // refer to it.
    auto button = [&](const char* picture, const char* caption, void (AboutLayer::*handler)(tern::Ref*)) {
        return ZoomButton::createWithLabel(
            chinese ? picture : "board1.png", chinese ? "" : caption, fontSize,
            screens::keepingAlive(this, [this, handler](tern::Ref* s) { (this->*handler)(s); }));
    };
    // Only buttons that were made go in, so the menu closes up around a missing one.
    tern::Vector<tern::MenuItem*> items;
    if (auto* share = button("about_share.png", "Share", &AboutLayer::onShare)) items.pushBack(share);
    if (!leavesOutMoreGames(gm->getChannel()))
        if (auto* more = button("about_more.png", "More games", &AboutLayer::onMoreGames)) items.pushBack(more);
    if (auto* menu = button("about_menu.png", "Menu", &AboutLayer::onMenu)) items.pushBack(menu);

    auto* menu = tern::Menu::createWithArray(items);
    menu->alignItemsVerticallyWithPadding(0.05f * screens::winSize().height);
    menu->setPosition(screens::at(0.5f, portrait ? 0.4f : 0.6f));
    addChild(menu, 1);
}

void AboutLayer::buildLinks(bool portrait)
{
    GameManager* gm = GameManager::getInstance();
    const tern::Vec2 where = screens::at(0.5f, portrait ? 0.2f : 0.3f);
    // Outside Chinese there is just the privacy link; the early return also skips the agreement
    // and the support group line.
    if (!gm->isChinese()) {
        auto* privacy = ZoomButton::create("privacypolicy.png", "",
                                           screens::keepingAlive(this, [this](tern::Ref* s) { onPrivacyPolicy(s); }));
        if (privacy) addChild(screens::menuWith(privacy, where), 1);
        return;
    }
    auto* agreement = ZoomButton::create("userrule.png", "",
                                         screens::keepingAlive(this, [this](tern::Ref* s) { onUserAgreement(s); }));
    auto* privacy = ZoomButton::create("privacy.png", "",
                                       screens::keepingAlive(this, [this](tern::Ref* s) { onPrivacyPolicy(s); }));
    // Both links are needed from here on: the row takes the pair, and the support line is placed
    // by the agreement's height. If one is missing, neither link nor line is shown.
    if (!agreement || !privacy) return;
    auto* links = tern::Menu::create(agreement, privacy, nullptr);
    links->alignItemsHorizontallyWithPadding(0.05f * screens::winSize().height);
    links->setPosition(where);
    addChild(links, 1);

    // An empty setting hides the line even on channels 11 and 12.
    const std::string group = platformSetting(kSupportGroupSetting);
    if (showsSupportGroup(gm->getChannel()) && !group.empty()) {
        if (auto* line = tern::Label::createWithTTF(group, screens::kFont, 20.0f)) {
            line->setTextColor(kGrey);
            // One link height below the row: with the row at y = 300 and a picture 40 high, the
            // line is at 260.
            line->setPosition(where.x, where.y - agreement->getContentSize().height);
            addChild(line, 1);
        }
    }
}

void AboutLayer::onShare(tern::Ref*)
{
    getADManager(); // sharing does nothing more than wake the ad layer
}

void AboutLayer::onMoreGames(tern::Ref*) { GameManager::getInstance()->openMoreGames(); }

void AboutLayer::onMenu(tern::Ref*) { screens::goToScene(mainMenuLayer::createScene()); }

void AboutLayer::onUserAgreement(tern::Ref*) { screens::openWebPage(kUserAgreementPage); }

void AboutLayer::onPrivacyPolicy(tern::Ref*)
{
    // The language is read at the tap, not when the link was built.
    screens::openWebPage(GameManager::getInstance()->isChinese() ? screens::kPrivacyPolicyPageChinese
                                                                 : screens::kPrivacyPolicyPage);
}

// Claims the touch, although moving and ending it do nothing here.
bool AboutLayer::onTouchBegan(tern::Touch*, tern::Event*) { return true; }

void AboutLayer::onTouchMoved(tern::Touch*, tern::Event*) {}
void AboutLayer::onTouchEnded(tern::Touch*, tern::Event*) {}
void AboutLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void AboutLayer::onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event*)
{
    // Acts on release, not on press. onMenu ignores its sender, so null will do.
    if (screens::isBackKey(code)) onMenu(nullptr);
}
