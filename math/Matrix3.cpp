// Matrix3: arithmetic, inversion, decompositions and angle conversions. Single
// precision throughout; the decompositions guard their divisions so that singular
// and degenerate matrices give finite results instead of NaN.
#include "math/Matrix3.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kSvdEpsilon = 1e-4f;
constexpr int kSvdMaxIterations = 32;
constexpr float kCubicEpsilon = 1e-6f;
constexpr float kTridiagonalEpsilon = 1e-6f;
constexpr int kQlMaxIterations = 32;

float clampUnit(float c) { return c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c); }

// c = 1/sqrt(1 + tau^2), s = tau c; a tangent whose square overflows gives the
// limit instead of 0 * inf.
void fromTangent(float tau, float& c, float& s) {
    float t2 = tau * tau;
    if (std::isinf(t2)) {
        c = 1.0f / std::fabs(tau);
        s = tau > 0.0f ? 1.0f : -1.0f;
        return;
    }
    c = 1.0f / std::sqrt(1.0f + t2);
    s = tau * c;
}

// Rotations that diagonalise the upper-triangular block [[a, b], [0, d]] (b not
// negligible): the left one mixes columns of L by (c0, s0), the right one rows of R
// by (c1, s1); the block's diagonal then is (first, second).
void diagonalizeBlock(float a, float b, float d, float& c0, float& s0, float& c1, float& s1, float& first,
                      float& second) {
    // tau0 solves tau^2 - e tau - 1 = 0 with e = (a^2 + b^2 - d^2) / (b d), the
    // root taken in the form that does not cancel for either sign of e.
    float bd = b * d;
    float tau0;
    if (bd == 0.0f) {
        tau0 = 0.0f;  // d vanishes: the finite root
    } else if (a == 0.0f) {
        tau0 = b / d;  // an exact root
    } else {
        float e = (a * a - d * d + b * b) / bd;
        float e2 = e * e;
        if (std::isinf(e2)) {
            tau0 = e > 0.0f ? e : -1.0f / e;
        } else if (e >= 0.0f) {
            tau0 = (e + std::sqrt(e2 + 4.0f)) / 2.0f;
        } else {
            tau0 = 2.0f / (std::sqrt(e2 + 4.0f) - e);
        }
    }
    fromTangent(tau0, c0, s0);

    // After the left rotation the block's rows (p, q) and (u, v) are orthogonal;
    // the right rotation turns the longer of them onto its axis, and the other
    // follows. Taking it from the longer row keeps it accurate when a singular
    // value is (nearly) zero, where the tangent (b - tau0 d) / a would cancel.
    float p = c0 * a;
    float q = c0 * b - s0 * d;
    float u = s0 * a;
    float v = s0 * b + c0 * d;
    float row0 = std::sqrt(p * p + q * q);
    float row1 = std::sqrt(u * u + v * v);
    if (row0 == 0.0f && row1 == 0.0f) {
        c1 = 1.0f;
        s1 = 0.0f;
    } else if (row0 >= row1) {
        c1 = p / row0;
        s1 = -q / row0;
    } else {
        c1 = v / row1;
        s1 = u / row1;
    }
    first = c1 * p - s1 * q;
    second = s1 * u + c1 * v;
}

// Columns i, j of L become c Li - s Lj and s Li + c Lj.
void rotateColumns(Matrix3& L, int i, int j, float c, float s) {
    for (int r = 0; r < 3; ++r) {
        float li = L.m[r][i];
        float lj = L.m[r][j];
        L.m[r][i] = c * li - s * lj;
        L.m[r][j] = s * li + c * lj;
    }
}

// Rows i, j of R become c Ri - s Rj and s Ri + c Rj.
void rotateRows(Matrix3& R, int i, int j, float c, float s) {
    for (int k = 0; k < 3; ++k) {
        float ri = R.m[i][k];
        float rj = R.m[j][k];
        R.m[i][k] = c * ri - s * rj;
        R.m[j][k] = s * ri + c * rj;
    }
}

// The Givens pair that sends (y, z) to (-length, 0); false for (0, 0).
bool givens(float y, float z, float& c, float& s) {
    float length = std::sqrt(y * y + z * z);
    if (length == 0.0f) return false;
    float inv = 1.0f / length;
    c = -y * inv;
    s = z * inv;
    return true;
}

float sign(float v) { return v > 0.0f ? 1.0f : -1.0f; }

// Gram-Schmidt on the columns of in. A column with (next to) nothing left after
// removing the earlier directions is dependent on them; normalising its rounding
// residue would give a vector that is not orthogonal, so it is replaced by a unit
// vector orthogonal to the earlier ones and the result is always orthonormal.
constexpr float kDependentResidue = 1e-5f;  // residue length relative to the column

void orthonormalColumns(const float in[3][3], float q[3][3]) {
    float c[3][3];  // c[k] = column k
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r) c[k][r] = in[r][k];

    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // Divides v by its length unless that is at most limit; false then.
    auto normalise = [&](float* v, float limit) {
        float length = std::sqrt(dot(v, v));
        if (length == 0.0f || length <= limit) return false;
        v[0] = v[0] / length;
        v[1] = v[1] / length;
        v[2] = v[2] / length;
        return true;
    };

    if (!normalise(c[0], 0.0f)) {
        c[0][0] = 1.0f;
        c[0][1] = 0.0f;
        c[0][2] = 0.0f;
    }

    float limit1 = kDependentResidue * std::sqrt(dot(c[1], c[1]));
    float d0 = dot(c[0], c[1]);
    for (int r = 0; r < 3; ++r) c[1][r] -= d0 * c[0][r];
    if (!normalise(c[1], limit1)) {
        // The axis least aligned with column 0, made orthogonal to it.
        int axis = 0;
        for (int r = 1; r < 3; ++r)
            if (std::fabs(c[0][r]) < std::fabs(c[0][axis])) axis = r;
        float e[3] = {0.0f, 0.0f, 0.0f};
        e[axis] = 1.0f;
        float d = dot(c[0], e);
        for (int r = 0; r < 3; ++r) c[1][r] = e[r] - d * c[0][r];
        normalise(c[1], 0.0f);
    }

    float limit2 = kDependentResidue * std::sqrt(dot(c[2], c[2]));
    float d20 = dot(c[0], c[2]);
    float d21 = dot(c[1], c[2]);
    for (int r = 0; r < 3; ++r) c[2][r] = c[2][r] - d20 * c[0][r] - d21 * c[1][r];
    if (!normalise(c[2], limit2)) {
        c[2][0] = c[0][1] * c[1][2] - c[0][2] * c[1][1];
        c[2][1] = c[0][2] * c[1][0] - c[0][0] * c[1][2];
        c[2][2] = c[0][0] * c[1][1] - c[0][1] * c[1][0];
    }

    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r) q[r][k] = c[k][r];
}

Matrix3 rotationX(float a) {
    float c = std::cos(a);
    float s = std::sin(a);
    return Matrix3(1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

Matrix3 rotationY(float a) {
    float c = std::cos(a);
    float s = std::sin(a);
    return Matrix3(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

Matrix3 rotationZ(float a) {
    float c = std::cos(a);
    float s = std::sin(a);
    return Matrix3(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

// The shared shape of the six Euler extractions. beta is compared as the float it
// is stored as: asin(1) rounds to the single-precision half pi, so an exact gimbal
// matrix takes the gimbal branch (unrounded it lies just below and never would).
// e is clamped so that a rotation whose element rounding pushed past 1 does not
// give NaN.
// In gimbal lock only first + third (or first - third) is fixed: third is 0 and
// the gimbal angle, which is first at +90 degrees and minus first at -90, comes
// from two elements that hold its sine and cosine whatever third was.
template <typename General, typename Gimbal>
bool eulerFromElement(float e, float& first, float& second, float& third, General general, Gimbal gimbal) {
    const float beta = static_cast<float>(std::asin(static_cast<double>(clampUnit(e))));
    second = beta;
    if (beta < kHalfPi) {
        if (beta > -kHalfPi) {
            first = general(0);
            third = general(1);
            return true;
        }
        first = -gimbal();
        third = 0.0f;
        return false;
    }
    first = gimbal();
    third = 0.0f;
    return false;
}

}  // namespace

// Constant initialisation: the constructor is constexpr and its arguments are
// constants, so both are set before any dynamic initialisation runs, whatever
// order the translation units and libraries are linked in; neither needs
// destroying. (The checks below fail to compile if that stops being true.)
const Matrix3 Matrix3::ZERO(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const Matrix3 Matrix3::IDENTITY(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
static_assert(Matrix3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f).m[1][1] == 1.0f,
              "Matrix3's constants need a constexpr constructor");
static_assert(std::is_trivially_destructible<Matrix3>::value, "Matrix3's constants need no destruction");

Matrix3::Matrix3(const float values[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = values[r][c];
}

bool Matrix3::operator==(const Matrix3& other) const {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != other.m[r][c]) return false;
    return true;
}

Matrix3 Matrix3::operator+(const Matrix3& other) const {
    Matrix3 s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.m[r][c] = m[r][c] + other.m[r][c];
    return s;
}

Matrix3 Matrix3::operator-(const Matrix3& other) const {
    Matrix3 s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.m[r][c] = m[r][c] - other.m[r][c];
    return s;
}

Matrix3 Matrix3::operator-() const {
    Matrix3 s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.m[r][c] = -m[r][c];
    return s;
}

Matrix3 Matrix3::operator*(const Matrix3& other) const {
    Matrix3 p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.m[r][c] = m[r][0] * other.m[0][c] + m[r][1] * other.m[1][c] + m[r][2] * other.m[2][c];
    return p;
}

Vector3 Matrix3::operator*(const Vector3& v) const {
    return Vector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

Matrix3 Matrix3::operator*(float s) const {
    Matrix3 p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.m[r][c] = s * m[r][c];
    return p;
}

Vector3 operator*(const Vector3& v, const Matrix3& M) {
    return Vector3(v.x * M.m[0][0] + v.y * M.m[1][0] + v.z * M.m[2][0],
                   v.x * M.m[0][1] + v.y * M.m[1][1] + v.z * M.m[2][1],
                   v.x * M.m[0][2] + v.y * M.m[1][2] + v.z * M.m[2][2]);
}

Matrix3 operator*(float s, const Matrix3& M) { return M * s; }

Matrix3 Matrix3::transpose() const {
    Matrix3 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r][c] = m[c][r];
    return t;
}

bool Matrix3::inverse(Matrix3& out, float tolerance) const {
    Matrix3 adj;
    adj.m[0][0] = m[1][1] * m[2][2] - m[2][1] * m[1][2];
    adj.m[0][1] = m[2][1] * m[0][2] - m[2][2] * m[0][1];
    adj.m[0][2] = m[1][2] * m[0][1] - m[1][1] * m[0][2];
    adj.m[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    adj.m[1][1] = m[2][2] * m[0][0] - m[2][0] * m[0][2];
    adj.m[1][2] = m[1][0] * m[0][2] - m[1][2] * m[0][0];
    adj.m[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    adj.m[2][1] = m[2][0] * m[0][1] - m[2][1] * m[0][0];
    adj.m[2][2] = m[1][1] * m[0][0] - m[1][0] * m[0][1];
    float det = m[0][0] * adj.m[0][0] + m[0][1] * adj.m[1][0] + m[0][2] * adj.m[2][0];
    if (std::fabs(det) <= tolerance) {
        out = adj;
        return false;
    }
    float invDet = 1.0f / det;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) adj.m[r][c] *= invDet;
    out = adj;
    return true;
}

Matrix3 Matrix3::inverse(float tolerance) const {
    Matrix3 out;
    inverse(out, tolerance);
    return out;
}

float Matrix3::determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) + m[0][1] * (m[2][0] * m[1][2] - m[1][0] * m[2][2]) +
           m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]);
}

void Matrix3::bidiagonalize(Matrix3& A, Matrix3& L, Matrix3& R) {
    L = IDENTITY;
    R = IDENTITY;

    // Column 0 from the left: A = H A, L = H.
    float n = std::sqrt(A.m[0][0] * A.m[0][0] + A.m[1][0] * A.m[1][0] + A.m[2][0] * A.m[2][0]);
    if (n > 0.0f) {
        float sg = sign(A.m[0][0]);
        float d = A.m[0][0] + sg * n;
        float v1 = A.m[1][0] / d;
        float v2 = A.m[2][0] / d;
        float f = 2.0f / (1.0f + v1 * v1 + v2 * v2);
        float v[3] = {1.0f, v1, v2};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) L.m[r][c] = (r == c ? 1.0f : 0.0f) - f * v[r] * v[c];
        for (int c = 1; c < 3; ++c) {
            float dot = A.m[0][c] + v1 * A.m[1][c] + v2 * A.m[2][c];
            float fd = f * dot;
            A.m[0][c] -= fd;
            A.m[1][c] -= fd * v1;
            A.m[2][c] -= fd * v2;
        }
        A.m[0][0] = -sg * n;
        A.m[1][0] = 0.0f;
        A.m[2][0] = 0.0f;
    }

    // Row 0, elements 1 and 2, from the right: A = A H, R = H.
    n = std::sqrt(A.m[0][1] * A.m[0][1] + A.m[0][2] * A.m[0][2]);
    if (n > 0.0f) {
        float sg = sign(A.m[0][1]);
        float d = A.m[0][1] + sg * n;
        float v1 = A.m[0][2] / d;
        float f = 2.0f / (1.0f + v1 * v1);
        R.m[1][1] = 1.0f - f;
        R.m[1][2] = -f * v1;
        R.m[2][1] = -f * v1;
        R.m[2][2] = 1.0f - f * v1 * v1;
        for (int r = 1; r < 3; ++r) {
            float fd = f * (A.m[r][1] + v1 * A.m[r][2]);
            A.m[r][1] -= fd;
            A.m[r][2] -= fd * v1;
        }
        A.m[0][1] = -sg * n;
        A.m[0][2] = 0.0f;
    }

    // Column 1, rows 1 and 2, from the left: A = H A, L = L H.
    n = std::sqrt(A.m[1][1] * A.m[1][1] + A.m[2][1] * A.m[2][1]);
    if (n > 0.0f) {
        float sg = sign(A.m[1][1]);
        float d = A.m[1][1] + sg * n;
        float v1 = A.m[2][1] / d;
        float f = 2.0f / (1.0f + v1 * v1);
        float fd = f * (A.m[1][2] + v1 * A.m[2][2]);
        A.m[1][2] -= fd;
        A.m[2][2] -= fd * v1;
        A.m[1][1] = -sg * n;
        A.m[2][1] = 0.0f;
        for (int r = 0; r < 3; ++r) {
            float fl = f * (L.m[r][1] + v1 * L.m[r][2]);
            L.m[r][1] -= fl;
            L.m[r][2] -= fl * v1;
        }
    }
}

void Matrix3::golubKahanStep(Matrix3& A, Matrix3& L, Matrix3& R) {
    // Shift: the eigenvalue of the trailing 2x2 block of A^T A nearer to its last
    // diagonal element.
    float t11 = A.m[0][1] * A.m[0][1] + A.m[1][1] * A.m[1][1];
    float t22 = A.m[1][2] * A.m[1][2] + A.m[2][2] * A.m[2][2];
    float t12 = A.m[1][1] * A.m[1][2];
    float trace = t11 + t22;
    float diff = t11 - t22;
    float discr = std::sqrt(diff * diff + 4.0f * t12 * t12);
    float root1 = 0.5f * (trace + discr);
    float root2 = 0.5f * (trace - discr);
    float shift = std::fabs(root1 - t22) <= std::fabs(root2 - t22) ? root1 : root2;

    float c;
    float s;
    auto right = [&](int i, int j) {  // A = A P^T, R = P R
        for (int r = 0; r < 3; ++r) {
            float ai = A.m[r][i];
            float aj = A.m[r][j];
            A.m[r][i] = c * ai - s * aj;
            A.m[r][j] = s * ai + c * aj;
        }
        rotateRows(R, i, j, c, s);
    };
    auto left = [&](int i, int j) {  // A = Q A, L = L Q^T
        for (int k = 0; k < 3; ++k) {
            float ai = A.m[i][k];
            float aj = A.m[j][k];
            A.m[i][k] = c * ai - s * aj;
            A.m[j][k] = s * ai + c * aj;
        }
        rotateColumns(L, i, j, c, s);
    };

    // A zero on the diagonal stalls the shifted step; its singular value is 0, and
    // rotations against the other rows (or columns) move the off-diagonal element
    // next to it out, so that the next convergence test splits the matrix.
    if (A.m[0][0] == 0.0f) {
        if (givens(-A.m[1][1], A.m[0][1], c, s)) {
            left(0, 1);
            A.m[0][1] = 0.0f;
        }
        if (givens(-A.m[2][2], A.m[0][2], c, s)) {
            left(0, 2);
            A.m[0][2] = 0.0f;
        }
        return;
    }
    if (A.m[1][1] == 0.0f) {
        if (givens(-A.m[2][2], A.m[1][2], c, s)) {
            left(1, 2);
            A.m[1][2] = 0.0f;
        }
        return;
    }
    if (A.m[2][2] == 0.0f) {
        if (givens(-A.m[1][1], -A.m[1][2], c, s)) {
            right(1, 2);
            A.m[1][2] = 0.0f;
        }
        if (givens(-A.m[0][0], -A.m[0][2], c, s)) {
            right(0, 2);
            A.m[0][2] = 0.0f;
        }
        return;
    }
    // The first rotation is that of the shifted first column of A^T A,
    // (A00^2 - shift, A00 A01): every term a squared length, so the step does not
    // depend on the scale of the matrix.
    if (givens(A.m[0][0] * A.m[0][0] - shift, A.m[0][0] * A.m[0][1], c, s)) right(0, 1);
    // Chase the bulge back into bidiagonal form.
    if (givens(A.m[0][0], A.m[1][0], c, s)) {
        left(0, 1);
        A.m[1][0] = 0.0f;
    }
    if (givens(A.m[0][1], A.m[0][2], c, s)) {
        right(1, 2);
        A.m[0][2] = 0.0f;
    }
    if (givens(A.m[1][1], A.m[2][1], c, s)) {
        left(1, 2);
        A.m[2][1] = 0.0f;
    }
}

bool Matrix3::singularValueDecomposition(Matrix3& L, float S[3], Matrix3& R) const {
    // The iteration runs on the matrix scaled by a power of two that brings its
    // largest element near 1 (an exact scaling), so that the squares in the shift
    // neither overflow nor underflow whatever the matrix's scale; S is scaled back.
    Matrix3 A = *this;
    float largest = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(A.m[r][c]));
    int exponent = 0;
    if (largest > 0.0f && std::isfinite(largest)) {
        std::frexp(largest, &exponent);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) A.m[r][c] = std::ldexp(A.m[r][c], -exponent);
    }
    bidiagonalize(A, L, R);

    bool converged = false;
    for (int iteration = 0; iteration < kSvdMaxIterations; ++iteration) {
        bool zero01 = std::fabs(A.m[0][1]) <= kSvdEpsilon * (std::fabs(A.m[0][0]) + std::fabs(A.m[1][1]));
        bool zero12 = std::fabs(A.m[1][2]) <= kSvdEpsilon * (std::fabs(A.m[1][1]) + std::fabs(A.m[2][2]));
        if (zero01 && zero12) {
            S[0] = A.m[0][0];
            S[1] = A.m[1][1];
            S[2] = A.m[2][2];
            converged = true;
            break;
        }
        if (zero01 || zero12) {
            // One 2x2 block remains: diagonalise it in closed form.
            int i = zero01 ? 1 : 0;
            int j = i + 1;
            float c0, s0, c1, s1, first, second;
            diagonalizeBlock(A.m[i][i], A.m[i][j], A.m[j][j], c0, s0, c1, s1, first, second);
            rotateColumns(L, i, j, c0, s0);
            rotateRows(R, i, j, c1, s1);
            if (zero01) {
                S[0] = A.m[0][0];
                S[1] = first;
                S[2] = second;
            } else {
                S[0] = first;
                S[1] = second;
                S[2] = A.m[2][2];
            }
            converged = true;
            break;
        }
        golubKahanStep(A, L, R);
    }
    if (!converged) return false;

    for (int i = 0; i < 3; ++i) {
        S[i] = std::ldexp(S[i], exponent);
        if (S[i] < 0.0f) {
            S[i] = -S[i];
            for (int k = 0; k < 3; ++k) R.m[i][k] = -R.m[i][k];
        }
    }
    return true;
}

void Matrix3::singularValueComposition(const Matrix3& L, const float S[3], const Matrix3& R) {
    Matrix3 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r][c] = S[r] * R.m[r][c];
    *this = L * t;
}

void Matrix3::orthonormalize() {
    float q[3][3];
    orthonormalColumns(m, q);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = q[r][c];
}

void Matrix3::qduDecomposition(Matrix3& Q, Vector3& D, Vector3& U) const {
    orthonormalColumns(m, Q.m);
    if (Q.determinant() < 0.0f) Q = -Q;
    Matrix3 R = Q.transpose() * *this;
    D = Vector3(R.m[0][0], R.m[1][1], R.m[2][2]);
    // A zero scale leaves nothing to shear: its shear factors are 0.
    float u01 = D.x != 0.0f ? R.m[0][1] / D.x : 0.0f;
    float u02 = D.x != 0.0f ? R.m[0][2] / D.x : 0.0f;
    float u12 = D.y != 0.0f ? R.m[1][2] / D.y : 0.0f;
    U = Vector3(u01, u02, u12);
}

float Matrix3::maxCubicRoot(const float k[3]) {
    float discr = k[2] * k[2] - 3.0f * k[1];
    if (discr <= kCubicEpsilon) return -k[2] * 0.33333334f;

    // Newton from the right converges to the largest root only from a start at or
    // above it. 1 is such a start when p, p' and p'' are all non-negative there;
    // otherwise take the bound max(|k0|, 1 + |k1|, 1 + |k2|) on every root.
    float x = 1.0f;
    float p1 = 1.0f + k[2] + k[1] + k[0];
    float dp1 = 3.0f + 2.0f * k[2] + k[1];
    float ddp1 = 6.0f + 2.0f * k[2];
    if (!(p1 >= 0.0f && dp1 >= 0.0f && ddp1 >= 0.0f)) {
        x = std::fabs(k[0]);
        float t = 1.0f + std::fabs(k[1]);
        if (t > x) x = t;
        t = 1.0f + std::fabs(k[2]);
        if (t > x) x = t;
    }
    for (int i = 0; i < 16; ++i) {
        float poly = k[0] + x * (k[1] + x * (k[2] + x));
        if (std::fabs(poly) <= kCubicEpsilon) break;
        float derivative = k[1] + x * (2.0f * k[2] + 3.0f * x);
        if (derivative == 0.0f) break;
        x -= poly / derivative;
    }
    return x;
}

float Matrix3::spectralNorm() const {
    Matrix3 P;
    float pmax = 0.0f;
    for (int r = 0; r < 3; ++r) {
        for (int j = 0; j < 3; ++j) {
            P.m[r][j] = m[0][r] * m[0][j] + m[1][r] * m[1][j] + m[2][r] * m[2][j];
            if (P.m[r][j] > pmax) pmax = P.m[r][j];
        }
    }
    if (!(pmax > 0.0f)) return 0.0f;  // the zero matrix
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 3; ++j) P.m[r][j] = P.m[r][j] / pmax;
    float k[3];
    k[0] = -P.determinant();
    k[1] = (P.m[0][0] * P.m[1][1] - P.m[0][1] * P.m[1][0]) + (P.m[0][0] * P.m[2][2] - P.m[0][2] * P.m[2][0]) +
           (P.m[1][1] * P.m[2][2] - P.m[1][2] * P.m[2][1]);
    k[2] = -(P.m[0][0] + P.m[1][1] + P.m[2][2]);
    return std::sqrt(pmax * maxCubicRoot(k));
}

void Matrix3::toAxisAngle(Vector3& axis, float& angle) const {
    float trace = m[0][0] + m[1][1] + m[2][2];
    angle = std::acos(clampUnit((trace - 1.0f) / 2.0f));
    if (angle <= 0.0f) {
        axis = Vector3(1.0f, 0.0f, 0.0f);
        return;
    }
    if (angle < kPi) {
        Vector3 v(m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]);
        float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length == 0.0f) {
            axis = Vector3(1.0f, 0.0f, 0.0f);  // a symmetric, non-rotation input
            return;
        }
        axis = v.divideBy(length);
        return;
    }
    // A half turn: the axis from the largest diagonal element.
    float x, y, z;
    if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        x = std::sqrt(std::fmax(0.0f, m[0][0] - m[1][1] - m[2][2] + 1.0f)) / 2.0f;
        float h = 2.0f * x;
        y = h != 0.0f ? m[0][1] / h : 0.0f;
        z = h != 0.0f ? m[0][2] / h : 0.0f;
        if (h == 0.0f) x = 1.0f;
    } else if (m[1][1] >= m[2][2]) {
        y = std::sqrt(std::fmax(0.0f, m[1][1] - m[0][0] - m[2][2] + 1.0f)) / 2.0f;
        float h = 2.0f * y;
        x = h != 0.0f ? m[0][1] / h : 0.0f;
        z = h != 0.0f ? m[1][2] / h : 0.0f;
        if (h == 0.0f) y = 1.0f;
    } else {
        z = std::sqrt(std::fmax(0.0f, m[2][2] - m[0][0] - m[1][1] + 1.0f)) / 2.0f;
        float h = 2.0f * z;
        x = h != 0.0f ? m[0][2] / h : 0.0f;
        y = h != 0.0f ? m[1][2] / h : 0.0f;
        if (h == 0.0f) z = 1.0f;
    }
    axis = Vector3(x, y, z);
}

void Matrix3::fromAxisAngle(const Vector3& axis, float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    float oneMinusCos = 1.0f - c;
    float x2 = axis.x * axis.x;
    float y2 = axis.y * axis.y;
    float z2 = axis.z * axis.z;
    float xym = axis.x * axis.y * oneMinusCos;
    float xzm = axis.x * axis.z * oneMinusCos;
    float yzm = axis.y * axis.z * oneMinusCos;
    float xs = axis.x * s;
    float ys = axis.y * s;
    float zs = axis.z * s;
    m[0][0] = c + x2 * oneMinusCos;
    m[0][1] = xym - zs;
    m[0][2] = xzm + ys;
    m[1][0] = xym + zs;
    m[1][1] = c + y2 * oneMinusCos;
    m[1][2] = yzm - xs;
    m[2][0] = xzm - ys;
    m[2][1] = yzm + xs;
    m[2][2] = c + z2 * oneMinusCos;
}

bool Matrix3::toEulerAnglesXYZ(float& first, float& second, float& third) const {
    return eulerFromElement(
        m[0][2], first, second, third,
        [&](int which) {
            return which == 0 ? std::atan2(-m[1][2], m[2][2]) : std::atan2(-m[0][1], m[0][0]);
        },
        [&] { return std::atan2(m[1][0], m[1][1]); });
}

bool Matrix3::toEulerAnglesXZY(float& first, float& second, float& third) const {
    return eulerFromElement(
        -m[0][1], first, second, third,
        [&](int which) { return which == 0 ? std::atan2(m[2][1], m[1][1]) : std::atan2(m[0][2], m[0][0]); },
        [&] { return std::atan2(m[2][0], m[2][2]); });
}

bool Matrix3::toEulerAnglesYXZ(float& first, float& second, float& third) const {
    return eulerFromElement(
        -m[1][2], first, second, third,
        [&](int which) { return which == 0 ? std::atan2(m[0][2], m[2][2]) : std::atan2(m[1][0], m[1][1]); },
        [&] { return std::atan2(m[0][1], m[0][0]); });
}

bool Matrix3::toEulerAnglesYZX(float& first, float& second, float& third) const {
    return eulerFromElement(
        m[1][0], first, second, third,
        [&](int which) {
            return which == 0 ? std::atan2(-m[2][0], m[0][0]) : std::atan2(-m[1][2], m[1][1]);
        },
        [&] { return std::atan2(m[2][1], m[2][2]); });
}

bool Matrix3::toEulerAnglesZXY(float& first, float& second, float& third) const {
    return eulerFromElement(
        m[2][1], first, second, third,
        [&](int which) {
            return which == 0 ? std::atan2(-m[0][1], m[1][1]) : std::atan2(-m[2][0], m[2][2]);
        },
        [&] { return std::atan2(m[0][2], m[0][0]); });
}

bool Matrix3::toEulerAnglesZYX(float& first, float& second, float& third) const {
    return eulerFromElement(
        -m[2][0], first, second, third,
        [&](int which) { return which == 0 ? std::atan2(m[1][0], m[0][0]) : std::atan2(m[2][1], m[2][2]); },
        [&] { return std::atan2(m[1][2], m[1][1]); });
}

void Matrix3::fromEulerAnglesXYZ(float first, float second, float third) {
    *this = rotationX(first) * (rotationY(second) * rotationZ(third));
}

void Matrix3::fromEulerAnglesXZY(float first, float second, float third) {
    *this = rotationX(first) * (rotationZ(second) * rotationY(third));
}

void Matrix3::fromEulerAnglesYXZ(float first, float second, float third) {
    *this = rotationY(first) * (rotationX(second) * rotationZ(third));
}

void Matrix3::fromEulerAnglesYZX(float first, float second, float third) {
    *this = rotationY(first) * (rotationZ(second) * rotationX(third));
}

void Matrix3::fromEulerAnglesZXY(float first, float second, float third) {
    *this = rotationZ(first) * (rotationX(second) * rotationY(third));
}

void Matrix3::fromEulerAnglesZYX(float first, float second, float third) {
    *this = rotationZ(first) * (rotationY(second) * rotationX(third));
}

void Matrix3::tridiagonal(float diag[3], float subDiag[3]) {
    float a = m[0][0];
    float b = m[0][1];
    float c = m[0][2];
    float d = m[1][1];
    float e = m[1][2];
    float f = m[2][2];
    diag[0] = a;
    subDiag[2] = 0.0f;
    if (std::fabs(c) < kTridiagonalEpsilon) {
        diag[1] = d;
        diag[2] = f;
        subDiag[0] = b;
        subDiag[1] = e;
        *this = IDENTITY;
        return;
    }
    float length = std::sqrt(b * b + c * c);
    b = b / length;
    c = c / length;
    float q = 2.0f * b * e + c * (f - d);
    diag[1] = d + c * q;
    diag[2] = f - c * q;
    subDiag[0] = length;
    subDiag[1] = e - b * q;
    *this = Matrix3(1.0f, 0.0f, 0.0f, 0.0f, b, c, 0.0f, c, -b);
}

bool Matrix3::qlAlgorithm(float diag[3], float subDiag[3]) {
    for (int l = 0; l < 3; ++l) {
        int iteration = 0;
        for (;;) {
            int n = l;
            for (; n < 2; ++n) {
                float dd = std::fabs(diag[n]) + std::fabs(diag[n + 1]);
                if (std::fabs(subDiag[n]) + dd == dd) break;
            }
            if (n == l) break;
            if (iteration++ == kQlMaxIterations) return false;

            // Wilkinson-style shift from the leading 2x2 block.
            float g = (diag[l + 1] - diag[l]) / (2.0f * subDiag[l]);
            float r = std::sqrt(g * g + 1.0f);
            g = diag[n] - diag[l] + subDiag[l] / (g + (g < 0.0f ? -r : r));
            float s = 1.0f;
            float c = 1.0f;
            float p = 0.0f;
            int i = n - 1;
            bool underflow = false;
            for (; i >= l; --i) {
                float f = s * subDiag[i];
                float b = c * subDiag[i];
                r = std::sqrt(f * f + g * g);
                subDiag[i + 1] = r;
                if (r == 0.0f) {
                    diag[i + 1] -= p;
                    subDiag[n] = 0.0f;
                    underflow = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = diag[i + 1] - p;
                r = (diag[i] - g) * s + 2.0f * c * b;
                p = s * r;
                diag[i + 1] = g + p;
                g = c * r - b;
                for (int k = 0; k < 3; ++k) {
                    float t = m[k][i + 1];
                    m[k][i + 1] = s * m[k][i] + c * t;
                    m[k][i] = c * m[k][i] - s * t;
                }
            }
            if (underflow) continue;
            diag[l] -= p;
            subDiag[l] = g;
            subDiag[n] = 0.0f;
        }
    }
    return true;
}

void Matrix3::eigenSolveSymmetric(float values[3], Vector3 vectors[3]) const {
    Matrix3 q = *this;
    float subDiag[3];
    q.tridiagonal(values, subDiag);
    q.qlAlgorithm(values, subDiag);  // the vectors of the last iteration either way
    for (int i = 0; i < 3; ++i) vectors[i] = q.getColumn(i);
    Vector3 cross = vector3Cross(vectors[1], vectors[2]);
    if (vectors[0].x * cross.x + vectors[0].y * cross.y + vectors[0].z * cross.z < 0.0f) {
        vectors[2] = Vector3(-vectors[2].x, -vectors[2].y, -vectors[2].z);
    }
}

void Matrix3::tensorProduct(const Vector3& u, const Vector3& v, Matrix3& out) {
    const float a[3] = {u.x, u.y, u.z};
    const float b[3] = {v.x, v.y, v.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[r][c] = a[r] * b[c];
}
