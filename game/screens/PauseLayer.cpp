#include "screens/PauseLayer.h"

#include <cstdio>

#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "platform/Platform.h"
#include "screens/RunScreenExits.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "tern/2d/Sprite.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/menus/Menu.h"
#include "tern/menus/MenuItem.h"
#include "tern/text/Label.h"

using screens::at;

PauseLayer* PauseLayer::create(int mode)
{
    auto* layer = new PauseLayer();
    if (!layer->init(mode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ZoomButton* PauseLayer::button(const char* image, void (PauseLayer::*action)(tern::Ref*))
{
    GameManager* game = GameManager::getInstance();
    return ZoomButton::createWithLabel(
        game->localizedImage(image), "", game->getLargeFontSize(),
        screens::keepingAlive(this, [this, action](tern::Ref* sender) { (this->*action)(sender); }));
}

bool PauseLayer::init(int mode)
{
    if (!tern::LayerColor::initWithColor(tern::Color4B(0, 0, 0, 64))) return false;
    adCall(AdCode::CHECK_REWARD_VIDEO);
    GameManager* game = GameManager::getInstance();

    if (auto* title = tern::Sprite::create(game->localizedImage("paused.png"))) {
        title->setPosition(at(0.5f, 0.7f));
        addChild(title);
    }

    ZoomButton* resume = button("pause_resume.png", &PauseLayer::onResume);
    const bool video = adCall(AdCode::HAS_REWARD_VIDEO) == 1;
    ZoomButton* fourth = video ? button("pass_level_video.png", &PauseLayer::onSkipLevel)
                               : button("pass_choose.png", &PauseLayer::onChooseChapter);
    mainMenu = tern::Menu::create();
    for (ZoomButton* item :
         {resume, button("pause_restart.png", &PauseLayer::onRestart), button("pass_shop.png", &PauseLayer::onShop),
          fourth, button("pass_share_red.png", &PauseLayer::onShare)})
        if (item) mainMenu->addChild(item);
    mainMenu->alignItemsVerticallyWithPadding(resume ? resume->getContentSize().height / 4.0f : 0.0f);
    mainMenu->setPosition(at(0.5f, 0.35f));
    addChild(mainMenu);

    createSoundSwitch();
    createSocialButtons();

    if (mode == 1) {
        runAction(tern::Sequence::create(
            tern::DelayTime::create(kAdNoticeDelay),
            tern::CallFunc::create([this] { GameManager::getInstance()->showAdTime(this); }), nullptr));
    }
    adCall(AdCode::SHOW_BANNER);
    return true;
}

void PauseLayer::createSoundSwitch()
{
    auto* on = tern::MenuItemImage::create("effectOnNormal.png", "");
    auto* off = tern::MenuItemImage::create("effectOffNormal.png", "");
    if (!on || !off) return;
    soundSwitch = tern::MenuItemToggle::createWithCallback(
        screens::keepingAlive(this, [this](tern::Ref* sender) { onSoundToggle(sender); }), on, off, nullptr);
    if (GameSound::getBackgroundMusicVolume() == 0.0f) soundSwitch->setSelectedIndex(1);
    auto* menu = tern::Menu::create(soundSwitch, nullptr);
    menu->setPosition(on->getContentSize().width, at(0.0f, 0.12f).y);
    addChild(menu);
}

void PauseLayer::createSocialButtons()
{
    auto* account = ZoomButton::createWithLabel("accountSetNormal.png", "",
                                                GameManager::getInstance()->getLargeFontSize(), nullptr);
    auto* facebook =
        ZoomButton::createWithLabel("facebookNormal.png", "", GameManager::getInstance()->getLargeFontSize(),
                                    screens::keepingAlive(this, [this](tern::Ref* s) { openFacebook(s); }));
    auto* twitter = ZoomButton::createWithLabel("twitterNormal.png", "", GameManager::getInstance()->getLargeFontSize(),
                                                screens::keepingAlive(this, [this](tern::Ref* s) { openTwitter(s); }));
    if (account) account->setVisible(false);
    auto* menu = tern::Menu::create();
    for (ZoomButton* item : {account, facebook, twitter})
        if (item) menu->addChild(item);
    const tern::Size fb = facebook ? facebook->getContentSize() : tern::Size();
    menu->alignItemsVerticallyWithPadding(fb.width / 4.0f);
    menu->setPosition(fb.width, at(0.0f, 0.12f).y + 2.5f * fb.height);
    addChild(menu);
}

void PauseLayer::addWatchPanel()
{
    if (!gameLayer || !gameLayer->pollGhost()) return;
    GameManager* game = GameManager::getInstance();
    watchButton = ZoomButton::createWithLabel(game->localizedImage("pass_watch_red.png"), "", game->getLargeFontSize(),
                                              screens::keepingAlive(this, [this](tern::Ref* s) { onWatch(s); }));
    if (watchButton) {
        watchButton->setEnabled(!gameLayer->isRunStarted());
        addChild(screens::menuWith(watchButton, at(0.75f, 0.35f)));
    }
    char text[64];
    std::snprintf(text, sizeof text, "BEST TIME: %.1fs", gameLayer->getGhostTime() / 10.0);
    if (auto* label = tern::Label::createWithTTF(text, screens::kFont, float(game->getSmallFontSize() + 4))) {
        label->setPosition(at(0.75f, 0.5f));
        addChild(label);
    }
    if (gameLayer->isGhostOwnRecord()) {
        if (auto* cargo = tern::Sprite::create("cargo.png")) {
            cargo->setScale(2.0f);
            cargo->setPosition(at(0.75f, 0.6f));
            addChild(cargo);
        }
    }
}

void PauseLayer::onResume(tern::Ref*)
{
    if (gameLayer) gameLayer->resume();
    if (auto* hud = dynamic_cast<mainSceneHud*>(getParent())) {
        hud->setControlsVisible(true);
        if (hud->pauseLayer == this) hud->pauseLayer = nullptr;
    }
    screens::removeOverlay(this);
    GameManager::getInstance()->paused = false;
}

void PauseLayer::onRestart(tern::Ref*)
{
    runexits::toLevel();
    GameManager::getInstance()->paused = false;
}

void PauseLayer::onShop(tern::Ref*)
{
    runexits::toGarage();
    GameManager::getInstance()->paused = false;
}

void PauseLayer::onChooseChapter(tern::Ref*)
{
    runexits::toChapters();
    GameManager::getInstance()->paused = false;
}

void PauseLayer::onSkipLevel(tern::Ref* sender)
{
    adCall(AdCode::SHOW_REWARD_VIDEO);
    // The skip is granted at once, whatever the video does.
    GameManager* game = GameManager::getInstance();
    game->skipLevel();
    game->result = 0;
    if (auto* item = dynamic_cast<ZoomButton*>(sender)) {
        if (auto* next = tern::Sprite::create(game->localizedImage("pass_next.png"))) item->setNormalImage(next);
        item->setCallback(screens::keepingAlive(this, [this](tern::Ref* s) { onNextLevel(s); }));
    }
}

void PauseLayer::onNextLevel(tern::Ref*)
{
    GameManager* game = GameManager::getInstance();
    if (game->level >= GameManager::kLevels) {
        runexits::toMainMenu();
    } else if (game->isChapterLocked(game->level + 1)) {
        runexits::toChapters();
    } else {
        game->level += 1;
        runexits::toLevel();
    }
    game->paused = false;
}

void PauseLayer::onShare(tern::Ref*) {}

void PauseLayer::onWatch(tern::Ref*)
{
    if (gameLayer) gameLayer->resume();
    if (auto* hud = dynamic_cast<mainSceneHud*>(getParent())) {
        hud->enterWatchMode();
        if (hud->pauseLayer == this) hud->pauseLayer = nullptr;
    }
    if (gameLayer) gameLayer->watchReplay();
    screens::removeOverlay(this);
    GameManager::getInstance()->paused = false;
}

void PauseLayer::onSoundToggle(tern::Ref* sender)
{
    auto* toggle = dynamic_cast<tern::MenuItemToggle*>(sender);
    if (!toggle) return;
    // The setting is written by the next save of the profile.
    const float volume = toggle->getSelectedIndex() == 1 ? 0.0f : 1.0f;
    GameSound::setEffectsVolume(volume);
    GameSound::setBackgroundMusicVolume(volume);
    GameState::getInstance()->misc[GameState::kSoundSetting] = volume == 0.0f ? 0 : 1;
}

void PauseLayer::openFacebook(tern::Ref*) { screens::openWebPage(screens::kFacebookPage); }

void PauseLayer::openTwitter(tern::Ref*) { screens::openWebPage(screens::kTwitterPage); }
