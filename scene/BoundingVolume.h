// Bounding volumes for culling mesh nodes against the camera frustum: an oriented
// box (the one that culls), a sphere (stored, not used), and the plane they are
// tested against. Exact inequalities, no epsilon.
#pragma once

#include "math/Matrix34.h"
#include "math/Vector3.h"

class Plane {
public:
    Plane() = default;
    Plane(float nx, float ny, float nz, float d) : normal(nx, ny, nz), distance(d) {}
    Plane(const Vector3& n, float d) : normal(n), distance(d) {}
    virtual ~Plane() = default;

    // n . p - d; positive on the side the normal points to.
    float signedDistance(const Vector3& p) const {
        return normal.x * p.x + normal.y * p.y + normal.z * p.z - distance;
    }

    Vector3 normal;
    float distance = 0.0f;
};

class BoundingVolume {
public:
    virtual ~BoundingVolume() = default;
    virtual int drawDebug() { return 1; }
    // Writes this volume carried by m into out, a volume of the same class.
    virtual void transform(const Matrix34& m, BoundingVolume* out) const = 0;
    // True when the volume lies wholly on the negative side of the plane.
    virtual bool isOutside(const Plane& plane) const = 0;
};

class BoundingSphere : public BoundingVolume {
public:
    ~BoundingSphere() override = default;
    void transform(const Matrix34& m, BoundingVolume* out) const override;
    // A touching sphere, or a comparison that fails on NaN, counts as outside.
    bool isOutside(const Plane& plane) const override;
    virtual void reserved(int) {}

    Vector3 centre;
    float radius = 0.0f;
};

class OrientedBox : public BoundingVolume {
public:
    ~OrientedBox() override = default;
    // The box 5 per cent larger, dark grey faces added over the picture, then edges.
    int drawDebug() override;
    void transform(const Matrix34& m, BoundingVolume* out) const override;
    // Outside only when -d > reach, strictly; a touching box is inside.
    bool isOutside(const Plane& plane) const override;

    void corners(Vector3 out[8]) const;
    void copyTo(OrientedBox* destination) const;
    // Replaces this box by a world-axis-aligned box around both, symmetric about
    // the midpoint of the two centres.
    void merge(const OrientedBox* other);
    // Replaces this box by one around both with an averaged orientation.
    void mergeOriented(const OrientedBox* other);

    Vector3 centre;
    Vector3 axes[3];      // unit in the file; carry the matrix's scale after transform
    Vector3 halfExtents;  // along axis 0, 1, 2
};
