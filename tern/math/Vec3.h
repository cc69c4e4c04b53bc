// Vec3: a 3D point or vector of three floats, copied by value.
//
//     tern::Vec3 up(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f), x;
//     tern::Vec3::cross(up, z, &x);       // (1, 0, 0)
//     float d = tern::Vec3::dot(x, up);  // 0
#pragma once

#include <cmath>

#include "tern/math/MathBase.h"

namespace tern {

class Vec3 {
public:
    float x;
    float y;
    float z;

    // (0, 0, 0).
    constexpr Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
    // (x, y, z).
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    // a.x b.x + a.y b.y + a.z b.z with this as a.
    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // a.x b.x + a.y b.y + a.z b.z.
    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // dst = a x b (dst may be a or b).
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
    // dst = a - b.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst)
    {
        dst->x = a.x - b.x;
        dst->y = a.y - b.y;
        dst->z = a.z - b.z;
    }

    // Scales to unit length in place; unit and (near-)zero vectors stay as they are.
    void normalize()
    {
        float n = x * x + y * y + z * z;
        if (n == 1.0f) return;
        n = std::sqrt(n);
        if (n < MATH_FLOAT_SMALL) return;
        n = 1.0f / n;
        x *= n;
        y *= n;
        z *= n;
    }
};

} // namespace tern
