// A scene's materials in file order (the index is the scene file's material
// index): owns them, loads each as it arrives, updates all of them every frame in
// seconds, finds one by name. Also a cached render state with a differences-only
// apply and a force, which nothing in the demo calls.
#pragma once

#include <vector>

#include "core/ManagerBase.h"
#include "scene/Material.h"

class MaterialLibrary : public ManagerBase {
public:
    MaterialLibrary();
    // Deletes every material.
    ~MaterialLibrary() override;
    MaterialLibrary(const MaterialLibrary&) = delete;
    MaterialLibrary& operator=(const MaterialLibrary&) = delete;

    // Forces the whole cached state on OpenGL; returns 1.
    int init() override;
    int refresh() override { return 1; }

    // Loads the material (its result is ignored), takes ownership, appends it.
    // Returns 1.
    int add(Material* material);
    // Material::update on every material in list order.
    void update(float seconds);
    // The first material whose name equals name ignoring ASCII case; null if none.
    Material* findByName(const char* name) const;
    // Sends only what differs between requested and the cached state.
    void applyState(const MaterialRenderState* requested);

    // Three operations kept for the library's interface; they do nothing.
    int reservedWithResult(int value);
    void reservedWithArgument(int value);
    void reservedNoArgument();

    std::vector<Material*> materials;  // owned, in the order added
    MaterialRenderState cachedState;
};
