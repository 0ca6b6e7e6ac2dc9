// Rotation keys: control quaternions from the logarithms of the rotations to the
// neighbouring keys, and the nested-slerp blend between keys.
#include "scene/RotationTrack.h"

#include <cmath>

#include "scene/Track.h"

// Each key record is heap-allocated by addKey and owned by the track, so the destructor deletes
// every one.
RotationTrack::~RotationTrack() {
    for (RotationKey* key : keys) {
        delete key;
    }
}

// The relative rotation is built from the file's axis and angle, then converted to scene axes. The
// caller supplies the accumulated absolute rotation. Keys are appended in call order, and
// evaluate's forward search expects ascending frames.
int RotationTrack::addKey(float angle, float axisX, float axisY, float axisZ, const Quaternion& absolute, int frame,
                          float tension, float continuity, float bias, float easeTo, float easeFrom) {
    RotationKey* key = new RotationKey;
    quatFromAxisAngle(angle, axisX, axisY, axisZ, &key->relative);
    quatConvertAxes(&key->relative);
    key->absolute = absolute;
    key->frame = frame;
    key->tension = tension;
    key->continuity = continuity;
    key->bias = bias;
    key->easeTo = easeTo;
    key->easeFrom = easeFrom;
    keys.push_back(key);
    return 1;
}

// Both counts cap the result: with keyCount 5 and 3 keys present, prepare and evaluate use 3.
int RotationTrack::usableCount() const {
    int present = static_cast<int>(keys.size());
    return keyCount < present ? keyCount : present;
}

namespace {

// to - from without overflow for frames read from damaged files.
float frameSpan(int from, int to) { return static_cast<float>(static_cast<long long>(to) - from); }

// Only the vector parts are combined and w is set to 0. The inputs are pure-quaternion logarithms,
// so the sum stays a logarithm for quatExp.
Quaternion scaledSum(float a, const Quaternion& p, float b, const Quaternion& q) {
    Quaternion r;
    r.w = 0.0f;
    r.x = a * p.x + b * q.x;
    r.y = a * p.y + b * q.y;
    r.z = a * p.z + b * q.z;
    return r;
}

// A neighbour with a negative dot product is flipped to the same hemisphere, so the logarithm
// follows the shorter arc. An end key copies its one existing logarithm to the missing side. A and
// B correct for unequal spacing: with frames 0, 10, 30 and continuity 0, half is 15, so A = 10/15
// ≈ 0.667 and B = 20/15 ≈ 1.333. When |continuity| is 1, both are 1.
void controlPoints(const RotationKey* prev, RotationKey* key, const RotationKey* next) {
    const Quaternion& q = key->absolute;
    Quaternion lp{0.0f, 0.0f, 0.0f, 0.0f};
    Quaternion ln{0.0f, 0.0f, 0.0f, 0.0f};
    if (prev != nullptr) {
        Quaternion p = prev->absolute;
        if (quatDot(&p, &q) < 0.0f) {
            quatUnitInverse(&p, &p);
        }
        quatLogRelative(&p, &q, &lp);
    }
    if (next != nullptr) {
        Quaternion n = next->absolute;
        if (quatDot(&n, &q) < 0.0f) {
            quatUnitInverse(&n, &n);
        }
        quatLogRelative(&q, &n, &ln);
    }
    if (prev == nullptr) {
        lp = ln;
    }
    if (next == nullptr) {
        ln = lp;
    }
    float A = 1.0f;
    float B = 1.0f;
    float c = key->continuity;
    if (prev != nullptr && next != nullptr) {
        float half = frameSpan(prev->frame, next->frame) / 2.0f;
        float mIn = frameSpan(prev->frame, key->frame) / half;
        float mOut = frameSpan(key->frame, next->frame) / half;
        float ac = std::fabs(c);
        A = ac + mIn - ac * mIn;
        B = ac + mOut - ac * mOut;
    }
    float b = key->bias;
    float T = (1.0f - key->tension) / 2.0f;
    float k1 = A * T * (1.0f - c) * (1.0f + b);
    float k2 = A * T * (1.0f + c) * (1.0f - b);
    float k3 = B * T * (1.0f + c) * (1.0f + b);
    float k4 = B * T * (1.0f - c) * (1.0f - b);

    Quaternion e;
    Quaternion v = scaledSum(1.0f - k1, lp, -k2, ln);
    v.x *= 0.5f;
    v.y *= 0.5f;
    v.z *= 0.5f;
    quatExp(&v, &e);
    quatMultiply(&q, &e, &key->controlOut);

    v = scaledSum(k3, lp, k4 - 1.0f, ln);
    v.x *= 0.5f;
    v.y *= 0.5f;
    v.z *= 0.5f;
    quatExp(&v, &e);
    quatMultiply(&q, &e, &key->controlIn);
}

}  // namespace

// Interior keys get both neighbours. The first and last keys are computed afterwards from their
// single neighbour. This needs at least two usable keys.
int RotationTrack::prepare() {
    const int n = usableCount();
    if (keyCount <= 1 || n <= 1) {
        return -1;
    }
    for (int i = 1; i <= n - 2; ++i) {
        controlPoints(keys[i - 1], keys[i], keys[i + 1]);
    }
    controlPoints(nullptr, keys[0], keys[1]);
    controlPoints(keys[n - 2], keys[n - 1], nullptr);
    return 1;
}

// A NaN frame also fails the test and returns -1.
int RotationTrack::evaluate(Quaternion* out, float frame) const {
    if (!(frame >= 0.0f)) {
        return -1;
    }
    const int n = usableCount();
    if (n <= 0) {
        quatIdentity(out);
        return 1;
    }
    if (n == 1) {
        *out = keys[0]->absolute;
        return 1;
    }
    // Past the last key the result holds at that key's rotation.
    if (frame > static_cast<float>(keys[n - 1]->frame)) {
        *out = keys[n - 1]->absolute;
        return 1;
    }
    int i = 0;
    // The search stops at n-2, so b always exists. Example: with keys at 0, 10 and 20 and frame
    // 15, i ends at 1, so the segment is 10 to 20 and s = 0.5.
    while (i < n - 2 && !(static_cast<float>(keys[i + 1]->frame) >= frame)) {
        ++i;
    }
    const RotationKey* a = keys[i];
    const RotationKey* b = keys[i + 1];
    if (frame < static_cast<float>(a->frame)) {
        *out = keys[0]->absolute;
        return 1;
    }
    float s = (frame - static_cast<float>(a->frame)) / frameSpan(a->frame, b->frame);
    s = easeParameter(s, a->easeFrom, b->easeTo);
    Quaternion r1;
    Quaternion r2;
    quatSlerpSpins(&a->absolute, &b->absolute, 0.0f, s, &r1);
    quatSlerpSpins(&a->controlOut, &b->controlIn, 0.0f, s, &r2);
    // The outer weight 2s(1-s) is 0 at both keys and 0.5 mid-segment. The key rotations are
    // therefore hit exactly, and the control quaternions bend only the interior.
    quatSlerpSpins(&r1, &r2, 0.0f, 2.0f * s * (1.0f - s), out);
    return 1;
}
