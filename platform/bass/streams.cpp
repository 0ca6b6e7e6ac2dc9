// MP3 streams: creating one from a data file, playing it from its start,
// the spectrum of what is audible now, and releasing it.
#include <algorithm>
#include <cstdio>

#include "platform/bass/Library.h"
#include "platform/bass/spectrum.h"
#include "platform/crt/DataFile.h"

using bass::Channel;
using bass::Library;
using bass::library;

namespace {

HSTREAM createStream(BOOL fromMemory, const void* file, DWORD offset, DWORD length) {
    Library& lib = library();
    // Only whole files by name are streamed.
    if (!lib.initialised || fromMemory || !file || offset != 0 || length != 0) return 0;

    FILE* fp = crt::openDataFile(static_cast<const char*>(file), "rb");
    if (!fp) return 0;
    // Opening reads and decodes the first frame: done before the mixer is locked.
    std::unique_ptr<bass::Mp3Stream> decoder = bass::Mp3Stream::open(fp, lib.rate);
    if (!decoder) return 0;

    auto channel = std::make_unique<Channel>(std::move(decoder));
    std::lock_guard<std::mutex> lock(lib.mutex);
    channel->ring.reset(lib.framesTaken);
    HSTREAM handle = lib.nextHandle;
    while (handle == 0 || lib.channels.count(handle)) ++handle;
    lib.nextHandle = handle + 1;
    lib.channels.emplace(handle, std::move(channel));
    return handle;
}

}  // namespace

HSTREAM BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD offset, DWORD length, DWORD /*flags*/) {
    const HSTREAM handle = createStream(fromMemory, file, offset, length);
    bass::noteCall("BASS_StreamCreateFile", handle);
    return handle;
}

BOOL BASS_StreamPlay(HSTREAM stream, BOOL /*flush*/, DWORD /*flags*/) {
    Library& lib = library();
    bass::noteCall("BASS_StreamPlay", stream);
    std::lock_guard<std::mutex> lock(lib.mutex);
    auto it = lib.channels.find(stream);
    if (it == lib.channels.end()) return FALSE;
    Channel& ch = *it->second;
    if (!ch.decoder->rewind()) {
        ch.playing = false;
        return FALSE;
    }
    ch.playing = true;
    return TRUE;
}

DWORD BASS_ChannelGetData(DWORD channel, void* buffer, DWORD flags) {
    bass::noteCall("BASS_ChannelGetData", channel);
    if (flags != BASS_DATA_FFT512 || !buffer) return 0;
    Library& lib = library();
    float window[bass::kFftLength * bass::SampleRing::kChannels];
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        auto it = lib.channels.find(channel);
        if (it == lib.channels.end()) return 0;
        const int64_t audible = lib.audibleFrame(Library::Clock::now());
        it->second->ring.copy(audible - bass::kFftLength, bass::kFftLength, window);
    }
    // The transform runs outside the lock, so the mixer never waits on it.
    bass::computeSpectrum(window, bass::kFftLength, bass::SampleRing::kChannels, bass::kFftLength,
                          static_cast<float*>(buffer));
    return bass::kSpectrumBins * sizeof(float);
}

void BASS_StreamFree(HSTREAM stream) {
    Library& lib = library();
    bass::noteCall("BASS_StreamFree", stream);
    std::unique_ptr<Channel> released;
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        auto it = lib.channels.find(stream);
        if (it == lib.channels.end()) return;
        released = std::move(it->second);
        lib.channels.erase(it);
    }
    // The decoder and its file close here, outside the mixer's lock.
}
