// MathBase: constants and small helpers shared by the math value types.
//
//     float r = tern::degreesToRadians(90.0f);       // 1.5707964
//     if (std::fabs(a - b) < tern::FLOAT_EPSILON) ...  // the fuzzy equality
//
// All arithmetic is plain 32-bit float; the engine relies on exact results,
// so operation orders in the math types are deliberate.
#pragma once

namespace tern {

// The float epsilon (2^-23): tolerance of Vec2, Size and Rect equality.
inline constexpr float FLOAT_EPSILON = 1.1920929e-7f;
// Lengths and determinants below this count as zero.
inline constexpr float MATH_FLOAT_SMALL = 2.0e-37f;
// Tolerance of quaternion lengths, the perspective degeneracy test and the
// trace test of the rotation extraction.
inline constexpr float MATH_TOLERANCE = 1.0e-6f;
// Degrees-to-radians and radians-to-degrees factors, as floats.
inline constexpr float DEGREES_TO_RADIANS = 0.017453292f;
inline constexpr float RADIANS_TO_DEGREES = 57.29578f;
// Half of pi, as a float.
inline constexpr float PI_OVER_2 = 1.5707964f;

// Degrees to radians: the angle times 0.017453292.
constexpr float degreesToRadians(float degrees) { return degrees * DEGREES_TO_RADIANS; }
// Radians to degrees: the angle times 57.29578.
constexpr float radiansToDegrees(float radians) { return radians * RADIANS_TO_DEGREES; }

} // namespace tern
