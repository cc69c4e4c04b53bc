/*
 * Applies, chains and inverts 2D affine maps whose six values form two columns, (a, b) and (c, d),
 * plus an offset (tx, ty). Rectangles go corner by corner through the point function, and a 4x4
 * matrix can be cut down to the same six values. The functions keep no state between calls.
 */
#include "tern/math/AffineTransform.h"

#include <algorithm>

#include "tern/math/Mat4.h"

namespace tern {

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx;
    double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty;
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();

    const Vec2 bottomLeft = pointApplyAffineTransform(Vec2(left, bottom), t);
    const Vec2 bottomRight = pointApplyAffineTransform(Vec2(right, bottom), t);
    const Vec2 topLeft = pointApplyAffineTransform(Vec2(left, top), t);
    const Vec2 topRight = pointApplyAffineTransform(Vec2(right, top), t);

    // Rotation or mirroring can make a different corner the extreme one: with a=0, b=1, c=-1, d=0,
    // Rect(0, 0, 2, 1) becomes Rect(-1, 0, 1, 2).
    const float minX = std::min({bottomLeft.x, bottomRight.x, topLeft.x, topRight.x});
    const float maxX = std::max({bottomLeft.x, bottomRight.x, topLeft.x, topRight.x});
    const float minY = std::min({bottomLeft.y, bottomRight.y, topLeft.y, topRight.y});
    const float maxY = std::max({bottomLeft.y, bottomRight.y, topLeft.y, topRight.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    return AffineTransform{
        t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,           t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty,
    };
}

AffineTransform affineTransformInvert(const AffineTransform& t)
{
    // {2, 0, 0, 2, 4, 0} has determinant 4, so e is 0.25 and the result is {0.5, 0, 0, 0.5, -2,
    // 0}.
    float e = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{
        e * t.d, -e * t.b, -e * t.c, e * t.a, e * (t.c * t.ty - t.d * t.tx), e * (t.b * t.tx - t.a * t.ty),
    };
}

void matrixToAffineTransform(const Mat4& matrix, AffineTransform* dst)
{
    // The source is column-major, so the offset sits in m[12] and m[13].
    dst->a = matrix.m[0];
    dst->b = matrix.m[1];
    dst->c = matrix.m[4];
    dst->d = matrix.m[5];
    dst->tx = matrix.m[12];
    dst->ty = matrix.m[13];
}

} // namespace tern
