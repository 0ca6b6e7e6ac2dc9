// Timeline: the time window, draw order, layers and ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Timeline.h"

namespace {

// One call seen on a RecordingEffect; the id lets a test rebuild the order in which the timeline
// initialised, drew and deleted its effects.
struct Event {
    std::string what;  // "init", "render", "delete"
    int id;
    // The local time handed to render; init and delete events carry 0, so only render events hold
    // a meaningful value here.
    float local;
};

// Shared log for every RecordingEffect. SetUp empties it, so each test starts clean, and effects
// the timeline deletes still append here after the test has let go of its pointers.
std::vector<Event> g_events;

// Both init and render return 1, so whatever the timeline draws or skips follows from its windows
// and layers alone.
class RecordingEffect : public Effect {
public:
    explicit RecordingEffect(int id) : id_(id) {}
    // Logging on destruction lets a test count how often, and in which order, the timeline deletes
    // each effect.
    ~RecordingEffect() override { g_events.push_back({"delete", id_, 0}); }
    int init() override {
        g_events.push_back({"init", id_, 0});
        return 1;
    }
    int render(float localTime) override {
        g_events.push_back({"render", id_, localTime});
        return 1;
    }

private:
    int id_;
};

// The ids of the logged events of one kind, in log order; the string compares to the C string by
// content.
std::vector<int> idsOf(const char* what) {
    std::vector<int> ids;
    for (const Event& e : g_events) {
        if (e.what == what) ids.push_back(e.id);
    }
    return ids;
}

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
};

// The window is open at both ends. With start 10 and end 20, t = 10 and t = 20 draw nothing, and t
// = 15.5 draws at local 15.5 - 10 = 5.5.
TEST_F(TimelineTest, RendersOnlyStrictlyInsideTheWindowAtLocalTime) {
    struct Case {
        float t;
        bool draws;
        float local;
    };
    const Case cases[] = {
        {10.0f, false, 0},          // at the start
        {10.001f, true, 0.001f},    // just after it
        {15.5f, true, 5.5f},
        {20.0f, false, 0},          // at the end
        {25.0f, false, 0},
        {9.0f, false, 0},
    };
    for (const Case& c : cases) {
        Timeline tl;
        tl.createLayers(1);
        ASSERT_EQ(tl.add(new RecordingEffect(1), 0, 10.0f, 20.0f), 1);
        tl.prepare();
        // Drops the init event from prepare, so that g_events[0] is the render event whenever one
        // drew.
        g_events.clear();
        tl.render(c.t);
        std::vector<int> drawn = idsOf("render");
        ASSERT_EQ(drawn.size(), c.draws ? 1u : 0u) << "t = " << c.t;
        if (c.draws) {
            // A tolerance, because 10.001f - 10.0f is not exactly 0.001f in float.
            EXPECT_NEAR(g_events[0].local, c.local, 1e-5) << "t = " << c.t;
        }
    }
}

// Worked: 5003.75 - 5000.25 = 3.5, minus the entry's start of 1.0 gives 2.5. EXPECT_EQ demands the
// same bits, so the timeline must reach this value with the same float steps.
TEST_F(TimelineTest, TimeIsMeasuredFromStartTimeInSinglePrecision) {
    Timeline tl;
    tl.createLayers(1);
    tl.add(new RecordingEffect(1), 0, 1.0f, 100.0f);
    tl.prepare();
    tl.startTime = 5000.25f;
    g_events.clear();
    tl.render(5003.75f);
    ASSERT_EQ(idsOf("render").size(), 1u);
    float t = 5003.75f - 5000.25f;
    EXPECT_EQ(g_events[0].local, t - 1.0f);
}

// At t = 150, id 10 (0-200) draws on layer 1, then 26 (147-179) and 27 (100-179) on layer 2 in
// insertion order; 30 (0-50) and 40 (0-10) are closed. Init order follows layer, then insertion,
// too.
TEST_F(TimelineTest, DrawsByLayerThenInsertionAndOverlappingEntriesAllDraw) {
    Timeline tl;
    tl.createLayers(5);
    // Added out of layer order; layer 2 has two overlapping entries.
    tl.add(new RecordingEffect(30), 3, 0.0f, 50.0f);
    tl.add(new RecordingEffect(26), 2, 147.0f, 179.0f);
    tl.add(new RecordingEffect(10), 1, 0.0f, 200.0f);
    tl.add(new RecordingEffect(27), 2, 100.0f, 179.0f);
    tl.add(new RecordingEffect(40), 4, 0.0f, 10.0f);  // outside the window at 150
    tl.prepare();
    EXPECT_EQ(idsOf("init"), (std::vector<int>{10, 26, 27, 30, 40}));
    g_events.clear();
    tl.render(150.0f);
    EXPECT_EQ(idsOf("render"), (std::vector<int>{10, 26, 27}));
}

// Two calls of 2 and 3 give 5 layers, with the first pointer unchanged, while layerCount keeps
// only the last call's count.
TEST_F(TimelineTest, CreateLayersAppendsAndAddRejectsLayersOutsideTheList) {
    Timeline tl;
    tl.createLayers(2);
    TimelineLayer* first = tl.layers[0];
    tl.createLayers(3);
    ASSERT_EQ(tl.layers.size(), 5u);
    EXPECT_EQ(tl.layers[0], first);
    EXPECT_EQ(tl.layerCount, 3);

    // A stack object: the rejected adds must leave it untouched, or the timeline would later
    // delete memory it never owned.
    RecordingEffect kept(99);
    EXPECT_EQ(tl.add(&kept, -1, 0.0f, 1.0f), 0);
    EXPECT_EQ(tl.add(&kept, 5, 0.0f, 1.0f), 0);
    for (TimelineLayer* layer : tl.layers) {
        EXPECT_TRUE(layer->effects.empty());
    }
    // Index 4 is the last valid layer after 2 + 3 were created.
    EXPECT_EQ(tl.add(new RecordingEffect(1), 4, 0.0f, 1.0f), 1);
    EXPECT_EQ(tl.layers[4]->effects.size(), 1u);
}

TEST_F(TimelineTest, RenderBeforePrepareCountsTheFrameAndDrawsNothing) {
    Timeline tl;
    tl.createLayers(1);
    tl.add(new RecordingEffect(1), 0, 0.0f, 10.0f);
    EXPECT_EQ(tl.render(5.0f), 1);
    EXPECT_EQ(tl.render(6.0f), 1);
    EXPECT_TRUE(idsOf("render").empty());
    EXPECT_EQ(tl.frameCount, 2);
    tl.prepare();
    tl.render(5.0f);
    EXPECT_EQ(idsOf("render").size(), 1u);
    EXPECT_EQ(tl.frameCount, 3);
}

// Deletion runs by layer, then insertion: ids 1 and 3 on layer 0, then 2 on layer 1, giving 1, 3,
// 2. The layers are emptied too, so a later render and the destructor find nothing.
TEST_F(TimelineTest, ClearDeletesEveryEffectOnceInOrder) {
    {
        Timeline tl;
        tl.createLayers(2);
        tl.add(new RecordingEffect(1), 0, 0.0f, 10.0f);
        tl.add(new RecordingEffect(2), 1, 0.0f, 10.0f);
        tl.add(new RecordingEffect(3), 0, 0.0f, 10.0f);
        tl.prepare();
        tl.clear();
        EXPECT_EQ(idsOf("delete"), (std::vector<int>{1, 3, 2}));
        EXPECT_TRUE(tl.layers.empty());
        g_events.clear();
        tl.render(5.0f);
        EXPECT_TRUE(g_events.empty());
    }
    // The destructor found nothing left to delete.
    EXPECT_TRUE(idsOf("delete").empty());
}

}  // namespace
