// Float, vector and rotation tracks against the TCB and Hermite formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/RotationTrack.h"
#include "scene/Track.h"

namespace {

// Heap-allocates a float key whose tension, continuity, bias and ease shares default to zero; the
// pointer goes straight to addKey and is never deleted in this file.
FloatKey* fk(float t, float v, float tension = 0, float cont = 0, float bias = 0, float easeTo = 0,
             float easeFrom = 0) {
    return new FloatKey(t, v, tension, cont, bias, easeTo, easeFrom);
}

float eval(const FloatTrack& t, float frame, int* result = nullptr) {
    // The sentinel shows whether evaluate wrote the output: a test that reads 0 or a key value
    // back proves it was written.
    float out = -123.0f;
    int r = t.evaluate(&out, frame);
    // The return code is optional, so most checks read only the value.
    if (result) *result = r;
    return out;
}

}  // namespace

TEST(SceneTrack, EaseParameterCases) {
    struct Case {
        // The expected values follow the piecewise ease: a pair of shares summing above 1 is
        // scaled to sum 1, k = 1 / (2 - a - b), then a quadratic rise on [0, a), a line up to 1 -
        // b, and a quadratic settle after it.
        float s, easeFrom, easeTo, expected;
    } cases[] = {
        {0.3f, 0.0f, 0.0f, 0.3f},           // no ease: unchanged
        {0.25f, 0.6f, 0.6f, 0.125f},        // scaled to 0.5/0.5, k = 1: s^2 / a
        {0.75f, 0.6f, 0.6f, 0.875f},        // 1 - (1 - s)^2 / b
        {0.5f, 0.2f, 0.3f, 0.8f / 1.5f},    // middle: k (2s - a), k = 1 / 1.5
        {1.0f, 0.5f, 0.0f, 1.0f},           // end of a segment with no ease-to
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(easeParameter(c.s, c.easeFrom, c.easeTo), c.expected, 1e-6f)
            << "s " << c.s << " from " << c.easeFrom << " to " << c.easeTo;
    }
}

TEST(SceneTrack, PrepareResultsAndTwoKeyTangents) {
    FloatTrack empty;
    // prepare's result: 0 with no keys, 10 with one key, and 1 once there is at least one segment.
    EXPECT_EQ(empty.prepare(), 0);
    FloatTrack one;
    one.addKey(fk(5, 7));
    EXPECT_EQ(one.prepare(), 10);

    FloatTrack two;
    // Tension 0.5 on the first key and 0.25 on the last scale each end tangent by (1 - tension),
    // as the checks below trace.
    two.addKey(fk(0, 0, 0.5f));
    two.addKey(fk(10, 10, 0.25f));
    EXPECT_EQ(two.prepare(), 1);
    EXPECT_FLOAT_EQ(two.key(0)->outTangent, 5.0f);   // (1 - 0.5) * 10
    EXPECT_FLOAT_EQ(two.key(0)->inTangent, 0.0f);
    EXPECT_FLOAT_EQ(two.key(1)->inTangent, 7.5f);    // (1 - 0.25) * 10
    EXPECT_FLOAT_EQ(two.key(1)->outTangent, 0.0f);
    // s = 0.25: h1 0.84375, h2 0.15625, h3 0.140625, h4 -0.046875.
    EXPECT_NEAR(eval(two, 2.5f), 0.15625f * 10 + 0.140625f * 5 - 0.046875f * 7.5f, 1e-5f);
}

TEST(SceneTrack, TwoPlainKeysGiveTangentsEqualToTheDifference) {
    FloatTrack t;
    // With zero tension and two keys, each end tangent equals v1 - v0 = 4.
    t.addKey(fk(0, 2));
    t.addKey(fk(10, 6));
    t.prepare();
    EXPECT_FLOAT_EQ(t.key(0)->outTangent, 4.0f);
    EXPECT_FLOAT_EQ(t.key(1)->inTangent, 4.0f);
    // At s = 0.5 the Hermite value is 0.5 v0 + 0.5 v1 + 0.125 (out0 - in1), and with equal
    // tangents the last term cancels, giving 2 + 2 = 4.
    EXPECT_NEAR(eval(t, 5), 4.0f, 1e-6f);  // the cubic with equal end tangents is the line
}

TEST(SceneTrack, ThreeKeyTangentsFollowTheTcbFormulas) {
    FloatTrack t;
    t.addKey(fk(0, 0));
    t.addKey(fk(10, 10, 0.5f, 0.5f, 0.25f));
    t.addKey(fk(30, 0));
    t.prepare();
    // Inner key: T = 0.25, half = 15, mIn = 2/3, mOut = 4/3, |c| = 0.5.
    const double T = 0.25, mIn = 10.0 / 15, mOut = 20.0 / 15, c = 0.5, b = 0.25;
    // A and B blend |c| with the spacing ratios: A = 0.5 + 2/3 - 1/3 = 5/6 and B = 0.5 + 4/3 - 2/3
    // = 7/6, so the shorter side gets the smaller tangent.
    const double A = c + mIn - c * mIn, B = c + mOut - c * mOut;
    // The k weights multiply the incoming difference v1 - v0 = 10 and the outgoing difference v2 -
    // v1 = -10; continuity takes its sign here, unlike in A and B.
    const double k1 = A * T * (1 - c) * (1 + b), k2 = A * T * (1 + c) * (1 - b);
    const double k3 = B * T * (1 + c) * (1 + b), k4 = B * T * (1 - c) * (1 - b);
    EXPECT_NEAR(t.key(1)->inTangent, k1 * 10 + k2 * -10, 1e-5);
    EXPECT_NEAR(t.key(1)->outTangent, k3 * 10 + k4 * -10, 1e-5);
    // First key: D = 0, so 1.5 (v1 - v0); last key: 1.5 (v2 - v1).
    EXPECT_NEAR(t.key(0)->outTangent, 15.0f, 1e-5f);
    EXPECT_NEAR(t.key(2)->inTangent, -15.0f, 1e-5f);
    // Frame 5, s = 0.5: 0.5 v1 + 0.125 out0 - 0.125 in1.
    EXPECT_NEAR(eval(t, 5), 5.0f + 0.125f * 15.0f - 0.125f * t.key(1)->inTangent, 1e-5f);
}

TEST(SceneTrack, FloatTrackEdgeFrames) {
    FloatTrack t;
    t.addKey(fk(10, 3));
    t.addKey(fk(20, 8));
    t.addKey(fk(60, 1));
    t.prepare();
    int r = -1;
    // A frame exactly on a key returns that key's value and reports 1.
    EXPECT_FLOAT_EQ(eval(t, 20, &r), 8.0f);  // exactly on a key
    EXPECT_EQ(r, 1);
    // Frames from 0 up to the first key hold the first key's value.
    EXPECT_FLOAT_EQ(eval(t, 4), 3.0f);       // before the first key
    // A negative frame is refused: the result is 0 and the output is written as 0, not left at the
    // sentinel.
    EXPECT_FLOAT_EQ(eval(t, -1, &r), 0.0f);  // negative frame
    EXPECT_EQ(r, 0);
    EXPECT_FLOAT_EQ(eval(t, NAN, &r), 0.0f);
    EXPECT_EQ(r, 0);

    FloatTrack none;
    // A track with no keys also reports 0 and writes 0.
    EXPECT_FLOAT_EQ(eval(none, 3, &r), 0.0f);
    EXPECT_EQ(r, 0);

    FloatTrack single;
    single.addKey(fk(40, 9));
    single.prepare();
    // A single key holds its value at every frame, before and after it.
    EXPECT_FLOAT_EQ(eval(single, 0), 9.0f);
    EXPECT_FLOAT_EQ(eval(single, 500), 9.0f);

    FloatTrack atZero;
    atZero.addKey(fk(0, 4));
    atZero.prepare();
    // A last key at time 0 gives a zero-length track, and the value is still the key's at a later
    // frame.
    EXPECT_FLOAT_EQ(eval(atZero, 77), 4.0f);  // last key at time 0
}

TEST(SceneTrack, FloatTrackRepeatsUnlessHeld) {
    FloatTrack repeat;
    repeat.addKey(fk(0, 0));
    repeat.addKey(fk(60, 12, 0.3f));
    repeat.prepare();
    // By default the track repeats: the span is 60 frames, so frame 150 maps to 150 - 2 * 60 = 30.
    EXPECT_FLOAT_EQ(eval(repeat, 150), eval(repeat, 30));
    // This guards against frame 150 being clamped to the last key.
    EXPECT_NE(eval(repeat, 150), 12.0f);

    FloatTrack hold;
    // With hold as the end mode, frames past the last key keep its value instead of wrapping.
    hold.endMode = kTrackEndHold;
    hold.addKey(fk(0, 0));
    hold.addKey(fk(60, 12, 0.3f));
    hold.prepare();
    EXPECT_FLOAT_EQ(eval(hold, 150), 12.0f);
}

TEST(SceneTrack, VectorTrackHoldsItsEndsAndWorksPerComponent) {
    VectorTrack t;
    // Constructor arguments as used in this file: time, x, y, z, then tension, with the remaining
    // shape parameters zero.
    t.addKey(new VectorKey(0, 0, 10, -4, 0, 0, 0, 0, 0));
    t.addKey(new VectorKey(10, 10, 30, 4, 0, 0, 0, 0, 0));
    t.prepare();
    Vector3 v;
    // With zero tension and two keys the tangents are the differences, so each component is a
    // straight line: frame 5 is halfway, giving (5, 20, 0).
    ASSERT_EQ(t.evaluate(&v, 5), 1);
    EXPECT_NEAR(v.x, 5, 1e-5f);
    EXPECT_NEAR(v.y, 20, 1e-5f);
    EXPECT_NEAR(v.z, 0, 1e-5f);
    // Unlike the float track, frame 400 is held at the last key, y = 30.
    ASSERT_EQ(t.evaluate(&v, 400), 1);  // no wrap for vectors
    EXPECT_FLOAT_EQ(v.y, 30);
    v = Vector3(7, 7, 7);
    // A negative frame returns 0 and leaves the output as it was, where the float track writes 0.
    EXPECT_EQ(t.evaluate(&v, -2), 0);
    EXPECT_FLOAT_EQ(v.x, 7);  // untouched
    VectorTrack none;
    // An empty track does write zero to the output.
    EXPECT_EQ(none.evaluate(&v, 1), 0);
    EXPECT_FLOAT_EQ(v.x, 0);

    VectorKey target(0, 1, 1, 1, 0, 0, 0, 0, 0);
    // evaluateInto writes the value into the target key's sample.
    EXPECT_EQ(t.evaluateInto(&target, 5), 1);
    EXPECT_NEAR(target.sample.y, 20, 1e-5f);
    target.sample = Vector3(9, 9, 9);
    // Exactly on the last key it returns 1 but leaves the sample unchanged.
    EXPECT_EQ(t.evaluateInto(&target, 10), 1);  // on the last key: untouched
    EXPECT_FLOAT_EQ(target.sample.x, 9);
}

namespace {

Quaternion axisAngle(float angle, float x, float y, float z) {
    Quaternion q;
    quatFromAxisAngle(angle, x, y, z, &q);
    return q;
}

// Components are compared one by one, so q and -q count as different even though they are the same
// rotation.
void expectQuat(const Quaternion& a, const Quaternion& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.w, b.w, tol);
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(SceneRotationTrack, CountsAndEnds) {
    // The constructor argument sizes the track; here it is 0, and after an addKey evaluate still
    // returns 1 with the identity, while prepare returns -1.
    RotationTrack none(0);
    none.addKey(0.5f, 0, 1, 0, axisAngle(0.5f, 0, 1, 0), 0, 0, 0, 0, 0, 0);
    Quaternion q;
    ASSERT_EQ(none.evaluate(&q, 3), 1);
    expectQuat(q, Quaternion{1, 0, 0, 0});
    EXPECT_EQ(none.prepare(), -1);

    RotationTrack one(1);
    Quaternion a = axisAngle(0.7f, 1, 0, 0);
    one.addKey(0.7f, 1, 0, 0, a, 5, 0, 0, 0, 0, 0);
    // One key: prepare returns -1, yet evaluate gives that key's rotation at any frame.
    EXPECT_EQ(one.prepare(), -1);
    one.evaluate(&q, 0);
    expectQuat(q, a);
    one.evaluate(&q, 100);
    expectQuat(q, a);

    RotationTrack two(2);
    Quaternion b = axisAngle(1.0f, 0, 1, 0);
    two.addKey(0, 1, 0, 0, Quaternion{1, 0, 0, 0}, 10, 0, 0, 0, 0, 0);
    two.addKey(1, 0, 1, 0, b, 20, 0, 0, 0, 0, 0);
    EXPECT_EQ(two.prepare(), 1);
    q = Quaternion{5, 5, 5, 5};
    // A negative frame returns -1 and leaves the output untouched.
    EXPECT_EQ(two.evaluate(&q, -1), -1);
    EXPECT_FLOAT_EQ(q.w, 5);
    two.evaluate(&q, 2);
    expectQuat(q, Quaternion{1, 0, 0, 0});  // before the first key
    two.evaluate(&q, 20);
    expectQuat(q, b);                       // on a key
    two.evaluate(&q, 90);
    expectQuat(q, b);                       // after the last key
    // Two plain keys: the control points sit on the keys, so the curve is the slerp.
    two.evaluate(&q, 15);
    // Frame 15 is s = 0.5 between the identity and a 1.0 turn about y, so a half turn of 0.5 about
    // y is expected.
    expectQuat(q, axisAngle(0.5f, 0, 1, 0));
}

// For evenly spaced keys with no tension, continuity or bias, T = 0.5, A = B = 1 and all four k
// weights are 0.5. Both control points then reduce to q1 exp((lp - ln) / 4).
TEST(SceneRotationTrack, EvenKeysWithoutTcbShareTheirControlPoint) {
    RotationTrack t(3);
    Quaternion q0 = axisAngle(0.2f, 0, 1, 0);
    Quaternion q1 = axisAngle(0.9f, 0, 0, 1);
    Quaternion q2 = axisAngle(1.4f, 1, 0, 0);
    t.addKey(0, 1, 0, 0, q0, 0, 0, 0, 0, 0, 0);
    t.addKey(0, 1, 0, 0, q1, 10, 0, 0, 0, 0, 0);
    t.addKey(0, 1, 0, 0, q2, 20, 0, 0, 0, 0, 0);
    ASSERT_EQ(t.prepare(), 1);
    Quaternion lp, ln, d, e, expected;
    quatLogRelative(&q0, &q1, &lp);
    quatLogRelative(&q1, &q2, &ln);
    quatSet(0, (lp.x - ln.x) / 4, (lp.y - ln.y) / 4, (lp.z - ln.z) / 4, &d);
    quatExp(&d, &e);
    quatMultiply(&q1, &e, &expected);
    expectQuat(t.keys[1]->controlOut, expected);
    expectQuat(t.keys[1]->controlIn, expected);
    Quaternion q;
    t.evaluate(&q, 10);
    // On a key the blended curve gives the key itself, whatever its control points are.
    expectQuat(q, q1);
}

namespace {

// The end-key tangents of the TCB formulas, in double: the first key's out
// tangent from keys 0, 1, 2 and the last key's in tangent from L - 2, L - 1, L.
double firstOutTangent(double tension, const float* t, const float* v) {
    const double d = v[2] - v[0];
    // Example from the first uneven case: t = {0, 4, 20}, v = {2, 10, 5}, tension 0.3. Then d = 3,
    // the spacing term is 0.25 - 4 / 40 = 0.15, and the value is 0.7 (1.5 + 0.45 + 1.5 * 6.5) =
    // 8.19.
    return (1 - tension) * (d / 2 + d * (0.25 - (t[1] - t[0]) / (2.0 * (t[2] - t[0]))) + 1.5 * ((v[1] - v[0]) - d / 2));
}
double lastInTangent(double tension, const float* t, const float* v, int L) {
    // The mirror of the first key's formula, using the last gap. For the same case d = 3, the
    // spacing term is 0.25 - 16 / 40 = -0.15, and the value is 0.8 (1.5 - 0.45 - 9.75) = -6.96.
    const double d = v[L] - v[L - 2];
    return (1 - tension) *
           (d / 2 + d * (0.25 - (t[L] - t[L - 1]) / (2.0 * (t[L] - t[L - 2]))) + 1.5 * ((v[L] - v[L - 1]) - d / 2));
}

// Hermite value of a segment whose tangents are given, at s (no ease).
double hermiteAt(double s, double v0, double v1, double out0, double in1) {
    const double s2 = s * s, s3 = s2 * s;
    // The first two basis weights sum to 1 for every s, so a segment with zero tangents is a pure
    // blend of its end values.
    return (2 * s3 - 3 * s2 + 1) * v0 + (3 * s2 - 2 * s3) * v1 + (s3 - 2 * s2 + s) * out0 + (s3 - s2) * in1;
}

}  // namespace

TEST(SceneTrack, EndKeyTangentsWithUnevenSpacing) {
    // Keys at uneven times and end values that differ, so that the spacing term
    // D (1/4 - (t1 - t0) / (2 (t2 - t0))) does not vanish at either end.
    struct Case {
        // The arrays have four slots, of which only the first n are used.
        float t[4], v[4];
        float tension0, tensionLast;
        int n;
    } cases[] = {
        {{0, 4, 20, 0}, {2, 10, 5, 0}, 0.3f, 0.2f, 3},     // three keys: both ends from keys 0, 1, 2
        {{0, 12, 15, 40}, {-3, 1, 8, 2}, 0.0f, -0.5f, 4},  // four keys: the last from keys 1, 2, 3
        {{5, 6, 30, 31}, {0, 4, -6, 7}, 0.5f, 0.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keys at " + std::to_string(c.t[0]) + ", " + std::to_string(c.t[1]) + ", ...");
        const int n = c.n, L = n - 1;
        FloatTrack f;
        VectorTrack vec;
        for (int i = 0; i < n; ++i) {
            // Only the end keys carry tension, so the spacing and tension terms of the end
            // formulas are tested in isolation.
            const float tension = i == 0 ? c.tension0 : (i == L ? c.tensionLast : 0.0f);
            f.addKey(fk(c.t[i], c.v[i], tension));
            // The vector track carries the values, their negation and a constant.
            vec.addKey(new VectorKey(c.t[i], c.v[i], -c.v[i], 7, tension, 0, 0, 0, 0));
        }
        ASSERT_EQ(f.prepare(), 1);
        ASSERT_EQ(vec.prepare(), 1);
        const double out0 = firstOutTangent(c.tension0, c.t, c.v);
        const double inL = lastInTangent(c.tensionLast, c.t, c.v, L);
        EXPECT_NEAR(f.key(0)->outTangent, out0, 1e-4);
        EXPECT_NEAR(f.key(L)->inTangent, inL, 1e-4);
        EXPECT_NEAR(vec.key(0)->outTangent.x, out0, 1e-4);
        EXPECT_NEAR(vec.key(0)->outTangent.y, -out0, 1e-4);
        // The constant component has zero differences, so its tangent is 0 whatever the spacing.
        EXPECT_NEAR(vec.key(0)->outTangent.z, 0, 1e-5);
        EXPECT_NEAR(vec.key(L)->inTangent.x, inL, 1e-4);
        EXPECT_NEAR(vec.key(L)->inTangent.y, -inL, 1e-4);

        // The first segment's curve at s = 0.3 with the expected start tangent.
        const float frame = c.t[0] + 0.3f * (c.t[1] - c.t[0]);
        // Key 1's in tangent is read from the track, so this check depends only on the expected
        // start tangent.
        const double want = hermiteAt(0.3, c.v[0], c.v[1], out0, f.key(1)->inTangent);
        EXPECT_NEAR(eval(f, frame), want, 1e-3);
        Vector3 v;
        ASSERT_EQ(vec.evaluate(&v, frame), 1);
        // Every step is linear in the values, so the negated component gives the negated curve.
        EXPECT_NEAR(v.y, -want, 1e-3);
        // The last segment's curve at s = 0.6 with the expected end tangent.
        const float late = c.t[L - 1] + 0.6f * (c.t[L] - c.t[L - 1]);
        EXPECT_NEAR(eval(f, late), hermiteAt(0.6, c.v[L - 1], c.v[L], f.key(L - 1)->outTangent, inL), 1e-3);
    }
}

namespace {

// An independent double-precision form of the rotation curve: control points
// from the logarithms to the neighbours, nested slerps at the eased parameter.
struct Q {
    double w, x, y, z;
};

Q mul(const Q& a, const Q& b) {
    // Hamilton product in w, x, y, z order.
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}
double dotQ(const Q& a, const Q& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }
Q conjugateOfUnit(const Q& q) {
    // Divides by the length before negating the vector part, which makes it the inverse only when
    // q is a unit quaternion.
    const double l = std::sqrt(dotQ(q, q));
    return {q.w / l, -q.x / l, -q.y / l, -q.z / l};
}
// log(a^-1 b) with the cosine from the normalised dot of a and b.
Q logRelative(const Q& a, const Q& b) {
    const Q r = mul(conjugateOfUnit(a), b);
    const double v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    const double c = dotQ(a, b) / std::sqrt(dotQ(a, a) * dotQ(b, b));
    // Example: a is the identity and b is a turn θ about y. Then r = (cos θ/2, 0, sin θ/2, 0), the
    // angle is θ/2, and the result is (0, 0, θ/2, 0).
    const double angle = std::atan(v / c);
    // If the vector part is zero, k falls back to the angle, so the result is the zero vector.
    const double k = v == 0 ? angle : angle / v;
    return {0, k * r.x, k * r.y, k * r.z};
}
Q expQ(const Q& v) {
    const double t = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Inverts logRelative's scaling, and a zero vector gives the identity.
    const double k = t > 0 ? std::sin(t) / t : 1;
    return {std::cos(t), k * v.x, k * v.y, k * v.z};
}
Q slerp(const Q& a, const Q& b, double t) {
    const double d = dotQ(a, b);
    double wa = 1 - t, wb = t;
    // When |d| is within 1e-6 of 1, sin θ is near zero, so plain linear weights are used. There is
    // no sign flip toward the shorter arc, so the signs of the inputs shape the path.
    if (1 - std::fabs(d) >= 1e-6) {
        const double th = std::acos(d);
        wa = std::sin(th - t * th) / std::sin(th);
        wb = std::sin(t * th) / std::sin(th);
    }
    return {wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
}
double ease(double s, double a, double b) {
    const double sum = a + b;
    if (sum == 0) return s;
    if (sum > 1) a /= sum, b /= sum;
    // Example: a = 0.2 and b = 0.3 give k = 1 / 1.5, and s = 0.5 lies in the middle piece, so the
    // result is k (1 - 0.2) = 0.8 / 1.5.
    const double k = 1 / (2 - a - b);
    if (s < a) return k * s * s / a;
    if (s < 1 - b) return k * (2 * s - a);
    return 1 - k * (1 - s) * (1 - s) / b;
}

struct RefKey {
    int frame;
    // The key's rotation, while controlOut and controlIn stay empty until referenceControls fills
    // them.
    Q absolute;
    double tension, continuity, bias, easeTo, easeFrom;
    Q controlOut, controlIn;
};

void referenceControls(const RefKey* p, RefKey& k, const RefKey* n) {
    Q lp{0, 0, 0, 0}, ln{0, 0, 0, 0};
    if (p) {
        Q pq = p->absolute;
        if (dotQ(pq, k.absolute) < 0) pq = conjugateOfUnit(pq);
        lp = logRelative(pq, k.absolute);
    }
    if (n) {
        Q nq = n->absolute;
        if (dotQ(nq, k.absolute) < 0) nq = conjugateOfUnit(nq);
        ln = logRelative(k.absolute, nq);
    }
    // An end key copies its one logarithm to the missing side.
    if (!p) lp = ln;
    if (!n) ln = lp;
    double A = 1, B = 1;
    const double c = k.continuity, b = k.bias, ac = std::fabs(c);
    // Spacing only adjusts A and B when both neighbours exist. For key 1 of the mid-segment test,
    // frames 0, 8 and 20 give half = 10, mIn = 0.8 and mOut = 1.2.
    if (p && n) {
        const double half = (n->frame - p->frame) / 2.0;
        const double mIn = (k.frame - p->frame) / half, mOut = (n->frame - k.frame) / half;
        A = ac + mIn - ac * mIn;
        B = ac + mOut - ac * mOut;
    }
    const double T = (1 - k.tension) / 2;
    const double k1 = A * T * (1 - c) * (1 + b), k2 = A * T * (1 + c) * (1 - b);
    const double k3 = B * T * (1 + c) * (1 + b), k4 = B * T * (1 - c) * (1 - b);
    auto half = [](double a, const Q& u, double bb, const Q& v) {
        return Q{0, 0.5 * (a * u.x + bb * v.x), 0.5 * (a * u.y + bb * v.y), 0.5 * (a * u.z + bb * v.z)};
    };
    // For a plain first key, lp = ln and k1 = k2 = 0.5, so the exponent is zero and the control
    // point is the key itself. That is why two plain keys give a plain slerp.
    k.controlOut = mul(k.absolute, expQ(half(1 - k1, lp, -k2, ln)));
    k.controlIn = mul(k.absolute, expQ(half(k3, lp, k4 - 1, ln)));
}

// Takes the first segment whose end frame reaches the given frame, but never moves past the last
// segment.
Q referenceAt(const std::vector<RefKey>& keys, double frame) {
    size_t i = 0;
    while (i + 2 < keys.size() && !(keys[i + 1].frame >= frame)) ++i;
    const RefKey& a = keys[i];
    const RefKey& b = keys[i + 1];
    const double s = ease((frame - a.frame) / (b.frame - a.frame), a.easeFrom, b.easeTo);
    // The outer weight 2s(1 - s) is 0 at both ends of a segment, so the curve passes through the
    // keys and bends toward the control points in between.
    return slerp(slerp(a.absolute, b.absolute, s), slerp(a.controlOut, b.controlIn, s), 2 * s * (1 - s));
}

Q fromAxisAngle(double angle, double x, double y, double z) {
    // The axis is normalised here, so the axes in the test need not be unit length.
    const double l = std::sqrt(x * x + y * y + z * z), s = std::sin(angle / 2) / l;
    return {std::cos(angle / 2), x * s, y * s, z * s};
}

}  // namespace

TEST(SceneRotationTrack, MidSegmentValuesFollowTheControlPointsAndTheBlend) {
    // Uneven keys about changing axes, with tension, continuity, bias and ease,
    // and one key stored with the opposite sign (the same rotation), which the
    // neighbour's control points replace by its conjugate.
    std::vector<RefKey> ref = {
        {0, fromAxisAngle(0.3, 0, 1, 0), 0.0, 0.0, 0.0, 0.0, 0.0, {}, {}},
        {8, fromAxisAngle(1.1, 1, 1, 0), 0.25, -0.4, 0.3, 0.0, 0.5, {}, {}},
        {20, fromAxisAngle(0.6, 0, 0.3, 1), -0.2, 0.5, -0.6, 0.3, 0.0, {}, {}},
        {26, fromAxisAngle(1.9, 1, 0, 0.5), 0.0, 0.0, 0.0, 0.4, 0.0, {}, {}},
        {45, fromAxisAngle(2.4, -1, 0.5, 0.2), 0.5, 0.2, 0.1, 0.0, 0.0, {}, {}},
    };
    // Stores key 3 with the opposite sign, which is the same rotation, so the sign handling in the
    // track is exercised.
    ref[3].absolute = Q{-ref[3].absolute.w, -ref[3].absolute.x, -ref[3].absolute.y, -ref[3].absolute.z};
    RotationTrack track(static_cast<int>(ref.size()));
    for (const RefKey& k : ref) {
        const Quaternion q{static_cast<float>(k.absolute.w), static_cast<float>(k.absolute.x),
                           static_cast<float>(k.absolute.y), static_cast<float>(k.absolute.z)};
        track.addKey(0, 1, 0, 0, q, k.frame, static_cast<float>(k.tension), static_cast<float>(k.continuity),
                     static_cast<float>(k.bias), static_cast<float>(k.easeTo), static_cast<float>(k.easeFrom));
    }
    ASSERT_EQ(track.prepare(), 1);
    // referenceControls reads only the neighbours' frames and rotations, so the inner keys and the
    // two ends can be filled in any order.
    for (size_t i = 1; i + 1 < ref.size(); ++i) referenceControls(&ref[i - 1], ref[i], &ref[i + 1]);
    referenceControls(nullptr, ref.front(), &ref[1]);
    referenceControls(&ref[ref.size() - 2], ref.back(), nullptr);

    for (size_t i = 0; i < ref.size(); ++i) {
        SCOPED_TRACE("key " + std::to_string(i));
        const RotationKey* k = track.keys[i];
        expectQuat(k->controlOut, Quaternion{static_cast<float>(ref[i].controlOut.w),
                                             static_cast<float>(ref[i].controlOut.x),
                                             static_cast<float>(ref[i].controlOut.y),
                                             static_cast<float>(ref[i].controlOut.z)}, 1e-4f);
        expectQuat(k->controlIn, Quaternion{static_cast<float>(ref[i].controlIn.w),
                                            static_cast<float>(ref[i].controlIn.x),
                                            static_cast<float>(ref[i].controlIn.y),
                                            static_cast<float>(ref[i].controlIn.z)}, 1e-4f);
    }
    // The frames fall inside all four segments, including those with tension, bias and ease.
    for (float frame : {1.5f, 4.0f, 6.5f, 11.0f, 14.0f, 18.5f, 21.0f, 24.0f, 30.0f, 37.5f, 44.0f}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Quaternion got;
        ASSERT_EQ(track.evaluate(&got, frame), 1);
        const Q want = referenceAt(ref, frame);
        expectQuat(got, Quaternion{static_cast<float>(want.w), static_cast<float>(want.x),
                                   static_cast<float>(want.y), static_cast<float>(want.z)}, 2e-4f);
    }
}
