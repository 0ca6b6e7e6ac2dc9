// The mat* functions: composition order and aliasing, the two inverses, row
// normalisation, Euler angles, point transforms and the OpenGL layout.
#include <gtest/gtest.h>

#include <cmath>

#include "math/Matrix34.h"
#include "math/Quaternion.h"

namespace {

Matrix34 make(const float (&e)[12]) {
    Matrix34 m;
    for (int i = 0; i < 12; ++i) m.m[i] = e[i];
    return m;
}

Matrix34 translation(float x, float y, float z) {
    Matrix34 m = g_matIdentity;
    Vector3 v(x, y, z);
    matSetTranslation(&v, &m);
    return m;
}

// Rotation about z by theta (column-vector form), scaled by s, translated by t.
Matrix34 rotZ(float theta, float s, float tx, float ty, float tz) {
    const float c = std::cos(theta) * s, n = std::sin(theta) * s;
    return make({c, -n, 0, tx, n, c, 0, ty, 0, 0, s, tz});
}

void expectMatrix(const Matrix34& expected, const Matrix34& actual, float tol = 1e-6f) {
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(expected.m[i], actual.m[i], tol) << "element " << i;
}

}  // namespace

TEST(Matrix34Test, MultiplyOrderAndAliasing) {
    const Matrix34 a = make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const Matrix34 b = make({-1, 0.5f, 2, 1, 3, -2, 0, 0.25f, 1, 1, -1, 2});
    // a*b by the element formula: the 3x3 product, and a's linear part applied to
    // b's translation plus a's translation.
    Matrix34 expected;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += a.at(r, k) * b.at(k, c);
            expected.at(r, c) = c == 3 ? sum + a.at(r, 3) : sum;
        }
    }
    Matrix34 separate, direct;
    matMultiply(&a, &b, &separate);
    matMultiplyDirect(&a, &b, &direct);
    expectMatrix(expected, separate, 0.0f);
    expectMatrix(expected, direct, 0.0f);

    Matrix34 intoA = a, intoB = b;
    matMultiply(&intoA, &b, &intoA);
    matMultiply(&a, &intoB, &intoB);
    expectMatrix(separate, intoA, 0.0f);
    expectMatrix(separate, intoB, 0.0f);

    // Translations add; rotation * translation(v) translates by R v.
    Matrix34 tu = translation(1, 2, 3), tv = translation(-4, 0.5f, 6), sum;
    matMultiply(&tu, &tv, &sum);
    expectMatrix(translation(-3, 2.5f, 9), sum, 0.0f);
    Matrix34 r = rotZ(1.5707964f, 1, 0, 0, 0), rt;
    matMultiply(&r, &tv, &rt);
    expectMatrix(rotZ(1.5707964f, 1, -0.5f, -4, 6), rt);
}

TEST(Matrix34Test, InvertRowScale) {
    Matrix34 out;
    const Matrix34 scale = make({2, 0, 0, 5, 0, 4, 0, 6, 0, 0, 1, 7});
    EXPECT_EQ(0, matInvertRowScale(&scale, &out));
    expectMatrix(make({0.5f, 0, 0, 5, 0, 0.25f, 0, 6, 0, 0, 1, 7}), out, 0.0f);

    // A zero second row drops the valid first row: identity and -1.
    const Matrix34 bad = make({2, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 3});
    EXPECT_EQ(-1, matInvertRowScale(&bad, &out));
    expectMatrix(g_matIdentity, out, 0.0f);

    Matrix34 inPlace = scale;
    EXPECT_EQ(0, matInvertRowScale(&inPlace, &inPlace));
    expectMatrix(make({0.5f, 0, 0, 5, 0, 0.25f, 0, 6, 0, 0, 1, 7}), inPlace, 0.0f);
}

TEST(Matrix34Test, InvertRotationWithUniformScale) {
    const float theta = 0.7f;
    const Matrix34 m = rotZ(theta, 2, 3, -1, 4);
    Matrix34 inv;
    EXPECT_EQ(0, matInvert(&m, &inv));
    // Rotation by -theta scaled by 0.5, translation -(that) t.
    Matrix34 expected = rotZ(-theta, 0.5f, 0, 0, 0);
    Vector3 t(3, -1, 4), rt;
    matTransformVector(&expected, &t, &rt);
    Vector3 minusRt(-rt.x, -rt.y, -rt.z);
    matSetTranslation(&minusRt, &expected);
    expectMatrix(expected, inv);
    Matrix34 product;
    matMultiply(&inv, &m, &product);
    expectMatrix(g_matIdentity, product, 1e-6f);

    Matrix34 singular = make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(-1, matInvert(&singular, &inv));
    expectMatrix(g_matIdentity, inv, 0.0f);
}

TEST(Matrix34Test, NormalizeRowsTransposeAndTranslate) {
    const Matrix34 m = make({3, 0, 4, 9, 0, 0, 0, 8, 0, 2, 0, 7});
    Matrix34 out;
    EXPECT_EQ(0, matNormalizeRows(&m, &out));
    expectMatrix(make({0.6f, 0, 0.8f, 9, 0, 0, 0, 8, 0, 1, 0, 7}), out, 0.0f);

    Matrix34 t = m;
    matTransposeRotation(&t, &t);
    expectMatrix(make({3, 0, 0, 9, 0, 0, 2, 8, 4, 0, 0, 7}), t, 0.0f);

    // matTranslate(v, m) == m * T(v).
    Vector3 v(1, -2, 0.5f);
    Matrix34 translated, expected, tv = translation(1, -2, 0.5f);
    matTranslate(&v, &m, &translated);
    matMultiply(&m, &tv, &expected);
    expectMatrix(expected, translated, 0.0f);

    Matrix34 s;
    Vector3 factors(2, 3, 4);
    matScaling(&factors, &s);
    expectMatrix(make({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0}), s, 0.0f);

    // matSetTranslation leaves the linear part alone.
    Matrix34 kept = m;
    Vector3 p(-1, -2, -3);
    matSetTranslation(&p, &kept);
    expectMatrix(make({3, 0, 4, -1, 0, 0, 0, -2, 0, 2, 0, -3}), kept, 0.0f);
}

TEST(Matrix34Test, TransformPointInPlaceAndVector) {
    const Matrix34 m = make({1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30});
    Vector3 p(1, -1, 2);
    matTransformPoint(&m, &p, &p);
    EXPECT_EQ(15.0f, p.x);
    EXPECT_EQ(31.0f, p.y);
    EXPECT_EQ(47.0f, p.z);
    Vector3 v(1, -1, 2), out;
    matTransformVector(&m, &v, &out);
    EXPECT_EQ(5.0f, out.x);
    EXPECT_EQ(11.0f, out.y);
    EXPECT_EQ(17.0f, out.z);
}

TEST(Matrix34Test, ToGl) {
    float gl[16];
    matToGL(&g_matIdentity, gl);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, gl[i]) << i;
    Matrix34 t = translation(1, 2, 3);
    matToGL(&t, gl);
    EXPECT_EQ(1.0f, gl[12]);
    EXPECT_EQ(2.0f, gl[13]);
    EXPECT_EQ(3.0f, gl[14]);
    EXPECT_EQ(1.0f, gl[15]);
    const Matrix34 m = make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    matToGL(&m, gl);
    const float expected[16] = {1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 4, 8, 12, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(expected[i], gl[i]) << i;
}

TEST(Matrix34Test, RotationBuildersAndEulerAngles) {
    // The builders give the row-vector forms, so the angles read back negated for
    // x and z: matToEulerAngles uses m(2,1), m(2,2) for x, m(2,0) for y, m(1,0), m(0,0) for z.
    struct Case {
        void (*build)(float, Matrix34*);
        float x, y, z;  // expected per unit angle
    } cases[] = {{matRotationX, -1, 0, 0}, {matRotationY, 0, 1, 0}, {matRotationZ, 0, 0, -1}};
    for (const Case& c : cases) {
        for (float angle : {0.3f, -1.2f}) {
            Matrix34 m;
            c.build(angle, &m);
            Vector3 e;
            matToEulerAngles(&m, &e);
            EXPECT_NEAR(c.x * angle, e.x, 1e-6f);
            EXPECT_NEAR(c.y * angle, e.y, 1e-6f);
            EXPECT_NEAR(c.z * angle, e.z, 1e-6f);
        }
    }
    // m(2,0) rounded just past 1 is the gimbal case, not NaN.
    Matrix34 locked = make({0, 0, -1, 0, 0, 1, 0, 0, 1.0000001f, 0, 0, 0});
    Vector3 e;
    matToEulerAngles(&locked, &e);
    EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z));
    EXPECT_NEAR(1.5707964f, e.y, 1e-6f);
    EXPECT_EQ(0.0f, e.z);
}
