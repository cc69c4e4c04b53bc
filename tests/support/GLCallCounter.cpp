// Counting wrappers of GL entry points. Definitions in the executable take
// precedence over the driver library's, so the engine's calls land here; the
// real function is found with dlsym(RTLD_NEXT).
#include "support/GLCallCounter.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <map>

namespace {

std::map<std::string, int>& counts()
{
    static std::map<std::string, int> table;
    return table;
}

template <typename Fn> Fn real(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

#define TERN_COUNTED(ret, name, params, args)                              \
    extern "C" ret name params                                             \
    {                                                                      \
        ++counts()[#name];                                                 \
        static auto fn = real<ret(GL_APIENTRY*) params>(#name);            \
        return fn args;                                                    \
    }

TERN_COUNTED(void, glUseProgram, (GLuint p), (p))
TERN_COUNTED(void, glActiveTexture, (GLenum t), (t))
TERN_COUNTED(void, glBindTexture, (GLenum t, GLuint n), (t, n))
TERN_COUNTED(void, glBlendFunc, (GLenum s, GLenum d), (s, d))
TERN_COUNTED(void, glEnable, (GLenum c), (c))
TERN_COUNTED(void, glDisable, (GLenum c), (c))
TERN_COUNTED(void, glEnableVertexAttribArray, (GLuint i), (i))
TERN_COUNTED(void, glDisableVertexAttribArray, (GLuint i), (i))
TERN_COUNTED(void, glUniform1i, (GLint l, GLint v), (l, v))
TERN_COUNTED(void, glUniform1f, (GLint l, GLfloat v), (l, v))
TERN_COUNTED(void, glUniform4f, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d))
TERN_COUNTED(void, glUniform4fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v))
TERN_COUNTED(void, glUniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))
TERN_COUNTED(void, glLinkProgram, (GLuint p), (p))

namespace tern::test {

GLCallCounter::GLCallCounter()
{
    reset();
}

int GLCallCounter::count(const std::string& function) const
{
    auto it = counts().find(function);
    return it == counts().end() ? 0 : it->second;
}

void GLCallCounter::reset()
{
    counts().clear();
}

} // namespace tern::test
