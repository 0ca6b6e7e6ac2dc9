// Keyframe orientations: quaternion keys with TCB parameters, two inner control
// quaternions per key, and a squad-style blend of nested slerps at an eased
// segment parameter.
#pragma once

#include <vector>

#include "math/Quaternion.h"

struct RotationKey {
    int frame = 0;
    Quaternion controlOut{1.0f, 0.0f, 0.0f, 0.0f};  // used when a segment starts here
    Quaternion controlIn{1.0f, 0.0f, 0.0f, 0.0f};   // used when a segment ends here
    Quaternion relative{1.0f, 0.0f, 0.0f, 0.0f};    // the key's own rotation, scene axes
    Quaternion absolute{1.0f, 0.0f, 0.0f, 0.0f};    // accumulated rotation at this key
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeTo = 0.0f;
    float easeFrom = 0.0f;
};

class RotationTrack {
public:
    explicit RotationTrack(int keyCount_) : keyCount(keyCount_) {}
    RotationTrack(const RotationTrack&) = delete;
    RotationTrack& operator=(const RotationTrack&) = delete;
    virtual ~RotationTrack();

    // angle in radians about the axis as read from the file; returns 1.
    int addKey(float angle, float axisX, float axisY, float axisZ, const Quaternion& absolute, int frame,
               float tension, float continuity, float bias, float easeTo, float easeFrom);
    // -1 when keyCount <= 1 (nothing computed), else 1.
    int prepare();
    // -1 for a frame that is not >= 0 (out untouched), else 1.
    int evaluate(Quaternion* out, float frame) const;

    // The number of keys that prepare and evaluate use; the creator adds exactly
    // this many, except the scene root's track (0, with one identity key).
    int keyCount;
    std::vector<RotationKey*> keys;

private:
    // keyCount limited to the records actually present, so a short track never
    // reads past its array.
    int usableCount() const;
};
