// Director: the singleton, its owned services, the frame, scene switching,
// pausing and ending. Projection and matrix stacks: DirectorMatrixStack.cpp.
#include "tern/base/Director.h"

#include <cmath>
#include <cstdlib>

#include "tern/2d/AnimationCache.h"
#include "tern/2d/Camera.h"
#include "tern/2d/DrawPrimitives.h"
#include "tern/2d/Scene.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/actions/ActionManager.h"
#include "tern/base/AsyncTaskPool.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Console.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/ObjectFactory.h"
#include "tern/base/Scheduler.h"
#include "tern/base/ScriptEngineManager.h"
#include "tern/platform/Application.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/GLView.h"
#include "tern/renderer/GLProgramCache.h"
#include "tern/text/FontAtlasCache.h"
#include "tern/text/FontFNT.h"
#include "tern/text/FontFreeType.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/RenderState.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"

namespace tern {

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* Director::EVENT_RESET = "director_reset";
const char* Director::EVENT_BEFORE_DRAW = "director_before_draw";
const char* Director::EVENT_BEFORE_SET_NEXT_SCENE = "director_before_set_next_scene";
const char* Director::EVENT_AFTER_SET_NEXT_SCENE = "director_after_set_next_scene";

namespace {

Director* s_sharedDirector = nullptr;

Director::ExitHandler& exitHandler()
{
    static Director::ExitHandler handler;
    return handler;
}

// Ends the process with the status through the platform layer: GLView::end
// (already run by the purge) stopped the frame driver, so the application's
// run loop returns and main leaves with its status, shutting the window, GL
// and sound down in order. Without an application object (no run loop to
// return from) the process exits here.
void defaultExit(int status)
{
    if (Application::getInstance()) return;
    std::exit(status);
}

// The platform layer reaches the Director through these hooks.
void connectBridge(Director* director)
{
    DirectorBridge& bridge = directorBridge();
    bridge.mainLoop = [director](float dt) { director->mainLoop(dt); };
    bridge.redrawIfValid = [director]() {
        if (director->isValid()) director->drawScene();
    };
    bridge.end = [director]() { director->end(); };
    bridge.dispatchEvent = [director](Event* event) {
        if (EventDispatcher* dispatcher = director->getEventDispatcher()) dispatcher->dispatchEvent(event);
    };
    bridge.getEventDispatcher = [director]() { return director->getEventDispatcher(); };
    bridge.designResolutionChanged = [director]() {
        if (GLView* view = director->getOpenGLView()) {
            director->setWinSize(view->getDesignResolutionSize());
            director->setStatsLabelsStale();
            director->setProjection(director->getProjection());
        }
    };
    bridge.setDefaultViewport = [](const Rect& vp) {
        Camera::setDefaultViewport(experimental::Viewport(vp.origin.x, vp.origin.y, vp.size.width, vp.size.height));
    };
    bridge.resetMatrixStack = [director]() { director->resetMatrixStack(); };
    bridge.getModelViewMatrix = [director]() -> const Mat4& {
        return director->getMatrix(Director::MatrixStackType::MODELVIEW);
    };
    bridge.getProjectionMatrix = [director](size_t index) -> const Mat4& {
        return director->getProjectionMatrix(index);
    };
    bridge.getProjectionMatrixStackSize = [director]() { return director->getProjectionMatrixStackSize(); };
    bridge.getTotalFrames = [director]() { return director->getTotalFrames(); };
    bridge.getAnimationInterval = [director]() { return director->getAnimationInterval(); };
}

void disconnectBridge() { directorBridge() = DirectorBridge(); }

} // namespace

Director* Director::getInstance()
{
    if (!s_sharedDirector) {
        s_sharedDirector = new (std::nothrow) Director();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

void Director::setExitHandler(ExitHandler handler) { exitHandler() = std::move(handler); }

Director::Director() = default;

bool Director::init()
{
    // 1. Settings (nothing loads a configuration file, so the defaults apply).
    Configuration* conf = Configuration::getInstance();
    double fps = conf->getValue("tern.fps", Value(60)).asDouble();
    _oldAnimationInterval = _animationInterval = static_cast<float>(1.0 / fps);
    _displayStats = conf->getValue("tern.display_fps", Value(false)).asBool();
    std::string projection = conf->getValue("tern.gl.projection", Value("3d")).asString();
    if (projection == "3d")
        _projection = Projection::_3D;
    else if (projection == "2d")
        _projection = Projection::_2D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;
    std::string pngFormat = conf->getValue("tern.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pngFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pngFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("tern.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());

    // 2. Scene stack and timing.
    _scenesStack.reserve(15);
    _lastUpdate = std::chrono::steady_clock::now();

    // 3. Console (it never listens: its commands run only when called), scheduler, action manager.
    _console = new (std::nothrow) Console();
    Console::setLogConsole(_console);
    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    // Work finished on the task pool's threads comes back through this scheduler.
    AsyncTaskPool::setScheduler(_scheduler);

    // 4. Event dispatcher and the nine custom events.
    _eventDispatcher = new (std::nothrow) EventDispatcher();
    _beforeSetNextScene = new (std::nothrow) EventCustom(EVENT_BEFORE_SET_NEXT_SCENE);
    _beforeSetNextScene->setUserData(this);
    _afterSetNextScene = new (std::nothrow) EventCustom(EVENT_AFTER_SET_NEXT_SCENE);
    _afterSetNextScene->setUserData(this);
    _eventAfterDraw = new (std::nothrow) EventCustom(EVENT_AFTER_DRAW);
    _eventAfterDraw->setUserData(this);
    _eventBeforeDraw = new (std::nothrow) EventCustom(EVENT_BEFORE_DRAW);
    _eventBeforeDraw->setUserData(this);
    _eventAfterVisit = new (std::nothrow) EventCustom(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventBeforeUpdate = new (std::nothrow) EventCustom(EVENT_BEFORE_UPDATE);
    _eventBeforeUpdate->setUserData(this);
    _eventAfterUpdate = new (std::nothrow) EventCustom(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = new (std::nothrow) EventCustom(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);
    _eventResetDirector = new (std::nothrow) EventCustom(EVENT_RESET);

    // 5. Texture cache, matrix stacks, renderer, default render state.
    _textureCache = new (std::nothrow) TextureCache();
    initMatrixStack();
    _renderer = new (std::nothrow) Renderer();
    RenderState::StateBlock::initialize();

    connectBridge(this);
    return true;
}

Director::~Director()
{
    safeReleaseNull(_FPSLabel);
    safeReleaseNull(_drawnVerticesLabel);
    safeReleaseNull(_drawnBatchesLabel);

    safeReleaseNull(_runningScene);
    safeReleaseNull(_notificationNode);
    if (AsyncTaskPool::getScheduler() == _scheduler) AsyncTaskPool::setScheduler(nullptr);
    safeReleaseNull(_scheduler);
    safeReleaseNull(_actionManager);

    safeReleaseNull(_beforeSetNextScene);
    safeReleaseNull(_afterSetNextScene);
    safeReleaseNull(_eventBeforeUpdate);
    safeReleaseNull(_eventAfterUpdate);
    safeReleaseNull(_eventAfterDraw);
    safeReleaseNull(_eventBeforeDraw);
    safeReleaseNull(_eventAfterVisit);
    safeReleaseNull(_eventProjectionChanged);
    safeReleaseNull(_eventResetDirector);

    delete _renderer;
    _renderer = nullptr;
    Console::setLogConsole(nullptr);
    safeReleaseNull(_console);

    safeReleaseNull(_eventDispatcher);

    Configuration::destroyInstance();
    ObjectFactory::destroyInstance();

    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
        disconnectBridge();
    }

    ScriptEngineManager::destroyInstance();
}

void Director::setNotificationNode(Node* node)
{
    if (node == _notificationNode) return;
    if (_notificationNode) {
        _notificationNode->onExitTransitionDidStart();
        _notificationNode->onExit();
        _notificationNode->cleanup();
    }
    safeRetain(node);
    safeRelease(_notificationNode);
    _notificationNode = node;
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

void Director::dispatchEvent(EventCustom* event)
{
    if (_eventDispatcher && event) _eventDispatcher->dispatchEvent(event);
}

// ---------------------------------------------------------------------------
// Frame

void Director::mainLoop(float dt)
{
    _deltaTime = dt;
    _deltaTimePassedByCaller = true;
    mainLoop();
}

void Director::mainLoop()
{
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void Director::calculateDeltaTime()
{
    auto now = std::chrono::steady_clock::now();
    if (_nextDeltaTimeZero) {
        _deltaTime = 0;
        _nextDeltaTimeZero = false;
        _lastUpdate = now;
    } else if (!_deltaTimePassedByCaller) {
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - _lastUpdate).count();
        _deltaTime = static_cast<float>(micros) / 1000000.0f;
        _lastUpdate = now;
    }
    // A negative or not-a-number frame time becomes 0 (no upper clamp).
    if (!(_deltaTime > 0.0f)) _deltaTime = 0.0f;
}

void Director::drawScene()
{
    calculateDeltaTime();

    if (_openGLView) _openGLView->pollInputEvents();

    if (!_paused) {
        dispatchEvent(_eventBeforeUpdate);
        _scheduler->update(_deltaTime);
        dispatchEvent(_eventAfterUpdate);
    }

    _renderer->clear();
    experimental::FrameBuffer::clearAllFBOs();

    dispatchEvent(_eventBeforeDraw);

    if (_nextScene) setNextScene();

    pushMatrix(MatrixStackType::MODELVIEW);

    if (_runningScene) {
        // Held for the frame: a callback may replace or end it meanwhile.
        Scene* scene = _runningScene;
        scene->retain();
        scene->stepPhysicsAndNavigation(_deltaTime);
        _renderer->clearDrawStats();
        if (_openGLView) _openGLView->renderScene(scene, _renderer);
        dispatchEvent(_eventAfterVisit);
        scene->release();
    }

    if (_notificationNode) _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);

    // A zero frame time (the first after a start or resume) measures nothing:
    // the last rate stays rather than becoming infinite.
    if (_deltaTime > 0.0f) _frameRate = 1.0f / _deltaTime;

    if (_displayStats) showStats();

    _renderer->render();

    dispatchEvent(_eventAfterDraw);

    popMatrix(MatrixStackType::MODELVIEW);

    _totalFrames++;

    if (_openGLView) _openGLView->swapBuffers();

    if (_displayStats) {
        static float prevSecondsPerFrame = 0.0f;
        _secondsPerFrame = 0.1f * _deltaTime + 0.9f * prevSecondsPerFrame;
        prevSecondsPerFrame = _secondsPerFrame;
    }
}

// ---------------------------------------------------------------------------
// Animation

void Director::startAnimation()
{
    _lastUpdate = std::chrono::steady_clock::now();
    _invalid = false;
    _engineThreadId = std::this_thread::get_id();
    if (Application* app = Application::getInstance()) app->setAnimationInterval(_animationInterval);
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation() { _invalid = true; }

void Director::setAnimationInterval(float interval)
{
    _animationInterval = interval;
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void Director::pause()
{
    if (_paused) return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(1 / 4.0f);
    _paused = true;
}

void Director::resume()
{
    if (!_paused) return;
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0;
    _nextDeltaTimeZero = true;
}

// ---------------------------------------------------------------------------
// Scenes

void Director::runWithScene(Scene* scene)
{
    if (!scene) {
        log("Director::runWithScene error: scene is nullptr");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) {
        log("Director::replaceScene error: scene is nullptr");
        return;
    }
    if (_runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;

    if (_nextScene) {
        if (_nextScene->isRunning()) _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

// Whether a scene is a transition scene; the transition kinds answer true.
static bool isTransitionScene(Scene* scene) { return scene != nullptr && scene->isTransitionScene(); }

void Director::setNextScene()
{
    dispatchEvent(_beforeSetNextScene);

    bool runningIsTransition = isTransitionScene(_runningScene);
    bool newIsTransition = isTransitionScene(_nextScene);

    // A transition takes over the enter and exit calls of the scenes around it.
    if (!newIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
    }

    if (_runningScene) _runningScene->release();
    _runningScene = _nextScene;
    if (_nextScene) _nextScene->retain();
    _nextScene = nullptr;

    if (!runningIsTransition && _runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }

    dispatchEvent(_afterSetNextScene);
}

// ---------------------------------------------------------------------------
// Ending

void Director::end() { _purgeDirectorInNextLoop = true; }

void Director::reset()
{
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    if (_eventDispatcher) _eventDispatcher->dispatchEvent(_eventResetDirector);

    _scheduler->unscheduleAll();
    // Nodes keep the action manager and it keeps nodes with actions: drop the
    // actions so that nodes that never ran (and the manager) can go.
    if (_actionManager) _actionManager->removeAllActions();

    if (_eventDispatcher) _eventDispatcher->removeAllEventListeners();

    if (_notificationNode) {
        _notificationNode->onExit();
        _notificationNode->cleanup();
        _notificationNode->release();
    }
    _notificationNode = nullptr;

    // Release the scenes bottom to top.
    _scenesStack.clear();
    stopAnimation();

    safeReleaseNull(_FPSLabel);
    safeReleaseNull(_drawnBatchesLabel);
    safeReleaseNull(_drawnVerticesLabel);
    _isStatusLabelUpdated = true; // rebuilt from the initial texts when next shown

    // The texture cache's loader thread reads files: it quits before the
    // file utilities and the other singletons go.
    if (_textureCache) _textureCache->waitForQuit();

    // Caches and singletons, in this order. The ones not built yet keep
    // their place here.
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    AsyncTaskPool::destroyInstance();
    //   (one singleton slot that nothing fills),
    GL::invalidateStateCache();
    RenderState::StateBlock::finalize();

    // The texture cache (its loader thread has quit above).
    safeReleaseNull(_textureCache);
}

void Director::purgeDirector()
{
    reset();

    if (_openGLView) {
        _openGLView->end();
        _openGLView = nullptr;
    }

    // The last reference: the destructor runs and the process ends.
    release();

    ExitHandler& handler = exitHandler();
    if (handler)
        handler(0);
    else
        defaultExit(0);
}

void Director::restartDirector()
{
    reset();
    RenderState::StateBlock::initialize();
    // reset released the texture cache: sprites made from files need a new one.
    _textureCache = new (std::nothrow) TextureCache();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    startAnimation();
}

} // namespace tern
