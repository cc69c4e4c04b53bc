// libFuzzer target: the particle loader on arbitrary property-list bytes,
// embedded gzip+base64 textures included. What loads is run for a few
// frames and drawn on a headless GL context made once.
//
// Build as fuzz/ImageFuzz.cpp says, then:
//   cmake --build build/fuzz --target particle_fuzz
//   build/fuzz/fuzz/particle_fuzz -max_total_time=300 -max_len=65536 fuzz/corpus/particles
//
// A texture file named by the list is replaced by one that does not exist, so
// the embedded data is always what is decoded (and no file outside is read).
#include <cstdint>
#include <memory>
#include <string>

#include "DrainAutoreleasePool.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/particles/ParticleSystemQuad.h"
#include "tern/platform/linux/EGLHeadlessContext.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TextureCache.h"

namespace {

std::unique_ptr<tern::EGLHeadlessContext> gContext;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tern::setLogSink([](const char*) {});
    gContext = tern::EGLHeadlessContext::create(64, 64, tern::GLContextAttrs{});
    if (!gContext || !gContext->makeCurrent()) return 1;
    tern::Configuration::getInstance()->gatherGPUInfo();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DrainAutoreleasePool drain;
    if (size > 1 << 20) return 0;
    tern::ValueMap dict = tern::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data),
                                                                              static_cast<int>(size));
    if (dict.empty()) return 0;
    auto name = dict.find("textureFileName");
    if (name != dict.end()) name->second = tern::Value("fuzz-no-such-texture.png");

    tern::Director* director = tern::Director::getInstance();
    auto* system = new tern::ParticleSystemQuad();
    if (system->initWithDictionary(dict)) {
        system->onEnter();
        for (int frame = 0; frame < 4; ++frame)
            system->update(1 / 60.0f);
        system->visit(director->getRenderer(), tern::Mat4::IDENTITY, 0);
        director->getRenderer()->render();
        director->getRenderer()->clear();
        system->onExit();
    }
    system->release();
    director->getTextureCache()->removeAllTextures();
    return 0;
}
