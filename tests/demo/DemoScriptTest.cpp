// The demo script: its 49 entries, their layers and windows, which entries draw
// at chosen times, and the loading screen's progress steps.
#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/Timeline.h"
#include "demo/DemoScript.h"
#include "effects/EndScrollEffect.h"
#include "effects/EntertainmentSceneEffect.h"
#include "effects/FadeToBlackEffect.h"
#include "effects/FrontFadeInEffect.h"
#include "effects/GoggleSceneEffect.h"
#include "effects/GotosleepSceneEffect.h"
#include "effects/HighhusslutSceneEffect.h"
#include "effects/ImageFadeEffect.h"
#include "effects/KitchenSceneEffect.h"
#include "effects/LensStampEffect.h"
#include "effects/LoadingDotEffect.h"
#include "effects/OverlayEffect.h"
#include "effects/StartSceneEffect.h"
#include "effects/TrainSceneEffect.h"
#include "effects/WakeUpSceneEffect.h"
#include "effects/WorkWaspSceneEffect.h"
#include "platform/win32/testcontrol.h"
#include "tests/support/GlHarness.h"

namespace {

struct Row {
    int layer;
    float start, end;
    std::type_index type;
};

#define ROW(layer, start, end, cls) Row{layer, start, end, std::type_index(typeid(cls))}
const std::vector<Row> kScript = {
    ROW(2, 0, 10, FrontFadeInEffect),          ROW(3, 4, 14, TrainSceneEffect),
    ROW(1, 10, 41, StartSceneEffect),          ROW(2, 40, 42, ImageFadeEffect),
    ROW(3, 41, 43, ImageFadeEffect),           ROW(2, 42.5f, 43.5f, ImageFadeEffect),
    ROW(4, 3, 21, ImageFadeEffect),            ROW(2, 16, 40, ImageFadeEffect),
    ROW(1, 43, 79, WakeUpSceneEffect),         ROW(2, 43, 79, OverlayEffect),
    ROW(3, 44, 70, ImageFadeEffect),           ROW(4, 43, 79, LensStampEffect),
    ROW(1, 79, 93, KitchenSceneEffect),        ROW(2, 79, 93, OverlayEffect),
    ROW(3, 79, 93, ImageFadeEffect),           ROW(4, 79, 93, LensStampEffect),
    ROW(1, 93, 141, WorkWaspSceneEffect),      ROW(2, 93, 115, OverlayEffect),
    ROW(2, 115, 130, OverlayEffect),           ROW(2, 130, 141, OverlayEffect),
    ROW(3, 94, 114, ImageFadeEffect),          ROW(3, 115, 130, ImageFadeEffect),
    ROW(4, 93, 115, LensStampEffect),          ROW(4, 130, 141, LensStampEffect),
    ROW(1, 141, 204, EntertainmentSceneEffect), ROW(2, 141, 147, OverlayEffect),
    ROW(2, 147, 179, OverlayEffect),           ROW(2, 179, 184, OverlayEffect),
    ROW(2, 184, 192, OverlayEffect),           ROW(2, 192, 204, OverlayEffect),
    ROW(2, 147, 179, GoggleSceneEffect),       ROW(3, 135, 147, ImageFadeEffect),
    ROW(3, 147, 165, ImageFadeEffect),         ROW(3, 165, 179, ImageFadeEffect),
    ROW(3, 184, 192, ImageFadeEffect),         ROW(4, 141, 147, LensStampEffect),
    ROW(4, 179, 184, LensStampEffect),         ROW(4, 192, 204, LensStampEffect),
    ROW(1, 204, 250, GotosleepSceneEffect),    ROW(2, 204, 250, OverlayEffect),
    ROW(3, 210, 235, ImageFadeEffect),         ROW(4, 204, 227.3f, LensStampEffect),
    ROW(1, 250, 291, HighhusslutSceneEffect),  ROW(2, 250, 254, OverlayEffect),
    ROW(3, 245, 254, ImageFadeEffect),         ROW(2, 282, 286, ImageFadeEffect),
    ROW(2, 284, 314, ImageFadeEffect),         ROW(3, 284, 314, EndScrollEffect),
    ROW(4, 311, 315, FadeToBlackEffect),
};
#undef ROW

// Records each step with the number of entries added before it.
class RecordingLoadingScreen : public LoadingScreen {
public:
    void progressStep(int k) override {
        int entries = 0;
        for (TimelineLayer* layer : g_timeline.layers) entries += static_cast<int>(layer->effects.size());
        steps.push_back({k, entries});
        LoadingScreen::progressStep(k);
    }
    std::vector<std::pair<int, int>> steps;
};

// Stands in for an entry: notes its row number when it draws.
class RowEffect : public Effect {
public:
    RowEffect(int row_, std::vector<int>* drawn_) : row(row_), drawn(drawn_) {}
    int init() override { return 1; }
    int render(float) override {
        drawn->push_back(row);
        return 1;
    }
    int row;
    std::vector<int>* drawn;
};

class DemoScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        g_timeline.clear();
        win32test::recordMessageBoxes(true);  // the pictures are not there
        screen.show();
        buildDemoScript(screen);
        win32test::takeMessageBoxes();
        win32test::recordMessageBoxes(false);
    }
    void TearDown() override {
        g_timeline.clear();
        g_timeline.running = 0;
    }
    RecordingLoadingScreen screen;
};

TEST_F(DemoScriptTest, FortyNineEntriesInTableOrderOnLayersOneToFour) {
    ASSERT_EQ(g_timeline.layers.size(), 5u);
    EXPECT_TRUE(g_timeline.layers[0]->effects.empty());
    std::vector<size_t> next(5, 0);
    size_t total = 0;
    for (TimelineLayer* layer : g_timeline.layers) total += layer->effects.size();
    EXPECT_EQ(total, kScript.size());
    for (size_t row = 0; row < kScript.size(); ++row) {
        const Row& r = kScript[row];
        TimelineLayer* layer = g_timeline.layers[static_cast<size_t>(r.layer)];
        const size_t i = next[static_cast<size_t>(r.layer)]++;
        ASSERT_LT(i, layer->effects.size()) << "row " << row;
        EXPECT_EQ(std::type_index(typeid(*layer->effects[i])), r.type) << "row " << row;
        EXPECT_EQ(layer->starts[i], r.start) << "row " << row;
        EXPECT_EQ(layer->ends[i], r.end) << "row " << row;
    }

    // A few constructor arguments: the masked text fade, the additive picture, the overlays.
    auto* text3 = dynamic_cast<ImageFadeEffect*>(g_timeline.layers[3]->effects[2]);  // row 10
    ASSERT_NE(text3, nullptr);
    EXPECT_EQ(text3->image, "text3.jpg");
    EXPECT_EQ(text3->mask, "text3mask.jpg");
    EXPECT_EQ(text3->period, 26.0f);
    EXPECT_EQ(text3->flags, 0x52);
    EXPECT_EQ(text3->alpha, 0.8f);
    auto* presentation = dynamic_cast<ImageFadeEffect*>(g_timeline.layers[4]->effects[0]);  // row 6
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->image, "presentation.jpg");
    EXPECT_EQ(presentation->flags, 0x252);
    EXPECT_EQ(presentation->alpha, 0.9f);
    std::vector<int> overlayTypes;
    for (Effect* e : g_timeline.layers[2]->effects) {
        if (auto* overlay = dynamic_cast<OverlayEffect*>(e)) overlayTypes.push_back(overlay->type);
    }
    EXPECT_EQ(overlayTypes, (std::vector<int>{1, 1, 1, 5, 6, 6, 5, 1, 5, 4, 4, 2}));
}

TEST_F(DemoScriptTest, ProgressStepsComeBeforeRowsTwoEightAndOnAndFillTheColumn) {
    EXPECT_EQ(screen.steps, (std::vector<std::pair<int, int>>{
                                {1, 2}, {2, 8}, {3, 12}, {4, 16}, {5, 24}, {6, 38}, {7, 42}, {8, 45}}));
    EXPECT_EQ(screen.filledDot->x, 0.0f);
    EXPECT_EQ(screen.filledDot->y, 256.0f);
}

TEST_F(DemoScriptTest, EntriesDrawInsideTheirWindowsLayerByLayer) {
    // Every entry replaced by one that notes its row.
    std::vector<int> drawn;
    std::vector<size_t> next(5, 0);
    for (size_t row = 0; row < kScript.size(); ++row) {
        TimelineLayer* layer = g_timeline.layers[static_cast<size_t>(kScript[row].layer)];
        Effect*& slot = layer->effects[next[static_cast<size_t>(kScript[row].layer)]++];
        delete slot;
        slot = new RowEffect(static_cast<int>(row), &drawn);
    }
    g_timeline.running = 1;
    g_timeline.startTime = 0.0f;
    struct Case {
        float t;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {1.0f, {0}},
        {3.5f, {0, 6}},
        {5.0f, {0, 1, 6}},
        {42.0f, {4}},  // no scene part; only the "loggaq.jpg" fade of layer 3
        {42.7f, {5, 4}},
        {150.0f, {24, 26, 30, 32}},  // the goggle part after the overlay it shares layer 2 with
        {314.5f, {48}},
        {315.5f, {}},
    };
    for (const Case& c : cases) {
        drawn.clear();
        g_timeline.render(c.t);
        EXPECT_EQ(drawn, c.rows) << "t = " << c.t;
    }
}

}  // namespace
