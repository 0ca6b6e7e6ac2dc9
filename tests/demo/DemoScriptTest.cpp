// The demo script: its 49 entries, their layers and windows, which entries draw
// at chosen times, and the loading screen's progress steps.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/Timeline.h"
#include "demo/DemoScript.h"
#include "effects/EndScrollEffect.h"
#include "effects/EntertainmentSceneEffect.h"
#include "effects/FadeToBlackEffect.h"
#include "effects/FrontFadeInEffect.h"
#include "effects/FullscreenImageEffect.h"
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
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "tests/demo/FlushCounter.h"
#include "tests/extras/ArchiveFixture.h"
#include "tests/support/GlTest.h"
#include "tools/writers/KsfWriter.h"
#include "tools/writers/RarWriter.h"

namespace {

// What a script entry was built with: the constructor arguments of its class
// (picture fades: image, mask or "none", period, flags, alpha; overlays: the
// type; the end scroller and the fade to black: the period) and, for the scene
// parts, the archive members of their scenes in member order.
struct Args {
    // The mask is "none" for an unmasked fade (see fade), so the comparison with the effect's mask
    // checks that literal too.
    std::string image, mask;
    float period = 0;
    int flags = 0;
    float alpha = 0;
    // The type number given to OverlayEffect; 0 in rows of every other class.
    int overlay = 0;
    // The fixture tests compare only its size; DemoScriptScenesTest also uses the names to build
    // archive members.
    std::vector<std::string> scenes;
};

// Each helper fills only the fields its class's constructor takes and leaves the rest zero or
// empty, so the checks in the fixture compare only what applies.
Args none() { return {}; }
Args fade(const char* image, float period, int flags, float alpha) {
    return {image, "none", period, flags, alpha, 0, {}};
}
Args masked(const char* image, const char* mask, float period, int flags, float alpha) {
    return {image, mask, period, flags, alpha, 0, {}};
}
Args overlay(int type) {
    Args a;
    a.overlay = type;
    return a;
}
Args lasting(float period) {
    Args a;
    a.period = period;
    return a;
}
Args scenes(std::vector<std::string> members) {
    Args a;
    a.scenes = std::move(members);
    return a;
}

struct Row {
    int layer;
    float start, end;
    std::type_index type;
    Args args;
};

// Turns a class name into a type_index, so that a row's type can be compared with typeid of the
// effect buildDemoScript made.
#define ROW(layer, start, end, cls, args) Row{layer, start, end, std::type_index(typeid(cls)), args}
// The rows follow the order in which the script adds them. Within a layer, the k-th row here must
// be that layer's k-th effect, as entriesByRow assumes. Layer 0 holds no rows.
const std::vector<Row> kScript = {
    ROW(2, 0, 10, FrontFadeInEffect, none()),
    ROW(3, 4, 14, TrainSceneEffect, scenes({"trainscene.ksf"})),
    ROW(1, 10, 41, StartSceneEffect, scenes({"startscene3.ksf"})),
    ROW(2, 40, 42, ImageFadeEffect, fade("loggaq.jpg", 2, 0x52, 1)),
    ROW(3, 41, 43, ImageFadeEffect, fade("loggaq.jpg", 2, 0x4a, 1)),
    ROW(2, 42.5f, 43.5f, ImageFadeEffect, fade("loggaq.jpg", 1, 0x52, 1)),
    ROW(4, 3, 21, ImageFadeEffect, fade("presentation.jpg", 18, 0x252, 0.9f)),
    ROW(2, 16, 40, ImageFadeEffect, masked("deathmatch.jpg", "deathmatchmask.jpg", 24, 0x52, 1)),
    ROW(1, 43, 79, WakeUpSceneEffect, scenes({"wakeup5.ksf"})),
    ROW(2, 43, 79, OverlayEffect, overlay(1)),
    ROW(3, 44, 70, ImageFadeEffect, masked("text3.jpg", "text3mask.jpg", 26, 0x52, 0.8f)),
    ROW(4, 43, 79, LensStampEffect, none()),
    ROW(1, 79, 93, KitchenSceneEffect, scenes({"kitchen.ksf"})),
    ROW(2, 79, 93, OverlayEffect, overlay(1)),
    ROW(3, 79, 93, ImageFadeEffect, masked("text2.jpg", "text2mask.jpg", 14, 0x52, 0.9f)),
    ROW(4, 79, 93, LensStampEffect, none()),
    ROW(1, 93, 141, WorkWaspSceneEffect, scenes({"work3.ksf", "waspstart.ksf"})),
    ROW(2, 93, 115, OverlayEffect, overlay(1)),
    ROW(2, 115, 130, OverlayEffect, overlay(5)),
    ROW(2, 130, 141, OverlayEffect, overlay(6)),
    ROW(3, 94, 114, ImageFadeEffect, masked("text4.jpg", "text4mask.jpg", 20, 0x52, 0.9f)),
    ROW(3, 115, 130, ImageFadeEffect, masked("ctext1.jpg", "ctext1mask.jpg", 15, 0x52, 0.9f)),
    ROW(4, 93, 115, LensStampEffect, none()),
    ROW(4, 130, 141, LensStampEffect, none()),
    ROW(1, 141, 204, EntertainmentSceneEffect,
        scenes({"entertainment.ksf", "waspswarm.ksf", "waspspray.ksf", "waspflight.ksf"})),
    ROW(2, 141, 147, OverlayEffect, overlay(6)),
    ROW(2, 147, 179, OverlayEffect, overlay(5)),
    ROW(2, 179, 184, OverlayEffect, overlay(1)),
    ROW(2, 184, 192, OverlayEffect, overlay(5)),
    ROW(2, 192, 204, OverlayEffect, overlay(4)),
    ROW(2, 147, 179, GoggleSceneEffect, scenes({"goggle.ksf"})),
    ROW(3, 135, 147, ImageFadeEffect, masked("text1.jpg", "text1mask.jpg", 12, 0x52, 0.9f)),
    ROW(3, 147, 165, ImageFadeEffect, masked("ctext2.jpg", "ctext2mask.jpg", 18, 0x52, 0.9f)),
    ROW(3, 165, 179, ImageFadeEffect, masked("ctext3.jpg", "ctext3mask.jpg", 14, 0x52, 0.9f)),
    ROW(3, 184, 192, ImageFadeEffect, masked("ctext4.jpg", "ctext4mask.jpg", 8, 0x52, 0.9f)),
    ROW(4, 141, 147, LensStampEffect, none()),
    ROW(4, 179, 184, LensStampEffect, none()),
    ROW(4, 192, 204, LensStampEffect, none()),
    ROW(1, 204, 250, GotosleepSceneEffect, scenes({"gotosleep.ksf"})),
    ROW(2, 204, 250, OverlayEffect, overlay(4)),
    ROW(3, 210, 235, ImageFadeEffect, masked("freedom.jpg", "freedommask.jpg", 25, 0x52, 0.9f)),
    ROW(4, 204, 227.3f, LensStampEffect, none()),
    ROW(1, 250, 291, HighhusslutSceneEffect, scenes({"highhusslut.ksf"})),
    ROW(2, 250, 254, OverlayEffect, overlay(2)),
    ROW(3, 245, 254, ImageFadeEffect, masked("credits.jpg", "creditsmask.jpg", 9, 0x52, 0.7f)),
    ROW(2, 282, 286, ImageFadeEffect, fade("endscrollback.jpg", 4, 0x52, 1)),
    ROW(2, 284, 314, ImageFadeEffect, fade("endscrollback.jpg", 30, 0x4a, 1)),
    ROW(3, 284, 314, EndScrollEffect, lasting(30)),
    ROW(4, 311, 315, FadeToBlackEffect, lasting(6)),
};
#undef ROW

// The scenes a scene part owns, in the order its constructor loads them; empty
// for any other effect.
std::vector<Scene*> scenesOf(Effect* e) {
    // The first matching class wins. Parts with several scenes list them in load order, to line up
    // with Args::scenes.
    if (auto* p = dynamic_cast<TrainSceneEffect*>(e)) return {p->scene};
    if (auto* p = dynamic_cast<StartSceneEffect*>(e)) return {p->scene};
    if (auto* p = dynamic_cast<WakeUpSceneEffect*>(e)) return {p->scene};
    if (auto* p = dynamic_cast<KitchenSceneEffect*>(e)) return {p->scene};
    if (auto* p = dynamic_cast<WorkWaspSceneEffect*>(e)) return {p->work3, p->waspstart};
    if (auto* p = dynamic_cast<EntertainmentSceneEffect*>(e))
        return {p->entertainment, p->waspswarm, p->waspspray, p->waspflight};
    if (auto* p = dynamic_cast<GoggleSceneEffect*>(e)) return {p->scene};
    if (auto* p = dynamic_cast<GotosleepSceneEffect*>(e)) return {p->scene};
    if (auto* p = dynamic_cast<HighhusslutSceneEffect*>(e)) return {p->scene};
    return {};
}

// The effect of each script row, found by its layer and its place there.
std::vector<Effect*> entriesByRow() {
    std::vector<Effect*> entries;
    // One counter per layer, 0 to 4, so the k-th row of a layer maps to that layer's k-th effect.
    std::vector<size_t> next(5, 0);
    for (const Row& r : kScript) {
        // at() throws when the timeline has fewer layers than the row names.
        TimelineLayer* layer = g_timeline.layers.at(static_cast<size_t>(r.layer));
        const size_t i = next[static_cast<size_t>(r.layer)]++;
        // nullptr when the layer has fewer effects than rows, so a short script fails an ASSERT_NE
        // instead of reading past the end.
        entries.push_back(i < layer->effects.size() ? layer->effects[i] : nullptr);
    }
    return entries;
}

// Records each step with the number of entries added before it.
class RecordingLoadingScreen : public LoadingScreen {
public:
    // Counts every effect added so far, records (k, count), then calls the base so the dots still
    // draw. For example, {2, 8} means step 2 came while rows 0 to 7 were in, that is, before row
    // 8.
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
    // Rows are distinguished only by the row number they push when drawn.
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
        // g_timeline is global; clearing it keeps entries left by earlier tests out of these
        // counts.
        g_timeline.clear();
        win32test::recordMessageBoxes(true);  // the pictures are not there
        screen.show();
        buildDemoScript(screen);
        // Throws away the boxes for the missing pictures, so they neither fail this test nor reach
        // later ones.
        win32test::takeMessageBoxes();
        win32test::recordMessageBoxes(false);
    }
    void TearDown() override {
        g_timeline.clear();
        // Resets running as well, because EntriesDrawInsideTheirWindowsLayerByLayer sets it on the
        // shared timeline.
        g_timeline.running = 0;
    }
    RecordingLoadingScreen screen;
};

TEST_F(DemoScriptTest, FortyNineEntriesInTableOrderOnLayersOneToFour) {
    ASSERT_EQ(g_timeline.layers.size(), 5u);
    EXPECT_TRUE(g_timeline.layers[0]->effects.empty());
    size_t total = 0;
    for (TimelineLayer* layer : g_timeline.layers) total += layer->effects.size();
    EXPECT_EQ(total, kScript.size());
    std::vector<size_t> next(5, 0);
    const std::vector<Effect*> entries = entriesByRow();
    for (size_t row = 0; row < kScript.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Row& r = kScript[row];
        TimelineLayer* layer = g_timeline.layers[static_cast<size_t>(r.layer)];
        const size_t i = next[static_cast<size_t>(r.layer)]++;
        Effect* e = entries[row];
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::type_index(typeid(*e)), r.type);
        // An exact float comparison holds, because the script and the table give the same
        // literals.
        EXPECT_EQ(layer->starts[i], r.start);
        EXPECT_EQ(layer->ends[i], r.end);
        if (auto* f = dynamic_cast<ImageFadeEffect*>(e)) {
            EXPECT_EQ(f->image, r.args.image);
            EXPECT_EQ(f->mask, r.args.mask);
            EXPECT_EQ(f->period, r.args.period);
            EXPECT_EQ(f->flags, r.args.flags);
            EXPECT_EQ(f->alpha, r.args.alpha);
        } else if (auto* o = dynamic_cast<OverlayEffect*>(e)) {
            EXPECT_EQ(o->type, r.args.overlay);
        } else if (auto* scroll = dynamic_cast<EndScrollEffect*>(e)) {
            EXPECT_EQ(scroll->period, r.args.period);
        } else if (auto* black = dynamic_cast<FadeToBlackEffect*>(e)) {
            EXPECT_EQ(black->period, r.args.period);
        }
        EXPECT_EQ(scenesOf(e).size(), r.args.scenes.size());
    }
}

// Step k leaves the filled dot at y = 32 * k, so after step 8 it sits at 256, the bottom of the
// column of nine dots drawn at 0 to 256.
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
        // A reference to the slot, so the original is deleted and its place reused; the layer's
        // starts and ends stay, keeping every window as the script set it.
        Effect*& slot = layer->effects[next[static_cast<size_t>(kScript[row].layer)]++];
        delete slot;
        slot = new RowEffect(static_cast<int>(row), &drawn);
    }
    // With startTime 0, render(t) takes t as script time directly.
    g_timeline.running = 1;
    g_timeline.startTime = 0.0f;
    struct Case {
        float t;
        std::vector<int> rows;
    };
    // Worked cases: at 42.0 row 3 (40-42) is closed at its end and row 2 (10-41) is over, leaving
    // row 4 (41-43). At 42.7 row 5 on layer 2 (42.5-43.5) comes before row 4 on layer 3. At 150,
    // layer 1 gives row 24, layer 2 gives rows 26 and 30, layer 3 gives row 32, and layer 4 gives
    // nothing.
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

// Every scene member holds one camera named after the member, so a scene
// tells which member it was loaded from.
TEST(DemoScriptScenesTest, EachScenePartLoadsItsOwnMembers) {
    // Builds one archive member per scene name. Each member holds a camera named after it, so a
    // swapped or repeated member shows up as a wrong name.
    ZZ_REQUIRE_GL();
    std::vector<rarwriter::Member> members;
    for (const Row& r : kScript) {
        for (const std::string& name : r.args.scenes) {
            ksf::Writer w;
            ksf::Camera camera;
            camera.name = name;
            w.camera(camera);
            members.push_back(testfx::storedMember(name, w.finish()));
        }
    }
    // The scene names come to 1 + 1 + 1 + 1 + 2 + 4 + 1 + 1 + 1 = 13.
    ASSERT_EQ(members.size(), 13u);
    testfx::ArchiveFolder folder(members);
    ASSERT_TRUE(folder.opened);
    // The fixture is not used here, so the shared timeline is emptied by hand before and after.
    g_timeline.clear();
    win32test::recordMessageBoxes(true);  // pictures, lights and nodes the scenes lack
    LoadingScreen screen;
    buildDemoScript(screen);
    win32test::takeMessageBoxes();
    win32test::recordMessageBoxes(false);

    const std::vector<Effect*> entries = entriesByRow();
    for (size_t row = 0; row < kScript.size(); ++row) {
        if (kScript[row].args.scenes.empty()) continue;
        SCOPED_TRACE("row " + std::to_string(row));
        const std::vector<Scene*> loaded = scenesOf(entries[row]);
        ASSERT_EQ(loaded.size(), kScript[row].args.scenes.size());
        for (size_t k = 0; k < loaded.size(); ++k) {
            ASSERT_NE(loaded[k], nullptr);
            // A scene with no camera was not loaded from its member.
            ASSERT_EQ(loaded[k]->cameras.size(), 1u) << kScript[row].args.scenes[k] << " not loaded";
            EXPECT_STREQ(loaded[k]->cameras[0]->name, kScript[row].args.scenes[k].c_str());
        }
    }
    g_timeline.clear();
}

// The loading screen's pictures replaced by ones that note each init and each
// draw with the position and the number of buffer swaps begun before it.
struct PictureLog {
    // Here swaps is the count of buffer swaps since swapsBefore at the moment of the init or draw.
    struct Draw {
        std::string what;  // "logo", "empty", "filled"; "init ..." for an init
        float x, y;
        int swaps;
        bool operator==(const Draw& o) const { return what == o.what && x == o.x && y == o.y && swaps == o.swaps; }
    };
    std::vector<Draw> draws;
    int swapsBefore = 0;
    void note(const std::string& what, float x, float y) { draws.push_back({what, x, y, flushcount::flushes() - swapsBefore}); }
};

// Lets gtest print Draw values when the vectors differ.
std::ostream& operator<<(std::ostream& os, const PictureLog::Draw& d) {
    return os << "{" << d.what << " (" << d.x << ", " << d.y << ") after " << d.swaps << " swaps}";
}

class LoggedLogo : public FullscreenImageEffect {
public:
    explicit LoggedLogo(PictureLog* log) : FullscreenImageEffect("logo.jpg"), log_(log) {}
    int init() override {
        log_->note("init logo", 0, 0);
        return 1;
    }
    int render(float) override {
        log_->note("logo", 0, 0);
        return 1;
    }

private:
    PictureLog* log_;
};

// Its render logs the dot's x and y members, so the log shows where the loading screen placed each
// dot before drawing it.
class LoggedDot : public LoadingDotEffect {
public:
    LoggedDot(PictureLog* log, const char* what)
        : LoadingDotEffect("loaddot.jpg", 10.0f, 131, 0.5f, 0.5f), log_(log), what_(what) {}
    int init() override {
        log_->note(std::string("init ") + what_, 0, 0);
        return 1;
    }
    int render(float) override {
        log_->note(what_, x, y);
        return 1;
    }

private:
    PictureLog* log_;
    const char* what_;
};

TEST(LoadingScreenTest, EachPictureAndEachStepIsDrawnIntoBothBuffers) {
    ZZ_REQUIRE_GL();
    PictureLog log;
    LoadingScreen screen;
    // Deletes the pictures the constructor made before putting the logging ones in their place.
    delete screen.logo;
    delete screen.emptyDot;
    delete screen.filledDot;
    screen.logo = new LoggedLogo(&log);
    screen.emptyDot = new LoggedDot(&log, "empty");
    screen.filledDot = new LoggedDot(&log, "filled");
    // The baseline, so swap counts start from 0 at show().
    log.swapsBefore = flushcount::flushes();

    screen.show();
    using Draw = PictureLog::Draw;
    std::vector<Draw> expected = {{"init logo", 0, 0, 0}, {"logo", 0, 0, 0}, {"init empty", 0, 0, 0}};
    // For buffer b, every draw comes after b swaps. The logo is drawn again for the second buffer,
    // nine empty dots follow at y = 0, 32, ..., 256, then the filled dot at 0, 0; each init
    // happens once, before its first draw.
    for (int buffer = 0; buffer < 2; ++buffer) {
        if (buffer == 1) expected.push_back({"logo", 0, 0, 1});
        for (int k = 0; k < 9; ++k) expected.push_back({"empty", 0, 32.0f * k, buffer});
        if (buffer == 0) expected.push_back({"init filled", 0, 0, 0});
        expected.push_back({"filled", 0, 0, buffer});
    }
    EXPECT_EQ(log.draws, expected);
    EXPECT_EQ(flushcount::flushes() - log.swapsBefore, 2) << "one swap after each buffer's picture";

    log.draws.clear();
    // Each step draws the filled dot once per buffer, at y = 32 * k: step 1 at y 32 after 2 and 3
    // swaps, step 8 at y 256 after 4 and 5 swaps. That makes 6 swaps in all.
    screen.progressStep(1);
    screen.progressStep(8);
    EXPECT_EQ(log.draws, (std::vector<Draw>{{"filled", 0, 32, 2}, {"filled", 0, 32, 3}, {"filled", 0, 256, 4},
                                             {"filled", 0, 256, 5}}));
    EXPECT_EQ(flushcount::flushes() - log.swapsBefore, 6);
}

}  // namespace
