/*
 * Runs a timed offer over a run: the window is dimmed, a disc made of four half pictures fills
 * with red, and the offer ends once, by revive or by decline. update() counts frames and calls
 * onDecline() itself at the last one; the decline button and the back key lead there too. Both
 * endings share the done flag, take the layer off its parent and then tell the HUD which way it
 * went.
 */
#include "screens/ReviveLayer.h"

#include <string>

#include "gameplay/GameManager.h"
#include "gameplay/mainSceneHud.h"
#include "platform/Platform.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/FadeTo.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

using screens::at;

ReviveLayer* ReviveLayer::create()
{
    auto* layer = new ReviveLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The key listener calls this layer through a bare pointer, so it has to be removed before the
// layer is gone.
ReviveLayer::~ReviveLayer() { screens::stopListening(keyListener); }

// Hangs a half on the disc's centre by one edge: anchorX 1 puts the picture to the left of the
// centre, 0 to the right, and a rotation turns it about that point.
tern::Sprite* ReviveLayer::addHalf(const char* image, float anchorX, int z)
{
    auto* half = tern::Sprite::create(image);
    if (half) {
        half->setAnchorPoint(tern::Vec2(anchorX, 0.5f));
        half->setPosition(at(0.5f, 0.6f));
        addChild(half, z);
    }
    return half;
}

bool ReviveLayer::init()
{
    if (!tern::LayerColor::initWithColor(tern::Color4B(0, 0, 0, 160))) return false;
    GameManager* game = GameManager::getInstance();
    game->playMusic(true);
    tern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gadget.plist");

    // Two red halves under two white ones make a white disc around P; the
    // second red half turns clockwise over the right half, then the left.
    const tern::Vec2 centre = at(0.5f, 0.6f);
    redHalfA = addHalf("red_circle_half.png", 1.0f, 0);
    // Anchored by its right edge the picture lies on the left; half a turn about the centre brings
    // it to the right, under the white half.
    if (redHalfA) redHalfA->setRotation(180.0f);
    whiteHalfA = addHalf("white_circle_half.png", 0.0f, 1);
    if (whiteHalfA) whiteHalfA->setFlippedX(true);
    redHalfB = addHalf("red_circle_half.png", 1.0f, 2);
    whiteHalfB = addHalf("white_circle_half.png", 1.0f, 3);
    const float halfRed = redHalfA ? redHalfA->getContentSize().height / 2.0f : 0.0f;

    auto revive = ZoomButton::createWithLabel(game->localizedImage("revive.png"), "", game->getLargeFontSize(),
                                              screens::keepingAlive(this, [this](tern::Ref* s) { onRevive(s); }));
    const float reviveHeight = revive ? revive->getContentSize().height : 0.0f;
    if (revive) {
        reviveButton = revive;
        addChild(screens::menuWith(revive, tern::Vec2(centre.x, centre.y - halfRed - 0.8f * reviveHeight)), 4);
    }
    auto decline = ZoomButton::createWithLabel(game->localizedImage("no_thanks.png"), "", game->getLargeFontSize(),
                                               screens::keepingAlive(this, [this](tern::Ref* s) { onDecline(s); }));
    if (decline) {
        declineButton = decline;
        decline->setOpacity(0);
        decline->runAction(tern::Sequence::create(tern::DelayTime::create(2.0f), tern::FadeIn::create(1.0f), nullptr));
        addChild(screens::menuWith(decline, tern::Vec2(centre.x, centre.y - halfRed - 1.8f * reviveHeight)), 4);
    }
    countdownLabel = tern::Label::createWithTTF("10", screens::kFont, 120.0f);
    if (countdownLabel) {
        countdownLabel->setPosition(centre);
        addChild(countdownLabel, 4);
    }

    keyListener = screens::listenToKeys(this, 10);
    scheduleUpdate();
    return true;
}

void ReviveLayer::update(float)
{
    if (done) return;
    ++frameCount;
    // At 0.6 degrees a frame the half has turned 180 degrees at frame 300 and 360 at frame 600.
    if (redHalfB) redHalfB->setRotation(frameCount * 0.6f);
    // The integer division changes the number every 60 frames: frame 59 still shows 10, frame 60
    // shows 9.
    if (countdownLabel) countdownLabel->setString(std::to_string(10 - frameCount / 60));
    // Without this swap the turning half would pass back under the white left half (z 3 over z 2)
    // and the left side would stay white.
    if (frameCount == kCountdownFrames / 2) {
        // The right half is all red now; the turning half sweeps on over the left.
        for (auto [half, z] : {std::pair{redHalfA, 3}, {whiteHalfA, 2}, {redHalfB, 1}, {whiteHalfB, 0}})
            if (half) reorderChild(half, z);
    }
    if (frameCount >= kCountdownFrames) onDecline(nullptr);
}

void ReviveLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void ReviveLayer::onKeyReleased(tern::EventKeyboard::KeyCode keyCode, tern::Event*)
{
    if (screens::isBackKey(keyCode)) onDecline(nullptr);
}

void ReviveLayer::onRevive(tern::Ref*)
{
    if (done) return;
    done = true;
    stopAllActions();
    // The parent has to be read before removeOverlay(), which detaches the layer.
    auto* hud = dynamic_cast<mainSceneHud*>(getParent());
    screens::removeOverlay(this);
    if (hud) hud->onRevived();
    adCall(AdCode::SHOW_REWARD_VIDEO);
}

void ReviveLayer::onDecline(tern::Ref*)
{
    if (done) return;
    done = true;
    stopAllActions();
    auto* hud = dynamic_cast<mainSceneHud*>(getParent());
    screens::removeOverlay(this);
    if (hud) hud->onReviveDeclined();
}
