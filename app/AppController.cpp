#include "app/AppController.h"

#include <cstdio>
#include <memory>

#include <SDL2/SDL.h>

#include "app/AlertPanel.h"
#include "app/AppDelegate.h"
#include "app/TourProfile.h"
#include "app/ads/ADManager.h"
#include "app/ads/AdWrappers.h"
#include "app/backend/ParseBackend.h"
#include "app/bridge/CommandBridge.h"
#include "app/settings/Settings.h"
#include "game/gameplay/GameSound.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/base/Director.h"
#include "tern/platform/Application.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"
#include "tern/platform/linux/GLViewImpl.h"

namespace AppController {
namespace {

bool s_away = false;

int watchWindowFocus(void*, SDL_Event* event)
{
    if (event->type != SDL_WINDOWEVENT) return 0;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        windowAway(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        windowAway(false);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

void windowAway(bool away)
{
    if (away == s_away) return;
    s_away = away;
    auto* director = tern::Director::getInstance();
    tern::Application* app = tern::Application::getInstance();
    if (away) {
        director->pause(); // resigning active
        // A phone suspends an application in the background, its sounds with
        // it; a desktop program runs on, so its effects (the engine's loop)
        // are held here.
        GameSound::pauseAllEffects();
        if (app) app->applicationDidEnterBackground();
    } else {
        if (app) app->applicationWillEnterForeground();
        GameSound::resumeAllEffects();
        director->resume(); // active again
    }
}

void connectGameSound()
{
    GameSound::Backend backend;
    backend.preloadEffect = [](const char* path) { TernSound::SimpleAudioEngine::getInstance()->preloadEffect(path); };
    backend.preloadBackgroundMusic = [](const char* path) {
        TernSound::SimpleAudioEngine::getInstance()->preloadBackgroundMusic(path);
    };
    backend.playEffect = [](const char* path) { TernSound::SimpleAudioEngine::getInstance()->playEffect(path); };
    backend.playBackgroundMusic = [](const char* path, bool loop) {
        TernSound::SimpleAudioEngine::getInstance()->playBackgroundMusic(path, loop);
    };
    backend.setEffectsVolume = [](float volume) {
        TernSound::SimpleAudioEngine::getInstance()->setEffectsVolume(volume);
    };
    backend.setBackgroundMusicVolume = [](float volume) {
        TernSound::SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(volume);
    };
    backend.getBackgroundMusicVolume = [] {
        return TernSound::SimpleAudioEngine::getInstance()->getBackgroundMusicVolume();
    };
    backend.playEffectWith = [](const char* path, bool loop, float pitch, float gain) {
        return TernSound::SimpleAudioEngine::getInstance()->playEffect(path, loop, pitch, 0.0f, gain);
    };
    backend.stopEffect = [](unsigned id) { TernSound::SimpleAudioEngine::getInstance()->stopEffect(id); };
    backend.getEffectsVolume = [] { return TernSound::SimpleAudioEngine::getInstance()->getEffectsVolume(); };
    backend.pauseAllEffects = [] { TernSound::SimpleAudioEngine::getInstance()->pauseAllEffects(); };
    backend.resumeAllEffects = [] { TernSound::SimpleAudioEngine::getInstance()->resumeAllEffects(); };
    GameSound::setBackend(backend);
}

int launch(AppDelegate& app, const Options& options)
{
    // The settings (backend address and keys, ad identifiers, web pages) come
    // first: the backend, the ads and the first screens read them.
    if (!Settings::instance().loadDefaultFiles()) std::printf("no settings.json in the resources: built-in defaults\n");
    installCommandBridge();
    app.initGLContextAttrs();
    const tern::Rect frame(0, 0, float(options.width), float(options.height));
    tern::GLViewImpl* view = options.headless ? tern::GLViewImpl::createHeadless("tern", options.width, options.height)
                                              : tern::GLViewImpl::createWithRect("tern", frame);
    if (!view) {
        std::printf("no OpenGL ES 2.0 surface could be made\n");
        return 1;
    }
    // One touch at a time, as the game was made for.
    view->setMultipleTouchEnabled(false);
    std::printf("%s\n", view->isHeadless() ? "no display: rendering headless" : "window open");
    // The headless tour plays as a new player, never on the player's own files.
    const bool tour = view->isHeadless() || options.runInWindow;
    std::unique_ptr<TourProfile> tourProfile;
    if (tour) {
        tourProfile = std::make_unique<TourProfile>();
        if (tourProfile->folder().empty()) {
            std::printf("the tour needs a folder of its own for its progress and none could be made\n");
            view->end();
            return 1;
        }
    }
    tern::Director::getInstance()->setOpenGLView(view);

    connectGameSound();
    ADManager::setWrapperFactory(makeAdWrapper);
    setAlertPresenter(AlertPanel::present);
    // Offline (the bridge's own answers) when no server is configured.
    std::unique_ptr<ParseBackend> backend = ParseBackend::fromSettings();
    setBackendClient(backend.get());
    platformCommand(PlatformCode::INIT_BACKEND);

    int status = 0;
    if (tour) {
        app.applicationDidFinishLaunching();
        // The first frame puts the first scene on the screen (the run sees it running).
        tern::Director::getInstance()->mainLoop(1.0f / 60);
        if (options.headlessRun) status = options.headlessRun();
        // Nothing closes a headless view: end the Director as a closed window does,
        // but come back here for the run's status.
        AlertPanel::dismissAll();
        tern::Director::setExitHandler([](int) {});
        tern::Director::getInstance()->end();
        tern::Director::getInstance()->mainLoop();
        tern::Director::setExitHandler(nullptr);
    } else {
        SDL_AddEventWatch(watchWindowFocus, nullptr);
        status = app.run();
        SDL_DelEventWatch(watchWindowFocus, nullptr);
    }

    shutDown();
    return status;
}

void shutDown()
{
    s_away = false;
    AlertPanel::dismissAll();
    setBackendClient(nullptr);
    setPlatformCalls({});
    tern::directorBridge().mainLoop = nullptr;
    tern::DirectorCaller::destroy();
    // Last, with nothing left to ask for a sound: the music's streaming thread
    // stops, then the sources, the contexts and the device close. OpenAL's own
    // clean-up at exit must find no device open and no thread mixing.
    TernSound::SimpleAudioEngine::end();
}

} // namespace AppController
