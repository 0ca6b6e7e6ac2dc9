// MP3 encoding over libmp3lame.
#include "tools/writers/Mp3Writer.h"

#include <lame.h>

#include <cmath>

namespace testmp3 {

namespace {
// Caps the frames per encoder call, which keeps each output buffer bounded: 4096 frames need at
// most 4096 * 5 / 4 + 7200 = 12320 bytes.
constexpr size_t kChunkFrames = 4096;  // frames handed to the encoder at a time
}

// Releases the encoder and closes the file if finish() was never reached; the file keeps whatever
// was already written.
Mp3Writer::~Mp3Writer() { close(); }

// Nulls each handle after releasing it, so repeated calls (from open, a failed open, the
// destructor) do nothing more.
void Mp3Writer::close() {
    if (lame_) lame_close(lame_);
    lame_ = nullptr;
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// Starts over on every call: any earlier stream is dropped and the failure flag cleared, and a
// channel count other than 1 or 2 is refused before any file is created.
bool Mp3Writer::open(const std::string& path, int sampleRate, int channels, int kbps) {
    close();
    failed_ = false;
    if (channels != 1 && channels != 2) return false;
    // Opened for update, so the encoder can read back and rewrite the file's first frame once
    // encoding is done.
    file_ = std::fopen(path.c_str(), "wb+");
    lame_ = lame_init();
    if (!file_ || !lame_) {
        close();
        return false;
    }
    channels_ = channels;
    lame_set_num_channels(lame_, channels);
    lame_set_in_samplerate(lame_, sampleRate);
    lame_set_out_samplerate(lame_, sampleRate);
    lame_set_brate(lame_, kbps);
    lame_set_mode(lame_, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame_, 5);
    lame_set_bWriteVbrTag(lame_, 1);  // the info frame carries the encoder delay for gapless decoding
    if (lame_init_params(lame_) < 0) {
        close();
        return false;
    }
    return true;
}

// Failure is sticky: after one short write every later call returns false, even for zero bytes.
bool Mp3Writer::writeBytes(const unsigned char* bytes, size_t count) {
    if (count > 0 && std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
    return !failed_;
}

// Refuses work once open has failed or any earlier write has failed, then encodes in runs of at
// most kChunkFrames.
bool Mp3Writer::write(const float* interleaved, size_t frames) {
    if (!lame_ || failed_) return false;
    while (frames > 0) {
        const size_t run = frames < kChunkFrames ? frames : kChunkFrames;
        // The worst-case output for a run of samples, 1.25 per sample plus 7200 bytes, so the
        // encoder never runs out of room.
        out_.resize(run * 5 / 4 + 7200);
        int bytes;
        if (channels_ == 2) {
            bytes = lame_encode_buffer_interleaved_ieee_float(lame_, interleaved, static_cast<int>(run), out_.data(),
                                                              static_cast<int>(out_.size()));
        } else {
            // Mono passes the single channel as the left buffer and no right buffer.
            bytes = lame_encode_buffer_ieee_float(lame_, interleaved, nullptr, static_cast<int>(run), out_.data(),
                                                  static_cast<int>(out_.size()));
        }
        if (bytes < 0 || !writeBytes(out_.data(), static_cast<size_t>(bytes))) {
            failed_ = true;
            return false;
        }
        // The pointer moves by samples, not frames: 4096 stereo frames advance it by 8192 floats.
        interleaved += run * static_cast<size_t>(channels_);
        frames -= run;
    }
    return true;
}

// Always closes the file and releases the encoder, whether or not flushing worked; the writer then
// needs open() again.
bool Mp3Writer::finish() {
    if (!lame_) return false;
    out_.resize(7200);
    const int bytes = lame_encode_flush(lame_, out_.data(), static_cast<int>(out_.size()));
    bool ok = bytes >= 0 && writeBytes(out_.data(), static_cast<size_t>(bytes)) && !failed_;
    if (ok) {
        std::fflush(file_);
        // Flushed first so the tag writer sees every encoded byte on disk before it rewrites the
        // info frame at the start.
        lame_mp3_tags_fid(lame_, file_);
        ok = std::fflush(file_) == 0;
    }
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    lame_close(lame_);
    lame_ = nullptr;
    return ok;
}

// A trailing sample that does not fill a frame is dropped: 5 stereo samples encode as 2 frames.
bool writeMp3(const std::string& path, const std::vector<float>& interleaved, int sampleRate, int channels, int kbps) {
    Mp3Writer writer;
    if (!writer.open(path, sampleRate, channels, kbps)) return false;
    if (!writer.write(interleaved.data(), interleaved.size() / static_cast<size_t>(channels))) return false;
    return writer.finish();
}

// The phase grows by 2 pi f / rate per frame: 441 Hz at 44100 Hz gives a period of exactly 100
// frames.
std::vector<float> sineWave(double frequency, double amplitude, int sampleRate, int channels, size_t frames) {
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    const double step = 6.283185307179586476925286766559 * frequency / sampleRate;
    for (size_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(step * static_cast<double>(i)));
        for (int c = 0; c < channels; ++c) samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
    }
    return samples;
}

}  // namespace testmp3
