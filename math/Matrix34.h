// Matrix34: the affine transform of the scene engine (node world matrices, pivots,
// camera views, emitter frames). Twelve floats, row-major: element (r, c) is float
// 4r + c; columns 0..2 hold the linear part, column 3 the translation. It acts on
// column vectors (p' = L p + t) and matMultiply(a, b) applies b first, then a.
#pragma once

#include "math/Vector3.h"

struct Matrix34 {
    float m[12];  // row-major 3x4; the implicit fourth row is (0, 0, 0, 1)

    float& at(int r, int c) { return m[4 * r + c]; }
    float at(int r, int c) const { return m[4 * r + c]; }
};

// Rows (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0).
extern const Matrix34 g_matIdentity;

// Functions whose result is built "through a temporary" accept an output that is
// also an input; the others say so where it matters.
void matZero(Matrix34* out);
void matIdentity(Matrix34* out);
void matCopy(const Matrix34* src, Matrix34* dst);
void matPrint(const Matrix34* m);
void matAdd(const Matrix34* a, const Matrix34* b, Matrix34* out);       // through a temporary
void matSubtract(const Matrix34* a, const Matrix34* b, Matrix34* out);  // through a temporary
void matMultiply(const Matrix34* a, const Matrix34* b, Matrix34* out);  // a*b, through a temporary
// The same product written straight into out: out must be neither a nor b.
void matMultiplyDirect(const Matrix34* a, const Matrix34* b, Matrix34* out);
// 3x3 part transposed, translation copied unchanged; through a temporary.
void matTransposeRotation(const Matrix34* m, Matrix34* out);
// Inverse of a rotation times a uniform scale. 0 on success; -1 (out = identity)
// when a row of the linear part has zero length.
int matInvert(const Matrix34* m, Matrix34* out);
// Each row of the linear part divided by its squared length (it keeps its
// direction and gets the reciprocal length); translation copied. Not an inverse.
// 0 on success; -1 (out = identity) when a row has zero length.
int matInvertRowScale(const Matrix34* m, Matrix34* out);
// Rows of the linear part scaled to unit length (zero rows stay); returns 0.
int matNormalizeRows(const Matrix34* m, Matrix34* out);
void matToEulerAngles(const Matrix34* m, Vector3* out);
// out = m * T(v): linear part of m, translation L v + t; through a temporary.
void matTranslate(const Vector3* v, const Matrix34* m, Matrix34* out);
// Elements 3, 7, 11 of m set to v; nothing else changes.
void matSetTranslation(const Vector3* v, Matrix34* m);
void matScaling(const Vector3* s, Matrix34* out);
// The three rotation builders give the row-vector (transposed) forms.
void matRotationX(float angle, Matrix34* out);
void matRotationY(float angle, Matrix34* out);
void matRotationZ(float angle, Matrix34* out);
// L p + t; all three results are computed before any is stored, so out may be p.
void matTransformPoint(const Matrix34* m, const Vector3* p, Vector3* out);
// L v, no translation; out may be v.
void matTransformVector(const Matrix34* m, const Vector3* v, Vector3* out);
// The column-major 4x4 that glLoadMatrixf/glMultMatrixf take.
void matToGL(const Matrix34* m, float out[16]);
