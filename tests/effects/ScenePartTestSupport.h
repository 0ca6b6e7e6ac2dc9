// Shared fixtures of the scene-part tests: a scene that records the frames it
// is asked for, a particle texture that records its depths, and a data folder
// holding a "scenes.dat" made of ksf members.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/DemoGlobals.h"
#include "resources/DataArchive.h"
#include "scene/Camera.h"
#include "scene/NoiseTexture.h"
#include "scene/Scene.h"
#include "tests/support/GlTest.h"
#include "tools/writers/KsfWriter.h"
#include "tools/writers/RarWriter.h"

namespace scenetest {

struct Frame {
    const Scene* scene;
    int camera;
    float frame;
    bool operator==(const Frame& o) const { return scene == o.scene && camera == o.camera && frame == o.frame; }
};

inline std::ostream& operator<<(std::ostream& os, const Frame& f) {
    return os << "{scene " << f.scene << ", camera " << f.camera << ", frame " << f.frame << "}";
}

// Holds one camera so that the parts draw it; records every update and counts draws.
class RecordingScene : public Scene {
public:
    explicit RecordingScene(std::vector<Frame>* log_) : log(log_), camera("cam", "", "KV_ROOT") {
        cameras.push_back(&camera);
    }
    int update(float frame) override {
        log->push_back({this, cameraIndex, frame});
        return 1;
    }
    void draw() override { ++draws; }

    std::vector<Frame>* log;
    SceneCamera camera;
    int draws = 0;
};

// Replaces the part's scene by a recording one with the same camera index.
inline RecordingScene* record(Scene*& slot, std::vector<Frame>* log) {
    RecordingScene* scene = new RecordingScene(log);
    scene->cameraIndex = slot->cameraIndex;
    delete slot;
    slot = scene;
    return scene;
}

class RecordingNoiseTexture : public NoiseTexture {
public:
    RecordingNoiseTexture() : NoiseTexture("particle sys smoke", 32, 32) {}
    int update(const float* z) override {
        depths.push_back(*z);
        return 1;
    }
    std::vector<float> depths;
};

// Runs a test in a fresh working folder with the shared particle texture
// recorded; archive() writes "scenes.dat" there and opens it.
class ScenePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous = cwd;
        char pattern[] = "/tmp/zz_scenepart_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        g_dataArchive.open("scenes.dat");  // none yet: every read fails
        g_particleTexture = &particles;
    }
    void TearDown() override {
        g_particleTexture = nullptr;
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
            std::system(("rm -rf '" + folder + "'").c_str());
        }
        g_dataArchive.open("scenes.dat");
    }
    void archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
        std::vector<rarwriter::Member> members;
        for (const auto& [name, bytes] : files) {
            rarwriter::Member m;
            m.name = name;
            m.data.assign(bytes.begin(), bytes.end());
            members.push_back(m);
        }
        ASSERT_TRUE(rarwriter::writeFile("scenes.dat", rarwriter::writeArchive(members).archive));
        ASSERT_EQ(g_dataArchive.open("scenes.dat"), 1);
    }

    RecordingNoiseTexture particles;
    std::vector<Frame> log;
    std::string previous;
    std::string folder;
};

// A scene with one camera and, as asked, the named lights and materials.
inline std::vector<uint8_t> sceneFile(const std::string& cameraName, const std::vector<std::string>& lights,
                                      const std::vector<std::string>& materials) {
    ksf::Writer w;
    for (const std::string& name : materials) {
        ksf::Material m;
        m.name = name;
        w.material(m);
    }
    uint32_t id = 1;
    ksf::Camera c;
    c.id = id++;
    c.name = cameraName;
    w.camera(c);
    for (const std::string& name : lights) {
        ksf::Light l;
        l.head.id = id++;
        l.head.name = name;
        w.light(l);
    }
    return w.finish();
}

}  // namespace scenetest
