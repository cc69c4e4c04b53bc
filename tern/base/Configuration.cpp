/*
 * Keeps settings and GPU facts in one dictionary under string keys, and mirrors GPU facts in typed
 * fields. init stores the build facts, gatherGPUInfo needs a current GL context and passes its
 * findings to applyGPUInfo, and loadConfigFile merges a file and announces it. The last write to a
 * key wins, but writing a key through setValue or a file does not change the typed field beside
 * it.
 */
#include "tern/base/Configuration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <new>

#include "tern/base/EventCustom.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/Version.h"
#include "tern/platform/DirectorBridge.h"

namespace tern {

Configuration* Configuration::s_sharedConfiguration = nullptr;

Configuration::Configuration() : _loadedEvent(new EventCustom("config_file_loaded")) {}

Configuration::~Configuration() { safeReleaseNull(_loadedEvent); }

Configuration* Configuration::getInstance()
{
    if (!s_sharedConfiguration) {
        // A failed allocation gives null instead of throwing, so getInstance can return null; the
        // next call tries again.
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration) s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() { safeReleaseNull(s_sharedConfiguration); }

bool Configuration::init()
{
    _valueDict["tern.version"] = Value(engineVersion());
    _valueDict["tern.compiled_with_profiler"] = Value(false);
    _valueDict["tern.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["tern.build_type"] = Value("RELEASE");
    return true;
}

namespace {

std::string glString(GLenum name)
{
    // glGetString may answer null, which std::string must not be built from, so null becomes an
    // empty string.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

void Configuration::gatherGPUInfo()
{
    // Asked of GL itself, whichever way the context was made (EGL or GLX):
    // without a current context the dispatch layer answers null.
    GPUInfo info;
    // The version doubles as the test for a context. Returning here leaves the facts of an earlier
    // call in place.
    info.version = glString(GL_VERSION);
    if (info.version.empty()) {
        log("Configuration: no current GL context; GPU facts not gathered");
        return;
    }
    info.vendor = glString(GL_VENDOR);
    info.renderer = glString(GL_RENDERER);
    info.extensions = glString(GL_EXTENSIONS); // copied: the driver owns its text
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &info.maxTextureUnits);
    // A rejected query writes nothing, so the field then keeps the value GPUInfo started with.
    glGetIntegerv(GL_MAX_SAMPLES_APPLE, &info.maxSamplesAllowed);
    // A driver without a multisampling limit rejects the query; don't leave
    // that error for the next caller of glGetError.
    while (glGetError() != GL_NO_ERROR) {}
    applyGPUInfo(info);
}

bool Configuration::isSoftwareRasterizer(const std::string& renderer)
{
    // Searched as a substring because renderer strings carry more than the bare name, such as
    // version details.
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

bool Configuration::hasExtension(const std::string& extensions, const char* name)
{
    const size_t length = std::strlen(name);
    if (length == 0) return false;
    // Accepts whole names alone, as one extension's name may begin another's. Looking for
    // "GL_OES_depth24" in "GL_OES_depth24_x GL_OES_depth24", the hit at 0 is followed by '_' and
    // fails; the hit at 17 ends at 31, the text's length, and counts.
    for (size_t pos = extensions.find(name); pos != std::string::npos; pos = extensions.find(name, pos + 1)) {
        const bool startsName = pos == 0 || extensions[pos - 1] == ' ';
        // The length test comes first, so the index after it stays inside the text.
        const bool endsName = pos + length == extensions.size() || extensions[pos + length] == ' ';
        if (startsName && endsName) return true;
    }
    return false;
}

void Configuration::applyGPUInfo(const GPUInfo& info)
{
    _valueDict["gl.vendor"] = Value(info.vendor);
    _valueDict["gl.renderer"] = Value(info.renderer);
    // An unknown or empty renderer name counts as hardware and gives true.
    _prefersBufferOrphaning = !isSoftwareRasterizer(info.renderer);
    _valueDict["gl.version"] = Value(info.version);
    _glExtensions = info.extensions;

    _maxTextureSize = info.maxTextureSize;
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = info.maxTextureUnits;
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    _maxSamplesAllowed = info.maxSamplesAllowed;
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    // Writes the field and its dictionary entry together, so the two agree when this method
    // returns.
    auto flag = [this](bool& field, const char* key, bool present) {
        field = present;
        _valueDict[key] = Value(present);
    };
    // Refers to the member, so the assignment of _glExtensions above has to come first.
    const std::string& ext = _glExtensions;
    flag(_supportsETC1, "gl.supports_ETC1", hasExtension(ext, "GL_OES_compressed_ETC1_RGB8_texture"));
    flag(_supportsS3TC, "gl.supports_S3TC", hasExtension(ext, "GL_EXT_texture_compression_s3tc"));
    flag(_supportsATITC, "gl.supports_ATITC", hasExtension(ext, "GL_AMD_compressed_ATC_texture"));
    flag(_supportsPVRTC, "gl.supports_PVRTC", hasExtension(ext, "GL_IMG_texture_compression_pvrtc"));
    // OpenGL ES 2.0 itself accepts textures whose sides are not powers of two, with clamped edges
    // and no mipmaps, so no extension is looked up.
    flag(_supportsNPOT, "gl.supports_NPOT", true);
    // Mesa offers BGRA uploads under the EXT name; both take GL_BGRA_EXT.
    flag(_supportsBGRA8888, "gl.supports_BGRA8888",
         hasExtension(ext, "GL_IMG_texture_format_BGRA8888") || hasExtension(ext, "GL_EXT_texture_format_BGRA8888"));
    flag(_supportsDiscardFramebuffer, "gl.supports_discard_framebuffer",
         hasExtension(ext, "GL_EXT_discard_framebuffer"));
    flag(_supportsShareableVAO, "gl.supports_vertex_array_object", hasExtension(ext, "GL_OES_vertex_array_object"));
    flag(_supportsOESMapBuffer, "gl.supports_OES_map_buffer", hasExtension(ext, "GL_OES_mapbuffer"));
    flag(_supportsOESDepth24, "gl.supports_OES_depth24", hasExtension(ext, "GL_OES_depth24"));
    flag(_supportsOESPackedDepthStencil, "gl.supports_OES_packed_depth_stencil",
         hasExtension(ext, "GL_OES_packed_depth_stencil"));
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    auto it = _valueDict.find(key);
    // The result may refer to defaultValue itself: a caller that passes a temporary has to copy
    // the result within the same expression.
    return it == _valueDict.end() ? defaultValue : it->second;
}

void Configuration::setValue(const std::string& key, const Value& value) { _valueDict[key] = value; }

bool Configuration::loadConfigFile(const std::string& filename)
{
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(filename);
    auto metadata = dict.find("metadata");
    auto data = dict.find("data");
    // Each end test precedes the use of its iterator. An empty map fails here too.
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP || data == dict.end() ||
        data->second.getType() != Value::Type::MAP) {
        log("Configuration: %s is not a settings file", filename.c_str());
        return false;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) {
        log("Configuration: %s has an unknown version", filename.c_str());
        return false;
    }
    // Reached after both checks, so a rejected file changes nothing. Keys in the file replace
    // existing ones, and the others stay.
    for (const auto& [key, value] : data->second.asValueMap())
        _valueDict[key] = value;
    // Tell the Director's listeners (the GL program cache rebuilds its lit
    // programs); without a Director nobody can be listening.
    if (const auto& dispatch = directorBridge().dispatchEvent) dispatch(_loadedEvent);
    return true;
}

std::string Configuration::getInfo() const { return Value(_valueDict).getDescription(); }

} // namespace tern
