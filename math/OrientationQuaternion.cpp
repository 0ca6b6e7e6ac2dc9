// OrientationQuaternion operations. Single precision; the tolerance 0.001 guards
// the divisions by sin of small angles.
#include "math/OrientationQuaternion.h"

#include <cmath>
#include <type_traits>

namespace {

constexpr float kEpsilon = 0.001f;
constexpr float kPi = 3.1415927f;

// acos of a dot product or scalar part that rounding may push outside [-1, 1].
float clampedAcos(float c) {
    // Needed because the dot of two unit quaternions can come out as 1.0000001 after rounding, and
    // std::acos gives NaN there.
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    return std::acos(c);
}

}  // namespace

// Constant initialisation, as for Matrix3's constants: set before any dynamic
// initialisation runs, whatever the link order; neither needs destroying.
const OrientationQuaternion OrientationQuaternion::ZERO(0.0f, 0.0f, 0.0f, 0.0f);
const OrientationQuaternion OrientationQuaternion::IDENTITY(1.0f, 0.0f, 0.0f, 0.0f);
// This is evaluated at compile time, so the build fails unless the constructor is constexpr, which
// the constant initialisation above depends on.
static_assert(OrientationQuaternion(1.0f, 0.0f, 0.0f, 0.0f).w == 1.0f,
              "OrientationQuaternion's constants need a constexpr constructor");
static_assert(std::is_trivially_destructible<OrientationQuaternion>::value,
              "OrientationQuaternion's constants need no destruction");

OrientationQuaternion OrientationQuaternion::operator+(const OrientationQuaternion& q) const {
    return OrientationQuaternion(w + q.w, x + q.x, y + q.y, z + q.z);
}

OrientationQuaternion OrientationQuaternion::operator-(const OrientationQuaternion& q) const {
    return OrientationQuaternion(w - q.w, x - q.x, y - q.y, z - q.z);
}

OrientationQuaternion OrientationQuaternion::operator-() const { return OrientationQuaternion(-w, -x, -y, -z); }

// Hamilton product this * q, so on a vector q acts first. Example: i * j gives (0, 0, 0, 1) = k,
// while j * i gives -k.
OrientationQuaternion OrientationQuaternion::operator*(const OrientationQuaternion& q) const {
    return OrientationQuaternion(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                                 w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x);
}

OrientationQuaternion OrientationQuaternion::operator*(float s) const {
    return OrientationQuaternion(s * w, s * x, s * y, s * z);
}

OrientationQuaternion scaleOrientationQuaternion(float s, const OrientationQuaternion& q) {
    return OrientationQuaternion(s * q.w, s * q.x, s * q.y, s * q.z);
}

float OrientationQuaternion::dot(const OrientationQuaternion& q) const {
    return w * q.w + x * q.x + y * q.y + z * q.z;
}

float OrientationQuaternion::norm() const { return w * w + x * x + y * y + z * z; }

// Uses the squared length, so no square root is taken. Example: (2, 0, 0, 0) has norm 4 and
// inverse (0.5, 0, 0, 0). A zero quaternion gets ZERO instead of a division by zero.
OrientationQuaternion OrientationQuaternion::inverse() const {
    float n = norm();
    if (n > 0.0f) {
        float inv = 1.0f / n;
        return OrientationQuaternion(w * inv, -x * inv, -y * inv, -z * inv);
    }
    return ZERO;
}

// Equals inverse() only for unit quaternions, so intermediate's keys must be unit.
OrientationQuaternion OrientationQuaternion::unitInverse() const { return OrientationQuaternion(w, -x, -y, -z); }

// Reads the vector part as an angle times a unit axis and returns (cos angle, sin angle * axis).
// Example: (0, 0, 0, pi/2) gives about (0, 0, 0, 1). Below kEpsilon, sin(a) / a is close to 1, so
// the vector part is kept unscaled.
OrientationQuaternion OrientationQuaternion::exp() const {
    float angle = std::sqrt(x * x + y * y + z * z);
    float s = std::sin(angle);
    OrientationQuaternion r(std::cos(angle), x, y, z);
    if (std::fabs(s) >= kEpsilon) {
        r.x = x * s / angle;
        r.y = y * s / angle;
        r.z = z * s / angle;
    }
    return r;
}

// Undoes exp for unit input: (cos a, sin a * n) goes back to (0, a * n). When |w| >= 1 (the
// identity, or rounding past 1), acos is skipped and the vector part is returned as it is.
OrientationQuaternion OrientationQuaternion::log() const {
    OrientationQuaternion r(0.0f, x, y, z);
    if (std::fabs(w) < 1.0f) {
        float angle = std::acos(w);
        float s = std::sin(angle);
        if (std::fabs(s) >= kEpsilon) {
            r.x = x * angle / s;
            r.y = y * angle / s;
            r.z = z * angle / s;
        }
    }
    return r;
}

// The axis is used as given, so only a unit axis yields a unit quaternion. Example: pi/2 about (0,
// 0, 1) gives w = z = cos(pi/4), about 0.7071.
void OrientationQuaternion::fromAngleAxis(const float& angle, const Vector3& axis) {
    float half = 0.5f * angle;
    float s = std::sin(half);
    w = std::cos(half);
    x = s * axis.x;
    y = s * axis.y;
    z = s * axis.z;
}

void OrientationQuaternion::toAngleAxis(float& angle, Vector3& axis) const {
    float s = x * x + y * y + z * z;
    if (s > 0.0f) {
        // Divides by the vector part's own length rather than by sin(angle / 2), so a quaternion
        // that is not unit still gives a unit axis.
        angle = 2.0f * clampedAcos(w);
        float length = std::sqrt(s);
        axis = Vector3(x / length, y / length, z / length);
    } else {
        // A zero vector part means no rotation, so the angle is 0 and (1, 0, 0) is used as the
        // axis.
        angle = 0.0f;
        axis = Vector3(1.0f, 0.0f, 0.0f);
    }
}

void OrientationQuaternion::fromRotationMatrix(const Matrix3& M) {
    static const int kNext[3] = {1, 2, 0};
    // With a positive trace, w is large: trace = 4w^2 - 1, so w = sqrt(trace + 1) / 2, and the
    // other components are off-diagonal differences divided by 4w. Example: the identity has trace
    // 3, which gives w = 1 and a zero vector part.
    float trace = M.m[0][0] + M.m[1][1] + M.m[2][2];
    if (trace > 0.0f) {
        float r = std::sqrt(trace + 1.0f);
        w = r / 2.0f;
        r = 0.5f / r;
        x = (M.m[2][1] - M.m[1][2]) * r;
        y = (M.m[0][2] - M.m[2][0]) * r;
        z = (M.m[1][0] - M.m[0][1]) * r;
        return;
    }
    // With trace <= 0 the radicand is at least 1 - trace / 3 >= 1.
    int i = 0;
    // Otherwise the largest diagonal entry chooses which vector component comes from the square
    // root, which keeps the divisor 0.5 / r bounded. kNext gives the other two indices in cyclic
    // order, so i = 2 gives j = 0 and k = 1.
    if (M.m[1][1] > M.m[0][0]) i = 1;
    if (M.m[2][2] > M.m[i][i]) i = 2;
    int j = kNext[i];
    int k = kNext[j];
    float r = std::sqrt(M.m[i][i] - M.m[j][j] - M.m[k][k] + 1.0f);
    float v[3];
    v[i] = r / 2.0f;
    r = 0.5f / r;
    w = (M.m[k][j] - M.m[j][k]) * r;
    v[j] = (M.m[j][i] + M.m[i][j]) * r;
    v[k] = (M.m[k][i] + M.m[i][k]) * r;
    x = v[0];
    y = v[1];
    z = v[2];
}

// Builds the column-vector rotation of a unit quaternion. Example: (0.7071, 0, 0, 0.7071) gives zz
// = 1 and wz = 1, so m[0][1] = -1 and m[1][0] = 1, which takes the x axis to the y axis.
void OrientationQuaternion::toRotationMatrix(Matrix3& M) const {
    float x2 = x + x;
    float y2 = y + y;
    float z2 = z + z;
    float xx = x * x2;
    float xy = x * y2;
    float xz = x * z2;
    float yy = y * y2;
    float yz = y * z2;
    float zz = z * z2;
    float wx = w * x2;
    float wy = w * y2;
    float wz = w * z2;
    M.m[0][0] = 1.0f - (yy + zz);
    M.m[0][1] = xy - wz;
    M.m[0][2] = xz + wy;
    M.m[1][0] = xy + wz;
    M.m[1][1] = 1.0f - (xx + zz);
    M.m[1][2] = yz - wx;
    M.m[2][0] = xz - wy;
    M.m[2][1] = yz + wx;
    M.m[2][2] = 1.0f - (xx + yy);
}

void OrientationQuaternion::fromAxes(const Vector3 axes[3]) {
    Matrix3 M;
    for (int c = 0; c < 3; ++c) {
        M.m[0][c] = axes[c].x;
        M.m[1][c] = axes[c].y;
        M.m[2][c] = axes[c].z;
    }
    fromRotationMatrix(M);
}

void OrientationQuaternion::toAxes(Vector3 axes[3]) const {
    Matrix3 M;
    toRotationMatrix(M);
    for (int c = 0; c < 3; ++c) axes[c] = M.getColumn(c);
}

OrientationQuaternion OrientationQuaternion::slerp(float t, const OrientationQuaternion& p,
                                                   const OrientationQuaternion& q) {
    float angle = clampedAcos(p.dot(q));
    if (std::fabs(angle) < kEpsilon) return p;
    float s = std::sin(angle);
    // The weights sin((1 - t) a) / sin a and sin(t a) / sin a give exactly p at t = 0 and exactly
    // q at t = 1.
    OrientationQuaternion sum = p * std::sin((1.0f - t) * angle) + q * std::sin(t * angle);
    return OrientationQuaternion(sum.w / s, sum.x / s, sum.y / s, sum.z / s);
}

OrientationQuaternion OrientationQuaternion::slerpExtraSpins(float t, const OrientationQuaternion& p,
                                                             const OrientationQuaternion& q, int spins) {
    float angle = clampedAcos(p.dot(q));
    if (std::fabs(angle) < kEpsilon) return p;
    float s = std::sin(angle);
    // Adds pi * spins * t to the blend angle. For whole spins at t = 1, the weights become 0 and
    // (-1)^spins, so the path ends at q or -q (the same rotation) after that many extra turns.
    float phi = kPi * static_cast<float>(spins) * t;
    OrientationQuaternion sum = p * std::sin((1.0f - t) * angle - phi) + q * std::sin(t * angle + phi);
    return OrientationQuaternion(sum.w / s, sum.x / s, sum.y / s, sum.z / s);
}

void OrientationQuaternion::intermediate(const OrientationQuaternion& q0, const OrientationQuaternion& q1,
                                         const OrientationQuaternion& q2, OrientationQuaternion& a,
                                         OrientationQuaternion& b) {
    // p0 and p1 are the steps q0 to q1 and q1 to q2. g is a quarter of the difference of their
    // logarithms, and a and b are q1 moved by exp(g) and exp(-g), mirror images about q1.
    OrientationQuaternion p0 = q0.unitInverse() * q1;
    OrientationQuaternion p1 = q1.unitInverse() * q2;
    OrientationQuaternion g = (p0.log() - p1.log()) * 0.25f;
    a = q1 * g.exp();
    b = q1 * (-g).exp();
}

OrientationQuaternion OrientationQuaternion::squad(float t, const OrientationQuaternion& p,
                                                   const OrientationQuaternion& a, const OrientationQuaternion& b,
                                                   const OrientationQuaternion& q) {
    // blend is 0 at both ends and 0.5 at t = 0.5, so the curve passes exactly through p and q and
    // bends toward the a-b blend only in between.
    float blend = 2.0f * t * (1.0f - t);
    return slerp(blend, slerp(t, p, q), slerp(t, a, b));
}
