// The mat* free functions on the row-major 3x4 Matrix34. Single precision, sums
// taken left to right with the translation added last.
#include "math/Matrix34.h"

#include <cmath>
#include <cstdio>

// Row-major 3x4, element (r, c) at index 4r + c: identity rotation and zero translation.
const Matrix34 g_matIdentity = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}};

namespace {

// Only the 3x3 part of row r; the translation in column 3 is left out.
inline float rowLengthSquared(const Matrix34* m, int r) {
    return m->at(r, 0) * m->at(r, 0) + m->at(r, 1) * m->at(r, 1) + m->at(r, 2) * m->at(r, 2);
}

// Composes a after b, with an implied bottom row (0,0,0,1): block is a3*b3 and translation is
// a3*bt + at. Rows of out are written while a and b are still read, so out must be distinct from
// both.
inline void product(const Matrix34* a, const Matrix34* b, Matrix34* out) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out->at(r, c) = a->at(r, 0) * b->at(0, c) + a->at(r, 1) * b->at(1, c) + a->at(r, 2) * b->at(2, c);
        }
        out->at(r, 3) = a->at(r, 0) * b->at(0, 3) + a->at(r, 1) * b->at(1, 3) + a->at(r, 2) * b->at(2, 3) +
                        a->at(r, 3);
    }
}

}  // namespace

void matZero(Matrix34* out) {
    for (float& v : out->m) v = 0.0f;
}

void matIdentity(Matrix34* out) { *out = g_matIdentity; }

void matCopy(const Matrix34* src, Matrix34* dst) { *dst = *src; }

void matPrint(const Matrix34* m) {
    const float* v = m->m;
    std::printf("xx: %9.3f xy: %9.3f xz: %9.3f xw: %9.3f\n", v[0], v[1], v[2], v[3]);
    std::printf("yx: %9.3f yy: %9.3f yz: %9.3f yw: %9.3f\n", v[4], v[5], v[6], v[7]);
    std::printf("zx: %9.3f zy: %9.3f zz: %9.3f zw: %9.3f\n", v[8], v[9], v[10], v[11]);
}

void matAdd(const Matrix34* a, const Matrix34* b, Matrix34* out) {
    Matrix34 r;
    for (int i = 0; i < 12; ++i) r.m[i] = a->m[i] + b->m[i];
    *out = r;
}

void matSubtract(const Matrix34* a, const Matrix34* b, Matrix34* out) {
    Matrix34 r;
    for (int i = 0; i < 12; ++i) r.m[i] = a->m[i] - b->m[i];
    *out = r;
}

// Goes through a temporary, so out may be a or b.
void matMultiply(const Matrix34* a, const Matrix34* b, Matrix34* out) {
    Matrix34 r;
    product(a, b, &r);
    *out = r;
}

void matMultiplyDirect(const Matrix34* a, const Matrix34* b, Matrix34* out) { product(a, b, out); }

// Only the 3x3 block is transposed; the translation column is copied unchanged.
void matTransposeRotation(const Matrix34* m, Matrix34* out) {
    Matrix34 r;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) r.at(row, c) = m->at(c, row);
        r.at(row, 3) = m->at(row, 3);
    }
    *out = r;
}

// Inverts by dividing the transposed 3x3 block by each row's squared length, then sets the
// translation to minus that new block times the old translation. With a uniform scale it is exact:
// for m = 2I with translation (4,0,0), q = 4, the block becomes 0.5I and the translation becomes
// -2, undoing x -> 2x + 4. A zero row makes the result identity with -1, and no partly built rows
// reach out.
int matInvert(const Matrix34* m, Matrix34* out) {
    Matrix34 r;
    for (int i = 0; i < 3; ++i) {
        float q = rowLengthSquared(m, i);
        if (q == 0.0f) {
            matIdentity(out);
            return -1;
        }
        for (int j = 0; j < 3; ++j) r.at(i, j) = m->at(j, i) / q;
        r.at(i, 3) = -(r.at(i, 0) * m->at(0, 3) + r.at(i, 1) * m->at(1, 3) + r.at(i, 2) * m->at(2, 3));
    }
    *out = r;
    return 0;
}

// Each row's 3x3 part is divided by its squared length, so row (2,0,0) becomes (0.5,0,0); the
// translation is kept.
int matInvertRowScale(const Matrix34* m, Matrix34* out) {
    Matrix34 r;
    for (int i = 0; i < 3; ++i) {
        float q = rowLengthSquared(m, i);
        if (q == 0.0f) {
            matIdentity(out);  // rows already done are dropped
            return -1;
        }
        for (int c = 0; c < 3; ++c) r.at(i, c) = m->at(i, c) / q;
        r.at(i, 3) = m->at(i, 3);
    }
    *out = r;
    return 0;
}

// Always returns 0; each non-zero row's 3x3 part is scaled to unit length and the translation is
// kept.
int matNormalizeRows(const Matrix34* m, Matrix34* out) {
    Matrix34 r = *m;
    for (int i = 0; i < 3; ++i) {
        float length = std::sqrt(rowLengthSquared(m, i));
        if (length == 0.0f) continue;  // a zero row stays unchanged
        for (int c = 0; c < 3; ++c) r.at(i, c) = m->at(i, c) / length;
    }
    *out = r;
    return 0;
}

// m(2,0) is read as sin y. The cosine is made negative when m00 and m22 are both negative, and
// dividing by c keeps the x and z atan2 quadrants consistent. For identity, s = 0 and c = 1, so
// all three angles are 0.
void matToEulerAngles(const Matrix34* m, Vector3* out) {
    float s = m->at(2, 0);
    // A rotation's m(2,0) lies in [-1, 1]; rounding may push it just outside, which
    // would give NaN angles. Treat such a matrix as the gimbal case it is.
    float cosSquared = 1.0f - s * s;
    float c = std::sqrt(cosSquared > 0.0f ? cosSquared : 0.0f);
    if (m->at(0, 0) < 0.0f && m->at(2, 2) < 0.0f) c = -c;
    if (c != 0.0f) {
        out->x = std::atan2(m->at(2, 1) / c, m->at(2, 2) / c);
        out->y = std::atan2(s, c);
        out->z = std::atan2(m->at(1, 0) / c, m->at(0, 0) / c);
    } else {
        float sc = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
        out->x = std::atan2(-m->at(1, 2), m->at(1, 1));
        out->y = std::asin(sc);
        out->z = 0.0f;
    }
}

// Applies v in m's local frame: translation += block*v. For m = 2I, v = (1,0,0) moves the
// translation by (2,0,0).
void matTranslate(const Vector3* v, const Matrix34* m, Matrix34* out) {
    Matrix34 r = *m;
    for (int row = 0; row < 3; ++row) {
        r.at(row, 3) = m->at(row, 0) * v->x + m->at(row, 1) * v->y + m->at(row, 2) * v->z + m->at(row, 3);
    }
    *out = r;
}

// Indices 3, 7 and 11 are column 3; they are overwritten, not added to.
void matSetTranslation(const Vector3* v, Matrix34* m) {
    m->m[3] = v->x;
    m->m[7] = v->y;
    m->m[11] = v->z;
}

void matScaling(const Vector3* s, Matrix34* out) {
    *out = g_matIdentity;
    out->m[0] = s->x;
    out->m[5] = s->y;
    out->m[10] = s->z;
}

// Through matTransformPoint, the y axis maps to (0, c, -s).
void matRotationX(float angle, Matrix34* out) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    *out = g_matIdentity;
    out->at(1, 1) = c;
    out->at(1, 2) = s;
    out->at(2, 1) = -s;
    out->at(2, 2) = c;
}

// The x axis maps to (c, 0, s).
void matRotationY(float angle, Matrix34* out) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    *out = g_matIdentity;
    out->at(0, 0) = c;
    out->at(0, 2) = -s;
    out->at(2, 0) = s;
    out->at(2, 2) = c;
}

// The x axis maps to (c, -s, 0).
void matRotationZ(float angle, Matrix34* out) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    *out = g_matIdentity;
    out->at(0, 0) = c;
    out->at(0, 1) = s;
    out->at(1, 0) = -s;
    out->at(1, 1) = c;
}

// All three results are held in locals before any write, so out may be p.
void matTransformPoint(const Matrix34* m, const Vector3* p, Vector3* out) {
    const float* e = m->m;
    float x = e[0] * p->x + e[1] * p->y + e[2] * p->z + e[3];
    float y = e[4] * p->x + e[5] * p->y + e[6] * p->z + e[7];
    float z = e[8] * p->x + e[9] * p->y + e[10] * p->z + e[11];
    out->x = x;
    out->y = y;
    out->z = z;
}

void matTransformVector(const Matrix34* m, const Vector3* v, Vector3* out) {
    const float* e = m->m;
    float x = e[0] * v->x + e[1] * v->y + e[2] * v->z;
    float y = e[4] * v->x + e[5] * v->y + e[6] * v->z;
    float z = e[8] * v->x + e[9] * v->y + e[10] * v->z;
    out->x = x;
    out->y = y;
    out->z = z;
}

// Writes the transpose into a column-major 4x4 with bottom row (0,0,0,1), the translation going to
// indices 12 to 14, the order OpenGL expects.
void matToGL(const Matrix34* m, float out[16]) {
    const float* e = m->m;
    out[0] = e[0];
    out[1] = e[4];
    out[2] = e[8];
    out[3] = 0.0f;
    out[4] = e[1];
    out[5] = e[5];
    out[6] = e[9];
    out[7] = 0.0f;
    out[8] = e[2];
    out[9] = e[6];
    out[10] = e[10];
    out[11] = 0.0f;
    out[12] = e[3];
    out[13] = e[7];
    out[14] = e[11];
    out[15] = 1.0f;
}
