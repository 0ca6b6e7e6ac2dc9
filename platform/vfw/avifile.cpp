// AVIFile over FFmpeg: libavformat reads the AVI (nothing but the AVI demuxer,
// over a regular file the stand-in opened itself), libavcodec decodes whatever
// codec the file uses, and frames come out as packed bottom-up 24-bit DIBs
// converted by libswscale. FFmpeg is loaded by the first stream open; every
// other call works on what an open made.

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/crt/DataFile.h"
#include "platform/vfw/ffmpeg.h"
#include "platform/vfw/internal.h"

namespace {

// FFmpeg's entry points, for code that runs only once a stream is open.
const vfw::Ffmpeg& ff() { return *vfw::ffmpeg(); }

int g_aviFileUsers = 0;  // AVIFileInit minus AVIFileExit

// The limits of LONG, which is 32 bits here whatever the host's long is.
constexpr int64_t kLongMax = std::numeric_limits<LONG>::max();
constexpr int64_t kLongMin = std::numeric_limits<LONG>::min();

// A frame count or time held inside a LONG.
LONG clampToLong(int64_t v) { return static_cast<LONG>(v > kLongMax ? kLongMax : (v < kLongMin ? kLongMin : v)); }

// Frames decoded forward before a request is served by seeking instead.
constexpr LONG kForwardWindow = 48;
// Packets read beyond the frames still to go before a request gives up.
constexpr int64_t kPacketSlack = 512;
// The read buffer FFmpeg reads the file through.
constexpr int kIoBufferSize = 32768;

}  // namespace

struct AviStream {
    int references = 1;            // the opener's, plus one per open frame object
    AVFormatContext* format = nullptr;
    FILE* file = nullptr;          // what FFmpeg reads, through io
    AVIOContext* io = nullptr;
    int streamIndex = -1;
    int width = 0;
    int height = 0;
    LONG length = 0;               // frames
    AVRational frameRate{0, 1};    // frames a second
    AVRational timeBase{0, 1};
    int64_t startPts = 0;
    FOURCC handler = 0;
};

struct AviGetFrame {
    AviStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
    std::vector<uint8_t> dib;      // BITMAPINFOHEADER, then bottom-up BGR rows
    int stride = 0;
    LONG cachedIndex = -1;         // frame held in dib, -1 for none
    LONG decodedIndex = -1;        // index of the last frame the decoder gave
    bool positioned = false;       // the decoder continues from decodedIndex
    bool drained = false;          // end of stream reached since the last seek
};

namespace {

// Closes what an open made, in any state of the open.
void freeStream(AviStream* s) {
    ff().avformat_close_input(&s->format);
    if (s->io) {
        ff().av_freep(&s->io->buffer);
        ff().avio_context_free(&s->io);
    }
    if (s->file) std::fclose(s->file);
    delete s;
}

int readFile(void* opaque, uint8_t* buffer, int size) {
    FILE* f = static_cast<FILE*>(opaque);
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(size), f);
    if (n == 0) return std::ferror(f) ? AVERROR(EIO) : AVERROR_EOF;
    return static_cast<int>(n);
}

int64_t seekFile(void* opaque, int64_t offset, int whence) {
    FILE* f = static_cast<FILE*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(fileno(f), &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(EIO);
    }
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    if (fseeko(f, static_cast<off_t>(offset), whence) != 0) return AVERROR(EIO);
    return static_cast<int64_t>(ftello(f));
}

void dropReference(AviStream* s) {
    if (--s->references == 0) freeStream(s);
}

AVRational streamFrameRate(const AVStream* st) {
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) return st->avg_frame_rate;
    if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) return st->r_frame_rate;
    if (st->time_base.num > 0 && st->time_base.den > 0) return AVRational{st->time_base.den, st->time_base.num};
    return AVRational{0, 1};
}

// The frame index of a timestamp in the stream's time base.
int64_t indexOfTimestamp(const AviStream* s, int64_t ts) {
    const AVRational framePeriod{s->frameRate.den, s->frameRate.num};
    return ff().av_rescale_q_rnd(ts - s->startPts, s->timeBase, framePeriod,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t timestampOfIndex(const AviStream* s, int64_t index) {
    const AVRational framePeriod{s->frameRate.den, s->frameRate.num};
    return s->startPts + ff().av_rescale_q(index, framePeriod, s->timeBase);
}

bool convertFrame(AviGetFrame* g) {
    const AVFrame* f = g->frame;
    const AviStream* s = g->stream;
    if (!vfw::pictureSizeOk(f->width, f->height)) return false;
    g->converter = ff().sws_getCachedContext(g->converter, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                        s->width, s->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr);
    if (!g->converter) return false;
    uint8_t* pixels = g->dib.data() + sizeof(BITMAPINFOHEADER);
    uint8_t* planes[4] = {pixels + static_cast<size_t>(s->height - 1) * g->stride, nullptr, nullptr, nullptr};
    const int strides[4] = {-g->stride, 0, 0, 0};  // bottom row first in memory
    return ff().sws_scale(g->converter, f->data, f->linesize, 0, f->height, planes, strides) == s->height;
}

// Positions the demuxer and decoder at or before frame `index`.
bool seekTo(AviGetFrame* g, LONG index) {
    AviStream* s = g->stream;
    const int64_t ts = timestampOfIndex(s, index);
    if (ff().av_seek_frame(s->format, s->streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        ff().av_seek_frame(s->format, s->streamIndex, s->startPts, AVSEEK_FLAG_BACKWARD) < 0 &&
        ff().av_seek_frame(s->format, -1, 0, AVSEEK_FLAG_BYTE) < 0)
        return false;
    ff().avcodec_flush_buffers(g->codec);
    g->decodedIndex = -1;
    g->positioned = true;
    g->drained = false;
    return true;
}

// Decodes until a frame at or after `index` comes out; false at the end of the
// stream, on a read error, or when the packet budget runs out.
bool decodeUntil(AviGetFrame* g, LONG index) {
    AviStream* s = g->stream;
    int64_t budget = static_cast<int64_t>(index) - (g->decodedIndex < 0 ? 0 : g->decodedIndex) + kPacketSlack;
    bool flushing = false;
    for (;;) {
        const int got = ff().avcodec_receive_frame(g->codec, g->frame);
        if (got == 0) {
            const int64_t ts = g->frame->best_effort_timestamp;
            const int64_t frameIndex = ts != AV_NOPTS_VALUE ? indexOfTimestamp(s, ts) : g->decodedIndex + 1;
            g->decodedIndex = frameIndex < 0 ? 0 : clampToLong(frameIndex);
            const bool reached = g->decodedIndex >= index;
            if (reached && convertFrame(g)) {
                ff().av_frame_unref(g->frame);
                g->cachedIndex = g->decodedIndex;
                return true;
            }
            ff().av_frame_unref(g->frame);
            if (reached) return false;
            continue;
        }
        if (got == AVERROR_EOF) {
            g->drained = true;
            return false;
        }
        if (got != AVERROR(EAGAIN)) return false;
        if (flushing) return false;
        if (--budget < 0) return false;
        const int read = ff().av_read_frame(s->format, g->packet);
        if (read < 0) {
            flushing = true;
            ff().avcodec_send_packet(g->codec, nullptr);
            continue;
        }
        if (g->packet->stream_index == s->streamIndex) {
            // A damaged packet is skipped; the decoder goes on with the next.
            ff().avcodec_send_packet(g->codec, g->packet);
        }
        ff().av_packet_unref(g->packet);
    }
}

}  // namespace

void AVIFileInit() { ++g_aviFileUsers; }

void AVIFileExit() {
    if (g_aviFileUsers > 0) --g_aviFileUsers;
}

HRESULT AVIStreamOpenFromFileA(PAVISTREAM* result, LPCSTR file, DWORD fccType, LONG lParam, UINT mode,
                               CLSID* /*handler*/) {
    if (!result) return AVIERR_BADFORMAT;
    *result = nullptr;
    if (!file || fccType != streamtypeVIDEO || lParam < 0 || mode != OF_READ) return AVIERR_BADFORMAT;
    std::string path;
    if (!crt::resolveDataPath(file, &path)) return AVIERR_FILEOPEN;
    if (vfw::ffmpeg() == nullptr) return AVIERR_FILEOPEN;  // no FFmpeg to read it with

    AviStream* s = new (std::nothrow) AviStream;
    if (!s) return AVIERR_NOMEM;
    // The file is opened here, never by FFmpeg, so that a named pipe or a device
    // is refused as a missing file is instead of blocking the open.
    s->file = crt::openRegularFile(path.c_str());
    if (!s->file) {
        freeStream(s);
        return AVIERR_FILEOPEN;
    }
    auto* buffer = static_cast<unsigned char*>(ff().av_malloc(kIoBufferSize));
    s->io = buffer ? ff().avio_alloc_context(buffer, kIoBufferSize, 0, s->file, readFile, nullptr, seekFile) : nullptr;
    s->format = s->io ? ff().avformat_alloc_context() : nullptr;
    if (!s->format) {
        if (!s->io) ff().av_freep(&buffer);
        freeStream(s);
        return AVIERR_NOMEM;
    }
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;  // closing the format leaves the reader to freeStream
    // Only the AVI demuxer, and no protocol that opens further files.
    const AVInputFormat* avi = ff().av_find_input_format("avi");
    AVDictionary* options = nullptr;
    ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff().av_dict_set(&options, "format_whitelist", "avi", 0);
    const int opened = avi ? ff().avformat_open_input(&s->format, "", avi, &options) : -1;
    ff().av_dict_free(&options);
    if (opened < 0) {
        freeStream(s);  // avformat_open_input freed the context, not the reader
        return AVIERR_FILEOPEN;
    }
    if (ff().avformat_find_stream_info(s->format, nullptr) < 0) {
        freeStream(s);
        return AVIERR_BADFORMAT;
    }
    LONG wanted = lParam;
    for (unsigned i = 0; i < s->format->nb_streams; ++i) {
        if (s->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && wanted-- == 0) {
            s->streamIndex = static_cast<int>(i);
            break;
        }
    }
    if (s->streamIndex < 0) {
        freeStream(s);
        return AVIERR_BADFORMAT;
    }
    const AVStream* st = s->format->streams[s->streamIndex];
    const AVCodecParameters* par = st->codecpar;
    s->frameRate = streamFrameRate(st);
    s->timeBase = st->time_base;
    if (!vfw::pictureSizeOk(par->width, par->height) || s->frameRate.num <= 0 || s->timeBase.num <= 0 ||
        s->timeBase.den <= 0) {
        freeStream(s);
        return AVIERR_BADFORMAT;
    }
    s->width = par->width;
    s->height = par->height;
    s->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    int64_t frames = st->nb_frames;
    if (frames <= 0 && st->duration != AV_NOPTS_VALUE && st->duration > 0)
        frames = ff().av_rescale_q(st->duration, st->time_base, AVRational{s->frameRate.den, s->frameRate.num});
    s->length = frames <= 0 ? 0 : clampToLong(frames);
    s->handler = par->codec_tag;
    *result = s;
    return AVIERR_OK;
}

HRESULT AVIStreamInfoA(PAVISTREAM s, AVISTREAMINFOA* info, LONG size) {
    if (!s || !info || size < 0) return AVIERR_BADFORMAT;
    AVISTREAMINFOA out = {};
    out.fccType = streamtypeVIDEO;
    out.fccHandler = s->handler;
    // dwRate / dwScale frames a second, each kept inside 32 bits.
    AVRational rate = s->frameRate;
    ff().av_reduce(&rate.num, &rate.den, rate.num, rate.den, INT_MAX);
    out.dwRate = static_cast<DWORD>(rate.num);
    out.dwScale = static_cast<DWORD>(rate.den);
    out.dwLength = static_cast<DWORD>(s->length);
    out.dwQuality = 0xFFFFFFFFu;
    out.rcFrame = AVIRECT{0, 0, s->width, s->height};
    std::strncpy(out.szName, "video", sizeof(out.szName) - 1);
    const size_t n = static_cast<size_t>(size) < sizeof(out) ? static_cast<size_t>(size) : sizeof(out);
    std::memcpy(info, &out, n);
    return AVIERR_OK;
}

LONG AVIStreamLength(PAVISTREAM s) { return s ? s->length : 0; }

LONG AVIStreamSampleToTime(PAVISTREAM s, LONG sample) {
    if (!s || s->frameRate.num <= 0) return -1;
    const int64_t ms = ff().av_rescale_rnd(sample, int64_t{1000} * s->frameRate.den, s->frameRate.num, AV_ROUND_ZERO);
    return clampToLong(ms);
}

ULONG AVIStreamRelease(PAVISTREAM s) {
    if (!s) return 0;
    const int left = s->references - 1;
    dropReference(s);
    return left < 0 ? 0 : static_cast<ULONG>(left);
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM s, LPBITMAPINFOHEADER wanted) {
    if (!s || wanted) return nullptr;
    const AVCodecParameters* par = s->format->streams[s->streamIndex]->codecpar;
    const AVCodec* decoder = ff().avcodec_find_decoder(par->codec_id);
    if (!decoder) return nullptr;
    AviGetFrame* g = new (std::nothrow) AviGetFrame;
    if (!g) return nullptr;
    g->codec = ff().avcodec_alloc_context3(decoder);
    g->frame = ff().av_frame_alloc();
    g->packet = ff().av_packet_alloc();
    bool ok = g->codec && g->frame && g->packet && ff().avcodec_parameters_to_context(g->codec, par) >= 0;
    if (ok) {
        g->codec->thread_count = 1;
        g->codec->max_pixels = vfw::kMaxPixels;
        ok = ff().avcodec_open2(g->codec, decoder, nullptr) >= 0;
    }
    if (ok) {
        g->stride = vfw::dibStride(s->width);
        try {
            g->dib.assign(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(g->stride) * s->height + vfw::kScalerSlack, 0);
        } catch (...) {
            ok = false;
        }
    }
    if (!ok) {
        ff().avcodec_free_context(&g->codec);
        ff().av_frame_free(&g->frame);
        ff().av_packet_free(&g->packet);
        delete g;
        return nullptr;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = s->width;
    header.biHeight = s->height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(static_cast<size_t>(g->stride) * s->height);
    std::memcpy(g->dib.data(), &header, sizeof(header));
    g->stream = s;
    ++s->references;
    return g;
}

LPVOID AVIStreamGetFrame(PGETFRAME g, LONG position) {
    if (!g || position < 0 || position >= g->stream->length) return nullptr;
    if (position == g->cachedIndex) return g->dib.data();
    const bool forward = g->positioned && !g->drained && position > g->decodedIndex &&
                         position - g->decodedIndex <= kForwardWindow;
    if (!forward && !seekTo(g, position)) return nullptr;
    if (!decodeUntil(g, position)) {
        g->positioned = false;  // the next request starts from a seek
        return nullptr;
    }
    return g->dib.data();
}

HRESULT AVIStreamGetFrameClose(PGETFRAME g) {
    if (!g) return AVIERR_BADFORMAT;
    ff().sws_freeContext(g->converter);
    ff().avcodec_free_context(&g->codec);
    ff().av_frame_free(&g->frame);
    ff().av_packet_free(&g->packet);
    dropReference(g->stream);
    delete g;
    return AVIERR_OK;
}
