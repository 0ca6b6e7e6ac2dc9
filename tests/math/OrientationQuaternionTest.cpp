// OrientationQuaternion: constants (set before any global is built), inverse,
// angle-axis, the matrix round trip and its sign rule, slerp, slerp with spins,
// squad and its control points.
#include <gtest/gtest.h>

#include <cmath>

#include "math/OrientationQuaternion.h"

namespace {

using OQ = OrientationQuaternion;

void expectQuat(const OQ& e, const OQ& a, float tol = 2e-6f) {
    EXPECT_NEAR(e.w, a.w, tol);
    EXPECT_NEAR(e.x, a.x, tol);
    EXPECT_NEAR(e.y, a.y, tol);
    EXPECT_NEAR(e.z, a.z, tol);
}

bool finite(const OQ& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

OQ angleAxis(float angle, float x, float y, float z) {
    OQ q;
    q.fromAngleAxis(angle, Vector3(x, y, z));
    return q;
}

// Copies taken while this file's globals are built, which may be before the
// maths library's own globals would be: the constants must be set by then.
const OQ g_identityAtStartUp = OQ::IDENTITY;
const Matrix3 g_matrixIdentityAtStartUp = Matrix3::IDENTITY;

}  // namespace

TEST(OrientationQuaternionTest, ConstantsProductAndInverse) {
    expectQuat(OQ(0, 0, 0, 0), OQ::ZERO, 0.0f);
    expectQuat(OQ(1, 0, 0, 0), OQ::IDENTITY, 0.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(0.0f, Matrix3::ZERO.m[r][c]);
            EXPECT_EQ(r == c ? 1.0f : 0.0f, Matrix3::IDENTITY.m[r][c]);
        }

    expectQuat(OQ(1, 0, 0, 0), g_identityAtStartUp, 0.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, g_matrixIdentityAtStartUp.m[r][c]);

    expectQuat(OQ(-60, 12, 30, 24), OQ(1, 2, 3, 4) * OQ(5, 6, 7, 8), 0.0f);
    expectQuat(OQ::ZERO, OQ::ZERO.inverse(), 0.0f);
    const OQ q(1, 2, 3, 4);
    EXPECT_EQ(30.0f, q.norm());
    expectQuat(OQ::IDENTITY, q * q.inverse());
    expectQuat(OQ(1, -2, -3, -4), q.unitInverse(), 0.0f);
    expectQuat(OQ(2, 4, 6, 8), 2.0f * q, 0.0f);
    expectQuat(OQ(2, 4, 6, 8), scaleOrientationQuaternion(2.0f, q), 0.0f);
}

TEST(OrientationQuaternionTest, AngleAxis) {
    float angle;
    Vector3 axis;
    OQ::IDENTITY.toAngleAxis(angle, axis);
    EXPECT_EQ(0.0f, angle);
    EXPECT_EQ(1.0f, axis.x);
    EXPECT_EQ(0.0f, axis.y);
    EXPECT_EQ(0.0f, axis.z);

    angleAxis(1.1f, 0, 0.6f, 0.8f).toAngleAxis(angle, axis);
    EXPECT_NEAR(1.1f, angle, 1e-6f);
    EXPECT_NEAR(0.6f, axis.y, 1e-6f);
    EXPECT_NEAR(0.8f, axis.z, 1e-6f);

    // A non-unit quaternion whose w exceeds 1: a finite angle, not NaN.
    OQ(2, 0.1f, 0, 0).toAngleAxis(angle, axis);
    EXPECT_EQ(0.0f, angle);
}

TEST(OrientationQuaternionTest, RotationMatrixRoundTripAndSign) {
    const OQ cases[] = {angleAxis(0.4f, 0, 0, 1), angleAxis(2.0f, 0.48f, 0.6f, 0.64f),
                        angleAxis(-2.8f, 0.6f, 0, 0.8f), angleAxis(3.1415927f, 1, 0, 0),
                        angleAxis(3.0f, 0, -1, 0)};
    for (const OQ& q : cases) {
        Matrix3 m;
        q.toRotationMatrix(m);
        EXPECT_NEAR(1.0f, m.determinant(), 1e-5f);
        OQ back;
        back.fromRotationMatrix(m);
        // q or -q: positive w for a positive trace, otherwise the component of
        // the largest diagonal element positive.
        const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
        float lead;
        if (trace > 0) {
            lead = q.w;
        } else {
            int i = 0;
            if (m.m[1][1] > m.m[0][0]) i = 1;
            if (m.m[2][2] > m.m[i][i]) i = 2;
            lead = i == 0 ? q.x : (i == 1 ? q.y : q.z);
        }
        const OQ expected = lead < 0 ? -q : q;
        expectQuat(expected, back);

        Vector3 axes[3];
        q.toAxes(axes);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(m.m[0][c], axes[c].x);
            EXPECT_EQ(m.m[2][c], axes[c].z);
        }
        OQ fromAxes;
        fromAxes.fromAxes(axes);
        expectQuat(expected, fromAxes);
    }
}

TEST(OrientationQuaternionTest, SlerpAndSpins) {
    const OQ p = angleAxis(0.2f, 0, 0, 1), q = angleAxis(1.4f, 0, 0, 1);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        expectQuat(p, OQ::slerp(t, p, p), 0.0f);
        expectQuat(angleAxis(0.2f + 1.2f * t, 0, 0, 1), OQ::slerp(t, p, q));
        expectQuat(OQ::slerp(t, p, q), OQ::slerpExtraSpins(t, p, q, 0), 1e-6f);
    }
    // One extra spin: half a quaternion turn more at the middle, -q at the end.
    expectQuat(angleAxis(0.8f + 2.0f * 3.1415927f * 0.5f, 0, 0, 1), OQ::slerpExtraSpins(0.5f, p, q, 1), 4e-6f);
    expectQuat(-q, OQ::slerpExtraSpins(1.0f, p, q, 1), 4e-6f);
    // A dot product rounded past 1 is the "same" case, not NaN.
    const OQ n = angleAxis(0.7f, 0.48f, 0.6f, 0.64f);
    const OQ bigger = n * 1.0000002f;
    EXPECT_TRUE(finite(OQ::slerp(0.5f, bigger, bigger)));
    EXPECT_TRUE(finite(OQ::slerpExtraSpins(0.5f, bigger, bigger, 2)));
}

TEST(OrientationQuaternionTest, LogExpAndSquad) {
    const OQ q = angleAxis(1.2f, 0.6f, 0.8f, 0);
    const OQ lg = q.log();
    EXPECT_EQ(0.0f, lg.w);
    EXPECT_NEAR(0.6f * 0.6f, lg.x, 1e-6f);  // half angle times the axis
    expectQuat(q, lg.exp());
    expectQuat(OQ(std::cos(0.0f), 0, 0, 0), OQ(5, 0, 0, 0).exp(), 0.0f);

    // Keys equally spaced about one axis: both control points are the middle key.
    const OQ q0 = angleAxis(0.2f, 0, 1, 0), q1 = angleAxis(0.7f, 0, 1, 0), q2 = angleAxis(1.2f, 0, 1, 0);
    OQ a, b;
    OQ::intermediate(q0, q1, q2, a, b);
    expectQuat(q1, a);
    expectQuat(q1, b);

    const OQ p = q0, r = q2;
    expectQuat(p, OQ::squad(0.0f, p, a, b, r));
    expectQuat(r, OQ::squad(1.0f, p, a, b, r));
    expectQuat(q1, OQ::squad(0.5f, p, a, b, r), 1e-5f);
}
