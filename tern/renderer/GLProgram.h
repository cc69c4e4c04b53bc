// GLProgram: one OpenGL ES 2.0 shader program with the engine's conventions.
//
//     auto* p = new GLProgram();
//     if (p->initWithByteArrays(vertexSource, fragmentSource) && p->link()) {
//         p->updateUniforms();
//         p->use();
//         p->setUniformsForBuiltins(modelView);
//     }
//
// Sources get a precision header and the built-in uniform declarations
// (TN_MVPMatrix, TN_Texture0, ...) in front; attributes are bound to fixed
// locations (0 a_position, 1 a_color, 2 a_texCoord, ...). Uniform setters
// remember the bytes last sent per location and skip unchanged values.
// Compile and link failures are logged with GL's info log.
#pragma once

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>

#include "tern/base/Ref.h"

namespace tern {

class Mat4;

// A vertex attribute of a linked program.
struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// A user (non built-in) uniform of a linked program.
struct Uniform {
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public Ref {
public:
    // Indices of the built-in uniform locations.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Fixed attribute locations.
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_TANGENT,
        VERTEX_ATTRIB_BINORMAL,
        VERTEX_ATTRIB_MAX,
    };

    // Built-in uniform names, by index.
    static const char* const UNIFORM_NAMES[UNIFORM_MAX];
    // Attribute names, by fixed location.
    static const char* const ATTRIBUTE_NAMES[VERTEX_ATTRIB_MAX];
    // The built-in uniform declarations put in front of every source.
    static const char* const UNIFORM_HEADER;

    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";

    GLProgram();
    ~GLProgram() override;

    // Compiles both sources with no extra headers or defines.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // Compiles both sources with the ';'-separated defines.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                            const std::string& compileTimeDefines);
    // Compiles both sources (a null source is skipped); false when one fails.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource, const std::string& compileTimeHeaders,
                            const std::string& compileTimeDefines);
    // Binds the fixed attribute locations and links; reads attributes and uniforms.
    bool link();
    // Looks up the built-in uniform locations and sets the sampler units.
    void updateUniforms();
    // Makes the program current through the GL state cache.
    void use();
    // glBindAttribLocation (before link).
    void bindAttribLocation(const std::string& name, GLuint index);
    // glGetUniformLocation.
    GLint getUniformLocation(const std::string& name) const;
    // The user uniform record of that name, or null.
    Uniform* getUniform(const std::string& name);
    // The attribute record of that name, or null.
    VertexAttrib* getVertexAttrib(const std::string& name);
    // The location of a built-in uniform (0 before updateUniforms, -1 when unused).
    GLint getUniformLocationForName(int builtinIndex) const { return _builtInUniforms[builtinIndex]; }

    // Uniform setters: each sends only when the value differs from the last sent.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count);

    // Built-in uniforms from the Director's current model-view matrix.
    void setUniformsForBuiltins();
    // Built-in uniforms (matrices, time, random numbers) for this model-view matrix.
    void setUniformsForBuiltins(const Mat4& modelView);

    // Forgets the GL names and cached values without deleting GL objects.
    void reset();
    // "<GLProgram = ... | Program = ..., VertexShader = ..., FragmentShader = ...>".
    virtual std::string getDescription() const;

    GLuint getProgram() const { return _program; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }

    // "A;B" -> "\n#define A\n#define B\n" (empty for empty text).
    static std::string convertDefines(const std::string& compileTimeDefines);

protected:
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                       const std::string& defines);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    // True when the bytes differ from the last sent to location (and records them).
    bool updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes);
    void clearHashForUniforms();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX];

    struct Flags {
        bool usesP = false;
        bool usesMultiViewP = false;
        bool usesMV = false;
        bool usesMVP = false;
        bool usesMultiViewMVP = false;
        bool usesNormal = false;
        bool usesTime = false;
        bool usesRandom = false;
    } _flags;

    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;

    struct CachedValue {
        void* data = nullptr;
        unsigned int bytes = 0;
    };
    std::unordered_map<GLint, CachedValue> _hashForUniforms;
};

} // namespace tern
