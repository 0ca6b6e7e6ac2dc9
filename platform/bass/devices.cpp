// Output devices over SDL2 audio: the device list, opening and closing the
// device, starting and stopping output, and the mixer that SDL's audio thread
// runs for every buffer.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/bass/Library.h"

namespace bass {

namespace {

constexpr int kDefaultRate = 44100;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;

bool acquireAudioSubsystem(Library& lib) {
    if (lib.holdsAudioSubsystem) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    lib.holdsAudioSubsystem = true;
    return true;
}

void releaseAudioSubsystem(Library& lib) {
    if (!lib.holdsAudioSubsystem) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    lib.holdsAudioSubsystem = false;
}

// Snapshot of SDL's output devices in SDL's order. A driver that cannot list its
// devices still has a default output, which then is the only entry. The names
// are copies, so the subsystem is held only as long as someone else needs it.
void takeDeviceList(Library& lib) {
    if (lib.deviceListTaken) return;
    lib.deviceNames.clear();
    lib.deviceOpenNames.clear();
    if (lib.fakeDeviceList) {
        lib.deviceListTaken = true;
        lib.deviceNames = lib.fakeDeviceNames;
        lib.deviceOpenNames.assign(lib.deviceNames.size(), std::string());
        return;
    }
    const bool heldBefore = lib.holdsAudioSubsystem;
    if (!acquireAudioSubsystem(lib)) return;
    lib.deviceListTaken = true;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name && *name) {
            lib.deviceNames.emplace_back(name);
            lib.deviceOpenNames.emplace_back(name);
        } else {
            // Keep the numbering without gaps even for a device with no name.
            lib.deviceNames.push_back("Output device " + std::to_string(i + 1));
            lib.deviceOpenNames.emplace_back();
        }
    }
    if (lib.deviceNames.empty()) {
        lib.deviceNames.emplace_back("Default output device");
        lib.deviceOpenNames.emplace_back();
    }
    if (!heldBefore) releaseAudioSubsystem(lib);
}

// SDL's audio thread: mixes every playing stream into the device's buffer and
// keeps each stream's share for the spectrum.
void SDLCALL mixCallback(void* userdata, Uint8* stream, int len) {
    Library& lib = *static_cast<Library*>(userdata);
    float* out = reinterpret_cast<float*>(stream);
    const size_t frames = static_cast<size_t>(std::max(len, 0)) / (kOutputChannels * sizeof(float));
    const size_t values = frames * kOutputChannels;
    std::fill_n(out, values, 0.0f);

    std::lock_guard<std::mutex> lock(lib.mutex);
    if (lib.mixScratch.size() < values) lib.mixScratch.resize(values);
    float* scratch = lib.mixScratch.data();
    for (auto& entry : lib.channels) {
        Channel& ch = *entry.second;
        if (!ch.playing) {
            ch.ring.appendSilence(frames);
            continue;
        }
        const size_t got = ch.decoder->render(scratch, frames);
        std::fill(scratch + got * kOutputChannels, scratch + values, 0.0f);
        if (ch.decoder->ended()) ch.playing = false;
        ch.ring.append(scratch, frames);
        for (size_t i = 0; i < values; ++i) out[i] += scratch[i];
    }
    for (size_t i = 0; i < values; ++i) out[i] = std::min(1.0f, std::max(-1.0f, out[i]));
    lib.framesTaken += static_cast<int64_t>(frames);
    lib.lastCallbackFrames = frames;
    lib.lastCallbackTime = Library::Clock::now();
}

// Closes the device (SDL joins its audio thread), then drops every stream.
void shutDown(Library& lib) {
    if (lib.device != 0) {
        SDL_CloseAudioDevice(lib.device);
        lib.device = 0;
    }
    std::map<HSTREAM, std::unique_ptr<Channel>> released;
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        released.swap(lib.channels);
        lib.running = false;
        lib.framesTaken = 0;
        lib.lastCallbackFrames = 0;
    }
    released.clear();
    lib.initialised = false;
    lib.deviceListTaken = false;
    lib.deviceNames.clear();
    lib.deviceOpenNames.clear();
    releaseAudioSubsystem(lib);
}

}  // namespace

Library& library() {
    static Library lib;
    return lib;
}

Library::~Library() {
    // At exit the audio thread must not outlive the state it mixes from.
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
}

int64_t Library::audibleFrame(Clock::time_point now) const {
    if (lastCallbackFrames == 0) return framesTaken - latencyFrames;
    // What the newest callback filled starts to sound once the buffered frames
    // ahead of it have played; from then on the position moves with the clock,
    // but never past the frames the device has actually taken.
    const Clock::time_point until = running ? now : stoppedTime;
    const double seconds = std::chrono::duration<double>(until - lastCallbackTime).count();
    const double elapsed = std::max(0.0, seconds) * rate;
    const int64_t advance = static_cast<int64_t>(std::min<double>(elapsed, static_cast<double>(lastCallbackFrames)));
    return framesTaken - static_cast<int64_t>(lastCallbackFrames) - latencyFrames + advance;
}

}  // namespace bass

using bass::Library;
using bass::library;

BOOL BASS_GetDeviceDescription(DWORD device, char** description) {
    Library& lib = library();
    bass::noteCall("BASS_GetDeviceDescription", device);
    bass::takeDeviceList(lib);
    if (device >= lib.deviceNames.size()) return FALSE;
    if (description) *description = &lib.deviceNames[device][0];
    return TRUE;
}

BOOL BASS_Init(int device, DWORD frequency, DWORD /*flags*/, HWND /*window*/) {
    Library& lib = library();
    bass::noteCall("BASS_Init", device);
    if (lib.initialised || device < -1) return FALSE;
    if (!bass::acquireAudioSubsystem(lib)) return FALSE;

    const char* openName = nullptr;  // the default output
    if (device >= 0) {
        bass::takeDeviceList(lib);
        if (static_cast<size_t>(device) >= lib.deviceOpenNames.size()) {
            bass::releaseAudioSubsystem(lib);
            return FALSE;
        }
        if (!lib.deviceOpenNames[device].empty()) openName = lib.deviceOpenNames[device].c_str();
    }

    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = frequency >= bass::kMinRate && frequency <= bass::kMaxRate ? static_cast<int>(frequency) : bass::kDefaultRate;
    want.format = AUDIO_F32SYS;
    want.channels = bass::kOutputChannels;
    want.samples = bass::kBufferFrames;
    want.callback = bass::mixCallback;
    want.userdata = &lib;
    SDL_AudioSpec have;
    std::memset(&have, 0, sizeof have);
    // The rate may differ from the one asked for: the streams convert to it.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(openName, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0 || have.freq <= 0) {
        if (id != 0) SDL_CloseAudioDevice(id);
        bass::releaseAudioSubsystem(lib);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        lib.framesTaken = 0;
        lib.lastCallbackFrames = 0;
        lib.running = true;
    }
    lib.device = id;
    lib.rate = have.freq;
    lib.latencyFrames = have.samples;
    lib.initialised = true;
    SDL_PauseAudioDevice(id, 0);
    return TRUE;
}

BOOL BASS_Start() {
    Library& lib = library();
    bass::noteCall("BASS_Start", 0);
    if (!lib.initialised) return FALSE;
    SDL_PauseAudioDevice(lib.device, 0);
    std::lock_guard<std::mutex> lock(lib.mutex);
    lib.running = true;
    return TRUE;
}

BOOL BASS_Stop() {
    Library& lib = library();
    bass::noteCall("BASS_Stop", 0);
    if (!lib.initialised) return FALSE;
    // SDL waits for a running callback here, so our lock must not be held.
    SDL_PauseAudioDevice(lib.device, 1);
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (lib.running) lib.stoppedTime = Library::Clock::now();
    lib.running = false;
    return TRUE;
}

BOOL BASS_Free() {
    Library& lib = library();
    bass::noteCall("BASS_Free", 0);
    const bool wasInitialised = lib.initialised;
    bass::shutDown(lib);
    return wasInitialised ? TRUE : FALSE;
}
