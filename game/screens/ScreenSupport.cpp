/*
 * Gathers what the screens share: placing by window fractions, changing scenes with a fade,
 * routing touches and keys to a layer, taking overlays down and opening web pages. The listeners
 * and menu callbacks hold the layer only while a call runs, so a handler may remove its own layer.
 * Between calls they keep just a bare pointer, so a layer that listens must call stopListening()
 * before it is destroyed.
 */
#include "screens/ScreenSupport.h"

#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "platform/Platform.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Transition.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Log.h"
#include "tern/menus/Menu.h"

namespace screens {

namespace {

// Empty until setWebPageOpener() sets it; while it is empty, openWebPage() uses openURL().
std::function<void(const std::string&)> s_webOpener;

tern::EventDispatcher* dispatcher() { return tern::Director::getInstance()->getEventDispatcher(); }

} // namespace

tern::Size winSize() { return tern::Director::getInstance()->getWinSize(); }

// Turns fractions of the window into a point: in a window of 800 by 480, at(0.5, 0.6) is (400,
// 288).
tern::Vec2 at(float a, float b)
{
    const tern::Size size = winSize();
    return tern::Vec2(a * size.width, b * size.height);
}

// A null scene leaves the running one in place. The first scene starts directly, as there is
// nothing to fade from, and if no fade can be made the scene is replaced without one.
void goToScene(tern::Scene* next)
{
    if (!next) return;
    tern::Director* director = tern::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(next);
        return;
    }
    if (tern::Scene* fade = tern::TransitionFade::create(kFadeSeconds, next))
        director->replaceScene(fade);
    else
        director->replaceScene(next);
}

tern::Scene* sceneWith(tern::Node* layer)
{
    if (!layer) return nullptr;
    tern::Scene* scene = tern::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

void playClick() { GameSound::playEffect(kClickSound); }

std::string localized(const char* file) { return GameManager::getInstance()->localizedImage(file); }

// The four callbacks forward to the layer's virtual methods. Touches that onTouchBegan() accepts
// are swallowed, so they do not reach listeners further down the order.
tern::EventListenerTouchOneByOne* listenToTouches(tern::Layer* layer, int fixedPriority)
{
    auto* listener = tern::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [layer](tern::Touch* touch, tern::Event* event) {
        KeepAlive keep(layer);
        return layer->onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [layer](tern::Touch* touch, tern::Event* event) {
        KeepAlive keep(layer);
        layer->onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [layer](tern::Touch* touch, tern::Event* event) {
        KeepAlive keep(layer);
        layer->onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [layer](tern::Touch* touch, tern::Event* event) {
        KeepAlive keep(layer);
        layer->onTouchCancelled(touch, event);
    };
    dispatcher()->addEventListenerWithFixedPriority(listener, fixedPriority);
    return listener;
}

tern::EventListenerKeyboard* listenToKeys(tern::Layer* layer, int fixedPriority)
{
    auto* listener = tern::EventListenerKeyboard::create();
    listener->onKeyPressed = [layer](tern::EventKeyboard::KeyCode code, tern::Event* event) {
        KeepAlive keep(layer);
        layer->onKeyPressed(code, event);
    };
    listener->onKeyReleased = [layer](tern::EventKeyboard::KeyCode code, tern::Event* event) {
        KeepAlive keep(layer);
        layer->onKeyReleased(code, event);
    };
    dispatcher()->addEventListenerWithFixedPriority(listener, fixedPriority);
    return listener;
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void stopListening(tern::EventListener*& listener)
{
    if (listener) dispatcher()->removeEventListener(listener);
    listener = nullptr;
}

// Wraps a menu callback so that the owner outlives the call even if fn takes it off its parent.
// The owner itself is not held between calls.
tern::MenuCallback keepingAlive(tern::Ref* owner, std::function<void(tern::Ref*)> fn)
{
    return [owner, fn = std::move(fn)](tern::Ref* sender) {
        KeepAlive keep(owner);
        fn(sender);
    };
}

void removeOverlay(tern::Node* overlay)
{
    if (!overlay) return;
    // Outlive the caller's frame even when no callback holds it: the pool lets go after the frame.
    overlay->retain();
    overlay->autorelease();
    overlay->removeFromParentAndCleanup(true);
}

tern::Menu* menuWith(tern::MenuItem* item, const tern::Vec2& position)
{
    tern::Menu* menu = tern::Menu::create(item, nullptr);
    if (menu) menu->setPosition(position);
    return menu;
}

bool isWebAddress(const std::string& url)
{
    auto startsWith = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    const bool http = startsWith("http://") || startsWith("https://");
    if (!http || url.size() <= std::string(startsWith("https://") ? "https://" : "http://").size()) return false;
    for (char c : url) {
        // A plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

bool openWebPage(const std::string& settingKey)
{
    const std::string url = platformSetting(settingKey);
    if (!isWebAddress(url)) {
        tern::log("screens: no web address under \"%s\"", settingKey.c_str());
        return false;
    }
    if (s_webOpener)
        s_webOpener(url);
    else
        openURL(url.c_str());
    // True means that the address was handed on, not that a page opened.
    return true;
}

void setWebPageOpener(std::function<void(const std::string&)> opener) { s_webOpener = std::move(opener); }

} // namespace screens
