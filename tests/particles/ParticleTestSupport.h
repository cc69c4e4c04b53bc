// Shared pieces of the particle tests: the fixture folder, a quad system that
// lets a test place particles by hand, and a solid white texture.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/DirectorFixture.h"
#include "tern/particles/ParticleSystemQuad.h"
#include "tern/renderer/Texture2D.h"

namespace tern::test {

inline std::string particleData(const char* name)
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/particles/" + name;
}

// A quad system whose particles a test may write directly.
class OpenParticleSystem : public ParticleSystemQuad {
public:
    static OpenParticleSystem* make(int total)
    {
        auto* system = new OpenParticleSystem();
        system->initWithTotalParticles(total);
        system->autorelease();
        return system;
    }
    ParticleData& data() { return _particleData; }
    void setCount(int n) { _particleCount = n; }
};

// A new texture of w x h opaque white pixels (the caller releases it).
inline Texture2D* whiteTexture(int w, int h)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, w, h,
                          Size(w, h));
    return texture;
}

} // namespace tern::test
