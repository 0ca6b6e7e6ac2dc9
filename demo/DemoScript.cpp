// The script's table and the loading screen it is built behind.
#include "demo/DemoScript.h"

#include "core/DemoGlobals.h"
#include "core/Display.h"
#include "core/Timeline.h"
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

namespace {

// Layers 0 to 4 exist, but the script's entries use only layers 1 to 4.
constexpr int kLayers = 5;
// Place 0 gets the filled dot in show, and progress steps 1 to 8 fill the other eight places.
constexpr int kDotPlaces = 9;
// Place k sits at y = 32 k, so place 8 is at y = 256.
constexpr float kDotSpacing = 32.0f;

// Flag words of the picture fades.
constexpr int kFade = 0x52;
// Used only by entries 4 and 46.
constexpr int kFadeOut = 0x4a;
// Used only by entry 6.
constexpr int kAdditive = 0x252;

}  // namespace

// All three pictures are made here, before show initialises them. The copy operations are deleted
// in the header, so each pointer has a single owner.
LoadingScreen::LoadingScreen()
    : logo(new FullscreenImageEffect("logo.jpg")),
      emptyDot(new LoadingDotEffect("loaddot.jpg", 10.0f, 131, 0.5f, 0.5f)),
      filledDot(new LoadingDotEffect("loaddot2.jpg", 10.0f, 131, 0.5f, 0.5f)) {}

// WinMain deletes the screen only after the script is built and the timeline prepared, so no
// effect still draws these pictures.
LoadingScreen::~LoadingScreen() {
    delete logo;
    delete emptyDot;
    delete filledDot;
}

// Must run before the first progressStep, because it initialises the pictures that progressStep
// draws with.
void LoadingScreen::show() {
    // The same picture into both buffers; each picture is initialised just
    // before its first draw.
    for (int buffer = 0; buffer < 2; ++buffer) {
        // Each picture's init runs on the first pass only.
        if (buffer == 0) logo->init();
        logo->render(0.0f);
        if (buffer == 0) emptyDot->init();
        // Nine empty dots, at y = 0, 32, up to 256.
        for (int k = 0; k < kDotPlaces; ++k) {
            emptyDot->x = 0.0f;
            emptyDot->y = kDotSpacing * static_cast<float>(k);
            emptyDot->render(0.0f);
        }
        if (buffer == 0) filledDot->init();
        // The filled dot starts at place 0, so the first progress step fills place 1.
        filledDot->x = 0.0f;
        filledDot->y = 0.0f;
        filledDot->render(0.0f);
        // Swapping after each pass leaves both buffers holding the same picture, which
        // progressStep relies on.
        swapBuffers(&g_hdc);
    }
}

// Only the new dot is drawn over what both buffers already hold; the logo and empty dots are not
// redrawn. For k = 3 the dot lands at y = 96.
void LoadingScreen::progressStep(int k) {
    filledDot->x = 0.0f;
    filledDot->y = kDotSpacing * static_cast<float>(k);
    // Both buffers keep the earlier steps' dots and gain this one.
    for (int buffer = 0; buffer < 2; ++buffer) {
        // Drawn once per buffer: after the first swap the other buffer is the back buffer, and it
        // needs the dot too.
        filledDot->render(0.0f);
        swapBuffers(&g_hdc);
    }
}

void buildDemoScript(LoadingScreen& screen) {
    Timeline& t = g_timeline;
    // The layers must exist before the first add; every add here passes a layer below kLayers.
    t.createLayers(kLayers);

    t.add(new FrontFadeInEffect(), 2, 0.0f, 10.0f);                                           // 0
    t.add(new TrainSceneEffect(), 3, 4.0f, 14.0f);                                            // 1
    // Each progress step follows a group of effect constructions, so the dot climbs as they
    // finish; the steps run 1 to 8 in order.
    screen.progressStep(1);
    // From entry 8 on, each layer-1 scene starts where the previous one ended, through 291 at
    // entry 42.
    t.add(new StartSceneEffect(), 1, 10.0f, 41.0f);                                           // 2
    // Entries 3 to 5 reuse loggaq.jpg in three fades between 40 and 43.5. The number after the
    // file equals each entry's span: 2 for 40 to 42, 1 for 42.5 to 43.5.
    t.add(new ImageFadeEffect("loggaq.jpg", 2.0f, kFade, 1.0f), 2, 40.0f, 42.0f);             // 3
    t.add(new ImageFadeEffect("loggaq.jpg", 2.0f, kFadeOut, 1.0f), 3, 41.0f, 43.0f);          // 4
    t.add(new ImageFadeEffect("loggaq.jpg", 1.0f, kFade, 1.0f), 2, 42.5f, 43.5f);             // 5
    t.add(new ImageFadeEffect("presentation.jpg", 18.0f, kAdditive, 0.9f), 4, 3.0f, 21.0f);  // 6
    t.add(new ImageFadeEffect("deathmatch.jpg", "deathmatchmask.jpg", 24.0f, kFade, 1.0f), 2, 16.0f, 40.0f);  // 7
    screen.progressStep(2);
    t.add(new WakeUpSceneEffect(), 1, 43.0f, 79.0f);                                          // 8
    t.add(new OverlayEffect(1), 2, 43.0f, 79.0f);                                             // 9
    t.add(new ImageFadeEffect("text3.jpg", "text3mask.jpg", 26.0f, kFade, 0.8f), 3, 44.0f, 70.0f);  // 10
    t.add(new LensStampEffect(), 4, 43.0f, 79.0f);                                            // 11
    screen.progressStep(3);
    t.add(new KitchenSceneEffect(), 1, 79.0f, 93.0f);                                         // 12
    t.add(new OverlayEffect(1), 2, 79.0f, 93.0f);                                             // 13
    t.add(new ImageFadeEffect("text2.jpg", "text2mask.jpg", 14.0f, kFade, 0.9f), 3, 79.0f, 93.0f);  // 14
    t.add(new LensStampEffect(), 4, 79.0f, 93.0f);                                            // 15
    screen.progressStep(4);
    t.add(new WorkWaspSceneEffect(), 1, 93.0f, 141.0f);                                       // 16
    t.add(new OverlayEffect(1), 2, 93.0f, 115.0f);                                            // 17
    // Layer 2 switches overlays at 115 and 130 while the layer-1 scene runs on. The lens stamp on
    // layer 4 is absent from 115 to 130.
    t.add(new OverlayEffect(5), 2, 115.0f, 130.0f);                                           // 18
    t.add(new OverlayEffect(6), 2, 130.0f, 141.0f);                                           // 19
    t.add(new ImageFadeEffect("text4.jpg", "text4mask.jpg", 20.0f, kFade, 0.9f), 3, 94.0f, 114.0f);     // 20
    t.add(new ImageFadeEffect("ctext1.jpg", "ctext1mask.jpg", 15.0f, kFade, 0.9f), 3, 115.0f, 130.0f);  // 21
    t.add(new LensStampEffect(), 4, 93.0f, 115.0f);                                           // 22
    t.add(new LensStampEffect(), 4, 130.0f, 141.0f);                                          // 23
    screen.progressStep(5);
    t.add(new EntertainmentSceneEffect(), 1, 141.0f, 204.0f);                                 // 24
    t.add(new OverlayEffect(6), 2, 141.0f, 147.0f);                                           // 25
    t.add(new OverlayEffect(5), 2, 147.0f, 179.0f);                                           // 26
    t.add(new OverlayEffect(1), 2, 179.0f, 184.0f);                                           // 27
    t.add(new OverlayEffect(5), 2, 184.0f, 192.0f);                                           // 28
    t.add(new OverlayEffect(4), 2, 192.0f, 204.0f);                                           // 29
    // Shares layer 2 with entry 26 over the same span, 147 to 179.
    t.add(new GoggleSceneEffect(), 2, 147.0f, 179.0f);                                        // 30
    // Starts at 135, six seconds before its scene, entry 24, begins.
    t.add(new ImageFadeEffect("text1.jpg", "text1mask.jpg", 12.0f, kFade, 0.9f), 3, 135.0f, 147.0f);    // 31
    t.add(new ImageFadeEffect("ctext2.jpg", "ctext2mask.jpg", 18.0f, kFade, 0.9f), 3, 147.0f, 165.0f);  // 32
    t.add(new ImageFadeEffect("ctext3.jpg", "ctext3mask.jpg", 14.0f, kFade, 0.9f), 3, 165.0f, 179.0f);  // 33
    t.add(new ImageFadeEffect("ctext4.jpg", "ctext4mask.jpg", 8.0f, kFade, 0.9f), 3, 184.0f, 192.0f);   // 34
    t.add(new LensStampEffect(), 4, 141.0f, 147.0f);                                          // 35
    t.add(new LensStampEffect(), 4, 179.0f, 184.0f);                                          // 36
    t.add(new LensStampEffect(), 4, 192.0f, 204.0f);                                          // 37
    screen.progressStep(6);
    t.add(new GotosleepSceneEffect(), 1, 204.0f, 250.0f);                                     // 38
    t.add(new OverlayEffect(4), 2, 204.0f, 250.0f);                                           // 39
    t.add(new ImageFadeEffect("freedom.jpg", "freedommask.jpg", 25.0f, kFade, 0.9f), 3, 210.0f, 235.0f);  // 40
    t.add(new LensStampEffect(), 4, 204.0f, 227.3f);                                          // 41
    screen.progressStep(7);
    t.add(new HighhusslutSceneEffect(), 1, 250.0f, 291.0f);                                   // 42
    t.add(new OverlayEffect(2), 2, 250.0f, 254.0f);                                           // 43
    // Starts at 245, five seconds before entry 42's scene.
    t.add(new ImageFadeEffect("credits.jpg", "creditsmask.jpg", 9.0f, kFade, 0.7f), 3, 245.0f, 254.0f);  // 44
    screen.progressStep(8);
    // Entries 45 and 46 overlap on layer 2 from 284 to 286.
    t.add(new ImageFadeEffect("endscrollback.jpg", 4.0f, kFade, 1.0f), 2, 282.0f, 286.0f);   // 45
    t.add(new ImageFadeEffect("endscrollback.jpg", 30.0f, kFadeOut, 1.0f), 2, 284.0f, 314.0f);  // 46
    // Its period, 30, equals its span, so the scroller crosses the screen exactly once, ending at
    // 314.
    t.add(new EndScrollEffect(30.0f), 3, 284.0f, 314.0f);                                     // 47
    // Ends at 315, which is kDemoLength; the window procedure stops the demo at the first tick
    // after a frame past that time.
    t.add(new FadeToBlackEffect(6.0f), 4, 311.0f, 315.0f);                                    // 48
}
