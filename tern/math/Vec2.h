// Vec2: a 2D point or vector of two floats, copied by value.
//
//     tern::Vec2 p(3.0f, 4.0f);
//     float len = p.length();   // 5
//     p.normalize();            // (0.6, 0.8)
//     bool same = p.equals(tern::Vec2(0.6f, 0.8f));  // within FLOAT_EPSILON
#pragma once

#include <cmath>

#include "tern/math/MathBase.h"

namespace tern {

class Vec2 {
public:
    float x;
    float y;

    // The origin (0, 0).
    static const Vec2 ZERO;

    // (0, 0).
    constexpr Vec2() : x(0.0f), y(0.0f) {}
    // (x, y).
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}
    constexpr Vec2(const Vec2&) = default;
    constexpr Vec2& operator=(const Vec2&) = default;

    // The square root of x x + y y.
    float length() const { return std::sqrt(x * x + y * y); }

    // Scales to unit length in place; unit and (near-)zero vectors stay as they are.
    void normalize()
    {
        float n = x * x + y * y;
        if (n == 1.0f) return; // already unit: keep it bit-for-bit
        n = std::sqrt(n);
        if (n < MATH_FLOAT_SMALL) return;
        n = 1.0f / n;
        x *= n;
        y *= n;
    }

    // Both components within FLOAT_EPSILON of the other's.
    bool equals(const Vec2& other) const
    {
        return std::fabs(x - other.x) < FLOAT_EPSILON && std::fabs(y - other.y) < FLOAT_EPSILON;
    }
    // Fuzzy equality, as equals().
    bool operator==(const Vec2& other) const { return equals(other); }

    // Component-wise arithmetic.
    constexpr Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    constexpr Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    constexpr Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    constexpr Vec2& operator+=(const Vec2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Vec2& operator-=(const Vec2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vec2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
};

inline constexpr Vec2 Vec2::ZERO(0.0f, 0.0f);

// A scalar times a vector.
constexpr Vec2 operator*(float s, const Vec2& v) { return Vec2(v.x * s, v.y * s); }

} // namespace tern
