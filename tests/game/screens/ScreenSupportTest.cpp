// The screens' shared rules: the zoom button, the fade between screens, the
// listeners and the back key, web pages from the settings, and layers that
// remove themselves from inside their own callbacks.
#include <gtest/gtest.h>

#include "app/settings/Settings.h"
#include "game/screens/ScreenTestSupport.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/Transition.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/menus/Menu.h"
#include "tern/text/Label.h"

namespace {

using screentest::ScreenTest;

// The button sits at the centre of the window, so real touches at (540, 360) hit it. Its scale and
// colour are read between single frames, while the zoom actions are still running.
class ZoomButtonTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        scene = tern::Scene::create();
        start(scene);
    }
    // A button of a 64 x 64 picture in a menu at the centre of the window.
    ZoomButton* put(ZoomButton* button)
    {
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns the button.
        EXPECT_NE(button, nullptr);
        scene->addChild(screens::menuWith(button, screens::at(0.5f, 0.5f)));
        return button;
    }
    tern::Scene* scene = nullptr;
    int presses = 0;
};

TEST_F(ZoomButtonTest, PressZoomsAndReleaseSpringsBackAndCallsOnce)
{
    ZoomButton* button = put(ZoomButton::create("effectOnNormal.png", "", [this](tern::Ref*) { ++presses; }));
    // The resting scale is changed after creation to show that the zoom is relative to it: the
    // peak is 0.5 * 1.2 = 0.6 and the held size 0.5 * 1.1 = 0.55.
    button->setScale(0.5f);
    began(540, 360);
    frames(4); // 0.05 s up to 1.2x, then down to 1.1x
    EXPECT_GT(button->getScale(), 0.5f * 1.09f);
    EXPECT_LE(button->getScale(), 0.5f * 1.2f + 1e-4f);
    ended(540, 360);
    // The callback comes with the release itself, before the button has sprung back.
    EXPECT_EQ(presses, 1);
    frames(10);
    EXPECT_FLOAT_EQ(button->getScale(), 0.5f);
}

TEST_F(ZoomButtonTest, QuickSecondPressNeverGrowsBeyondItsRestingZoom)
{
    ZoomButton* button = put(ZoomButton::create("effectOnNormal.png", "", nullptr));
    float largest = 0.0f;
    // Each press comes while the button is still larger than at rest. If a press took the current
    // size for the resting one, the zoom would build up, for example to 1.2 * 1.2 = 1.44.
    for (int round = 0; round < 4; ++round) {
        began(540, 360);
        for (int i = 0; i < 2; ++i) {
            frames(1);
            largest = std::max(largest, button->getScale());
        }
        ended(540, 360);
        frames(1); // the release is still running when the next press comes
    }
    // The remembered scale must still be the one from before the first press, or the button would
    // come to rest at a wrong size.
    EXPECT_FLOAT_EQ(button->getOriginalScale(), 1.0f);
    EXPECT_LE(largest, 1.2f + 1e-4f);
    frames(10);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ZoomButtonTest, ZoomDisabledWithTintTurnsGreyWhilePressedAndKeepsItsScale)
{
    ZoomButton* button = put(ZoomButton::create("effectOnNormal.png", "", nullptr));
    // With the zoom off, the tint is the only sign of a press, so the scale must stay at exactly
    // 1.
    button->zoomDisabled = true;
    button->tintWhenPressed = true;
    began(540, 360);
    frames(3);
    EXPECT_EQ(button->getColor(), tern::Color3B(128, 128, 128));
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    ended(540, 360);
    frames(3);
    EXPECT_EQ(button->getColor(), tern::Color3B(255, 255, 255));
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ZoomButtonTest, DisablingTintsImageAndCaptionOrSwapsToTheDisabledImage)
{
    ZoomButton* captioned = put(ZoomButton::createWithLabel("effectOnNormal.png", "Go", 28, nullptr));
    ASSERT_NE(captioned->getCaptionLabel(), nullptr);
    EXPECT_EQ(captioned->getCaptionLabel()->getLocalZOrder(), 100);
    // Half of the 64 x 64 picture, so the caption is centred on it.
    EXPECT_EQ(captioned->getCaptionLabel()->getPosition(), tern::Vec2(32, 32));
    captioned->setEnabled(false);
    // Picture and caption have separate grey values, 200 and 192, and both must return to white
    // when the button is enabled again.
    EXPECT_EQ(captioned->getColor(), tern::Color3B(200, 200, 200));
    EXPECT_EQ(captioned->getCaptionLabel()->getColor(), tern::Color3B(192, 192, 192));
    captioned->setEnabled(true);
    EXPECT_EQ(captioned->getColor(), tern::Color3B(255, 255, 255));
    EXPECT_EQ(captioned->getCaptionLabel()->getColor(), tern::Color3B(255, 255, 255));

    // A label is made even for an empty caption.
    EXPECT_NE(ZoomButton::createWithLabel("effectOnNormal.png", "", 20, nullptr)->getCaptionLabel(), nullptr);

    auto* normal = tern::Sprite::create("effectOnNormal.png");
    auto* disabled = tern::Sprite::create("effectOffNormal.png");
    // Built by hand because two ready sprites are passed in. After autorelease the pool holds the
    // button only for a while, so put must add it to the scene straight away.
    auto* pictured = new ZoomButton();
    ASSERT_TRUE(pictured->initWithNormalSprite(normal, nullptr, disabled, nullptr));
    pictured->autorelease();
    put(pictured);
    pictured->setEnabled(false);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(disabled->isVisible());
    // A button with its own disabled picture is not tinted as well; the swap alone shows the
    // state.
    EXPECT_EQ(pictured->getColor(), tern::Color3B(255, 255, 255));
}

TEST_F(ZoomButtonTest, ButtonWithASelectedImageSwapsInsteadOfZooming)
{
    ZoomButton* button = put(ZoomButton::create("effectOnNormal.png", "effectOffNormal.png", nullptr));
    began(540, 360);
    frames(4);
    // With a second picture the press shows that picture, and the scale must not move even after
    // the frames in which a zoom would have peaked.
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    ended(540, 360);
}

// --- Scenes, input and web pages.

class ProbeLayer : public tern::Layer {
public:
    // The log must be set before the layer can die, because the destructor writes to it; it must
    // also outlive the layer.
    static ProbeLayer* make(std::vector<std::string>* log)
    {
        auto* layer = new ProbeLayer();
        layer->init();
        layer->log = log;
        layer->autorelease();
        return layer;
    }
    ~ProbeLayer() override
    {
        log->push_back("destroyed");
        // A test attaches one listener or none, so stopListening has to accept a null pointer.
        screens::stopListening(touchListener);
        screens::stopListening(keyListener);
    }
    // Claiming the touch is what makes onTouchEnded arrive.
    bool onTouchBegan(tern::Touch*, tern::Event*) override { return true; }
    void onTouchEnded(tern::Touch*, tern::Event*) override
    {
        // The handler may take this layer off the screen. The lines after it still write to
        // members, so the layer has to live until this function returns.
        if (onTap) onTap(this);
        // Still ours after taking itself off the screen.
        handled = true;
        log->push_back(handled ? "callback returned" : "");
    }
    void onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event*) override
    {
        log->push_back(screens::isBackKey(code) ? "back released" : "other released");
    }
    void onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) override { log->push_back("pressed"); }

    std::vector<std::string>* log = nullptr;
    std::function<void(ProbeLayer*)> onTap;
    tern::EventListenerTouchOneByOne* touchListener = nullptr;
    tern::EventListenerKeyboard* keyListener = nullptr;
    bool handled = false;
};

// These tests share the log, in which a probe layer notes its callbacks and its destruction, so
// the order of the two can be compared.
class ScreenSupportTest : public ScreenTest {
protected:
    std::vector<std::string> log; // outlives the layers, which go at the Director's purge
};

TEST_F(ScreenSupportTest, GoToSceneFadesThroughBlackForHalfASecond)
{
    tern::Scene* first = tern::Scene::create();
    screens::goToScene(first); // nothing runs yet: it starts directly
    frames(1);
    EXPECT_EQ(director->getRunningScene(), first);

    tern::Scene* next = tern::Scene::create();
    screens::goToScene(next);
    frames(2);
    // During the fade the running scene is the transition and not the target, so code that looks
    // for the new screen has to wait.
    ASSERT_NE(director->getRunningScene(), next);
    EXPECT_NE(dynamic_cast<tern::TransitionFade*>(director->getRunningScene()), nullptr);
    frames(25); // 0.42 s: still fading
    EXPECT_NE(director->getRunningScene(), next);
    // That makes 37 frames in all, about 0.62 s, which is past the half second of the fade.
    frames(10);
    EXPECT_EQ(director->getRunningScene(), next);
    // A null scene is ignored, and the current one keeps running.
    screens::goToScene(nullptr);
    frames(2);
    EXPECT_EQ(director->getRunningScene(), next);
}

TEST_F(ScreenSupportTest, LayoutIsInFractionsOfTheWindow)
{
    EXPECT_EQ(screens::at(0.5f, 0.25f), tern::Vec2(540, 180));
    // On the 1080 x 720 window this is (1069.2, 14.4).
    EXPECT_EQ(screens::at(0.99f, 0.02f), tern::Vec2(0.99f * 1080, 0.02f * 720));
}

TEST_F(ScreenSupportTest, ListenersReachTheLayerAndTheBackKeyActsOnRelease)
{
    tern::Scene* scene = tern::Scene::create();
    ProbeLayer* layer = ProbeLayer::make(&log);
    scene->addChild(layer);
    start(scene);
    // The listener is kept in the layer's field, from which the destructor takes it to stop it.
    layer->keyListener = screens::listenToKeys(layer);
    key(screens::kBackKey, true);
    key(screens::kBackKey, false);
    key(tern::EventKeyboard::KeyCode::KEY_RETURN, false);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "back released", "other released"}));

    screens::stopListening(layer->keyListener);
    // stopListening also clears the caller's pointer, so the second call from the destructor finds
    // nothing left to remove.
    EXPECT_EQ(layer->keyListener, nullptr);
    backKey();
    // Still the three entries from before: the back key no longer reaches the layer.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ScreenSupportTest, ClickPlaysTheClickSoundOnce)
{
    screens::playClick();
    // Comparing the whole list also rules out a second sound.
    EXPECT_EQ(sounds->effects, std::vector<std::string>{"audio/click.mp3"});
}

TEST_F(ScreenSupportTest, WebPagesOpenOnlyHttpAddressesFromTheSettings)
{
    struct Case {
        const char* value;
        bool opens;
    };
    // An address needs a lower-case http or https prefix at its very start, something after the
    // prefix, and no space or line break anywhere. Other schemes are refused, and so are an
    // upper-case prefix and a leading space.
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org/a?b=c&d=e", true},
        {"", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n; rm -rf ~", false},
        {"HTTPS://example.org/", false},
        {" https://example.org/", false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a page opened by an earlier one cannot be counted again.
        pagesOpened.clear();
        Settings::instance().set("web.test", c.value);
        EXPECT_EQ(screens::openWebPage("web.test"), c.opens) << c.value;
        EXPECT_EQ(pagesOpened.size(), c.opens ? 1u : 0u) << c.value;
        // The page must be opened with the address exactly as it was set.
        if (c.opens) EXPECT_EQ(pagesOpened[0], c.value);
    }
    // A key without a setting is refused just like an empty address.
    EXPECT_FALSE(screens::openWebPage("web.no_such_page"));
}

// An overlay that takes itself off the screen from inside its own touch
// callback must not be destroyed before that callback has returned.
TEST_F(ScreenSupportTest, LayerRemovingItselfFromItsTouchCallbackLivesUntilTheCallbackReturns)
{
    tern::Scene* scene = tern::Scene::create();
    start(scene);
    ProbeLayer* overlay = ProbeLayer::make(&log);
    scene->addChild(overlay, screens::kOverlayZ);
    overlay->touchListener = screens::listenToTouches(overlay, 5);
    // Removing the layer drops the scene's hold on it in the middle of the touch callback, which
    // is the case under test.
    overlay->onTap = [](ProbeLayer* self) { self->removeFromParent(); };
    frames(1); // only the scene holds it now
    tap(100, 100);
    // The order is the point: destruction logged first would mean that the callback had gone on in
    // a dead object.
    EXPECT_EQ(log, (std::vector<std::string>{"callback returned", "destroyed"}));
    frames(2);
    tap(100, 100); // its listener went with it
    // A listener left behind would call into the destroyed layer here or add a third entry.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ScreenSupportTest, OverlayClosedByItsOwnButtonLivesUntilTheCallbackReturns)
{
    tern::Scene* scene = tern::Scene::create();
    start(scene);
    ProbeLayer* overlay = ProbeLayer::make(&log);
    scene->addChild(overlay, screens::kOverlayZ);
    // The button is a child of the overlay it closes, so removing the overlay could destroy the
    // button and the running callback with it. keepingAlive holds the overlay until the callback
    // has returned, and the two lines after removeOverlay rely on that.
    auto* close = ZoomButton::create("effectOnNormal.png", "", screens::keepingAlive(overlay, [overlay](tern::Ref*) {
                                         screens::removeOverlay(overlay);
                                         overlay->handled = true;
                                         overlay->log->push_back("callback returned");
                                     }));
    overlay->addChild(screens::menuWith(close, screens::at(0.5f, 0.5f)));
    // This frame lets the pool drop its hold from creation, so that the scene alone keeps the
    // overlay when the tap comes.
    frames(1);
    tap(540, 360);
    frames(1); // the pool lets go at the end of the frame
    // One entry of each kind shows that the extra hold is also given up again, and the overlay
    // does not leak.
    EXPECT_EQ(log, (std::vector<std::string>{"callback returned", "destroyed"}));
}

} // namespace
