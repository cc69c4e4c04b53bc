// Quaternion: a rotation as (x, y, z, w); the default is the identity (0, 0, 0, 1).
//
//     tern::Quaternion q(tern::Vec3(0, 0, 1), tern::degreesToRadians(30.0f));
//     tern::Mat4 r;
//     tern::Mat4::createRotation(q, &r);
//     tern::Quaternion::createFromRotationMatrix(r, &q);   // back again
#pragma once

#include "tern/math/Vec3.h"

namespace tern {

class Mat4;

class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    // The identity rotation (0, 0, 0, 1).
    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(const Quaternion&) = default;
    constexpr Quaternion& operator=(const Quaternion&) = default;
    // A rotation by angle radians about axis (normalised as a copy).
    Quaternion(const Vec3& axis, float angle);

    // Scales to unit length in place; unit and near-zero quaternions stay as they are.
    void normalize();

    // dst = the rotation part of the matrix (Mat4::getRotation).
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);
};

} // namespace tern
