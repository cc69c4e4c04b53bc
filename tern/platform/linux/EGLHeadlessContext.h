// EGLHeadlessContext: an OpenGL ES 2.0 context that needs no display.
//
//     auto ctx = EGLHeadlessContext::create(320, 240, GLContextAttrs{});
//     if (ctx && ctx->makeCurrent()) { glClear(GL_COLOR_BUFFER_BIT); ... }
//
// Uses Mesa's surfaceless EGL platform and renders into a pbuffer of the given
// size (the default framebuffer, so glReadPixels reads it). Making one takes
// tens of milliseconds: share one per process where possible.
#pragma once

#include <memory>

#include "tern/platform/GLContextAttrs.h"

namespace tern {

class EGLHeadlessContext {
public:
    // A context with a width x height pbuffer, or null (logged) on failure.
    // Multisampling is used when a matching config exists, else dropped.
    static std::unique_ptr<EGLHeadlessContext> create(int width, int height, const GLContextAttrs& attrs);
    ~EGLHeadlessContext();
    EGLHeadlessContext(const EGLHeadlessContext&) = delete;
    EGLHeadlessContext& operator=(const EGLHeadlessContext&) = delete;

    // Makes the context and its pbuffer current on this thread.
    bool makeCurrent();
    // Whether this context is the current one on this thread.
    bool isCurrent() const;
    // Posts the pbuffer (keeps the double-buffered contract; nothing shows).
    void swapBuffers();
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

private:
    EGLHeadlessContext() = default;

    void* _display = nullptr;
    void* _context = nullptr;
    void* _surface = nullptr;
    int _width = 0;
    int _height = 0;
};

} // namespace tern
