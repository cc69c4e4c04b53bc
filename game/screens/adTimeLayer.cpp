/*
 * Runs a hidden black layer on two timers: the first reveals it if an interstitial is ready or
 * removes it if not, and the second removes it and asks for the ad.
 */
#include "screens/adTimeLayer.h"

#include "gameplay/GameManager.h"
#include "platform/Platform.h"
#include "screens/ScreenSupport.h"
#include "tern/2d/Sprite.h"

adTimeLayer* adTimeLayer::create()
{
    auto* layer = new adTimeLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void adTimeLayer::install()
{
    GameManager::setAdNoticeFactory([]() -> tern::Node* { return adTimeLayer::create(); });
}

bool adTimeLayer::init()
{
    if (!tern::LayerColor::initWithColor(tern::Color4B(0, 0, 0, 255))) return false;
    if (auto* notice = tern::Sprite::create(screens::localized("adtime.png"))) {
        notice->setPosition(screens::at(0.5f, 0.5f));
        addChild(notice, 0);
    }
    // Both timers start now, so a revealed notice stays for about one second, from 0.1 s to 1.1 s.
    schedule(static_cast<tern::ScheduleSelector>(&adTimeLayer::onCheck), 0.1f);
    schedule(static_cast<tern::ScheduleSelector>(&adTimeLayer::onShow), 1.1f);
    setVisible(false); // seen only once an interstitial is known to be ready
    return true;
}

void adTimeLayer::onCheck(float)
{
    // A scheduled selector repeats at its interval; this makes the check run once.
    unschedule(static_cast<tern::ScheduleSelector>(&adTimeLayer::onCheck));
    if (adCall(AdCode::HAS_INTERSTITIAL) != 0) {
        setVisible(true);
        return;
    }
    // Without this the second timer could still ask for an ad that is not there.
    unschedule(static_cast<tern::ScheduleSelector>(&adTimeLayer::onShow));
    screens::removeOverlay(this);
}

void adTimeLayer::onShow(float)
{
    screens::removeOverlay(this);
    adCall(AdCode::SHOW_INTERSTITIAL);
}
