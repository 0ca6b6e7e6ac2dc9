// Streaming MP3 decoding over libmpg123, rate conversion over SDL's audio stream.
#include "platform/bass/Mp3Stream.h"

#include <SDL2/SDL_audio.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace bass {

namespace {

// Bytes in one interleaved stereo float frame (2 × 4 = 8); byte counts from mpg123_read and SDL
// are divided by it to get frames.
constexpr size_t kBlockFrames = 1152;         // one MPEG-1 layer III frame
constexpr int kFrameBytes = Mp3Stream::kChannels * sizeof(float);
// The same bound serves two cases: the attempts to get a first block in decodeFirstFrame, and the
// loop passes without output in render.
constexpr int kMaxStalls = 256;               // decoder calls in a row that give nothing

// The init result is shared by every open. call_once runs the lambda once, so a failed mpg123_init
// is never retried and later opens fail too.
std::once_flag g_mpg123Once;
bool g_mpg123Ready = false;

bool initMpg123() {
    std::call_once(g_mpg123Once, [] { g_mpg123Ready = mpg123_init() == MPG123_OK; });
    return g_mpg123Ready;
}

// Every rate the decoder knows, always as float stereo: mono files come out on
// both channels.
bool restrictFormat(mpg123_handle* mh) {
    // Clearing every accepted format first leaves float stereo as the only output format, which
    // decodeFirstFrame and decodeBlock then insist on.
    if (mpg123_format_none(mh) != MPG123_OK) return false;
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        any |= mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
    }
    return any;
}

}  // namespace

// The file is closed on every failure path: explicitly before the stream exists, and afterwards by
// the stream's destructor when the unique_ptr is dropped.
std::unique_ptr<Mp3Stream> Mp3Stream::open(FILE* file, int outputRate) {
    if (!file) return nullptr;
    if (outputRate <= 0 || !initMpg123()) {
        std::fclose(file);
        return nullptr;
    }
    int error = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &error);
    if (!mh) {
        std::fclose(file);
        return nullptr;
    }
    // The stream is built before any further setup, so each later null return frees the decoder
    // and closes the file through the destructor.
    std::unique_ptr<Mp3Stream> stream(new Mp3Stream(file, mh, outputRate));
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (!restrictFormat(mh)) return nullptr;
    if (mpg123_open_fd(mh, fileno(file)) != MPG123_OK) return nullptr;
    // Decoding a real block proves the file plays. rewind then seeks back to frame 0 and builds
    // the converter, so the first render starts at the file's start.
    if (!stream->decodeFirstFrame() || !stream->rewind()) return nullptr;
    return stream;
}

Mp3Stream::Mp3Stream(FILE* file, mpg123_handle* decoder, int outputRate)
    : file_(file), decoder_(decoder), outputRate_(outputRate), decoded_(kBlockFrames * kChannels) {}

// The converter and decoder go first and the file is closed last, because the decoder reads
// through the file's descriptor.
Mp3Stream::~Mp3Stream() {
    if (converter_) SDL_FreeAudioStream(converter_);
    mpg123_close(decoder_);
    mpg123_delete(decoder_);
    std::fclose(file_);
}

bool Mp3Stream::decodeFirstFrame() {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(decoder_, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (rate <= 0 || channels != kChannels || encoding != MPG123_ENC_FLOAT_32) return false;
    fileRate_ = static_cast<int>(rate);
    // A header alone proves nothing: the file must give real samples.
    for (int i = 0; i < kMaxStalls && !decoderDone_; ++i) {
        if (decodeBlock()) return true;
    }
    return false;
}

// Any earlier converter is dropped along with audio still queued in it. With equal rates none is
// made and render copies blocks directly; for example, a 44100 file played on a 48000 device gets
// a converter.
bool Mp3Stream::makeConverter() {
    if (converter_) {
        SDL_FreeAudioStream(converter_);
        converter_ = nullptr;
    }
    if (fileRate_ == outputRate_) return true;
    converter_ = SDL_NewAudioStream(AUDIO_F32SYS, kChannels, fileRate_, AUDIO_F32SYS, kChannels, outputRate_);
    return converter_ != nullptr;
}

bool Mp3Stream::rewind() {
    // mpg123_seek returns the new offset, or a negative value on error.
    if (mpg123_seek(decoder_, 0, SEEK_SET) < 0) return false;
    decodedPos_ = decodedFrames_ = 0;
    decoderDone_ = flushed_ = ended_ = false;
    // A failed converter marks the stream ended, so render produces nothing until a later rewind
    // succeeds.
    if (!makeConverter()) {
        ended_ = true;
        return false;
    }
    return true;
}

bool Mp3Stream::decodeBlock() {
    // Undelivered frames are dropped, so callers only decode once the previous block is used up or
    // has been handed to the converter.
    decodedPos_ = decodedFrames_ = 0;
    if (decoderDone_) return false;
    size_t done = 0;
    const int result = mpg123_read(decoder_, decoded_.data(), decoded_.size() * sizeof(float), &done);
    // For example, 9216 bytes read gives 9216 / 8 = 1152 frames; the min keeps the count within
    // the buffer.
    decodedFrames_ = std::min(done / kFrameBytes, kBlockFrames);
    // A mid-stream format change ends decoding and discards the block unless it is still float
    // stereo. A new rate rebuilds the converter, which may also remove it when the new rate equals
    // the output rate.
    if (result == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(decoder_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
            channels != kChannels || encoding != MPG123_ENC_FLOAT_32) {
            decoderDone_ = true;
            decodedFrames_ = 0;
        } else if (rate != fileRate_) {
            fileRate_ = static_cast<int>(rate);
            if (!makeConverter()) decoderDone_ = true;
        }
    } else if (result != MPG123_OK) {
        // MPG123_DONE at the end of the file; any error ends the stream too.
        decoderDone_ = true;
    }
    return decodedFrames_ > 0;
}

size_t Mp3Stream::render(float* out, size_t frames) {
    size_t produced = 0;
    int stalls = 0;
    while (produced < frames && !ended_) {
        // Counts passes without output; any delivered frame resets it, so only a run of more than
        // 256 empty passes ends the stream.
        if (stalls++ > kMaxStalls) {
            ended_ = true;
            break;
        }
        if (converter_) {
            // The cap keeps wanted * 8 bytes within an int for SDL.
            const size_t wanted = std::min<size_t>(frames - produced, 1u << 20);
            const int got = SDL_AudioStreamGet(converter_, out + produced * kChannels, static_cast<int>(wanted * kFrameBytes));
            if (got < 0) {
                ended_ = true;
            } else if (got > 0) {
                produced += static_cast<size_t>(got) / kFrameBytes;
                stalls = 0;
            } else if (flushed_) {
                ended_ = true;
            } else if (decoderDone_) {
                if (SDL_AudioStreamFlush(converter_) != 0) ended_ = true;
                flushed_ = true;
            } else if (decodeBlock() && converter_) {
                if (SDL_AudioStreamPut(converter_, decoded_.data(), static_cast<int>(decodedFrames_ * kFrameBytes)) != 0) {
                    ended_ = true;
                }
                decodedPos_ = decodedFrames_ = 0;
            }
        } else if (decodedPos_ < decodedFrames_) {
            const size_t run = std::min(frames - produced, decodedFrames_ - decodedPos_);
            std::memcpy(out + produced * kChannels, &decoded_[decodedPos_ * kChannels], run * kFrameBytes);
            produced += run;
            decodedPos_ += run;
            stalls = 0;
        } else if (decoderDone_) {
            ended_ = true;
        } else {
            // An empty result needs no handling here: the next pass sees decoderDone_, or tries
            // again and counts as a stall.
            decodeBlock();
        }
    }
    return produced;
}

}  // namespace bass
