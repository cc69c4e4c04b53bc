// GLViewImpl: the Linux GL view: an SDL2 window with an OpenGL ES 2.0
// context, or a headless EGL surface when no display can be opened.
//
//     GLViewImpl* view = GLViewImpl::createWithRect("tern", Rect(0, 0, 1080, 720));
//     view->setDesignResolutionSize(1080, 720, ResolutionPolicy::FIXED_HEIGHT);
//     // ... frames: draw, then view->swapBuffers() ...
//
// Input becomes engine events: the left mouse button as one touch at a time,
// touch-screen fingers as touches (one at a time unless multiple touch is on), keys as keyboard events (Escape is the
// back key); focus and minimising make the application inactive/active and
// send it to the background and back. A headless view renders into an EGL
// pbuffer of the given size and has no input.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "tern/platform/GLView.h"

namespace tern {

class EGLHeadlessContext;

class GLViewImpl : public GLView {
public:
    // A view of 960 x 640 pixels (see createWithRect).
    static GLViewImpl* create(const std::string& viewName);
    // A window of the rectangle's size in pixels when a display can be opened
    // (DISPLAY or WAYLAND_DISPLAY set), else a headless view; autoreleased, null on failure.
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect);
    // A headless view of width x height pixels; autoreleased, null on failure.
    static GLViewImpl* createHeadless(const std::string& viewName, int width, int height);

    ~GLViewImpl() override;

    // Stops the frame driver and releases this view (closing its surface).
    void end() override;
    bool isOpenGLReady() override;
    // Presents the frame (read pixels before this).
    void swapBuffers() override;
    // Starts or stops SDL text input.
    void setIMEKeyboardState(bool open) override;
    bool windowShouldClose() override { return _shouldClose; }
    // Handles every pending SDL event.
    void pollInputEvents() override;
    // Scale x := scale y := factor; true.
    bool setContentScaleFactor(float scaleFactor) override;
    // Drawable pixels per window point (1 when headless).
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }

    // Makes this view's context current, flushing a different current one first.
    bool makeContextCurrent();
    // Whether buffer swaps wait for the display's refresh.
    bool hasVsync() const { return _vsync; }
    // Makes swaps wait for the refresh (or not); false when the driver refuses.
    bool setVsync(bool on);
    // The refresh rate (Hz) of the display the window is on; 0 when unknown or headless.
    int getDisplayRefreshRate() const;
    // Whether this view renders into a pbuffer instead of a window.
    bool isHeadless() const { return _headless != nullptr; }
    // Turns one SDL event into engine input (pollInputEvents uses it).
    void handleEvent(const SDL_Event& event);
    // Asks for a window of width x height pixels; the change arrives as the
    // window's size-changed event (at once for a headless view, which keeps
    // its surface and takes the new size as its frame).
    void setWindowSize(int width, int height);
    // Whether several fingers are delivered at once. Off (the default for
    // createWithRect and createHeadless): only the first finger down is a
    // touch, the others are ignored until it lifts. On for views from create.
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }

protected:
    GLViewImpl();
    bool initWithWindow(const std::string& viewName, int width, int height);
    bool initHeadless(const std::string& viewName, int width, int height);

    void mouseTouch(int phase, float x, float y);
    void fingerTouch(const SDL_TouchFingerEvent& finger, int phase);
    // Whether the touch with this id passes the single-touch rule in this phase.
    bool admitTouch(intptr_t id, int phase);
    void onWindowEvent(const SDL_WindowEvent& event);
    void onKey(const SDL_KeyboardEvent& key);

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::unique_ptr<EGLHeadlessContext> _headless;
    bool _vsync = false;
    bool _shouldClose = false;
    bool _mouseDown = false;
    bool _multipleTouchEnabled = false;
    // Without the focus or minimised: the frames wait.
    bool _away = false;
    // The one touch delivered while multiple touch is off.
    bool _soloTouchActive = false;
    intptr_t _soloTouchId = 0;
};

} // namespace tern
