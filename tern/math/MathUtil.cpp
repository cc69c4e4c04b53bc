#include "tern/math/MathUtil.h"

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tern {

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst)
{
    for (int i = 0; i < 16; ++i)
        dst[i] = m[i] * scalar;
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst)
{
    // Element (row r, column c) is the dot product of row r of m1 with column c
    // of m2, summed in column order; a temporary lets dst alias an input.
    float product[16];
#if defined(__SSE__)
    // Four rows at once; each lane sums its products in the same order as the
    // scalar form below, so the results are bit-identical.
    const __m128 a0 = _mm_loadu_ps(m1), a1 = _mm_loadu_ps(m1 + 4), a2 = _mm_loadu_ps(m1 + 8),
                 a3 = _mm_loadu_ps(m1 + 12);
    for (int c = 0; c < 4; ++c) {
        const float* col = m2 + c * 4;
        __m128 sum = _mm_mul_ps(a0, _mm_set1_ps(col[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(a1, _mm_set1_ps(col[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(a2, _mm_set1_ps(col[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(a3, _mm_set1_ps(col[3])));
        _mm_storeu_ps(product + c * 4, sum);
    }
#else
    for (int c = 0; c < 4; ++c) {
        const float* col = m2 + c * 4;
        for (int r = 0; r < 4; ++r) {
            product[c * 4 + r] = m1[r] * col[0] + m1[4 + r] * col[1] + m1[8 + r] * col[2] + m1[12 + r] * col[3];
        }
    }
#endif
    std::memcpy(dst, product, sizeof(product));
}

void MathUtil::transposeMatrix(const float* m, float* dst)
{
    float t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            t[r * 4 + c] = m[c * 4 + r];
    }
    std::memcpy(dst, t, sizeof(t));
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst)
{
    dst[0] = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    dst[1] = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    dst[2] = x * m[2] + y * m[6] + z * m[10] + w * m[14];
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst)
{
    float x = v[0], y = v[1], z = v[2], w = v[3];
    dst[0] = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    dst[1] = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    dst[2] = x * m[2] + y * m[6] + z * m[10] + w * m[14];
    dst[3] = x * m[3] + y * m[7] + z * m[11] + w * m[15];
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst)
{
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

} // namespace tern
