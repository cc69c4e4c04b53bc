#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "tern/math/Mat4.h"
#include "tern/math/MathBase.h"
#include "tern/math/MathUtil.h"
#include "tern/math/Quaternion.h"

using tern::Mat4;
using tern::Quaternion;
using tern::Vec3;
using tern::Vec4;

namespace {

Mat4 fromArray(std::initializer_list<float> values)
{
    float m[16];
    std::copy(values.begin(), values.end(), m);
    return Mat4(m);
}

Mat4 scaleMatrix(float x, float y, float z)
{
    Mat4 s;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    return s;
}

Mat4 translation(float x, float y, float z)
{
    Mat4 t;
    Mat4::createTranslation(x, y, z, &t);
    return t;
}

Mat4 rotationZ(float degrees)
{
    Mat4 r;
    Mat4::createRotation(Quaternion(Vec3(0.0f, 0.0f, 1.0f), tern::degreesToRadians(degrees)), &r);
    return r;
}

void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

void expectMatrixEq(const Mat4& actual, const Mat4& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
}

Vec3 point(const Mat4& m, float x, float y, float z)
{
    Vec3 out;
    m.transformVector(x, y, z, 1.0f, &out);
    return out;
}

void expectVec3Near(const Vec3& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Column-major: the first four values are the first column.
const Mat4 kA = fromArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
const Mat4 kB = fromArray({2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 1, 2, 4, 0, 0, 1});

} // namespace

TEST(Mat4, DefaultIsIdentityAndLayoutIsColumnMajor)
{
    expectMatrixEq(Mat4(), fromArray({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    expectMatrixEq(Mat4(), Mat4::IDENTITY);
    Mat4 t = translation(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t.m[3], 0.0f);
}

// A x B by hand: column j of the product is A times column j of B.
TEST(Mat4, MultiplyAppliesRightOperandFirst)
{
    const Mat4 ab = fromArray({11, 14, 17, 20, 16, 20, 24, 28, 40, 44, 48, 52, 17, 22, 27, 32});
    const Mat4 ba = fromArray({20, 9, 4, 10, 48, 25, 12, 22, 76, 41, 20, 34, 104, 57, 28, 46});

    Mat4 dst;
    Mat4::multiply(kA, kB, &dst);
    expectMatrixEq(dst, ab);
    expectMatrixEq(kA * kB, ab);
    expectMatrixEq(kB * kA, ba);

    Mat4 inPlace = kA;
    inPlace.multiply(kB);
    expectMatrixEq(inPlace, ab);

    // The destination may be either operand.
    Mat4 left = kA, right = kB;
    Mat4::multiply(left, right, &left);
    expectMatrixEq(left, ab);
    left = kA;
    Mat4::multiply(left, right, &right);
    expectMatrixEq(right, ab);

    float scaled[16];
    tern::MathUtil::multiplyMatrix(kA.m, 0.5f, scaled);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(scaled[i], (i + 1) * 0.5f);
}

// Translation x rotation x scale: a point is scaled, then rotated, then moved.
TEST(Mat4, ComposedTransformOfPointsAndDirections)
{
    const Mat4 m = translation(1.0f, 2.0f, 3.0f) * rotationZ(90.0f) * scaleMatrix(2.0f, 3.0f, 4.0f);

    expectVec3Near(point(m, 1.0f, 0.0f, 0.0f), 1.0f, 4.0f, 3.0f);  // (2,0,0) -> (0,2,0) -> moved
    expectVec3Near(point(m, 0.0f, 1.0f, 0.0f), -2.0f, 2.0f, 3.0f); // (0,3,0) -> (-3,0,0) -> moved
    expectVec3Near(point(m, 0.0f, 0.0f, 1.0f), 1.0f, 2.0f, 7.0f);

    // A direction (w = 0) ignores the translation.
    Vec3 dir;
    m.transformVector(Vec3(1.0f, 0.0f, 0.0f), &dir);
    expectVec3Near(dir, 0.0f, 2.0f, 0.0f);
    m.transformVector(1.0f, 0.0f, 0.0f, 0.0f, &dir);
    expectVec3Near(dir, 0.0f, 2.0f, 0.0f);

    // Vec4 forms keep w; the in-place form equals the copying one.
    Vec4 v(1.0f, 0.0f, 0.0f, 1.0f), out;
    m.transformVector(v, &out);
    m.transformVector(&v);
    for (const Vec4& r : {v, out}) {
        EXPECT_NEAR(r.x, 1.0f, 1e-5f);
        EXPECT_NEAR(r.y, 4.0f, 1e-5f);
        EXPECT_NEAR(r.z, 3.0f, 1e-5f);
        EXPECT_EQ(r.w, 1.0f);
    }

    // The other order scales the translation too.
    const Mat4 st = scaleMatrix(2.0f, 3.0f, 4.0f) * translation(1.0f, 2.0f, 3.0f);
    expectMatrixEq(st, fromArray({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}));

    // A general matrix: the fourth row feeds w.
    Vec4 general(1.0f, 1.0f, 1.0f, 1.0f);
    kA.transformVector(&general);
    EXPECT_EQ(general.x, 28.0f);
    EXPECT_EQ(general.y, 32.0f);
    EXPECT_EQ(general.z, 36.0f);
    EXPECT_EQ(general.w, 40.0f);
}

TEST(Mat4, CreateRotationFromQuaternion)
{
    // A quarter turn about z written out exactly: (x, y, z, w) = (0, 0, s, s) with s^2 = 1/2.
    const float s = std::sqrt(0.5f);
    Quaternion q;
    q.z = s;
    q.w = s;
    Mat4 r;
    Mat4::createRotation(q, &r);
    expectMatrixNear(r, fromArray({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1e-6f);

    // A half turn about x: y and z flip.
    Quaternion half(Vec3(3.0f, 0.0f, 0.0f), 3.14159265f); // the axis need not be unit
    Mat4::createRotation(half, &r);
    expectVec3Near(point(r, 0.0f, 1.0f, 2.0f), 0.0f, -1.0f, -2.0f);

    // The identity quaternion gives the identity.
    Mat4::createRotation(Quaternion(), &r);
    expectMatrixEq(r, Mat4::IDENTITY);
}

TEST(Mat4, TransposeAndDeterminant)
{
    Mat4 t = kA;
    t.transpose();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.m[c * 4 + r], kA.m[r * 4 + c]);
    }
    EXPECT_EQ(kB.determinant(), 31.0f);
    EXPECT_EQ(kA.determinant(), 0.0f); // rows in arithmetic progression
    EXPECT_EQ(scaleMatrix(-1.0f, 2.0f, 3.0f).determinant(), -6.0f);
    EXPECT_EQ(Mat4::IDENTITY.determinant(), 1.0f);
}

TEST(Mat4, InverseOfInvertibleMatrices)
{
    // kB's inverse by cofactors, times 31.
    const Mat4 expected31 = fromArray({3, 1, -3, 6, -1, 10, 1, -2, 25, -2, 6, -12, -12, -4, 12, 7});
    Mat4 inv = kB;
    ASSERT_TRUE(inv.inverse());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(inv.m[i], expected31.m[i] / 31.0f, 1e-6f) << i;
    expectMatrixNear(inv * kB, Mat4::IDENTITY, 1e-6f);

    // (T R S)^-1 = S^-1 R^-1 T^-1.
    const Mat4 trs = translation(5.0f, -6.0f, 7.0f) * rotationZ(30.0f) * scaleMatrix(2.0f, 4.0f, 0.5f);
    const Mat4 expected = scaleMatrix(0.5f, 0.25f, 2.0f) * rotationZ(-30.0f) * translation(-5.0f, 6.0f, -7.0f);
    expectMatrixNear(trs.getInversed(), expected, 1e-5f);
    expectMatrixNear(trs.getInversed() * trs, Mat4::IDENTITY, 1e-5f);
    expectVec3Near(point(trs.getInversed(), 5.0f, -6.0f, 7.0f), 0.0f, 0.0f, 0.0f);
}

// Singular matrices: inverse() reports false and touches nothing.
TEST(Mat4, InverseOfSingularMatrixLeavesItUnchanged)
{
    Mat4 zeroColumn = kB;
    zeroColumn.m[4] = zeroColumn.m[5] = zeroColumn.m[6] = zeroColumn.m[7] = 0.0f;
    const Mat4 tiny = scaleMatrix(1e-13f, 1e-13f, 1e-13f); // determinant 1e-39, below 2e-37
    for (const Mat4& singular : {zeroColumn, kA, tiny}) {
        Mat4 m = singular;
        EXPECT_FALSE(m.inverse());
        expectMatrixEq(m, singular);
        expectMatrixEq(singular.getInversed(), singular);
    }
}

TEST(Mat4, LookAt)
{
    // Looking down -z from (0, 0, 10): a plain translation.
    Mat4 view;
    Mat4::createLookAt(Vec3(0.0f, 0.0f, 10.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 5.0f, 0.0f), &view);
    expectMatrixEq(view, translation(0.0f, 0.0f, -10.0f));

    // From +x towards the origin: view x = world -z, view y = world y, view z = world x.
    Mat4::createLookAt(10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, &view);
    expectMatrixNear(view, fromArray({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -10, 1}), 0.0f);
    expectVec3Near(point(view, 10.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f);  // the eye at the origin
    expectVec3Near(point(view, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f, -10.0f); // the target in front
    expectVec3Near(point(view, 10.0f, 0.0f, -1.0f), 1.0f, 0.0f, 0.0f);

    // The director's 3D camera: centre of a 480 x 320 screen.
    const float zEye = 320.0f / 1.1547005f;
    Mat4::createLookAt(Vec3(240.0f, 160.0f, zEye), Vec3(240.0f, 160.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), &view);
    expectVec3Near(point(view, 240.0f, 160.0f, 0.0f), 0.0f, 0.0f, -zEye, 1e-4f);
}

TEST(Mat4, Perspective)
{
    Mat4 p;
    Mat4::createPerspective(90.0f, 2.0f, 1.0f, 3.0f, &p);
    EXPECT_NEAR(p.m[0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[5], 1.0f, 1e-6f);
    EXPECT_EQ(p.m[10], -2.0f); // -(near + far) / (far - near)
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_EQ(p.m[14], -3.0f); // -2 far near / (far - near)
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15})
        EXPECT_EQ(p.m[i], 0.0f) << i;

    // The near plane maps to depth -1 and the far plane to +1.
    for (auto [z, ndc] : {std::pair{-1.0f, -1.0f}, std::pair{-3.0f, 1.0f}}) {
        Vec4 clip(0.0f, 0.0f, z, 1.0f);
        p.transformVector(&clip);
        EXPECT_FLOAT_EQ(clip.z / clip.w, ndc);
    }

    // Degenerate fields of view leave the destination untouched.
    for (float fov : {0.0f, 180.0f, 360.0f}) {
        Mat4 untouched = kB;
        Mat4::createPerspective(fov, 1.5f, 1.0f, 100.0f, &untouched);
        expectMatrixEq(untouched, kB);
    }
}

TEST(Mat4, OrthographicOffCenter)
{
    Mat4 o;
    Mat4::createOrthographicOffCenter(0.0f, 480.0f, 0.0f, 320.0f, -1024.0f, 1024.0f, &o);
    const Mat4 expected =
        fromArray({2.0f / 480.0f, 0, 0, 0, 0, 2.0f / 320.0f, 0, 0, 0, 0, -1.0f / 1024.0f, 0, -1, -1, 0, 1});
    expectMatrixEq(o, expected);
    expectVec3Near(point(o, 0.0f, 0.0f, 1024.0f), -1.0f, -1.0f, -1.0f);
    expectVec3Near(point(o, 480.0f, 320.0f, -1024.0f), 1.0f, 1.0f, 1.0f);
    expectVec3Near(point(o, 240.0f, 160.0f, 0.0f), 0.0f, 0.0f, 0.0f);

    // Off-centre: left/right and bottom/top need not straddle zero.
    Mat4::createOrthographicOffCenter(-10.0f, 30.0f, 5.0f, 15.0f, 1.0f, 3.0f, &o);
    expectVec3Near(point(o, -10.0f, 5.0f, -1.0f), -1.0f, -1.0f, -1.0f);
    expectVec3Near(point(o, 30.0f, 15.0f, -3.0f), 1.0f, 1.0f, 1.0f);
}

TEST(Mat4, DecomposeRecoversScaleRotationTranslation)
{
    const Quaternion q(Vec3(0.0f, 0.0f, 1.0f), tern::degreesToRadians(30.0f));
    Mat4 r;
    Mat4::createRotation(q, &r);
    const Mat4 m = translation(5.0f, 6.0f, 7.0f) * r * scaleMatrix(2.0f, 3.0f, 4.0f);

    Vec3 scale, translationOut;
    Quaternion rotation;
    ASSERT_TRUE(m.decompose(&scale, &rotation, &translationOut));
    expectVec3Near(scale, 2.0f, 3.0f, 4.0f);
    expectVec3Near(translationOut, 5.0f, 6.0f, 7.0f, 0.0f);
    EXPECT_NEAR(rotation.x, q.x, 1e-6f);
    EXPECT_NEAR(rotation.y, q.y, 1e-6f);
    EXPECT_NEAR(rotation.z, q.z, 1e-6f);
    EXPECT_NEAR(rotation.w, q.w, 1e-6f);

    // Every output is optional.
    EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));
    Vec3 onlyScale;
    EXPECT_TRUE(m.decompose(&onlyScale, nullptr, nullptr));
    expectVec3Near(onlyScale, 2.0f, 3.0f, 4.0f);
}

// A point reflection: the negative determinant goes on the z scale, leaving a
// half turn about z.
TEST(Mat4, DecomposeOfReflection)
{
    Vec3 scale;
    Quaternion rotation;
    ASSERT_TRUE(scaleMatrix(-1.0f, -1.0f, -1.0f).decompose(&scale, &rotation, nullptr));
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);
    EXPECT_EQ(scale.z, -1.0f);
    EXPECT_EQ(rotation.x, 0.0f);
    EXPECT_EQ(rotation.y, 0.0f);
    EXPECT_EQ(rotation.z, 1.0f);
    EXPECT_EQ(rotation.w, 0.0f);
}

TEST(Mat4, DecomposeWithZeroScaleFailsOnlyForRotation)
{
    const Mat4 flat = scaleMatrix(1.0f, 0.0f, 1.0f) * translation(1.0f, 2.0f, 3.0f);
    Quaternion rotation;
    rotation.x = 42.0f;
    Vec3 scale, where;
    EXPECT_FALSE(flat.decompose(&scale, &rotation, &where));
    EXPECT_EQ(rotation.x, 42.0f); // not written
    expectVec3Near(scale, 1.0f, 0.0f, 1.0f, 0.0f);
    expectVec3Near(where, 1.0f, 0.0f, 3.0f, 0.0f);
    EXPECT_TRUE(flat.decompose(&scale, nullptr, &where));
    EXPECT_FALSE(flat.getRotation(&rotation));
}

// Rotation matrix -> quaternion -> rotation matrix, through each branch of the
// extraction (large trace, then the largest diagonal element x, y or z).
TEST(Quaternion, RoundTripThroughRotationMatrix)
{
    struct Case {
        Vec3 axis;
        float degrees;
    } cases[] = {
        {{0, 0, 1}, 30.0f},  {{1, 2, 3}, 75.0f},  {{1, 0, 0}, 180.0f},
        {{0, 1, 0}, 180.0f}, {{0, 0, 1}, 180.0f}, {{1, 1, 0}, 170.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Quaternion q(c.axis, tern::degreesToRadians(c.degrees));
        Mat4 m;
        Mat4::createRotation(q, &m);
        Quaternion back;
        Quaternion::createFromRotationMatrix(m, &back);
        // q and -q are the same rotation.
        const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * back.x, q.x, 1e-5f);
        EXPECT_NEAR(sign * back.y, q.y, 1e-5f);
        EXPECT_NEAR(sign * back.z, q.z, 1e-5f);
        EXPECT_NEAR(sign * back.w, q.w, 1e-5f);
    }
}

TEST(Quaternion, AxisAngleAndNormalize)
{
    const Vec3 axis(0.0f, 0.0f, 2.0f);
    const Quaternion q(axis, tern::degreesToRadians(60.0f));
    EXPECT_EQ(axis.z, 2.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_NEAR(q.z, 0.5f, 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(3.0f) / 2.0f, 1e-6f);

    Quaternion long4;
    long4.w = 2.0f;
    long4.x = 2.0f;
    long4.normalize();
    EXPECT_FLOAT_EQ(long4.x, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(long4.w, std::sqrt(0.5f));

    // Below 1e-6 in length: left alone rather than blown up.
    Quaternion tiny;
    tiny.w = 1e-7f;
    tiny.normalize();
    EXPECT_EQ(tiny.w, 1e-7f);
}

TEST(Vec3, CrossDotNormalize)
{
    Vec3 x(1, 0, 0), y(0, 1, 0), out;
    Vec3::cross(x, y, &out);
    expectVec3Near(out, 0.0f, 0.0f, 1.0f, 0.0f);
    Vec3::cross(Vec3(2, 3, 4), Vec3(5, 6, 7), &out);
    expectVec3Near(out, -3.0f, 6.0f, -3.0f, 0.0f);
    Vec3 a(2, 3, 4);
    Vec3::cross(a, Vec3(5, 6, 7), &a); // destination may alias
    expectVec3Near(a, -3.0f, 6.0f, -3.0f, 0.0f);

    EXPECT_EQ(Vec3(1, 2, 3).dot(Vec3(4, -5, 6)), 12.0f);
    EXPECT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f);
    Vec3::subtract(Vec3(1, 2, 3), Vec3(4, -5, 6), &out);
    expectVec3Near(out, -3.0f, 7.0f, -3.0f, 0.0f);

    Vec3 n(0, 3, 4);
    n.normalize();
    expectVec3Near(n, 0.0f, 0.6f, 0.8f, 1e-7f);
    Vec3 zero;
    zero.normalize();
    expectVec3Near(zero, 0.0f, 0.0f, 0.0f, 0.0f);

    Vec4 v(1, 2, 3, 4);
    v.scale(0.5f);
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.w, 2.0f);
}
