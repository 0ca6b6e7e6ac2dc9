// Box and sphere transforms, plane tests, merges and the debug box.
#include "scene/BoundingVolume.h"

#include <cmath>

#include "core/GlApi.h"
#include "math/Matrix3.h"
#include "math/OrientationQuaternion.h"

namespace {

float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Corner i is centre plus or minus each scaled axis, with signs from kSigns: corners 0 to 3 go
// round the face on the negative side of axis 2, and 4 to 7 go round the positive face in the same
// order, so corner i and corner i + 4 share an edge. The face and edge tables in drawDebug depend
// on this order.
void boxCorners(const OrientedBox& box, float scale, Vector3 out[8]) {
    const Vector3& c = box.centre;
    // The half extents are folded into the axes, so axes that carry a scale after transform still
    // give correctly sized corners. A scale of 1.05 gives corners 5 per cent further out.
    Vector3 e0 = box.axes[0].scaled(scale * box.halfExtents.x);
    Vector3 e1 = box.axes[1].scaled(scale * box.halfExtents.y);
    Vector3 e2 = box.axes[2].scaled(scale * box.halfExtents.z);
    static const float kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        Vector3 p = c;
        p = kSigns[i][0] < 0 ? p.subtract(e0) : p.add(e0);
        p = kSigns[i][1] < 0 ? p.subtract(e1) : p.add(e1);
        p = kSigns[i][2] < 0 ? p.subtract(e2) : p.add(e2);
        out[i] = p;
    }
}

}  // namespace

// The radius is scaled by the length of m applied to the x unit vector only. For a uniform scale
// of 2, carried is (2, 0, 0) and the radius doubles; a scale that differs along y or z has no
// effect on the radius.
void BoundingSphere::transform(const Matrix34& m, BoundingVolume* out) const {
    BoundingSphere* o = static_cast<BoundingSphere*>(out);
    Vector3 c;
    matTransformPoint(&m, &centre, &c);
    Vector3 unit(1.0f, 0.0f, 0.0f);
    Vector3 carried;
    matTransformVector(&m, &unit, &carried);
    o->centre = c;
    o->radius = radius * std::sqrt(dot(carried, carried));
}

bool BoundingSphere::isOutside(const Plane& plane) const {
    return !(plane.signedDistance(centre) > -radius);
}

// Half extents are copied unchanged because any scale in m ends up in the carried axes, which
// corners and isOutside both multiply by.
void OrientedBox::transform(const Matrix34& m, BoundingVolume* out) const {
    OrientedBox* o = static_cast<OrientedBox*>(out);
    Vector3 c;
    matTransformPoint(&m, &centre, &c);
    Vector3 a[3];
    for (int i = 0; i < 3; ++i) {
        matTransformVector(&m, &axes[i], &a[i]);
    }
    o->centre = c;
    for (int i = 0; i < 3; ++i) {
        o->axes[i] = a[i];
    }
    o->halfExtents = halfExtents;
}

// r is the box's reach along the normal: the sum of |n . axis_i| x h_i. Example: unit world axes,
// h = (1, 2, 3), n = (0, 1, 0) gives r = 2; with the centre at distance -2.5, -d = 2.5 > 2, so the
// box is outside.
bool OrientedBox::isOutside(const Plane& plane) const {
    const Vector3& n = plane.normal;
    float r = std::fabs(dot(n, axes[0]) * halfExtents.x) + std::fabs(dot(n, axes[1]) * halfExtents.y) +
              std::fabs(dot(n, axes[2]) * halfExtents.z);
    float d = plane.signedDistance(centre);
    return -d > r;
}

void OrientedBox::corners(Vector3 out[8]) const { boxCorners(*this, 1.0f, out); }

void OrientedBox::copyTo(OrientedBox* destination) const {
    destination->centre = centre;
    for (int i = 0; i < 3; ++i) {
        destination->axes[i] = axes[i];
    }
    destination->halfExtents = halfExtents;
}

// The box is centred on the midpoint of the two centres, not of the corners, so it can be larger
// than a tight fit. Example: boxes at x = 0 with half 1 and at x = 10 with half 5 give mid 5 and
// corners from -1 to 15, so the extent is max(6, 10) = 10 and the box spans -5 to 15.
void OrientedBox::merge(const OrientedBox* other) {
    Vector3 mid = centre.add(other->centre).scaled(0.5f);
    Vector3 pts[16];
    corners(pts);
    other->corners(pts + 8);
    Vector3 extent(0.0f, 0.0f, 0.0f);
    for (const Vector3& p : pts) {
        extent.x = std::fmax(extent.x, std::fabs(p.x - mid.x));
        extent.y = std::fmax(extent.y, std::fabs(p.y - mid.y));
        extent.z = std::fmax(extent.z, std::fabs(p.z - mid.z));
    }
    centre = mid;
    axes[0] = Vector3(1.0f, 0.0f, 0.0f);
    axes[1] = Vector3(0.0f, 1.0f, 0.0f);
    axes[2] = Vector3(0.0f, 0.0f, 1.0f);
    halfExtents = extent;
}

void OrientedBox::mergeOriented(const OrientedBox* other) {
    Vector3 mid = centre.add(other->centre).scaled(0.5f);
    OrientationQuaternion q1;
    OrientationQuaternion q2;
    q1.fromAxes(axes);
    q2.fromAxes(other->axes);
    // q and -q are the same rotation. Flipping q2 when the dot is negative (or NaN) keeps the sum
    // from cancelling toward zero between the two orientations.
    if (!(q1.dot(q2) >= 0.0f)) {
        q2 = -q2;
    }
    OrientationQuaternion sum = q1 + q2;
    OrientationQuaternion q = sum * (1.0f / std::sqrt(sum.norm()));
    Vector3 newAxes[3];
    q.toAxes(newAxes);
    Vector3 pts[16];
    corners(pts);
    other->corners(pts + 8);
    // Each half extent is the largest projection of any corner's offset from mid onto that new
    // axis. Starting at zero keeps it non-negative.
    float h[3] = {0.0f, 0.0f, 0.0f};
    for (const Vector3& p : pts) {
        Vector3 d = p.subtract(mid);
        for (int i = 0; i < 3; ++i) {
            h[i] = std::fmax(h[i], std::fabs(dot(d, newAxes[i])));
        }
    }
    centre = mid;
    for (int i = 0; i < 3; ++i) {
        axes[i] = newAxes[i];
    }
    halfExtents = Vector3(h[0], h[1], h[2]);
}

// The faces are added onto the picture (GL_SRC_ALPHA, GL_ONE) with depth writes and culling off,
// so the box brightens what lies behind it without hiding it. Afterwards, culling, depth writes
// and lighting are switched on and blending is switched off, whatever they were before. The edges
// use the same grey.
int OrientedBox::drawDebug() {
    glDisable(GL_LIGHTING);
    Vector3 c[8];
    boxCorners(*this, 1.05f, c);
    glDisable(GL_CULL_FACE);
    glColor3f(0.1f, 0.1f, 0.1f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 7, 3},
                                     {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}};
    glBegin(GL_QUADS);
    for (const auto& face : kFaces) {
        for (int k : face) {
            glVertex3f(c[k].x, c[k].y, c[k].z);
        }
    }
    glEnd();
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    glBegin(GL_LINES);
    for (const auto& edge : kEdges) {
        glVertex3f(c[edge[0]].x, c[edge[0]].y, c[edge[0]].z);
        glVertex3f(c[edge[1]].x, c[edge[1]].y, c[edge[1]].z);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    return 1;
}
