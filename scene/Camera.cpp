// Cameras: track-driven eye, target, roll, the 4:3 projection, the view matrix
// and the six world-space frustum planes that culling tests against.
#include "scene/Camera.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/GlApi.h"
#include "scene/Track.h"

namespace {

float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float length(const Vector3& v) { return std::sqrt(dot(v, v)); }

// v / |v|; a zero vector stays zero.
Vector3 normalized(const Vector3& v) {
    float len = length(v);
    // The negated test also sends a NaN length to the zero vector.
    if (!(len > 0.0f)) {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    return Vector3(v.x / len, v.y / len, v.z / len);
}

// Eye minus target, or a view down -z when the two coincide (no direction).
Vector3 backDirection(const Vector3& eye, const Vector3& target) {
    Vector3 d = eye.subtract(target);
    if (!(length(d) > 0.0f)) {
        return Vector3(0.0f, 0.0f, 1.0f);
    }
    return d;
}

// The three rows of the view rotation for eye - target = d and roll r.
void viewRotation(const Vector3& d, float r, Vector3 rows[3]) {
    // yaw and pitch come from d. The third row works out to d / |d|, the unit back direction.
    // Example: d = (0, 0, 1) with r = 0 gives yaw 0 and pitch 0, so the rows are the identity. The
    // ratio is clamped because rounding can push d.y / len just past 1, and asin would then give
    // NaN.
    float len = length(d);
    float yaw = -std::atan2(d.x, d.z);
    float ratio = d.y / len;
    if (ratio > 1.0f) {
        ratio = 1.0f;
    } else if (ratio < -1.0f) {
        ratio = -1.0f;
    }
    float pitch = std::asin(ratio);
    float cy = std::cos(yaw);
    float sy = std::sin(yaw);
    float cp = std::cos(pitch);
    float sp = std::sin(pitch);
    float cr = std::cos(r);
    float sr = std::sin(r);
    rows[0] = Vector3(cr * cy + sr * sp * sy, sr * cp, cr * sy - sr * sp * cy);
    rows[1] = Vector3(cr * sp * sy - sr * cy, cr * cp, -cr * sp * cy - sr * sy);
    rows[2] = Vector3(-cp * sy, sp, cp * cy);
}

// Each row's translation is -row . eye, so the matrix is the rotation times T(-eye).
void setRows(Matrix34* m, const Vector3 rows[3], const Vector3& eye) {
    for (int r = 0; r < 3; ++r) {
        m->m[4 * r + 0] = rows[r].x;
        m->m[4 * r + 1] = rows[r].y;
        m->m[4 * r + 2] = rows[r].z;
        m->m[4 * r + 3] = -dot(rows[r], eye);
    }
}

}  // namespace

CameraBase::CameraBase(const char* name_, const char* parentName_) : SceneNode(name_, parentName_) {
    type = kNodeCamera;
    // A plane with a zero normal and zero distance gives distance 0 at every point, so a box is
    // not culled by it (0 > reach fails) until a frustum is built.
    for (Plane*& plane : frustum) {
        plane = new Plane(0.0f, 0.0f, 0.0f, 0.0f);
    }
    matIdentity(&viewMatrix);
}

CameraBase::~CameraBase() {
    for (Plane* plane : frustum) {
        delete plane;
    }
    delete rollTrack;
    delete fovTrack;
}

void CameraBase::update(float frame, const Matrix34& parentWorld) {
    // The tracks are evaluated before placeByPosition because the local matrix is built from
    // position, and children are updated afterwards so they see this node's new placement. A
    // failed position evaluation falls back to defaultPosition and a failed roll falls back to 0.
    // Without a track, fov keeps its value, but a failed fov evaluation resets it to 45.
    if (positionTrack == nullptr || positionTrack->evaluate(&position, frame) == 0) {
        position = defaultPosition;
    }
    if (rollTrack == nullptr || rollTrack->evaluate(&roll, frame) == 0) {
        roll = 0.0f;
    }
    if (fovTrack != nullptr && fovTrack->evaluate(&fov, frame) == 0) {
        fov = 45.0f;
    }
    placeByPosition(parentWorld);
    updateChildren(frame);
}

// A volume is dropped only when one plane alone has it wholly outside. A volume near a corner of
// the frustum that straddles two planes is kept even when it lies outside the frustum.
bool CameraBase::isCulled(const BoundingVolume* volume) const {
    for (const Plane* plane : frustum) {
        if (volume->isOutside(*plane)) {
            return true;
        }
    }
    return false;
}

void CameraBase::buildViewMatrix(const Vector3& eye, const Vector3& targetPoint) {
    Vector3 rows[3];
    viewRotation(backDirection(eye, targetPoint), roll, rows);
    setRows(&viewMatrix, rows, eye);
}

void CameraBase::buildLookAtMatrix(const Vector3& eye, const Vector3& targetPoint, const Vector3& up) {
    // u is up with its component along f removed. If up is parallel to f, u and then s come out
    // zero.
    Vector3 f = normalized(targetPoint.subtract(eye));
    Vector3 u = normalized(up.subtract(f.scaled(dot(up, f))));
    Vector3 s = vector3Cross(u, f);
    const Vector3 rows[3] = {s.scaled(-1.0f), u, f.scaled(-1.0f)};
    for (int r = 0; r < 3; ++r) {
        viewMatrix.m[4 * r + 0] = rows[r].x;
        viewMatrix.m[4 * r + 1] = rows[r].y;
        viewMatrix.m[4 * r + 2] = rows[r].z;
    }
    // Each translation is minus that row dotted with eye: the rows are -s, u and -f, so the signs
    // come out +s, -u, +f.
    viewMatrix.m[3] = dot(s, eye);
    viewMatrix.m[7] = -dot(u, eye);
    viewMatrix.m[11] = dot(f, eye);
}

void CameraBase::buildEyeFrustum() {
    // The half angle is (fov + 2) / 2 degrees, capped at 89 so that tan stays finite. Example: fov
    // 45 gives 23.5 degrees and tan about 0.435, so g is about 2.30 for zNear 1. Eye space looks
    // down -z, and each side plane passes through the eye; a point straight ahead such as (0, 0,
    // -5) gets a positive distance from all six planes.
    float a = (fov + 2.0f) * 0.5f;
    if (a > 89.0f) {
        a = 89.0f;
    }
    float g = zNear / std::tan(a * 0.017453292f);
    auto set = [](Plane* p, const Vector3& n, float d) {
        p->normal = n;
        p->distance = d;
    };
    set(frustum[0], normalized(Vector3(-g, 0.0f, -zNear)), 0.0f);
    set(frustum[1], normalized(Vector3(g, 0.0f, -zNear)), 0.0f);
    set(frustum[2], normalized(Vector3(0.0f, g, -zNear)), 0.0f);
    set(frustum[3], normalized(Vector3(0.0f, -g, -zNear)), 0.0f);
    set(frustum[4], Vector3(0.0f, 0.0f, -1.0f), zNear);
    set(frustum[5], Vector3(0.0f, 0.0f, 1.0f), -zFar);
}

void CameraBase::apply() {
    buildEyeFrustum();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The projection is fixed at 90 degrees and aspect 1, independent of fov and of the eye-space
    // planes built just above.
    gluPerspective(90.0, 1.0, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(position.x, position.y, position.z, target.x, target.y, target.z, 0.0, 1.0, 0.0);
}

int CameraBase::drawDebug() {
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3f(position.x, position.y, position.z);
    glVertex3f(target.x, target.y, target.z);
    glEnd();
    glEnable(GL_LIGHTING);
    for (SceneNode* child : children) {
        child->drawDebug();
    }
    return 1;
}

SceneCamera::SceneCamera(const char* name_, const char* targetName_, const char* parentName_)
    : CameraBase(name_, parentName_) {
    if (targetName_ == nullptr) {
        targetName_ = "";
    }
    size_t n = std::strlen(targetName_);
    targetName = static_cast<char*>(std::malloc(n + 1));
    if (targetName != nullptr) {
        std::memcpy(targetName, targetName_, n + 1);
    }
}

SceneCamera::~SceneCamera() { std::free(targetName); }

void SceneCamera::buildWorldFrustum() {
    const Vector3& eye = position;
    // hh is the half height at the near plane: the vertical angle is 0.75 x fov, and 0.008726646
    // is pi / 360, which halves it. Example: fov 45 gives 16.875 degrees and tan about 0.303, so
    // with zNear 1, hh is 0.303 and hw is 0.405.
    float hh = zNear * std::tan(fov * 0.75f * 0.008726646f);
    float hw = hh * 1.3333334f;
    Vector3 back = backDirection(eye, target);
    Vector3 b = normalized(back);
    Vector3 f = b.scaled(-1.0f);
    float c = std::cos(roll);
    float s = std::sin(roll);
    // u is world y rotated by roll about the back axis b (Rodrigues' formula), and it is then made
    // perpendicular to f.
    Vector3 u((1.0f - c) * b.x * b.y - s * b.z, c + (1.0f - c) * b.y * b.y, (1.0f - c) * b.y * b.z + s * b.x);
    Vector3 up = normalized(u.subtract(f.scaled(dot(u, f))));
    if (!(length(up) > 0.0f)) {
        // Looking straight up or down unrolled: the view matrix's up row still
        // has a direction, and it is the one the picture uses.
        Vector3 rows[3];
        viewRotation(back, roll, rows);
        up = normalized(rows[1]);
    }
    Vector3 right = vector3Cross(f, up);

    // Plane 0's normal is right x zNear + f x hw, scaled by 1 / sideW. Example: hw 0.405 and zNear
    // 1 give sideW 1.079, nw 0.927 and fw 0.375. Points toward right and ahead are inside; points
    // far to the left are outside.
    float sideW = std::sqrt(zNear * zNear + hw * hw);
    float sideH = std::sqrt(zNear * zNear + hh * hh);
    float nw = zNear / sideW;
    float fw = hw / sideW;
    float nh = zNear / sideH;
    float fh = hh / sideH;
    // A distance of n . eye makes each side plane pass through the eye. The near and far planes
    // are offset along f by zNear and zFar from the eye.
    auto set = [&eye](Plane* p, const Vector3& n) {
        p->normal = n;
        p->distance = dot(n, eye);
    };
    set(frustum[0], normalized(right.scaled(nw).add(f.scaled(fw))));
    set(frustum[1], normalized(right.scaled(-nw).add(f.scaled(fw))));
    set(frustum[2], normalized(up.scaled(-nh).add(f.scaled(fh))));
    set(frustum[3], normalized(up.scaled(nh).add(f.scaled(fh))));
    frustum[4]->normal = f;
    frustum[4]->distance = dot(f, eye) + zNear;
    frustum[5]->normal = f.scaled(-1.0f);
    frustum[5]->distance = -(dot(f, eye) + zFar);
}

void SceneCamera::apply() {
    // The target and position are settled before both the culling planes and the view matrix are
    // built, so the two agree.
    if (targetNode != nullptr) {
        target = targetNode->position;
    }
    position = position.add(Vector3(pivot.m[3], pivot.m[7], pivot.m[11]));
    buildWorldFrustum();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This is the same half height as in buildWorldFrustum, and the width is 4/3 of it, so the
    // projection matches the culling planes.
    float g = zNear * std::tan(fov * 0.75f * 0.5f * 0.017453292f);
    double w = static_cast<double>(1.3333334f * g);
    glFrustum(-w, w, -static_cast<double>(g), static_cast<double>(g), static_cast<double>(zNear),
              static_cast<double>(zFar));

    glMatrixMode(GL_MODELVIEW);
    buildViewMatrix(position, target);
    float m[16];
    matToGL(&viewMatrix, m);
    glLoadMatrixf(m);
}

int SceneCamera::drawDebug() {
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(position.x, position.y, position.z);
    glColor3f(0.7f, 0.7f, 1.0f);
    glVertex3f(target.x, target.y, target.z);
    glEnd();
    // The green line runs 100 units from the eye along the normal of frustum plane 0.
    Vector3 tip = position.add(frustum[0]->normal.scaled(100.0f));
    glBegin(GL_LINES);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(position.x, position.y, position.z);
    glColor3f(0.7f, 1.0f, 0.7f);
    glVertex3f(tip.x, tip.y, tip.z);
    glEnd();
    glEnable(GL_LIGHTING);
    for (SceneNode* child : children) {
        child->drawDebug();
    }
    return 1;
}

void toGlAxes(Vector3* v) {
    // The matrix of this map has determinant +1, so handedness is kept. Example: (1, 2, 3) becomes
    // (-1, 3, 2).
    Vector3 r(-v->x, v->z, v->y);
    *v = r;
}
