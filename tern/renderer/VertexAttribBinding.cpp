/*
 * Ties a vertex buffer and an index buffer to the enabled attributes of a program state and
 * replays that setup for each draw. create() searches a list of live bindings before making a new
 * one; the list holds plain pointers that keep nothing alive, so the destructor must take the
 * object off it. init() settles the path once: if it makes a vertex-array object, bind() and
 * unbind() only switch that object, otherwise they set and clear the buffers themselves.
 */
#include "tern/renderer/VertexAttribBinding.h"

#include <algorithm>
#include <new>

#include "tern/base/Configuration.h"
#include "tern/renderer/GLExtensions.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLStateCache.h"

namespace tern {

namespace {

// Every live binding, so that a mesh and program state share one.
std::vector<VertexAttribBinding*>& liveBindings()
{
    static std::vector<VertexAttribBinding*> bindings;
    return bindings;
}

} // namespace

// A shared binding comes back without an extra retain, so a caller that keeps it must retain it. A
// binding enters the list only after init() succeeded.
VertexAttribBinding* VertexAttribBinding::create(GLuint vertexBuffer, GLuint indexBuffer,
                                                 GLProgramState* glProgramState)
{
    if (!glProgramState) return nullptr;
    for (VertexAttribBinding* live : liveBindings()) {
        if (live->_vertexBuffer == vertexBuffer && live->_indexBuffer == indexBuffer &&
            live->_glProgramState == glProgramState) {
            return live;
        }
    }
    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (!binding) return nullptr;
    if (!binding->init(vertexBuffer, indexBuffer, glProgramState)) {
        delete binding;
        return nullptr;
    }
    liveBindings().push_back(binding);
    binding->autorelease();
    return binding;
}

VertexAttribBinding::~VertexAttribBinding()
{
    auto& bindings = liveBindings();
    bindings.erase(std::remove(bindings.begin(), bindings.end(), this), bindings.end());
    if (_handle) {
        glext::deleteVertexArraysOES(1, &_handle);
        _handle = 0;
        GL::bindVAO(0);
    }
    safeRelease(_glProgramState);
}

bool VertexAttribBinding::init(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* glProgramState)
{
    if (!glProgramState) return false;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    safeRetain(glProgramState);
    _glProgramState = glProgramState;

    for (const char* name : GLProgram::ATTRIBUTE_NAMES) {
        VertexAttribValue* value = glProgramState->getVertexAttribValue(name);
        if (!value || !value->isEnabled() || !value->getVertexAttrib()) continue;
        _attributes.push_back(*value);
        // Attributes at indices 0 and 2 give flags 1 + 4 = 5.
        _vertexAttribsFlags |= 1u << value->getVertexAttrib()->index;
    }

    if (Configuration::getInstance()->supportsShareableVAO() && glext::hasVertexArrayObjects()) {
        glext::genVertexArraysOES(1, &_handle);
        GL::bindVAO(_handle);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        for (int i = 0; _vertexAttribsFlags >> i; ++i) {
            if (_vertexAttribsFlags & (1u << i)) glEnableVertexAttribArray(static_cast<GLuint>(i));
        }
        for (VertexAttribValue& value : _attributes)
            value.apply();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        // The vertex-array object goes first because it records the element buffer binding:
        // clearing GL_ELEMENT_ARRAY_BUFFER while it is bound would leave it without indices.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    return true;
}

void VertexAttribBinding::bind()
{
    if (_handle) {
        GL::bindVAO(_handle);
        return;
    }
    // The vertex buffer is bound before the values are applied, since a GL attribute pointer takes
    // the buffer bound to GL_ARRAY_BUFFER at the time of the call.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    GL::enableVertexAttribs(_vertexAttribsFlags);
    for (VertexAttribValue& value : _attributes)
        value.apply();
}

void VertexAttribBinding::unbind()
{
    if (_handle) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

} // namespace tern
