// The ksf scene-file reader. Every field is read through a cursor that knows the
// end of the chunk it is in: a count, length or offset that does not fit in the
// bytes that remain (of the chunk, and of the stream itself) fails the load
// with 0 instead of reading or allocating past them.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/crt/Random.h"
#include "platform/win32/win32.h"
#include "resources/LittleEndian.h"
#include "resources/Stream.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Material.h"
#include "scene/MaterialLibrary.h"
#include "scene/ParticleClasses.h"
#include "scene/ParticleSystem.h"
#include "scene/RotationTrack.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/Track.h"
#include "scene/TriangleGroup.h"
#include "scene/VideoTextureMaterial.h"

namespace {

// The first 16-bit word of the file must equal this value, or load returns 0 before anything past
// the header is read.
constexpr uint16_t kSceneMagic = 0xB301;
// The header is the 2-byte magic plus three 32-bit words (end offset, headerWord, frameRate), 2 +
// 3 × 4 = 14 bytes. The first chunk starts here, and it is also the reader's first limit.
constexpr int kHeaderSize = 14;
// The length in a frame counts the frame too, so Reader::enter rejects any length below 6; a chunk
// with length 6 has an empty body.
constexpr int kFrameSize = 6;  // id and length of a chunk or sub-chunk

// load dispatches on these ids; both material ids go to readMaterialChunk, and any other id is
// passed over by its length.
enum ChunkId : uint16_t {
    kChunkMesh = 0,
    kChunkMaterial = 1,
    kChunkCamera = 2,
    kChunkLight = 3,
    kChunkDummy = 4,
    kChunkMaterial2 = 5,
    kChunkAxis = 6,
    kChunkParticle = 7,
};

// Sub-chunk ids inside a keyframe block; readKeyframeBlock expects three sub-chunks and accepts
// them in any order.
enum KeyframeId : uint16_t {
    kKeyPosition = 0x100,
    kKeyRotation = 0x101,
    kKeyScale = 0x102,
};

// Each set bit in a key header means one float follows, always in this order: tension, continuity,
// bias, ease-to, ease-from; absent ones stay 0.
enum KeyFlag : uint16_t {
    kKeyTension = 0x01,
    kKeyContinuity = 0x02,
    kKeyBias = 0x04,
    kKeyEaseTo = 0x08,
    kKeyEaseFrom = 0x10,
};

// The copy comes from malloc; the result is null when the allocation fails, and callers store it
// without a check.
char* heapCopy(const std::string& s) {
    char* r = static_cast<char*>(std::malloc(s.size() + 1));
    if (r != nullptr) {
        std::memcpy(r, s.data(), s.size());
        r[s.size()] = '\0';
    }
    return r;
}

// Defaults of zero stand for every parameter a key's flags leave out.
struct TcbParams {
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeTo = 0.0f;
    float easeFrom = 0.0f;
};

}  // namespace

// Bounded cursor over the stream of the load in progress. Any failed read or
// check clears ok; later reads then fail too, so callers test ok once per step.
struct Scene::Reader {
    Stream* stream;
    void* handle;
    // No read or skip may pass this offset; ChunkScope narrows it to each chunk and restores it
    // afterwards.
    int64_t limit;  // end of the innermost chunk being read
    // Sticky failure flag: once cleared, nothing sets it again for this reader.
    bool ok = true;

    int64_t tell() { return stream->tell(handle); }

    // Stream::seek takes an int, so offsets outside 0..INT32_MAX are refused up front. The
    // position is read back after the seek, and a stream that cannot reach the offset clears ok.
    bool seek(int64_t offset) {
        if (offset < 0 || offset > INT32_MAX) {
            return ok = false;
        }
        stream->seek(handle, static_cast<int>(offset), 0);
        if (tell() != offset) {
            ok = false;
        }
        return ok;
    }

    // Goes negative when the position has passed the limit, so every positive request then fails.
    int64_t remaining() { return limit - tell(); }

    // True when n more bytes lie inside the chunk and exist in the stream; the
    // stream carries no size, so its last byte is probed before a large allocation.
    bool available(int64_t n) {
        // Checks against the chunk first. For n = 1000 at offset 14, the byte at 1013 is read and
        // then the position returns to 14; a failed return seek also clears ok.
        if (!ok || n < 0 || n > remaining()) {
            return ok = false;
        }
        if (n == 0) {
            return true;
        }
        int64_t here = tell();
        unsigned char probe;
        if (!seek(here + n - 1) || stream->read(&probe, 1, 1, handle) != 1) {
            ok = false;
        }
        seek(here);
        return ok;
    }

    // All-or-nothing as far as ok is concerned: any short read clears it, though dst may then hold
    // part of the data.
    bool bytes(void* dst, int64_t n) {
        if (!ok || n < 0 || n > remaining()) {
            return ok = false;
        }
        if (n > 0 && stream->read(dst, 1, static_cast<unsigned>(n), handle) != static_cast<unsigned>(n)) {
            ok = false;
        }
        return ok;
    }

    // Once ok is cleared, the value of these fixed-size readers means nothing, which is why every
    // caller tests r.ok before using what they return.
    uint8_t u8() {
        unsigned char b[1] = {0};
        bytes(b, 1);
        return b[0];
    }
    uint16_t u16() {
        unsigned char b[2] = {0, 0};
        bytes(b, 2);
        return le::u16(b);
    }
    uint32_t u32() {
        unsigned char b[4] = {0, 0, 0, 0};
        bytes(b, 4);
        return le::u32(b);
    }
    // Reinterprets the 32 bits as signed, so 0xFFFFFFFF becomes -1; counts and parent ids rely on
    // this.
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() {
        unsigned char b[4] = {0, 0, 0, 0};
        bytes(b, 4);
        return le::f32(b);
    }
    Vector3 vec3() {
        unsigned char b[12] = {0};
        bytes(b, 12);
        return Vector3(le::f32(b), le::f32(b + 4), le::f32(b + 8));
    }

    // The length is vetted by available before resize, so a huge or truncated length fails without
    // allocating and yields an empty string. Example: length 8 with bytes "Box" and five zeros
    // gives "Box".
    std::string string32() {
        uint32_t n = u32();
        std::string s;
        if (!available(n)) {
            return s;
        }
        s.resize(n);
        bytes(&s[0], n);
        // A name is a C string: it ends at its first zero byte.
        s.resize(std::strlen(s.c_str()));
        return s;
    }

    // Null for a zero length.
    char* string8() {
        uint8_t n = u8();
        if (!ok || n == 0) {
            return nullptr;
        }
        std::string s(n, '\0');
        bytes(&s[0], n);
        if (!ok) {
            return nullptr;
        }
        s.resize(std::strlen(s.c_str()));
        return heapCopy(s);
    }

    // Twelve little-endian floats, 48 bytes. File floats 0–8 go to indices 0,1,2,4,5,6,8,9,10 and
    // floats 9–11 to 3,7,11; identity comes first, but every element is overwritten.
    Matrix34 pivot() {
        unsigned char b[48] = {0};
        bytes(b, 48);
        Matrix34 m;
        matIdentity(&m);
        static const int kOrder[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 3, 7, 11};
        for (int i = 0; i < 12; ++i) {
            m.m[kOrder[i]] = le::f32(b + 4 * i);
        }
        return m;
    }

    // Reads a (sub-)chunk frame and narrows the limit to it; the caller restores
    // the old limit and moves to *end when done.
    bool enter(uint16_t* id, int64_t* start, int64_t* end) {
        *start = tell();
        *id = u16();
        uint32_t length = u32();
        // The length is only trusted after both frame fields read; the sum is computed in 64 bits,
        // so a length near 2^32 cannot wrap.
        if (!ok || length < static_cast<uint32_t>(kFrameSize) || *start + length > limit) {
            return ok = false;
        }
        *end = *start + length;
        return true;
    }

    // Frame, flags and the parameters that the flags say are present.
    TcbParams keyHeader(uint32_t* frame) {
        *frame = u32();
        uint16_t flags = u16();
        TcbParams p;
        if (flags & kKeyTension) p.tension = f32();
        if (flags & kKeyContinuity) p.continuity = f32();
        if (flags & kKeyBias) p.bias = f32();
        if (flags & kKeyEaseTo) p.easeTo = f32();
        if (flags & kKeyEaseFrom) p.easeFrom = f32();
        return p;
    }

    // The three unused fields and the key count of a track body; a negative count
    // is no key. Every key takes at least minKey bytes.
    int32_t trackHeader(int minKey) {
        u16();
        u32();
        u32();
        int32_t count = i32();
        if (count < 0) {
            count = 0;
        }
        if (ok && static_cast<int64_t>(count) * minKey > remaining()) {
            ok = false;
        }
        // Zero whenever ok is cleared, so the key loops of the callers do not run at all.
        return ok ? count : 0;
    }
};

namespace {

// A scoped narrowing of the reader's limit to one chunk.
class ChunkScope {
public:
    // The limit saved here is restored on every path out of the scope, including early returns
    // from the chunk readers.
    explicit ChunkScope(Scene::Reader* r) : r_(r), saved_(r->limit) {}
    ~ChunkScope() { r_->limit = saved_; }
    // If the frame is bad, the limit stays as it was and ok is cleared, so the caller only has to
    // return 0.
    bool enter(uint16_t* id) {
        if (!r_->enter(id, &start_, &end_)) {
            return false;
        }
        r_->limit = end_;
        return true;
    }
    // Leaves the chunk at its end, whatever the body consumed.
    bool leave() {
        r_->limit = saved_;
        // A chunk whose body failed returns false here even though its end is known.
        return r_->ok && r_->seek(end_);
    }

private:
    Scene::Reader* r_;
    int64_t saved_;
    int64_t start_ = 0;
    int64_t end_ = 0;
};

}  // namespace

// The lists and queues hold pointers into the deleted tree and materials, so all of them are
// emptied in the same step; materials are deleted one by one before the vector is cleared.
void Scene::clearForLoad() {
    delete root;
    root = nullptr;
    cameras.clear();
    particleSystems.clear();
    lights.lights.clear();
    opaqueQueue.clear();
    transparentQueue.clear();
    traversal.clear();
    activeCamera = nullptr;
    for (Material* material : materials.materials) {
        delete material;
    }
    materials.materials.clear();
}

int Scene::load(Stream* stream, void* handle) {
    // A second load starts from an empty scene: nothing of the first survives.
    clearForLoad();

    // The root and its default tracks are built before the stream is checked, so even a null
    // stream leaves a scene with a root.
    root = new SceneNode("KV_ROOT", "KV_ROOT");
    root->id = -1;
    root->type = kNodePlain;
    root->positionTrack = new VectorTrack;
    root->scaleTrack = new VectorTrack;
    // A single scale key of (1, 1, 1) at frame 0, and a single rotation key holding the identity
    // quaternion.
    root->scaleTrack->addKey(new VectorKey(0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    root->rotationTrack = new RotationTrack(0);
    Quaternion identity;
    quatIdentity(&identity);
    root->rotationTrack->addKey(0.0f, 1.0f, 0.0f, 0.0f, identity, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

    if (stream == nullptr) {
        return 0;
    }
    // Until the header's end offset is known, the limit lets only the 14 header bytes be read.
    Reader reader{stream, handle, kHeaderSize};
    reader_ = &reader;
    // reader_ points at this stack object, and the guard clears it on every return, so chunk
    // readers called after load meet the null test in SCENE_READER_OR_FAIL.
    struct Reset {
        Reader** slot;
        ~Reset() { *slot = nullptr; }
    } reset{&reader_};

    // Reading always starts at byte 0, whatever the stream's position on entry.
    if (!reader.seek(0)) {
        return 0;
    }
    if (reader.u16() != kSceneMagic || !reader.ok) {
        return 0;
    }
    uint32_t endWord = reader.u32();
    headerWord = reader.u32();
    frameRate = reader.u32();
    if (!reader.ok) {
        return 0;
    }
    // The end offset is compared as a signed 32-bit value.
    const int64_t endOffset = static_cast<int32_t>(endWord);
    // Example: an end word of 0xFFFFFFFF is -1, the limit stays at 14 and the loop never runs, so
    // load returns 1 with only the root. An end word of 500 bounds every chunk at 500.
    reader.limit = endOffset > kHeaderSize ? endOffset : kHeaderSize;

    // Each pass enters one chunk, reads it and leaves it at its end, so the position only grows;
    // bytes beyond the end offset are never read.
    while (reader.tell() < endOffset) {
        // Declared inside the loop so that every chunk, including a failing one, restores the
        // limit to the end offset.
        ChunkScope chunk(&reader);
        uint16_t id = 0;
        if (!chunk.enter(&id)) {
            return 0;
        }
        int result = 1;
        switch (id) {
            case kChunkMesh:
                result = readMeshChunk(stream, handle, id);
                break;
            case kChunkMaterial:
            case kChunkMaterial2:
                result = readMaterialChunk(stream, handle, id);
                break;
            case kChunkCamera:
                result = readCameraChunk(stream, handle, id);
                break;
            case kChunkLight:
                result = readLightChunk(stream, handle, id);
                break;
            case kChunkDummy:
                result = readDummyChunk(stream, handle, id);
                break;
            case kChunkAxis:
                result = readAxisChunk(stream, handle, id);
                break;
            case kChunkParticle:
                result = readParticleChunk(stream, handle, id);
                break;
            default:
                break;  // other chunks are passed over by their length
        }
        if (result == 0 || !chunk.leave()) {
            return 0;
        }
    }

    // Targets are resolved only after every chunk, because a target may come later in the file
    // than its camera. One missing name fails the load with 0, and the nodes built so far stay in
    // the tree.
    for (SceneCamera* camera : cameras) {
        SceneNode* target = findNodeByName(root, camera->targetName);
        if (target == nullptr) {
            return 0;
        }
        camera->targetNode = target;
    }
    // Only lights of kind kLightTarget carry a target name; every other light is left alone.
    for (LightNode* light : lights.lights) {
        if (light->kind != kLightTarget) {
            continue;
        }
        TargetLightNode* spot = static_cast<TargetLightNode*>(light);
        SceneNode* target = findNodeByName(root, spot->targetName);
        if (target == nullptr) {
            return 0;
        }
        spot->target = target;
    }
    return 1;
}

// The node's parent by id; a parent that no earlier chunk made fails the load.
int Scene::attachById(SceneNode* node) {
    SceneNode* parent = findNodeById(root, node->parentId);
    if (parent == nullptr) {
        delete node;
        return 0;
    }
    parent->addChild(node);
    return 1;
}

namespace {
int readBakedBlock(Scene::Reader& r, SceneNode* node);
}

// A nonzero flag byte selects the three-sub-chunk keyframe block; zero selects baked matrices and
// marks the node as not keyed.
int Scene::readAnimation(SceneNode* node) {
    Reader& r = *reader_;
    uint8_t keyedFlag = r.u8();
    if (!r.ok) {
        return 0;
    }
    if (keyedFlag != 0) {
        return readKeyframeBlock(r.stream, r.handle, node);
    }
    node->keyed = false;
    return readBakedBlock(r, node);
}

namespace {

// The common prefix of the mesh, light, dummy, axis and particle chunks; the camera chunk reads
// the same four fields itself and then a target name.
struct Head {
    uint32_t id;
    uint32_t parentId;
    std::string name;
    std::string parentName;
};

Head readHeadFields(Scene::Reader& r) {
    Head h;
    h.id = r.u32();
    h.parentId = r.u32();
    h.name = r.string32();
    h.parentName = r.string32();
    return h;
}

// The unsigned file ids are reinterpreted as int, so 0xFFFFFFFF becomes -1.
void setIds(SceneNode* node, const Head& h) {
    node->id = static_cast<int>(h.id);
    node->parentId = static_cast<int>(h.parentId);
}

}  // namespace

// The reader_ of the load in progress; a chunk reader called outside a load
// has no bounded cursor and reads nothing.
#define SCENE_READER_OR_FAIL()   \
    if (reader_ == nullptr) {    \
        return 0;                \
    }                            \
    Reader& r = *reader_

// The stream arguments are ignored and everything goes through reader_. The order is head, pivot,
// animation, oriented box (centre, three axes, half extents), sphere (radius, then centre), then
// the triangle-group records, and finally the mesh is attached by parent id.
int Scene::readMeshChunk(Stream*, void*, int) {
    SCENE_READER_OR_FAIL();
    Head head = readHeadFields(r);
    if (!r.ok) {
        return 0;
    }
    MeshNode* mesh = new MeshNode(head.name.c_str(), head.parentName.c_str());
    setIds(mesh, head);
    mesh->pivot = r.pivot();
    if (!r.ok || readAnimation(mesh) == 0) {
        delete mesh;
        return 0;
    }
    OrientedBox* box = new OrientedBox;
    mesh->fileBox = box;
    box->centre = r.vec3();
    for (Vector3& axis : box->axes) {
        axis = r.vec3();
    }
    box->halfExtents = r.vec3();
    BoundingSphere* sphere = new BoundingSphere;
    mesh->sphere = sphere;
    sphere->radius = r.f32();
    sphere->centre = r.vec3();
    int32_t groupCount = r.i32();
    if (!r.ok) {
        delete mesh;
        return 0;
    }
    // Every record takes at least 12 bytes.
    if (groupCount > 0 && static_cast<int64_t>(groupCount) * 12 > r.remaining()) {
        delete mesh;
        return 0;
    }
    std::vector<unsigned char> buffer;
    for (int32_t g = 0; g < groupCount; ++g) {
        uint32_t materialIndex = r.u32();
        int32_t n = r.i32();
        if (!r.ok) {
            delete mesh;
            return 0;
        }
        // A record with no triangles consumes only its texture flag and makes no group.
        if (n < 1) {
            r.u32();  // the texture-coordinate flag of an empty record
            if (!r.ok) {
                delete mesh;
                return 0;
            }
            continue;
        }
        // n triangles are 3n vertices, each with a 12-byte position and a 12-byte normal. Example:
        // n = 2 gives 6 vertices, 144 bytes plus 4 for the texture flag, all checked by available.
        const int64_t vertices = 3 * static_cast<int64_t>(n);
        const int64_t geometryBytes = vertices * 24;  // positions and normals
        // The index must name a material from an earlier chunk, so materials have to precede the
        // meshes that use them.
        if (materialIndex >= materials.materials.size() || !r.available(geometryBytes + 4)) {
            delete mesh;
            return 0;
        }
        Material* material = materials.materials[materialIndex];
        // The material's transparent flag picks the group class, and with it the queue the group
        // is later drawn from.
        TriangleGroup* group =
            material->transparent ? new TransparentTriangleGroup(n) : new TriangleGroup(n);
        group->node = mesh;
        group->materialIndex = static_cast<int>(materialIndex);
        group->material = material;
        mesh->groups.push_back(group);

        // One buffer is reused for positions, normals and texture coordinates of every group,
        // resized to each need.
        buffer.resize(static_cast<size_t>(vertices * 12));
        r.bytes(buffer.data(), vertices * 12);
        for (int64_t v = 0; v < vertices; ++v) {
            const unsigned char* p = buffer.data() + 12 * v;
            group->setPosition(static_cast<int>(v), Vector3(le::f32(p), le::f32(p + 4), le::f32(p + 8)));
        }
        r.bytes(buffer.data(), vertices * 12);
        for (int64_t v = 0; v < vertices; ++v) {
            const unsigned char* p = buffer.data() + 12 * v;
            Vector3 normal(le::f32(p), le::f32(p + 4), le::f32(p + 8));
            float len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            if (len > 0.0f) {
                normal.divideBy(len);  // a zero normal stays zero rather than turning NaN
            }
            group->setNormal(static_cast<int>(v), normal);
        }
        uint32_t texFlag = r.u32();
        if (!r.ok) {
            delete mesh;
            return 0;
        }
        if (texFlag != 0) {
            group->hasTexCoords = true;
            // Each vertex has two floats, u and v; v is stored as 1 - v, so a v of 0.25 becomes
            // 0.75.
            if (!r.available(vertices * 8)) {
                delete mesh;
                return 0;
            }
            buffer.resize(static_cast<size_t>(vertices * 8));
            r.bytes(buffer.data(), vertices * 8);
            for (int64_t v = 0; v < vertices; ++v) {
                const unsigned char* p = buffer.data() + 8 * v;
                group->setTexCoord(static_cast<int>(v), Vector3(le::f32(p), 1.0f - le::f32(p + 4), 0.0f));
            }
        }
        if (!r.ok) {
            delete mesh;
            return 0;
        }
        // Called only once positions, normals and any texture coordinates are all set.
        group->compile();
    }
    return attachById(mesh);
}

namespace {

// A colour-map entry: the name, then 25 bytes of map parameters passed over.
char* readColourMapEntry(Scene::Reader& r) {
    char* name = r.string8();
    unsigned char skip[25];
    r.bytes(skip, sizeof skip);
    return name;
}

// The test is case-sensitive and uppercase, so "clip.AVI" matches and "clip.avi" does not; the
// length test keeps name + n - 3 inside the string.
bool endsWithAvi(const char* name) {
    if (name == nullptr) {
        return false;
    }
    size_t n = std::strlen(name);
    return n >= 3 && std::strcmp(name + n - 3, "AVI") == 0;
}

}  // namespace

// The fixed-size fields come first; the flags then pick the material class and which map names
// follow. The tests run in order, so a set of flags with both colour and opacity bits takes the
// second branch even when other bits are set too.
int Scene::readMaterialChunk(Stream*, void*, int) {
    SCENE_READER_OR_FAIL();
    std::string name = r.string32();
    uint32_t twoSided = r.u32();
    uint16_t flags = r.u16();
    Vector3 colour1 = r.vec3();
    Vector3 diffuse = r.vec3();
    Vector3 colour3 = r.vec3();
    float shininess = r.f32();
    float specularLevel = r.f32();
    float opacity = r.f32();
    uint16_t reserved = r.u16();
    uint16_t twoSidedAlpha = r.u16();
    if (!r.ok) {
        return 0;
    }

    Material* material = nullptr;
    if (flags == 0) {
        material = new Material(name.c_str());
    } else if (flags == kMapColour) {
        char* map = readColourMapEntry(r);
        // A colour map whose name ends in "AVI" makes a video-textured material; any other name,
        // or a null name, makes a plain textured one.
        TexturedMaterial* textured = endsWithAvi(map)
                                         ? static_cast<TexturedMaterial*>(new VideoTextureMaterial(name.c_str()))
                                         : new TexturedMaterial(name.c_str());
        textured->colourMapName = map;
        material = textured;
    } else if ((flags & kMapColour) && (flags & kMapOpacity)) {
        TexturedMaterial* textured = new TexturedMaterial(name.c_str());
        textured->colourMapName = readColourMapEntry(r);
        textured->opacityMapName = r.string8();
        material = textured;
    } else if (flags & kMapNormal) {
        EnvMapMaterial* env = new EnvMapMaterial(name.c_str());
        env->mapFlags = flags;
        if (flags & kMapColour) {
            env->colourMapName = readColourMapEntry(r);
        }
        env->normalMapName = r.string8();
        material = env;
    } else {
        MultiMapMaterial* multi = new MultiMapMaterial(name.c_str());
        multi->mapFlags = flags;
        if (flags & kMapColour) {
            multi->colourMapName = readColourMapEntry(r);
        }
        if (flags & kMapOpacity) {
            multi->opacityMapName = r.string8();
        }
        if (flags & kMapSphere1) {
            multi->map8Name = r.string8();
        }
        if (flags & kMapSphere2) {
            multi->map20Name = r.string8();
        }
        material = multi;
    }
    // Any failed map read deletes the half-built material, and it is never added.
    if (!r.ok) {
        delete material;
        return 0;
    }
    material->opacity = opacity;
    // Example: an opacity of 0.5 marks the material transparent and 1.0 does not; mesh groups take
    // their class from this flag.
    material->transparent = opacity >= 1.0f ? 0 : 1;
    material->ambient[0] = colour1.x;
    material->ambient[1] = colour1.y;
    material->ambient[2] = colour1.z;
    material->diffuse[0] = diffuse.x;
    material->diffuse[1] = diffuse.y;
    material->diffuse[2] = diffuse.z;
    // Example: a colour3 of 0.9, a diffuse of 0.5 and a specular level of 0.5 give a specular of
    // 0.2.
    material->specular[0] = (colour3.x - diffuse.x) * specularLevel;
    material->specular[1] = (colour3.y - diffuse.y) * specularLevel;
    material->specular[2] = (colour3.z - diffuse.z) * specularLevel;
    material->shininess = shininess;
    material->reserved = reserved;
    material->twoSidedAlpha = twoSidedAlpha;
    material->twoSided = static_cast<int>(twoSided);
    // Mesh chunks look materials up by their index in materials.materials, so the order of
    // material chunks matters.
    materials.add(material);
    return 1;
}

// Two sub-chunks follow the pivot: a position track, then a roll float track; after them come
// default position, target, near, far and field of view. Unlike the other nodes, the parent is
// found by name, not by id.
int Scene::readCameraChunk(Stream*, void*, int) {
    SCENE_READER_OR_FAIL();
    uint32_t id = r.u32();
    uint32_t parentId = r.u32();
    std::string name = r.string32();
    std::string parentName = r.string32();
    std::string targetName = r.string32();
    if (!r.ok) {
        return 0;
    }
    SceneCamera* camera = new SceneCamera(name.c_str(), targetName.c_str(), parentName.c_str());
    camera->id = static_cast<int>(id);
    camera->parentId = static_cast<int>(parentId);
    camera->pivot = r.pivot();
    bool good = r.ok;
    if (good) {
        // The scope ends with the block, so the limit returns to the camera chunk before the next
        // field is read.
        ChunkScope sub(&r);
        uint16_t subId;
        good = sub.enter(&subId) && readPositionTrack(r.stream, r.handle, camera) == 1 && sub.leave();
    }
    if (good) {
        camera->rollTrack = new FloatTrack;
        ChunkScope sub(&r);
        uint16_t subId;
        good = sub.enter(&subId) && readFloatTrack(r.stream, r.handle, camera->rollTrack) == 1 && sub.leave();
    }
    // These are read even after a failure; the values are then thrown away with the camera.
    Vector3 defaultPosition = r.vec3();
    Vector3 target = r.vec3();
    float zNear = r.f32();
    float zFar = r.f32();
    float fov = r.f32();
    // Searching starts at the root and takes the first exact, case-sensitive match.
    SceneNode* parent = good && r.ok ? findNodeByName(root, camera->parentName) : nullptr;
    if (parent == nullptr) {
        delete camera;
        return 0;
    }
    camera->setDefaultPosition(defaultPosition.x, defaultPosition.y, defaultPosition.z);
    camera->setTarget(target.x, target.y, target.z);
    camera->zNear = zNear;
    camera->zFar = zFar;
    camera->fov = fov;
    parent->addChild(camera);
    cameras.push_back(camera);
    return 1;
}

// lightType 1 makes a target light, which also carries a cut-off, a second spot value and a target
// name. A nonzero range flag adds a start and an end. There is one position sub-chunk, and no
// rotation or scale.
int Scene::readLightChunk(Stream*, void*, int) {
    SCENE_READER_OR_FAIL();
    Head head = readHeadFields(r);
    uint32_t lightType = r.u32();
    if (!r.ok) {
        return 0;
    }
    LightNode* light = lightType == 1 ? new TargetLightNode(head.name.c_str(), head.parentName.c_str())
                                      : new LightNode(head.name.c_str(), head.parentName.c_str());
    setIds(light, head);
    light->pivot = r.pivot();
    bool good = r.ok;
    if (good) {
        ChunkScope sub(&r);
        uint16_t subId;
        good = sub.enter(&subId) && readPositionTrack(r.stream, r.handle, light) == 1 && sub.leave();
    }
    light->colour = r.vec3();
    uint32_t rangeFlag = r.u32();
    if (good && r.ok && rangeFlag != 0) {
        light->rangeStart = r.f32();
        light->rangeEnd = r.f32();
        light->hasRange = 1;
    }
    if (good && r.ok && lightType == 1) {
        TargetLightNode* spot = static_cast<TargetLightNode*>(light);
        spot->cutOff = r.f32();
        spot->secondSpotValue = r.f32();
        std::string targetName = r.string32();
        spot->setTargetName(targetName.c_str());
    }
    if (!good || !r.ok) {
        delete light;
        return 0;
    }
    // attachById deletes the light on failure, so it is added to lights only once it is in the
    // tree.
    if (attachById(light) == 0) {
        return 0;
    }
    lights.add(light);
    return 1;
}

int Scene::readDummyChunk(Stream*, void*, int) {
    SCENE_READER_OR_FAIL();
    Head head = readHeadFields(r);
    if (!r.ok) {
        return 0;
    }
    SceneNode* node = new SceneNode(head.name.c_str(), head.parentName.c_str());
    setIds(node, head);
    node->pivot = r.pivot();
    if (!r.ok || readAnimation(node) == 0) {
        delete node;
        return 0;
    }
    return attachById(node);
}

// No pivot here: 60 bytes are skipped before the animation.
int Scene::readAxisChunk(Stream*, void*, int) {
    SCENE_READER_OR_FAIL();
    Head head = readHeadFields(r);
    unsigned char unused[60];  // a vector, a 3x3 matrix and a second vector
    r.bytes(unused, sizeof unused);
    if (!r.ok) {
        return 0;
    }
    SceneNode* node = new SceneNode(head.name.c_str(), head.parentName.c_str());
    setIds(node, head);
    if (readAnimation(node) == 0) {
        delete node;
        return 0;
    }
    return attachById(node);
}

// The factory creates the system. One position sub-chunk follows the pivot, then the emitter
// vector and value. The node is attached by id before it is listed and initialised.
int Scene::readParticleChunk(Stream*, void*, int) {
    SCENE_READER_OR_FAIL();
    Head head = readHeadFields(r);
    if (!r.ok) {
        return 0;
    }
    ParticleRoot* system = createParticleSystem(head.name.c_str(), head.parentName.c_str());
    setIds(system, head);
    system->pivot = r.pivot();
    bool good = r.ok;
    if (good) {
        ChunkScope sub(&r);
        uint16_t subId;
        good = sub.enter(&subId) && readPositionTrack(r.stream, r.handle, system) == 1 && sub.leave();
    }
    system->emitterVector = r.vec3();
    system->emitterValue = r.f32();
    if (!good || !r.ok) {
        delete system;
        return 0;
    }
    if (attachById(system) == 0) {
        return 0;
    }
    particleSystems.push_back(system);
    // Seeded with the chunk's id just before init, so any draws init takes from this generator
    // start from a sequence fixed by the id.
    crt::srand(head.id);
    system->init();
    return 1;
}

// Exactly three sub-chunks are read, in any order. An unknown id shows a warning box and is
// skipped by leave. A repeated id replaces the track read earlier, since the track readers delete
// the old one.
int Scene::readKeyframeBlock(Stream*, void*, SceneNode* node) {
    SCENE_READER_OR_FAIL();
    for (int i = 0; i < 3; ++i) {
        ChunkScope sub(&r);
        uint16_t id = 0;
        if (!sub.enter(&id)) {
            return 0;
        }
        int result = 1;
        if (id == kKeyPosition) {
            result = readPositionTrack(r.stream, r.handle, node);
        } else if (id == kKeyRotation) {
            result = readRotationTrack(r.stream, r.handle, node);
        } else if (id == kKeyScale) {
            result = readScaleTrack(r.stream, r.handle, node);
        } else {
            MessageBoxA(nullptr, "Unknown Keyframe Chunk Found!", "Warning", MB_OK);
        }
        if (result == 0 || !sub.leave()) {
            return 0;
        }
    }
    return 1;
}

namespace {

// Position keys become (-x, z, y), scale keys (x, z, y).
VectorTrack* readVectorTrack(Scene::Reader& r, bool position) {
    const int32_t count = r.trackHeader(4 + 2 + 12);
    VectorTrack* track = new VectorTrack;
    for (int32_t k = 0; k < count && r.ok; ++k) {
        uint32_t frame;
        TcbParams p = r.keyHeader(&frame);
        Vector3 v = r.vec3();
        if (!r.ok) {
            break;
        }
        Vector3 s = position ? Vector3(-v.x, v.z, v.y) : Vector3(v.x, v.z, v.y);
        track->addKey(new VectorKey(static_cast<float>(frame), s.x, s.y, s.z, p.tension, p.continuity, p.bias,
                                    p.easeTo, p.easeFrom));
    }
    // A partly read track is deleted whole, so the node keeps the track it had before.
    if (!r.ok) {
        delete track;
        return nullptr;
    }
    track->prepare();
    return track;
}

}  // namespace

// The new track replaces the node's current one, deleting it; on failure the old track is left in
// place.
int Scene::readPositionTrack(Stream*, void*, SceneNode* node) {
    SCENE_READER_OR_FAIL();
    VectorTrack* track = readVectorTrack(r, true);
    if (track == nullptr) {
        return 0;
    }
    delete node->positionTrack;
    node->positionTrack = track;
    return 1;
}

int Scene::readScaleTrack(Stream*, void*, SceneNode* node) {
    SCENE_READER_OR_FAIL();
    VectorTrack* track = readVectorTrack(r, false);
    if (track == nullptr) {
        return 0;
    }
    delete node->scaleTrack;
    node->scaleTrack = track;
    return 1;
}

// Each key's axis and angle become a quaternion that is folded into the running product, so each
// stored quaternion includes every earlier key's rotation; the raw angle and axis are stored
// alongside.
int Scene::readRotationTrack(Stream*, void*, SceneNode* node) {
    SCENE_READER_OR_FAIL();
    const int32_t count = r.trackHeader(4 + 2 + 16);
    // The key count is passed in before any key is added; a failed read deletes the whole track.
    RotationTrack* track = new RotationTrack(count);
    Quaternion accumulated;
    quatIdentity(&accumulated);
    for (int32_t k = 0; k < count && r.ok; ++k) {
        uint32_t frame;
        TcbParams p = r.keyHeader(&frame);
        float angle = r.f32();
        Vector3 axis = r.vec3();
        if (!r.ok) {
            break;
        }
        Quaternion q;
        quatFromAxisAngle(angle, axis.x, axis.y, axis.z, &q);
        quatConvertAxes(&q);
        quatMultiply(&q, &accumulated, &accumulated);
        track->addKey(angle, axis.x, axis.y, axis.z, accumulated, static_cast<int>(frame), p.tension, p.continuity,
                      p.bias, p.easeTo, p.easeFrom);
    }
    if (!r.ok) {
        delete track;
        return 0;
    }
    track->prepare();
    delete node->rotationTrack;
    node->rotationTrack = track;
    return 1;
}

// Keys are appended to the given track rather than replacing it. Each key needs at least 10 bytes.
// On failure the keys already added stay in the track, and prepare is not called.
int Scene::readFloatTrack(Stream*, void*, FloatTrack* track) {
    SCENE_READER_OR_FAIL();
    const int32_t count = r.trackHeader(4 + 2 + 4);
    for (int32_t k = 0; k < count && r.ok; ++k) {
        uint32_t frame;
        TcbParams p = r.keyHeader(&frame);
        float value = r.f32();
        if (!r.ok) {
            return 0;
        }
        track->addKey(new FloatKey(static_cast<float>(frame), value, p.tension, p.continuity, p.bias, p.easeTo,
                                   p.easeFrom));
    }
    if (!r.ok) {
        return 0;
    }
    track->prepare();
    return 1;
}

namespace {

// A count of zero or less succeeds and leaves the node's matrices as they were. Example: a count
// of 30 needs 1440 bytes, probed by available before the allocation.
int readBakedBlock(Scene::Reader& r, SceneNode* node) {
    int32_t count = r.i32();
    if (!r.ok) {
        return 0;
    }
    if (count <= 0) {
        return 1;
    }
    if (!r.available(static_cast<int64_t>(count) * 48)) {
        return 0;
    }
    Matrix34* matrices = new Matrix34[static_cast<size_t>(count)];
    for (int32_t i = 0; i < count; ++i) {
        matrices[i] = r.pivot();
    }
    if (!r.ok) {
        delete[] matrices;
        return 0;
    }
    // The earlier array is freed only once the new one has been read whole.
    delete[] node->bakedMatrices;
    node->bakedMatrices = matrices;
    node->bakedMatrixCount = count;
    return 1;
}

}  // namespace

int readBakedMatrices(Stream* stream, void* handle, SceneNode* node) {
    if (stream == nullptr || node == nullptr) {
        return 0;
    }
    // Outside a load there is no chunk end: only the stream's own end bounds it.
    Scene::Reader r{stream, handle, INT32_MAX};
    return readBakedBlock(r, node);
}
