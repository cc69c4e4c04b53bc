/*
 * Mirrors the state of the house ad service into nodes, once per drawn frame. visit() lets the
 * service do its pending work, matches the banner sprites to the service's views, builds, updates
 * or removes the full-screen ad, and only then draws, so the result shows in the same frame. Input
 * runs the other way: the listeners close the ad on the service, and the next syncFullScreen()
 * takes its nodes away. Drawing and input both ask fullScreenAdShowing(), so they agree on whether
 * an ad covers the game.
 */
#include "app/ads/AdOverlay.h"

#include <cmath>
#include <string>

#include "app/ads/HouseAds.h"
#include "tern/2d/DrawNode.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/Transition.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Touch.h"

namespace {
// Full-screen ads are asked before anything else and keep every touch and key.
constexpr int kInputPriority = -100000;

// The service may hold no ad, or one that is not presented; both count as not showing. A true
// answer also means `presented` can be dereferenced, which the key handler relies on.
bool fullScreenAdShowing()
{
    const auto& presented = houseads::Service::instance().presented;
    return presented && presented->isPresented();
}
constexpr int kBannerTag = 1;
} // namespace

AdOverlay* AdOverlay::create()
{
    auto* overlay = new AdOverlay();
    if (overlay->init()) {
        // From here the autorelease pool holds the first reference, so the caller must add the
        // overlay to a parent or retain it.
        overlay->autorelease();
        return overlay;
    }
    delete overlay;
    return nullptr;
}

AdOverlay::~AdOverlay()
{
    auto* director = tern::Director::getInstance();
    // Both pointers are null if init() stopped early. The listeners leave the dispatcher before
    // they are released, because the touch callbacks capture this overlay.
    for (tern::EventListener* listener :
         {static_cast<tern::EventListener*>(_touches), static_cast<tern::EventListener*>(_keys)}) {
        if (!listener) continue;
        if (director) director->getEventDispatcher()->removeEventListener(listener);
        listener->release();
    }
    // An overlay that goes away during an ad still has to give a running transition its dispatcher
    // state back.
    if (_holdingInputOpen) holdInputOpen(false);
}

bool AdOverlay::init()
{
    if (!Node::init()) return false;
    _bannerLayer = tern::Node::create();
    addChild(_bannerLayer);
    _touches = tern::EventListenerTouchOneByOne::create();
    // The overlay's own reference, given back by release() in the destructor; _keys is held the
    // same way.
    _touches->retain();
    _touches->setSwallowTouches(true);
    _touches->onTouchBegan = [this](tern::Touch* touch, tern::Event*) { return onTouchBegan(touch); };
    _touches->onTouchEnded = [this](tern::Touch* touch, tern::Event*) {
        // The ad may have closed since the touch began, and _closeButton is null until
        // syncFullScreen() has built the nodes, so both are checked. Only the point of release
        // counts: a touch that slides off the button closes nothing.
        auto& presented = houseads::Service::instance().presented;
        if (presented && closeButtonRect().containsPoint(touch->getLocation()) && _closeButton &&
            _closeButton->isVisible())
            presented->close();
    };
    auto* dispatcher = tern::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(_touches, kInputPriority);
    _keys = tern::EventListenerKeyboard::create();
    _keys->retain();
    // A press is only swallowed; closing waits for the release. If the press closed the ad, the
    // release that follows could find no ad showing and reach the scene behind it.
    _keys->onKeyPressed = [](tern::EventKeyboard::KeyCode, tern::Event* event) {
        if (fullScreenAdShowing()) event->stopPropagation();
    };
    // The back key closes the ad as its close button does; no scene sees it.
    _keys->onKeyReleased = [](tern::EventKeyboard::KeyCode code, tern::Event* event) {
        if (!fullScreenAdShowing()) return;
        event->stopPropagation();
        if (code == tern::EventKeyboard::KeyCode::KEY_BACK) houseads::Service::instance().presented->close();
    };
    dispatcher->addEventListenerWithFixedPriority(_keys, kInputPriority);
    return true;
}

bool AdOverlay::onTouchBegan(tern::Touch*)
{
    // Claimed (and so swallowed) only while a full-screen ad covers the game.
    return fullScreenAdShowing();
}

void AdOverlay::holdInputOpen(bool showing)
{
    // Runs every frame, so a transition that turns the dispatcher off in the middle of an ad is
    // overruled on the next one. _holdingInputOpen is set only when this overlay did the turning
    // on; a dispatcher that was already on is not touched afterwards.
    auto* director = tern::Director::getInstance();
    if (!director) return;
    tern::EventDispatcher* dispatcher = director->getEventDispatcher();
    if (showing) {
        // Everything the dispatcher delivers now stops at this overlay.
        if (!dispatcher->isEnabled()) {
            dispatcher->setEnabled(true);
            _holdingInputOpen = true;
        }
        return;
    }
    if (!_holdingInputOpen) return;
    // The dispatcher goes off again only if a transition is still the running scene. If it ended
    // behind the ad, the new scene needs its input and the dispatcher stays on.
    _holdingInputOpen = false;
    // A transition still under way turns the dispatcher on itself when it ends.
    if (dynamic_cast<tern::TransitionScene*>(director->getRunningScene())) dispatcher->setEnabled(false);
}

tern::Rect AdOverlay::closeButtonRect() const
{
    const tern::Size win = tern::Director::getInstance()->getWinSize();
    // The button is 9% of the window height and sits half its own size from the top and right
    // edges. At 1080x720 that is 64.8, rounded to 65, with its corner at (982.5, 622.5). Drawing
    // and hit test both use this rectangle.
    const float size = std::round(win.height * 0.09f);
    return tern::Rect(win.width - size * 1.5f, win.height - size * 1.5f, size, size);
}

void AdOverlay::visit(tern::Renderer* renderer, const tern::Mat4& parentTransform, uint32_t parentFlags)
{
    houseads::Service::instance().tick();
    syncBanners();
    syncFullScreen();
    Node::visit(renderer, parentTransform, parentFlags);
}

void AdOverlay::syncBanners()
{
    auto& banners = houseads::Service::instance().banners;
    // The list holds weak pointers, so a view its owners have dropped shows up here as expired.
    // The lock() calls below are used without a null check and depend on this sweep.
    std::erase_if(banners, [](const std::weak_ptr<houseads::BannerView>& view) { return view.expired(); });
    // One sprite per banner view, in the order of the views.
    while (static_cast<size_t>(_bannerLayer->getChildrenCount()) < banners.size()) {
        tern::Sprite* sprite = tern::Sprite::create();
        sprite->setTag(kBannerTag);
        _bannerLayer->addChild(sprite);
    }
    // Any sprite may go, since the image, place and visibility of those that stay are set again
    // below.
    while (static_cast<size_t>(_bannerLayer->getChildrenCount()) > banners.size())
        _bannerLayer->removeChild(_bannerLayer->getChildren().back(), true);
    const tern::Size win = tern::Director::getInstance()->getWinSize();
    const float winHeight = win.height;
    // A resized window: a banner keeps to the edge (or the centre) it was framed by.
    if (_bannersWidth > 0.0f && win.width != _bannersWidth) {
        for (const auto& banner : banners) {
            auto view = banner.lock();
            const float centre = view->frame.origin.x + view->frame.size.width / 2;
            // Judged by thirds of the old width. Going from 1080 to 1280, a banner centred at 200
            // stays, one at 540 moves by 100 and one at 900 by the full 200.
            const float share = centre < _bannersWidth / 3 ? 0.0f : centre > 2 * _bannersWidth / 3 ? 1.0f : 0.5f;
            view->frame.origin.x += share * (win.width - _bannersWidth);
        }
    }
    // Zero until the first pass, so that pass shifts nothing.
    _bannersWidth = win.width;
    for (size_t i = 0; i < banners.size(); ++i) {
        auto view = banners[i].lock();
        auto* sprite = static_cast<tern::Sprite*>(_bannerLayer->getChildren().at(i));
        const tern::Rect& f = view->frame;
        showBannerImage(sprite, f.size);
        // Read after showBannerImage(), which may just have changed the texture and with it the
        // size to scale from.
        const tern::Size image = sprite->getContentSize();
        sprite->setVisible(view->loaded() && !view->hidden);
        sprite->setAnchorPoint(tern::Vec2(0, 0));
        // Frames count y downwards from the top, nodes upwards from the bottom. In a window 720
        // high, a 50-high banner with frame y 0 gets node y 670.
        sprite->setPosition(f.origin.x, winHeight - f.origin.y - f.size.height);
        if (image.width > 0 && image.height > 0)
            sprite->setScale(f.size.width / image.width, f.size.height / image.height);
    }
}

void AdOverlay::showBannerImage(tern::Sprite* sprite, const tern::Size& size)
{
    // The banner drawn for the served size; any other size stretches the largest.
    std::string file = "ads/house_banner_" + std::to_string(static_cast<int>(size.width)) + "x" +
        std::to_string(static_cast<int>(size.height)) + ".png";
    if (!tern::FileUtils::getInstance()->isFileExist(file)) file = "ads/house_banner.png";
    // The sprite's name records the file it shows, so the texture is looked up only when the file
    // changes and not each frame. It is set before loading, so an image that fails to load isn't
    // tried again every frame.
    if (sprite->getName() == file) return;
    sprite->setName(file);
    if (tern::Texture2D* texture = tern::Director::getInstance()->getTextureCache()->addImage(file)) {
        sprite->setTexture(texture);
        sprite->setTextureRect(tern::Rect(tern::Vec2::ZERO, texture->getContentSize()));
    }
}

void AdOverlay::layOutFullScreen(const tern::Size& win)
{
    // _shade and _closeButton must exist here, while _adImage may be null if its picture could not
    // be made.
    _laidOutFor = win;
    _shade->setContentSize(win);
    if (_adImage) {
        _adImage->setPosition(win.width / 2, win.height / 2);
        const tern::Size size = _adImage->getContentSize();
        // The smaller ratio fits the picture into 80% of the window without distortion: 600x800 in
        // a 1080x720 window gets min(1.44, 0.72) and is drawn at 432x576.
        if (size.width > 0 && size.height > 0)
            _adImage->setScale(std::min(win.width * 0.8f / size.width, win.height * 0.8f / size.height));
    }
    const tern::Rect close = closeButtonRect();
    _closeButton->setPosition(close.getMinX() + close.size.width / 2, close.getMinY() + close.size.height / 2);
    const tern::Size closeSize = _closeButton->getContentSize();
    if (closeSize.width > 0) _closeButton->setScale(close.size.width / closeSize.width);
}

void AdOverlay::syncFullScreen()
{
    auto& service = houseads::Service::instance();
    const bool showing = fullScreenAdShowing();
    holdInputOpen(showing);
    if (!showing) {
        // The other three nodes are children of the shade and go with it. Their pointers must be
        // cleared too, as onTouchEnded tests _closeButton.
        if (_shade) {
            _shade->removeFromParent();
            _shade = nullptr;
            _adImage = nullptr;
            _closeButton = nullptr;
            _countdown = nullptr;
        }
        return;
    }
    // Built once per ad, so the picture follows the kind of the ad presented at this moment.
    if (!_shade) {
        _shade = tern::LayerColor::create(tern::Color4B(0, 0, 0, 210));
        _shade->setName("shade");
        addChild(_shade, 10);
        _adImage = tern::Sprite::create(service.presented->kind() == houseads::FullScreenAd::Kind::REWARDED
                                            ? "ads/house_reward.png"
                                            : "ads/house_interstitial.png");
        if (_adImage) _shade->addChild(_adImage);
        _closeButton = tern::Sprite::create("ads/house_close.png");
        // An empty sprite stands in for a missing picture, which spares the code below a null
        // check; the button's rectangle doesn't depend on it.
        if (!_closeButton) _closeButton = tern::Sprite::create();
        _closeButton->setName("close");
        _shade->addChild(_closeButton);
        _countdown = tern::DrawNode::create();
        _shade->addChild(_countdown);
        // Differs from any real window size, so the check below lays out the new nodes at once.
        _laidOutFor = tern::Size::ZERO;
    }
    // The window may change size while the ad shows: the button is drawn where it is hit.
    const tern::Size win = tern::Director::getInstance()->getWinSize();
    if (!win.equals(_laidOutFor)) layOutFullScreen(win);
    // A rewarded video shows its time as a shrinking ring; it can be closed at once
    // (no reward) or after the ring has run out.
    const double left = service.presented->secondsLeft();
    _closeButton->setOpacity(left > 0 ? 110 : 255);
    _countdown->clear();
    _countdown->setLineWidth(4.0f);
    if (left > 0) {
        const tern::Rect close = closeButtonRect();
        const float fraction = static_cast<float>(left / service.rewardSeconds());
        // The segments shrink with the ring: 24 at half time, and never fewer than 2.
        const int segments = std::max(2, static_cast<int>(48 * fraction));
        const tern::Vec2 centre(close.getMinX() + close.size.width / 2, close.getMinY() + close.size.height / 2);
        // Three quarters of the button's size passes just outside its corners, which lie about
        // 0.71 from the centre.
        const float radius = close.size.width * 0.75f;
        for (int i = 0; i < segments; ++i) {
            // Starts at the top and runs clockwise, as the angle falls. With half the time left
            // the arc ends at the bottom.
            const float a0 = static_cast<float>(M_PI / 2 - 2 * M_PI * fraction * i / segments);
            const float a1 = static_cast<float>(M_PI / 2 - 2 * M_PI * fraction * (i + 1) / segments);
            _countdown->drawLine(centre + tern::Vec2(std::cos(a0), std::sin(a0)) * radius,
                                 centre + tern::Vec2(std::cos(a1), std::sin(a1)) * radius,
                                 tern::Color4F(1.0f, 0.85f, 0.2f, 1.0f));
        }
    }
}
