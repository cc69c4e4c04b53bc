/*
 * Computes two easing curves as pure functions of t, without any state.
 */
#include "tern/actions/TweenFunction.h"

#include <cmath>

namespace tern::tweenfunc {

float easeIn(float t, float rate) { return std::pow(t, rate); }

float quintEaseOut(float t)
{
    t -= 1.0f;
    return t * t * t * t * t + 1.0f;
}

} // namespace tern::tweenfunc
