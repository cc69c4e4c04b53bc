/*
 * Fades a node's colour by blending each channel between the colour read at start and the fixed
 * end colour. Updates work from that stored start colour, so rounding does not build up.
 */
#include "tern/actions/TintTo.h"

#include "tern/2d/Node.h"
#include "tern/actions/ActionCreate.h"

namespace tern {

namespace {

uint8_t channelAt(uint8_t from, uint8_t to, float t)
{
    // The bytes are promoted to int, so the difference may be negative: 200 to 55 at 0.5 gives
    // 127.5, cut to 127.
    return static_cast<uint8_t>(static_cast<int>(from + (to - from) * t));
}

} // namespace

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    return createAction<TintTo>([&](TintTo* a) { return a->initWithDuration(duration, red, green, blue); });
}

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const { return create(_duration, _to.r, _to.g, _to.b); }

TintTo* TintTo::reverse() const { return nullptr; }

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintTo::update(float t)
{
    if (_target == nullptr) return;
    _target->setColor(
        Color3B(channelAt(_from.r, _to.r, t), channelAt(_from.g, _to.g, t), channelAt(_from.b, _to.b, t)));
}

} // namespace tern
