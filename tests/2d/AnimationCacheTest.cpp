// The animation cache: a lookup-only singleton that the Director's reset destroys.
#include <gtest/gtest.h>

#include "DirectorFixture.h"
#include "tern/2d/AnimationCache.h"
#include "tern/2d/DrawPrimitives.h"

namespace tern::test {
namespace {

using AnimationCacheTest = FreshDirectorTest;

TEST_F(AnimationCacheTest, LookupsMissAndResetGivesAFreshCache)
{
    AnimationCache* cache = AnimationCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache, AnimationCache::getInstance());
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    EXPECT_EQ(cache->getAnimation(""), nullptr);
    cache->clear();

    AnimationCache::destroyInstance();
    AnimationCache::destroyInstance(); // nothing left: nothing happens
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), nullptr);

    // The Director's reset tears the cache and the primitive helpers down.
    director->reset();
    EXPECT_FALSE(DrawPrimitives::isInitialized());
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), nullptr);
}

} // namespace
} // namespace tern::test
