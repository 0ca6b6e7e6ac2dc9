// AVI fixture writer over libavformat and libavcodec.
#include "tools/writers/AviWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <fstream>

namespace testavi {

// The green level steps by 8 per frame and wraps every 29 frames, so it stays within 16..240. For
// example, frame 3 gives 40, frame 28 gives 240, and frame 29 gives 16 again.
uint8_t greenOfFrame(int frame) { return static_cast<uint8_t>(16 + 8 * (frame % 29)); }

Rgb frameColour(int frame, int /*x*/, int y, int height) {
    const uint8_t g = greenOfFrame(frame);
    return y < height / 2 ? Rgb{220, g, 30} : Rgb{30, g, 220};
}

namespace {

// Stores the text only when why is non-null and always returns false, so callers can write `return
// fail(...)`.
bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Pulls every packet the encoder has ready. EAGAIN (it wants more input) and EOF (fully flushed)
// both end the loop as success. Timestamps are rescaled from the encoder's 1/fps base to the
// stream's base, which the muxer may change when the header is written.
bool drain(AVCodecContext* enc, AVFormatContext* out, AVStream* st, AVPacket* pkt) {
    for (;;) {
        const int r = avcodec_receive_packet(enc, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        if (av_interleaved_write_frame(out, pkt) < 0) return false;
    }
}

}  // namespace

// Sets up the encoder and the AVI muxer, then renders each frame as packed RGB24. It converts the
// frame to the encoder's pixel format, sends it, and drains packets into the file. Finally it
// flushes the encoder and writes the trailer. Each step after opening runs only while ok holds.
bool writeAvi(const std::string& path, const Options& o, const Pattern& pattern, std::string* why) {
    const AVCodec* codec = avcodec_find_encoder_by_name(o.codec.c_str());
    if (!codec) return fail(why, "no encoder " + o.codec);
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0) return fail(why, "no avi muxer");
    AVStream* st = avformat_new_stream(out, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = o.width;
    enc->height = o.height;
    // The time base is the inverse of the rate: 25/1 fps gives 1/25, so frame n's pts is simply n.
    enc->time_base = AVRational{o.fpsDen, o.fpsNum};
    enc->framerate = AVRational{o.fpsNum, o.fpsDen};
    enc->gop_size = o.gop;
    // With no B-frames, packets come out in display order, one per frame sent.
    enc->max_b_frames = 0;
    enc->thread_count = 1;
    // rawvideo stores BGR24, mjpeg uses full-range 4:4:4, ffv1 uses BGR0, and every other encoder
    // gets 4:2:0.
    AVPixelFormat format = AV_PIX_FMT_YUV420P;
    if (o.codec == "rawvideo") format = AV_PIX_FMT_BGR24;
    else if (o.codec == "mjpeg") format = AV_PIX_FMT_YUVJ444P;
    else if (o.codec == "ffv1") format = AV_PIX_FMT_BGR0;
    enc->pix_fmt = format;
    // Fixed quantiser: qscale 2, expressed in lambda units as FF_QP2LAMBDA * 2.
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    enc->global_quality = FF_QP2LAMBDA * 2;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(enc, codec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
    // The stream's time base and rate must be set before avformat_write_header reads them.
    st->time_base = enc->time_base;
    st->avg_frame_rate = enc->framerate;
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(out, nullptr) >= 0;

    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    frame->format = format;
    frame->width = o.width;
    frame->height = o.height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    // SWS_POINT suffices because source and destination sizes are equal; only the pixel format
    // changes.
    SwsContext* sws = sws_getContext(o.width, o.height, AV_PIX_FMT_RGB24, o.width, o.height, format,
                                     SWS_POINT, nullptr, nullptr, nullptr);
    // A single RGB buffer is reused for every frame: 3 bytes per pixel, so 64x48 needs 9216 bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(o.width) * o.height * 3);
    for (int n = 0; ok && n < o.frames; ++n) {
        for (int y = 0; y < o.height; ++y)
            for (int x = 0; x < o.width; ++x) {
                const Rgb c = pattern ? pattern(n, x, y) : frameColour(n, x, y, o.height);
                uint8_t* p = &rgb[(static_cast<size_t>(y) * o.width + x) * 3];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        // The encoder may still reference the previous frame's buffers, so the frame must be made
        // writable before it is overwritten.
        ok = av_frame_make_writable(frame) >= 0;
        const uint8_t* src[1] = {rgb.data()};
        const int srcStride[1] = {o.width * 3};
        sws_scale(sws, src, srcStride, 0, o.height, frame->data, frame->linesize);
        frame->pts = n;
        ok = ok && avcodec_send_frame(enc, frame) >= 0 && drain(enc, out, st, pkt);
    }
    // A null frame puts the encoder into draining mode; drain then collects the held-back packets
    // until EOF.
    ok = ok && avcodec_send_frame(enc, nullptr) >= 0 && drain(enc, out, st, pkt);
    ok = ok && av_write_trailer(out) >= 0;
    // Cleanup runs whether or not encoding succeeded. avio_closep is called only if the output
    // file was opened.
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok ? true : fail(why, "encoding failed");
}

// Reads the whole file; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates or creates the file; write errors are not reported.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Plain byte search for a 4-character tag from `from` onward, returning npos when absent. It
// matches anywhere, including inside frame data.
size_t find(const std::vector<uint8_t>& b, const char* tag, size_t from = 0) {
    for (size_t i = from; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], tag, 4) == 0) return i;
    return std::string::npos;
}

// Little-endian store; an out-of-range offset is silently ignored.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (at + 4 > b.size()) return;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Little-endian load; returns 0 when the 4 bytes are not all in range.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

}  // namespace

// Works on a copy. Each case finds its chunk by the first occurrence of the tag and leaves the
// file unchanged when the tag is absent.
std::vector<uint8_t> damaged(const std::vector<uint8_t>& avi, Damage damage) {
    std::vector<uint8_t> b = avi;
    const size_t movi = find(b, "movi");
    switch (damage) {
    case Damage::Truncated:
        // Keeps everything before movi plus half of the rest. For example, movi at 1000 in a
        // 5000-byte file leaves 1000 + 2000 = 3000 bytes.
        if (movi != std::string::npos) b.resize(movi + (b.size() - movi) / 2);
        break;
    case Damage::HeaderOnly:
        // Keeps the 'movi' tag itself and drops everything after it.
        if (movi != std::string::npos) b.resize(movi + 4);
        break;
    case Damage::HugeFrameSize: {
        // avih: width and height at +40 and +44 of the body; strf (BITMAPINFOHEADER) at +4 and +8.
        const size_t avih = find(b, "avih");
        if (avih != std::string::npos) {
            // The +8 skips the chunk's tag and size. Body offsets 32 and 36 hold width and height
            // in the AVI main header.
            put32(b, avih + 8 + 32, 65535);
            put32(b, avih + 8 + 36, 65535);
        }
        const size_t strf = find(b, "strf");
        if (strf != std::string::npos) {
            // In the BITMAPINFOHEADER body, offset 4 is the width and offset 8 is the height.
            put32(b, strf + 8 + 4, 65535);
            put32(b, strf + 8 + 8, 65535);
        }
        break;
    }
    case Damage::HugeLength: {
        const size_t avih = find(b, "avih");
        // Offset 16 of the main header is its total frame count, and offset 32 of the stream
        // header is its length. Every OpenDML dmlh chunk gets its first dword, the frame count,
        // overwritten too.
        if (avih != std::string::npos) put32(b, avih + 8 + 16, 0x7FFFFFFF);
        const size_t strh = find(b, "strh");
        if (strh != std::string::npos) put32(b, strh + 8 + 32, 0x7FFFFFFF);
        for (size_t d = find(b, "dmlh"); d != std::string::npos; d = find(b, "dmlh", d + 4))
            put32(b, d + 8, 0x7FFFFFFF);
        break;
    }
    case Damage::ZeroRate: {
        const size_t strh = find(b, "strh");
        // Offset 24 of the stream header is the rate; frames per second is rate / scale, so 0
        // gives a zero rate.
        if (strh != std::string::npos) put32(b, strh + 8 + 24, 0);
        break;
    }
    case Damage::GarbageFrames: {
        // A fixed seed makes the noise identical on every run. Each byte takes bits 16..23 of a
        // linear congruential step.
        uint32_t seed = 12345;
        // Visits each '00dc' chunk from movi onward. The chunk's own size field bounds the noise,
        // and writing stops at the end of the buffer.
        for (size_t c = find(b, "00dc", movi == std::string::npos ? 0 : movi); c != std::string::npos;
             c = find(b, "00dc", c + 4)) {
            const uint32_t size = get32(b, c + 4);
            for (size_t i = c + 8; i < c + 8 + size && i < b.size(); ++i) {
                seed = seed * 1103515245u + 12345u;
                b[i] = static_cast<uint8_t>(seed >> 16);
            }
        }
        break;
    }
    }
    return b;
}

}  // namespace testavi
