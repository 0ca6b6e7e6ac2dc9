// Triangle groups: display lists compiled at load time, drawn with the mesh's
// matrix and the material's state.
#include "scene/TriangleGroup.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/ExtensionLoader.h"
#include "core/GlApi.h"
#include "scene/Material.h"
#include "scene/SceneNode.h"

// Display lists belong to a GL context, so a group should be destroyed while that context is
// current.
TriangleListBase::~TriangleListBase() {
    if (displayList != -1) {
        glDeleteLists(static_cast<GLuint>(displayList), 1);
    }
}

// A count of 0 or below gives empty arrays; a count of 4 gives 12 vertices, each with a position,
// a normal and a texture coordinate.
TriangleGroup::TriangleGroup(int triangleCount)
    : vertexCount(triangleCount > 0 ? 3 * triangleCount : 0), triangleCount_(triangleCount > 0 ? triangleCount : 0) {
    texCoords = new Vector3[static_cast<size_t>(vertexCount)];
    positions = new Vector3[static_cast<size_t>(vertexCount)];
    faces = nullptr;  // made by the first setFace: nothing else writes or reads the records
    normals = new Vector3[static_cast<size_t>(vertexCount)];
    transparent = 0;
}

TriangleGroup::~TriangleGroup() {
    delete[] texCoords;
    delete[] positions;
    delete[] faces;
    delete[] normals;
}

// There is no range check, so triangle must be below triangleCount_. Each of the 21 values is
// copied field by field.
void TriangleGroup::setFace(int triangle, const FaceRecord& record) {
    // A record per triangle would be the larger part of a group's memory, for
    // values nothing reads; the array exists once something writes one.
    if (faces == nullptr) faces = new FaceRecord[static_cast<size_t>(triangleCount_)];
    FaceRecord& f = faces[triangle];
    for (int i = 0; i < 3; ++i) {
        f.a[i] = record.a[i];
        f.b[i] = record.b[i];
        f.d[i] = record.d[i];
        f.e[i] = record.e[i];
    }
    for (int i = 0; i < 9; ++i) {
        f.c[i] = record.c[i];
    }
}

// Resets the base class's spare values; TransparentTriangleGroup resets its own array instead.
int TriangleGroup::clearSpare() {
    spare[0] = spare[1] = spare[2] = 0.0f;
    return 0;
}

// The texture coordinate and normal are set before glVertex3fv, which emits the vertex with the
// current values. Only x and y of a texture coordinate are sent, and with multiTexCoord the same
// pair also goes to unit 0 when the ARB entry point is loaded.
void TriangleGroup::emitImmediate(bool multiTexCoord) const {
    glBegin(GL_TRIANGLES);
    for (int v = 0; v < vertexCount; ++v) {
        if (hasTexCoords) {
            if (multiTexCoord && glMultiTexCoord2fARB != nullptr) {
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB, texCoords[v].x, texCoords[v].y);
            }
            glTexCoord2fv(&texCoords[v].x);
        }
        glNormal3fv(&normals[v].x);
        glVertex3fv(&positions[v].x);
    }
    glEnd();
}

// Deletes any previous list first, then records the box and the last vertex's normal and texture
// coordinate before compiling. Zero vertices leave hasBox false and compile an empty list.
void TriangleGroup::compile() {
    if (positions == nullptr) {
        return;  // the client copies are gone; the list made from them stays
    }
    if (displayList != -1) {
        glDeleteLists(static_cast<GLuint>(displayList), 1);
        displayList = -1;
    }
    hasBox = vertexCount > 0;
    if (hasBox) {
        boxLow = boxHigh = positions[0];
        for (int v = 1; v < vertexCount; ++v) {
            boxLow.x = std::min(boxLow.x, positions[v].x);
            boxLow.y = std::min(boxLow.y, positions[v].y);
            boxLow.z = std::min(boxLow.z, positions[v].z);
            boxHigh.x = std::max(boxHigh.x, positions[v].x);
            boxHigh.y = std::max(boxHigh.y, positions[v].y);
            boxHigh.z = std::max(boxHigh.z, positions[v].z);
        }
        lastNormal = normals[vertexCount - 1];
        lastTexCoord = texCoords[vertexCount - 1];
    }
    GLuint list = glGenLists(1);
    if (list == 0) {
        return;  // no list: the draw takes the immediate path
    }
    displayList = static_cast<int>(list);
    glNewList(list, GL_COMPILE);
    emitImmediate(false);
    glEndList();
}

// Element (row, col), at index col * 4 + row, is the sum over k of projection (row, k) times
// modelview (k, col), and magnitude sums the absolute products. Two identity matrices give
// identity in both.
ClipTransform makeClipTransform(const float projection[16], const float modelview[16]) {
    ClipTransform t{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0, mag = 0.0;
            for (int k = 0; k < 4; ++k) {
                const double a = projection[k * 4 + row], b = modelview[col * 4 + k];
                sum += a * b;
                mag += std::fabs(a) * std::fabs(b);
            }
            t.m[col * 4 + row] = sum;
            t.magnitude[col * 4 + row] = mag;
        }
    }
    return t;
}

// Starts with all six plane bits set; each corner clears the bits of the planes it is not beyond,
// and the loop stops early once none are left. A bit that survives all eight corners means the
// whole box lies beyond that plane.
bool boxOutsideClipVolume(const ClipTransform& t, const Vector3& low, const Vector3& high) {
    constexpr double kMargin = 1e-4;  // relative to the magnitudes of the terms
    unsigned outsideAll = 0x3Fu;      // bit 2r: coordinate r above +w, bit 2r+1: below -w
    for (int corner = 0; corner < 8 && outsideAll != 0; ++corner) {
        const double v[4] = {(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                             (corner & 4) ? high.z : low.z, 1.0};
        double c[4], mag[4];
        for (int row = 0; row < 4; ++row) {
            c[row] = 0.0;
            mag[row] = 0.0;
            for (int k = 0; k < 4; ++k) {
                c[row] += t.m[k * 4 + row] * v[k];
                mag[row] += t.magnitude[k * 4 + row] * std::fabs(v[k]);
            }
        }
        unsigned outside = 0;
        for (int row = 0; row < 3; ++row) {
            // Example: row and w magnitudes of 10 and 10 give a slack of 0.002, so x - w must
            // exceed 0.002 to count as beyond +w. NaN coordinates fail both comparisons and set no
            // bit.
            const double slack = kMargin * (mag[row] + mag[3]);
            if (c[row] - c[3] > slack) outside |= 1u << (2 * row);
            if (-c[row] - c[3] > slack) outside |= 1u << (2 * row + 1);
        }
        outsideAll &= outside;
    }
    return outsideAll != 0;
}

void TriangleGroup::callList() const {
    GLint compiling = 0;  // a list being built takes the whole group, whatever the view
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    // The test reads the current projection and modelview, and it runs after draw has multiplied
    // in the node's matrix, so the box is tested where the group is drawn.
    if (hasBox && compiling == 0) {
        GLfloat projection[16], modelview[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        if (boxOutsideClipVolume(makeClipTransform(projection, modelview), boxLow, boxHigh)) {
            // Nothing of the group can reach the picture; leave OpenGL's current
            // normal and texture coordinate as the list would have.
            glNormal3fv(&lastNormal.x);
            if (hasTexCoords) {
                glTexCoord2fv(&lastTexCoord.x);
            }
            return;
        }
    }
    glCallList(static_cast<GLuint>(displayList));
}

// Does nothing when no list exists, since emitImmediate still needs the arrays then. Afterwards
// compile returns early and the existing list is kept.
void TriangleGroup::dropClientCopies() {
    if (displayList == -1) {
        return;
    }
    delete[] texCoords;
    delete[] positions;
    delete[] normals;
    texCoords = positions = normals = nullptr;
}

// The cull state is left as set for later draws; without a material it stays as the previous draw
// left it.
void TriangleGroup::draw() {
    glPushMatrix();
    glMultMatrixf(node->glMatrix);
    if (material != nullptr) {
        material->apply(0);
        if (material->twoSided != 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
    }
    if (displayList != -1) {
        callList();
    } else {
        emitImmediate(true);
    }
    if (material != nullptr) material->finish();
    glPopMatrix();
}

TransparentTriangleGroup::TransparentTriangleGroup(int triangleCount) : TriangleGroup(triangleCount) {
    transparent = 1;
}

// Resets only transparentSpare; the base class's spare values stay.
int TransparentTriangleGroup::clearSpare() {
    transparentSpare[0] = transparentSpare[1] = transparentSpare[2] = 0.0f;
    return 0;
}

// Depth writes are off while blending, so this surface does not hide what is drawn after it.
// Blending and depth writes are restored afterwards, and face culling ends set to back faces.
void TransparentTriangleGroup::draw() {
    glPushMatrix();
    glMultMatrixf(node->glMatrix);
    if (material != nullptr) {
        material->apply(0);
    }
    if (displayList != -1) {
        if (material == nullptr || material->twoSidedAlpha == 0) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDepthMask(GL_FALSE);
            callList();
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            // Culling front faces draws the back faces first, then back-face culling draws the
            // front faces; the two passes differ only while GL_CULL_FACE is enabled, which this
            // draw does not set.
            glCullFace(GL_FRONT);
            callList();
            glCullFace(GL_BACK);
            callList();
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    } else {
        // Without a list the draw is always additive, whatever the material asks for.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_FALSE);
        emitImmediate(false);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (material != nullptr) material->finish();
    glPopMatrix();
}
