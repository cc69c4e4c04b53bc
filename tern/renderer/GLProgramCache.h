// GLProgramCache: the process-wide owner of the built-in GL programs.
//
//     GLProgram* p = GLProgramCache::getInstance()->getGLProgram(
//         GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
//
// The first getInstance compiles and links all 35 built-in programs and
// keeps them under their keys until destroyInstance (the Director's reset).
// A cache made while a Director exists listens on its dispatcher for
// "config_file_loaded" and rebuilds the lit programs when it arrives.
#pragma once

#include <string>
#include <unordered_map>

#include "tern/base/Ref.h"

namespace tern {

class EventListenerCustom;
class GLProgram;

class GLProgramCache : public Ref {
public:
    // The built-in program types, in key-table order.
    enum {
        kShaderType_PositionTextureColor,
        kShaderType_PositionTextureColor_noMVP,
        kShaderType_PositionTextureColorAlphaTest,
        kShaderType_PositionTextureColorAlphaTestNoMV,
        kShaderType_PositionColor,
        kShaderType_PositionColorTextureAsPointsize,
        kShaderType_PositionColor_noMVP,
        kShaderType_PositionTexture,
        kShaderType_PositionTexture_uColor,
        kShaderType_PositionTextureA8Color,
        kShaderType_Position_uColor,
        kShaderType_PositionLengthTexureColor,
        kShaderType_LabelDistanceFieldNormal,
        kShaderType_LabelDistanceFieldGlow,
        kShaderType_UIGrayScale,
        kShaderType_LabelNormal,
        kShaderType_LabelOutline,
        kShaderType_3DPosition,
        kShaderType_3DPositionTex,
        kShaderType_3DSkinPositionTex,
        kShaderType_3DPositionNormal,
        kShaderType_3DPositionNormalTex,
        kShaderType_3DSkinPositionNormalTex,
        kShaderType_3DPositionBumpedNormalTex,
        kShaderType_3DSkinPositionBumpedNormalTex,
        kShaderType_3DParticleTex,
        kShaderType_3DParticleColor,
        kShaderType_3DSkyBox,
        kShaderType_3DTerrain,
        kShaderType_CameraClear,
        kShaderType_ETC1ASPositionTextureColor,
        kShaderType_ETC1ASPositionTextureColor_noMVP,
        kShaderType_ETC1ASPositionTextureGray,
        kShaderType_ETC1ASPositionTextureGray_noMVP,
        kShaderType_LayerRadialGradient,
        kShaderType_MAX,
    };

    // The key of each built-in type.
    static const char* const KEYS[kShaderType_MAX];

    // The single cache, made (and every built-in program compiled) on first use.
    static GLProgramCache* getInstance();
    // Releases the cache and its programs.
    static void destroyInstance();

    GLProgramCache() = default;
    ~GLProgramCache() override;

    // Loads the built-in programs and listens for "config_file_loaded".
    bool init();
    // Compiles, links and stores every built-in program (existing keys are kept).
    void loadDefaultGLPrograms();
    // Compiles and links program from the sources of a built-in type (0..34).
    void loadDefaultGLProgram(GLProgram* program, int type);
    // Rebuilds the five lit 3D programs with the current light limits.
    void reloadDefaultGLProgramsRelativeToLights();
    // The program stored under key, or null.
    GLProgram* getGLProgram(const std::string& key) const;

    // The light-count defines put in front of the lit 3D sources.
    static std::string lightDefines();

private:
    std::unordered_map<std::string, GLProgram*> _programs;
    // Our "config_file_loaded" listener on the Director's dispatcher (retained), or null.
    EventListenerCustom* _configListener = nullptr;
};

} // namespace tern
