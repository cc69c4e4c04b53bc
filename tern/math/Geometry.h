// Geometry: Size (width, height) and Rect (origin, size), 2D value types of floats.
//
//     tern::Rect r(0.0f, 0.0f, 10.0f, 10.0f);
//     r.containsPoint(tern::Vec2(10.0f, 10.0f));   // true: edges are inside
//     r.getMaxX();                                 // 10
//     tern::Size s = r.size * 2.0f;                // (20, 20)
#pragma once

#include <cmath>

#include "tern/math/MathBase.h"
#include "tern/math/Vec2.h"

namespace tern {

class Size {
public:
    float width;
    float height;

    // The empty size (0, 0).
    static const Size ZERO;

    // (0, 0).
    constexpr Size() : width(0.0f), height(0.0f) {}
    // (width, height).
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size(const Size&) = default;
    constexpr Size& operator=(const Size&) = default;

    // Sets both dimensions.
    void setSize(float w, float h)
    {
        width = w;
        height = h;
    }

    // Both dimensions within FLOAT_EPSILON of the other's.
    bool equals(const Size& other) const
    {
        return std::fabs(width - other.width) < FLOAT_EPSILON && std::fabs(height - other.height) < FLOAT_EPSILON;
    }
    // Fuzzy equality, as equals().
    bool operator==(const Size& other) const { return equals(other); }

    // Sum and difference of sizes; product and quotient with a float (a zero
    // divisor is the caller's business).
    constexpr Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    constexpr Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    constexpr Size operator*(float a) const { return Size(width * a, height * a); }
    constexpr Size operator/(float a) const { return Size(width / a, height / a); }
};

inline constexpr Size Size::ZERO(0.0f, 0.0f);

class Rect {
public:
    Vec2 origin;
    Size size;

    // The all-zero rectangle.
    static const Rect ZERO;

    // All zero.
    constexpr Rect() = default;
    // Origin (x, y), size (width, height).
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    // From an origin and a size.
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    constexpr Rect(const Rect&) = default;
    constexpr Rect& operator=(const Rect&) = default;

    // Sets origin and size.
    void setRect(float x, float y, float width, float height)
    {
        origin.x = x;
        origin.y = y;
        size.width = width;
        size.height = height;
    }

    // Left edge: x.
    float getMinX() const { return origin.x; }
    // Right edge: x + width.
    float getMaxX() const { return origin.x + size.width; }
    // Bottom edge: y.
    float getMinY() const { return origin.y; }
    // Top edge: y + height.
    float getMaxY() const { return origin.y + size.height; }

    // Origins and sizes equal within FLOAT_EPSILON per component.
    bool equals(const Rect& other) const { return origin.equals(other.origin) && size.equals(other.size); }
    // Fuzzy equality, as equals().
    bool operator==(const Rect& other) const { return equals(other); }

    // Whether the point lies inside, edges included.
    bool containsPoint(const Vec2& point) const
    {
        return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
    }
};

inline constexpr Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

} // namespace tern
