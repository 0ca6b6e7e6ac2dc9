// The fuzz seeds and the scene harness's texture folder, written with the test
// fixture writers so that every seed is a well-formed file the reader takes.
#include "fuzz/FuzzFixtures.h"

#include <cmath>
#include <filesystem>

#include "scene/Material.h"
#include "tools/writers/AviWriter.h"
#include "tools/writers/JpegWriter.h"
#include "tools/writers/KmfWriter.h"
#include "tools/writers/KsfWriter.h"
#include "tools/writers/Mp3Writer.h"

namespace fuzzfixtures {

namespace {

// Red and green are x * 16 and y * 16 wrapped to a byte, so they repeat every 16 pixels. Blue
// alternates 220 and 30 in 4 x 4 checks: for example, x = 5 and y = 2 give 1 + 0 = 1 and blue 220.
testjpeg::Picture stripes(int width, int height) {
    return testjpeg::colourPicture(width, height, [](int x, int y) {
        return testjpeg::Rgb{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16),
                             static_cast<uint8_t>(((x / 4 + y / 4) & 1) ? 220 : 30)};
    });
}

testjpeg::Options progressive() {
    testjpeg::Options o;
    o.progressive = true;
    o.quality = 80;
    return o;
}

// Baseline options at the given quality, 75 by default.
testjpeg::Options plain(int quality = 75) {
    testjpeg::Options o;
    o.quality = quality;
    return o;
}

// A node without a parent passes 0xFFFFFFFF with the default parent name; a child passes its
// parent's id and name together.
ksf::Head head(uint32_t id, uint32_t parent, const char* name, const char* parentName = "KV_ROOT") {
    ksf::Head h;
    h.id = id;
    h.parentId = parent;
    h.name = name;
    h.parentName = parentName;
    return h;
}

ksf::Material material(const char* name, uint16_t flags, const char* colour = "", const char* second = "") {
    return ksf::materialWithMaps(name, flags, colour, second);
}

// Three position and three rotation keys, plus a scale track whose second key sets every spline
// flag with a non-zero value, so each optional key field gets written.
ksf::Animation turning(float x, float y, float z) {
    ksf::Animation a;
    a.position = {ksf::vectorKey(0, x, y, z), ksf::vectorKey(30, x + 2, y, z - 1), ksf::vectorKey(90, x, y + 3, z)};
    a.rotation = {ksf::rotationKey(0, 0, 0, 0, 1), ksf::rotationKey(45, 1.5f, 0, 1, 0),
                  ksf::rotationKey(90, 3.0f, 1, 0, 0)};
    ksf::Key eased = ksf::vectorKey(60, 1.5f, 1.5f, 1.5f);
    eased.flags = ksf::kTension | ksf::kContinuity | ksf::kBias | ksf::kEaseTo | ksf::kEaseFrom;
    eased.tension = 0.3f;
    eased.continuity = -0.2f;
    eased.bias = 0.1f;
    eased.easeTo = 0.5f;
    eased.easeFrom = 0.5f;
    a.scale = {ksf::vectorKey(0, 1, 1, 1), eased};
    return a;
}

// Every camera made here shares the same three position keys, the same two roll keys and the
// origin target.
ksf::Camera camera(uint32_t id, const char* name) {
    ksf::Camera c;
    c.id = id;
    c.name = name;
    c.position = {ksf::vectorKey(0, 0, -20, 8), ksf::vectorKey(60, 10, -15, 6), ksf::vectorKey(120, -5, -25, 10)};
    c.roll = {ksf::floatKey(0, 0), ksf::floatKey(90, 0.4f)};
    c.defaultPosition = {0, -20, 8};
    c.target = {0, 0, 0};
    return c;
}

// A mesh of one small grid per material, materials 0 ... count - 1.
ksf::Mesh gridMesh(uint32_t id, const char* name, uint32_t materials) {
    ksf::Mesh m;
    m.head = head(id, 0xFFFFFFFFu, name);
    m.animation = turning(0, 0, 0);
    // Group i gets material i, so each material in the file is used by one group.
    for (uint32_t i = 0; i < materials; ++i) m.groups.push_back(ksf::gridGroup(2, 4, static_cast<float>(i), i));
    m.halfExtents = {8, 8, static_cast<float>(materials)};
    m.sphereRadius = 12;
    return m;
}

ksf::Particle particle(uint32_t id, const char* type) {
    ksf::Particle p;
    p.head = head(id, 0xFFFFFFFFu, type);
    p.position = {ksf::vectorKey(0, 1, 2, 0), ksf::vectorKey(50, -1, 2, 3)};
    p.emitterValue = 2;
    return p;
}

// Every material kind against the texture folder, with every node kind.
Bytes everyMaterial() {
    ksf::Writer w(30);
    // Each file name except nothere.jpg matches one from writeTextureFolder, reached in different
    // ways: WALL.JPG differs only in case from wall.jpg, sub\\deep.jpg uses a backslash subfolder,
    // textures/wall.jpg has a folder prefix, floor.jpg is only in tex1, clip.AVI is a video and
    // broken.jpg is truncated.
    const ksf::Material materials[] = {
        material("plain", 0),
        material("wall", kMapColour, "wall.jpg"),
        material("glass", kMapColour | kMapOpacity, "wall.jpg", "mask.jpg"),
        material("bumped", kMapColour | kMapNormal, "Sky.JPG", "bump.jpg"),
        material("shiny", kMapColour | kMapSphere1, "floor.jpg", "sub\\deep.jpg"),
        material("chrome", kMapColour | kMapSphere2, "textures/wall.jpg", "WALL.JPG"),
        material("screen", kMapColour, "clip.AVI"),
        material("grey", kMapColour, "grey.jpg"),
        material("broken", kMapColour, "broken.jpg"),
        material("absent", kMapColour, "nothere.jpg"),
    };
    // Each material is copied, so only the glass copy gets opacity 0.5 and the array stays const.
    for (ksf::Material m : materials) {
        if (m.name == "glass") m.opacity = 0.5f;
        w.material(m);
    }
    // Ten materials, so the mesh has ten groups and references every material.
    w.mesh(gridMesh(1, "set", sizeof materials / sizeof materials[0]));
    w.camera(camera(2, "cam1"));
    ksf::Camera second = camera(3, "cam2");
    // Aims at the mesh by its name, as the spot light below also does.
    second.targetName = "set";
    w.camera(second);
    ksf::Light omni;
    omni.head = head(4, 0xFFFFFFFFu, "omni");
    omni.position = {ksf::vectorKey(0, 0, 0, 20), ksf::vectorKey(60, 5, 5, 20)};
    omni.hasRange = true;
    omni.rangeStart = 5;
    omni.rangeEnd = 50;
    w.light(omni);
    ksf::Light spot;
    spot.head = head(5, 0xFFFFFFFFu, "spot");
    spot.type = 1;
    spot.targetName = "set";
    spot.position = {ksf::vectorKey(0, 10, 0, 10)};
    w.light(spot);
    // Dummy 6 hangs under mesh 1, and axis 7 hangs under dummy 6, with ids and names agreeing: a
    // three-level hierarchy.
    w.dummy(head(6, 1, "pivot", "set"), ksf::identity(1, 0, 0), turning(1, 1, 1));
    w.axis(head(7, 6, "axis", "pivot"), turning(0, 1, 0));
    w.particle(particle(8, "smoke"));
    return w.finish();
}

// Particle systems of every kind. The video screen is left to the scene of
// every material: each one costs a decoder and a scaler an input.
Bytes particles() {
    ksf::Writer w(25);
    w.material(material("mist", kMapColour | kMapOpacity, "Sky.JPG", "mask.jpg"));
    w.mesh(gridMesh(1, "wall", 1));
    w.camera(camera(2, "cam"));
    // Ids start after the mesh (1) and the camera (2), so particles get 3 to 9 and no two nodes
    // share an id.
    uint32_t id = 3;
    for (const char* type : {"pipe", "cloud1", "cloud2", "factorysmoke", "airbubble", "enginesmoke", "other"})
        w.particle(particle(id++, type));
    return w.finish();
}

// Baked matrices instead of keys, and keys in another sub-chunk order.
Bytes bakedAndReordered() {
    ksf::Writer w(30);
    w.material(material("wall", kMapColour, "wall.jpg"));
    ksf::Mesh baked = gridMesh(1, "baked", 1);
    // With keyed off, the mesh carries three baked matrices instead of key tracks.
    baked.animation.keyed = false;
    baked.animation.baked = {ksf::identity(0, 0, 0), ksf::identity(1, 0, 0), ksf::identity(2, 1, 0)};
    w.mesh(baked);
    ksf::Mesh reordered = gridMesh(2, "reordered", 1);
    // Parent id and parent name both point at the baked mesh.
    reordered.head.parentId = 1;
    reordered.head.parentName = "baked";
    reordered.animation.order = {0x102, 0x100, 0x101};
    w.mesh(reordered);
    w.camera(camera(3, "cam"));
    return w.finish();
}

bool writeAviTo(const std::string& path, int width, int height, int frames, const char* codec) {
    testavi::Options o;
    o.width = width;
    o.height = height;
    o.frames = frames;
    o.codec = codec;
    // A group of three frames, so the 6-frame clip and the longer ones hold more than one group of
    // pictures.
    o.gop = 3;
    return testavi::writeAvi(path, o);
}

}  // namespace

// The same two folders that writeTextureFolder creates.
const char* const kTextureFolders[2] = {"textures", "tex1"};

bool writeTextureFolder(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // create_directories with an error code does not throw, so a folder that cannot be made shows
    // up as a failed write below; making textures/sub also makes textures.
    for (const char* sub : {"textures/sub", "tex1"}) fs::create_directories(fs::path(root) / sub, ec);
    const std::string t = root + "/textures/";
    bool ok = testjpeg::writeJpeg(t + "wall.jpg", stripes(16, 16), plain());
    // Red x * 17 across 16 columns runs from 0 to 255.
    ok &= testjpeg::writeJpeg(t + "mask.jpg", testjpeg::colourPicture(16, 16, [](int x, int) {
                                  return testjpeg::Rgb{static_cast<uint8_t>(x * 17), 0, 0};
                              }), plain());
    ok &= testjpeg::writeJpeg(t + "bump.jpg", testjpeg::colourPicture(16, 16, [](int x, int y) {
                                  // 128 ± 100 keeps each height within 28..228, inside a byte.
                                  const uint8_t h = static_cast<uint8_t>(128 + 100 * std::sin(0.7 * x) * std::cos(0.5 * y));
                                  return testjpeg::Rgb{h, h, h};
                              }), plain());
    ok &= testjpeg::writeJpeg(t + "Sky.JPG", stripes(32, 16), progressive());
    // x ^ y reaches 7 on an 8 x 8 picture, so greys run from 0 to 210; this one uses the default
    // options.
    ok &= testjpeg::writeJpeg(t + "grey.jpg", testjpeg::greyPicture(8, 8, [](int x, int y) { return (x ^ y) * 30; }));
    // The encoded stripes are cut to 300 bytes and written raw, so the file is a damaged JPEG.
    ok &= testjpeg::writeFile(t + "broken.jpg", testjpeg::truncated(testjpeg::encode(stripes(16, 16)), 300));
    // Lower quality and a subfolder, which the scene reaches as sub\\deep.jpg.
    ok &= testjpeg::writeJpeg(t + "sub/deep.jpg", stripes(8, 8), plain(50));
    // Only in tex1, so the shiny material needs the second search folder.
    ok &= testjpeg::writeJpeg(root + "/tex1/floor.jpg", stripes(24, 8), plain());
    ok &= writeAviTo(t + "clip.AVI", 16, 16, 6, "mpeg4");
    // ok collects every write with &=, so all files are attempted and any one failure makes the
    // result false.
    return ok;
}

std::vector<Seed> ksfSeeds() {
    return {{"every_material.ksf", everyMaterial()},
            {"particles.ksf", particles()},
            {"baked.ksf", bakedAndReordered()}};
}

std::vector<Seed> kmfSeeds() {
    // A valid octahedron and a single triangle, plus copies of the octahedron with an out-of-range
    // position index and cut short in its faces.
    testkmf::Mesh mesh = testkmf::octahedron(2.0f);
    testkmf::Mesh one;
    one.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    one.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    one.texcoords = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    one.faces = {{0, 1, 2, 0, 1, 2}};
    return {{"octahedron.kmf", testkmf::write(mesh)},
            {"triangle.kmf", testkmf::write(one)},
            {"index_too_large.kmf", testkmf::damaged(mesh, testkmf::Damage::PositionIndexTooLarge)},
            {"truncated.kmf", testkmf::damaged(mesh, testkmf::Damage::TruncatedInFaces)}};
}

std::vector<Seed> jpegSeeds() {
    // Each variant starts from plain() and changes one setting.
    testjpeg::Options noJfif = plain();
    noJfif.jfifMarker = false;
    testjpeg::Options arithmetic = plain();
    arithmetic.arithmetic = true;
    testjpeg::Options restarts = plain();
    restarts.restartRows = 1;
    // A claim of 4096 x 4096 by an arithmetic 8 x 8 picture with zeros after
    // its end: the marker walk that finds where the coded data ends.
    std::vector<uint8_t> trailing =
        testjpeg::withFrameSize(testjpeg::encode(stripes(8, 8), arithmetic), 4096, 4096);
    // 64 zero bytes follow the picture's own end.
    trailing.insert(trailing.end(), 64, 0);
    // odd_size is 3 x 5, smaller than one 8 x 8 block, so its only block is partial.
    return {{"baseline.jpg", testjpeg::encode(stripes(16, 16), plain())},
            {"arithmetic.jpg", testjpeg::encode(stripes(16, 16), arithmetic)},
            {"restarts.jpg", testjpeg::encode(stripes(16, 24), restarts)},
            {"trailing.jpg", trailing},
            {"progressive.jpg", testjpeg::encode(stripes(24, 8), progressive())},
            {"grey.jpg", testjpeg::encode(testjpeg::greyPicture(8, 16, [](int x, int y) { return x * 8 + y; }))},
            {"odd_size.jpg", testjpeg::encode(stripes(3, 5), plain(90))},
            {"no_jfif.jpg", testjpeg::encode(stripes(8, 8), noJfif)}};
}

std::vector<Seed> aviSeeds(const std::string& scratch) {
    std::vector<Seed> seeds;
    // Small clips in four codecs, none of them more than 16 pixels on a side.
    const struct {
        const char* name;
        int width, height, frames;
        const char* codec;
    } clips[] = {
        {"mpeg4.avi", 16, 16, 8, "mpeg4"},
        {"mjpeg.avi", 16, 8, 4, "mjpeg"},
        {"raw.avi", 8, 8, 3, "rawvideo"},
        {"ffv1.avi", 8, 8, 3, "ffv1"},
    };
    for (const auto& c : clips) {
        const std::string path = scratch + "/" + c.name;
        // A clip that cannot be written is skipped, so fewer than four seeds may come back; each
        // written file is removed once it has been read.
        if (!writeAviTo(path, c.width, c.height, c.frames, c.codec)) continue;
        seeds.push_back({c.name, testavi::readBytes(path)});
        std::filesystem::remove(path);
    }
    return seeds;
}

std::vector<Seed> mp3Seeds(const std::string& scratch) {
    std::vector<Seed> seeds;
    const struct {
        const char* name;
        int rate, channels, kbps;
        double seconds;
    } clips[] = {
        {"stereo_44100.mp3", 44100, 2, 64, 0.3},
        {"mono_22050.mp3", 22050, 1, 32, 0.3},
        {"stereo_48000.mp3", 48000, 2, 96, 0.15},
        {"mono_8000.mp3", 8000, 1, 8, 0.5},
    };
    for (const auto& c : clips) {
        const std::string path = scratch + "/" + c.name;
        // The frame count is rate times seconds, truncated: 8000 Hz for 0.5 s gives 4000.
        const size_t frames = static_cast<size_t>(c.rate * c.seconds);
        if (!testmp3::writeMp3(path, testmp3::sineWave(440.0, 0.5, c.rate, c.channels, frames), c.rate, c.channels,
                               c.kbps))
            continue;
        // The bytes are read back and the scratch file removed, as for the AVI seeds.
        seeds.push_back({c.name, testavi::readBytes(path)});
        std::filesystem::remove(path);
    }
    return seeds;
}

}  // namespace fuzzfixtures
