// Keyframe tracks of single floats and 3-vectors: TCB (Kochanek-Bartels) keys with
// ease parameters, tangents computed once by prepare, Hermite evaluation per frame.
// Times are scene frames (30 per second); a track knows nothing of seconds.
#pragma once

#include <cstddef>
#include <vector>

#include "math/Vector3.h"

class Key {
public:
    explicit Key(float time_) : time(time_) {}
    virtual ~Key() = default;

    float time;  // frames
};

class TcbKey : public Key {
public:
    TcbKey(float time_, float tension_, float continuity_, float bias_, float easeTo_, float easeFrom_)
        : Key(time_), tension(tension_), continuity(continuity_), bias(bias_), easeTo(easeTo_), easeFrom(easeFrom_) {}
    ~TcbKey() override = default;

    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeTo = 0.0f;    // slows the arrival at this key
    float easeFrom = 0.0f;  // slows the departure from this key
};

class FloatKey : public TcbKey {
public:
    FloatKey(float time_, float value_, float tension_, float continuity_, float bias_, float easeTo_, float easeFrom_)
        : TcbKey(time_, tension_, continuity_, bias_, easeTo_, easeFrom_), sample(value_), value(value_) {}
    ~FloatKey() override = default;

    float sample;              // the constructor's value; not used by the track
    float outTangent = 0.0f;   // set by Track::prepare
    float inTangent = 0.0f;    // set by Track::prepare
    float value;
};

class VectorKey : public TcbKey {
public:
    VectorKey(float time_, float x, float y, float z, float tension_, float continuity_, float bias_, float easeTo_,
              float easeFrom_)
        : TcbKey(time_, tension_, continuity_, bias_, easeTo_, easeFrom_), sample(x, y, z), value(x, y, z) {}
    ~VectorKey() override = default;

    Vector3 sample;  // target of VectorTrack::evaluateInto
    Vector3 outTangent;
    Vector3 inTangent;
    Vector3 value;
};

// A key with no data of its own; nothing constructs it.
class PlainKey : public Key {
public:
    explicit PlainKey(float time_) : Key(time_) {}
    ~PlainKey() override = default;
};

// Track end modes: 100 repeats a float track with the period of its last key's
// time; 101 holds the last value. Vector tracks always hold their last value.
constexpr int kTrackEndRepeat = 100;
constexpr int kTrackEndHold = 101;

// Owns its keys (added with new, in strictly increasing time; not verified).
class Track {
public:
    Track() = default;
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;
    virtual ~Track();

    // Tangents of every key: 0 without keys, 10 with one key (nothing computed),
    // else 1. Runs once, after the last key and before the first evaluation.
    virtual int prepare() = 0;
    virtual int evaluateInto(VectorKey* target, float frame) = 0;

    std::vector<Key*> keys;
    int endMode = kTrackEndRepeat;
};

class VectorTrack : public Track {
public:
    VectorTrack() = default;
    ~VectorTrack() override = default;

    int prepare() override;
    // Writes the value at frame into target->sample; 0 for a negative frame or no
    // keys, else 1 (target left untouched before the first or after the last key).
    int evaluateInto(VectorKey* target, float frame) override;

    // 1 with a value in *out; 0 for a frame that is not >= 0 (out untouched) or
    // for an empty track (out = 0, 0, 0).
    int evaluate(Vector3* out, float frame) const;

    void addKey(VectorKey* key) { keys.push_back(key); }
    VectorKey* key(int i) const { return static_cast<VectorKey*>(keys[static_cast<size_t>(i)]); }
};

class FloatTrack : public Track {
public:
    FloatTrack() = default;
    ~FloatTrack() override = default;

    int prepare() override;
    int evaluateInto(VectorKey* target, float frame) override;  // returns 1, does nothing

    // 1 with a value in *out; 0 (and *out = 0) for a frame that is not >= 0 or an
    // empty track.
    int evaluate(float* out, float frame) const;

    void addKey(FloatKey* key) { keys.push_back(key); }
    FloatKey* key(int i) const { return static_cast<FloatKey*>(keys[static_cast<size_t>(i)]); }
};

// Eased segment parameter; easeFrom of the segment's first key, easeTo of its second.
float easeParameter(float s, float easeFrom, float easeTo);

// Index of the segment holding frame: one less than the first key with a greater
// time, or the last index; 0 without keys.
int trackSegment(const std::vector<Key*>& keys, float frame);
