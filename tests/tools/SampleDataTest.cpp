// The sample data set: the tool is run once into a temporary folder, which the
// tests then read as the demo would (working directory = data folder).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/DemoGlobals.h"
#include "core/ExtensionLoader.h"
#include "core/GlApi.h"
#include "platform/bass/Mp3Stream.h"
#include "platform/bass/spectrum.h"
#include "platform/win32/testcontrol.h"
#include "resources/DataArchive.h"
#include "resources/Stream.h"
#include "resources/TextureManager.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/NoiseTexture.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/TriangleGroup.h"
#include "tests/support/GlTest.h"

namespace {

namespace fs = std::filesystem;
// The failure value that the texture manager's loads are compared against in the tests below: the
// all-ones GLuint.
constexpr GLuint kFailed = static_cast<GLuint>(-1);

// Every picture the start-up, the script, its effects and the particle classes name.
const char* const kPictures[] = {
    "logo.jpg", "loaddot.jpg", "loaddot2.jpg", "front.jpg", "lens.jpg", "endscroll.jpg", "endscrollback.jpg",
    "overlay1.jpg", "overlay2.jpg", "overlay3.jpg", "overlay4.jpg", "loggaq.jpg", "presentation.jpg",
    "vagg01.jpg", "vagg02.jpg", "vagg03.jpg", "highhusslutthimmel.jpg", "facegloss.jpg", "bodeygloss.jpg",
    "waspflighthimmel.jpg"};
// Pictures with an opacity mask of the same size.
const char* const kMasked[][2] = {
    {"deathmatch.jpg", "deathmatchmask.jpg"}, {"text1.jpg", "text1mask.jpg"},   {"text2.jpg", "text2mask.jpg"},
    {"text3.jpg", "text3mask.jpg"},           {"text4.jpg", "text4mask.jpg"},   {"ctext1.jpg", "ctext1mask.jpg"},
    {"ctext2.jpg", "ctext2mask.jpg"},         {"ctext3.jpg", "ctext3mask.jpg"}, {"ctext4.jpg", "ctext4mask.jpg"},
    {"freedom.jpg", "freedommask.jpg"},       {"credits.jpg", "creditsmask.jpg"},
    {"smoke.jpg", "smokeopacity.jpg"},        {"airbubbles.jpg", "airbubblesopacity.jpg"}};

// What each scene's part looks up once the scene is loaded, checked member by member in
// EverySceneLoadsFromTheArchiveWithWhatItsPartLooksUp.
struct SceneNeeds {
    const char* member;
    size_t cameras;  // one more than the highest camera index a part selects
    // Node names that must resolve through findNode to a light or target light node.
    std::vector<const char*> lights;
    // Node names that must resolve through findNode to a camera node.
    std::vector<const char*> cameraNames;
    // Material names that the scene's material list must find by name.
    std::vector<const char*> materials;
};
// For example, work3.ksf must hold at least 7 cameras, a light node Omni01, and the materials
// screen and screen2; an empty list asks for nothing of that kind.
const SceneNeeds kScenes[] = {
    {"trainscene.ksf", 1, {}, {}, {}},
    {"startscene3.ksf", 3, {}, {}, {}},
    {"kitchen.ksf", 4, {}, {}, {}},
    {"entertainment.ksf", 6, {}, {}, {}},
    {"waspswarm.ksf", 1, {}, {}, {}},
    {"waspspray.ksf", 1, {}, {}, {}},
    {"waspflight.ksf", 1, {}, {}, {}},
    {"goggle.ksf", 3, {}, {}, {}},
    {"gotosleep.ksf", 6, {}, {}, {}},
    {"wakeup5.ksf", 4, {}, {"Camera07"}, {}},
    {"work3.ksf", 7, {"Omni01"}, {}, {"screen", "screen2"}},
    {"waspstart.ksf", 1, {}, {}, {}},
    {"highhusslut.ksf", 2, {"Omni01", "Omni03"}, {}, {}},
};

// Reads the whole file as bytes. A path that cannot be opened yields an empty vector, which
// jpegFrame then rejects.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Width, height and component count from a JPEG's frame header; false when none.
bool jpegFrame(const std::vector<uint8_t>& b, int* w, int* h, int* components) {
    // Skips the two-byte start-of-image marker without checking it, then walks the segments one by
    // one.
    size_t i = 2;
    // Stops once fewer than ten bytes remain from i, so every frame-header field read below stays
    // inside the buffer.
    while (i + 9 < b.size()) {
        // Every segment must start with 0xFF; any other byte here ends the search with false.
        if (b[i] != 0xFF) return false;
        uint8_t marker = b[i + 1];
        // The big-endian segment length counts its own two bytes but not the two marker bytes.
        size_t length = static_cast<size_t>(b[i + 2]) << 8 | b[i + 3];
        // Markers C0 to C2 are the baseline, extended and progressive frame headers. After the
        // length come the precision byte, then height, width and the component count, at offsets
        // 5, 7 and 9.
        if (marker >= 0xC0 && marker <= 0xC2) {
            *h = b[i + 5] << 8 | b[i + 6];
            *w = b[i + 7] << 8 | b[i + 8];
            *components = b[i + 9];
            return true;
        }
        // Steps over the marker and the segment. For example, a segment at i = 2 with length 16
        // moves i to 20.
        i += 2 + length;
    }
    return false;
}

// Sums the triangle counts of every mesh node's groups in the subtree, counting the node itself.
// Nodes that are not meshes add only what their children hold.
int trianglesUnder(SceneNode* node) {
    int n = 0;
    if (auto* mesh = dynamic_cast<MeshNode*>(node)) {
        for (TriangleListBase* g : mesh->groups) n += g->triangleCount();
    }
    for (SceneNode* child : node->children) n += trianglesUnder(child);
    return n;
}

// Every test shares one run of the sample-data tool. The static members hold the temporary root,
// the working directory to restore and the tool's exit status.
class SampleDataTest : public testing::Test {
protected:
    // Runs once before the suite. The tool's status is stored rather than asserted here, so SetUp
    // can report it in every test.
    static void SetUpTestSuite() {
        // Kept so TearDownTestSuite can leave the data folder before deleting it.
        previous_ = new fs::path(fs::current_path());
        std::string tmpl = (fs::temp_directory_path() / "zz_sample_XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of
        // the template.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        root_ = new fs::path(mkdtemp(buf.data()));
        // The tool's path and the output folder are single-quoted for the shell, so spaces in the
        // temporary path stay inside one argument.
        std::string command = std::string("'") + ZZ_SAMPLE_DATA_TOOL + "' '" + (*root_ / "data").string() + "'";
        toolResult_ = std::system(command.c_str());
        // The tests open paths relative to the data folder, as the demo does. Without an error
        // code, this call throws if the tool left no data folder.
        fs::current_path(*root_ / "data");
    }
    // The error_code overloads keep a failed restore or removal from throwing. The working
    // directory goes back first, because the tree being removed contains it.
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::current_path(*previous_, ec);
        fs::remove_all(*root_, ec);
        delete root_;
        delete previous_;
    }
    // A failed or unrun tool (status not 0) fails each test here, before it reads any data.
    void SetUp() override { ASSERT_EQ(toolResult_, 0); }

    static fs::path* root_;
    static fs::path* previous_;
    static int toolResult_;
};
fs::path* SampleDataTest::root_ = nullptr;
fs::path* SampleDataTest::previous_ = nullptr;
// Starts at -1 so that SetUp fails if the suite setup never set the status.
int SampleDataTest::toolResult_ = -1;

TEST_F(SampleDataTest, EveryPictureIsAColourJpegAndMasksMatchTheirPictures) {
    // The logo is looked up in "tex1"; every other picture in "textures".
    auto frame = [](const std::string& path, int* w, int* h) {
        // The component count is checked; the callers keep only the width and height.
        int c = 0;
        std::vector<uint8_t> bytes = readAll(path);
        // An ASSERT inside the lambda returns only from the lambda: the later checks for that file
        // are skipped, while the loops go on to the next picture.
        ASSERT_TRUE(jpegFrame(bytes, w, h, &c)) << path;
        // Three components means a colour JPEG; a greyscale one would report 1.
        EXPECT_EQ(c, 3) << path;
        EXPECT_GT(*w, 0);
        EXPECT_GT(*h, 0);
    };
    for (const char* name : kPictures) {
        // Each name is looked up where the demo looks for it: logo.jpg in tex1, every other
        // picture in textures.
        std::string path = std::string(name) == "logo.jpg" ? "tex1/logo.jpg" : std::string("textures/") + name;
        int w = 0, h = 0;
        frame(path, &w, &h);
    }
    for (const auto& pair : kMasked) {
        int w = 0, h = 0, mw = 0, mh = 0;
        frame(std::string("textures/") + pair[0], &w, &h);
        // The mask must have the same pixel size as its picture, as the two are combined into one
        // RGBA texture.
        frame(std::string("textures/") + pair[1], &mw, &mh);
        EXPECT_EQ(mw, w) << pair[1];
        EXPECT_EQ(mh, h) << pair[1];
    }
}

// The music decodes for longer than the 315-second show, and a quarter second
// into every second the bands the overlays sum (bins 20-49, 50-89 and 90-119,
// times 10) carry energy.
TEST_F(SampleDataTest, MusicOutlastsTheShowWithEnergyInTheOverlayBands) {
    const int rate = 44100;
    FILE* file = std::fopen("music/do_veziva.mp3", "rb");
    ASSERT_NE(file, nullptr);
    std::unique_ptr<bass::Mp3Stream> stream = bass::Mp3Stream::open(file, rate);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->fileRate(), rate);
    // Inclusive spectrum bin ranges, one per overlay band.
    const int kBands[3][2] = {{20, 49}, {50, 89}, {90, 119}};
    // One second of interleaved samples: 44100 frames times the channel count.
    std::vector<float> second(static_cast<size_t>(rate) * bass::Mp3Stream::kChannels);
    std::vector<float> bins(bass::kSpectrumBins);
    size_t frames = 0;
    int seconds = 0, loud[3] = {0, 0, 0};
    for (;;) {
        size_t got = stream->render(second.data(), static_cast<size_t>(rate));
        frames += got;
        // A short read ends the loop. Its frames still count toward the length check, but that
        // last partial second is neither counted in seconds nor analysed.
        if (got < static_cast<size_t>(rate)) break;
        ++seconds;
        // The fourth argument is rate / 4 = 11025 frames into the second just rendered.
        bass::computeSpectrum(second.data(), got, bass::Mp3Stream::kChannels, rate / 4, bins.data());
        for (int b = 0; b < 3; ++b) {
            float sum = 0;
            for (int i = kBands[b][0]; i <= kBands[b][1]; ++i) sum += 10.0f * bins[static_cast<size_t>(i)];
            // A band counts as loud in a second when its ten-fold sum exceeds 0.05.
            if (sum > 0.05f) ++loud[b];
        }
    }
    // For example, 316 full seconds plus a partial one give more than 315 s and pass.
    EXPECT_GT(static_cast<double>(frames) / rate, 315.0);
    for (int b = 0; b < 3; ++b) {
        // The integer division rounds the bar down: for 315 analysed seconds, 315 * 9 / 10 = 283,
        // so each band must be loud in at least 284 of them.
        EXPECT_GT(loud[b], seconds * 9 / 10) << "band " << kBands[b][0] << "-" << kBands[b][1];
    }
}

TEST_F(SampleDataTest, EveryTextureLoadsWithoutAMessage) {
    ZZ_REQUIRE_GL();
    // Recording is switched on, and the take discards any boxes left from earlier tests, so only
    // this test's boxes are judged at the end.
    win32test::recordMessageBoxes(true);
    win32test::takeMessageBoxes();
    {
        // The manager lives in its own scope, so its destructor runs before the recorded boxes are
        // collected below.
        TextureManager manager;
        manager.addSearchPath("textures");
        // The search order is textures, then tex1. That order is how logo.jpg, which exists only
        // in tex1, is found.
        manager.addSearchPath("tex1");
        for (const char* name : kPictures) {
            EXPECT_NE(manager.load(name, false, GL_RGB), kFailed) << name;
        }
        for (const auto& pair : kMasked) {
            EXPECT_NE(manager.load(pair[0], false, GL_RGB), kFailed) << pair[0];
            EXPECT_NE(manager.load(pair[1], false, GL_RGB), kFailed) << pair[1];
            // The picture and its mask are combined into one RGBA texture; the plain loads above
            // check each file alone.
            EXPECT_NE(manager.loadWithOpacity(pair[0], pair[1], true, GL_RGBA), kFailed) << pair[0];
        }
    }
    // Each message box shown during the loads becomes one failure, naming its caption and text.
    for (const auto& box : win32test::takeMessageBoxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    win32test::recordMessageBoxes(false);
}

TEST_F(SampleDataTest, EverySceneLoadsFromTheArchiveWithWhatItsPartLooksUp) {
    ZZ_REQUIRE_GL();
    win32test::recordMessageBoxes(true);
    win32test::takeMessageBoxes();
    // The scenes' materials and particle systems take their pictures from the
    // shared manager, with the search paths start-up and the loading screen set.
    g_textureManager.addSearchPath("textures");
    g_textureManager.addSearchPath("tex1");
    DataArchive archive;
    // open and readFile report success as 1.
    ASSERT_EQ(archive.open("scenes.dat"), 1);
    int largest = 0;
    size_t particleSystems = 0;
    for (const SceneNeeds& needs : kScenes) {
        // Tags every failure inside this iteration with the member's name.
        SCOPED_TRACE(needs.member);
        char* block = nullptr;
        int size = 0;
        // readFile hands back a buffer that the caller releases with std::free after the inner
        // block.
        ASSERT_EQ(archive.readFile(needs.member, &block, &size), 1);
        {
            MemoryStream stream(block, size);
            Scene scene;
            EXPECT_EQ(scene.load(&stream, block), 1);
            EXPECT_GE(scene.cameras.size(), needs.cameras);
            for (const char* light : needs.lights) {
                SceneNode* node = scene.findNode(light);
                ASSERT_NE(node, nullptr) << light;
                EXPECT_TRUE(node->type == kNodeLight || node->type == kNodeTargetLight) << light;
            }
            for (const char* camera : needs.cameraNames) {
                SceneNode* node = scene.findNode(camera);
                ASSERT_NE(node, nullptr) << camera;
                EXPECT_EQ(node->type, kNodeCamera) << camera;
            }
            for (const char* material : needs.materials) {
                EXPECT_NE(scene.materials.findByName(material), nullptr) << material;
            }
            // Summed over all scenes for the check after the loop.
            particleSystems += scene.particleSystems.size();
            int triangles = trianglesUnder(scene.root);
            EXPECT_GT(triangles, 5000);
            largest = std::max(largest, triangles);
            // A frame of it draws without a GL error.
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            // 30.0f is what the next test passes for one second of scene time (s * 30).
            scene.update(30.0f);
            scene.draw();
            // Popping restores the modelview matrix, so each scene starts from the same matrix.
            glPopMatrix();
            // Read once after the draw, so any GL error raised while loading or drawing this scene
            // fails it.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        std::free(block);
    }
    // Each scene must exceed 5000 triangles, and at least one must reach 30000.
    EXPECT_GE(largest, 30000);
    EXPECT_GE(particleSystems, 9u);  // at least one of each particle class across the set
    for (const auto& box : win32test::takeMessageBoxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    win32test::recordMessageBoxes(false);
}

// When each scene part shows which camera of which scene, in seconds of scene
// time (the camera windows of the parts, with the wasp scenes' offsets).
struct CameraWindow {
    // The scene's camera index, shown from `from` to `to` seconds of scene time.
    int camera;
    float from, to;
};
struct ShownScene {
    const char* member;
    std::vector<CameraWindow> windows;
};
// For example, gotosleep.ksf shows camera 3 from 6 s to 20.3 s of scene time, then camera 0 up to
// 46 s.
const ShownScene kShown[] = {
    {"trainscene.ksf", {{0, 0, 10}}},
    {"startscene3.ksf", {{2, 0, 31}}},
    {"kitchen.ksf", {{3, 0, 14}}},
    {"entertainment.ksf", {{5, 0, 3}, {4, 3, 6}, {5, 9, 25}}},
    {"waspswarm.ksf", {{0, 0, 18}}},
    {"waspflight.ksf", {{0, 1, 15}}},
    {"waspspray.ksf", {{0, 0, 8}}},
    {"goggle.ksf", {{2, 0, 32}}},
    {"gotosleep.ksf", {{5, 0, 3}, {4, 3, 6}, {3, 6, 20.3f}, {0, 20.3f, 46}}},
    {"wakeup5.ksf", {{1, 0, 17}, {3, 17, 30}, {2, 30, 36}}},
    {"work3.ksf", {{3, 0, 4}, {4, 4, 8}, {5, 8, 19}, {6, 19, 22}, {5, 22, 33}}},
    {"waspstart.ksf", {{0, 0, 15}}},
    {"highhusslut.ksf", {{1, 3.2f, 44.2f}}},
};

// Writes the band as a binary PPM (top row first).
void writePpm(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
    // The buffer comes from glReadPixels, bottom row first. Rows are written in reverse order, and
    // only the first three of each pixel's four bytes, so alpha is dropped.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            out.write(reinterpret_cast<const char*>(&rgba[static_cast<size_t>((y * w + x) * 4)]), 3);
        }
    }
}

// Every scene covers the whole 2:1 band from each camera its part shows, at
// every moment it shows it: the show clears the colour buffer only at its
// start, so a pixel the scene leaves open keeps what earlier frames left.
// The band is cleared to a key colour before each frame and no key-coloured
// pixel may remain. With ZZ_SCENE_SHOTS set, the frames are also written there.
TEST_F(SampleDataTest, EveryShownCameraCoversTheWholeBand) {
    ZZ_REQUIRE_GL();
    g_textureManager.addSearchPath("textures");
    g_textureManager.addSearchPath("tex1");
    // When the variable is unset, no frames are written.
    const char* shots = std::getenv("ZZ_SCENE_SHOTS");
    g_extensionLoader.load();  // as start-up does: multitexture entry points
    // The particle texture that start-up makes, for the systems that draw with it.
    std::unique_ptr<NoiseTexture> particleTexture;
    // A particle texture is made only if start-up, or an earlier test, has not already set one.
    // The unique_ptr owns only the texture this test makes.
    if (g_particleTexture == nullptr) {
        particleTexture.reset(new NoiseTexture("particle sys smoke", 32, 32));
        particleTexture->load();
        const float z = 0.1f;
        particleTexture->update(&z);
        g_particleTexture = particleTexture.get();
    }
    // A 2:1 band of 51200 pixels.
    const int w = 320, h = 160;
    DataArchive archive;
    ASSERT_EQ(archive.open("scenes.dat"), 1);
    std::vector<uint8_t> band(static_cast<size_t>(w * h * 4));
    for (const ShownScene& shown : kShown) {
        SCOPED_TRACE(shown.member);
        char* block = nullptr;
        int size = 0;
        // A missing member fails only that scene; continue lets the remaining scenes be checked.
        if (archive.readFile(shown.member, &block, &size) != 1) {
            ADD_FAILURE() << "missing from the archive";
            continue;
        }
        MemoryStream stream(block, size);
        Scene scene;
        scene.load(&stream, block);
        std::free(block);
        // Without cameras, no camera index can be selected, so the scene is skipped as a failure.
        if (scene.cameras.empty()) {
            ADD_FAILURE() << "no camera";
            continue;
        }
        int worst = 0, frames = 0;
        float worstAt = 0;
        for (const CameraWindow& window : shown.windows) {
            // Samples start 0.05 s into each window, with a step of min(0.5, window length / 3).
            // Every listed window lasts at least 3 s, so the step is 0.5. For example, {5, 0, 3}
            // samples 0.05, 0.55, up to 2.55: six frames.
            for (float s = window.from + 0.05f; s < window.to; s += std::min(0.5f, (window.to - window.from) / 3)) {
                // The camera is selected before update, so the frame is taken from the camera that
                // this window shows.
                scene.cameraIndex = window.camera;
                glViewport(0, 0, w, h);
                // Magenta (255, 0, 255) is the key colour that the pixel count below looks for.
                glClearColor(1, 0, 1, 1);
                // The clear and the depth and cull state are reset before every frame, so each
                // frame starts from the same state whatever the previous draw left.
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LESS);
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CW);  // as the demo's start-up sets it
                glCullFace(GL_BACK);
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                scene.update(s * 30);
                scene.draw();
                glMatrixMode(GL_MODELVIEW);
                glPopMatrix();
                glFinish();
                // With pack alignment 1 the rows are tightly packed, matching the band's w * h * 4
                // bytes.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
                int open = 0;
                for (size_t i = 0; i < band.size(); i += 4) {
                    // Only red, green and blue are compared; alpha is ignored.
                    if (band[i] == 255 && band[i + 1] == 0 && band[i + 2] == 255) ++open;
                }
                // Keeps the frame with the most open pixels and its scene time for the failure
                // message.
                if (open > worst) worst = open, worstAt = s;
                ++frames;
                // Writes the 1st, 5th, 9th and every fourth frame after; with 0.5 s steps, that is
                // one frame per two seconds of scene time.
                if (shots != nullptr && (frames % 4 == 1)) {
                    char name[256];
                    // The time is zero-padded to five characters with one decimal, so a scene's
                    // files sort by time.
                    std::snprintf(name, sizeof name, "%s/%s-c%d-%05.1f.ppm", shots, shown.member, window.camera, s);
                    writePpm(name, band, w, h);
                }
            }
        }
        EXPECT_EQ(worst, 0) << worst << " of " << w * h << " band pixels left open at scene time " << worstAt
                            << " s (" << frames << " frames checked)";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The global is cleared only if it still points at this test's texture, so it does not dangle
    // once the unique_ptr frees that texture.
    if (g_particleTexture == particleTexture.get()) g_particleTexture = nullptr;
}

}  // namespace
