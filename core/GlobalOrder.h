// The order in which the program's global managers are built before the entry
// runs, and so destroyed in reverse at exit: timeline, extension loader, texture
// manager, render-state cache, data archive. Each is defined on the floor that
// owns its type (core/Globals.cpp, resources/Globals.cpp), and C++ orders dynamic
// initialisation only within one translation unit; so every definition carries
// its rank below as an initialisation priority, which the linker sorts across
// translation units and libraries. Ranked globals are all built before, and
// destroyed after, the unranked ones of the program.
#pragma once

#define ZZ_GLOBAL_ORDER(rank) __attribute__((init_priority(rank)))

enum GlobalOrder : int {
    kTimelineOrder = 1001,
    kExtensionLoaderOrder,
    kTextureManagerOrder,
    kRenderStateCacheOrder,
    kDataArchiveOrder,
};
