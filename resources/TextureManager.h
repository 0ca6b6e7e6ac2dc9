// OpenGL textures from JPEG files in a list of search folders, cached by name and
// reference-counted. Plain textures come through the JPEG library, opacity-masked
// ones and normal maps through libjpeg. Texture id -1 means failure everywhere.
#pragma once

#include <string>
#include <vector>

#include "core/GlApi.h"
#include "core/ManagerBase.h"

class TextureRecord {
public:
    TextureRecord() = default;
    virtual ~TextureRecord() = default;

    void setName(std::string newName) { name = std::move(newName); }

    GLuint id = 1;       // OpenGL texture name
    std::string name;    // cache key
    float scale = 1.0f;  // height scale of a normal map
    int refCount = 1;    // 0: the texture was deleted; the record stays for the log
};

class TextureManager : public ManagerBase {
public:
    TextureManager() = default;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    // Deletes the textures still held while an OpenGL context is current; after
    // the context is gone they went with it and only the records are freed.
    ~TextureManager() override;

    int init() override { return 1; }
    int refresh() override { return 1; }

    // Appends dir unless an equal string (case-sensitive) is listed.
    void addSearchPath(std::string dir);
    // Plain RGB texture, keyed by the name from its last "/" on. A cached texture
    // keeps the parameters of its first load. internalFormat is not read.
    GLuint load(std::string name, const bool& mipmaps, const int& internalFormat);
    // RGBA texture, alpha from the opacity map's red; keyed by the two names
    // joined. The last two arguments are not read.
    GLuint loadWithOpacity(std::string colourMap, std::string opacityMap, bool mipmaps, GLenum internalFormat);
    // Mipmapped normal map from the height map's red; a hit needs the same key
    // and exactly the same scale.
    GLuint loadNormalMap(std::string heightMap, const float& scale);
    // Gives back one reference; the texture is deleted with the last one.
    void release(GLuint id);
    void addMarkedName(std::string name);
    // "textures.txt": a header line, then one line per record in load order.
    void writeLog();
    // Accepts any name; returns 1.
    int acceptName(std::string name);

    std::vector<std::string> searchPaths;
    std::vector<TextureRecord*> records;  // owned; every texture ever loaded, in load order
    std::vector<std::string> markedNames;

private:
    // The data path of the first search folder that holds name; false if none.
    bool findFile(const std::string& name, std::string* path) const;
    // A live record for key (and scale, for normal maps): its reference is taken.
    TextureRecord* hit(const std::string& key, const float* scale);
    // Records the texture under key, reusing a record whose texture was released.
    void remember(const std::string& key, GLuint id, float scale);
    void notFound(const std::string& name) const;
};

extern TextureManager g_textureManager;

// Diagnostic the demo itself never calls: writes "textures.txt" through the
// global texture manager.
void writeTextureLog();
