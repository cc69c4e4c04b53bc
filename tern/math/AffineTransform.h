// AffineTransform: a 2D affine map (x, y) -> (a x + c y + tx, b x + d y + ty).
//
//     tern::AffineTransform move{1, 0, 0, 1, 1, 0}, twice{2, 0, 0, 2, 0, 0};
//     auto t = tern::affineTransformConcat(move, twice);            // move, then scale
//     tern::Vec2 p = tern::pointApplyAffineTransform(tern::Vec2(0, 0), t);   // (2, 0)
//     tern::Rect box = tern::rectApplyAffineTransform(tern::Rect(0, 0, 1, 1), t);
#pragma once

#include "tern/math/Geometry.h"
#include "tern/math/Vec2.h"

namespace tern {

class Mat4;

// Always built from its six values.
struct AffineTransform {
    float a, b, c, d;
    float tx, ty;
};

// The point mapped through t, computed in double and rounded to float once.
Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The smallest rectangle holding the four mapped corners of rect.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// t1 followed by t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// The inverse of t; a zero determinant is the caller's business.
AffineTransform affineTransformInvert(const AffineTransform& t);
// dst = the 2D part of a 4x4 matrix: a, b, c, d, tx, ty = m[0], m[1], m[4], m[5], m[12], m[13].
void matrixToAffineTransform(const Mat4& matrix, AffineTransform* dst);

} // namespace tern
