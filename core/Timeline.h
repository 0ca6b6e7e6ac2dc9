// The sequencer: numbered layers of (effect, start, end) entries. Each frame every
// entry whose window strictly contains the timeline time renders at its local time,
// layer by layer and, within a layer, in insertion order.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Effect.h"
#include "core/ManagerBase.h"

class TimelineLayer {
public:
    TimelineLayer() = default;
    TimelineLayer(const TimelineLayer&) = delete;
    TimelineLayer& operator=(const TimelineLayer&) = delete;
    // Deletes every effect, in insertion order.
    virtual ~TimelineLayer();

    // Appends the entry and takes ownership of the effect; returns 1. No sorting.
    int add(Effect* effect, float start, float end);
    // Effect::init on each entry in insertion order; returns 1.
    int initAll();
    // Renders every entry with start < t < end at local time t - start; returns 1.
    int render(float t);

    // Parallel arrays: entry i is (effects[i], starts[i], ends[i]). Never
    // reordered or shortened while the layer lives.
    std::vector<Effect*> effects;  // owned
    std::vector<float> starts;     // seconds of timeline time
    std::vector<float> ends;       // seconds of timeline time
};

class Timeline : public ManagerBase {
public:
    Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    ~Timeline() override;

    int init() override { return prepare(); }
    int refresh() override { return 1; }

    // Appends n empty layers after any that exist; returns 1.
    int createLayers(const int& n);
    // 1 and the layer owns the effect when 0 <= layer < number of layers; else 0,
    // nothing is stored and the caller keeps the effect.
    int add(Effect* effect, int layer, float start, float end);
    // Effect::init of every entry, layer by layer; then the timeline runs. Returns 1.
    int prepare();
    // One frame at clock value now (seconds). Returns 1.
    int render(float now);
    // Deletes every layer and with it every effect; leaves no layers.
    void clear();

    std::vector<TimelineLayer*> layers;  // owned; index = layer number
    float startTime = 0.0f;              // clock seconds at which timeline time is 0
    uint8_t running = 0;                 // set by prepare
    int32_t frameCount = 0;              // render calls, running or not
    int32_t layerCount = 0;              // argument of the last createLayers
};

extern Timeline g_timeline;
