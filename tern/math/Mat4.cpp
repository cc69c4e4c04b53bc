/*
 * Builds view, projection, rotation and translation matrices, multiplies and inverts them, and
 * splits them back into scale, rotation and translation. Storage is column-major: m[0..2], m[4..6]
 * and m[8..10] are the mapped x, y and z axes, and m[12..14] is the translation. The static
 * builders write through dst, while products, transposition and vector transforms hand the raw
 * arrays to MathUtil. Inversion and the determinant share one set of 2x2 minors, and decompose()
 * uses the determinant's sign to detect mirroring.
 */
#include "tern/math/Mat4.h"

#include <cmath>
#include <cstring>

#include "tern/math/MathBase.h"
#include "tern/math/MathUtil.h"

namespace tern {

// mat must point to sixteen readable floats, already in column-major order.
Mat4::Mat4(const float* mat) { std::memcpy(m, mat, sizeof(m)); }

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

// The camera looks down its own negative z axis, so zaxis points from target to eye. The two must
// differ, and up must not be parallel to the line between them, or a cross product vanishes and no
// x axis can be found.
void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                        float upY, float upZ, Mat4* dst)
{
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    Vec3 zaxis;
    Vec3::subtract(eye, Vec3(targetX, targetY, targetZ), &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = dst->m;
    // The camera axes are stored as rows, which is the inverse of a rotation, and the dot products
    // move the eye to the origin. Eye (0, 0, 5) looking at the origin with up (0, 1, 0) gives
    // identity axes and d[14] = -5.
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    d[12] = -Vec3::dot(xaxis, eye);
    d[13] = -Vec3::dot(yaxis, eye);
    d[14] = -Vec3::dot(zaxis, eye);
    d[15] = 1.0f;
}

// fieldOfView is the full vertical angle in degrees, and aspectRatio is width over height. On the
// early return dst keeps its old contents. The near and far distances must differ.
void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst)
{
    float theta = fieldOfView * DEGREES_TO_RADIANS * 0.5f;
    // A half angle that is a multiple of a right angle has no usable tangent.
    if (std::fabs(std::fmod(theta, PI_OVER_2)) < MATH_TOLERANCE) return;
    float divisor = std::tan(theta);
    float factor = 1.0f / (zFarPlane - zNearPlane);

    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = (1.0f / aspectRatio) * (1.0f / divisor);
    dst->m[5] = 1.0f / divisor;
    // With m[11] = -1 the resulting w is -z, so the later divide maps the near plane to -1 and the
    // far plane to 1. For near 1 and far 3, m[10] is -2 and m[14] is -3: z = -3 gives 3 / 3 = 1.
    dst->m[10] = -(zNearPlane + zFarPlane) * factor;
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFarPlane * zNearPlane * factor;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* dst)
{
    // Each range is mapped linearly to -1..1, so opposite planes must differ. Left 0 and right 800
    // give m[0] = 0.0025 and m[12] = -1, taking x = 800 to 1.
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNearPlane - zFarPlane);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (bottom + top) / (bottom - top);
    dst->m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    dst->m[15] = 1.0f;
}

// q must have unit length, as nothing here normalizes it. A quarter turn about z, with z = w =
// 0.7071, makes zz2 and wz2 about 1, so the x axis maps to (0, 1, 0).
void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    float x2 = q.x + q.x;
    float y2 = q.y + q.y;
    float z2 = q.z + q.z;

    float xx2 = q.x * x2;
    float yy2 = q.y * y2;
    float zz2 = q.z * z2;
    float xy2 = q.x * y2;
    float xz2 = q.x * z2;
    float yz2 = q.y * z2;
    float wx2 = q.w * x2;
    float wy2 = q.w * y2;
    float wz2 = q.w * z2;

    float* d = dst->m;
    d[0] = 1.0f - yy2 - zz2;
    d[1] = xy2 + wz2;
    d[2] = xz2 - wy2;
    d[3] = 0.0f;

    d[4] = xy2 - wz2;
    d[5] = 1.0f - xx2 - zz2;
    d[6] = yz2 + wx2;
    d[7] = 0.0f;

    d[8] = xz2 + wy2;
    d[9] = yz2 - wx2;
    d[10] = 1.0f - xx2 - yy2;
    d[11] = 0.0f;

    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

// m is both left operand and destination, so this relies on multiplyMatrix accepting overlapping
// arrays.
void Mat4::multiply(const Mat4& mat) { MathUtil::multiplyMatrix(m, mat.m, m); }

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) { MathUtil::multiplyMatrix(m1.m, m2.m, dst->m); }

Mat4 Mat4::operator*(const Mat4& mat) const
{
    Mat4 result;
    MathUtil::multiplyMatrix(m, mat.m, result.m);
    return result;
}

// Pass w = 1 for a point and 0 for a direction. The resulting w is dropped without a perspective
// divide.
void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    float r[3];
    MathUtil::transformVec4(m, x, y, z, w, r);
    dst->x = r[0];
    dst->y = r[1];
    dst->z = r[2];
}

void Mat4::transformVector(const Vec3& vector, Vec3* dst) const
{
    // w = 0 cancels the translation column, so the vector is treated as a direction.
    transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
}

void Mat4::transformVector(Vec4* vector) const { transformVector(*vector, vector); }

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const
{
    // Input and result sit in local arrays, so dst may be the same object as vector; the in-place
    // overload depends on this.
    const float v[4] = {vector.x, vector.y, vector.z, vector.w};
    float r[4];
    MathUtil::transformVec4(m, v, r);
    dst->x = r[0];
    dst->y = r[1];
    dst->z = r[2];
    dst->w = r[3];
}

void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

// The twelve 2x2 sub-determinants of a Laplace expansion along the first two
// and the last two columns of the matrix.
namespace {
struct Minors {
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]),
          a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]),
          a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]),
          b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14])
    {}

    // For a diagonal of 2, 3, 4, 1, a0 is 6 and b5 is 4 while the other minors are 0, giving 24.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};
} // namespace

float Mat4::determinant() const { return Minors(m).determinant(); }

bool Mat4::inverse()
{
    const Minors k(m);
    float det = k.determinant();
    // m is still untouched here, so a failed inversion leaves the matrix as it was. The
    // determinant shrinks with the cube of a uniform scale: 0.01 already gives 0.000001.
    if (std::fabs(det) <= MATH_FLOAT_SMALL) return false;

    // Every entry depends on old values of m, so the adjugate is gathered separately before m is
    // overwritten.
    float adjugate[16];
    adjugate[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    adjugate[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    adjugate[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    adjugate[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;

    adjugate[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    adjugate[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    adjugate[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    adjugate[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;

    adjugate[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    adjugate[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    adjugate[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    adjugate[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;

    adjugate[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    adjugate[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    adjugate[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    adjugate[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    MathUtil::multiplyMatrix(adjugate, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const
{
    Mat4 copy(*this);
    // Without an inverse the copy stays equal to this matrix, and the caller gets no sign of it.
    copy.inverse();
    return copy;
}

// Null outputs are skipped. Translation and scale are written before the check that can fail, so
// they are set even when false is returned; rotation is then left alone. Column lengths are true
// scales only for a matrix without shear.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    if (translation) {
        translation->x = m[12];
        translation->y = m[13];
        translation->z = m[14];
    }
    if (scale == nullptr && rotation == nullptr) return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    float scaleX = std::sqrt(xaxis.x * xaxis.x + xaxis.y * xaxis.y + xaxis.z * xaxis.z);
    float scaleY = std::sqrt(yaxis.x * yaxis.x + yaxis.y * yaxis.y + yaxis.z * yaxis.z);
    float scaleZ = std::sqrt(zaxis.x * zaxis.x + zaxis.y * zaxis.y + zaxis.z * zaxis.z);
    // A reflection shows as a negative determinant; it is put on the z axis.
    if (determinant() < 0.0f) scaleZ = -scaleZ;

    if (scale) {
        scale->x = scaleX;
        scale->y = scaleY;
        scale->z = scaleZ;
    }
    if (rotation == nullptr) return true;

    // Dividing by a near-zero length would give no usable axis. scaleZ may be negative by now,
    // hence fabs.
    if (scaleX < MATH_FLOAT_SMALL || scaleY < MATH_FLOAT_SMALL || std::fabs(scaleZ) < MATH_FLOAT_SMALL) {
        return false;
    }

    xaxis.x /= scaleX;
    xaxis.y /= scaleX;
    xaxis.z /= scaleX;
    yaxis.x /= scaleY;
    yaxis.y /= scaleY;
    yaxis.z /= scaleY;
    // Dividing by the signed scaleZ also flips a mirrored z axis, leaving a proper rotation. A
    // scale of (-2, 1, 1) therefore comes back as (2, 1, -1) with a half turn about y.
    zaxis.x /= scaleZ;
    zaxis.y /= scaleZ;
    zaxis.z /= scaleZ;

    // For a pure rotation this equals 4w², so identity gives 4, s = 0.25 and w = 1. When it is
    // near zero, the largest diagonal entry picks x, y or z as the component to divide by, which
    // keeps the divisor away from zero.
    float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > MATH_TOLERANCE) {
        float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

// False means an axis has almost no length, and rotation is then unchanged.
bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

} // namespace tern
