// Particle property lists: one fixture per mode read into the system, the
// embedded texture and its cache key, and the lists that must be refused.
#include <gtest/gtest.h>

#include "ParticleTestSupport.h"
#include "text/LogCapture.h"
#include "tern/base/FileUtils.h"
#include "tern/renderer/TextureCache.h"

using namespace tern;
using namespace tern::test;

namespace {

using ParticlePlistTest = FreshDirectorTest;

// A null result stops the test at once, because every later check dereferences the system. The
// values are read back through plain getters with no update in between, so they are what loading
// alone set.
TEST_F(ParticlePlistTest, GravityListReadsEveryKey)
{
    ParticleSystemQuad* system = ParticleSystemQuad::create(particleData("gravity.plist"));
    ASSERT_NE(system, nullptr);
    // The stored name is the resolved full path, not the one passed to create. The radius test
    // builds its texture key on this.
    EXPECT_EQ(system->getResourceFile(), FileUtils::getInstance()->fullPathForFilename(particleData("gravity.plist")));
    EXPECT_EQ(system->getTotalParticles(), 100);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 50.0f); // 100 particles over 2 s
    EXPECT_FLOAT_EQ(system->getAngle(), 90.0f);
    EXPECT_FLOAT_EQ(system->getAngleVar(), 10.0f);
    EXPECT_FLOAT_EQ(system->getDuration(), -1.0f);
    EXPECT_EQ(system->getPosition(), Vec2(160, 120)) << "the source position becomes the node's position";
    EXPECT_EQ(system->getSourcePosition(), Vec2::ZERO);
    EXPECT_EQ(system->getPosVar(), Vec2(8, 2));
    EXPECT_FLOAT_EQ(system->getStartSize(), 16.0f);
    EXPECT_FLOAT_EQ(system->getEndSize(), 4.0f);
    EXPECT_FLOAT_EQ(system->getStartColor().g, 0.8f);
    EXPECT_FLOAT_EQ(system->getStartColorVar().b, 0.1f);
    EXPECT_FLOAT_EQ(system->getEndColor().r, 1.0f);
    EXPECT_FLOAT_EQ(system->getEndSpin(), 90.0f);
    EXPECT_FLOAT_EQ(system->getStartSpinVar(), 30.0f);
    EXPECT_EQ(system->getGravity(), Vec2(0, -60));
    EXPECT_FLOAT_EQ(system->getSpeed(), 120.0f);
    EXPECT_FLOAT_EQ(system->getSpeedVar(), 20.0f);
    EXPECT_FLOAT_EQ(system->getRadialAccel(), 5.0f);
    EXPECT_FLOAT_EQ(system->getTangentialAccel(), -3.0f);
    EXPECT_FLOAT_EQ(system->getTangentialAccelVar(), 0.5f);
    EXPECT_FALSE(system->getRotationIsDir());
    EXPECT_FLOAT_EQ(system->getLife(), 2.0f);
    EXPECT_FLOAT_EQ(system->getLifeVar(), 0.5f);
    EXPECT_EQ(system->getYCoordFlipped(), 1) << "absent: not flipped";
    ASSERT_NE(system->getTexture(), nullptr) << "spark.png next to the list";
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 32);
    EXPECT_TRUE(system->isBlendAdditive()); // (GL_SRC_ALPHA, GL_ONE) in the list
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 100>");
}

// Checks the other emitter mode, and that a picture carried inside the list still ends up in the
// texture cache, where a second system made from the same list finds it.
TEST_F(ParticlePlistTest, RadiusListWithEmbeddedTexture)
{
    ParticleSystemQuad* system = ParticleSystemQuad::create(particleData("radius.plist"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_EQ(system->getConfigName(), "radius");
    // Only this value loses its fraction, 10.7 becoming 10. The end radius variance below still
    // reads as 0.5, so the rounding down must not spread to the other radius keys.
    EXPECT_FLOAT_EQ(system->getStartRadius(), 10.0f) << "10.7 read as a whole number with a configName";
    EXPECT_FLOAT_EQ(system->getStartRadiusVar(), 1.0f);
    EXPECT_FLOAT_EQ(system->getEndRadius(), 2.0f);
    EXPECT_FLOAT_EQ(system->getEndRadiusVar(), 0.5f);
    EXPECT_FLOAT_EQ(system->getRotatePerSecond(), 90.0f);
    EXPECT_FLOAT_EQ(system->getRotatePerSecondVar(), 5.0f);
    EXPECT_EQ(system->getYCoordFlipped(), -1);

    // The named file does not exist: the embedded picture is cached under the list's path + that name.
    Texture2D* texture = system->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 32);
    // The key is a plain concatenation with no separator: the list's full path, then the whole
    // path of the missing picture. Changing either part makes the lookup miss.
    const std::string key = system->getResourceFile() + particleData("embedded_spark.png");
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(key), texture);
    // Comparing pointers proves the reuse; a second decoding would give an equal picture in a
    // different object.
    ParticleSystemQuad* again = ParticleSystemQuad::create(particleData("radius.plist"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTexture(), texture) << "read once, reused";
}

TEST_F(ParticlePlistTest, UnreadableListsAreRefused)
{
    EXPECT_EQ(ParticleSystemQuad::create(particleData("badtype.plist")), nullptr) << "emitterType 2";
    EXPECT_EQ(ParticleSystemQuad::create(particleData("missing.plist")), nullptr);
    // The gravity list loads this same picture, so the file exists and the refusal comes from its
    // content, unlike the missing file above.
    EXPECT_EQ(ParticleSystemQuad::create(particleData("spark.png")), nullptr) << "not a property list";

    struct Case {
        const char* name;
        ValueMap dict;
        bool ok;
    };
    // Starts from a minimal valid list and lays the extra keys over it. Assigning through d[k]
    // replaces an existing key, so maxParticles -4 takes the place of 10, whereas an insert would
    // keep the 10 and the case would test nothing.
    auto gravityList = [](ValueMap extra) {
        ValueMap d{{"maxParticles", Value(10)}, {"particleLifespan", Value(1.0f)}, {"emitterType", Value(0)}};
        for (auto& [k, v] : extra)
            d[k] = v;
        return d;
    };
    // Each refused case differs from the accepted bare list by one key, so that key alone explains
    // the refusal. The value 1e30 is far outside the range of int, and C++ leaves such a
    // conversion undefined, so the range has to be checked before converting.
    const std::vector<Case> cases = {
        {"bare gravity list", gravityList({}), true},
        {"empty embedded data: no texture", gravityList({{"textureImageData", Value("")}}), true},
        {"embedded data that is not base64 of anything", gravityList({{"textureImageData", Value("!!!!")}}), false},
        {"embedded data that does not inflate", gravityList({{"textureImageData", Value("aGVsbG8gd29ybGQ=")}}), false},
        {"negative capacity", gravityList({{"maxParticles", Value(-4)}}), false},
        {"capacity as a huge real", gravityList({{"maxParticles", Value(1e30)}}), false},
    };
    for (const Case& c : cases) {
        // Built with new so that the result of initWithDictionary can be read directly. The test
        // then owns the reference and must release it whether or not the init succeeded.
        auto* system = new ParticleSystemQuad();
        EXPECT_EQ(system->initWithDictionary(c.dict, ""), c.ok) << c.name;
        system->release();
    }

    // More particles than a quad system can draw: refused, and the log says why.
    LogCapture log;
    // The capture is already running when the init logs. The limit fits 16-bit indices: 16384
    // quads of 4 vertices make 65536 vertices, numbered 0 to 65535.
    auto* system = new ParticleSystemQuad();
    EXPECT_FALSE(system->initWithDictionary(gravityList({{"maxParticles", Value(20000)}}), ""));
    system->release();
    EXPECT_TRUE(log.contains("20000 particles asked for, but at most 16384 can be drawn"));
}

} // namespace
