// The mesh drawer: positions as a vertex array, faces as array elements.
#include "extras/SphereMeshEffect.h"

#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "extras/LineDrawing.h"
#include "extras/SimpleMesh.h"
#include "scene/Scene.h"

SphereMeshEffect::SphereMeshEffect() : SceneCameraEffect("scenes/cam1.ksf", 15.0f) {
    mesh = loadSimpleMesh("scenes/sphere.kmf");
}

SphereMeshEffect::~SphereMeshEffect() { delete mesh; }

void SphereMeshEffect::drawMesh() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    const bool hasFaces = mesh && mesh->positions && mesh->positionIndices;
    if (hasFaces) glVertexPointer(3, GL_FLOAT, 0, mesh->positions);
    glBegin(GL_TRIANGLES);
    // The loader has checked every index against the positions.
    if (hasFaces)
        for (int i = 0; i < 3 * mesh->faceCount; ++i) glArrayElement(mesh->positionIndices[i]);
    glEnd();
}

void SphereMeshEffect::drawLineField(float t) {
    currentFrame = video.frameAt(t);
    drawNoiseLineField(video.video.dibBits, t, frameSize, originX, originZ, persistence);
}
