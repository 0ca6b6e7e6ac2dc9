// Opens FFmpeg's libraries by the major versions of the headers the stand-in
// was built with, and looks up the entry points it calls. The libraries stay
// open for the rest of the process.
#include "platform/vfw/ffmpeg.h"

#include <dlfcn.h>

#include <libavutil/macros.h>

namespace vfw {

namespace {

struct Libraries {
    void* avutil = nullptr;
    void* swscale = nullptr;
    void* avcodec = nullptr;
    void* avformat = nullptr;
};

// The sonames, in dependency order.
constexpr const char* kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kSwscale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

bool load(Ffmpeg* api) {
    Libraries libs;
    libs.avutil = dlopen(kAvutil, RTLD_NOW | RTLD_LOCAL);
    libs.swscale = libs.avutil ? dlopen(kSwscale, RTLD_NOW | RTLD_LOCAL) : nullptr;
    libs.avcodec = libs.swscale ? dlopen(kAvcodec, RTLD_NOW | RTLD_LOCAL) : nullptr;
    libs.avformat = libs.avcodec ? dlopen(kAvformat, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (libs.avformat == nullptr) return false;
    bool complete = true;
#define VFW_FFMPEG_LOOKUP(library, name)                                          \
    api->name = reinterpret_cast<decltype(&::name)>(dlsym(libs.library, #name)); \
    complete = complete && api->name != nullptr;
    VFW_FFMPEG_FUNCTIONS(VFW_FFMPEG_LOOKUP)
#undef VFW_FFMPEG_LOOKUP
    if (!complete) return false;
    api->av_log_set_level(AV_LOG_QUIET);
    return true;
}

}  // namespace

const Ffmpeg* ffmpeg() {
    static Ffmpeg api;
    static const bool loaded = load(&api);  // once, even if it fails
    return loaded ? &api : nullptr;
}

}  // namespace vfw
