// The texture manager: file lookup in the search folders, the three loaders, the
// reference counts and the texture log. Data file names go through the data
// folder's resolution (any case, "\" or "/", never outside the folder).
#include "resources/TextureManager.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/DemoGlobals.h"
#include "platform/crt/DataFile.h"
#include "platform/win32/win32.h"
#include "resources/IjlImage.h"
#include "resources/NormalMaps.h"
#include "resources/RgbaImage.h"

namespace {

constexpr GLuint kFailed = static_cast<GLuint>(-1);
constexpr size_t kMaxPath = 259;  // longest joined path a load will look for

// Plain and normal-map keys: the name from its last "/" on, slash included.
std::string keyOf(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash);
}

// The whole file; false when it cannot be read or is larger than a load takes.
bool readWholeFile(const std::string& path, std::unique_ptr<char[]>* data, int* size) {
    FILE* f = crt::openRegularFile(path.c_str());
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long length = std::ftell(f);
        if (length >= 0 && length <= INT_MAX && std::fseek(f, 0, SEEK_SET) == 0) {
            data->reset(new (std::nothrow) char[length > 0 ? length : 1]);
            if (*data && std::fread(data->get(), 1, static_cast<size_t>(length), f) == static_cast<size_t>(length)) {
                *size = static_cast<int>(length);
                ok = true;
            }
        }
    }
    std::fclose(f);
    return ok;
}

bool fitsTexture(int width, int height) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return width <= maxSize && height <= maxSize;
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One level of the mip chain from the level above: each side larger than 1
// halves, and every texel is the mean of the 2x2 block it covers rounded to
// nearest, or once a side is 1 the mean of the pair rounded down (as GLU's
// builder does). Texels are four bytes; the four channels are summed at once
// in 16-bit lanes (two channels of two texels in each 64-bit word).
void halveLevel(const uint8_t* src, int width, int height, uint8_t* dst) {
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
    const int w = width > 1 ? width / 2 : 1;
    const int h = height > 1 ? height / 2 : 1;
    const size_t row = static_cast<size_t>(width) * 4;
    if (width > 1 && height > 1) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* a = src + static_cast<size_t>(2 * y) * row;
            const uint8_t* b = a + row;
            uint8_t* out = dst + static_cast<size_t>(y) * w * 4;
            for (int x = 0; x < w; ++x) {
                const uint64_t top = load64(a + 8 * x);
                const uint64_t bottom = load64(b + 8 * x);
                // Lanes: channels 0 and 2 (even), 1 and 3 (odd) of both texels.
                uint64_t even = (top & kLanes) + (bottom & kLanes);
                uint64_t odd = ((top >> 8) & kLanes) + ((bottom >> 8) & kLanes);
                even = ((even + (even >> 32) + 0x00020002u) >> 2) & 0x00FF00FFu;
                odd = ((odd + (odd >> 32) + 0x00020002u) >> 2) & 0x00FF00FFu;
                const uint32_t texel = static_cast<uint32_t>(even | odd << 8);
                std::memcpy(out + 4 * x, &texel, sizeof texel);
            }
        }
        return;
    }
    // A row or a column: neighbouring texels pair up along it.
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        const uint64_t pair = load64(src + 8 * i);
        uint64_t even = pair & kLanes;
        uint64_t odd = (pair >> 8) & kLanes;
        even = ((even + (even >> 32)) >> 1) & 0x00FF00FFu;
        odd = ((odd + (odd >> 32)) >> 1) & 0x00FF00FFu;
        const uint32_t texel = static_cast<uint32_t>(even | odd << 8);
        std::memcpy(dst + 4 * i, &texel, sizeof texel);
    }
}

// The mip chain of an RGB picture, built here and uploaded level by level as
// RGBA (which the GL stores at less cost than RGB) into the GL_RGB texture. It
// gives the texels GLU's builder gives for sides that are powers of two within
// the GL's limit; false for other sizes, which GLU scales first.
bool uploadMipChain(int width, int height, const uint8_t* rgb) {
    if (!powerOfTwo(width) || !powerOfTwo(height) || !fitsTexture(width, height)) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t total = 0;  // texels of every level, one after the other
    for (int w = width, h = height;; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) {
        total += static_cast<size_t>(w) * static_cast<size_t>(h);
        if (w == 1 && h == 1) break;
    }
    std::unique_ptr<uint8_t[]> texels(new (std::nothrow) uint8_t[total * 4]);
    if (!texels) return false;
    uint8_t* level = texels.get();
    for (size_t i = 0; i < count; ++i) {
        level[4 * i] = rgb[3 * i];
        level[4 * i + 1] = rgb[3 * i + 1];
        level[4 * i + 2] = rgb[3 * i + 2];
        level[4 * i + 3] = 255;
    }
    for (int l = 0, w = width, h = height;; ++l) {
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGB, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
        if (w == 1 && h == 1) break;
        uint8_t* next = level + static_cast<size_t>(w) * h * 4;
        halveLevel(level, w, h, next);
        level = next;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return true;
}

void setCommonParameters() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

TextureManager::~TextureManager() {
    // At process exit this runs after the window's teardown deleted the context
    // (g_hglrc is null then): its textures are gone with it and OpenGL may not
    // be called any more.
    const bool contextAlive = g_hglrc != nullptr;
    for (TextureRecord* r : records) {
        if (contextAlive && r->refCount > 0) glDeleteTextures(1, &r->id);
        delete r;
    }
    records.clear();  // a stray release after this finds nothing
}

void TextureManager::addSearchPath(std::string dir) {
    for (const std::string& d : searchPaths) {
        if (d == dir) return;
    }
    searchPaths.push_back(std::move(dir));
}

bool TextureManager::findFile(const std::string& name, std::string* path) const {
    for (const std::string& folder : searchPaths) {
        std::string joined = folder + "//" + name;
        if (joined.size() > kMaxPath) continue;
        std::string resolved;
        if (!crt::resolveDataPath(joined.c_str(), &resolved)) continue;
        if (FILE* f = crt::openRegularFile(resolved.c_str())) {  // a folder or a pipe is no texture
            std::fclose(f);
            *path = resolved;
            return true;
        }
    }
    return false;
}

TextureRecord* TextureManager::hit(const std::string& key, const float* scale) {
    for (TextureRecord* r : records) {
        if (r->refCount > 0 && r->name == key && (!scale || r->scale == *scale)) {
            ++r->refCount;
            return r;
        }
    }
    return nullptr;
}

void TextureManager::remember(const std::string& key, GLuint id, float scale) {
    // A record whose texture was released to 0 names a deleted texture, whose
    // OpenGL name may since belong to another one: it takes the new texture.
    TextureRecord* record = nullptr;
    for (TextureRecord* r : records) {
        if (r->refCount <= 0 && r->name == key) {
            record = r;
            break;
        }
    }
    if (!record) {
        record = new TextureRecord;
        record->setName(key);
        records.push_back(record);
    }
    record->id = id;
    record->scale = scale;
    record->refCount = 1;
}

void TextureManager::notFound(const std::string& name) const {
    MessageBoxA(nullptr, (name + " not found!").c_str(), "KVError", MB_OK);
}

GLuint TextureManager::load(std::string name, const bool& mipmaps, const int& /*internalFormat*/) {
    try {
        const std::string key = keyOf(name);
        if (TextureRecord* r = hit(key, nullptr)) return r->id;

        std::string path;
        if (!findFile(key, &path)) {
            notFound(key);
            return kFailed;
        }
        std::unique_ptr<char[]> data;
        int size = 0;
        if (!readWholeFile(path, &data, &size)) return kFailed;
        IjlImage image;
        // Without mipmaps the picture goes to the GL at its own size, which must
        // be one the GL takes (the mipmapped upload scales any size to fit): the
        // header tells, before anything is decoded.
        if (!image.readSizeFromMemory(data.get(), size)) return kFailed;
        if (!mipmaps && !fitsTexture(image.width, image.height)) return kFailed;
        if (!image.loadFromMemory(data.get(), size, 0)) return kFailed;
        data.reset();

        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        setCommonParameters();
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (mipmaps) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
            if (!uploadMipChain(image.width, image.height, image.pixels)) {
                gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                                  image.pixels);
            }
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         image.pixels);
        }
        remember(key, id, 1.0f);
        return id;
    } catch (...) {
        return kFailed;  // no memory for a name
    }
}

GLuint TextureManager::loadWithOpacity(std::string colourMap, std::string opacityMap, bool /*mipmaps*/,
                                       GLenum /*internalFormat*/) {
    try {
        const std::string key = colourMap + opacityMap;
        if (TextureRecord* r = hit(key, nullptr)) return r->id;

        std::string colourPath, opacityPath;
        if (!findFile(colourMap, &colourPath)) {
            notFound(colourMap);
            return kFailed;
        }
        if (!findFile(opacityMap, &opacityPath)) {
            notFound(opacityMap);
            return kFailed;
        }
        RgbaImage colour, opacity;
        int colourOk = colour.load(colourPath.c_str(), 1);
        int opacityOk = opacity.load(opacityPath.c_str(), 1);
        if (!colourOk || !opacityOk) {
            MessageBoxA(nullptr, ("Error reading either " + colourMap + " or " + opacityMap).c_str(), "KVError",
                        MB_OK);
            return kFailed;
        }
        if (colour.width() != opacity.width() || colour.height() != opacity.height()) {
            MessageBoxA(nullptr, "Diffuse and opacitymap must have same size!", "KVError", MB_OK);
            return kFailed;
        }
        const size_t count = static_cast<size_t>(colour.width()) * static_cast<size_t>(colour.height());
        for (size_t i = 0; i < count; ++i) colour.pixels[i * 4 + 3] = opacity.pixels[i * 4];

        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        setCommonParameters();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, colour.width(), colour.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     colour.pixels);
        remember(key, id, 1.0f);
        return id;
    } catch (...) {
        return kFailed;
    }
}

GLuint TextureManager::loadNormalMap(std::string heightMap, const float& scale) {
    try {
        const std::string key = keyOf(heightMap);
        if (TextureRecord* r = hit(key, &scale)) return r->id;

        std::string path;
        if (!findFile(key, &path)) {
            notFound(key);
            return kFailed;
        }
        RgbaImage image;
        if (!image.load(path.c_str(), 1)) return kFailed;

        const int width = image.width();
        const int height = image.height();
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        std::unique_ptr<uint8_t[]> heights(new (std::nothrow) uint8_t[count > 0 ? count : 1]);
        if (!heights) return kFailed;
        for (size_t i = 0; i < count; ++i) heights[i] = image.pixels[i * 4];

        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        uploadNormalMap(heights.get(), width, height, width, height, scale);
        remember(key, id, scale);
        return id;
    } catch (...) {
        return kFailed;
    }
}

void TextureManager::release(GLuint id) {
    for (TextureRecord* r : records) {
        if (r->id == id && r->refCount > 0) {
            if (--r->refCount == 0) glDeleteTextures(1, &r->id);
        }
    }
}

void TextureManager::addMarkedName(std::string name) { markedNames.push_back(std::move(name)); }

void TextureManager::writeLog() {
    FILE* f = crt::openDataFile("textures.txt", "wt");
    if (!f) return;
    std::fprintf(f, "Textures used in demo: \n");
    for (const TextureRecord* r : records) std::fprintf(f, " %s \n", r->name.c_str());
    std::fclose(f);
}

int TextureManager::acceptName(std::string /*name*/) { return 1; }

void writeTextureLog() { g_textureManager.writeLog(); }
