// AboutLayer: the about screen. The logo, the icon, the version with the
// distribution channel's letter, buttons for sharing, the maker's other games
// and the main menu, and links to the user agreement and the privacy policy.
//
//     screens::goToScene(AboutLayer::createScene());
#pragma once

#include "tern/2d/Layer.h"

namespace tern {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Scene;
} // namespace tern

class AboutLayer : public tern::Layer {
public:
    // The version shown as "Version <kVersion>-<channel letter>".
    static constexpr const char* kVersion = "5.53";
    // Settings naming the pages the links open and the support group's number.
    static constexpr const char* kUserAgreementPage = "web.user_agreement";
    static constexpr const char* kSupportGroupSetting = "about.support_group";

    static tern::Scene* createScene();
    static AboutLayer* create();

    AboutLayer() = default;
    ~AboutLayer() override;

    bool init() override;

    void onShare(tern::Ref* sender);
    void onMoreGames(tern::Ref* sender);
    void onMenu(tern::Ref* sender);
    void onUserAgreement(tern::Ref* sender);
    void onPrivacyPolicy(tern::Ref* sender);

    // The letter of GameManager's distribution channel.
    static char channelLetter();
    // "BTAOGHSQFMNV" for channels 1..12, X for 13..64 and for anything else.
    static char letterForChannel(int channel);

    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;
    void onKeyPressed(tern::EventKeyboard::KeyCode code, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event* event) override;

private:
    void buildButtons(bool portrait);
    void buildLinks(bool portrait);

    tern::EventListenerTouchOneByOne* touchListener = nullptr;
    tern::EventListenerKeyboard* keyListener = nullptr;
};
