#include "tern/platform/linux/GLViewImpl.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "tern/audio/GCControllerConnectionEventHandler.h"
#include "tern/base/Configuration.h"
#include "tern/base/EventKeyboard.h"
#include "tern/base/Log.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/platform/IMEDispatcher.h"
#include "tern/platform/linux/DirectorCaller.h"
#include "tern/platform/linux/EGLHeadlessContext.h"
#include "tern/platform/linux/DesktopControls.h"
#include "tern/platform/linux/KeyCodeMap.h"
#include "tern/platform/linux/TNAccelerometerDispatcher.h"

namespace tern {

namespace {

enum TouchPhase { kBegan, kMoved, kEnded, kCancelled };

// The platform touch id of the mouse (finger ids are SDL's, offset by one).
constexpr intptr_t kMouseTouchId = 0;

// Mesa's software rasteriser allocates and frees a block the size of every
// vertex upload and of the frame in each draw. Past glibc's mmap threshold
// each of those is a fresh mapping whose pages fault in again, frame after
// frame: at 20,000 sprites that made a frame five times slower (125 ms
// against 24 ms). Keeping such blocks in the heap is the cure; it is applied
// once, and only where the renderer is a software one.
void keepLargeBlocksForSoftwareGL()
{
    static bool applied = false;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (applied || !renderer || !Configuration::isSoftwareRasterizer(renderer)) return;
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    applied = true;
}

bool displayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

} // namespace

GLViewImpl::GLViewImpl() = default;

GLViewImpl::~GLViewImpl()
{
    DirectorCaller::forgetGLView(this);
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) {
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    _headless.reset();
}

GLViewImpl* GLViewImpl::create(const std::string& viewName)
{
    GLViewImpl* view = createWithRect(viewName, Rect(0, 0, 960, 640));
    if (view) view->setMultipleTouchEnabled(true);
    return view;
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect)
{
    const int width = static_cast<int>(rect.size.width);
    const int height = static_cast<int>(rect.size.height);
    if (displayAvailable()) {
        auto* view = new GLViewImpl();
        if (view->initWithWindow(viewName, width, height)) {
            view->autorelease();
            return view;
        }
        delete view;
        log("GLViewImpl: no window could be opened; rendering headless");
    }
    return createHeadless(viewName, width, height);
}

GLViewImpl* GLViewImpl::createHeadless(const std::string& viewName, int width, int height)
{
    auto* view = new GLViewImpl();
    if (view->initHeadless(viewName, width, height)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool GLViewImpl::initWithWindow(const std::string& viewName, int width, int height)
{
    // On X11, SDL makes the ES context through GLX where GLX offers ES
    // profiles and through EGL otherwise. On Mesa's software rasteriser the GLX
    // path hands frames to the X server through shared memory, while the EGL
    // path sends every frame down the socket: about 1 ms against 20-40 ms per
    // frame for an 800 x 600 window. SDL_OPENGL_ES_DRIVER=1 in the environment
    // still forces EGL.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "0");
    // Touches arrive as fingers; the mouse is the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("GLViewImpl: SDL video: %s", SDL_GetError());
        return false;
    }
    const GLContextAttrs attrs = getGLContextAttrs();
    auto setAttributes = [&](int samples) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    };
    // A context of another EGL display (a headless view) must not stay current
    // while the window's context is made, or the X server refuses the switch.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        glFlush();
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    setAttributes(attrs.multisamplingCount);
    _window = SDL_CreateWindow(viewName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window && attrs.multisamplingCount > 0) {
        setAttributes(0); // multisampling is optional
        _window =
            SDL_CreateWindow(viewName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    }
    if (!_window) {
        log("GLViewImpl: SDL_CreateWindow: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        log("GLViewImpl: OpenGL ES 2.0 is required: %s", SDL_GetError());
        SDL_DestroyWindow(_window);
        _window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(_window, _context);
    _vsync = SDL_GL_SetSwapInterval(1) == 0;
    // SDL starts with text input on; here it starts when a text field opens the keyboard.
    SDL_StopTextInput();
    keepLargeBlocksForSoftwareGL();

    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(_window, &drawableW, &drawableH);
    setViewName(viewName);
    setFrameSize(static_cast<float>(drawableW), static_cast<float>(drawableH));
    DirectorCaller::getInstance()->setGLView(this);
    return true;
}

bool GLViewImpl::initHeadless(const std::string& viewName, int width, int height)
{
    _headless = EGLHeadlessContext::create(width, height, getGLContextAttrs());
    if (!_headless || !_headless->makeCurrent()) {
        _headless.reset();
        return false;
    }
    keepLargeBlocksForSoftwareGL();
    setViewName(viewName);
    setFrameSize(static_cast<float>(width), static_cast<float>(height));
    DirectorCaller::getInstance()->setGLView(this);
    return true;
}

void GLViewImpl::end()
{
    DirectorCaller::destroy();
    release();
}

bool GLViewImpl::isOpenGLReady() { return _context != nullptr || _headless != nullptr; }

void GLViewImpl::swapBuffers()
{
    DirectorCaller::beforeSwap(this); // the frame driver shows the frame at its time
    if (_window) {
        SDL_GL_SwapWindow(_window);
    } else if (_headless) {
        _headless->swapBuffers();
    }
}

bool GLViewImpl::makeContextCurrent()
{
    if (_headless) {
        if (_headless->isCurrent()) return true;
        glFlush();
        if (SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(nullptr, nullptr); // a window's, maybe GLX
        return _headless->makeCurrent();
    }
    if (!_window) return false;
    if (SDL_GL_GetCurrentContext() == _context) return true;
    if (SDL_GL_GetCurrentContext()) glFlush();
    // A headless view's EGL context must let go first: a GLX context cannot be
    // made current over another API's.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        glFlush();
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    return SDL_GL_MakeCurrent(_window, _context) == 0;
}

void GLViewImpl::setIMEKeyboardState(bool open)
{
    if (!_window || open == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    // A desktop has no on-screen keyboard: the news comes with empty frames,
    // at once, when text input starts and stops.
    IMEKeyboardNotificationInfo info;
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    if (open) {
        ime->dispatchKeyboardWillShow(info);
        SDL_StartTextInput();
        ime->dispatchKeyboardDidShow(info);
    } else {
        ime->dispatchKeyboardWillHide(info);
        SDL_StopTextInput();
        ime->dispatchKeyboardDidHide(info);
    }
}

bool GLViewImpl::setContentScaleFactor(float scaleFactor)
{
    _scaleX = _scaleY = scaleFactor;
    return true;
}

float GLViewImpl::getContentScaleFactor() const
{
    if (!_window) return 1.0f;
    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
    SDL_GetWindowSize(_window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(_window, &drawableW, &drawableH);
    return windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.0f;
}

void GLViewImpl::pollInputEvents()
{
    if (!_window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
}

void GLViewImpl::setWindowSize(int width, int height)
{
    if (_window) {
        SDL_SetWindowSize(_window, width, height);
        return;
    }
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = width;
    event.window.data2 = height;
    handleEvent(event);
}

void GLViewImpl::handleEvent(const SDL_Event& event)
{
    const float scale = getContentScaleFactor();
    // Keys and controllers may also stand in for fingers and tilt (when a screen binds them).
    DesktopControls::getInstance()->handleEvent(event);
    switch (event.type) {
    case SDL_QUIT:
        _shouldClose = true;
        if (directorBridge().end) {
            directorBridge().end();
        } else {
            DirectorCaller::getInstance()->stopMainLoop();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            mouseTouch(kBegan, event.button.x * scale, event.button.y * scale);
        }
        break;
    case SDL_MOUSEMOTION:
        if (_mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
            mouseTouch(kMoved, event.motion.x * scale, event.motion.y * scale);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            mouseTouch(kEnded, event.button.x * scale, event.button.y * scale);
        }
        break;
    case SDL_FINGERDOWN:
        fingerTouch(event.tfinger, kBegan);
        break;
    case SDL_FINGERMOTION:
        fingerTouch(event.tfinger, kMoved);
        break;
    case SDL_FINGERUP:
        fingerTouch(event.tfinger, kEnded);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        onKey(event.key);
        break;
    case SDL_TEXTINPUT:
        // One committed run of UTF-8 text, taken only while the keyboard is open.
        if (SDL_IsTextInputActive()) {
            IMEDispatcher::sharedDispatcher()->dispatchInsertText(event.text.text, std::strlen(event.text.text));
        }
        break;
    case SDL_WINDOWEVENT:
        onWindowEvent(event.window);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        TernSound::postControllerDeviceEvent(event);
        TNAccelerometerDispatcher::sharedAccelerometerDispatcher()->handleEvent(event);
        break;
    case SDL_SENSORUPDATE:
    case SDL_CONTROLLERSENSORUPDATE:
        TNAccelerometerDispatcher::sharedAccelerometerDispatcher()->handleEvent(event);
        break;
    default:
        break;
    }
}

bool GLViewImpl::setVsync(bool on)
{
    if (!_window) return false;
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) return false;
    _vsync = on;
    return true;
}

int GLViewImpl::getDisplayRefreshRate() const
{
    if (!_window) return 0;
    const int display = SDL_GetWindowDisplayIndex(_window);
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

bool GLViewImpl::admitTouch(intptr_t id, int phase)
{
    if (_multipleTouchEnabled) return true;
    if (phase == kBegan) {
        if (_soloTouchActive) return false;
        _soloTouchActive = true;
        _soloTouchId = id;
        return true;
    }
    if (!_soloTouchActive || id != _soloTouchId) return false;
    if (phase == kEnded || phase == kCancelled) _soloTouchActive = false;
    return true;
}

void GLViewImpl::mouseTouch(int phase, float x, float y)
{
    intptr_t id = kMouseTouchId;
    if (phase == kBegan) {
        if (!admitTouch(id, kBegan)) return;
        _mouseDown = true;
        handleTouchesBegin(1, &id, &x, &y);
    } else if (phase == kMoved) {
        if (admitTouch(id, kMoved)) handleTouchesMove(1, &id, &x, &y);
    } else if (_mouseDown) {
        _mouseDown = false;
        if (admitTouch(id, kEnded)) handleTouchesEnd(1, &id, &x, &y);
    }
}

void GLViewImpl::fingerTouch(const SDL_TouchFingerEvent& finger, int phase)
{
    // Finger positions are fractions of the window; id 0 is the mouse's.
    intptr_t id = static_cast<intptr_t>(finger.fingerId) + 1;
    if (!admitTouch(id, phase)) return;
    float x = finger.x * _screenSize.width;
    float y = finger.y * _screenSize.height;
    float force = finger.pressure;
    float maxForce = 1.0f;
    switch (phase) {
    case kBegan:
        handleTouchesBegin(1, &id, &x, &y);
        break;
    case kMoved:
        handleTouchesMove(1, &id, &x, &y, &force, &maxForce);
        break;
    default:
        handleTouchesEnd(1, &id, &x, &y);
        break;
    }
}

void GLViewImpl::onKey(const SDL_KeyboardEvent& key)
{
    // While the keyboard is open for a text field, backspace deletes (repeating
    // when held) and return ends the input as a typed line feed.
    if (key.type == SDL_KEYDOWN && SDL_IsTextInputActive()) {
        const SDL_Keycode sym = key.keysym.sym;
        if (sym == SDLK_BACKSPACE) IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && !key.repeat) {
            IMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
        }
    }
    if (key.repeat) return;
    const EventKeyboard::KeyCode code = keyCodeFromSDL(key.keysym.sym);
    if (code == EventKeyboard::KeyCode::KEY_NONE) return;
    EventKeyboard event(code, key.type == SDL_KEYDOWN);
    if (directorBridge().dispatchEvent) {
        directorBridge().dispatchEvent(&event);
    }
}

void GLViewImpl::onWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    // A window out of use (without the focus, or minimised) runs no frames.
    // The application's own part of leaving and coming back (pausing, the
    // background) belongs to its shell, which watches the same events.
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!_away) DirectorCaller::getInstance()->appDidBecomeInactive();
        _away = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        // Back once: the frame clock restarts a single time.
        if (_away) DirectorCaller::getInstance()->appDidBecomeActive();
        _away = false;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // A window's drawable (in pixels, on a high-density screen larger than
        // the event's size in points); without a window, the size the event names.
        int drawableW = event.data1, drawableH = event.data2;
        if (_window) SDL_GL_GetDrawableSize(_window, &drawableW, &drawableH);
        if (drawableW <= 0 || drawableH <= 0) break;
        setFrameSize(static_cast<float>(drawableW), static_cast<float>(drawableH));
        updateDesignResolutionSize();
        if (directorBridge().redrawIfValid) directorBridge().redrawIfValid();
        break;
    }
    default:
        break;
    }
}

} // namespace tern
