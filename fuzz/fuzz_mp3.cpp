// The MP3 stream of the audio stand-in on arbitrary bytes as a music file, as
// the audio thread drives it: open at an output rate, decode to the end, rewind
// and decode to the end again, at the file's own rate (no conversion) and at
// rates that need one. Nothing may crash, hang, read out of bounds or run on
// without end. (The two passes need not be equally long: a file whose frames
// change rate midway is rewound onto the converter of its last rate.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/bass/Mp3Stream.h"

namespace {

constexpr size_t kChunkFrames = 1000;  // not a multiple of any MPEG frame

// Frames until the stream ends; aborts past `limit`, which no input can reach.
size_t decodeToEnd(bass::Mp3Stream& stream, size_t limit) {
    std::vector<float> out(kChunkFrames * bass::Mp3Stream::kChannels);
    size_t total = 0;
    for (;;) {
        const size_t got = stream.render(out.data(), kChunkFrames);
        if (got > kChunkFrames) std::abort();
        total += got;
        if (total > limit) std::abort();  // a stream that does not end
        if (got < kChunkFrames) {
            if (!stream.ended()) std::abort();  // short only once it has ended
            return total;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::enterWorkFolder("mp3", argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (FILE* f = std::fopen("music.mp3", "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // The first rate is the file's own for most seeds; a mutation of the first
    // header byte after the sync picks another for the last pass.
    const int rates[] = {44100, 48000, size > 2 && (data[2] & 1) ? 8000 : 96000};
    for (int rate : rates) {
        FILE* file = std::fopen("music.mp3", "rb");
        if (!file) return 0;
        std::unique_ptr<bass::Mp3Stream> stream = bass::Mp3Stream::open(file, rate);
        if (!stream) continue;
        // Every MPEG frame has a 4-byte header and gives at most 1152 samples,
        // at least at 8000 Hz; the converter may add a little.
        const size_t limit = (size / 4 + 2) * 1152 * (static_cast<size_t>(rate) / 8000 + 1) + 65536;
        decodeToEnd(*stream, limit);
        if (!stream->rewind()) continue;
        decodeToEnd(*stream, limit);
    }
    return 0;
}
