// Quaternion: the rotation record of the keyframe tracks, the scene-file reader and
// the scene nodes, with the quat* free functions. Components are w, x, y, z (w is
// the scalar part). quatMultiply(a, b) is the Hamilton product a*b, which applies b
// first; a unit (cos(t/2), sin(t/2) n) is the right-handed rotation by t about n
// acting on column vectors. Angles are in radians.
#pragma once

#include "math/Matrix34.h"

struct Quaternion {
    float w;
    float x;
    float y;
    float z;
};

// Unless a comment says otherwise, each result is built in a temporary first, so
// the output may be the same record as an input.
void quatFromAxisAngle(float angle, float x, float y, float z, Quaternion* out);  // axis not normalised
void quatToAxisAngle(const Quaternion* q, float* angle, float* x, float* y, float* z);
void quatSet(float w, float x, float y, float z, Quaternion* out);
Quaternion* quatIdentity(Quaternion* out);
Quaternion* quatZero(Quaternion* out);
void quatCopy(const Quaternion* src, Quaternion* dst);
void quatPrint(const Quaternion* q);
void quatAdd(const Quaternion* a, const Quaternion* b, Quaternion* out);
void quatSubtract(const Quaternion* a, const Quaternion* b, Quaternion* out);
void quatMultiply(const Quaternion* a, const Quaternion* b, Quaternion* out);
// a * conj(b) / (b.b); a zero b gives the zero quaternion.
void quatDivide(const Quaternion* a, const Quaternion* b, Quaternion* out);
void quatSquare(const Quaternion* q, Quaternion* out);
void quatHalfAngle(const Quaternion* q, Quaternion* out);
float quatLength(const Quaternion* q);
float quatDot(const Quaternion* a, const Quaternion* b);
// Normalised dot; 0 when either quaternion has zero length.
float quatCosAngle(const Quaternion* a, const Quaternion* b);
void quatScale(const Quaternion* q, float s, Quaternion* out);
// q scaled to the given length; the identity when q has zero length.
void quatSetLength(const Quaternion* q, float length, Quaternion* out);
int quatEqual(const Quaternion* a, const Quaternion* b);  // exact compare: 1 or 0
// q / |q|; a zero quaternion gives the identity.
void quatNormalize(const Quaternion* q, Quaternion* out);
// conj(q) / (q.q), no division when q.q is exactly 1; a zero q gives zero.
void quatInverse(const Quaternion* q, Quaternion* out);
void quatUnitInverse(const Quaternion* q, Quaternion* out);
void quatExp(const Quaternion* q, Quaternion* out);  // scalar part of q ignored
void quatLog(const Quaternion* q, Quaternion* out);
void quatLogRelative(const Quaternion* a, const Quaternion* b, Quaternion* out);
// Spherical blend with extra half-turns of the quaternion (full turns of the
// rotation) and no shortest-path choice.
void quatSlerpSpins(const Quaternion* a, const Quaternion* b, float spins, float t, Quaternion* out);
void quatSlerpSpinsShortest(const Quaternion* a, const Quaternion* b, float spins, float t, Quaternion* out);
// Rotation matrix with zero translation (all twelve floats written).
void quatToMatrix34(const Quaternion* q, Matrix34* out);
void quatToMatrix34Transposed(const Quaternion* q, Matrix34* out);
void quatFromMatrix34Transposed(const Matrix34* m, Quaternion* out);
// A rotation read from a scene file turned into the rendering axes, in place.
void quatConvertAxes(Quaternion* q);
