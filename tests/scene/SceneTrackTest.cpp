// Float, vector and rotation tracks against the TCB and Hermite formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/RotationTrack.h"
#include "scene/Track.h"

namespace {

FloatKey* fk(float t, float v, float tension = 0, float cont = 0, float bias = 0, float easeTo = 0,
             float easeFrom = 0) {
    return new FloatKey(t, v, tension, cont, bias, easeTo, easeFrom);
}

float eval(const FloatTrack& t, float frame, int* result = nullptr) {
    float out = -123.0f;
    int r = t.evaluate(&out, frame);
    if (result) *result = r;
    return out;
}

}  // namespace

TEST(SceneTrack, EaseParameterCases) {
    struct Case {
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
    EXPECT_EQ(empty.prepare(), 0);
    FloatTrack one;
    one.addKey(fk(5, 7));
    EXPECT_EQ(one.prepare(), 10);

    FloatTrack two;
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
    t.addKey(fk(0, 2));
    t.addKey(fk(10, 6));
    t.prepare();
    EXPECT_FLOAT_EQ(t.key(0)->outTangent, 4.0f);
    EXPECT_FLOAT_EQ(t.key(1)->inTangent, 4.0f);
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
    const double A = c + mIn - c * mIn, B = c + mOut - c * mOut;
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
    EXPECT_FLOAT_EQ(eval(t, 20, &r), 8.0f);  // exactly on a key
    EXPECT_EQ(r, 1);
    EXPECT_FLOAT_EQ(eval(t, 4), 3.0f);       // before the first key
    EXPECT_FLOAT_EQ(eval(t, -1, &r), 0.0f);  // negative frame
    EXPECT_EQ(r, 0);
    EXPECT_FLOAT_EQ(eval(t, NAN, &r), 0.0f);
    EXPECT_EQ(r, 0);

    FloatTrack none;
    EXPECT_FLOAT_EQ(eval(none, 3, &r), 0.0f);
    EXPECT_EQ(r, 0);

    FloatTrack single;
    single.addKey(fk(40, 9));
    single.prepare();
    EXPECT_FLOAT_EQ(eval(single, 0), 9.0f);
    EXPECT_FLOAT_EQ(eval(single, 500), 9.0f);

    FloatTrack atZero;
    atZero.addKey(fk(0, 4));
    atZero.prepare();
    EXPECT_FLOAT_EQ(eval(atZero, 77), 4.0f);  // last key at time 0
}

TEST(SceneTrack, FloatTrackRepeatsUnlessHeld) {
    FloatTrack repeat;
    repeat.addKey(fk(0, 0));
    repeat.addKey(fk(60, 12, 0.3f));
    repeat.prepare();
    EXPECT_FLOAT_EQ(eval(repeat, 150), eval(repeat, 30));
    EXPECT_NE(eval(repeat, 150), 12.0f);

    FloatTrack hold;
    hold.endMode = kTrackEndHold;
    hold.addKey(fk(0, 0));
    hold.addKey(fk(60, 12, 0.3f));
    hold.prepare();
    EXPECT_FLOAT_EQ(eval(hold, 150), 12.0f);
}

TEST(SceneTrack, VectorTrackHoldsItsEndsAndWorksPerComponent) {
    VectorTrack t;
    t.addKey(new VectorKey(0, 0, 10, -4, 0, 0, 0, 0, 0));
    t.addKey(new VectorKey(10, 10, 30, 4, 0, 0, 0, 0, 0));
    t.prepare();
    Vector3 v;
    ASSERT_EQ(t.evaluate(&v, 5), 1);
    EXPECT_NEAR(v.x, 5, 1e-5f);
    EXPECT_NEAR(v.y, 20, 1e-5f);
    EXPECT_NEAR(v.z, 0, 1e-5f);
    ASSERT_EQ(t.evaluate(&v, 400), 1);  // no wrap for vectors
    EXPECT_FLOAT_EQ(v.y, 30);
    v = Vector3(7, 7, 7);
    EXPECT_EQ(t.evaluate(&v, -2), 0);
    EXPECT_FLOAT_EQ(v.x, 7);  // untouched
    VectorTrack none;
    EXPECT_EQ(none.evaluate(&v, 1), 0);
    EXPECT_FLOAT_EQ(v.x, 0);

    VectorKey target(0, 1, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(t.evaluateInto(&target, 5), 1);
    EXPECT_NEAR(target.sample.y, 20, 1e-5f);
    target.sample = Vector3(9, 9, 9);
    EXPECT_EQ(t.evaluateInto(&target, 10), 1);  // on the last key: untouched
    EXPECT_FLOAT_EQ(target.sample.x, 9);
}

namespace {

Quaternion axisAngle(float angle, float x, float y, float z) {
    Quaternion q;
    quatFromAxisAngle(angle, x, y, z, &q);
    return q;
}

void expectQuat(const Quaternion& a, const Quaternion& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.w, b.w, tol);
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(SceneRotationTrack, CountsAndEnds) {
    RotationTrack none(0);
    none.addKey(0.5f, 0, 1, 0, axisAngle(0.5f, 0, 1, 0), 0, 0, 0, 0, 0, 0);
    Quaternion q;
    ASSERT_EQ(none.evaluate(&q, 3), 1);
    expectQuat(q, Quaternion{1, 0, 0, 0});
    EXPECT_EQ(none.prepare(), -1);

    RotationTrack one(1);
    Quaternion a = axisAngle(0.7f, 1, 0, 0);
    one.addKey(0.7f, 1, 0, 0, a, 5, 0, 0, 0, 0, 0);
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
    expectQuat(q, axisAngle(0.5f, 0, 1, 0));
}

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
    expectQuat(q, q1);
}
