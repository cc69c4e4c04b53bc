/*
 * Builds the built-in shader programs once, keeps them by key, and rebuilds the lit ones when the
 * light limits change. A type number ties everything together: it indexes both the key table and
 * the source table, and decides whether light defines are put in front of the sources. First use
 * runs init, which compiles each type in turn and then subscribes to the configuration event if a
 * dispatcher exists. A rebuild reuses the stored program objects, so pointers that callers already
 * hold stay valid. Lookups hand out borrowed pointers, since the cache holds the reference it got
 * from creating each program.
 */
#include "tern/renderer/GLProgramCache.h"

#include <cstdio>

#include "tern/base/Configuration.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/platform/DirectorBridge.h"
#include "tern/renderer/BuiltinShaders.h"
#include "tern/renderer/GLProgram.h"

namespace tern {

// Position is the only link between a key, its enum value and its row in sourcesTable, so a new
// type needs an entry at the same index in all three. Index 14, for example, is
// kShaderType_UIGrayScale, "ShaderUIGrayScale" and the grey fragment stage. GLProgramState looks
// some of these strings up literally, and the leading '#' is part of the key.
const char* const GLProgramCache::KEYS[kShaderType_MAX] = {
    "ShaderPositionTextureColor",
    "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",
    "ShaderPositionColorTexAsPointsize",
    "ShaderPositionColor_noMVP",
    "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",
    "ShaderLabelDFGlow",
    "ShaderUIGrayScale",
    "ShaderLabelNormal",
    "ShaderLabelOutline",
    "Shader3DPosition",
    "Shader3DPositionTexture",
    "Shader3DSkinPositionTexture",
    "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture",
    "Shader3DPositionBumpedNormalTexture",
    "Shader3DSkinPositionBumpedNormalTexture",
    "Shader3DParticleTexture",
    "Shader3DParticleColor",
    "Shader3DSkybox",
    "Shader3DTerrain",
    "ShaderCameraClear",
    "#ShaderETC1ASPositionTextureColor",
    "#ShaderETC1ASPositionTextureColor_noMVP",
    "#ShaderETC1ASPositionTextureGray",
    "#ShaderETC1ASPositionTextureGray_noMVP",
    "ShaderLayerRadialGradient",
};

namespace {

GLProgramCache* sharedCache = nullptr;

// The Director's dispatcher, or null while there is no Director.
EventDispatcher* directorDispatcher()
{
    // The bridge entry may be unset, so it is tested before it is called.
    const auto& get = directorBridge().getEventDispatcher;
    return get ? get() : nullptr;
}

// Both pointers are borrowed from the shader constants; nothing here frees them.
struct Sources {
    const char* vert;
    const char* frag;
};

using namespace shaders;

// Vertex and fragment stage of each type; the lit types (20..24) are built
// with the light defines in loadDefaultGLProgram.
const Sources* sourcesTable()
{
    // Built on first use: some sources are composed at static initialisation.
    static const Sources table[GLProgramCache::kShaderType_MAX] = {
        {POSITION_TEXTURE_COLOR_VERT, POSITION_TEXTURE_COLOR_FRAG},
        {POSITION_TEXTURE_COLOR_NO_MVP_VERT, POSITION_TEXTURE_COLOR_FRAG},
        {POSITION_TEXTURE_COLOR_VERT, POSITION_TEXTURE_COLOR_ALPHA_TEST_FRAG},
        {POSITION_TEXTURE_COLOR_NO_MVP_VERT, POSITION_TEXTURE_COLOR_ALPHA_TEST_FRAG},
        {POSITION_COLOR_VERT, POSITION_COLOR_FRAG},
        {POSITION_COLOR_TEX_AS_POINTSIZE_VERT, POSITION_COLOR_FRAG},
        {POSITION_TEXTURE_COLOR_NO_MVP_VERT, POSITION_COLOR_FRAG},
        {POSITION_TEXTURE_VERT, POSITION_TEXTURE_FRAG},
        {POSITION_TEXTURE_VERT, POSITION_TEXTURE_UCOLOR_FRAG},
        {POSITION_TEXTURE_COLOR_VERT, POSITION_TEXTURE_A8_COLOR_FRAG},
        {POSITION_UCOLOR_VERT, POSITION_COLOR_FRAG},
        {POSITION_COLOR_LENGTH_TEXTURE_VERT, POSITION_COLOR_LENGTH_TEXTURE_FRAG},
        {POSITION_TEXTURE_COLOR_VERT, LABEL_DISTANCE_FIELD_NORMAL_FRAG},
        {POSITION_TEXTURE_COLOR_VERT, LABEL_DISTANCE_FIELD_GLOW_FRAG},
        {POSITION_TEXTURE_COLOR_NO_MVP_VERT, POSITION_TEXTURE_GRAY_FRAG},
        {POSITION_TEXTURE_COLOR_VERT, LABEL_NORMAL_FRAG},
        {POSITION_TEXTURE_COLOR_VERT, LABEL_OUTLINE_FRAG},
        {POSITION_3D_VERT, COLOR_3D_FRAG},
        {POSITION_3D_VERT, COLOR_TEXTURE_3D_FRAG},
        {SKIN_POSITION_TEXTURE_3D_VERT, COLOR_TEXTURE_3D_FRAG},
        {POSITION_NORMAL_TEXTURE_3D_VERT, COLOR_NORMAL_3D_FRAG},
        {POSITION_NORMAL_TEXTURE_3D_VERT, COLOR_NORMAL_TEXTURE_3D_FRAG},
        {SKIN_POSITION_NORMAL_TEXTURE_3D_VERT, COLOR_NORMAL_TEXTURE_3D_FRAG},
        {POSITION_NORMAL_TEXTURE_3D_VERT, COLOR_NORMAL_TEXTURE_3D_FRAG},
        {SKIN_POSITION_NORMAL_TEXTURE_3D_VERT, COLOR_NORMAL_TEXTURE_3D_FRAG},
        {PARTICLE_3D_VERT, PARTICLE_TEXTURE_3D_FRAG},
        {PARTICLE_3D_VERT, PARTICLE_COLOR_3D_FRAG},
        {SKYBOX_3D_VERT, SKYBOX_3D_FRAG},
        {TERRAIN_3D_VERT, TERRAIN_3D_FRAG},
        {CAMERA_CLEAR_VERT, CAMERA_CLEAR_FRAG},
        {POSITION_TEXTURE_COLOR_VERT, ETC1_AS_POSITION_TEXTURE_COLOR_FRAG},
        {POSITION_TEXTURE_COLOR_NO_MVP_VERT, ETC1_AS_POSITION_TEXTURE_COLOR_FRAG},
        {POSITION_TEXTURE_COLOR_VERT, ETC1_AS_POSITION_TEXTURE_GRAY_FRAG},
        {POSITION_TEXTURE_COLOR_NO_MVP_VERT, ETC1_AS_POSITION_TEXTURE_GRAY_FRAG},
        {LAYER_RADIAL_GRADIENT_VERT, LAYER_RADIAL_GRADIENT_FRAG},
    };
    return table;
}

// A range test, which works only while the five lit types stay adjacent in the enum, from 20 to 24
// with both ends included.
bool isLit(int type)
{
    return type >= GLProgramCache::kShaderType_3DPositionNormal &&
        type <= GLProgramCache::kShaderType_3DSkinPositionBumpedNormalTex;
}

// Types 23 and 24 use the same source pairs as 21 and 22; this test is what makes them different,
// by adding USE_NORMAL_MAPPING.
bool isBumped(int type)
{
    return type == GLProgramCache::kShaderType_3DPositionBumpedNormalTex ||
        type == GLProgramCache::kShaderType_3DSkinPositionBumpedNormalTex;
}

} // namespace

GLProgramCache* GLProgramCache::getInstance()
{
    if (!sharedCache) {
        sharedCache = new (std::nothrow) GLProgramCache();
        if (sharedCache && !sharedCache->init()) {
            safeReleaseNull(sharedCache);
        }
    }
    return sharedCache;
}

void GLProgramCache::destroyInstance() { safeReleaseNull(sharedCache); }

GLProgramCache::~GLProgramCache()
{
    // The listener's callback captures a raw this, so it has to leave the dispatcher before the
    // cache is gone, or a later event would call into a destroyed object.
    if (_configListener) {
        // The Director's reset has usually dropped every listener already;
        // removing an unknown listener does nothing.
        if (EventDispatcher* dispatcher = directorDispatcher()) dispatcher->removeEventListener(_configListener);
        safeReleaseNull(_configListener);
    }
    // Gives back the one reference per program that the map has held since creation; a program
    // retained elsewhere lives on.
    for (auto& entry : _programs)
        entry.second->release();
}

bool GLProgramCache::init()
{
    loadDefaultGLPrograms();
    // Listen through the Director's dispatcher; a cache made without a
    // Director has nobody to hear from (and makes no Director for it).
    if (EventDispatcher* dispatcher = directorDispatcher()) {
        // Loading comes first, so the callback finds the lit programs already stored.
        _configListener = EventListenerCustom::create(
            "config_file_loaded", [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
        if (_configListener) {
            // Our own reference keeps the pointer valid until the destructor passes it to
            // removeEventListener, even if the dispatcher has let go by then.
            _configListener->retain();
            dispatcher->addEventListenerWithFixedPriority(_configListener, -1);
        }
    }
    return true;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    for (int type = 0; type < kShaderType_MAX; ++type) {
        auto* program = new GLProgram();
        loadDefaultGLProgram(program, type);
        // emplace leaves an existing entry alone, so on a repeated call the older program, which
        // callers may hold, wins and the freshly built one is released.
        if (_programs.emplace(KEYS[type], program).second == false) {
            program->release();
        }
    }
}

std::string GLProgramCache::lightDefines()
{
    const Configuration* config = Configuration::getInstance();
    const int directional = config->getMaxSupportDirLightInShader();
    const int point = config->getMaxSupportPointLightInShader();
    const int spot = config->getMaxSupportSpotLightInShader();
    char text[256];
    // The fixed text is about 100 characters and three ints add at most 33, so 256 bytes suffice.
    // With limits 1, 2 and 3 it defines MAX_DIRECTIONAL_LIGHT_NUM as 1, MAX_POINT_LIGHT_NUM as 2
    // and MAX_SPOT_LIGHT_NUM as 3.
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n"
                  "#define MAX_SPOT_LIGHT_NUM %d \n",
                  directional, point, spot);
    return text;
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type)
{
    // Guards the table index: 34 is the last type accepted, while -1 and 35 leave the program
    // untouched.
    if (type < 0 || type >= kShaderType_MAX) return;
    const Sources& sources = sourcesTable()[type];
    if (isLit(type)) {
        std::string defines = lightDefines();
        if (isBumped(type)) defines += "\n#define USE_NORMAL_MAPPING 1 \n";
        // The defines must precede the source, because the preprocessor only replaces names after
        // their definition. The joined strings are locals and stay alive through the compile call
        // below.
        const std::string vert = defines + sources.vert;
        const std::string frag = defines + sources.frag;
        program->initWithByteArrays(vert.c_str(), frag.c_str());
    } else {
        program->initWithByteArrays(sources.vert, sources.frag);
    }
    // Extra names must be bound before link, since GL applies attribute bindings only when a
    // program is linked. Here aVertex gets location 0, the slot a_position has elsewhere.
    if (type == kShaderType_Position_uColor) {
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    } else if (type == kShaderType_PositionLengthTexureColor) {
        // Its texture coordinates take the slot of a_texCoord, so callers
        // can rely on the usual attribute flags.
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    // Uniform locations exist only after linking, so updateUniforms has to come second.
    program->link();
    program->updateUniforms();
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights()
{
    // The limits are compiled in as constants, so new ones take effect only by recompiling; unlit
    // types don't use them and are skipped.
    for (int type = kShaderType_3DPositionNormal; type <= kShaderType_3DSkinPositionBumpedNormalTex; ++type) {
        GLProgram* program = getGLProgram(KEYS[type]);
        if (!program) continue;
        // The rebuilt program starts with default uniform values. Without clearing the remembered
        // bytes, the setters would take old values as already sent and skip them.
        program->reset();
        loadDefaultGLProgram(program, type);
    }
}

// The pointer is not retained for the caller; retain it to keep it beyond destroyInstance.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const
{
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

} // namespace tern
