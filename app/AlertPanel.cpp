/*
 * Keeps a first-in, first-out queue of messages and puts one panel at a time on the Director's
 * notification node. present queues a message and calls showNext, which builds a panel only when
 * none is current; close detaches the panel and calls showNext again, so each answer brings up the
 * next message. The queue and the current panel are file-level state without locking, so calls
 * belong on the Director's thread.
 */
#include "app/AlertPanel.h"

#include <cmath>
#include <deque>
#include <utility>

#include "app/ads/HouseAds.h"
#include "tern/2d/DrawNode.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventKeyboard.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Log.h"
#include "tern/base/Touch.h"
#include "tern/text/Label.h"

namespace {
// Above the full-screen ads' listener (-100000): a message is answered first.
constexpr int kTouchPriority = -200000;
constexpr int kAlertZ = 1000;
constexpr const char* kFont = "sans-serif";

// Not an owning pointer: the host node's child reference keeps the panel alive, and both close and
// the destructor clear this.
AlertPanel* gCurrent = nullptr;
std::deque<std::pair<std::string, std::string>> gQueue;

// Removes and releases a listener we retained.
template <typename Listener> void dropListener(Listener*& listener)
{
    // Nulling the pointer below makes a second call harmless, as when close has run and the
    // destructor follows.
    if (!listener) return;
    tern::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    listener->release();
    listener = nullptr;
}

void showNext()
{
    if (gCurrent || gQueue.empty()) return;
    auto [title, message] = std::move(gQueue.front());
    gQueue.pop_front();
    auto* director = tern::Director::getInstance();
    houseads::Service::instance().ensureOverlay();
    tern::Node* host = director->getNotificationNode();
    AlertPanel* panel = host ? AlertPanel::create(title, message) : nullptr;
    if (!panel) {
        tern::log("alert: %s: %s", title.c_str(), message.c_str());
        gQueue.clear();
        return;
    }
    // Set before addChild, so a present call made while the panel is being attached only queues.
    gCurrent = panel;
    host->addChild(panel, kAlertZ);
}
} // namespace

void AlertPanel::present(const std::string& title, const std::string& message)
{
    gQueue.emplace_back(title, message);
    showNext();
}

AlertPanel* AlertPanel::current() { return gCurrent; }

void AlertPanel::dismissAll()
{
    // Emptied first, because close calls showNext, which would otherwise put up the next message.
    gQueue.clear();
    if (gCurrent) gCurrent->close();
}

AlertPanel* AlertPanel::create(const std::string& title, const std::string& message)
{
    auto* panel = new AlertPanel();
    if (panel->initWithText(title, message)) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

AlertPanel::~AlertPanel()
{
    // The listeners' lambdas hold this, so they must leave the dispatcher even when the panel is
    // destroyed without close.
    dropListener(_touches);
    dropListener(_keys);
    if (gCurrent == this) gCurrent = nullptr;
}

bool AlertPanel::initWithText(const std::string& title, const std::string& message)
{
    if (!Node::init()) return false;
    const tern::Size win = tern::Director::getInstance()->getWinSize();
    // At 1080 x 720 this gives a box 454 wide, padding 22, title size 29, text size 23 and a
    // button strip 54 high.
    const float width = std::round(win.width * 0.42f);
    const float pad = std::round(win.height * 0.03f);
    const float titleSize = std::round(win.height * 0.04f);
    const float textSize = std::round(win.height * 0.032f);
    const float buttonHeight = std::round(win.height * 0.075f);

    auto* titleLabel = tern::Label::createWithSystemFont(title, kFont, titleSize, tern::Size(width - 2 * pad, 0),
                                                         tern::TextHAlignment::CENTER);
    auto* textLabel = tern::Label::createWithSystemFont(message, kFont, textSize, tern::Size(width - 2 * pad, 0),
                                                        tern::TextHAlignment::CENTER);
    auto* doneLabel = tern::Label::createWithSystemFont("Done", kFont, titleSize);
    if (!titleLabel || !textLabel || !doneLabel) return false;
    const float titleHeight = titleLabel->getContentSize().height;
    const float textHeight = textLabel->getContentSize().height;
    // Stacked from the bottom: strip, pad, text, half a pad, title, pad. At 1080 x 720, with a
    // title 35 high and a text 60 high, the height is 54 + 22 + 60 + 11 + 35 + 22 = 204 and the
    // origin (313, 258).
    const float height = pad + titleHeight + pad * 0.5f + textHeight + pad + buttonHeight;
    const tern::Vec2 origin(std::round((win.width - width) / 2), std::round((win.height - height) / 2));

    auto* shapes = tern::DrawNode::create();
    const tern::Vec2 screen[] = {{0, 0}, {win.width, 0}, {win.width, win.height}, {0, win.height}};
    shapes->drawPolygon(screen, 4, tern::Color4F(0, 0, 0, 0.45f), 0, tern::Color4F(0, 0, 0, 0));
    const tern::Vec2 box[] = {
        origin, {origin.x + width, origin.y}, {origin.x + width, origin.y + height}, {origin.x, origin.y + height}};
    shapes->drawPolygon(box, 4, tern::Color4F(0.96f, 0.96f, 0.96f, 0.97f), 1, tern::Color4F(0.6f, 0.6f, 0.6f, 1));
    shapes->drawLine({origin.x, origin.y + buttonHeight}, {origin.x + width, origin.y + buttonHeight},
                     tern::Color4F(0.6f, 0.6f, 0.6f, 1));
    addChild(shapes);

    titleLabel->setTextColor(tern::Color4B(0, 0, 0, 255));
    titleLabel->setPosition(win.width / 2, origin.y + height - pad - titleHeight / 2);
    addChild(titleLabel);
    textLabel->setTextColor(tern::Color4B(40, 40, 40, 255));
    textLabel->setPosition(win.width / 2, origin.y + buttonHeight + pad + textHeight / 2);
    addChild(textLabel);
    doneLabel->setTextColor(tern::Color4B(0, 100, 230, 255));
    doneLabel->setPosition(win.width / 2, origin.y + buttonHeight / 2);
    addChild(doneLabel);
    // Tested against touch locations without conversion, so the panel has to stay at the origin,
    // unscaled.
    _doneRect = tern::Rect(origin.x, origin.y, width, buttonHeight);

    auto* dispatcher = tern::Director::getInstance()->getEventDispatcher();
    _touches = tern::EventListenerTouchOneByOne::create();
    _touches->retain();
    _touches->setSwallowTouches(true);
    // Claiming every touch, with swallowing on, keeps it from listeners after this one. Where the
    // finger lifts decides, so a press begun elsewhere still closes the panel if it ends on the
    // strip.
    _touches->onTouchBegan = [](tern::Touch*, tern::Event*) { return true; };
    _touches->onTouchEnded = [this](tern::Touch* touch, tern::Event*) {
        if (_doneRect.containsPoint(touch->getLocation())) close();
    };
    dispatcher->addEventListenerWithFixedPriority(_touches, kTouchPriority);
    _keys = tern::EventListenerKeyboard::create();
    _keys->retain();
    _keys->onKeyReleased = [this](tern::EventKeyboard::KeyCode key, tern::Event* event) {
        using Key = tern::EventKeyboard::KeyCode;
        if (key == Key::KEY_RETURN || key == Key::KEY_KP_ENTER || key == Key::KEY_ESCAPE) {
            // Stopped before closing, so the key release that closes the panel does not also act
            // on a listener further down; other keys pass through.
            event->stopPropagation();
            close();
        }
    };
    dispatcher->addEventListenerWithFixedPriority(_keys, kTouchPriority);
    return true;
}

void AlertPanel::close()
{
    // Closing from inside our own listener: stay alive until it returns.
    retain();
    dropListener(_touches);
    dropListener(_keys);
    // Must be cleared before showNext, which returns at once while a panel is current.
    if (gCurrent == this) gCurrent = nullptr;
    removeFromParent();
    autorelease();
    showNext();
}
