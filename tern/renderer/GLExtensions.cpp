/*
 * Finds the OES functions by name through EGL and forwards calls to them. All the wrappers and
 * both has functions read one table, which entries() fills on the first call from any of them. A
 * null pointer in that table marks a function as absent.
 */
#include "tern/renderer/GLExtensions.h"

#include <EGL/egl.h>

namespace tern::glext {

namespace {

struct Entries {
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
};

template <typename T> T lookUp(const char* name) { return reinterpret_cast<T>(eglGetProcAddress(name)); }

const Entries& entries()
{
    // A function-local static is initialised once, even with several threads calling. A name that
    // was not found then stays null for the life of the process.
    static const Entries table = [] {
        Entries e;
        e.genVertexArrays = lookUp<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
        e.bindVertexArray = lookUp<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
        e.deleteVertexArrays = lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
        e.mapBuffer = lookUp<PFNGLMAPBUFFEROESPROC>("glMapBufferOES");
        e.unmapBuffer = lookUp<PFNGLUNMAPBUFFEROESPROC>("glUnmapBufferOES");
        return e;
    }();
    return table;
}

} // namespace

// All three are required, since an object that can be created must also be bound and deleted.
bool hasVertexArrayObjects()
{
    const Entries& e = entries();
    return e.genVertexArrays && e.bindVertexArray && e.deleteVertexArrays;
}

bool hasMapBuffer() { return entries().mapBuffer && entries().unmapBuffer; }

void genVertexArraysOES(GLsizei n, GLuint* arrays)
{
    // When the function is absent, arrays is left unwritten, so callers should ask
    // hasVertexArrayObjects first.
    if (entries().genVertexArrays) entries().genVertexArrays(n, arrays);
}

void bindVertexArrayOES(GLuint array)
{
    if (entries().bindVertexArray) entries().bindVertexArray(array);
}

void deleteVertexArraysOES(GLsizei n, const GLuint* arrays)
{
    if (entries().deleteVertexArrays) entries().deleteVertexArrays(n, arrays);
}

void* mapBufferOES(GLenum target, GLenum access)
{
    return entries().mapBuffer ? entries().mapBuffer(target, access) : nullptr;
}

GLboolean unmapBufferOES(GLenum target) { return entries().unmapBuffer ? entries().unmapBuffer(target) : GL_FALSE; }

} // namespace tern::glext
