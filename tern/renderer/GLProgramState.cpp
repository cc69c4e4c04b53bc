/*
 * Remembers uniform and attribute values for a GL program and sends them when something is drawn
 * with it. A GLProgramState holds one UniformValue per user uniform and one VertexAttribValue per
 * attribute; setters only store, and apply makes the GL calls. Applying follows a fixed order:
 * refresh the record pointers, make the program current, set the built-ins, then the attributes,
 * then the user uniforms. Values sit in unions, so each change of value first frees what the old
 * one owned. GLProgramStateCache shares one state per program, so a value set through a shared
 * state is seen by each of its users.
 */
#include "tern/renderer/GLProgramState.h"

#include <cstring>

#include "tern/renderer/GLProgramCache.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

// ---- UniformValue ----------------------------------------------------------

UniformValue::UniformValue() { std::memset(&_value, 0, sizeof(_value)); }

// Keeps plain pointers to the record and the program; the owning GLProgramState retains the
// program, which in turn holds the record.
UniformValue::UniformValue(Uniform* uniform, GLProgram* program) : _uniform(uniform), _glprogram(program)
{
    std::memset(&_value, 0, sizeof(_value));
}

UniformValue::UniformValue(const UniformValue& other)
{
    // Zeroed first, because the assignment below begins by clearing this object as if it already
    // held a value.
    std::memset(&_value, 0, sizeof(_value));
    *this = other;
}

UniformValue& UniformValue::operator=(const UniformValue& other)
{
    if (this == &other) return *this;
    // Frees the old callback or texture before its pointer in the union is overwritten. If both
    // sides hold the same texture, the other side's reference keeps it alive.
    clearCallback();
    _uniform = other._uniform;
    _glprogram = other._glprogram;
    _type = other._type;
    if (_type == Type::CALLBACK_FN) {
        // Each value owns its own function object, so a shared pointer here would be deleted
        // twice.
        _value.callback = new std::function<void(GLProgram*, Uniform*)>(*other._value.callback);
    } else {
        // Copies the whole union whichever member is in use. For POINTER values this copies the
        // address only, so both objects then read the same caller array.
        std::memcpy(&_value, &other._value, sizeof(_value));
        _holdsTexture = other._holdsTexture;
        if (_holdsTexture) safeRetain(_value.tex.texture);
    }
    return *this;
}

UniformValue::~UniformValue() { clearCallback(); }

// Frees whichever resource the union owns, a callback or a retained texture. Plain values are left
// as they are, and a second call does nothing.
void UniformValue::clearCallback()
{
    if (_type == Type::CALLBACK_FN) {
        delete _value.callback;
        _value.callback = nullptr;
        _type = Type::VALUE;
    }
    if (_holdsTexture) {
        // The flag and pointer are cleared before the release, so this object no longer refers to
        // the texture if that release destroys it.
        _holdsTexture = false;
        Texture2D* texture = _value.tex.texture;
        _value.tex.texture = nullptr;
        safeRelease(texture);
    }
}

// Sends the stored value to GL. The program must already be current, because glUniform calls act
// on the current program; GLProgramState::applyGLProgram sees to that.
void UniformValue::apply()
{
    // The record is null when the program no longer has a uniform of that name; the value is then
    // kept but not sent.
    if (!_uniform || !_glprogram) return;
    const GLint location = _uniform->location;
    switch (_type) {
    case Type::CALLBACK_FN:
        (*_value.callback)(_glprogram, _uniform);
        break;
    case Type::POINTER:
        // Arrays are sent only for float, vec2, vec3 and vec4 uniforms; any other type is ignored.
        switch (_uniform->type) {
        case GL_FLOAT:
            _glprogram->setUniformLocationWith1fv(location, _value.floatv.pointer, _value.floatv.size);
            break;
        case GL_FLOAT_VEC2:
            _glprogram->setUniformLocationWith2fv(location, _value.floatv.pointer, _value.floatv.size);
            break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3fv(location, _value.floatv.pointer, _value.floatv.size);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4fv(location, _value.floatv.pointer, _value.floatv.size);
            break;
        default:
            break;
        }
        break;
    case Type::VALUE:
        // The union member read follows the uniform's GL type, not the setter that was called, so
        // the two must match: setFloat for GL_FLOAT, setVec3 for GL_FLOAT_VEC3. Types not listed
        // send nothing.
        switch (_uniform->type) {
        case GL_INT:
            _glprogram->setUniformLocationWith1i(location, _value.intValue);
            break;
        case GL_FLOAT:
            _glprogram->setUniformLocationWith1f(location, _value.floatValue);
            break;
        case GL_FLOAT_VEC2:
            _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
            break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                                 _value.v4Value[3]);
            break;
        case GL_FLOAT_MAT4:
            _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
            break;
        case GL_SAMPLER_2D:
            // A sampler uniform takes the unit number, not the texture name. With unit 1 and
            // texture 7, the uniform becomes 1 and texture 7 is bound to unit 1.
            _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
            GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
            break;
        case GL_SAMPLER_CUBE:
            _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
            GL::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
            break;
        default:
            break;
        }
        break;
    }
}

void UniformValue::setInt(int value)
{
    clearCallback();
    _value.intValue = value;
    _type = Type::VALUE;
}

void UniformValue::setFloat(float value)
{
    clearCallback();
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setVec2(const Vec2& value)
{
    clearCallback();
    _value.v2Value[0] = value.x;
    _value.v2Value[1] = value.y;
    _type = Type::VALUE;
}

void UniformValue::setVec3(const Vec3& value)
{
    clearCallback();
    _value.v3Value[0] = value.x;
    _value.v3Value[1] = value.y;
    _value.v3Value[2] = value.z;
    _type = Type::VALUE;
}

void UniformValue::setVec4(const Vec4& value)
{
    clearCallback();
    _value.v4Value[0] = value.x;
    _value.v4Value[1] = value.y;
    _value.v4Value[2] = value.z;
    _value.v4Value[3] = value.w;
    _type = Type::VALUE;
}

void UniformValue::setMat4(const Mat4& value)
{
    clearCallback();
    // Copies all the floats, so the caller's matrix may change or go away afterwards.
    std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
    _type = Type::VALUE;
}

// Stores the address, not the floats. The array must stay valid until the last apply, and changes
// made to it in between are what gets sent.
void UniformValue::setFloatv(ssize_t count, const float* pointer)
{
    clearCallback();
    _value.floatv.pointer = pointer;
    _value.floatv.size = static_cast<GLsizei>(count);
    _type = Type::POINTER;
}

// The count stays a number of vectors, not floats: three Vec2 pass 3 and cover six floats. The
// cast relies on Vec2 being nothing but packed floats, and the same goes for Vec3 and Vec4 below.
void UniformValue::setVec2v(ssize_t count, const Vec2* pointer)
{
    setFloatv(count, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec3v(ssize_t count, const Vec3* pointer)
{
    setFloatv(count, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec4v(ssize_t count, const Vec4* pointer)
{
    setFloatv(count, reinterpret_cast<const float*>(pointer));
}

// Takes a bare GL name and no reference, so the caller keeps the texture alive; getTexture returns
// null for such a value.
void UniformValue::setTexture(GLuint textureId, GLuint textureUnit)
{
    clearCallback();
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
    _type = Type::VALUE;
}

void UniformValue::setTexture(Texture2D* texture, GLuint textureUnit)
{
    // Retained before the old one goes: it may be the same texture.
    safeRetain(texture);
    clearCallback();
    // A null texture stores name 0, so apply binds no texture to that unit.
    _value.tex.textureId = texture ? texture->getName() : 0;
    _value.tex.textureUnit = textureUnit;
    _value.tex.texture = texture;
    _holdsTexture = texture != nullptr;
    _type = Type::VALUE;
}

Texture2D* UniformValue::getTexture() const { return _holdsTexture ? _value.tex.texture : nullptr; }

void UniformValue::setCallback(const std::function<void(GLProgram*, Uniform*)>& callback)
{
    clearCallback();
    // The heap copy is needed because a union member with a constructor could not be handled by
    // the memset and memcpy used here; clearCallback deletes it.
    _value.callback = new std::function<void(GLProgram*, Uniform*)>(callback);
    _type = Type::CALLBACK_FN;
}

// ---- VertexAttribValue -----------------------------------------------------

VertexAttribValue::VertexAttribValue(const VertexAttribValue& other) { *this = other; }

VertexAttribValue& VertexAttribValue::operator=(const VertexAttribValue& other)
{
    if (this == &other) return *this;
    // Must run before _useCallback is overwritten, as that flag tells whether the union holds a
    // function to delete.
    clearCallback();
    _vertexAttrib = other._vertexAttrib;
    _enabled = other._enabled;
    _useCallback = other._useCallback;
    if (_useCallback) {
        _value.callback = new std::function<void(VertexAttrib*)>(*other._value.callback);
    } else {
        _value.pointer = other._value.pointer;
    }
    return *this;
}

VertexAttribValue::~VertexAttribValue() { clearCallback(); }

// Resets the flag along with the pointer, so a later pointer value is not mistaken for a callback.
// The attribute stays enabled or disabled as it was.
void VertexAttribValue::clearCallback()
{
    if (_useCallback) {
        delete _value.callback;
        _value.callback = nullptr;
        _useCallback = false;
    }
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer)
{
    clearCallback();
    // Only the address is kept. The vertex data, or the buffer it is an offset into, must still be
    // there when apply and the draw call run.
    _value.pointer = Pointer{size, type, normalized, stride, pointer};
    _enabled = true;
}

void VertexAttribValue::setCallback(const std::function<void(VertexAttrib*)>& callback)
{
    clearCallback();
    _value.callback = new std::function<void(VertexAttrib*)>(callback);
    _useCallback = true;
    _enabled = true;
}

void VertexAttribValue::apply()
{
    // Attributes that were never given a value are skipped, as are those the program doesn't have.
    if (!_enabled || !_vertexAttrib) return;
    if (_useCallback) {
        (*_value.callback)(_vertexAttrib);
    } else {
        // GL ties the pointer to the GL_ARRAY_BUFFER bound at this moment: with a buffer bound it
        // is a byte offset, with none it is a client memory address.
        glVertexAttribPointer(_vertexAttrib->index, _value.pointer.size, _value.pointer.type, _value.pointer.normalized,
                              _value.pointer.stride, _value.pointer.pointer);
    }
}

// ---- GLProgramState --------------------------------------------------------

GLProgramState* GLProgramState::create(GLProgram* program)
{
    // Unlike getOrCreateWithGLProgram, this makes a private state on each call. It is
    // autoreleased, so the caller has to retain it to keep it.
    auto* state = new (std::nothrow) GLProgramState();
    if (state && state->init(program)) {
        state->autorelease();
        return state;
    }
    // Reached for a null program or a failed allocation; deleting null is harmless.
    delete state;
    return nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program)
{
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    // An unknown key gives null here, and so a null state rather than a default one.
    GLProgram* program = cache ? cache->getGLProgram(key) : nullptr;
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key, Texture2D* texture)
{
    // Only these three keys have a two-texture counterpart; any other key falls through to the
    // ordinary program even when there is an alpha texture.
    if (texture && texture->getAlphaTexture()) {
        // The two-texture programs sample colour from unit 0 and alpha from unit 1.
        if (key == "ShaderPositionTextureColor")
            return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureColor");
        if (key == "ShaderPositionTextureColor_noMVP")
            return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureColor_noMVP");
        if (key == "ShaderUIGrayScale") return getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureGray_noMVP");
    }
    return getOrCreateWithGLProgramName(key);
}

GLProgramState::~GLProgramState() { safeRelease(_glprogram); }

bool GLProgramState::init(GLProgram* program)
{
    if (!program) return false;
    _glprogram = program;
    // Keeps the program alive as long as the state, which matters because the values below point
    // into its records.
    _glprogram->retain();
    for (const auto& entry : program->getVertexAttribs()) {
        _attributes[entry.first] = VertexAttribValue(program->getVertexAttrib(entry.first));
    }
    for (const auto& entry : program->getUniforms()) {
        // Values are keyed by location, and the name map leads to that key. Only user uniforms get
        // an entry; built-ins are set by setUniformsForBuiltins.
        _uniforms[entry.second.location] = UniformValue(program->getUniform(entry.first), program);
        _uniformsByName[entry.first] = entry.second.location;
    }
    return true;
}

// Looks the records up again by name and rebuilds the attribute mask. It returns at once unless
// the dirty flag is set, so the accessors and apply steps can all call it cheaply.
void GLProgramState::updateUniformsAndAttributes()
{
    if (!_uniformAttributeValueDirty) return;
    for (auto& entry : _uniformsByName) {
        // The map key stays the location seen in init and serves only as an identity; apply reads
        // the current location from the record found here.
        _uniforms[entry.second]._uniform = _glprogram->getUniform(entry.first);
    }
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        entry.second._vertexAttrib = _glprogram->getVertexAttrib(entry.first);
        if (entry.second._enabled && entry.second._vertexAttrib) {
            // One bit per attribute location: enabled position (0) and texture coordinates (2)
            // give 1 | 4 = 5.
            _vertexAttribsFlags |= 1u << entry.second._vertexAttrib->index;
        }
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView)
{
    // The program goes first, since both the built-in and the user uniforms are written to
    // whichever program is current.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    updateUniformsAndAttributes();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    updateUniformsAndAttributes();
    // With no attribute set, neither the enabled arrays nor the pointers are touched, so whatever
    // the caller has set up stays in force.
    if (_vertexAttribsFlags) {
        // Passing false leaves enabling the arrays to the caller; the pointers are still set.
        if (applyAttribFlags) GL::enableVertexAttribs(_vertexAttribsFlags);
        for (auto& entry : _attributes)
            entry.second.apply();
    }
}

void GLProgramState::applyUniforms()
{
    updateUniformsAndAttributes();
    for (auto& entry : _uniforms)
        entry.second.apply();
}

// Returns a pointer into the state's own map, usable while the state lives. Null means the program
// has no user uniform of that name, which includes uniforms the linker removed as unused.
UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    updateUniformsAndAttributes();
    auto it = _uniformsByName.find(name);
    if (it == _uniformsByName.end()) return nullptr;
    return &_uniforms[it->second];
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name)
{
    updateUniformsAndAttributes();
    auto it = _attributes.find(name);
    return it == _attributes.end() ? nullptr : &it->second;
}

void GLProgramState::setUniformInt(const std::string& name, int value)
{
    // Unknown names are ignored without a message, in this setter and the ones below, so one
    // caller can serve programs with different uniforms. Nothing reaches GL until the state is
    // applied.
    if (UniformValue* v = getUniformValue(name)) v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& name, float value)
{
    if (UniformValue* v = getUniformValue(name)) v->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value)
{
    if (UniformValue* v = getUniformValue(name)) v->setVec2(value);
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value)
{
    if (UniformValue* v = getUniformValue(name)) v->setVec3(value);
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value)
{
    if (UniformValue* v = getUniformValue(name)) v->setVec4(value);
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value)
{
    if (UniformValue* v = getUniformValue(name)) v->setMat4(value);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, GLvoid* pointer)
{
    VertexAttribValue* v = getVertexAttribValue(name);
    if (!v || !v->_vertexAttrib) return;
    v->setPointer(size, type, normalized, stride, pointer);
    // The mask is updated here because the refresh has already run and won't recompute it. Setting
    // location 1 on a mask of 1 gives 3; setting it again changes nothing.
    _vertexAttribsFlags |= 1u << v->_vertexAttrib->index;
}

// ---- GLProgramStateCache ---------------------------------------------------

namespace {
GLProgramStateCache* sharedStateCache = nullptr;
}

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    // Creating this cache makes no GL calls; states are added as programs are asked for.
    if (!sharedStateCache) sharedStateCache = new GLProgramStateCache();
    return sharedStateCache;
}

void GLProgramStateCache::destroyInstance()
{
    delete sharedStateCache;
    sharedStateCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache()
{
    // Drops the cache's reference to each state. A state nobody else retained is destroyed and
    // releases its program in turn.
    for (auto& entry : _glProgramStates)
        entry.second->release();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    // Keying by address works because each stored state retains its program, so the address can't
    // be reused by another program while the entry exists.
    auto it = _glProgramStates.find(program);
    if (it != _glProgramStates.end()) return it->second;
    auto* state = new (std::nothrow) GLProgramState();
    if (!state || !state->init(program)) {
        // A null program ends here too: init refuses it, so no entry is stored under a null key.
        delete state;
        return nullptr;
    }
    // The map takes over the reference from new, with no autorelease; callers get a borrowed
    // pointer.
    _glProgramStates[program] = state;
    return state;
}

} // namespace tern
