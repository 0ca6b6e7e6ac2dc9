// The mesh drawer: positions as a vertex array, faces as array elements.
#include "effects/SphereMeshEffect.h"

#include "effects/LineDrawing.h"
#include "effects/SimpleMesh.h"
#include "runtime/GlApi.h"
#include "runtime/RenderStateCache.h"
#include "scene/Scene.h"

SphereMeshEffect::SphereMeshEffect() {
    scene = new Scene();
    // The load result is not checked, and render updates this scene whatever the load delivered.
    loadSceneMember(scene, "scenes/cam1.ksf");
    scene->cameraIndex = 2;
    depthState = new DepthState();
    mesh = loadSimpleMesh("scenes/sphere.kmf");
}

SphereMeshEffect::~SphereMeshEffect() {
    delete scene;
    delete depthState;
    delete mesh;
    closeLineVideo(video);
}

// Depth test and back-face culling are on and fog is off. The video opened here is closed only in
// the destructor.
int SphereMeshEffect::init() {
    depthState->depthTest = 1;
    depthState->cullFace = 1;
    depthState->cullMode = GL_BACK;
    depthState->fog = 0;
    openLineVideo(video);
    return 1;
}

// The scene advances 15 frames per second of t (t = 2 → frame 30). It is updated but not drawn, so
// only the mesh appears. The push and pop keep any modelview change made this frame from carrying
// into the next one.
int SphereMeshEffect::render(float t) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_renderStateCache.applyDepthState(depthState);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    scene->update(t * 15.0f);
    drawMesh();
    glPopMatrix();
    return 1;
}

void SphereMeshEffect::drawMesh() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With no mesh or a missing array, an empty glBegin/glEnd pair is still issued and draws
    // nothing.
    const bool hasFaces = mesh && mesh->positions && mesh->positionIndices;
    if (hasFaces) glVertexPointer(3, GL_FLOAT, 0, mesh->positions);
    // Each face takes three indices, so faceCount 2 → 6 glArrayElement calls. The vertex array
    // client state stays enabled after return.
    glBegin(GL_TRIANGLES);
    // The loader has checked every index against the positions.
    if (hasFaces)
        for (int i = 0; i < 3 * mesh->faceCount; ++i) glArrayElement(mesh->positionIndices[i]);
    glEnd();
}

// frameAt only picks the frame index. The line field reads dibBits, which hold the frame last
// grabbed.
void SphereMeshEffect::drawLineField(float t) {
    currentFrame = video.frameAt(t);
    drawNoiseLineField(video.video.dibBits, t, frameSize, originX, originZ, persistence);
}
