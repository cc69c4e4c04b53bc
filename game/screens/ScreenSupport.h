// The rules every screen shares: one scene per screen reached through a 0.5 s
// fade through black, layout in fractions of the window, listeners at fixed
// priorities, the back key on release, the click sound, web pages from the
// settings, and layers that may remove themselves from their own callbacks.
//
//     auto* menu = screens::menuWith(button, screens::at(0.5f, 0.25f));
//     touchListener = screens::listenToTouches(this, 10);   // swallowing; this->onTouchBegan ...
//     keyListener = screens::listenToKeys(this);            // this->onKeyReleased ...
//     if (screens::isBackKey(code)) screens::goToScene(mainMenuLayer::createScene());
//     screens::openWebPage(screens::kFacebookPage);
//     ~myLayer() { screens::stopListening(touchListener); screens::stopListening(keyListener); }
#pragma once

#include <functional>
#include <string>

#include "tern/base/EventKeyboard.h"
#include "tern/base/KeepAlive.h"
#include "tern/math/Vec2.h"
#include "tern/menus/MenuItem.h"

namespace tern {
class EventListener;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Layer;
class Menu;
class Node;
class Ref;
class Scene;
} // namespace tern

namespace screens {

constexpr float kFadeSeconds = 0.5f;
constexpr int kOverlayZ = 100;
constexpr const char* kFont = "fonts/Rizor.ttf";
constexpr const char* kClickSound = "audio/click.mp3";
constexpr tern::EventKeyboard::KeyCode kBackKey = tern::EventKeyboard::KeyCode::KEY_BACK;
static_assert(static_cast<int>(kBackKey) == 6, "the back key is key code 6");

// Settings that hold the web pages the screens open.
constexpr const char* kPrivacyPolicyPage = "web.privacy_policy";
constexpr const char* kPrivacyPolicyPageChinese = "web.privacy_policy_cn";
constexpr const char* kFacebookPage = "web.facebook";
constexpr const char* kTwitterPage = "web.twitter";

// --- Layout: the window in points and positions in fractions of it.
tern::Size winSize();
// (a x width, b x height) from the bottom-left corner.
tern::Vec2 at(float a, float b);

// --- Scenes.
// Replaces the running scene with next through a 0.5 s fade through black;
// runs next directly when nothing runs yet. A null scene changes nothing.
void goToScene(tern::Scene* next);
// A scene holding the layer as its only child, autoreleased; null for a null layer.
tern::Scene* sceneWith(tern::Node* layer);

// --- Sound and images.
// "audio/click.mp3" once through the game's sound.
void playClick();
// GameManager's language-dependent name of an image that carries text.
std::string localized(const char* file);

// --- Input. The layer's own onTouch... / onKey... operations are called, and
// the layer is kept alive until each call returns, so it may remove itself.
tern::EventListenerTouchOneByOne* listenToTouches(tern::Layer* layer, int fixedPriority);
tern::EventListenerKeyboard* listenToKeys(tern::Layer* layer, int fixedPriority = 10);
// Removes the listener from the dispatcher (if any) and forgets it.
void stopListening(tern::EventListener*& listener);
template <class Listener> void stopListening(Listener*& listener)
{
    tern::EventListener* base = listener; // the listener kinds derive from EventListener
    stopListening(base);
    listener = nullptr;
}
inline bool isBackKey(tern::EventKeyboard::KeyCode code) { return code == kBackKey; }

// --- Keeping a node alive while its own code runs.
using tern::KeepAlive;
// A button callback that runs fn with owner kept alive until fn returns.
tern::MenuCallback keepingAlive(tern::Ref* owner, std::function<void(tern::Ref*)> fn);
// Takes an overlay off the screen; safe from inside the overlay's own callbacks
// (what holds it alive lets it go once the callback has returned).
void removeOverlay(tern::Node* overlay);

// --- Menus.
// A menu holding one item, its origin at position.
tern::Menu* menuWith(tern::MenuItem* item, const tern::Vec2& position);

// --- Web pages.
// Whether the text is an http or https address without spaces or control characters.
bool isWebAddress(const std::string& url);
// Opens the address stored under the settings key in the browser, through the
// command bridge's openURL; false (and nothing opened) when the setting is
// missing or is not an http/https address.
bool openWebPage(const std::string& settingKey);
// Where openWebPage sends the addresses (tests); null goes back to the bridge.
void setWebPageOpener(std::function<void(const std::string&)> opener);

} // namespace screens
