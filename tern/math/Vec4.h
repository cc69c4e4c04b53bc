// Vec4: four floats (x, y, z, w), the homogeneous vector that Mat4 transforms.
//
//     tern::Vec4 p(1.0f, 2.0f, 3.0f, 1.0f);   // a point (w = 1)
//     matrix.transformVector(&p);              // in place
//     p.scale(0.5f);                           // all four halved
#pragma once

namespace tern {

class Vec4 {
public:
    float x;
    float y;
    float z;
    float w;

    // (0, 0, 0, 0).
    constexpr Vec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    // (x, y, z, w).
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    constexpr Vec4(const Vec4&) = default;
    constexpr Vec4& operator=(const Vec4&) = default;

    // Multiplies all four components by the factor, in place.
    void scale(float factor)
    {
        x *= factor;
        y *= factor;
        z *= factor;
        w *= factor;
    }
};

} // namespace tern
