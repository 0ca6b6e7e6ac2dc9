// OrientationQuaternion: the class form of the rotation quaternion, with member
// operators, slerp, slerp with extra spins, squad and conversions through Matrix3.
// Same conventions as Quaternion: components w, x, y, z, Hamilton product, and
// (cos(t/2), sin(t/2) n) the right-handed rotation by t about n on column vectors.
#pragma once

#include "math/Matrix3.h"
#include "math/Vector3.h"

class OrientationQuaternion {
public:
    constexpr OrientationQuaternion(float w_ = 1.0f, float x_ = 0.0f, float y_ = 0.0f, float z_ = 0.0f)
        : w(w_), x(x_), y(y_), z(z_) {}
    OrientationQuaternion(const OrientationQuaternion& other) = default;
    OrientationQuaternion& operator=(const OrientationQuaternion& other) = default;

    OrientationQuaternion operator+(const OrientationQuaternion& q) const;
    OrientationQuaternion operator-(const OrientationQuaternion& q) const;
    OrientationQuaternion operator-() const;
    OrientationQuaternion operator*(const OrientationQuaternion& q) const;  // this * q
    OrientationQuaternion operator*(float s) const;

    float dot(const OrientationQuaternion& q) const;
    float norm() const;  // the squared length
    // conj / norm; ZERO for a zero quaternion.
    OrientationQuaternion inverse() const;
    OrientationQuaternion unitInverse() const;  // conjugate, not normalised
    OrientationQuaternion exp() const;          // input w ignored
    OrientationQuaternion log() const;

    void fromAngleAxis(const float& angle, const Vector3& axis);
    void toAngleAxis(float& angle, Vector3& axis) const;
    void fromRotationMatrix(const Matrix3& M);
    void toRotationMatrix(Matrix3& M) const;
    void fromAxes(const Vector3 axes[3]);  // axes are the columns of a rotation
    void toAxes(Vector3 axes[3]) const;

    // No shortest-path choice: a negative p.q takes the long way.
    static OrientationQuaternion slerp(float t, const OrientationQuaternion& p, const OrientationQuaternion& q);
    static OrientationQuaternion slerpExtraSpins(float t, const OrientationQuaternion& p,
                                                 const OrientationQuaternion& q, int spins);
    // Squad control points for the key q1 between q0 and q2 (unit quaternions).
    static void intermediate(const OrientationQuaternion& q0, const OrientationQuaternion& q1,
                             const OrientationQuaternion& q2, OrientationQuaternion& a, OrientationQuaternion& b);
    static OrientationQuaternion squad(float t, const OrientationQuaternion& p, const OrientationQuaternion& a,
                                       const OrientationQuaternion& b, const OrientationQuaternion& q);

    static const OrientationQuaternion ZERO;
    static const OrientationQuaternion IDENTITY;

    float w;
    float x;
    float y;
    float z;
};

OrientationQuaternion scaleOrientationQuaternion(float s, const OrientationQuaternion& q);
inline OrientationQuaternion operator*(float s, const OrientationQuaternion& q) {
    return scaleOrientationQuaternion(s, q);
}
