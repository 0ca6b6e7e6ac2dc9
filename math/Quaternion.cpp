// The quat* free functions. All arithmetic is single precision in the order the
// formulas are written; callers (the rotation tracks, the scene reader, the nodes)
// rely on the exact results.
#include "math/Quaternion.h"

#include <cmath>
#include <cstdio>

namespace {

// kHalfPi stands in for atan of an infinite ratio when a cosine term is exactly zero. kEpsilon is
// the tolerance for near-equal slerp ends and for a near-zero half-angle sine.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kEpsilon = 1e-6f;

// acos of a cosine that rounding may have pushed just outside [-1, 1].
float clampedAcos(float c) {
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    return std::acos(c);
}

// Shared body of the two public slerps; shortest decides whether b or -b is the far end.
void slerpSpins(const Quaternion* a, const Quaternion* b, float spins, float t, bool shortest,
                Quaternion* out) {
    float d = quatDot(a, b);
    bool flip = false;
    // A negative dot means -b, which is the same rotation, is closer. The cosine is negated here,
    // and b's weight is negated after the weights are found.
    if (shortest && d < 0.0f) {
        d = -d;
        flip = true;
    }
    float wa;
    float wb;
    if (1.0f - std::fabs(d) < kEpsilon) {
        // Nearly the same or opposite: a plain linear blend, not renormalised.
        wa = 1.0f - t;
        wb = t;
    } else {
        // |d| < 1 - 1e-6 here, so acos is defined and sin(theta) is not zero.
        float theta = std::acos(d);
        // phi is the distance along the widened arc theta + spins * pi. For whole spins at t = 1,
        // the weights are 0 and (-1)^spins, giving b or -b. With spins at 0 this is the ordinary
        // slerp.
        float phi = t * (theta + spins * kPi);
        float sinTheta = std::sin(theta);
        wa = std::sin(theta - phi) / sinTheta;
        wb = std::sin(phi) / sinTheta;
    }
    if (flip) wb = -wb;
    Quaternion r;
    r.w = wa * a->w + wb * b->w;
    r.x = wa * a->x + wb * b->x;
    r.y = wa * a->y + wb * b->y;
    r.z = wa * a->z + wb * b->z;
    *out = r;
}

}  // namespace

void quatFromAxisAngle(float angle, float x, float y, float z, Quaternion* out) {
    // The axis is not normalised, so its length scales the vector part. Example: angle pi about
    // (0, 1, 0) gives w = cos(pi/2), about 0, and y = 1.
    float half = angle / 2.0f;
    float s = std::sin(half);
    Quaternion r;
    r.w = std::cos(half);
    r.x = x * s;
    r.y = y * s;
    r.z = z * s;
    *out = r;
}

void quatToAxisAngle(const Quaternion* q, float* angle, float* x, float* y, float* z) {
    Quaternion n;
    // Normalising first keeps w in [-1, 1]; a zero quaternion becomes the identity and so gives
    // angle 0.
    quatNormalize(q, &n);
    float h = clampedAcos(n.w);
    *angle = 2.0f * h;
    float s = std::sin(h);
    // At angle 0 or 2pi the axis is undefined and comes back as (0, 0, 0), unlike
    // OrientationQuaternion::toAngleAxis, which gives (1, 0, 0).
    if (std::fabs(s) <= kEpsilon) {
        *x = 0.0f;
        *y = 0.0f;
        *z = 0.0f;
    } else {
        float inv = 1.0f / s;
        *x = n.x * inv;
        *y = n.y * inv;
        *z = n.z * inv;
    }
}

void quatSet(float w, float x, float y, float z, Quaternion* out) {
    out->w = w;
    out->x = x;
    out->y = y;
    out->z = z;
}

Quaternion* quatIdentity(Quaternion* out) {
    quatSet(1.0f, 0.0f, 0.0f, 0.0f, out);
    return out;
}

Quaternion* quatZero(Quaternion* out) {
    quatSet(0.0f, 0.0f, 0.0f, 0.0f, out);
    return out;
}

void quatCopy(const Quaternion* src, Quaternion* dst) { *dst = *src; }

void quatPrint(const Quaternion* q) {
    std::printf("w: %9.3f x: %9.3f y: %9.3f z: %9.3f\n", q->w, q->x, q->y, q->z);
}

void quatAdd(const Quaternion* a, const Quaternion* b, Quaternion* out) {
    quatSet(a->w + b->w, a->x + b->x, a->y + b->y, a->z + b->z, out);
}

void quatSubtract(const Quaternion* a, const Quaternion* b, Quaternion* out) {
    quatSet(a->w - b->w, a->x - b->x, a->y - b->y, a->z - b->z, out);
}

void quatMultiply(const Quaternion* a, const Quaternion* b, Quaternion* out) {
    Quaternion r;
    r.w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
    r.x = a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y;
    r.y = a->w * b->y + a->y * b->w + a->z * b->x - a->x * b->z;
    r.z = a->w * b->z + a->z * b->w + a->x * b->y - a->y * b->x;
    *out = r;
}

// For a unit b this is a * b^-1. conj is copied from b and the product is built in r before out is
// written, so out may be a or b.
void quatDivide(const Quaternion* a, const Quaternion* b, Quaternion* out) {
    float n = quatDot(b, b);
    if (n == 0.0f) {
        // No inverse: a zero result rather than NaN.
        quatZero(out);
        return;
    }
    Quaternion conj = {b->w, -b->x, -b->y, -b->z};
    Quaternion r;
    quatMultiply(a, &conj, &r);
    quatSet(r.w / n, r.x / n, r.y / n, r.z / n, out);
}

// Same result as quatMultiply(q, q) with fewer products: (w^2 - |v|^2, 2w * v). Example: (0, 1, 0,
// 0) squares to (-1, 0, 0, 0).
void quatSquare(const Quaternion* q, Quaternion* out) {
    float w2 = 2.0f * q->w;
    quatSet(q->w * q->w - q->x * q->x - q->y * q->y - q->z * q->z, w2 * q->x, w2 * q->y, w2 * q->z, out);
}

void quatHalfAngle(const Quaternion* q, Quaternion* out) {
    float r = std::sqrt(q->w * q->w + q->x * q->x + q->y * q->y);
    float e = (r == 0.0f) ? 1.0f : 1.0f / r;
    float a = e * q->w;
    float b = e * q->x;
    float c = e * q->z;  // z on purpose, though r is formed from w, x, y
    float ab = a * a + b * b;
    // Neither 1/0 nor the square root of a negative: c may exceed 1 in magnitude
    // because r leaves z out.
    float D = (ab == 0.0f) ? 1.0f : 1.0f / std::sqrt(ab);
    float oneMinus = (1.0f - c) / 2.0f;
    float onePlus = (1.0f + c) / 2.0f;
    float E = std::sqrt(oneMinus > 0.0f ? oneMinus : 0.0f);
    float F = std::sqrt(onePlus > 0.0f ? onePlus : 0.0f);
    float g = std::sqrt(e);
    quatSet(g * E * D * a, g * E * D * b, g * F, q->z, out);
}

float quatLength(const Quaternion* q) {
    return std::sqrt(q->w * q->w + q->x * q->x + q->y * q->y + q->z * q->z);
}

float quatDot(const Quaternion* a, const Quaternion* b) {
    return a->w * b->w + a->x * b->x + a->y * b->y + a->z * b->z;
}

float quatCosAngle(const Quaternion* a, const Quaternion* b) {
    float lengths = quatLength(a) * quatLength(b);
    if (lengths == 0.0f) return 0.0f;  // no angle to a zero quaternion
    return quatDot(a, b) / lengths;
}

void quatScale(const Quaternion* q, float s, Quaternion* out) {
    quatSet(s * q->w, s * q->x, s * q->y, s * q->z, out);
}

// Example: (0, 3, 4, 0) has length 5; asked for length 10, it is scaled by 2 to (0, 6, 8, 0). A
// zero q gives the identity, of length 1, whatever length was asked.
void quatSetLength(const Quaternion* q, float length, Quaternion* out) {
    float current = quatLength(q);
    if (current == 0.0f) {
        quatIdentity(out);
        return;
    }
    quatScale(q, length / current, out);
}

// Exact float compare, so 0 and -0 match, and a NaN component gives 0 even against the same
// record.
int quatEqual(const Quaternion* a, const Quaternion* b) {
    return (a->w == b->w && a->x == b->x && a->y == b->y && a->z == b->z) ? 1 : 0;
}

void quatNormalize(const Quaternion* q, Quaternion* out) {
    float length = quatLength(q);
    if (length == 0.0f) {
        // No direction: the identity, as quatSetLength gives, instead of NaN.
        quatIdentity(out);
        return;
    }
    quatScale(q, 1.0f / length, out);
}

void quatInverse(const Quaternion* q, Quaternion* out) {
    float n = q->w * q->w + q->x * q->x + q->y * q->y + q->z * q->z;
    if (n == 0.0f) {
        quatZero(out);  // no inverse: zero rather than NaN
        return;
    }
    // Skipping 1 / n for a unit q makes the result exactly the conjugate.
    float f = (n == 1.0f) ? 1.0f : 1.0f / n;
    quatSet(f * q->w, -(f * q->x), -(f * q->y), -(f * q->z), out);
}

// Normalises first, so any nonzero q gives the inverse of its direction and a zero q gives the
// identity.
void quatUnitInverse(const Quaternion* q, Quaternion* out) {
    Quaternion n;
    quatNormalize(q, &n);
    quatSet(n.w, -n.x, -n.y, -n.z, out);
}

void quatExp(const Quaternion* q, Quaternion* out) {
    float theta = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    // sin(theta) / theta tends to 1, and that limit is used at theta = 0, so a zero vector part
    // gives the identity.
    float k = (theta > 0.0f) ? std::sin(theta) / theta : 1.0f;
    quatSet(std::cos(theta), k * q->x, k * q->y, k * q->z, out);
}

void quatLog(const Quaternion* q, Quaternion* out) {
    float v = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    // One-argument arc tangent: q and -q have the same logarithm.
    float angle = (q->w == 0.0f) ? kHalfPi : std::atan(v / q->w);
    if (v == 0.0f) {
        quatZero(out);
        return;
    }
    float k = angle / v;
    quatSet(0.0f, k * q->x, k * q->y, k * q->z, out);
}

// r = a^-1 * b is the step from a to b. For unit a and b, c is r.w up to rounding, so this matches
// quatLog of that step. When v is zero, all of r's vector part is zero, so the result is zero.
void quatLogRelative(const Quaternion* a, const Quaternion* b, Quaternion* out) {
    Quaternion inv;
    Quaternion r;
    quatInverse(a, &inv);
    quatMultiply(&inv, b, &r);
    float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    float c = quatCosAngle(a, b);
    float angle = (c == 0.0f) ? kHalfPi : std::atan(v / c);
    float k = (v == 0.0f) ? angle : angle / v;
    quatSet(0.0f, k * r.x, k * r.y, k * r.z, out);
}

void quatSlerpSpins(const Quaternion* a, const Quaternion* b, float spins, float t, Quaternion* out) {
    slerpSpins(a, b, spins, t, false, out);
}

void quatSlerpSpinsShortest(const Quaternion* a, const Quaternion* b, float spins, float t, Quaternion* out) {
    slerpSpins(a, b, spins, t, true, out);
}

namespace {

// The rotation rows of q, products taken from 2x, 2y, 2z.
void rotationRows(const Quaternion* q, float r[3][3]) {
    // Rows of the column-vector rotation of a unit q. Example: (0.7071, 0, 0, 0.7071) gives
    // r[0][1] = -1 and r[1][0] = 1, which takes the x axis to the y axis.
    float x2 = q->x + q->x;
    float y2 = q->y + q->y;
    float z2 = q->z + q->z;
    float xx = q->x * x2;
    float xy = q->x * y2;
    float xz = q->x * z2;
    float yy = q->y * y2;
    float yz = q->y * z2;
    float zz = q->z * z2;
    float wx = q->w * x2;
    float wy = q->w * y2;
    float wz = q->w * z2;
    r[0][0] = 1.0f - (yy + zz);
    r[0][1] = xy - wz;
    r[0][2] = xz + wy;
    r[1][0] = xy + wz;
    r[1][1] = 1.0f - (xx + zz);
    r[1][2] = yz - wx;
    r[2][0] = xz - wy;
    r[2][1] = yz + wx;
    r[2][2] = 1.0f - (xx + yy);
}

}  // namespace

void quatToMatrix34(const Quaternion* q, Matrix34* out) {
    float r[3][3];
    rotationRows(q, r);
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) out->at(row, c) = r[row][c];
        out->at(row, 3) = 0.0f;
    }
}

// Stores the transpose, which is the row-vector form; for a unit q it is also the matrix of the
// inverse rotation.
void quatToMatrix34Transposed(const Quaternion* q, Matrix34* out) {
    float r[3][3];
    rotationRows(q, r);
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) out->at(row, c) = r[c][row];
        out->at(row, 3) = 0.0f;
    }
}

// Reads m as a transposed rotation, so the off-diagonal differences have the opposite sign to
// OrientationQuaternion::fromRotationMatrix, and this undoes quatToMatrix34Transposed. Example:
// that matrix of (0.7071, 0, 0, 0.7071) has m(0, 1) = 1, m(1, 0) = -1 and trace 1. That gives w =
// sqrt(2) / 2 and z = 2 * 0.5 / sqrt(2) = 0.7071.
void quatFromMatrix34Transposed(const Matrix34* m, Quaternion* out) {
    static const int kNext[3] = {1, 2, 0};
    float trace = m->at(0, 0) + m->at(1, 1) + m->at(2, 2);
    Quaternion r;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        r.w = s / 2.0f;
        s = 0.5f / s;
        r.x = (m->at(1, 2) - m->at(2, 1)) * s;
        r.y = (m->at(2, 0) - m->at(0, 2)) * s;
        r.z = (m->at(0, 1) - m->at(1, 0)) * s;
    } else {
        // With trace <= 0 the radicand is at least 1 - trace / 3 >= 1.
        int i = 0;
        // Picks the largest diagonal entry so the square root below is the largest candidate and
        // its reciprocal stays bounded; kNext takes the other two indices cyclically.
        if (m->at(1, 1) > m->at(0, 0)) i = 1;
        if (m->at(2, 2) > m->at(i, i)) i = 2;
        int j = kNext[i];
        int k = kNext[j];
        float v[3];
        float s = std::sqrt(m->at(i, i) - (m->at(k, k) + m->at(j, j)) + 1.0f);
        v[i] = s / 2.0f;
        if (s != 0.0f) s = 0.5f / s;
        r.w = (m->at(j, k) - m->at(k, j)) * s;
        v[j] = (m->at(j, i) + m->at(i, j)) * s;
        v[k] = (m->at(k, i) + m->at(i, k)) * s;
        r.x = v[0];
        r.y = v[1];
        r.z = v[2];
    }
    *out = r;
}

void quatConvertAxes(Quaternion* q) {
    float angle;
    float ax;
    float ay;
    float az;
    // The round trip normalises q. When the axis comes back as zero, only w = cos(angle / 2)
    // survives, so the identity stays the identity.
    quatToAxisAngle(q, &angle, &ax, &ay, &az);
    // Scene files are left-handed with y and z exchanged.
    quatFromAxisAngle(-angle, -ax, az, ay, q);
}
