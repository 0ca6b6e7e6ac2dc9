// TCB tangents and Hermite evaluation of float and vector tracks, single
// precision throughout. A vector key is handled one component at a time: every
// formula is linear per component, so the result equals the vector form.
#include "scene/Track.h"

#include <cmath>

// Each key belongs to this track alone, so deleting the track deletes every key.
Track::~Track() {
    for (Key* key : keys) {
        delete key;
    }
}

// Piecewise: a quadratic speed-up over [0, a), linear up to 1 - b, then a quadratic slow-down; k
// makes the pieces meet and end at 1, and ease sums above 1 are scaled down to 1. Example a = b =
// 0.5: k = 1, s = 0.25 gives 0.125 and s = 0.75 gives 0.875.
float easeParameter(float s, float easeFrom, float easeTo) {
    float a = easeFrom;
    float b = easeTo;
    float sum = a + b;
    if (sum == 0.0f) {
        return s;
    }
    if (sum > 1.0f) {
        a = a / sum;
        b = b / sum;
    }
    float k = 1.0f / (2.0f - a - b);
    if (s < a) {
        return k * s * s / a;
    }
    if (s < 1.0f - b) {
        return k * (2.0f * s - a);
    }
    if (b == 0.0f) {
        return 1.0f;  // s at the very end of the segment: the limit of the ease-out
    }
    return 1.0f - k * (1.0f - s) * (1.0f - s) / b;
}

// Linear scan. With keys at 0, 10 and 20, frame 15 gives 1, frame 10 gives 1 (a key's own time
// opens its segment), frame 25 gives 2 and frame -1 gives -1, so callers test frames before the
// first key separately.
int trackSegment(const std::vector<Key*>& keys, float frame) {
    if (keys.empty()) {
        return 0;
    }
    const int n = static_cast<int>(keys.size());
    for (int i = 0; i < n; ++i) {
        if (keys[static_cast<size_t>(i)]->time > frame) {
            return i - 1;
        }
    }
    return n - 1;
}

namespace {

// Accessors of one component of a key's value and tangents.
struct FloatComponent {
    static float& value(FloatKey* k, int) { return k->value; }
    static float& out(FloatKey* k, int) { return k->outTangent; }
    static float& in(FloatKey* k, int) { return k->inTangent; }
};

float& componentOf(Vector3& v, int c) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); }

struct VectorComponent {
    static float& value(VectorKey* k, int c) { return componentOf(k->value, c); }
    static float& out(VectorKey* k, int c) { return componentOf(k->outTangent, c); }
    static float& in(VectorKey* k, int c) { return componentOf(k->inTangent, c); }
};

// Each component is done on its own. At the ends only the first key's out tangent and the last
// key's in tangent are set, and those are the only end tangents hermite reads.
template <typename KeyType, typename Access>
int prepareTangents(const std::vector<Key*>& keys, int components) {
    const int n = static_cast<int>(keys.size());
    if (n == 0) {
        return 0;
    }
    if (n == 1) {
        return 10;
    }
    auto key = [&](int i) { return static_cast<KeyType*>(keys[static_cast<size_t>(i)]); };
    for (int c = 0; c < components; ++c) {
        // With two keys each tangent is the difference scaled by 1 - tension. Values 0 and 10 with
        // tension 0 give tangents 10 and 10, and hermite then yields 10 s, a straight line.
        if (n == 2) {
            KeyType* k0 = key(0);
            KeyType* k1 = key(1);
            float d = Access::value(k1, c) - Access::value(k0, c);
            Access::out(k0, c) = (1.0f - k0->tension) * d;
            Access::in(k0, c) = 0.0f;
            Access::in(k1, c) = (1.0f - k1->tension) * d;
            Access::out(k1, c) = 0.0f;
            continue;
        }
        for (int i = 1; i <= n - 2; ++i) {
            KeyType* kp = key(i - 1);
            KeyType* k = key(i);
            KeyType* kn = key(i + 1);
            float t = k->tension;
            float cont = k->continuity;
            float b = k->bias;
            // T halves the tension factor, and mIn and mOut compare each neighbouring gap to the
            // mean gap; with continuity 0, A = mIn and B = mOut. Evenly spaced keys with zero
            // tension, continuity and bias give in = out = (d1 + d2) / 2, so values 0, 10, 30 give
            // 15.
            float T = (1.0f - t) / 2.0f;
            float half = (kn->time - kp->time) / 2.0f;
            float mIn = (k->time - kp->time) / half;
            float mOut = (kn->time - k->time) / half;
            float ac = std::fabs(cont);
            float A = ac + mIn - ac * mIn;
            float B = ac + mOut - ac * mOut;
            float d1 = Access::value(k, c) - Access::value(kp, c);
            float d2 = Access::value(kn, c) - Access::value(k, c);
            float k1 = A * T * (1.0f - cont) * (1.0f + b);
            float k2 = A * T * (1.0f + cont) * (1.0f - b);
            float k3 = B * T * (1.0f + cont) * (1.0f + b);
            float k4 = B * T * (1.0f - cont) * (1.0f - b);
            Access::in(k, c) = k1 * d1 + k2 * d2;
            Access::out(k, c) = k3 * d1 + k4 * d2;
        }
        {
            // The first key's out tangent comes from the first three keys. Values 0, 10, 30 at
            // times 0, 1, 2 with tension 0 make the time term 0.25 - 0.25 = 0, so out = 15 - 1.5 x
            // 5 = 7.5.
            KeyType* k0 = key(0);
            KeyType* k1 = key(1);
            KeyType* k2 = key(2);
            float v0 = Access::value(k0, c);
            float d = Access::value(k2, c) - v0;
            Access::out(k0, c) =
                (1.0f - k0->tension) *
                (d / 2.0f + d * (0.25f - (k1->time - k0->time) / (2.0f * (k2->time - k0->time))) +
                 1.5f * ((Access::value(k1, c) - v0) - d / 2.0f));
        }
        {
            // This mirrors the first key's case; the same example gives the last key an in tangent
            // of 15 + 1.5 x 5 = 22.5.
            KeyType* kl = key(n - 1);
            KeyType* km = key(n - 2);
            KeyType* kmm = key(n - 3);
            float vl = Access::value(kl, c);
            float d = vl - Access::value(kmm, c);
            Access::in(kl, c) =
                (1.0f - kl->tension) *
                (d / 2.0f + d * (0.25f - (kl->time - km->time) / (2.0f * (kl->time - kmm->time))) +
                 1.5f * ((vl - Access::value(km, c)) - d / 2.0f));
        }
    }
    return 1;
}

// Hermite blend of segment i at frame (the caller has checked i < n - 1).
template <typename KeyType, typename Access>
float hermite(const std::vector<Key*>& keys, int i, float frame, int c) {
    KeyType* a = static_cast<KeyType*>(keys[static_cast<size_t>(i)]);
    KeyType* b = static_cast<KeyType*>(keys[static_cast<size_t>(i + 1)]);
    // s runs from 0 at key a to 1 at key b, and it needs b's time to be strictly above a's.
    float s = (frame - a->time) / (b->time - a->time);
    s = easeParameter(s, a->easeFrom, b->easeTo);
    float s2 = s * s;
    float s3 = s2 * s;
    // Cubic Hermite basis: at s = 0 only h1 is nonzero and at s = 1 only h2; at s = 0.5 the
    // weights are 0.5, 0.5, 0.125 and -0.125.
    float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h2 = 3.0f * s2 - 2.0f * s3;
    float h3 = s3 - 2.0f * s2 + s;
    float h4 = s3 - s2;
    return h1 * Access::value(a, c) + h2 * Access::value(b, c) + h3 * Access::out(a, c) + h4 * Access::in(b, c);
}

}  // namespace

int FloatTrack::prepare() { return prepareTangents<FloatKey, FloatComponent>(keys, 1); }

int FloatTrack::evaluateInto(VectorKey*, float) { return 1; }

int FloatTrack::evaluate(float* out, float frame) const {
    if (!(frame >= 0.0f) || keys.empty()) {
        *out = 0.0f;
        return 0;
    }
    const int n = static_cast<int>(keys.size());
    float lastTime = keys.back()->time;
    // Repeat mode wraps, in double, with the last key's time as the period. With the last key at
    // 60, frame 75 becomes 15, which may fall before the first key and then gives the first key's
    // value.
    if (frame > lastTime && endMode == kTrackEndRepeat) {
        frame = static_cast<float>(std::fmod(static_cast<double>(frame), static_cast<double>(lastTime)));
    }
    if (frame < keys.front()->time) {
        *out = key(0)->value;
        return 1;
    }
    int i = trackSegment(keys, frame);
    // Reached in hold mode past the last key, or exactly at the last key's time.
    if (i >= n - 1) {
        *out = key(n - 1)->value;
        return 1;
    }
    *out = hermite<FloatKey, FloatComponent>(keys, i, frame, 0);
    return 1;
}

int VectorTrack::prepare() { return prepareTangents<VectorKey, VectorComponent>(keys, 3); }

// Ignores endMode: past the last key the last value holds.
int VectorTrack::evaluate(Vector3* out, float frame) const {
    if (!(frame >= 0.0f)) {
        return 0;
    }
    if (keys.empty()) {
        *out = Vector3(0.0f, 0.0f, 0.0f);
        return 0;
    }
    const int n = static_cast<int>(keys.size());
    if (frame > keys.back()->time) {
        *out = key(n - 1)->value;
        return 1;
    }
    if (frame < keys.front()->time) {
        *out = key(0)->value;
        return 1;
    }
    int i = trackSegment(keys, frame);
    if (i >= n - 1) {
        *out = key(n - 1)->value;
        return 1;
    }
    Vector3 r;
    r.x = hermite<VectorKey, VectorComponent>(keys, i, frame, 0);
    r.y = hermite<VectorKey, VectorComponent>(keys, i, frame, 1);
    r.z = hermite<VectorKey, VectorComponent>(keys, i, frame, 2);
    *out = r;
    return 1;
}

int VectorTrack::evaluateInto(VectorKey* target, float frame) {
    if (!(frame >= 0.0f)) {
        return 0;
    }
    if (keys.empty()) {
        target->sample = Vector3(0.0f, 0.0f, 0.0f);
        return 0;
    }
    const int n = static_cast<int>(keys.size());
    int i = trackSegment(keys, frame);
    // Before the first key i is -1, and after the last key it is n - 1; neither case wraps or
    // holds, so target keeps its previous sample.
    if (i >= n - 1 || frame < keys.front()->time) {
        return 1;
    }
    Vector3 r;
    r.x = hermite<VectorKey, VectorComponent>(keys, i, frame, 0);
    r.y = hermite<VectorKey, VectorComponent>(keys, i, frame, 1);
    r.z = hermite<VectorKey, VectorComponent>(keys, i, frame, 2);
    target->sample = r;
    return 1;
}
