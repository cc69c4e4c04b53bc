/*
 * Builds a GL program from shader sources and feeds its uniforms, skipping a write whose value
 * equals the last one sent. The order of calls is initWithByteArrays, any bindAttribLocation,
 * link, updateUniforms, then use before values are set. link fills the attribute and user uniform
 * tables; updateUniforms finds the built-in TN_ locations and sets the flags that tell
 * setUniformsForBuiltins what to compute. The setters share updateUniformLocation, which keeps a
 * copy of the last value per location. Those copies describe one program object, so they are
 * dropped when a new one is set up or reset forgets the old one.
 */
#include "tern/renderer/GLProgram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tern/base/Log.h"
#include "tern/math/Mat4.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/renderer/GLStateCache.h"

namespace tern {

// Indexed by the UNIFORM_ constants, so the order must match them. The four texture names must
// stay together, because updateUniforms reaches them as UNIFORM_SAMPLER0 + unit.
const char* const GLProgram::UNIFORM_NAMES[UNIFORM_MAX] = {
    "TN_AmbientColor", "TN_PMatrix",  "TN_MultiViewPMatrix", "TN_MVMatrix", "TN_MVPMatrix", "TN_MultiViewMVPMatrix",
    "TN_NormalMatrix", "TN_Time",     "TN_SinTime",          "TN_CosTime",  "TN_Random01",  "TN_Texture0",
    "TN_Texture1",     "TN_Texture2", "TN_Texture3",
};

// For the entries that bindPredefinedVertexAttribs binds, the position in this array becomes the
// attribute's location, so reordering them changes where vertex data must be sent.
const char* const GLProgram::ATTRIBUTE_NAMES[VERTEX_ATTRIB_MAX] = {
    "a_position", "a_color",       "a_texCoord",   "a_texCoord1", "a_texCoord2", "a_texCoord3",
    "a_normal",   "a_blendWeight", "a_blendIndex", "a_tangent",   "a_binormal",
};

// Goes in front of both stages, so a shader source must not declare these names again. A uniform
// the shader does not use is inactive, gets location -1 and is never uploaded. The array size 4
// matches the four matrices that setUniformsForBuiltins sends.
const char* const GLProgram::UNIFORM_HEADER = "uniform mat4 TN_PMatrix;\n"
                                              "uniform mat4 TN_MultiViewPMatrix[4];\n"
                                              "uniform mat4 TN_MVMatrix;\n"
                                              "uniform mat4 TN_MVPMatrix;\n"
                                              "uniform mat4 TN_MultiViewMVPMatrix[4];\n"
                                              "uniform mat3 TN_NormalMatrix;\n"
                                              "uniform vec4 TN_Time;\n"
                                              "uniform vec4 TN_SinTime;\n"
                                              "uniform vec4 TN_CosTime;\n"
                                              "uniform vec4 TN_Random01;\n"
                                              "uniform sampler2D TN_Texture0;\n"
                                              "uniform sampler2D TN_Texture1;\n"
                                              "uniform sampler2D TN_Texture2;\n"
                                              "uniform sampler2D TN_Texture3;\n"
                                              "//CC INCLUDES END\n"
                                              "\n";

namespace {

// Attribute locations bound before every link (the skinning and tangent
// attributes are left to the linker).
constexpr int kPredefinedAttribCount = GLProgram::VERTEX_ATTRIB_NORMAL + 1;

std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating null, so 1 means an empty log.
    if (length <= 1) return std::string();
    std::vector<char> text(static_cast<size_t>(length));
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

// Has to be called before the program is deleted, because the log goes with it.
std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return std::string();
    std::vector<char> text(static_cast<size_t>(length));
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return std::string(text.data());
}

} // namespace

GLProgram::GLProgram() { std::memset(_builtInUniforms, 0, sizeof(_builtInUniforms)); }

GLProgram::~GLProgram()
{
    // Shader names are still set here only if link was not reached or did not succeed; a
    // successful link zeroes both. After reset all three names are 0 and no GL call is made.
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    if (_program) GL::deleteProgram(_program);
    clearHashForUniforms();
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    return initWithByteArrays(vertexSource, fragmentSource, "", "");
}

// The third argument is passed on as defines, with empty headers, so compileShader adds its
// default precision lines.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                   const std::string& compileTimeDefines)
{
    return initWithByteArrays(vertexSource, fragmentSource, "", compileTimeDefines);
}

// Turns a semicolon-separated list into #define lines: "A;B 1" becomes "\n#define A\n#define B
// 1\n". Name and value are separated by a space, as in GLSL, since the text is copied unchanged.
// Empty pieces, as in "A;;B", are dropped.
std::string GLProgram::convertDefines(const std::string& compileTimeDefines)
{
    if (compileTimeDefines.empty()) return std::string();
    std::string defines = compileTimeDefines;
    // The closing semicolon lets the loop handle the last piece like the others.
    if (defines.back() != ';') defines += ';';
    std::string result;
    size_t start = 0;
    for (size_t semi = defines.find(';'); semi != std::string::npos; semi = defines.find(';', start)) {
        if (semi > start) {
            result += "\n#define ";
            result.append(defines, start, semi - start);
        }
        start = semi + 1;
    }
    result += "\n";
    return result;
}

// A null source leaves that stage out. After a compile error the program and the shaders created
// so far keep their names, and the destructor deletes them.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                   const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    _program = glCreateProgram();
    const std::string defines = convertDefines(compileTimeDefines);
    _vertShader = _fragShader = 0;

    if (vertexSource && !compileShader(&_vertShader, GL_VERTEX_SHADER, vertexSource, compileTimeHeaders, defines)) {
        return false;
    }
    if (fragmentSource &&
        !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fragmentSource, compileTimeHeaders, defines)) {
        return false;
    }
    if (_vertShader) glAttachShader(_program, _vertShader);
    if (_fragShader) glAttachShader(_program, _fragShader);
    // Copies kept from an earlier program would make the first writes to this one look unchanged,
    // and GL would not receive them.
    clearHashForUniforms();
    return true;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                              const std::string& defines)
{
    if (!source) return false;
    std::string header = headers;
    // GLSL ES fragment shaders have no default float precision, so one must be set before the
    // float uniforms in UNIFORM_HEADER. Headers from the caller replace these lines and must then
    // set the precision themselves.
    if (header.empty()) {
        header = type == GL_VERTEX_SHADER ? "precision highp float;\n precision highp int;\n"
                                          : "precision mediump float;\n precision mediump int;\n";
    }
    // GL joins the four strings in this order. The defines begin and end with a newline, which
    // keeps each directive on a line of its own, and they stand before the source that tests them.
    const GLchar* sources[] = {header.c_str(), UNIFORM_HEADER, defines.c_str(), source};
    *shader = glCreateShader(type);
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        log("GLProgram: failed to compile the %s shader: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
            shaderInfoLog(*shader).c_str());
        return false;
    }
    return status == GL_TRUE;
}

// Gives the common attributes the same location in every program, so vertex data set up by index
// fits them all. GL applies the bindings at the next link, which is why link calls this first.
void GLProgram::bindPredefinedVertexAttribs()
{
    for (int i = 0; i < kPredefinedAttribCount; ++i) {
        glBindAttribLocation(_program, static_cast<GLuint>(i), ATTRIBUTE_NAMES[i]);
    }
}

// On failure the program is deleted and its name set to 0, so a second call returns false at once
// and a new initWithByteArrays is needed. On success the attribute and user uniform tables are
// filled, but the built-in locations still wait for updateUniforms.
bool GLProgram::link()
{
    if (!_program) return false;
    bindPredefinedVertexAttribs();
    glLinkProgram(_program);
    GLint status = GL_TRUE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        log("GLProgram: failed to link program %u: %s", _program, programInfoLog(_program).c_str());
        GL::deleteProgram(_program);
        _program = 0;
    } else {
        // Active variables and their locations are known only after a successful link.
        parseVertexAttribs();
        parseUniforms();
        // The shaders are still attached, so GL only marks them for deletion and frees them
        // together with the program.
        if (_vertShader) glDeleteShader(_vertShader);
        if (_fragShader) glDeleteShader(_fragShader);
        _vertShader = _fragShader = 0;
    }
    return status == GL_TRUE;
}

// Lists the attributes the linked program really uses; one that the linker removed has no entry,
// and getVertexAttrib answers null for it.
void GLProgram::parseVertexAttribs()
{
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count);
    if (count <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;
    // One extra char leaves room beyond the longest name, whose reported length already includes
    // the null.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; ++i) {
        VertexAttrib attrib;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), maxLength, nullptr, &attrib.size, &attrib.type,
                          name.data());
        attrib.name = name.data();
        // The index i of the enumeration need not be the attribute's location, so the location is
        // asked for by name.
        attrib.index = static_cast<GLuint>(glGetAttribLocation(_program, name.data()));
        _vertexAttribs[attrib.name] = attrib;
    }
}

void GLProgram::parseUniforms()
{
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    if (count <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; ++i) {
        Uniform uniform;
        glGetActiveUniform(_program, static_cast<GLuint>(i), maxLength, nullptr, &uniform.size, &uniform.type,
                           name.data());
        std::string text(name.data());
        // Built-in uniforms are handled by updateUniforms through their fixed names, so getUniform
        // answers null for them.
        if (text.compare(0, 3, "TN_") == 0) continue;
        if (maxLength > 3) {
            // GL reports an array by its first element: "u_values[0]" is stored as "u_values", and
            // its location is that of element 0.
            const size_t bracket = text.rfind('[');
            if (bracket != std::string::npos) text.erase(bracket);
        }
        uniform.name = text;
        uniform.location = glGetUniformLocation(_program, text.c_str());
        glGetError();
        // Linking again overwrites the entry of the same name with the new location.
        _userUniforms[uniform.name] = uniform;
    }
}

// Must follow a successful link, which does not call it. A location of -1 means the shader does
// not use that uniform, and its flag then spares setUniformsForBuiltins the work of computing the
// value.
void GLProgram::updateUniforms()
{
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        _builtInUniforms[i] = glGetUniformLocation(_program, UNIFORM_NAMES[i]);
    }
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMultiViewP = _builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesMultiViewMVP = _builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    // The three time vectors share one flag. If only one of them is active, the setters skip the
    // others because their location is -1.
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
        _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the program in use, so it has to be current before the samplers are
    // set.
    use();
    // Ties TN_Texture0 to TN_Texture3 to texture units 0 to 3. The program object keeps these
    // values, so they need not be sent again at each draw.
    for (int unit = 0; unit < 4; ++unit) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) setUniformLocationWith1i(location, unit);
    }
    // Reads and clears an error flag, so that a later check does not report an error from here.
    glGetError();
}

void GLProgram::use() { GL::useProgram(_program); }

// Takes effect at the next link, so call it between initWithByteArrays and link. For a name that
// bindPredefinedVertexAttribs covers, link replaces the index given here.
void GLProgram::bindAttribLocation(const std::string& name, GLuint index)
{
    glBindAttribLocation(_program, index, name.c_str());
}

// Asks GL each time, so it finds TN_ names as well. It gives -1 for a name that is not active,
// which the setters ignore.
GLint GLProgram::getUniformLocation(const std::string& name) const
{
    return glGetUniformLocation(_program, name.c_str());
}

// The pointer leads into the table this program owns, so it must not outlive the program.
Uniform* GLProgram::getUniform(const std::string& name)
{
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// Tells a setter whether to call GL: true when the value is new or differs from the stored copy,
// false when it is equal or the location is negative. Setting 0.5f twice at one location reaches
// GL once. The comparison is by bytes, so 0.0f and -0.0f count as different. A direct glUniform
// call elsewhere would leave the copy out of date and could make a later write be skipped.
bool GLProgram::updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes)
{
    if (location < 0) return false;
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        void* copy = std::malloc(bytes);
        // Without memory for a copy the value is still sent; it is just not remembered.
        if (!copy) return true;
        std::memcpy(copy, data, bytes);
        _hashForUniforms[location] = CachedValue{copy, bytes};
        return true;
    }
    CachedValue& cached = it->second;
    // A longer write, such as an array with a higher count, cannot be compared with the shorter
    // copy, so the copy grows and the value is sent.
    if (cached.bytes < bytes) {
        void* grown = std::realloc(cached.data, bytes);
        if (!grown) return true;
        cached.data = grown;
        cached.bytes = bytes;
        std::memcpy(cached.data, data, bytes);
        return true;
    }
    // Only the first bytes are compared and replaced when the write is shorter than the copy.
    // After 4 floats, a write of 2 touches 8 bytes and keeps the rest, just as GL keeps the later
    // array elements.
    if (std::memcmp(cached.data, data, bytes) == 0) return false;
    std::memcpy(cached.data, data, bytes);
    return true;
}

// The copies are raw malloc blocks, so they must be freed before the map lets go of the pointers.
void GLProgram::clearHashForUniforms()
{
    for (auto& entry : _hashForUniforms)
        std::free(entry.second.data);
    _hashForUniforms.clear();
}

// This and the setters below write to the program in use, so use must come first; the cached copy
// belongs to this object whichever program is current.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    // The components are gathered in an array so that they are stored and compared as one value.
    const GLfloat v[2] = {f1, f2};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat v[3] = {f1, f2, f3};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat v[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (updateUniformLocation(location, floats, sizeof(float) * count))
        glUniform1fv(location, static_cast<GLsizei>(count), floats);
}

// count is the number of vectors, not of floats: 3 vectors are 6 floats, or 24 bytes.
void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 2 * count))
        glUniform2fv(location, static_cast<GLsizei>(count), floats);
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 3 * count))
        glUniform3fv(location, static_cast<GLsizei>(count), floats);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * count))
        glUniform4fv(location, static_cast<GLsizei>(count), floats);
}

// Each matrix is 9 floats in column order. ES 2.0 accepts only GL_FALSE for the transpose
// argument, so the caller must lay them out that way.
void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count)
{
    if (updateUniformLocation(location, matrices, sizeof(float) * 9 * count))
        glUniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count)
{
    if (updateUniformLocation(location, matrices, sizeof(float) * 16 * count))
        glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
}

// Takes the model-view matrix from the bridge, or the identity when that hook is not set.
void GLProgram::setUniformsForBuiltins()
{
    const DirectorBridge& director = directorBridge();
    setUniformsForBuiltins(director.getModelViewMatrix ? director.getModelViewMatrix() : Mat4::IDENTITY);
}

// Computes and sends just the built-in uniforms whose flags updateUniforms set. The program must
// be in use already. Each bridge hook is tested before it is called and has a default value.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    const DirectorBridge& director = directorBridge();
    // Without a Director the projection is the identity.
    const size_t stackCount = director.getProjectionMatrixStackSize ? director.getProjectionMatrixStackSize() : 1;
    auto projection = [&](size_t index) -> const Mat4& {
        return director.getProjectionMatrix ? director.getProjectionMatrix(index) : Mat4::IDENTITY;
    };
    const Mat4& p = projection(0);
    // The shader arrays hold four matrices: a stack of 6 is cut to 4, and with a stack of 2 the
    // last two entries stay the identity.
    const size_t views = stackCount < 4 ? stackCount : 4;

    if (_flags.usesP) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], p.m, 1);
    }
    if (_flags.usesMultiViewP) {
        Mat4 matrices[4] = {Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY};
        for (size_t i = 0; i < views; ++i)
            matrices[i] = projection(i);
        // The four matrices are read as one run of 64 floats, so Mat4 must contain nothing but its
        // 16 floats.
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], matrices[0].m, 4);
    }
    if (_flags.usesMV) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags.usesMVP) {
        const Mat4 mvp = p * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if (_flags.usesMultiViewMVP) {
        Mat4 matrices[4] = {Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY};
        for (size_t i = 0; i < views; ++i)
            matrices[i] = projection(i) * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], matrices[0].m, 4);
    }
    if (_flags.usesNormal) {
        // Normals need the inverse transpose of the model-view matrix to stay perpendicular under
        // uneven scaling: a scale of (2, 1, 1) gives (0.5, 1, 1). The translation in elements 12
        // to 14 is cleared first, since it must not move a direction, and the upper 3 x 3 part is
        // then copied by columns.
        Mat4 mvInverse = modelView;
        mvInverse.m[12] = mvInverse.m[13] = mvInverse.m[14] = 0.0f;
        mvInverse.inverse();
        mvInverse.transpose();
        const GLfloat normalMatrix[9] = {
            mvInverse.m[0], mvInverse.m[1], mvInverse.m[2], mvInverse.m[4],  mvInverse.m[5],
            mvInverse.m[6], mvInverse.m[8], mvInverse.m[9], mvInverse.m[10],
        };
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
    }
    if (_flags.usesTime) {
        const unsigned int frames = director.getTotalFrames ? director.getTotalFrames() : 0;
        const float interval = director.getAnimationInterval ? director.getAnimationInterval() : 1.0f / 60;
        // Time is frames multiplied by the interval, not a clock reading. 120 frames at 1/60 give
        // t = 2, so TN_Time is (0.2, 2, 4, 8).
        const float t = static_cast<float>(frames) * interval;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2, t * 4);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }
    if (_flags.usesRandom) {
        // The divisor is 2^31, which maps rand() to the range 0 to 1 where RAND_MAX is 2^31 - 1.
        // Four new numbers are drawn on each call.
        constexpr float scale = 1.0f / 2147483648.0f;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], static_cast<float>(std::rand()) * scale,
                                 static_cast<float>(std::rand()) * scale, static_cast<float>(std::rand()) * scale,
                                 static_cast<float>(std::rand()) * scale);
    }
}

// Forgets the GL names without deleting them, which fits a context that is already gone; with a
// live one the objects would leak. The cached values go too, so that the next program receives all
// its uniforms. initWithByteArrays, link and updateUniforms must then run again.
void GLProgram::reset()
{
    _vertShader = _fragShader = 0;
    std::memset(_builtInUniforms, 0, sizeof(_builtInUniforms));
    _program = 0;
    clearHashForUniforms();
}

std::string GLProgram::getDescription() const
{
    char text[160];
    // The longest possible text fits in the 160 characters, and snprintf would cut anything beyond
    // them.
    std::snprintf(text, sizeof(text), "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertShader),
                  static_cast<int>(_fragShader));
    return text;
}

} // namespace tern
