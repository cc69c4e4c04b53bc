/*
 * Builds a quaternion from an axis and an angle, rescales one to unit length, and leaves
 * extraction from a matrix to Mat4.
 */
#include "tern/math/Quaternion.h"

#include <cmath>

#include "tern/math/Mat4.h"

namespace tern {

Quaternion::Quaternion(const Vec3& axis, float angle)
{
    Vec3 n = axis;
    n.normalize();
    // The components use half the angle: 90 degrees about z gives about (0, 0, 0.707, 0.707).
    float halfAngle = angle * 0.5f;
    float sinHalfAngle = std::sin(halfAngle);
    x = n.x * sinHalfAngle;
    y = n.y * sinHalfAngle;
    z = n.z * sinHalfAngle;
    w = std::cos(halfAngle);
}

void Quaternion::normalize()
{
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_TOLERANCE) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) { m.getRotation(dst); }

} // namespace tern
