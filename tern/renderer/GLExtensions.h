// GLExtensions: the OES entry points the engine uses beyond core ES 2.0.
//
//     if (glext::hasVertexArrayObjects()) {
//         GLuint vao; glext::genVertexArraysOES(1, &vao); glext::bindVertexArrayOES(vao);
//     }
//
// Vertex-array objects and buffer mapping come from eglGetProcAddress, looked
// up once on first use. Each call is a no-op (mapBufferOES answers null)
// when the driver lacks the entry point.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace tern::glext {

// Whether the three vertex-array-object entry points were found.
bool hasVertexArrayObjects();
// Whether glMapBufferOES and glUnmapBufferOES were found.
bool hasMapBuffer();

// glGenVertexArraysOES.
void genVertexArraysOES(GLsizei n, GLuint* arrays);
// glBindVertexArrayOES.
void bindVertexArrayOES(GLuint array);
// glDeleteVertexArraysOES.
void deleteVertexArraysOES(GLsizei n, const GLuint* arrays);
// glMapBufferOES; null when unavailable.
void* mapBufferOES(GLenum target, GLenum access);
// glUnmapBufferOES; GL_FALSE when unavailable.
GLboolean unmapBufferOES(GLenum target);

} // namespace tern::glext
