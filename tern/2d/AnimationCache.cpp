/*
 * Keeps one lazily created cache and answers lookups by name from its map; destroying it also
 * releases the stored animations through the destructor.
 */
#include "tern/2d/AnimationCache.h"

#include <new>

namespace tern {

namespace {
AnimationCache* s_sharedAnimationCache = nullptr;
}

AnimationCache* AnimationCache::getInstance()
{
    // A failed allocation leaves the pointer null, so the next call tries again.
    if (s_sharedAnimationCache == nullptr) s_sharedAnimationCache = new (std::nothrow) AnimationCache();
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() { safeReleaseNull(s_sharedAnimationCache); }

AnimationCache::~AnimationCache() { clear(); }

Animation* AnimationCache::getAnimation(const std::string& name) { return _animations.at(name); }

void AnimationCache::clear() { _animations.clear(); }

} // namespace tern
