// The engine demo program: the demo scenes in a window or headless.
#include <GLES2/gl2.h>

#include <cstdio>

#include "app/demo/DemoApp.h"
#include "app/demo/LabelDemo.h"
#include "app/demo/LayerDemo.h"
#include "app/demo/MenuParticleDemo.h"
#include "app/demo/Screenshot.h"
#include "app/demo/SoundDemo.h"
#include "app/demo/SpriteDemo.h"
#include "tern/2d/Scene.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/platform/Application.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"
#include "tern/platform/linux/GLViewImpl.h"

namespace demo {
namespace {

// Owns the demo's view and drives its frames. Launching creates the view and the first scene, then
// points the main loop hook of the directorBridge at frame(), which forwards to the Director and
// decides when the program ends.
class ShellApp : public tern::Application {
public:
    // Balances the retain made at launch; _view is still null if no surface could be made.
    ~ShellApp() override { tern::safeRelease(_view); }

    bool applicationDidFinishLaunching() override
    {
        _view = tern::GLViewImpl::createWithRect("tern", tern::Rect(0, 0, 960, 640));
        if (!_view) {
            std::printf("no OpenGL ES 2.0 surface could be made\n");
            return false;
        }
        // Keeps the view alive for frame(), which uses it until the loop stops.
        _view->retain();
        std::printf("%s\n", _view->isHeadless() ? "no display: rendering headless" : "window open");
        auto* director = tern::Director::getInstance();
        director->setOpenGLView(_view);
        _view->setDesignResolutionSize(960, 640, tern::ResolutionPolicy::SHOW_ALL);
        director->setDisplayStats(true);
        tern::Scene* scene = tern::Scene::create();
        scene->addChild(demo::createLayerDemo(director->getVisibleSize()), -1);
        // This callback runs about 0.75 s later, when the second scene is built. It makes new
        // nodes and asks for the visible size again instead of holding anything from the first
        // scene.
        demo::fadeToSecondScene(scene, 0.75f, [](tern::Scene* next) {
            if (tern::Node* sprites = demo::createSpriteDemo(tern::Director::getInstance()->getVisibleSize()))
                next->addChild(sprites);
            next->addChild(demo::createLabelDemo(tern::Director::getInstance()->getVisibleSize()));
            next->addChild(demo::createMenuParticleDemo(tern::Director::getInstance()->getVisibleSize()));
            next->addChild(demo::createSoundDemo());
        });
        if (tern::Node* sprites = demo::createSpriteDemo(director->getVisibleSize())) scene->addChild(sprites);
        scene->addChild(demo::createLabelDemo(director->getVisibleSize()));
        scene->addChild(demo::createMenuParticleDemo(director->getVisibleSize()));
        scene->addChild(demo::createSoundDemo()); // music, and a click on every touch
        director->runWithScene(scene);
        // The hook captures this, so it must be cleared before the app object goes away; runDemo
        // does that after run() returns.
        tern::directorBridge().mainLoop = [this](float dt) { frame(dt); };
        setAnimationInterval(1.0f / 60);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    void frame(float dt)
    {
        _elapsed += dt;
        // A window runs until it is closed, a headless run until two seconds of dt have added up.
        // The switch starts at 0.75 s and fades for 0.5 s, so by then the second scene is showing.
        const bool last = _view->windowShouldClose() || (_view->isHeadless() && _elapsed >= 2.0f);
        if (last && _view->isHeadless()) {
            // Drawn but not yet swapped: read the frame back after the Director draws it.
            auto* director = tern::Director::getInstance();
            // Registered for the last frame alone: the mainLoop call below fires it, and it is
            // removed straight after.
            auto* listener = director->getEventDispatcher()->addCustomEventListener(
                tern::Director::EVENT_AFTER_DRAW, [this](tern::EventCustom*) {
                    const tern::Size size = _view->getFrameSize();
                    if (demo::saveScreenshot("demo.png", int(size.width), int(size.height)))
                        std::printf("screenshot: demo.png\n");
                });
            director->mainLoop(dt);
            director->getEventDispatcher()->removeEventListener(listener);
        } else {
            tern::Director::getInstance()->mainLoop(dt);
        }
        // Stopping comes after the frame has been run, so the last one is still drawn in full.
        if (last) tern::DirectorCaller::getInstance()->stopMainLoop();
    }

    tern::GLViewImpl* _view = nullptr;
    float _elapsed = 0.0f;
};

} // namespace

int runDemo()
{
    ShellApp app;
    const int status = app.run();
    // Drops the lambda that points at the local app before app is destroyed on return.
    tern::directorBridge().mainLoop = nullptr;
    tern::DirectorCaller::destroy();
    TernSound::SimpleAudioEngine::end(); // the music's decoder thread stops before exit
    return status;
}

} // namespace demo
