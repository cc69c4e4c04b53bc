/*
 * Builds an off-screen GL context through a chain of EGL steps: display, config, API binding,
 * context, pbuffer. A failing step logs and returns null, so a caller gets either a complete
 * object or nothing. The object owns the context and pbuffer and frees them in its destructor,
 * while the display is only borrowed. Callers make it current before drawing, then swap after each
 * frame.
 */
#include "tern/platform/linux/EGLHeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include "tern/base/Log.h"

namespace tern {

namespace {

EGLDisplay openSurfacelessDisplay()
{
    // An extension entry point, so its address is looked up at run time; null means it is not
    // available.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        return EGL_NO_DISPLAY;
    }
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool chooseConfig(EGLDisplay display, const GLContextAttrs& attrs, int samples, EGLConfig* config)
{
    const EGLint wanted[] = {
        EGL_SURFACE_TYPE,  EGL_PBUFFER_BIT,    EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE,
        attrs.redBits,     EGL_GREEN_SIZE,     attrs.greenBits,     EGL_BLUE_SIZE,      attrs.blueBits,
        EGL_ALPHA_SIZE,    attrs.alphaBits,    EGL_DEPTH_SIZE,      attrs.depthBits,    EGL_STENCIL_SIZE,
        attrs.stencilBits, EGL_SAMPLE_BUFFERS, samples > 0 ? 1 : 0, EGL_SAMPLES,        samples,
        EGL_NONE,
    };
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so count decides. The single slot takes
    // the first match in EGL's sort order.
    return eglChooseConfig(display, wanted, config, 1, &count) && count > 0;
}

} // namespace

std::unique_ptr<EGLHeadlessContext> EGLHeadlessContext::create(int width, int height, const GLContextAttrs& attrs)
{
    // EGL itself accepts a zero-sized pbuffer; this check keeps both sides at least 1.
    if (width <= 0 || height <= 0) {
        log("EGLHeadlessContext: invalid size %d x %d", width, height);
        return nullptr;
    }
    EGLDisplay display = openSurfacelessDisplay();
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        log("EGLHeadlessContext: cannot open the surfaceless EGL display (0x%04X)", eglGetError());
        return nullptr;
    }
    EGLConfig config = nullptr;
    // With 4 samples wanted and no such config, the second call asks again with 0. If 0 was wanted
    // it is skipped, as it would repeat the same request.
    if (!chooseConfig(display, attrs, attrs.multisamplingCount, &config) &&
        !(attrs.multisamplingCount > 0 && chooseConfig(display, attrs, 0, &config))) {
        log("EGLHeadlessContext: no OpenGL ES 2.0 pbuffer config");
        return nullptr;
    }
    // eglCreateContext makes a context for the API bound on this thread, so the binding comes
    // first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("EGLHeadlessContext: eglBindAPI failed (0x%04X)", eglGetError());
        return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        log("EGLHeadlessContext: eglCreateContext failed (0x%04X)", eglGetError());
        return nullptr;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        log("EGLHeadlessContext: eglCreatePbufferSurface failed (0x%04X)", eglGetError());
        // No object owns the context yet, so it is released by hand.
        eglDestroyContext(display, context);
        return nullptr;
    }
    std::unique_ptr<EGLHeadlessContext> result(new EGLHeadlessContext());
    result->_display = display;
    result->_context = context;
    result->_surface = surface;
    result->_width = width;
    result->_height = height;
    return result;
}

EGLHeadlessContext::~EGLHeadlessContext()
{
    // EGL puts off destroying a context or surface that is still current, so this one is unbound
    // first. A different current context is left alone.
    if (isCurrent()) {
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroySurface(_display, _surface);
    eglDestroyContext(_display, _context);
    // The display stays initialised: other contexts of the process may share it.
}

bool EGLHeadlessContext::makeCurrent()
{
    if (!eglMakeCurrent(_display, _surface, _surface, _context)) {
        log("EGLHeadlessContext: eglMakeCurrent failed (0x%04X)", eglGetError());
        return false;
    }
    return true;
}

bool EGLHeadlessContext::isCurrent() const { return eglGetCurrentContext() == _context; }

void EGLHeadlessContext::swapBuffers()
{
    eglSwapBuffers(_display, _surface);
    // A pbuffer's swap does not make the software driver draw: without a flush it
    // queues every frame's commands and memory grows frame after frame.
    glFlush();
}

} // namespace tern
