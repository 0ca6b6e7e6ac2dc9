// Timeline and its layers.
#include "core/Timeline.h"

#include <cstddef>

#include "core/WorkSubmission.h"

// Deleting each effect runs its virtual destructor, which frees what that effect owns.
TimelineLayer::~TimelineLayer() {
    for (Effect* effect : effects) {
        delete effect;
    }
    effects.clear();
}

int TimelineLayer::add(Effect* effect, float start, float end) {
    effects.push_back(effect);
    starts.push_back(start);
    ends.push_back(end);
    return 1;
}

int TimelineLayer::initAll() {
    for (Effect* effect : effects) {
        effect->init();
    }
    return 1;
}

int TimelineLayer::render(float t) {
    for (size_t i = 0; i < effects.size(); ++i) {
        // The bounds are strict. An entry from 10 to 20 is skipped at exactly t = 10 and t = 20,
        // and its local time stays within (0, 10).
        if (starts[i] < t && t < ends[i]) {
            float local = t - starts[i];
            effects[i]->render(local);
            submission::flushPiece();  // the renderer starts on it while the next effect prepares
        }
    }
    return 1;
}

Timeline::~Timeline() { clear(); }

// layerCount holds only this call's n, while layers grows by n. After two calls the two differ.
int Timeline::createLayers(const int& n) {
    layerCount = n;
    for (int i = 0; i < n; ++i) {
        layers.push_back(new TimelineLayer());
    }
    return 1;
}

int Timeline::add(Effect* effect, int layer, float start, float end) {
    // The check is against layers.size(), not layerCount, so layers from every createLayers call
    // are valid targets.
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) {
        return 0;
    }
    return layers[static_cast<size_t>(layer)]->add(effect, start, end);
}

int Timeline::prepare() {
    for (TimelineLayer* layer : layers) {
        layer->initAll();
    }
    running = 1;
    return 1;
}

int Timeline::render(float now) {
    if (running) {
        // Before prepare, no layer renders, though frameCount still counts the call. When now
        // precedes startTime, t is negative and no entry with a non-negative start matches.
        float t = now - startTime;
        for (TimelineLayer* layer : layers) {
            layer->render(t);
        }
    }
    frameCount += 1;
    return 1;
}

// Emptying the vector means a later clear, including the one in ~Timeline, finds nothing to delete
// twice. layerCount is left unchanged.
void Timeline::clear() {
    for (TimelineLayer* layer : layers) {
        delete layer;
    }
    layers.clear();
}
