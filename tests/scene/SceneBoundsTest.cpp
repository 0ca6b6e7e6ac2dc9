// Oriented boxes, spheres and planes: the exact plane tests, transforms and merges.
#include <gtest/gtest.h>

#include <cmath>

#include "math/Matrix34.h"
#include "scene/BoundingVolume.h"

namespace {

OrientedBox unitBox(Vector3 c, Vector3 h) {
    OrientedBox b;
    b.centre = c;
    b.axes[0] = Vector3(1, 0, 0);
    b.axes[1] = Vector3(0, 1, 0);
    b.axes[2] = Vector3(0, 0, 1);
    b.halfExtents = h;
    return b;
}

}  // namespace

TEST(SceneBounds, BoxAgainstPlaneIsStrict) {
    Plane p(0, 0, 1, 0);
    EXPECT_TRUE(unitBox(Vector3(0, 0, -10), Vector3(1, 1, 1)).isOutside(p));
    EXPECT_FALSE(unitBox(Vector3(0, 0, -1), Vector3(1, 1, 1)).isOutside(p));  // touching
    EXPECT_FALSE(unitBox(Vector3(0, 0, 0.5f), Vector3(1, 1, 1)).isOutside(p));
    EXPECT_FALSE(unitBox(Vector3(0, 0, NAN), Vector3(1, 1, 1)).isOutside(p));
}

TEST(SceneBounds, BoxReachAlongThePlaneNormalUsesEachAxisWithItsOwnHalfExtent) {
    // A box turned a quarter about z (axis 0 = +y, axis 1 = -x) with half
    // extents 1, 3, 5: it reaches 3 along x, 1 along y and 5 along z, and
    // 0.8 x 1 + 0.6 x 3 = 2.6 along (0.6, 0.8, 0). Planes just short of the
    // reach leave a part of the box on their positive side.
    OrientedBox box;
    box.centre = Vector3(0, 0, 0);
    box.axes[0] = Vector3(0, 1, 0);
    box.axes[1] = Vector3(-1, 0, 0);
    box.axes[2] = Vector3(0, 0, 1);
    box.halfExtents = Vector3(1, 3, 5);
    struct Case {
        Vector3 normal;
        float reach;
    } cases[] = {
        {{1, 0, 0}, 3}, {{-1, 0, 0}, 3}, {{0, 1, 0}, 1}, {{0, -1, 0}, 1},
        {{0, 0, 1}, 5}, {{0, 0, -1}, 5}, {{0.6f, 0.8f, 0}, 2.6f}, {{-0.6f, 0.8f, 0}, 2.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal " << c.normal.x << "," << c.normal.y << "," << c.normal.z);
        EXPECT_FALSE(box.isOutside(Plane(c.normal, c.reach - 0.1f))) << "partly on the positive side";
        EXPECT_TRUE(box.isOutside(Plane(c.normal, c.reach + 0.1f))) << "wholly on the negative side";
        // Moved along the normal the same test holds about the new centre.
        OrientedBox moved = box;
        moved.centre = Vector3(c.normal.x * 10, c.normal.y * 10, c.normal.z * 10);
        EXPECT_FALSE(moved.isOutside(Plane(c.normal, 10 + c.reach - 0.1f)));
        EXPECT_TRUE(moved.isOutside(Plane(c.normal, 10 + c.reach + 0.1f)));
    }
}

TEST(SceneBounds, SphereAgainstPlaneCountsTouchingAsOutside) {
    Plane p(0, 0, 1, 0);
    BoundingSphere s;
    s.radius = 2;
    s.centre = Vector3(0, 0, -2);
    EXPECT_TRUE(s.isOutside(p));
    s.centre = Vector3(0, 0, -1.9f);
    EXPECT_FALSE(s.isOutside(p));
    s.centre = Vector3(0, 0, NAN);
    EXPECT_TRUE(s.isOutside(p));
}

TEST(SceneBounds, MergeIsSymmetricAboutTheMidpoint) {
    OrientedBox a = unitBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    OrientedBox b = unitBox(Vector3(4, 0, 0), Vector3(3, 3, 3));
    a.merge(&b);
    EXPECT_FLOAT_EQ(a.centre.x, 2);
    EXPECT_FLOAT_EQ(a.halfExtents.x, 5);
    EXPECT_FLOAT_EQ(a.halfExtents.y, 3);
    EXPECT_FLOAT_EQ(a.halfExtents.z, 3);

    // A rotated box merged with itself: the axis-aligned box around it.
    OrientedBox r = unitBox(Vector3(1, 2, 3), Vector3(1, 2, 1));
    const float k = 0.70710678f;
    r.axes[0] = Vector3(k, k, 0);
    r.axes[1] = Vector3(-k, k, 0);
    OrientedBox copy = r;
    r.merge(&copy);
    EXPECT_FLOAT_EQ(r.centre.y, 2);
    EXPECT_NEAR(r.halfExtents.x, 3 * k, 1e-5f);
    EXPECT_NEAR(r.halfExtents.y, 3 * k, 1e-5f);
    EXPECT_NEAR(r.halfExtents.z, 1, 1e-6f);
    EXPECT_FLOAT_EQ(r.axes[0].x, 1);
    EXPECT_FLOAT_EQ(r.axes[0].y, 0);
}

TEST(SceneBounds, TransformCarriesScaleInTheAxes) {
    Matrix34 m;
    Vector3 s(2, 2, 2);
    matScaling(&s, &m);
    m.m[3] = 10;  // translation x
    OrientedBox b = unitBox(Vector3(1, 0, 0), Vector3(1, 1, 1));
    OrientedBox out;
    b.transform(m, &out);
    EXPECT_FLOAT_EQ(out.centre.x, 12);
    EXPECT_FLOAT_EQ(out.axes[0].x, 2);
    EXPECT_FLOAT_EQ(out.halfExtents.x, 1);
    // Reach along the normal is now 2: a centre 1.5 behind the plane is inside.
    out.centre = Vector3(0, 0, -1.5f);
    EXPECT_FALSE(out.isOutside(Plane(0, 0, 1, 0)));

    BoundingSphere sphere;
    sphere.radius = 3;
    BoundingSphere so;
    sphere.transform(m, &so);
    EXPECT_FLOAT_EQ(so.radius, 6);
    EXPECT_FLOAT_EQ(so.centre.x, 10);
}

TEST(SceneBounds, CornersFollowTheFixedOrder) {
    OrientedBox b = unitBox(Vector3(0, 0, 0), Vector3(1, 2, 3));
    Vector3 c[8];
    b.corners(c);
    EXPECT_FLOAT_EQ(c[0].x, -1);
    EXPECT_FLOAT_EQ(c[0].y, -2);
    EXPECT_FLOAT_EQ(c[0].z, -3);
    EXPECT_FLOAT_EQ(c[2].x, 1);
    EXPECT_FLOAT_EQ(c[2].y, 2);
    EXPECT_FLOAT_EQ(c[2].z, -3);
    EXPECT_FLOAT_EQ(c[7].x, -1);
    EXPECT_FLOAT_EQ(c[7].y, 2);
    EXPECT_FLOAT_EQ(c[7].z, 3);
}
