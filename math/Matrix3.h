// Matrix3: a 3x3 matrix class (row-major, element (r, c) is float 3r + c, acting on
// column vectors) with arithmetic, inversion, the singular value, QDU and symmetric
// eigen decompositions, the spectral norm and axis-angle and Euler conversions.
// Matrix3::ZERO and Matrix3::IDENTITY are constant-initialised (Matrix3.cpp).
#pragma once

#include "math/Vector3.h"

class Matrix3 {
public:
    Matrix3() {}  // elements left unset
    constexpr Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                      float m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}
    explicit Matrix3(const float values[3][3]);
    Matrix3(const Matrix3& other) = default;
    Matrix3& operator=(const Matrix3& other) = default;

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    operator float*() { return &m[0][0]; }
    operator const float*() const { return &m[0][0]; }
    Vector3 getColumn(int c) const { return Vector3(m[0][c], m[1][c], m[2][c]); }

    bool operator==(const Matrix3& other) const;  // exact compare of all nine floats
    bool operator!=(const Matrix3& other) const { return !(*this == other); }
    Matrix3 operator+(const Matrix3& other) const;
    Matrix3 operator-(const Matrix3& other) const;
    Matrix3 operator-() const;
    Matrix3 operator*(const Matrix3& other) const;  // M N
    Vector3 operator*(const Vector3& v) const;      // M v
    Matrix3 operator*(float s) const;

    Matrix3 transpose() const;
    // out = adjugate; when |det| > tolerance it is scaled by 1/det and the result is
    // true, otherwise out keeps the adjugate and the result is false.
    bool inverse(Matrix3& out, float tolerance) const;
    Matrix3 inverse(float tolerance) const;
    float determinant() const;

    // M = L diag(S) R with L, R orthogonal and S >= 0; true on success. False, with
    // S left untouched, when the iteration does not converge in 32 steps (only a
    // matrix with a NaN or infinite element does not).
    bool singularValueDecomposition(Matrix3& L, float S[3], Matrix3& R) const;
    void singularValueComposition(const Matrix3& L, const float S[3], const Matrix3& R);
    // Gram-Schmidt on the columns, in place. A column that is dependent on the
    // earlier ones is replaced by a unit vector orthogonal to them.
    void orthonormalize();
    // M = Q diag(D) U with Q a rotation and U = (u01, u02, u12) the unit upper triangle.
    void qduDecomposition(Matrix3& Q, Vector3& D, Vector3& U) const;
    float spectralNorm() const;

    void toAxisAngle(Vector3& axis, float& angle) const;
    void fromAxisAngle(const Vector3& axis, float angle);

    // (first, second, third) angles of first*(second*third); true unless gimbal-locked.
    bool toEulerAnglesXYZ(float& first, float& second, float& third) const;
    bool toEulerAnglesXZY(float& first, float& second, float& third) const;
    bool toEulerAnglesYXZ(float& first, float& second, float& third) const;
    bool toEulerAnglesYZX(float& first, float& second, float& third) const;
    bool toEulerAnglesZXY(float& first, float& second, float& third) const;
    bool toEulerAnglesZYX(float& first, float& second, float& third) const;
    void fromEulerAnglesXYZ(float first, float second, float third);
    void fromEulerAnglesXZY(float first, float second, float third);
    void fromEulerAnglesYXZ(float first, float second, float third);
    void fromEulerAnglesYZX(float first, float second, float third);
    void fromEulerAnglesZXY(float first, float second, float third);
    void fromEulerAnglesZYX(float first, float second, float third);

    // Symmetric M only. tridiagonal replaces M by the orthogonal Q of Q^T M Q;
    // qlAlgorithm then accumulates its rotations into M's columns (false after 32
    // iterations on one eigenvalue); eigenSolveSymmetric leaves M unchanged and
    // returns a right-handed set of eigenvectors (unsorted).
    void tridiagonal(float diag[3], float subDiag[3]);
    bool qlAlgorithm(float diag[3], float subDiag[3]);
    void eigenSolveSymmetric(float values[3], Vector3 vectors[3]) const;

    static void bidiagonalize(Matrix3& A, Matrix3& L, Matrix3& R);
    static void golubKahanStep(Matrix3& A, Matrix3& L, Matrix3& R);
    static float maxCubicRoot(const float k[3]);  // largest root of x^3 + k2 x^2 + k1 x + k0
    static void tensorProduct(const Vector3& u, const Vector3& v, Matrix3& out);

    static const Matrix3 ZERO;
    static const Matrix3 IDENTITY;

    float m[3][3];
};

Vector3 operator*(const Vector3& v, const Matrix3& M);  // v^T M
Matrix3 operator*(float s, const Matrix3& M);
