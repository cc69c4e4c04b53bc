// Configuration: the engine's settings and what the GL driver can do.
//
//     auto* config = Configuration::getInstance();
//     int fps = config->getValue("tern.fps", Value(60)).asInt();
//     if (config->supportsShareableVAO()) ...
//
// Settings are a ValueMap: four build facts written at creation, the GL facts
// written by gatherGPUInfo (with a GL context current), and whatever a config
// file or setValue adds. Keys that nobody wrote fall back to the reader's
// default. Capability flags come from the driver's extension list.
#pragma once

#include <string>

#include "tern/base/Ref.h"
#include "tern/base/Value.h"

namespace tern {

class EventCustom;

class Configuration : public Ref {
public:
    // What gatherGPUInfo reads from the driver.
    struct GPUInfo {
        std::string vendor;
        std::string renderer;
        std::string version;
        std::string extensions; // space-separated extension names
        int maxTextureSize = 0;
        int maxTextureUnits = 0;
        int maxSamplesAllowed = 0;
    };

    // The singleton, created (and initialised) on first use.
    static Configuration* getInstance();
    // Releases the singleton.
    static void destroyInstance();

    ~Configuration() override;

    // Writes the build settings; true.
    bool init();

    // Reads vendor, renderer, version, extensions and limits from the current GL context.
    void gatherGPUInfo();
    // Stores the given driver facts as settings and capability flags.
    void applyGPUInfo(const GPUInfo& info);
    // Whether the extension list names the extension (whole names only).
    static bool hasExtension(const std::string& extensions, const char* name);
    // Whether the GL_RENDERER text names one of Mesa's software rasterisers.
    static bool isSoftwareRasterizer(const std::string& renderer);

    // The stored value of key, or defaultValue itself when there is none.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // Stores value under key, replacing an existing one.
    void setValue(const std::string& key, const Value& value);
    // Merges the "data" dictionary of a settings property list and sends the
    // "config_file_loaded" event through the Director's dispatcher (when a
    // Director exists); false when the file is unusable.
    bool loadConfigFile(const std::string& filename);
    // The settings as text, one entry a line.
    std::string getInfo() const;

    // The driver's GL_MAX_TEXTURE_SIZE (0 before gatherGPUInfo).
    int getMaxTextureSize() const { return _maxTextureSize; }
    // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS.
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    // The multisampling limit.
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }
    // Non-power-of-two textures (true once gathered).
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsATITC() const { return _supportsATITC; }
    // ETC1 and S3TC images are always decoded in software.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    // Vertex-array objects (GL_OES_vertex_array_object).
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    // Buffer mapping (GL_OES_mapbuffer).
    bool supportsMapBuffer() const { return _supportsOESMapBuffer; }
    // Whether a streamed vertex buffer is orphaned (glBufferData without data)
    // before it is refilled. True on GPUs, where the driver then hands out fresh
    // storage instead of waiting for draws still reading the old one; false on
    // Mesa's software rasterisers, which run the vertex stage inside each draw
    // call, so a buffer is never busy and orphaning only costs a fresh
    // allocation (and, at an unchanged size, a flush of the pending frame).
    bool prefersBufferOrphaning() const { return _prefersBufferOrphaning; }
    bool supportsOESDepth24() const { return _supportsOESDepth24; }
    bool supportsOESPackedDepthStencil() const { return _supportsOESPackedDepthStencil; }
    // The extension list last gathered (a copy of the driver's text).
    const std::string& getExtensions() const { return _glExtensions; }
    // Light limits of the built-in shaders.
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }
    // The "config_file_loaded" event, made with the object (the GL program cache listens for it).
    EventCustom* getLoadedEvent() const { return _loadedEvent; }

protected:
    Configuration();

private:
    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESMapBuffer = false;
    bool _prefersBufferOrphaning = true;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    std::string _glExtensions;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
    EventCustom* _loadedEvent = nullptr;

    static Configuration* s_sharedConfiguration;
};

} // namespace tern
