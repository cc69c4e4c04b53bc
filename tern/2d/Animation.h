// Animation and AnimationFrame: a named sequence of sprite frames, as the
// animation cache stores them.
//
//     if (Animation* walk = AnimationCache::getInstance()->getAnimation("walk")) {
//         SpriteFrame* first = walk->getFrames().at(0)->getSpriteFrame();
//     }
//
// Nothing in this engine builds or loads animations: these are the shapes
// that the cache's lookup answers with.
#pragma once

#include "tern/base/Ref.h"
#include "tern/base/Vector.h"

namespace tern {

class SpriteFrame;

// One frame of an animation: the sprite frame it shows.
class AnimationFrame : public Ref {
public:
    // The sprite frame of this frame.
    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }

protected:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;
};

// An ordered list of frames.
class Animation : public Ref {
public:
    // The frames, in playing order.
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }

protected:
    Animation() = default;

    Vector<AnimationFrame*> _frames;
};

} // namespace tern
