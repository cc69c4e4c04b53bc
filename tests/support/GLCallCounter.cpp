// Counting wrappers of GL entry points. Definitions in the executable take
// precedence over the driver library's, so the engine's calls land here; the
// real function is found with dlsym(RTLD_NEXT).
#include "support/GLCallCounter.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// The table is a local static, so it is built on first use and is ready even if a GL call comes
// during static initialisation.
std::map<std::string, int>& counts()
{
    static std::map<std::string, int> table;
    return table;
}

// The extension hidden from glGetString, empty when none.
std::string& hiddenExtension()
{
    static std::string name;
    return name;
}

// RTLD_NEXT searches the libraries after this executable, so it finds the driver's function; an
// ordinary lookup could return the wrapper itself and recurse.
template <typename Fn> Fn real(const char* name) { return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name)); }

} // namespace

// The name serves as the function defined, the key counted and the symbol looked up. C linkage
// keeps it unmangled so that it matches the driver's symbol, and the static pointer limits the
// lookup to the first call.
#define TERN_COUNTED(ret, name, params, args)                                                                          \
    extern "C" ret name params                                                                                         \
    {                                                                                                                  \
        ++counts()[#name];                                                                                             \
        static auto fn = real<ret(GL_APIENTRY*) params>(#name);                                                        \
        return fn args;                                                                                                \
    }

// Only functions listed here are counted; count() gives 0 for others even when they were called.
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

// The driver's answer without the hidden extension's name.
extern "C" const GLubyte* glGetString(GLenum name)
{
    static auto fn = real<const GLubyte*(GL_APIENTRY*)(GLenum)>("glGetString");
    const GLubyte* answer = fn(name);
    if (name != GL_EXTENSIONS || hiddenExtension().empty() || !answer) return answer;
    // Static, because the caller keeps a plain pointer into it; the text stays valid until the
    // next filtered query.
    static std::string filtered;
    std::istringstream words(reinterpret_cast<const char*>(answer));
    filtered.clear();
    // Whole words are compared, so hiding one extension keeps others whose names merely begin with
    // it.
    for (std::string word; words >> word;)
        if (word != hiddenExtension()) filtered += (filtered.empty() ? "" : " ") + word;
    return reinterpret_cast<const GLubyte*>(filtered.c_str());
}

namespace tern::test {

// One name is held for the whole process, so only one of these objects should be alive at a time.
HiddenGLExtension::HiddenGLExtension(const std::string& name) { hiddenExtension() = name; }

HiddenGLExtension::~HiddenGLExtension() { hiddenExtension().clear(); }

// Counters share one table, so creating another also restarts the counts seen through an earlier
// one.
GLCallCounter::GLCallCounter() { reset(); }

int GLCallCounter::count(const std::string& function) const
{
    // find() is used because operator[] would add an entry for each name asked about.
    auto it = counts().find(function);
    return it == counts().end() ? 0 : it->second;
}

void GLCallCounter::reset() { counts().clear(); }

} // namespace tern::test
