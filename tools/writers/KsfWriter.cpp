// ksf scene-file writer: chunk framing, track bodies and every chunk kind.
#include "tools/writers/KsfWriter.h"

#include <cstring>

namespace ksf {

// The fourth value float is 0; vector tracks write only the first three.
Key vectorKey(uint32_t frame, float x, float y, float z) {
    Key k;
    k.frame = frame;
    k.value = {x, y, z, 0};
    return k;
}

// The angle comes first, then the axis.
Key rotationKey(uint32_t frame, float angle, float ax, float ay, float az) {
    Key k;
    k.frame = frame;
    k.value = {angle, ax, ay, az};
    return k;
}

Key floatKey(uint32_t frame, float v) {
    Key k;
    k.frame = frame;
    k.value = {v, 0, 0, 0};
    return k;
}

// Row-major 3x4: indices 3, 7 and 11 hold the translation.
Matrix identity(float tx, float ty, float tz) { return Matrix{1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, tz}; }

// All multi-byte values are written little-endian.
void Bytes::u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
}
void Bytes::u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
}
void Bytes::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}
void Bytes::floats(const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        f32(v[i]);
    }
}
void Bytes::string32(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    data.insert(data.end(), s.begin(), s.end());
}
void Bytes::string8(const std::string& s) {
    u8(static_cast<uint8_t>(s.size()));
    data.insert(data.end(), s.begin(), s.end());
}
void Bytes::matrix(const Matrix& m) {
    // Writes the 3x3 part row by row and then the translation column. identity(tx, ty, tz) becomes
    // 1,0,0,0,1,0,0,0,1,tx,ty,tz on disk.
    static const int kOrder[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 3, 7, 11};
    for (int i : kOrder) {
        f32(m[static_cast<size_t>(i)]);
    }
}
// Chunk header: a 2-byte id and a 4-byte length placeholder. The returned offset must be passed to
// end, innermost chunk first.
size_t Bytes::begin(uint16_t id) {
    size_t start = data.size();
    u16(id);
    u32(0);
    return start;
}
void Bytes::end(size_t start) {
    // The length includes the 6-byte header, so a 10-byte body gives 16.
    uint32_t length = static_cast<uint32_t>(data.size() - start);
    for (int i = 0; i < 4; ++i) {
        data[start + 2 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    }
}

// 14-byte file header: id, end offset, header word and frame rate.
Writer::Writer(uint32_t frameRate, uint32_t headerWord) {
    out.u16(0xB301);
    out.u32(0);  // end offset, set by finish()
    out.u32(headerWord);
    out.u32(frameRate);
}

// Patches a copy, so the writer can keep appending and finish again. The stored offset is the
// total file size, header included.
std::vector<uint8_t> Writer::finish() const {
    std::vector<uint8_t> file = out.data;
    uint32_t n = static_cast<uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) {
        file[2 + static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
    }
    return file;
}

// Ten zero bytes, then the key count. Each key writes its frame, its flags, one float for each
// flag set (tension, continuity, bias, ease-to, ease-from in that order), and then valueFloats
// value floats.
void Writer::trackBody(const Track& t, int valueFloats) {
    out.u16(0);
    out.u32(0);
    out.u32(0);
    out.u32(static_cast<uint32_t>(t.size()));
    for (const Key& k : t) {
        out.u32(k.frame);
        out.u16(k.flags);
        if (k.flags & kTension) out.f32(k.tension);
        if (k.flags & kContinuity) out.f32(k.continuity);
        if (k.flags & kBias) out.f32(k.bias);
        if (k.flags & kEaseTo) out.f32(k.easeTo);
        if (k.flags & kEaseFrom) out.f32(k.easeFrom);
        out.floats(k.value.data(), static_cast<size_t>(valueFloats));
    }
}

// A leading byte selects the form. Baked animation writes a count and matrices. Keyed animation
// writes one subchunk per id in a.order, and an id other than 0x100..0x102 yields an empty 6-byte
// subchunk.
void Writer::animation(const Animation& a) {
    out.u8(a.keyed ? 1 : 0);
    if (!a.keyed) {
        out.u32(static_cast<uint32_t>(a.baked.size()));
        for (const Matrix& m : a.baked) {
            out.matrix(m);
        }
        return;
    }
    for (uint16_t id : a.order) {
        size_t sub = out.begin(id);
        if (id == 0x100) {
            trackBody(a.position, 3);
        } else if (id == 0x101) {
            trackBody(a.rotation, 4);
        } else if (id == 0x102) {
            trackBody(a.scale, 3);
        }
        out.end(sub);
    }
}

static void head(Bytes& out, const Head& h) {
    out.u32(h.id);
    out.u32(h.parentId);
    out.string32(h.name);
    out.string32(h.parentName);
}

void Writer::mesh(const Mesh& m) {
    size_t c = out.begin(0);
    head(out, m.head);
    out.matrix(m.pivot);
    animation(m.animation);
    out.floats(m.boxCentre.data(), 3);
    out.floats(m.boxAxes.data(), 9);
    out.floats(m.halfExtents.data(), 3);
    out.f32(m.sphereRadius);
    out.floats(m.sphereCentre.data(), 3);
    out.u32(static_cast<uint32_t>(m.groups.size()));
    for (const Group& g : m.groups) {
        // n counts triangles, at 9 position floats each. Normals are read for the same n and
        // texcoords at 6 floats per triangle. Trailing floats that do not fill a triangle are not
        // written.
        uint32_t n = static_cast<uint32_t>(g.positions.size() / 9);
        out.u32(g.materialIndex);
        out.u32(n);
        if (n == 0) {
            out.u32(0);
            continue;
        }
        out.floats(g.positions.data(), 9 * static_cast<size_t>(n));
        out.floats(g.normals.data(), 9 * static_cast<size_t>(n));
        out.u32(g.texCoords.empty() ? 0 : 1);
        if (!g.texCoords.empty()) {
            out.floats(g.texCoords.data(), 6 * static_cast<size_t>(n));
        }
    }
    out.end(c);
}

void Writer::material(const Material& m) {
    size_t c = out.begin(m.chunkId);
    out.string32(m.name);
    out.u32(m.twoSided);
    out.u16(m.flags);
    out.floats(m.colour1.data(), 3);
    out.floats(m.diffuse.data(), 3);
    out.floats(m.colour3.data(), 3);
    out.f32(m.shininess);
    out.f32(m.specularLevel);
    out.f32(m.opacity);
    out.u16(m.reserved);
    out.u16(m.twoSidedAlpha);
    // The colour-map entry is the name with a 1-byte length, followed by 25 zero bytes.
    auto colourEntry = [&] {
        out.string8(m.colourMap);
        for (int i = 0; i < 25; ++i) {
            out.u8(0);
        }
    };
    // Branches are checked in order. Flags with both 2 and 4 write colour and opacity maps only,
    // so 0x16 writes no normal map even though bit 0x10 is set.
    const uint16_t f = m.flags;
    if (f == 0) {
    } else if (f == 2) {
        colourEntry();
    } else if ((f & 2) && (f & 4)) {
        colourEntry();
        out.string8(m.opacityMap);
    } else if (f & 0x10) {
        if (f & 2) colourEntry();
        out.string8(m.normalMap);
    } else {
        if (f & 2) colourEntry();
        if (f & 4) out.string8(m.opacityMap);
        if (f & 8) out.string8(m.map8);
        if (f & 0x20) out.string8(m.map20);
    }
    out.end(c);
}

// Position (3 floats) and roll (1 float) are written as subchunks 0x100 and 0x103.
void Writer::camera(const Camera& cam) {
    size_t c = out.begin(2);
    out.u32(cam.id);
    out.u32(cam.parentId);
    out.string32(cam.name);
    out.string32(cam.parentName);
    out.string32(cam.targetName);
    out.matrix(cam.pivot);
    size_t s = out.begin(0x100);
    trackBody(cam.position, 3);
    out.end(s);
    s = out.begin(0x103);
    trackBody(cam.roll, 1);
    out.end(s);
    out.floats(cam.defaultPosition.data(), 3);
    out.floats(cam.target.data(), 3);
    out.f32(cam.zNear);
    out.f32(cam.zFar);
    out.f32(cam.fov);
    out.end(c);
}

void Writer::light(const Light& l) {
    size_t c = out.begin(3);
    head(out, l.head);
    out.u32(l.type);
    out.matrix(l.pivot);
    size_t s = out.begin(0x100);
    trackBody(l.position, 3);
    out.end(s);
    out.floats(l.colour.data(), 3);
    out.u32(l.hasRange ? 1 : 0);
    if (l.hasRange) {
        out.f32(l.rangeStart);
        out.f32(l.rangeEnd);
    }
    // Only type 1 carries the cut-off, the second value and the target name.
    if (l.type == 1) {
        out.f32(l.cutOff);
        out.f32(l.secondSpotValue);
        out.string32(l.targetName);
    }
    out.end(c);
}

void Writer::dummy(const Head& h, const Matrix& pivot, const Animation& a) {
    size_t c = out.begin(4);
    head(out, h);
    out.matrix(pivot);
    animation(a);
    out.end(c);
}

void Writer::axis(const Head& h, const Animation& a) {
    size_t c = out.begin(6);
    head(out, h);
    for (int i = 0; i < 15; ++i) {
        // Fifteen floats, with 1 at positions 3, 7 and 11 and 0 elsewhere.
        out.f32(i == 3 || i == 7 || i == 11 ? 1.0f : 0.0f);
    }
    animation(a);
    out.end(c);
}

void Writer::particle(const Particle& p) {
    size_t c = out.begin(7);
    head(out, p.head);
    out.matrix(p.pivot);
    size_t s = out.begin(0x100);
    trackBody(p.position, 3);
    out.end(s);
    out.floats(p.emitterVector.data(), 3);
    out.f32(p.emitterValue);
    out.end(c);
}

// Frames an arbitrary body as a chunk, with its length patched like any other.
void Writer::raw(uint16_t id, const std::vector<uint8_t>& body) {
    size_t c = out.begin(id);
    out.data.insert(out.data.end(), body.begin(), body.end());
    out.end(c);
}

// A size x size square centred on the origin in the plane z, with two triangles per cell, normals
// along +z and texcoords i / cells. For cells 2 and size 4, the step is 2, vertices lie at -2, 0
// and 2, and there are 8 triangles.
Group gridGroup(int cells, float size, float z, uint32_t materialIndex) {
    Group g;
    g.materialIndex = materialIndex;
    const float step = size / static_cast<float>(cells);
    const float origin = -size / 2;
    auto vertex = [&](int i, int j) {
        float x = origin + step * static_cast<float>(i);
        float y = origin + step * static_cast<float>(j);
        g.positions.insert(g.positions.end(), {x, y, z});
        g.normals.insert(g.normals.end(), {0.0f, 0.0f, 1.0f});
        g.texCoords.insert(g.texCoords.end(),
                           {static_cast<float>(i) / static_cast<float>(cells), static_cast<float>(j) / static_cast<float>(cells)});
    };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            vertex(i, j);
            vertex(i + 1, j);
            vertex(i + 1, j + 1);
            vertex(i, j);
            vertex(i + 1, j + 1);
            vertex(i, j + 1);
        }
    }
    return g;
}

// The colour map is always set. second goes to every slot whose bit is set, so flags 0x14 fill
// both the opacity and normal maps.
Material materialWithMaps(const char* name, uint16_t flags, const char* colour, const char* second) {
    Material m;
    m.name = name;
    m.flags = flags;
    m.colourMap = colour;
    if (flags & 0x04) m.opacityMap = second;
    if (flags & 0x10) m.normalMap = second;
    if (flags & 0x08) m.map8 = second;
    if (flags & 0x20) m.map20 = second;
    return m;
}

}  // namespace ksf
