// Mat4: a 4x4 float matrix, column-major, translation in m[12], m[13], m[14].
//
// Vectors are columns transformed as M x v; A x B applies B first.
//
//     tern::Mat4 t, r;
//     tern::Mat4::createTranslation(10, 0, 0, &t);
//     tern::Mat4::createRotation(tern::Quaternion(tern::Vec3(0, 0, 1), 1.0f), &r);
//     tern::Mat4 m = t * r;                   // rotate, then translate
//     tern::Vec3 p;
//     m.transformVector(1, 0, 0, 1, &p);      // w = 1: a point
#pragma once

#include "tern/math/Quaternion.h"
#include "tern/math/Vec3.h"
#include "tern/math/Vec4.h"

namespace tern {

class Mat4 {
public:
    float m[16];

    // The identity matrix.
    static const Mat4 IDENTITY;

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // From 16 floats in column-major order.
    explicit Mat4(const float* mat);
    constexpr Mat4(const Mat4&) = default;
    constexpr Mat4& operator=(const Mat4&) = default;

    // dst = a right-handed view matrix looking from eye at target.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    // createLookAt with the nine components spelled out.
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                             float upY, float upZ, Mat4* dst);
    // dst = a perspective projection (field of view in degrees); dst is left
    // unchanged when half the angle is a multiple of a right angle.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst);
    // dst = an orthographic projection of the given box.
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                            float zFarPlane, Mat4* dst);
    // dst = the rotation matrix of a quaternion.
    static void createRotation(const Quaternion& q, Mat4* dst);
    // dst = the identity with translation (x, y, z).
    static void createTranslation(float x, float y, float z, Mat4* dst);

    // this = this x mat.
    void multiply(const Mat4& mat);
    // dst = m1 x m2 (dst may be either).
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    // this x mat.
    Mat4 operator*(const Mat4& mat) const;

    // dst = the x, y, z rows of M x (x, y, z, w): w = 1 for a point, 0 for a direction.
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // dst = a direction transformed (w = 0).
    void transformVector(const Vec3& vector, Vec3* dst) const;
    // vector = M x vector.
    void transformVector(Vec4* vector) const;
    // dst = M x vector.
    void transformVector(const Vec4& vector, Vec4* dst) const;

    // Transposes in place.
    void transpose();
    // The determinant.
    float determinant() const;
    // Inverts in place; false (and unchanged) when the matrix is singular.
    bool inverse();
    // An inverted copy; an unchanged copy when singular.
    Mat4 getInversed() const;
    // Splits into scale, rotation and translation; any output may be null.
    // False when a rotation is asked for and a scale is (near) zero.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    // The rotation part (decompose with only the rotation asked for).
    bool getRotation(Quaternion* rotation) const;
};

inline constexpr Mat4 Mat4::IDENTITY{};

} // namespace tern
