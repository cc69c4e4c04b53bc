/*
 * Shows the start picture while the next screen is made ready, then replaces itself with the main
 * menu. init builds the picture and labels, applies the stored sound setting and starts three
 * timers with different intervals. The tracking and music timers each run once, while the
 * hand-over timer keeps firing until the platform reports itself available. Touches only feed a
 * process-wide tap counter, whose result, debugArmed, is read at the moment of hand-over.
 */
#include "screens/splashLayer.h"

#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "platform/Platform.h"
#include "screens/LoadAhead.h"
#include "screens/ScreenSupport.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Sprite.h"
#include "tern/base/Director.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

int32_t splashTapCount = 0;

namespace {
const tern::Color3B kTextGrey(100, 100, 100);
}

tern::Scene* splashLayer::createScene() { return screens::sceneWith(splashLayer::create()); }

splashLayer* splashLayer::create()
{
    auto* layer = new splashLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// When init fails at its first step, create deletes the layer and this runs with touchListener
// still null.
splashLayer::~splashLayer() { screens::stopListening(touchListener); }

bool splashLayer::init()
{
    if (!tern::LayerColor::initWithColor(tern::Color4B(235, 235, 235, 255))) return false;
    debugArmed = false;
    GameManager* game = GameManager::getInstance();

    // The distribution channel is fixed at 1, so the notice layout of other channels never shows.
    if (auto* picture = tern::Sprite::create("Default.png")) {
        picture->setPosition(screens::at(0.5f, 0.5f));
        addChild(picture, 0);
    }

    // The saved sound setting; never set counts as on.
    GameState* state = GameState::getInstance();
    int sound = state->misc[GameState::kSoundSetting];
    // -1 marks a setting that was never stored. The number doubles as the volume, so 0 mutes and 1
    // is full, and writing it back below means later readers of the slot no longer meet -1.
    if (sound == -1) sound = 1;
    GameSound::setEffectsVolume(static_cast<float>(sound));
    GameSound::setBackgroundMusicVolume(static_cast<float>(sound));
    state->misc[GameState::kSoundSetting] = sound;

    const float fontSize = static_cast<float>(game->getSmallFontSize());
    const tern::Size win = screens::winSize();
    if (auto* text = tern::Label::createWithTTF("Privacy Policy", screens::kFont, fontSize)) {
        text->setColor(kTextGrey);
        auto* link = tern::MenuItemLabel::create(
            text, screens::keepingAlive(this, [this](tern::Ref* sender) { onPrivacyPolicy(sender); }));
        const tern::Size size = text->getContentSize();
        // Both texts end one percent short of the right edge, taking positions as text centres:
        // with a 960 wide window and a 100 wide text the centre is at 900.4 and the right end at
        // 950.4. The link sits 1.6 text heights above the bottom margin and the version 0.5, which
        // leaves a tenth of a line between them when their heights match.
        addChild(screens::menuWith(
                     link, tern::Vec2(0.99f * win.width - 0.5f * size.width, 0.01f * win.height + 1.6f * size.height)),
                 0);
    }
    if (auto* version = tern::Label::createWithTTF(std::string("Ver ") + kVersion, screens::kFont, fontSize)) {
        version->setColor(kTextGrey);
        const tern::Size size = version->getContentSize();
        version->setPosition(0.99f * win.width - 0.5f * size.width, 0.01f * win.height + 0.5f * size.height);
        addChild(version, 0);
    }

    // These selectors repeat at their interval, so each handler has to unschedule itself once its
    // work is done.
    schedule(static_cast<tern::ScheduleSelector>(&splashLayer::onHandOverTimer), 3.0f);
    schedule(static_cast<tern::ScheduleSelector>(&splashLayer::onTrackingTimer), 1.0f);
    schedule(static_cast<tern::ScheduleSelector>(&splashLayer::onMusicTimer), 2.0f);
    touchListener = screens::listenToTouches(this, 9);
    // The menu's pictures are decoded while the splash shows, so that the
    // hand-over frame only builds and draws.
    screens::loadAhead(screens::mainMenuPictures());
    return true;
}

// Claiming the touch here is what makes the listener deliver its end, where the taps are counted.
bool splashLayer::onTouchBegan(tern::Touch*, tern::Event*) { return true; }

void splashLayer::onTouchMoved(tern::Touch*, tern::Event*) {}

void splashLayer::onTouchEnded(tern::Touch*, tern::Event*)
{
    // The count before this tap is compared, so the tenth tap (before is 9) is the first to arm.
    // As the counter outlives the layer while init clears debugArmed, a later splash in the same
    // process arms on its first tap once ten have been made.
    const int before = splashTapCount++;
    if (before >= 9) debugArmed = true;
}

void splashLayer::onTrackingTimer(float)
{
    unschedule(static_cast<tern::ScheduleSelector>(&splashLayer::onTrackingTimer));
    platformCommand(PlatformCode::REQUEST_TRACKING);
}

void splashLayer::onMusicTimer(float)
{
    unschedule(static_cast<tern::ScheduleSelector>(&splashLayer::onMusicTimer));
    // Opening the sound device and the track took a third of the hand-over
    // frame; done here, the menu's first frame only starts the music.
    GameManager::getInstance()->preloadMenuMusic();
}

void splashLayer::onHandOverTimer(float)
{
    // Returning before the unschedule leaves the timer running, so the check is made again three
    // seconds later.
    if (platformCommand(PlatformCode::IS_AVAILABLE) == 0) return;
    // Only one hand-over, whatever the fade's length.
    unschedule(static_cast<tern::ScheduleSelector>(&splashLayer::onHandOverTimer));
    // Taps take effect only here, so arming the mode changes nothing while the splash is still
    // showing.
    if (debugArmed) {
        tern::Director::getInstance()->setDisplayStats(true);
        GameState::getInstance()->addCoins(5000, true);
        GameManager::getInstance()->debugMode = true;
    }
    screens::goToScene(mainMenuLayer::createScene());
}

void splashLayer::onPrivacyPolicy(tern::Ref*)
{
    screens::openWebPage(GameManager::getInstance()->isChinese() ? screens::kPrivacyPolicyPageChinese
                                                                 : screens::kPrivacyPolicyPage);
}
