// AnimationCache: the process-wide store of named frame animations.
//
//     Animation* walk = AnimationCache::getInstance()->getAnimation("walk");
//     if (walk == nullptr) { /* not stored */ }
//
// Lookups only: nothing in this engine adds animations, so every lookup
// answers null. The Director's reset destroys the cache.
#pragma once

#include <string>

#include "tern/2d/Animation.h"
#include "tern/base/Map.h"

namespace tern {

class AnimationCache : public Ref {
public:
    // The single cache, created empty on first use.
    static AnimationCache* getInstance();
    // Releases the single cache; the next getInstance makes a new, empty one.
    static void destroyInstance();

    ~AnimationCache() override;

    // The animation stored under the name, or null.
    Animation* getAnimation(const std::string& name);
    // Releases every stored animation.
    void clear();

private:
    AnimationCache() = default;

    Map<std::string, Animation*> _animations;
};

} // namespace tern
