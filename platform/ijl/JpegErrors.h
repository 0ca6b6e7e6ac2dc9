// libjpeg's error handling as both JPEG decoders here want it: an error jumps
// back to the decoder's setjmp (never an exit of the process), data that ends
// before the picture does (at the end of the file or at a marker) is damage
// rather than a picture with a grey bottom, and libjpeg's messages stay silent.
// Shared by the JPEG library stand-in and the libjpeg loader.
#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <jerror.h>

namespace ijl {

struct StrictErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;  // set by the decoder before any libjpeg call
};

inline void strictErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<StrictErrors*>(cinfo->err)->jump, 1);
}

inline void strictMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) {
        strictErrorExit(cinfo);
    }
}

inline void silentOutput(j_common_ptr) {}

// The error manager to put in cinfo.err.
inline jpeg_error_mgr* strictErrors(StrictErrors* errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors->base);
    manager->error_exit = strictErrorExit;
    manager->emit_message = strictMessage;
    manager->output_message = silentOutput;
    return manager;
}

}  // namespace ijl
