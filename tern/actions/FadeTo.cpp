/*
 * Interpolates a node's opacity between the value found at start and an end value. FadeIn and
 * FadeOut are the same fade with an end of 255 or 0, chosen anew at each start: when reverse has
 * linked them to a fade that was started, they end at the opacity that fade began from. The
 * original must therefore start before its reverse.
 */
#include "tern/actions/FadeTo.h"

#include "tern/2d/Node.h"
#include "tern/actions/ActionCreate.h"

namespace tern {

namespace {

// The linked fade's start opacity, or the fallback when there is no link or it never started.
uint8_t linkedOrDefault(const FadeTo* link, uint8_t fallback)
{
    return link && link->wasStarted() ? link->getFromOpacity() : fallback;
}

} // namespace

// FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return createAction<FadeTo>([&](FadeTo* a) { return a->initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _fromOpacity = target->getOpacity();
        _wasStarted = true;
    }
}

void FadeTo::update(float t)
{
    if (_target == nullptr) return;
    // Both opacities promote to int, so the difference may be negative: from 200 to 0 at t = 0.25
    // gives 200 - 50 = 150.
    const float value = _fromOpacity + (_toOpacity - _fromOpacity) * t;
    _target->setOpacity(static_cast<uint8_t>(static_cast<int>(value)));
}

// FadeIn

FadeIn* FadeIn::create(float duration)
{
    return createAction<FadeIn>([&](FadeIn* a) { return a->initWithDuration(duration, 255); });
}

FadeIn* FadeIn::clone() const { return create(_duration); }

FadeTo* FadeIn::reverse() const
{
    FadeOut* action = FadeOut::create(_duration);
    if (action) action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

void FadeIn::startWithTarget(Node* target)
{
    // The link is read here rather than in reverse, because the original's opacity is known only
    // once it has started: if that was 100, this fade ends at 100 instead of 255.
    _toOpacity = linkedOrDefault(_reverseAction, 255);
    FadeTo::startWithTarget(target);
}

// FadeOut

FadeOut* FadeOut::create(float duration)
{
    return createAction<FadeOut>([&](FadeOut* a) { return a->initWithDuration(duration, 0); });
}

// A clone of a reversed fade goes to 0 instead of back to the linked opacity.
FadeOut* FadeOut::clone() const { return create(_duration); }

FadeTo* FadeOut::reverse() const
{
    FadeIn* action = FadeIn::create(_duration);
    if (action) action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::startWithTarget(Node* target)
{
    _toOpacity = linkedOrDefault(_reverseAction, 0);
    FadeTo::startWithTarget(target);
}

} // namespace tern
