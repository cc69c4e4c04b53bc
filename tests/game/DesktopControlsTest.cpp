// The keyboard and game controllers drive a level through the Linux view's
// SDL event entry: keys and controller buttons hold the on-screen buttons or
// the screen halves as fingers would, Left and Right tilt the device in tilt
// steering, and a pause never leaves a pedal held. The window test runs where
// a display exists, by hand:
//     xvfb-run -a build/dev/tests/tern_game_tests --gtest_filter='DesktopControls*'
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/ScriptedDriver.h"
#include "gameplay/SneakyButton.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "support/GLTestContext.h"
#include "tern/platform/linux/EGLHeadlessContext.h"
#include "support/LevelSceneFixture.h"
#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Scheduler.h"
#include "tern/platform/linux/DesktopControls.h"
#include "tern/platform/linux/GLViewImpl.h"
#include "tern/renderer/GLStateCache.h"

using tern::DesktopControls;

namespace levelscene {
namespace {

SDL_Event keyEvent(SDL_Scancode code, SDL_Keycode sym, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
}

struct Key {
    SDL_Scancode code;
    SDL_Keycode sym;
};
constexpr Key kUp{SDL_SCANCODE_UP, SDLK_UP}, kDown{SDL_SCANCODE_DOWN, SDLK_DOWN}, kLeft{SDL_SCANCODE_LEFT, SDLK_LEFT},
    kRight{SDL_SCANCODE_RIGHT, SDLK_RIGHT}, kW{SDL_SCANCODE_W, SDLK_w}, kD{SDL_SCANCODE_D, SDLK_d},
    kEscape{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE};

bool displayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Level scenes whose SDL events enter through a Linux view: a headless one
// (its own pbuffer, never drawn into) unless a test makes a window.
class DesktopControlsTest : public LevelSceneTest {
protected:
    void SetUp() override
    {
        // The entry first: a view's creation re-applies the Director's projection.
        entry = tern::GLViewImpl::createHeadless("events", 64, 64);
        ASSERT_NE(entry, nullptr);
        entry->retain();
        tern::PoolManager::getInstance()->getCurrentPool()->clear();
        restoreContext();
        LevelSceneTest::SetUp();
        // The on-screen buttons' pictures come from the game's art.
        const char* resources = std::getenv("TERN_RESOURCES");
        auto* files = tern::FileUtils::getInstance();
        std::vector<std::string> paths = files->getOriginalSearchPaths();
        paths.push_back(std::string(resources ? resources : "resources") + "/ipad");
        files->setSearchPaths(paths);
    }
    void TearDown() override
    {
        DesktopControls::getInstance()->releaseAll();
        LevelSceneTest::TearDown();
        if (entry) entry->release();
        restoreContext();
    }
    // The tests' own context draws the level again.
    static void restoreContext()
    {
        tern::test::glContext().makeCurrent();
        tern::GL::invalidateStateCache();
    }

    // Rolling ground of three boxes.
    ScriptedLevel* makeLevel(int steeringMode)
    {
        GameManager::getInstance()->steeringMode = steeringMode;
        tern::Scene* scene = makeScene([](mainSceneLayer* l) {
            for (int k = 0; k < 3; ++k) {
                const tern::Vec2 pts[] = {{-15, 0}, {-8, 0.3f}, {0, 0}, {8, -0.3f}, {15, 0}};
                l->addTerrainSegment(pts, 5, kBox);
            }
        });
        return scene ? levelOf(scene) : nullptr;
    }

    void send(const SDL_Event& event) { entry->handleEvent(event); }
    void press(Key key) { send(keyEvent(key.code, key.sym, true)); }
    void release(Key key) { send(keyEvent(key.code, key.sym, false)); }
    void tap(Key key) { press(key), release(key); }

    static float spin(ScriptedLevel* level) { return level->getTruck()->body->GetAngularVelocity(); }
    static float speed(ScriptedLevel* level) { return level->getTruck()->body->GetLinearVelocity().x; }

    tern::GLViewImpl* entry = nullptr;
};

TEST_F(DesktopControlsTest, ArrowKeysPressTheButtonsAndAccelerateAndRotateWorkTogether)
{
    ScriptedLevel* level = makeLevel(1);
    ASSERT_NE(level, nullptr);
    mainSceneHud* hud = level->getHud();
    ASSERT_NE(hud->accelerateButton, nullptr);
    frames(60); // settle on the ground

    press(kUp);
    press(kLeft);
    EXPECT_TRUE(hud->accelerateButton->isActive());
    EXPECT_TRUE(hud->clockwiseButton->isActive());
    frames(40);
    EXPECT_TRUE(level->isAcceleratePressed());
    EXPECT_TRUE(level->isRunStarted());
    EXPECT_GT(speed(level), 1.0f); // it drives...
    EXPECT_GT(spin(level), 0.5f);  // ...while the nose goes up
    EXPECT_GT(level->getRotateFactor(), 1.0f);
    // The pressed look: the skin shows the press picture.
    auto* skin = static_cast<SneakyButtonSkinnedBase*>(hud->accelerateButton->getParent());
    EXPECT_TRUE(skin->getPressSprite()->isVisible());
    EXPECT_FALSE(skin->getDefaultSprite()->isVisible());

    // Right turns the other way; both rotations together cancel.
    release(kLeft);
    press(kD);
    frames(2);
    EXPECT_TRUE(hud->counterclockwiseButton->isActive());
    EXPECT_LE(level->getRotateFactor(), -1.0f);
    press(kLeft);
    frames(1);
    EXPECT_EQ(level->getRotateFactor(), 0.0f);

    // Both pedals mean none.
    press(kDown);
    frames(1);
    EXPECT_FALSE(level->isAcceleratePressed());
    EXPECT_FALSE(level->isBrakePressed());

    // Letting go of every key lets go of every button and pedal.
    release(kUp), release(kDown), release(kLeft), release(kD);
    frames(1);
    EXPECT_FALSE(hud->accelerateButton->isActive());
    EXPECT_FALSE(hud->brakeButton->isActive());
    EXPECT_FALSE(hud->clockwiseButton->isActive());
    EXPECT_FALSE(hud->counterclockwiseButton->isActive());
    EXPECT_FALSE(level->isAcceleratePressed());
    EXPECT_FALSE(level->isBrakePressed());
    EXPECT_EQ(level->getRotateFactor(), 0.0f);
    frames(1);
    EXPECT_TRUE(skin->getDefaultSprite()->isVisible());
}

TEST_F(DesktopControlsTest, TwoKeysForOneButtonHoldItUntilBothAreUp)
{
    ScriptedLevel* level = makeLevel(1);
    ASSERT_NE(level, nullptr);
    press(kUp);
    press(kW);
    release(kUp);
    frames(1);
    EXPECT_TRUE(level->isAcceleratePressed());
    release(kW);
    frames(1);
    EXPECT_FALSE(level->isAcceleratePressed());
}

TEST_F(DesktopControlsTest, TiltKeysSpinTheTruckInTiltSteering)
{
    ScriptedLevel* level = makeLevel(0);
    ASSERT_NE(level, nullptr);
    DesktopControls* controls = DesktopControls::getInstance();
    frames(60);

    // Up holds the right half of the screen: the accelerator.
    press(kUp);
    EXPECT_TRUE(level->isAcceleratePressed());
    ASSERT_NE(level->getTouches()[0].touch, nullptr);
    EXPECT_EQ(level->getTouches()[0].side, 2);
    frames(30);
    EXPECT_GT(speed(level), 1.0f);

    // Right tilts the device to the right, ramping: the nose goes down.
    press(kRight);
    frames(6);
    const float partTilt = controls->getTilt();
    EXPECT_GT(partTilt, 0.0f);
    EXPECT_LT(partTilt, DesktopControls::kFullTilt);
    frames(30);
    EXPECT_EQ(controls->getTilt(), DesktopControls::kFullTilt);
    EXPECT_LT(spin(level), -0.3f);
    EXPECT_TRUE(level->isAcceleratePressed()); // still driving

    // Released, it is level at once; Left tilts the other way.
    release(kRight);
    frames(1);
    EXPECT_EQ(controls->getTilt(), 0.0f);
    press(kLeft);
    frames(30);
    EXPECT_EQ(controls->getTilt(), -DesktopControls::kFullTilt);
    EXPECT_GT(spin(level), 0.3f);
    // Reversed from a full tilt, it passes level at once and ramps the other way.
    release(kLeft);
    press(kRight);
    frames(1);
    EXPECT_GT(controls->getTilt(), 0.0f);
    EXPECT_LT(controls->getTilt(), DesktopControls::kFullTilt);
    release(kRight);

    // Down is the brake on the left half; letting go of both clears the pedals.
    press(kDown);
    EXPECT_TRUE(level->isAcceleratePressed()); // the oldest finger rules
    release(kUp);
    EXPECT_TRUE(level->isBrakePressed());
    release(kDown);
    EXPECT_FALSE(level->isBrakePressed());
    EXPECT_FALSE(level->isAcceleratePressed());
    EXPECT_EQ(level->getTouches()[0].touch, nullptr);
}

TEST_F(DesktopControlsTest, APauseInTheMiddleOfAHeldKeyLeavesNoPedalHeld)
{
    for (int steering : {0, 1}) {
        SCOPED_TRACE(steering ? "buttons" : "tilt");
        ScriptedLevel* level = makeLevel(steering);
        ASSERT_NE(level, nullptr);
        GameManager* game = GameManager::getInstance();
        press(kUp);
        frames(5);
        ASSERT_TRUE(level->isAcceleratePressed());

        // Escape is the back key: it pauses, and the finger is lifted.
        tap(kEscape);
        ASSERT_TRUE(game->paused);
        frames(2);
        if (steering == 0) {
            EXPECT_FALSE(level->isAcceleratePressed());
            EXPECT_EQ(level->getTouches()[0].touch, nullptr);
        } else {
            EXPECT_FALSE(level->getHud()->accelerateButton->isActive()); // read again on the resume
        }
        // The key goes up during the pause: nothing is held after the resume.
        release(kUp);
        tap(kEscape);
        ASSERT_FALSE(game->paused);
        frames(3);
        EXPECT_FALSE(level->isAcceleratePressed());
        EXPECT_FALSE(level->getHud()->accelerateButton && level->getHud()->accelerateButton->isActive());

        // A key held through the pause and the resume drives again, and its release stops.
        press(kUp);
        tap(kEscape);
        frames(2);
        tap(kEscape);
        frames(2);
        EXPECT_TRUE(level->isAcceleratePressed());
        release(kUp);
        frames(1);
        EXPECT_FALSE(level->isAcceleratePressed());
    }
}

TEST_F(DesktopControlsTest, AGameControllerDrivesTurnsAndGoesBack)
{
    ScriptedLevel* level = makeLevel(1);
    ASSERT_NE(level, nullptr);
    mainSceneHud* hud = level->getHud();
    // SIGTERM stays a signal for the test runner; the pad counts without a focused window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "tern test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    // The pad's news (its arrival first) enter as the window's would.
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            send(e);
    };
    pump();
    // A trigger pressed this far (0..1): the pad's axis spans the whole
    // range, which the controller mapping turns into the trigger's 0..32767.
    auto trigger = [&](SDL_GameControllerAxis axis, float fraction) {
        SDL_JoystickSetVirtualAxis(pad, axis, Sint16(fraction * 65535.0f - 32768.0f));
    };
    trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    pump();

    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    pump();
    frames(2);
    EXPECT_TRUE(hud->accelerateButton->isActive());
    EXPECT_TRUE(hud->clockwiseButton->isActive());
    EXPECT_TRUE(level->isAcceleratePressed());
    EXPECT_GE(level->getRotateFactor(), 1.0f);

    // A trigger let go half way still holds; past the release point it lets go.
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.4f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    pump();
    frames(1);
    EXPECT_TRUE(level->isAcceleratePressed());
    EXPECT_EQ(level->getRotateFactor(), 0.0f);
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.1f);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    pump();
    frames(1);
    EXPECT_TRUE(level->isBrakePressed());
    EXPECT_TRUE(hud->counterclockwiseButton->isActive());

    // B is the back key (on its release): the pause.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
    pump();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 0);
    pump();
    EXPECT_TRUE(GameManager::getInstance()->paused);
    tap(kEscape);

    // A pad that goes away lets go of what it held.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    pump();
    frames(1);
    EXPECT_FALSE(level->isBrakePressed());
    EXPECT_FALSE(hud->counterclockwiseButton->isActive());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A run of level 1 played with the Up and Down keys.
struct KeyRun {
    bool passed = false;
    int frames = 0;
    int timeValue = 0;
};

class DesktopLevelOneTest : public DesktopControlsTest {
protected:
    // Presses and releases Up and Down as the plan's pedals change (the
    // scenery drawn as in the driver's tests, so that the plan fits).
    KeyRun playByKeys(int steering, const std::vector<PedalStep>& steps)
    {
        KeyRun run;
        GameManager* game = GameManager::getInstance();
        game->steeringMode = steering;
        game->level = 1;
        std::srand(1);
        tern::Scene* scene =
            makeScene([](mainSceneLayer* l) { dataTerrain(1, l); }, [](mainSceneLayer* l) { dataModules(1, l); });
        if (!scene) return run;
        ScriptedLevel* level = levelOf(scene);
        const ScriptedDriver plan(steps);
        Pedal held = Pedal::NONE;
        for (; run.frames < 60 * 100 && !level->isRunOver(); ++run.frames) {
            const Pedal want = plan.pedalAt(run.frames);
            if (want != held) {
                if (held != Pedal::NONE) release(held == Pedal::ACCELERATE ? kUp : kDown);
                if (want != Pedal::NONE) press(want == Pedal::ACCELERATE ? kUp : kDown);
                held = want;
            }
            director->getScheduler()->update(1.0f / 60.0f);
            tern::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        if (held != Pedal::NONE) release(held == Pedal::ACCELERATE ? kUp : kDown);
        run.passed = level->isRunOver() && game->result == 0;
        run.timeValue = level->getTimeValue();
        return run;
    }
};

// Level 1 to the finish with the keyboard alone, in both steering modes.
TEST_F(DesktopLevelOneTest, ToTheFinishWithTheKeyboardAlone)
{
    const KeyRun tilt = playByKeys(0, levelOnePlan());
    EXPECT_TRUE(tilt.passed) << "tilt steering, frame " << tilt.frames;
    const KeyRun buttons = playByKeys(1, levelOnePlan());
    EXPECT_TRUE(buttons.passed) << "button steering, frame " << buttons.frames;
    std::printf("level 1 by keyboard: time value %d in tilt steering, %d in button steering\n", tilt.timeValue,
                buttons.timeValue);
}

// The real window's event queue: keys pushed into SDL come out of the view's
// own event pump.
TEST_F(DesktopControlsTest, KeysThroughAWindowsEventPump)
{
    if (!displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    tern::GLViewImpl* window = tern::GLViewImpl::createWithRect("desktop controls", tern::Rect(0, 0, 320, 200));
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->isHeadless());
    window->retain();
    restoreContext();
    director->setProjection(director->getProjection()); // the window's creation set it for its own size
    ScriptedLevel* level = makeLevel(1);
    ASSERT_NE(level, nullptr);
    window->pollInputEvents(); // the window's own news first (shown, focus)
    auto pushAndPoll = [&](Key key, bool down) {
        SDL_Event e = keyEvent(key.code, key.sym, down);
        e.key.windowID = 0;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        window->pollInputEvents();
    };
    pushAndPoll(kUp, true);
    pushAndPoll(kRight, true);
    frames(30);
    EXPECT_TRUE(level->isAcceleratePressed());
    EXPECT_LT(level->getRotateFactor(), -1.0f);
    pushAndPoll(kUp, false);
    pushAndPoll(kRight, false);
    frames(1);
    EXPECT_FALSE(level->isAcceleratePressed());
    EXPECT_EQ(level->getRotateFactor(), 0.0f);
    window->release();
    restoreContext();
}

} // namespace
} // namespace levelscene
