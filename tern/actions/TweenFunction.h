// TweenFunction: easing curves that map a time fraction in [0, 1] to a progress value.
//
//     float p = tern::tweenfunc::easeIn(0.5f, 2.0f);   // 0.25
//     float q = tern::tweenfunc::quintEaseOut(0.5f);   // 0.96875
//
// EaseIn uses easeIn; scrolling widgets use quintEaseOut.
#pragma once

namespace tern::tweenfunc {

// t raised to rate (single precision).
float easeIn(float t, float rate);
// (t - 1)^5 + 1: fast start, slow finish.
float quintEaseOut(float t);

} // namespace tern::tweenfunc
