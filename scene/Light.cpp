// Omni and spot lights, and the per-frame hand-over of the first eight lights
// to fixed-function lighting.
#include "scene/Light.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "scene/Track.h"

LightNode::LightNode(const char* name_, const char* parentName_) : SceneNode(name_, parentName_) {
    type = kNodeLight;
}

LightNode::~LightNode() { delete colourTrack; }

void LightNode::update(float frame, const Matrix34& parent) {
    // Without a track, colour and position keep their last values.
    if (colourTrack != nullptr) {
        colourTrack->evaluate(&colour, frame);
    }
    if (positionTrack != nullptr) {
        positionTrack->evaluate(&position, frame);
    }
    placeByPosition(parent);
    updateChildren(frame);
}

int LightNode::drawDebug() {
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    // Lighting is off so glColor sets the white of a small three-segment marker, one unit in size,
    // at the light's position.
    glVertex3f(position.x, position.y, position.z);
    glVertex3f(position.x + 1.0f, position.y, position.z);
    glVertex3f(position.x + 1.0f, position.y + 1.0f, position.z);
    glVertex3f(position.x, position.y, position.z + 1.0f);
    glEnd();
    glEnable(GL_LIGHTING);
    for (SceneNode* child : children) {
        child->drawDebug();
    }
    return 1;
}

TargetLightNode::TargetLightNode(const char* name_, const char* parentName_) : LightNode(name_, parentName_) {
    type = kNodeTargetLight;
    kind = kLightTarget;
}

TargetLightNode::~TargetLightNode() { std::free(targetName); }

void TargetLightNode::setTargetName(const char* name_) {
    // The old name is freed before the copy. A null name is stored as an empty string, and a
    // failed malloc leaves targetName null.
    std::free(targetName);
    if (name_ == nullptr) {
        name_ = "";
    }
    size_t n = std::strlen(name_);
    targetName = static_cast<char*>(std::malloc(n + 1));
    if (targetName != nullptr) {
        std::memcpy(targetName, name_, n + 1);
    }
}

Vector3 TargetLightNode::direction() const {
    // The unit vector points from the target to the light, and target must be set. setup checks
    // this; drawDebug does not call direction.
    Vector3 d = position.subtract(target->position);
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return d.divideBy(len);
}

int TargetLightNode::drawDebug() {
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    const GLfloat yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, yellow);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, yellow);
    glBegin(GL_LINES);
    glColor3f(1.0f, 1.0f, 0.0f);
    glVertex3f(position.x, position.y, position.z);
    glColor3f(0.5f, 0.5f, 0.0f);
    if (target != nullptr) {
        glVertex3f(target->position.x, target->position.y, target->position.z);
    } else {
        glVertex3f(position.x, position.y, position.z);
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    for (SceneNode* child : children) {
        child->drawDebug();
    }
    return 1;
}

int LightList::add(LightNode* light) {
    lights.push_back(light);
    return 1;
}

GLenum LightList::lightId(int index) {
    // Slots 1 to 7 map to GL_LIGHT1 to GL_LIGHT7; any other index, 0 included, maps to GL_LIGHT0.
    if (index >= 1 && index <= 7) {
        return static_cast<GLenum>(GL_LIGHT0 + index);
    }
    return GL_LIGHT0;
}

// In OpenGL, GL_POSITION and GL_SPOT_DIRECTION are carried by the modelview matrix current at the
// call, so where the lights end up depends on what is loaded when setup runs.
int LightList::setup() {
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    // n is capped by maxLights and then by eight. With 3 lights, slots 7 down to 3 are switched
    // off; with none, all eight are off and lighting is disabled.
    int n = static_cast<int>(lights.size());
    if (n > maxLights) {
        n = maxLights;
    }
    if (n > 8) {
        n = 8;  // OpenGL guarantees eight lights
    }
    if (n > 0) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    for (int i = 7; i >= n; --i) {
        glDisable(lightId(i));
    }
    for (int i = 0; i < n; ++i) {
        LightNode* light = lights[static_cast<size_t>(i)];
        GLenum id = lightId(i);
        const GLfloat pos[4] = {light->position.x, light->position.y, light->position.z, 1.0f};
        if (light->kind == kLightOmni) {
            glLightfv(id, GL_POSITION, pos);
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_SPOT_EXPONENT, 20.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            // With these factors the light is practically unattenuated: at distance 1000 the
            // divisor is 1 + 1e-8 + 1e-9.
            glLightf(id, GL_LINEAR_ATTENUATION, 1e-11f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 1e-15f);
        } else if (light->kind == kLightTarget && static_cast<TargetLightNode*>(light)->target != nullptr) {
            TargetLightNode* spot = static_cast<TargetLightNode*>(light);
            Vector3 d = spot->direction();
            // The direction is negated so the cone points from the light toward the target. With
            // these factors, at distance 100 the divisor is 1 + 0.01 + 0.001, so the light is at
            // about 0.989 strength.
            const GLfloat dir[3] = {-d.x, -d.y, -d.z};
            glLightfv(id, GL_SPOT_DIRECTION, dir);
            glLightfv(id, GL_POSITION, pos);
            glLightf(id, GL_SPOT_CUTOFF, spot->cutOff);
            glLightf(id, GL_SPOT_EXPONENT, 1.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 1e-4f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 1e-7f);
        }
        // Scene lights add no ambient term; diffuse and specular both take the light's colour.
        const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat colour[4] = {light->colour.x, light->colour.y, light->colour.z, 1.0f};
        glLightfv(id, GL_AMBIENT, ambient);
        glLightfv(id, GL_DIFFUSE, colour);
        glLightfv(id, GL_SPECULAR, colour);
        glEnable(id);
    }
    return 1;
}

void LightList::setLighting(unsigned char on) {
    // Any non-zero value counts as on. Calls that do not change the stored flag are skipped.
    if (on != lightingFlag) {
        if (on != 0) {
            glEnable(GL_LIGHTING);
        } else {
            glDisable(GL_LIGHTING);
        }
        lightingFlag = on;
    }
}

// Only GL_LIGHT0's parameters are set; neither the light nor lighting is enabled here, and
// two-sided lighting is turned off.
int setupDefaultLight() {
    // The fourth component is 1: a positional light like every scene light.
    const GLfloat pos[4] = {0.0f, 10.0f, -30.0f, 1.0f};
    const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 0.2f};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
    return 1;
}
