// GLProgramState: a GLProgram with the values of its uniforms and attributes.
//
//     auto* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor");
//     state->setUniformVec4("u_color", Vec4(1, 0, 0, 1));
//     state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, vertices);
//     state->apply(modelView);   // program, built-in uniforms, attributes, uniforms
//     glDrawArrays(GL_TRIANGLES, 0, 3);
//
// Programs that need no per-node values share one state per program through
// GLProgramStateCache, so nodes drawn with the same program batch together.
#pragma once

#include <GLES2/gl2.h>

#include <functional>
#include <string>
#include <unordered_map>

#include "tern/base/Ref.h"
#include "tern/math/Math.h"
#include "tern/renderer/GLProgram.h"

namespace tern {

class Node;
class Texture2D;

// The value of one user uniform.
class UniformValue {
public:
    enum class Type { VALUE = 0, POINTER = 1, CALLBACK_FN = 2 };

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* program);
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    // Sends the value through the program's caching setters.
    void apply();

    void setInt(int value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    // Points at count floats (vectors by the uniform's type); the caller keeps them alive.
    void setFloatv(ssize_t count, const float* pointer);
    void setVec2v(ssize_t count, const Vec2* pointer);
    void setVec3v(ssize_t count, const Vec3* pointer);
    void setVec4v(ssize_t count, const Vec4* pointer);
    // A sampler: the texture name bound on textureUnit when applied.
    void setTexture(GLuint textureId, GLuint textureUnit);
    // A sampler: the texture (retained while held) bound on textureUnit when applied.
    void setTexture(Texture2D* texture, GLuint textureUnit);
    // The texture held by setTexture, or null.
    Texture2D* getTexture() const;
    // Calls the function with the program and the uniform when applied.
    void setCallback(const std::function<void(GLProgram*, Uniform*)>& callback);

    Type getType() const { return _type; }
    Uniform* getUniform() const { return _uniform; }

private:
    friend class GLProgramState;
    // Frees what the value owns: a function object or a held texture.
    void clearCallback();

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    Type _type = Type::VALUE;
    // Whether _value.tex.texture holds a reference.
    bool _holdsTexture = false;
    union U {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
            Texture2D* texture;
        } tex;
        struct {
            const float* pointer;
            GLsizei size;
        } floatv;
        std::function<void(GLProgram*, Uniform*)>* callback;
    } _value;
};

// The value of one vertex attribute.
class VertexAttribValue {
public:
    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {}
    VertexAttribValue(const VertexAttribValue& other);
    VertexAttribValue& operator=(const VertexAttribValue& other);
    ~VertexAttribValue();

    // Stores a glVertexAttribPointer description and enables the value.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer);
    // Calls the function with the attribute when applied, and enables the value.
    void setCallback(const std::function<void(VertexAttrib*)>& callback);
    // glVertexAttribPointer (or the callback) when enabled.
    void apply();

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    friend class GLProgramState;
    void clearCallback();

    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct Pointer {
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLsizei stride;
        GLvoid* pointer;
    };
    union U {
        Pointer pointer;
        std::function<void(VertexAttrib*)>* callback;
    } _value{};
};

class GLProgramState : public Ref {
public:
    // A new state for program, autoreleased; null on failure.
    static GLProgramState* create(GLProgram* program);
    // The shared state of program.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // The shared state of the built-in program of that key, or null.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key);
    // As above; for a texture with an ETC1 alpha companion the texture-colour
    // and grey keys become their two-texture forms.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key, Texture2D* texture);

    GLProgramState() = default;
    ~GLProgramState() override;

    // Retains program and makes one value per attribute and user uniform.
    bool init(GLProgram* program);

    // applyGLProgram, applyAttributes(true), applyUniforms.
    void apply(const Mat4& modelView);
    // Uses the program and sets its built-in uniforms for modelView.
    void applyGLProgram(const Mat4& modelView);
    // Enables the attribute arrays (when asked) and sets the attribute pointers.
    void applyAttributes(bool applyAttribFlags = true);
    // Sends every uniform value.
    void applyUniforms();

    // The value of the named uniform, or null.
    UniformValue* getUniformValue(const std::string& name);
    // Bit i set for each enabled attribute at index i.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    GLProgram* getGLProgram() const { return _glprogram; }

    // Sets a uniform when the program declares it; otherwise nothing.
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    // Describes an attribute array when the program has the attribute; otherwise nothing.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                GLvoid* pointer);
    // The value of the named attribute, or null when the program has none.
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // Remembers the node this state draws (not retained).
    void setNodeBinding(Node* node) { _nodeBinding = node; }
    Node* getNodeBinding() const { return _nodeBinding; }

protected:
    void updateUniformsAndAttributes();

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    GLProgram* _glprogram = nullptr;
    uint32_t _vertexAttribsFlags = 0;
    Node* _nodeBinding = nullptr;
};

// One shared GLProgramState per program.
class GLProgramStateCache {
public:
    // The single cache, made on first use.
    static GLProgramStateCache* getInstance();
    // Releases every cached state and deletes the cache.
    static void destroyInstance();

    // The cached state of program, made and stored on first request.
    GLProgramState* getGLProgramState(GLProgram* program);

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    std::unordered_map<GLProgram*, GLProgramState*> _glProgramStates;
};

} // namespace tern
