// Helpers of the sprite tests: textures made from raw pixels, the shared
// Director fixture and comparisons of texture coordinates.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "DirectorFixture.h"
#include "TextureFixtures.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/renderer/Texture2D.h"

namespace tern::test {

// The Director fixture with the sprite-frame cache emptied after each test.
class SpriteTest : public FreshDirectorTest {
protected:
    void TearDown() override
    {
        SpriteFrameCache::destroyInstance();
        FreshDirectorTest::TearDown();
    }
};

inline void expectTex(const Tex2F& actual, float u, float v, const char* what)
{
    EXPECT_FLOAT_EQ(actual.u, u) << what;
    EXPECT_FLOAT_EQ(actual.v, v) << what;
}

inline void expectXY(const Vec3& actual, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
}

} // namespace tern::test
