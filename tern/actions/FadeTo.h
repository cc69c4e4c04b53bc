// FadeTo, FadeIn and FadeOut: opacity changes of a node.
//
//     auto* in = FadeIn::create(0.5f);
//     node->runAction(Sequence::create(in, in->reverse(), nullptr));   // back to where it was
//
// A reversed fade is linked to the fade it came from and returns to the
// opacity that fade found when it started. The link is not retained: both
// must stand in the same sequence (or otherwise outlive the run).
#pragma once

#include <cstdint>

#include "tern/actions/ActionInterval.h"

namespace tern {

// Fades a node from its current opacity to a fixed one.
class FadeTo : public ActionInterval {
public:
    // A fade to the opacity over duration seconds.
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    // Opacity from + (to - from) * t, truncated toward zero.
    void update(float t) override;

    // Sets the duration and the end opacity.
    bool initWithDuration(float duration, uint8_t opacity);

    // The opacity the last start found on the node.
    uint8_t getFromOpacity() const { return _fromOpacity; }
    // Whether the fade was ever started (its from-opacity is then known).
    bool wasStarted() const { return _wasStarted; }

public:
    FadeTo() = default;

protected:
    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
    bool _wasStarted = false;
};

// Fades a node in to 255, or back to the opacity its linked fade-out started from.
class FadeIn : public FadeTo {
public:
    // A fade in over duration seconds.
    static FadeIn* create(float duration);

    // A fresh FadeIn without a link.
    FadeIn* clone() const override;
    // A FadeOut of the same duration linked back to this one.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // Links this fade to the fade it reverses (not retained).
    void setReverseAction(FadeTo* action) { _reverseAction = action; }

public:
    FadeIn() = default;

protected:
    FadeTo* _reverseAction = nullptr;
};

// Fades a node out to 0, or back to the opacity its linked fade-in started from.
class FadeOut : public FadeTo {
public:
    // A fade out over duration seconds.
    static FadeOut* create(float duration);

    // A fresh FadeOut without a link.
    FadeOut* clone() const override;
    // A FadeIn of the same duration linked back to this one.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // Links this fade to the fade it reverses (not retained).
    void setReverseAction(FadeTo* action) { _reverseAction = action; }

public:
    FadeOut() = default;

protected:
    FadeTo* _reverseAction = nullptr;
};

} // namespace tern
