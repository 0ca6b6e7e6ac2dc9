// FFmpeg as the video stand-in reaches it: the libraries are opened on the
// first call that needs them, not at program start, so a run that never opens
// a video does not map FFmpeg and the many codec libraries it brings along.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

// Every FFmpeg function the stand-in calls, with the library that holds it.
#define VFW_FFMPEG_FUNCTIONS(X)                     \
    X(avutil, av_dict_free)                         \
    X(avutil, av_dict_set)                          \
    X(avutil, av_frame_alloc)                       \
    X(avutil, av_frame_free)                        \
    X(avutil, av_frame_unref)                       \
    X(avutil, av_freep)                             \
    X(avutil, av_log_set_level)                     \
    X(avutil, av_malloc)                            \
    X(avutil, av_reduce)                            \
    X(avutil, av_rescale_q)                         \
    X(avutil, av_rescale_q_rnd)                     \
    X(avutil, av_rescale_rnd)                       \
    X(swscale, sws_freeContext)                     \
    X(swscale, sws_getCachedContext)                \
    X(swscale, sws_scale)                           \
    X(avcodec, av_packet_alloc)                     \
    X(avcodec, av_packet_free)                      \
    X(avcodec, av_packet_unref)                     \
    X(avcodec, avcodec_alloc_context3)              \
    X(avcodec, avcodec_find_decoder)                \
    X(avcodec, avcodec_flush_buffers)               \
    X(avcodec, avcodec_free_context)                \
    X(avcodec, avcodec_open2)                       \
    X(avcodec, avcodec_parameters_to_context)       \
    X(avcodec, avcodec_receive_frame)               \
    X(avcodec, avcodec_send_packet)                 \
    X(avformat, av_find_input_format)               \
    X(avformat, av_read_frame)                      \
    X(avformat, av_seek_frame)                      \
    X(avformat, avformat_alloc_context)             \
    X(avformat, avformat_close_input)               \
    X(avformat, avformat_find_stream_info)          \
    X(avformat, avformat_open_input)                \
    X(avformat, avio_alloc_context)                 \
    X(avformat, avio_context_free)

namespace vfw {

struct Ffmpeg {
#define VFW_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    VFW_FFMPEG_FUNCTIONS(VFW_FFMPEG_POINTER)
#undef VFW_FFMPEG_POINTER
};

// The entry points, loaded on the first call (FFmpeg's logging is silenced
// then: the stand-in reports damage through its results alone); null when a
// library or an entry point is missing, and on every later call alike.
const Ffmpeg* ffmpeg();

}  // namespace vfw
