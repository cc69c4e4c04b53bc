// MathUtil: float-array kernels behind Mat4 and Vec3, column-major 4x4 matrices.
//
//     float product[16];
//     tern::MathUtil::multiplyMatrix(a.m, b.m, product);   // a x b (b applied first)
//     float p[3];
//     tern::MathUtil::transformVec4(a.m, 1, 2, 3, 1, p);   // a point through a
//
// Plain loops the compiler may vectorise; never reassociated, so results are exact
// and the same on every build.
#pragma once

namespace tern {

class MathUtil {
public:
    // dst = each of the 16 elements of m times scalar (dst may be m).
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 x m2; dst may be m1 or m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    // dst = the transpose of m (dst may be m).
    static void transposeMatrix(const float* m, float* dst);
    // dst[0..2] = the first three rows of M x (x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // dst[0..3] = M x v (dst may be v).
    static void transformVec4(const float* m, const float* v, float* dst);
    // dst = a x b (dst may be a or b).
    static void crossVec3(const float* a, const float* b, float* dst);
};

} // namespace tern
