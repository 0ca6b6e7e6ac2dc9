// The quat* functions: product order and aliasing, the matrix convention, axis-angle,
// slerp with spins, log/exp, inverses, axis conversion and the zero-quaternion cases.
#include <gtest/gtest.h>

#include <cmath>

#include "math/Quaternion.h"

namespace {

Quaternion q4(float w, float x, float y, float z) { return Quaternion{w, x, y, z}; }

// Compares each component against an absolute tolerance, so q and -q count as different even
// though they are the same rotation; tests that accept either sign flip the expected value before
// calling this.
void expectQuat(const Quaternion& expected, const Quaternion& actual, float tol = 1e-6f) {
    EXPECT_NEAR(expected.w, actual.w, tol);
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// Used where a result is only required to hold no NaN or infinity, as for the zero quaternion,
// whose output value is not pinned down.
bool finite(const Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Wraps the out-parameter call so cases can be built inline; the angle is in radians, and every
// axis passed below is already unit length.
Quaternion axisAngle(float angle, float x, float y, float z) {
    Quaternion q;
    quatFromAxisAngle(angle, x, y, z, &q);
    return q;
}

// Applies q as a 3x4 matrix to v taken as a point, so the translation column takes part; the zero
// translation that quatToMatrix34 writes, checked in the rotation-about-z test, keeps this a pure
// rotation.
Vector3 rotate(const Quaternion& q, const Vector3& v) {
    Matrix34 m;
    quatToMatrix34(&q, &m);
    Vector3 out;
    matTransformPoint(&m, &v, &out);
    return out;
}

}  // namespace

// Checks the unit multiplication table (i*j = k, j*i = -k, j*k = i, k*i = j, i*i = -1) and one
// general product, e.g. (1,2,3,4)*(5,6,7,8) has w = 5 - 12 - 21 - 32 = -60.
TEST(QuaternionTest, HamiltonProductTable) {
    const Quaternion one = q4(1, 0, 0, 0), i = q4(0, 1, 0, 0), j = q4(0, 0, 1, 0), k = q4(0, 0, 0, 1);
    struct Case {
        Quaternion a, b, product;
    } cases[] = {
        {i, j, k},  {j, i, q4(0, 0, 0, -1)}, {j, k, i}, {k, i, j}, {i, i, q4(-1, 0, 0, 0)},
        {one, k, k}, {q4(1, 2, 3, 4), q4(5, 6, 7, 8), q4(-60, 12, 30, 24)},
    };
    for (const Case& c : cases) {
        Quaternion out;
        quatMultiply(&c.a, &c.b, &out);
        expectQuat(c.product, out);
    }
}

// The product must come out the same when the output aliases either factor, which shows
// quatMultiply reads both inputs in full before writing any component; quatEqual returns 1 for
// equal quaternions.
TEST(QuaternionTest, MultiplyAcceptsItsInputAsOutput) {
    const Quaternion a = q4(0.5f, -1.0f, 2.0f, 0.25f), b = q4(3.0f, 0.5f, -0.75f, 1.5f);
    Quaternion separate;
    quatMultiply(&a, &b, &separate);
    Quaternion intoB = b;
    quatMultiply(&a, &intoB, &intoB);
    Quaternion intoA = a;
    quatMultiply(&intoA, &b, &intoA);
    EXPECT_EQ(1, quatEqual(&separate, &intoB));
    EXPECT_EQ(1, quatEqual(&separate, &intoA));
}

// If matrix(a*b) equals matrix(a) times matrix(b), rotating by the product applies b first and
// then a.
TEST(QuaternionTest, ProductAppliesSecondFactorFirst) {
    // matrix(a * b) == matrix(a) * matrix(b) for column vectors.
    Quaternion a = axisAngle(0.7f, 0, 0, 1), b = axisAngle(1.1f, 1, 0, 0), ab;
    quatMultiply(&a, &b, &ab);
    Matrix34 ma, mb, mab, product;
    quatToMatrix34(&a, &ma);
    quatToMatrix34(&b, &mb);
    quatToMatrix34(&ab, &mab);
    matMultiply(&ma, &mb, &product);
    // All 12 elements are compared, the translation column included.
    for (int e = 0; e < 12; ++e) EXPECT_NEAR(product.m[e], mab.m[e], 1e-6f) << e;
}

TEST(QuaternionTest, RotationAboutZMatchesTheRightHandedMatrix) {
    for (float theta : {0.0f, 0.3f, 1.5707964f, 2.5f, -1.0f}) {
        Quaternion q = axisAngle(theta, 0, 0, 1);
        Matrix34 m;
        quatToMatrix34(&q, &m);
        const float c = std::cos(theta), s = std::sin(theta);
        // Row-major 3x4 with rows (c,-s,0,0), (s,c,0,0), (0,0,1,0): a positive angle turns x
        // toward y, e.g. theta = pi/2 sends (1,0,0) to (0,1,0).
        const float expected[12] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0};
        for (int e = 0; e < 12; ++e) EXPECT_NEAR(expected[e], m.m[e], 1e-6f) << theta << " element " << e;
        Vector3 v = rotate(q, Vector3(1, 0, 0));
        EXPECT_NEAR(c, v.x, 1e-6f);
        EXPECT_NEAR(s, v.y, 1e-6f);
        EXPECT_NEAR(0.0f, v.z, 1e-6f);

        Matrix34 t;
        // The transposed form holds the transpose of the 3x3 rotation part, t(r, col) == m(col,
        // r), and its fourth column is zero.
        quatToMatrix34Transposed(&q, &t);
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) EXPECT_EQ(m.at(col, r), t.at(r, col));
            EXPECT_EQ(0.0f, t.at(r, 3));
        }
    }
}

TEST(QuaternionTest, AxisAngleRoundTripAndDegenerateInputs) {
    float angle, x, y, z;
    Quaternion identity;
    quatIdentity(&identity);
    // The identity has no axis, and quatToAxisAngle reports angle 0 with a zero axis rather than
    // picking one.
    quatToAxisAngle(&identity, &angle, &x, &y, &z);
    EXPECT_EQ(0.0f, angle);
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(0.0f, y);
    EXPECT_EQ(0.0f, z);

    Quaternion q = axisAngle(1.2f, 0.0f, 0.6f, 0.8f);
    quatToAxisAngle(&q, &angle, &x, &y, &z);
    EXPECT_NEAR(1.2f, angle, 1e-5f);
    EXPECT_NEAR(0.0f, x, 1e-5f);
    EXPECT_NEAR(0.6f, y, 1e-5f);
    EXPECT_NEAR(0.8f, z, 1e-5f);

    // The zero quaternion has no axis: no NaN, and no rotation.
    for (Quaternion bad : {q4(0, 0, 0, 0), q4(1.0f, 1e-30f, 0, 0)}) {
        // The second case has a vector part whose squared length underflows (1e-30 squared is
        // 1e-60, below the smallest float), so it behaves like the zero case and must still give
        // finite values.
        quatToAxisAngle(&bad, &angle, &x, &y, &z);
        EXPECT_TRUE(std::isfinite(angle) && std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
        Quaternion c = bad;
        // quatConvertAxes must also cope with these inputs without producing NaN.
        quatConvertAxes(&c);
        EXPECT_TRUE(finite(c));
    }
}

TEST(QuaternionTest, SlerpSpinsEndsAndSpecialCases) {
    const Quaternion a = axisAngle(0.4f, 0, 1, 0);
    const Quaternion b = axisAngle(1.6f, 0, 1, 0);
    Quaternion out;
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        // a == b: the linear branch returns a.
        quatSlerpSpins(&a, &a, 0.0f, t, &out);
        // With equal ends the result is a for every t.
        expectQuat(a, out);
        // b == -a: (1 - 2t) a, through zero at t = 0.5.
        Quaternion minusA = q4(-a.w, -a.x, -a.y, -a.z);
        quatSlerpSpins(&a, &minusA, 0.0f, t, &out);
        expectQuat(q4((1 - 2 * t) * a.w, (1 - 2 * t) * a.x, (1 - 2 * t) * a.y, (1 - 2 * t) * a.z), out);
        // Along the arc: the angle about y is interpolated.
        quatSlerpSpins(&a, &b, 0.0f, t, &out);
        // Both keys rotate about y, so the angle is interpolated directly: at t = 0.5 it is 0.4 +
        // 0.6 = 1.0 radians.
        expectQuat(axisAngle(0.4f + t * 1.2f, 0, 1, 0), out, 2e-6f);
    }
    // One spin: one extra full turn, ending at -b; the middle is half a turn further.
    quatSlerpSpins(&a, &b, 1.0f, 1.0f, &out);
    // With one spin the rotation angle at t = 1 has gone 1.2 + 2*pi radians, so the half-angle is
    // pi past b's and the quaternion is -b.
    expectQuat(q4(-b.w, -b.x, -b.y, -b.z), out, 2e-6f);
    quatSlerpSpins(&a, &b, 1.0f, 0.5f, &out);
    // Midway the angle is 0.4 + 0.5*(1.2 + 2*pi) = 1.0 + pi: the extra turn is spread evenly over
    // t.
    expectQuat(axisAngle(0.4f + 0.5f * (1.2f + 2.0f * 3.1415927f), 0, 1, 0), out, 2e-6f);
    quatSlerpSpins(&a, &b, 2.0f, 1.0f, &out);
    // Two spins add 4*pi of rotation angle, a full 2*pi of half-angle, so the end lands on b
    // itself; more arc builds up more rounding, hence the wider tolerance.
    expectQuat(b, out, 4e-6f);
}

TEST(QuaternionTest, SlerpAcrossHemispheres) {
    const Quaternion a = axisAngle(0.0f, 0, 0, 1);
    const Quaternion b = axisAngle(3.0f, 0, 0, 1);
    const Quaternion minusB = q4(-b.w, -b.x, -b.y, -b.z);  // same rotation, dot < 0
    Quaternion longWay, shortWay;
    // quatSlerpSpins keeps the far key's sign even when the dot product is negative.
    quatSlerpSpins(&a, &minusB, 0.0f, 0.5f, &longWay);
    quatSlerpSpinsShortest(&a, &minusB, 0.0f, 0.5f, &shortWay);
    // The plain form follows the quaternion arc to -b: half of 2*pi - 3 the other way.
    expectQuat(axisAngle(-(2.0f * 3.1415927f - 3.0f) / 2.0f, 0, 0, 1), longWay, 2e-6f);
    // The shortest form flips the far end: half of 3 radians.
    expectQuat(axisAngle(1.5f, 0, 0, 1), shortWay, 2e-6f);
    Quaternion end;
    quatSlerpSpinsShortest(&a, &minusB, 0.0f, 1.0f, &end);
    // The shortest form ends at b, not -b, which shows it negated the far key rather than only
    // bending the path.
    expectQuat(b, end, 2e-6f);
}

TEST(QuaternionTest, LogAndExp) {
    // A unit pure vector (w = 0) is a rotation by pi, so its log is the axis times the half-angle
    // pi/2.
    Quaternion q = q4(0, 0.6f, 0, 0.8f), out;
    quatLog(&q, &out);
    expectQuat(q4(0, 1.5707964f * 0.6f, 0, 1.5707964f * 0.8f), out);

    for (float sign : {1.0f, -1.0f}) {
        Quaternion unit = axisAngle(1.0f, 0.48f, 0.6f, 0.64f);
        // Scaling by -1 gives the same rotation with negative w; exp(log) must bring back the
        // negated quaternion itself, so the log carries a half-angle of pi - 0.5 rather than 0.5.
        quatScale(&unit, sign, &unit);
        Quaternion lg, back;
        quatLog(&unit, &lg);
        // The log of a unit quaternion is a pure vector, with w exactly 0.
        EXPECT_EQ(0.0f, lg.w);
        quatExp(&lg, &back);
        expectQuat(q4(sign * unit.w, sign * unit.x, sign * unit.y, sign * unit.z), back, 2e-6f);
    }
    // Zero vector part: exp gives (1, 0, 0, 0), log gives zero.
    Quaternion scalar = q4(2, 0, 0, 0);
    // The input's w takes no part: exp of (2,0,0,0) is (1,0,0,0), not e^2 times it.
    quatExp(&scalar, &out);
    expectQuat(q4(1, 0, 0, 0), out);
    // A zero vector part gives a zero log even though the length is 2, so the magnitude is
    // dropped.
    quatLog(&scalar, &out);
    expectQuat(q4(0, 0, 0, 0), out);
}

TEST(QuaternionTest, LogRelativeMatchesLogOfTheRelativeRotation) {
    const Quaternion a = axisAngle(0.5f, 1, 0, 0), b = axisAngle(1.3f, 0, 0.6f, 0.8f);
    Quaternion inv, rel, expected, out;
    quatInverse(&a, &inv);
    quatMultiply(&inv, &b, &rel);
    quatLog(&rel, &expected);
    // quatLogRelative(a, b) must equal log(inverse(a) * b), with the inverse on the left.
    quatLogRelative(&a, &b, &out);
    expectQuat(expected, out, 2e-6f);

    quatLogRelative(&a, &a, &out);
    // Identical keys give the identity as the relative rotation, whose log is zero.
    expectQuat(q4(0, 0, 0, 0), out);
    Quaternion zero = q4(0, 0, 0, 0);
    // A zero first key has no inverse; only a finite result is required.
    quatLogRelative(&zero, &b, &out);
    EXPECT_TRUE(finite(out));
}

TEST(QuaternionTest, Inverses) {
    // Squared length exactly 1: the conjugate, no division.
    Quaternion unit = q4(0.6f, 0.0f, 0.8f, 0.0f);
    // 0.36 + 0.64 must sum to exactly 1 in float for the zero-tolerance check below to mean
    // anything.
    ASSERT_EQ(1.0f, unit.w * unit.w + unit.x * unit.x + unit.y * unit.y + unit.z * unit.z);
    Quaternion out;
    quatInverse(&unit, &out);
    expectQuat(q4(0.6f, -0.0f, -0.8f, -0.0f), out, 0.0f);

    Quaternion q = q4(1, 2, 3, 4), product;
    // q has squared length 30, so the true inverse divides the conjugate by 30 and q times it is
    // the identity.
    quatInverse(&q, &out);
    quatMultiply(&q, &out, &product);
    expectQuat(q4(1, 0, 0, 0), product, 1e-6f);
    quatDivide(&q, &q, &product);
    expectQuat(q4(1, 0, 0, 0), product, 1e-6f);

    // quatUnitInverse also normalises: the conjugate divided by the length sqrt(30), not by the
    // squared length.
    quatUnitInverse(&q, &out);
    const float n = std::sqrt(30.0f);
    expectQuat(q4(1 / n, -2 / n, -3 / n, -4 / n), out, 1e-6f);

    // Zero: finite results instead of NaN.
    Quaternion zero = q4(0, 0, 0, 0);
    quatInverse(&zero, &out);
    // The inverse of zero is zero, and dividing by zero gives zero too.
    expectQuat(zero, out, 0.0f);
    quatDivide(&q, &zero, &out);
    expectQuat(zero, out, 0.0f);
    quatNormalize(&zero, &out);
    // Normalising zero, or setting its length, gives the identity rather than a zero or NaN
    // quaternion.
    expectQuat(q4(1, 0, 0, 0), out, 0.0f);
    quatSetLength(&zero, 5.0f, &out);
    expectQuat(q4(1, 0, 0, 0), out, 0.0f);
    // The cosine of the angle to a zero quaternion is 0, as if the two were perpendicular.
    EXPECT_EQ(0.0f, quatCosAngle(&zero, &q));
    quatHalfAngle(&zero, &out);
    EXPECT_TRUE(finite(out));
    Quaternion tall = q4(0.1f, 0.0f, 0.0f, 0.99f);  // |z| > sqrt(w^2 + x^2 + y^2)
    quatHalfAngle(&tall, &out);
    EXPECT_TRUE(finite(out));
}

TEST(QuaternionTest, MatrixRoundTripGivesTheSameRotation) {
    const Quaternion cases[] = {
        axisAngle(0.3f, 0, 0, 1),       axisAngle(2.9f, 1, 0, 0),       axisAngle(3.1415927f, 0, 1, 0),
        axisAngle(3.1415927f, 0, 0, 1), axisAngle(2.0f, 0.48f, 0.6f, 0.64f), axisAngle(-2.5f, 0.6f, 0.0f, -0.8f),
    };
    // The cases include half turns about y and z, where w is about zero.
    for (const Quaternion& q : cases) {
        Matrix34 m;
        quatToMatrix34Transposed(&q, &m);
        Quaternion back;
        quatFromMatrix34Transposed(&m, &back);
        // The round trip may return -q, so the expected sign is taken from the dot product and
        // either sign passes.
        float sign = quatDot(&q, &back) < 0 ? -1.0f : 1.0f;
        expectQuat(q4(sign * q.w, sign * q.x, sign * q.y, sign * q.z), back, 2e-6f);
    }
}

TEST(QuaternionTest, ConvertAxes) {
    // A rotation about y turns into one about -z; the general form is (w, x, -z, -y).
    for (float theta : {0.5f, 2.0f, -1.0f}) {
        // (cos(theta/2), 0, sin(theta/2), 0) is a rotation by theta about y.
        Quaternion q = q4(std::cos(theta / 2), 0, std::sin(theta / 2), 0);
        quatConvertAxes(&q);
        expectQuat(q4(std::cos(theta / 2), 0, 0, -std::sin(theta / 2)), q, 2e-6f);
    }
    Quaternion general = q4(0.5f, 0.1f, 0.7f, -0.5f);
    Quaternion n;
    quatNormalize(&general, &n);
    quatConvertAxes(&general);
    // The result is normalised as well: it is compared with the normalised input, y and z swapped
    // and negated.
    expectQuat(q4(n.w, n.x, -n.z, -n.y), general, 2e-6f);
    // No half-angle sine: the axis is lost and only w remains.
    Quaternion tiny = q4(2.0f, 0, 0, 0);
    // (2,0,0,0) becomes exactly (1,0,0,0), so the length is normalised away as well.
    quatConvertAxes(&tiny);
    expectQuat(q4(1, 0, 0, 0), tiny, 0.0f);
}
