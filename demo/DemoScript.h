// The demo script: the 49 timeline entries that make up the show, built once
// while the loading screen shows a column of nine progress dots.
#pragma once

class FullscreenImageEffect;
class LoadingDotEffect;

// The loading screen: the logo with nine empty dots in a column from the
// bottom up, and the filled dot that climbs it one place per progress step.
// Its three pictures are driven directly, always at local time 0.
class LoadingScreen {
public:
    LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;
    // Deletes the three pictures.
    virtual ~LoadingScreen();

    // Initialises the pictures and draws the first screen into both buffers.
    void show();
    // Step k (1 to 8): the filled dot at place k, painted into both buffers.
    virtual void progressStep(int k);

    FullscreenImageEffect* logo = nullptr;  // owned
    LoadingDotEffect* emptyDot = nullptr;   // owned
    LoadingDotEffect* filledDot = nullptr;  // owned
};

// Creates the timeline's five layers on g_timeline and adds the script's
// entries in order, running screen's progress steps between them.
void buildDemoScript(LoadingScreen& screen);
