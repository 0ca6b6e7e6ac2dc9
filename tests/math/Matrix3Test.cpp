// Matrix3: inverse, Euler angles in the six orders, axis-angle, and the
// decompositions checked by reconstruction on regular and singular matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "math/Matrix3.h"

namespace {

// Compares all nine elements, naming the case and the element in any failure.
void expectNear(const Matrix3& expected, const Matrix3& actual, float tol, const std::string& what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], tol) << what << " element (" << r << ", " << c << ")";
}

// Largest absolute element. The tests below use it to scale tolerances, taking the larger of 1 and
// this value so small matrices keep an absolute bound.
float maxAbs(const Matrix3& m) {
    float v = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) v = std::max(v, std::fabs(m.m[r][c]));
    return v;
}

bool allFinite(const Matrix3& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m.m[r][c])) return false;
    return true;
}

// Orthogonal means Q^T Q is within 2e-6 of the identity in every element.
void expectOrthogonal(const Matrix3& q, const std::string& what) {
    expectNear(Matrix3::IDENTITY, q.transpose() * q, 2e-6f, what + " orthogonality");
}

// Largest singular value in double by power iteration on M^T M, independent of
// the code under test.
double largestSingularValue(const Matrix3& m) {
    // Forms P = M^T M in double: P[r][c] is the dot product of columns r and c of M.
    double p[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            p[r][c] = 0;
            for (int k = 0; k < 3; ++k) p[r][c] += double(m.m[k][r]) * m.m[k][c];
        }
    // The start vector is not along any axis. Each step multiplies by P and renormalises, so the
    // norm converges to P's largest eigenvalue, whose square root is the answer. For diag(3, -2,
    // 1), P is diag(9, 4, 1), lambda tends to 9 and the result is 3. A zero matrix returns 0 at
    // once.
    double v[3] = {1, 0.7, 0.3}, lambda = 0;
    for (int it = 0; it < 2000; ++it) {
        double w[3];
        for (int r = 0; r < 3; ++r) w[r] = p[r][0] * v[0] + p[r][1] * v[1] + p[r][2] * v[2];
        double n = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        if (n == 0) return 0;
        lambda = n;
        for (int r = 0; r < 3; ++r) v[r] = w[r] / n;
    }
    return std::sqrt(lambda);
}

// Shared cases for the SVD, QDU, orthonormalise and spectral-norm tests. They include
// rank-deficient, zero and nearly singular matrices, built once and kept for the run.
const std::vector<std::pair<std::string, Matrix3>>& fixedMatrices() {
    static const std::vector<std::pair<std::string, Matrix3>> cases = {
        {"general", Matrix3(2, -1, 0.5f, 1, 3, -2, 0.25f, 4, 1)},
        {"symmetric", Matrix3(4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 5)},
        {"diagonal with signs", Matrix3(3, 0, 0, 0, -2, 0, 0, 0, 1)},
        {"rotation", Matrix3(0.36f, 0.48f, -0.8f, -0.8f, 0.6f, 0, 0.48f, 0.64f, 0.6f)},
        {"rank two", Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)},
        {"rank one", Matrix3(1, 2, 3, 2, 4, 6, 3, 6, 9)},
        {"zero", Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"zero last row, coupled", Matrix3(1, 0, 0, 0, 1, 1, 0, 0, 0)},
        {"zero middle column", Matrix3(1, 0, 0, 0, 0, 1, 0, 0, 1)},
        {"upper block", Matrix3(2, 1, 0, 0, 1, 0, 0, 0, 3)},
        {"lower block", Matrix3(3, 0, 0, 0, 2, 1, 0, 0, 1)},
        {"tiny entry", Matrix3(1, 0, 0, 0, 1, 1, 0, 0, 1e-30f)},
    };
    return cases;
}

}  // namespace

TEST(Matrix3Test, InverseAndDeterminant) {
    const Matrix3 m(2, -1, 0.5f, 1, 3, -2, 0.25f, 4, 1);
    Matrix3 inv;
    ASSERT_TRUE(m.inverse(inv, 1e-6f));
    expectNear(Matrix3::IDENTITY, m * inv, 1e-6f, "M * inverse");
    // Cofactor expansion along the first row gives 2 × 11 + 1 × 1.5 + 0.5 × 3.25 = 25.125.
    EXPECT_NEAR(2 * (3 + 8) + 1 * (1 + 0.5f) + 0.5f * (4 - 0.75f), m.determinant(), 1e-5f);

    // Singular: false, and the adjugate stays in the output.
    const Matrix3 s(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Matrix3 adj;
    EXPECT_FALSE(s.inverse(adj, 1e-6f));
    // 1..9 has determinant 0, so inverse returns false but leaves the unscaled adjugate in its
    // output.
    expectNear(Matrix3(-3, 6, -3, 6, -12, 6, -3, 6, -3), adj, 0.0f, "adjugate");
    expectNear(adj, s.inverse(1e-6f), 0.0f, "value form");
}

TEST(Matrix3Test, EulerRoundTripInAllSixOrders) {
    using From = void (Matrix3::*)(float, float, float);
    using To = bool (Matrix3::*)(float&, float&, float&) const;
    struct Order {
        const char* name;
        From from;
        To to;
        Matrix3 (*compose)(float, float, float);
    };
    // Column-vector rotations about x, y and z, built independently of Matrix3 to check the from*
    // builders.
    auto rx = [](float a) { return Matrix3(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)); };
    auto ry = [](float a) { return Matrix3(std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)); };
    auto rz = [](float a) { return Matrix3(std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1); };
    // The compose field is a plain function pointer, so the table's lambdas must not capture
    // anything. They reach these rotations through static pointers instead, which needs no
    // capture.
    static decltype(rx)* RX = &rx;
    static decltype(ry)* RY = &ry;
    static decltype(rz)* RZ = &rz;
    const Order orders[] = {
        {"XYZ", &Matrix3::fromEulerAnglesXYZ, &Matrix3::toEulerAnglesXYZ,
         [](float a, float b, float c) { return (*RX)(a) * ((*RY)(b) * (*RZ)(c)); }},
        {"XZY", &Matrix3::fromEulerAnglesXZY, &Matrix3::toEulerAnglesXZY,
         [](float a, float b, float c) { return (*RX)(a) * ((*RZ)(b) * (*RY)(c)); }},
        {"YXZ", &Matrix3::fromEulerAnglesYXZ, &Matrix3::toEulerAnglesYXZ,
         [](float a, float b, float c) { return (*RY)(a) * ((*RX)(b) * (*RZ)(c)); }},
        {"YZX", &Matrix3::fromEulerAnglesYZX, &Matrix3::toEulerAnglesYZX,
         [](float a, float b, float c) { return (*RY)(a) * ((*RZ)(b) * (*RX)(c)); }},
        {"ZXY", &Matrix3::fromEulerAnglesZXY, &Matrix3::toEulerAnglesZXY,
         [](float a, float b, float c) { return (*RZ)(a) * ((*RX)(b) * (*RY)(c)); }},
        {"ZYX", &Matrix3::fromEulerAnglesZYX, &Matrix3::toEulerAnglesZYX,
         [](float a, float b, float c) { return (*RZ)(a) * ((*RY)(b) * (*RX)(c)); }},
    };
    // Each middle angle lies inside ±pi/2 and each outer angle inside ±pi, so the decomposition is
    // unique and the same angles must come back.
    const float angles[][3] = {{0.1f, 0.2f, 0.3f}, {-1.0f, 0.7f, 2.5f}, {3.0f, -1.2f, -0.4f}};
    for (const Order& o : orders) {
        for (const auto& a : angles) {
            Matrix3 m;
            (m.*o.from)(a[0], a[1], a[2]);
            expectNear(o.compose(a[0], a[1], a[2]), m, 1e-6f, o.name);
            float first, second, third;
            EXPECT_TRUE((m.*o.to)(first, second, third)) << o.name;
            EXPECT_NEAR(a[0], first, 2e-6f) << o.name;
            EXPECT_NEAR(a[1], second, 2e-6f) << o.name;
            EXPECT_NEAR(a[2], third, 2e-6f) << o.name;
        }
        // Gimbal lock with the element rounded past 1: finite angles.
        Matrix3 m;
        (m.*o.from)(0.3f, 1.5707964f, 0.2f);
        // Elements within 1e-6 of ±1 are pushed just past magnitude 1. An inverse sine or cosine
        // taken directly on them would be out of range, and the angles must still come out finite.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(std::fabs(m.m[r][c]) - 1.0f) < 1e-6f) m.m[r][c] *= 1.0000001f;
        float first, second, third;
        (m.*o.to)(first, second, third);
        EXPECT_TRUE(std::isfinite(first) && std::isfinite(second) && std::isfinite(third)) << o.name;
    }
}

TEST(Matrix3Test, EulerGimbalCaseRebuildsTheMatrixInAllSixOrders) {
    using From = void (Matrix3::*)(float, float, float);
    using To = bool (Matrix3::*)(float&, float&, float&) const;
    struct Order {
        const char* name;
        From from;
        To to;
        const char* axes;  // first, second, third
    };
    const Order orders[] = {
        {"XYZ", &Matrix3::fromEulerAnglesXYZ, &Matrix3::toEulerAnglesXYZ, "XYZ"},
        {"XZY", &Matrix3::fromEulerAnglesXZY, &Matrix3::toEulerAnglesXZY, "XZY"},
        {"YXZ", &Matrix3::fromEulerAnglesYXZ, &Matrix3::toEulerAnglesYXZ, "YXZ"},
        {"YZX", &Matrix3::fromEulerAnglesYZX, &Matrix3::toEulerAnglesYZX, "YZX"},
        {"ZXY", &Matrix3::fromEulerAnglesZXY, &Matrix3::toEulerAnglesZXY, "ZXY"},
        {"ZYX", &Matrix3::fromEulerAnglesZYX, &Matrix3::toEulerAnglesZYX, "ZYX"},
    };
    // The rotation about an axis with the given cosine and sine, exactly.
    auto axisRotation = [](char axis, float c, float s) {
        // The exact cosine and sine are used as given, so the test matrix carries no trigonometric
        // rounding.
        if (axis == 'X') return Matrix3(1, 0, 0, 0, c, -s, 0, s, c);
        if (axis == 'Y') return Matrix3(c, 0, s, 0, 1, 0, -s, 0, c);
        return Matrix3(c, -s, 0, s, c, 0, 0, 0, 1);
    };
    for (const Order& o : orders) {
        for (float sign : {1.0f, -1.0f}) {
            // The first angle has cosine 0.6 and sine 0.8, the second is exactly
            // +-90 degrees; with a third angle of 0, XYZ at +90 gives the matrix
            // (0, 0, 1; 0.8, 0.6, 0; -0.6, 0.8, 0). In the lock only first +- third
            // counts, so a third angle folds into the first one.
            for (float thirdSine : {0.0f, 0.96f}) {
                // 0.28 and 0.96 form a unit pair, since 0.0784 + 0.9216 = 1.
                const float thirdCosine = thirdSine == 0.0f ? 1.0f : 0.28f;
                const Matrix3 m = axisRotation(o.axes[0], 0.6f, 0.8f) *
                                  (axisRotation(o.axes[1], 0.0f, sign) *
                                   axisRotation(o.axes[2], thirdCosine, thirdSine));
                const std::string what = std::string(o.name) + (sign > 0 ? " at +90" : " at -90") +
                                         (thirdSine == 0.0f ? "" : ", third angle folded in");
                // Prefilling with 9 makes any output the call leaves unwritten show up.
                float first = 9, second = 9, third = 9;
                // In the lock, the decomposition must report false, set the second angle to
                // exactly ±1.5707964 and the third to 0, and put everything else into the first
                // angle, so rebuilding from those angles gives m back.
                EXPECT_FALSE((m.*o.to)(first, second, third)) << what << ": gimbal lock";
                EXPECT_EQ(second, sign * 1.5707964f) << what;
                EXPECT_EQ(third, 0.0f) << what;
                Matrix3 rebuilt;
                (rebuilt.*o.from)(first, second, third);
                expectNear(m, rebuilt, 2e-6f, what + " rebuilt");
            }
        }
    }
}

TEST(Matrix3Test, AxisAngleRoundTrip) {
    struct Case {
        Vector3 axis;
        float angle;
    } cases[] = {{Vector3(0, 0, 1), 0.5f},
                 {Vector3(0.48f, 0.6f, 0.64f), 2.0f},
                 {Vector3(0, 1, 0), 3.1415927f},
                 {Vector3(0.6f, 0, 0.8f), 3.1415927f}};
    for (const Case& c : cases) {
        Matrix3 m;
        // The four cases include two half turns, where extracting the axis from the antisymmetric
        // part fails and another path is needed.
        m.fromAxisAngle(c.axis, c.angle);
        expectOrthogonal(m, "fromAxisAngle");
        Vector3 axis;
        float angle;
        m.toAxisAngle(axis, angle);
        // acos is ill-conditioned at a half turn: a trace off by one rounding step
        // moves the angle by about 3e-4.
        EXPECT_NEAR(c.angle, angle, c.angle > 3.0f ? 1e-3f : 1e-5f);
        // At a half turn the axis sign is free.
        float sign = axis.x * c.axis.x + axis.y * c.axis.y + axis.z * c.axis.z < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(c.axis.x, sign * axis.x, 1e-3f);
        EXPECT_NEAR(c.axis.y, sign * axis.y, 1e-3f);
        EXPECT_NEAR(c.axis.z, sign * axis.z, 1e-3f);
    }
    Vector3 axis;
    float angle;
    // The identity has angle 0, and the axis falls back to the unit x axis.
    Matrix3::IDENTITY.toAxisAngle(axis, angle);
    EXPECT_EQ(0.0f, angle);
    EXPECT_EQ(1.0f, axis.x);
    // A trace rounded past 3 and a symmetric non-rotation: finite.
    Matrix3(1.0000001f, 0, 0, 0, 1.0000001f, 0, 0, 0, 1.0000001f).toAxisAngle(axis, angle);
    // The trace is 3.0000003, so (trace - 1) / 2 exceeds 1. The angle must still come out exactly
    // 0 instead of NaN.
    EXPECT_EQ(0.0f, angle);
    // This matrix is symmetric but not a rotation, so its antisymmetric part is zero. The axis
    // must still be finite.
    Matrix3(0.5f, 0.2f, 0, 0.2f, 0.5f, 0, 0, 0, 0.5f).toAxisAngle(axis, angle);
    EXPECT_TRUE(std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z));
}

TEST(Matrix3Test, SingularValueDecompositionReconstructs) {
    for (const auto& [name, m] : fixedMatrices()) {
        Matrix3 L, R;
        // -7 cannot be a singular value, so it shows whether S was written.
        float S[3] = {-7, -7, -7};
        ASSERT_TRUE(m.singularValueDecomposition(L, S, R)) << name << ": did not converge";
        ASSERT_NE(-7.0f, S[0]) << name << ": S not written";
        ASSERT_TRUE(allFinite(L) && allFinite(R)) << name;
        expectOrthogonal(L, name + " L");
        expectOrthogonal(R, name + " R");
        for (float s : S) EXPECT_GE(s, 0.0f) << name;
        Matrix3 back;
        // Rebuilding from L, diag(S) and R must give back m within a bound scaled by its largest
        // element.
        back.singularValueComposition(L, S, R);
        // Off-diagonals up to 1e-4 of the neighbouring diagonal count as converged.
        expectNear(m, back, 1e-3f * std::max(1.0f, maxAbs(m)), name + " L S R");
        // The largest singular value is checked against the independent power iteration, not only
        // through reconstruction.
        EXPECT_NEAR(largestSingularValue(m), *std::max_element(S, S + 3), 1e-3 * std::max(1.0f, maxAbs(m)))
            << name;
    }
    // Known singular values.
    Matrix3 L, R;
    float S[3];
    // diag(3, -2, 1) has singular values 3, 2 and 1, the absolute values of its diagonal. Their
    // order in S is not fixed, so they are sorted first.
    Matrix3(3, 0, 0, 0, -2, 0, 0, 0, 1).singularValueDecomposition(L, S, R);
    std::vector<float> sorted(S, S + 3);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(1.0f, sorted[0], 1e-6f);
    EXPECT_NEAR(2.0f, sorted[1], 1e-6f);
    EXPECT_NEAR(3.0f, sorted[2], 1e-6f);
}

TEST(Matrix3Test, SingularValueDecompositionConvergesAtEveryScale) {
    // Random matrices with entries in +-scale, regular and singular (a row that is a
    // combination of the other two, rank one, a zero column), rebuilt from L S R.
    // The far scales are where squared elements would leave the float range.
    uint32_t seed = 12345;
    // A 32-bit linear congruential step that wraps modulo 2^32. The top 24 bits divided by 2^23
    // give 0 to 2, and subtracting 1 gives [-1, 1). For example, seed >> 8 of 8388608 maps to 0.
    auto uniform = [&seed](float scale) {  // -scale .. scale
        seed = seed * 1664525u + 1013904223u;
        return scale * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    };
    // At 1e20 a squared element would be 1e40, past the float maximum of about 3.4e38. At 1e-20
    // the square, 1e-40, falls below the normal range.
    for (float scale : {1.0f, 10.0f, 100.0f, 1000.0f, 1e-20f, 1e20f}) {
        int failures = 0;
        for (int n = 0; n < 400; ++n) {
            Matrix3 m;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m.m[r][c] = uniform(scale);
            // Kind 0 stays random. Kind 1 makes row 2 equal to 0.5 × row 0 - 2 × row 1. Kind 2
            // makes columns 1 and 2 multiples of column 0, giving rank one. Kind 3 zeroes column n
            // % 3.
            const int kind = n % 4;
            if (kind == 1)
                for (int c = 0; c < 3; ++c) m.m[2][c] = 0.5f * m.m[0][c] - 2.0f * m.m[1][c];
            if (kind == 2)
                for (int r = 0; r < 3; ++r) m.m[r][1] = 3.0f * m.m[r][0], m.m[r][2] = -m.m[r][0];
            if (kind == 3)
                for (int r = 0; r < 3; ++r) m.m[r][n % 3] = 0.0f;
            Matrix3 L, R;
            float S[3] = {-7, -7, -7};
            // A failure to converge skips the remaining checks for that matrix. The tally must be
            // zero for each scale.
            if (!m.singularValueDecomposition(L, S, R)) {
                ++failures;
                continue;
            }
            Matrix3 back;
            back.singularValueComposition(L, S, R);
            float error = 0;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) error = std::max(error, std::fabs(back.m[r][c] - m.m[r][c]));
            bool orthogonal = true;
            const Matrix3 ll = L.transpose() * L, rr = R.transpose() * R;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    orthogonal = orthogonal && std::fabs(ll.m[r][c] - Matrix3::IDENTITY.m[r][c]) < 1e-5f &&
                                 std::fabs(rr.m[r][c] - Matrix3::IDENTITY.m[r][c]) < 1e-5f;
            EXPECT_TRUE(orthogonal) << "scale " << scale << ", matrix " << n;
            EXPECT_TRUE(S[0] >= 0 && S[1] >= 0 && S[2] >= 0) << "scale " << scale << ", matrix " << n;
            // Off-diagonals up to 1e-4 of their neighbours count as converged.
            EXPECT_LE(error, 1e-3f * scale) << "scale " << scale << ", matrix " << n << " (kind " << kind << ")";
        }
        EXPECT_EQ(failures, 0) << "scale " << scale;
    }

    // A matrix that cannot converge says so and leaves S alone.
    Matrix3 L, R;
    float S[3] = {-7, -7, -7};
    // A NaN entry must make the decomposition report false without touching S.
    EXPECT_FALSE(Matrix3(1, 2, 3, 4, std::nanf(""), 6, 7, 8, 9).singularValueDecomposition(L, S, R));
    EXPECT_EQ(S[0], -7.0f);
    EXPECT_EQ(S[1], -7.0f);
    EXPECT_EQ(S[2], -7.0f);
}

TEST(Matrix3Test, QduDecompositionReconstructs) {
    for (const auto& [name, m] : fixedMatrices()) {
        Matrix3 Q;
        Vector3 D, U;
        m.qduDecomposition(Q, D, U);
        ASSERT_TRUE(allFinite(Q) && std::isfinite(D.x) && std::isfinite(D.y) && std::isfinite(D.z) &&
                    std::isfinite(U.x) && std::isfinite(U.y) && std::isfinite(U.z))
            << name;
        expectOrthogonal(Q, name + " Q");
        // Q must be a proper rotation, with determinant +1 rather than a reflection.
        EXPECT_NEAR(1.0f, Q.determinant(), 1e-5f) << name;
        // When D.x or D.y is 0, no unit upper-triangular factor exists, so only Q's orthogonality
        // is checked.
        if (D.x == 0.0f || D.y == 0.0f) continue;  // no unit upper triangle exists
        // U fills the strict upper triangle in the order (0,1), (0,2), (1,2), and m must equal Q ×
        // D × U.
        Matrix3 upper(1, U.x, U.y, 0, 1, U.z, 0, 0, 1);
        Matrix3 diag(D.x, 0, 0, 0, D.y, 0, 0, 0, D.z);
        expectNear(m, Q * (diag * upper), 4e-6f * std::max(1.0f, maxAbs(m)), name + " Q D U");
    }
}

TEST(Matrix3Test, OrthonormalizeCompletesDependentColumns) {
    for (const auto& [name, m] : fixedMatrices()) {
        Matrix3 q = m;
        // The zero, rank-one and rank-two cases have dependent or zero columns, which
        // orthonormalise must still complete to a full orthonormal basis.
        q.orthonormalize();
        expectOrthogonal(q, name);
    }
}

TEST(Matrix3Test, SymmetricEigenSolve) {
    const Matrix3 cases[] = {
        Matrix3(4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 5),
        Matrix3(2, 0, 1, 0, 2, 0, 1, 0, 2),
        Matrix3(1, 2, 3, 2, 4, 6, 3, 6, 9),  // rank one
        Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0),
        Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1),
    };
    for (const Matrix3& m : cases) {
        float values[3];
        Vector3 v[3];
        m.eigenSolveSymmetric(values, v);
        // The eigenvectors go in as columns. A determinant of 1 means they form a right-handed
        // basis.
        Matrix3 vectors(v[0].x, v[1].x, v[2].x, v[0].y, v[1].y, v[2].y, v[0].z, v[1].z, v[2].z);
        expectOrthogonal(vectors, "eigenvectors");
        EXPECT_NEAR(1.0f, vectors.determinant(), 1e-5f);
        for (int i = 0; i < 3; ++i) {
            // Each pair must satisfy M v = lambda v, within a tolerance scaled by the matrix's
            // size.
            Vector3 av = m * v[i];
            const float tol = 1e-5f * std::max(1.0f, maxAbs(m));
            EXPECT_NEAR(values[i] * v[i].x, av.x, tol);
            EXPECT_NEAR(values[i] * v[i].y, av.y, tol);
            EXPECT_NEAR(values[i] * v[i].z, av.z, tol);
        }
    }
    // A diagonal matrix: its diagonal and the unit axes, right-handed.
    float values[3];
    Vector3 v[3];
    // A diagonal input must return its diagonal in order, exactly, with the unit axes as
    // eigenvectors.
    Matrix3(5, 0, 0, 0, -1, 0, 0, 0, 2).eigenSolveSymmetric(values, v);
    EXPECT_EQ(5.0f, values[0]);
    EXPECT_EQ(-1.0f, values[1]);
    EXPECT_EQ(2.0f, values[2]);
    EXPECT_EQ(1.0f, v[0].x);
    EXPECT_EQ(1.0f, v[1].y);
    EXPECT_EQ(1.0f, v[2].z);
}

TEST(Matrix3Test, MaxCubicRootAndSpectralNorm) {
    struct Case {
        float k[3];
        float root;
    } cases[] = {
        {{-1, 3, -3}, 1.0f},                // (x - 1)^3: at once
        {{-6, 11, -6}, 3.0f},               // (x - 1)(x - 2)(x - 3)
        {{-0.78f, 2.81f, -3.0f}, 1.3f},     // (x - 0.5)(x - 1.2)(x - 1.3): p(1) > 0 below the largest root
        {{0, 0, 0}, 0.0f},
    };
    // k holds the coefficients of x^3 + k[2] x^2 + k[1] x + k[0], lowest first. For (x - 1)(x -
    // 2)(x - 3) = x^3 - 6x^2 + 11x - 6 that is {-6, 11, -6}, with largest root 3.
    for (const Case& c : cases) EXPECT_NEAR(c.root, Matrix3::maxCubicRoot(c.k), 1e-5f) << c.root;

    for (const auto& [name, m] : fixedMatrices()) {
        // The spectral norm must match the power-iteration singular value on every shared case,
        // within a scaled tolerance.
        EXPECT_NEAR(largestSingularValue(m), m.spectralNorm(), 2e-5 * std::max(1.0f, maxAbs(m))) << name;
    }
    // Unit columns with pairwise dots whose product is negative: normalised M^T M
    // has p(1) > 0 while its largest eigenvalue lies above 1.
    const float a = 0.3f, b = 0.2f, c = -0.1f;
    // Columns: e0, (a, sqrt(1-a^2), 0), and a third unit vector with dots b and c.
    const float s = std::sqrt(1 - a * a);
    // Column 1 is (a, s, 0), so the dot of columns 1 and 2 is a × b + s × y. Setting it to c gives
    // y. z then makes column 2 a unit vector.
    const float y = (c - a * b) / s;
    const float z = std::sqrt(1 - b * b - y * y);
    // The columns are unit vectors with pairwise dots a, b and c. Their product, 0.3 × 0.2 × -0.1,
    // is negative, as the case needs.
    const Matrix3 m(1, a, b, 0, s, y, 0, 0, z);
    EXPECT_NEAR(largestSingularValue(m), m.spectralNorm(), 1e-5);
}

TEST(Matrix3Test, TensorProductAndVectorForms) {
    Matrix3 t;
    // Element (r, c) of the tensor product is u[r] × v[c], so row 1 is 2 × (4, 5, 6).
    Matrix3::tensorProduct(Vector3(1, 2, 3), Vector3(4, 5, 6), t);
    expectNear(Matrix3(4, 5, 6, 8, 10, 12, 12, 15, 18), t, 0.0f, "tensor");
    const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // m times a column vector dots each row with (1, 0, -1): 1 - 3, 4 - 6 and 7 - 9, all -2. A row
    // vector times m dots it with each column: 1 - 7, 2 - 8 and 3 - 9, all -6.
    Vector3 mv = m * Vector3(1, 0, -1);
    Vector3 vm = Vector3(1, 0, -1) * m;
    EXPECT_EQ(-2.0f, mv.x);
    EXPECT_EQ(-2.0f, mv.y);
    EXPECT_EQ(-2.0f, mv.z);
    EXPECT_EQ(-6.0f, vm.x);
    EXPECT_EQ(-6.0f, vm.y);
    EXPECT_EQ(-6.0f, vm.z);
    EXPECT_EQ(2.0f, m.getColumn(1).x);
    EXPECT_EQ(8.0f, m.getColumn(1).z);
    EXPECT_TRUE(m == Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_TRUE(m != Matrix3::ZERO);
    EXPECT_EQ(5.0f, m[1][1]);
    // The float pointer reads row by row, so index 5 is row 1, column 2, which holds 6.
    EXPECT_EQ(6.0f, static_cast<const float*>(m)[5]);
}
