// Triangle groups: display lists compiled at load time, drawn with the mesh's
// matrix and the material's state.
#include "scene/TriangleGroup.h"

#include <cstddef>

#include "core/ExtensionLoader.h"
#include "core/GlApi.h"
#include "scene/Material.h"
#include "scene/SceneNode.h"

TriangleListBase::~TriangleListBase() {
    if (displayList != -1) {
        glDeleteLists(static_cast<GLuint>(displayList), 1);
    }
}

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

int TriangleGroup::clearSpare() {
    spare[0] = spare[1] = spare[2] = 0.0f;
    return 0;
}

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

void TriangleGroup::compile() {
    if (positions == nullptr) {
        return;  // the client copies are gone; the list made from them stays
    }
    if (displayList != -1) {
        glDeleteLists(static_cast<GLuint>(displayList), 1);
        displayList = -1;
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

void TriangleGroup::dropClientCopies() {
    if (displayList == -1) {
        return;
    }
    delete[] texCoords;
    delete[] positions;
    delete[] normals;
    texCoords = positions = normals = nullptr;
}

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
        glCallList(static_cast<GLuint>(displayList));
    } else {
        emitImmediate(true);
    }
    if (material != nullptr) material->finish();
    glPopMatrix();
}

TransparentTriangleGroup::TransparentTriangleGroup(int triangleCount) : TriangleGroup(triangleCount) {
    transparent = 1;
}

int TransparentTriangleGroup::clearSpare() {
    transparentSpare[0] = transparentSpare[1] = transparentSpare[2] = 0.0f;
    return 0;
}

void TransparentTriangleGroup::draw() {
    glPushMatrix();
    glMultMatrixf(node->glMatrix);
    if (material != nullptr) {
        material->apply(0);
    }
    if (displayList != -1) {
        const GLuint list = static_cast<GLuint>(displayList);
        if (material == nullptr || material->twoSidedAlpha == 0) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDepthMask(GL_FALSE);
            glCallList(list);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glCullFace(GL_FRONT);
            glCallList(list);
            glCullFace(GL_BACK);
            glCallList(list);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    } else {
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
