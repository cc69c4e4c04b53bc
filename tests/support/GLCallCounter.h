// Counts the GL calls the engine makes, for tests of the state and uniform caches.
//
//     tern::test::GLCallCounter calls;
//     GL::useProgram(p); GL::useProgram(p);
//     EXPECT_EQ(calls.count("glUseProgram"), 1);
//
// The test executable defines the counted GL entry points itself; each
// counts the call and forwards it to the driver. Counting starts at zero when
// a counter is made.
#pragma once

#include <string>

namespace tern::test {

class GLCallCounter {
public:
    GLCallCounter();
    // Calls of the named GL function since this counter was made (or reset).
    int count(const std::string& function) const;
    // Starts counting from zero again.
    void reset();
};

// Hides one extension name from glGetString(GL_EXTENSIONS) while it lives.
class HiddenGLExtension {
public:
    explicit HiddenGLExtension(const std::string& name);
    ~HiddenGLExtension();
    HiddenGLExtension(const HiddenGLExtension&) = delete;
    HiddenGLExtension& operator=(const HiddenGLExtension&) = delete;
};

} // namespace tern::test
