// Vector3: the three-float value type of the scene engine, the tracks, the cameras,
// the particle systems and the effects. Plain value semantics, no heap storage;
// every operation is single precision in the order written.
#pragma once

struct Vector3 {
    float x;
    float y;
    float z;

    Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3(const Vector3& other) = default;
    Vector3& operator=(const Vector3& other) = default;

    // Copies the three floats; returns this.
    Vector3& assign(const Vector3& v) {
        x = v.x;
        y = v.y;
        z = v.z;
        return *this;
    }
    Vector3 add(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 subtract(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 scaled(float s) const { return Vector3(x * s, y * s, z * s); }
    // Divides in place and returns this; no zero check (s == 0 gives inf or NaN).
    Vector3& divideBy(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

inline Vector3 vector3Scale(float s, const Vector3& v) { return Vector3(s * v.x, s * v.y, s * v.z); }

// a.x*b[0] + a.y*b[1] + a.z*b[2], summed left to right.
inline float vector3Dot(const Vector3& a, const float* b) { return a.x * b[0] + a.y * b[1] + a.z * b[2]; }

inline Vector3 vector3Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
