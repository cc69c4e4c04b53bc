// The program's entry point. For now a small engine program: it prints the
// engine version, opens a window (or renders headless when there is no
// display), clears it to a colour for a moment and exits.
#include <GLES2/gl2.h>

#include <cstdio>

#include "tern/base/Version.h"
#include "tern/platform/Application.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/DirectorCaller.h"
#include "tern/platform/linux/GLViewImpl.h"

namespace {

class ShellApp : public tern::Application {
public:
    ~ShellApp() override { tern::safeRelease(_view); }

    bool applicationDidFinishLaunching() override
    {
        _view = tern::GLViewImpl::createWithRect("tern", tern::Rect(0, 0, 960, 640));
        if (!_view) {
            std::printf("no OpenGL ES 2.0 surface could be made\n");
            return false;
        }
        _view->retain();
        std::printf("%s\n", _view->isHeadless() ? "no display: rendering headless" : "window open");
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
        glClearColor(0.2f, 0.5f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        _view->swapBuffers();
        if (_elapsed >= 1.5f || _view->windowShouldClose()) {
            tern::DirectorCaller::getInstance()->stopMainLoop();
        }
    }

    tern::GLViewImpl* _view = nullptr;
    float _elapsed = 0.0f;
};

} // namespace

int main()
{
    std::printf("%s\n", tern::engineVersion());
    ShellApp app;
    const int status = app.run();
    tern::directorBridge().mainLoop = nullptr;
    tern::DirectorCaller::destroy();
    return status;
}
