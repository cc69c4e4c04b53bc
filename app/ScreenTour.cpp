#include "app/ScreenTour.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/ads/AdOverlay.h"
#include "app/ads/HouseAds.h"
#include "app/demo/Screenshot.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScriptedDriver.h"
#include "gameplay/SneakyButton.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelPlans.h"
#include "screens/ChooseSteerLayer.h"
#include "screens/PurchaseLayer.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "screens/chapterLayer.h"
#include "screens/levelLayer.h"
#include "screens/mainMenuLayer.h"
#include "screens/splashLayer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/base/Director.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/platform/GLView.h"
#include "tern/platform/linux/GLViewImpl.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Touch ids of the tour: far from the platform's and the scripted driver's.
constexpr intptr_t kTourTouchId = 0x70000;

class Tour {
public:
    explicit Tour(std::string dir) : _dir(std::move(dir))
    {
        if (!_dir.empty() && _dir.back() != '/') _dir += '/';
        _director = tern::Director::getInstance();
        // Pictures are read after drawing and before the buffers swap.
        _afterDraw = _director->getEventDispatcher()->addCustomEventListener(tern::Director::EVENT_AFTER_DRAW,
                                                                             [this](tern::EventCustom*) { capture(); });
        _afterDraw->retain();
    }
    ~Tour()
    {
        _director->getEventDispatcher()->removeEventListener(_afterDraw);
        _afterDraw->release();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            _director->mainLoop(kFrame);
    }

    // Runs frames until the screen's layer runs (the fade over), at most 10 s.
    template <class Layer> Layer* waitFor(const char* name)
    {
        for (int i = 0; i < 600; ++i) {
            if (Layer* layer = find<Layer>()) return layer;
            closeFullScreenAd();
            frames(1);
        }
        std::printf("tour: the %s did not come\n", name);
        return nullptr;
    }

    template <class Layer> Layer* find() const
    {
        tern::Scene* scene = _director->getRunningScene();
        if (!scene || scene->isTransitionScene()) return nullptr;
        for (tern::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<Layer*>(child)) return layer;
        return nullptr;
    }

    // Resizes the window (no view of this platform: nothing) and lets the
    // screen follow, then sets the window back after shooting.
    void shootResized(const std::string& name, int width, int height)
    {
        auto* view = dynamic_cast<tern::GLViewImpl*>(_director->getOpenGLView());
        if (!view || width <= 0 || height <= 0) return;
        const tern::Size before = view->getFrameSize();
        view->setWindowSize(width, height);
        frames(10);
        shoot(name);
        view->setWindowSize(int(before.width), int(before.height));
        frames(10);
    }

    void shoot(const std::string& name)
    {
        _pending = _dir + name + ".png";
        frames(1);
    }

    // Presses and releases at the centre of a node, through the GL view as a finger would.
    void tap(tern::Node* node)
    {
        const tern::Size size = node->getContentSize();
        hold(node->convertToWorldSpace(tern::Vec2(size.width / 2, size.height / 2)));
        release();
    }
    // A full-screen ad over the game (an interstitial between screens): tapped
    // away with its close button, as a player would.
    bool adShowing() const
    {
        const auto& presented = houseads::Service::instance().presented;
        return presented && presented->isPresented();
    }
    void closeFullScreenAd()
    {
        auto* overlay = dynamic_cast<AdOverlay*>(_director->getNotificationNode());
        if (!overlay || !adShowing()) return;
        const tern::Rect button = overlay->closeButtonRect();
        hold(button.origin + tern::Vec2(button.size.width / 2, button.size.height / 2));
        release();
    }

    // Presses and releases the back key.
    void backKey()
    {
        for (bool pressed : {true, false}) {
            tern::EventKeyboard event(screens::kBackKey, pressed);
            _director->getEventDispatcher()->dispatchEvent(&event);
        }
    }
    void hold(const tern::Vec2& glPoint)
    {
        release();
        _heldAt = framePoint(glPoint);
        intptr_t id = kTourTouchId + ++_touch;
        float x = _heldAt.x, y = _heldAt.y;
        _director->getOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
        _holding = true;
    }
    void release()
    {
        if (!_holding) return;
        intptr_t id = kTourTouchId + _touch;
        float x = _heldAt.x, y = _heldAt.y;
        _director->getOpenGLView()->handleTouchesEnd(1, &id, &x, &y);
        _holding = false;
    }

private:
    tern::Vec2 framePoint(const tern::Vec2& gl) const
    {
        tern::GLView* view = _director->getOpenGLView();
        const tern::Rect& port = view->getViewPortRect();
        const float x = gl.x * view->getScaleX() + port.origin.x;
        const float y = gl.y * view->getScaleY() + port.origin.y;
        return tern::Vec2(x, view->getFrameSize().height - y);
    }

    void capture()
    {
        if (_pending.empty()) return;
        const tern::Size frame = _director->getOpenGLView()->getFrameSize();
        if (demo::saveScreenshot(_pending, int(frame.width), int(frame.height)))
            std::printf("tour: saved %s\n", _pending.c_str());
        else
            std::printf("tour: could not write %s\n", _pending.c_str());
        _pending.clear();
    }

    std::string _dir;
    std::string _pending;
    tern::Director* _director = nullptr;
    tern::EventListenerCustom* _afterDraw = nullptr;
    tern::Vec2 _heldAt;
    bool _holding = false;
    long _touch = 0;
};

} // namespace

int runScreenTour(const std::string& screenshotDir, bool challenge, int resizeWidth, int resizeHeight)
{
    tern::Director* director = tern::Director::getInstance();
    if (!director->getOpenGLView()) {
        std::printf("tour: no GL view\n");
        return 2;
    }
    if (!director->getRunningScene()) director->runWithScene(splashLayer::createScene());

    Tour tour(screenshotDir);
    tour.frames(2);
    if (!tour.find<splashLayer>()) {
        std::printf("tour: the splash is not running\n");
        return 2;
    }
    tour.frames(30);
    tour.shoot("01_splash");

    mainMenuLayer* menu = tour.waitFor<mainMenuLayer>("main menu");
    if (!menu) return 2;
    tour.frames(30);
    tour.shoot("02_main_menu");
    tour.shootResized("02b_main_menu_resized", resizeWidth, resizeHeight);
    tour.tap(challenge ? menu->getChallengeItem() : menu->getSingleItem());

    chapterLayer* chapters = tour.waitFor<chapterLayer>("chapter selection");
    if (!chapters || chapters->getBoards().empty()) return 2;
    tour.frames(10);
    tour.shoot("03_chapters");
    tour.tap(chapters->getBoards()[0]);

    levelLayer* levels = tour.waitFor<levelLayer>("level selection");
    if (!levels || levels->getBoards().empty()) return 2;
    tour.frames(10);
    tour.shoot("04_levels");
    tour.tap(levels->getBoards()[0]);

    ChooseSteerLayer* steering = tour.waitFor<ChooseSteerLayer>("steering choice");
    if (!steering) return 2;
    tour.frames(10);
    tour.shoot("05_steering");
    tour.tap(steering->getTouchButton());

    mainSceneLayer* level = tour.waitFor<mainSceneLayer>("level");
    if (!level || !level->getHud() || !level->getHud()->accelerateButton) {
        std::printf("tour: the level has no on-screen pedals\n");
        return 2;
    }
    tour.frames(30); // long enough for the exhaust to show
    tour.shoot("06_level");
    tour.shootResized("06b_level_resized", resizeWidth, resizeHeight);

    // Pause and resume, as the pause button and the back key do.
    mainSceneHud* pausedHud = level->getHud();
    if (!pausedHud->pauseButton || pausedHud->pauseButton->getChildren().empty()) return 2;
    tour.tap(pausedHud->pauseButton->getChildren().at(0));
    tour.frames(20);
    if (!pausedHud->pauseLayer) {
        std::printf("tour: the pause screen did not come\n");
        return 2;
    }
    tour.shoot("07_pause");
    tour.backKey();
    tour.frames(5);

    // The recorded plan was made for a level driven from its third frame; the
    // fade has let this one stand for half a second, so start it again at once.
    std::srand(1);
    tern::Scene* fresh = mainSceneLayer::createScene();
    if (!fresh) return 2;
    director->replaceScene(fresh);
    tour.frames(3);
    level = tour.find<mainSceneLayer>();
    if (!level || !level->getHud() || !level->getHud()->accelerateButton) return 2;

    // The level's kept plan, driven through the HUD's buttons as a player's
    // hands would. It steers the truck in the air by what it sees, so it
    // finishes wherever the truck starts (a quarter of the window's width in).
    ScriptedDriver driver(levels::levelPlan(1));
    GameManager* game = GameManager::getInstance();
    const bool ended = driver.run(level, 60 * 200).ended;
    tour.release();
    // A challenge run that beat the ghost is uploaded from the result screen.
    if (challenge && ended && game->result != 1) {
        for (int i = 0; i < 600 && level->getReplaySaveStatus() == 0; ++i)
            tour.frames(1);
        std::printf("tour: upload status %d\n", level->getReplaySaveStatus());
    }
    // The result screen's buttons rise for about a second; an interstitial
    // shown over it is tapped away first, as a player would.
    for (int i = 0, clear = 0; clear < 90 && i < 600; ++i) {
        clear = tour.adShowing() ? 0 : clear + 1;
        tour.closeFullScreenAd();
        tour.frames(1);
    }
    tour.shoot("08_result");

    const bool passed = ended && game->result != 1;
    const int stars = passed ? game->getStars(game->runTime, game->level) : 0;
    if (passed)
        std::printf("tour: level %d passed, time value %d (%.1f s), stars %d, coins %d\n", game->level,
                    level->getTimeValue(), level->getTimeValue() / 10.0, stars, game->runCoins);
    else
        std::printf("tour: level %d failed (reason %d), time value %d (%.1f s), coins %d\n", game->level,
                    game->failReason, level->getTimeValue(), level->getTimeValue() / 10.0, game->runCoins);

    // Last, the garage.
    screens::goToScene(PurchaseLayer::createScene());
    if (!tour.waitFor<PurchaseLayer>("garage")) return 2;
    tour.frames(20);
    tour.shoot("09_garage");
    return passed ? 0 : 1;
}
