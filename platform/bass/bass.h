// The audio library's nine calls, as the program uses them: a device list, one
// MP3 stream played from its start, and the spectrum of what is audible now.
#pragma once

#include "platform/win32/win32.h"

typedef DWORD HSTREAM;  // 0 means no stream

// BASS_ChannelGetData: 512 float spectrum magnitudes, lowest band first.
#define BASS_DATA_FFT512 0x80000001u

// Non-zero while output device `device` (0, 1, 2, ... without gaps) exists; then
// *description points at its zero-terminated name, valid until BASS_Free.
BOOL BASS_GetDeviceDescription(DWORD device, char** description);
// Opens output device `device` (-1: the default output) and starts output. 0 when
// there is no such device, it cannot be opened, or the library is already open.
BOOL BASS_Init(int device, DWORD frequency, DWORD flags, HWND window);
// A stream of the MP3 data file `file` (fromMemory FALSE: a file name; offset and
// length 0: the whole file), decoded as it plays. 0 before BASS_Init, and for a
// missing, empty or damaged file.
HSTREAM BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD offset, DWORD length, DWORD flags);
// Starts (or resumes) output. Non-zero on success.
BOOL BASS_Start();
// Plays the stream from the beginning of the file now. 0 for a handle that is 0 or freed.
BOOL BASS_StreamPlay(HSTREAM stream, BOOL flush, DWORD flags);
// With BASS_DATA_FFT512: writes 512 floats to buffer (the spectrum of what is
// audible now) and returns the bytes written; 0, writing nothing, for any other
// flags or a handle that is 0 or freed.
DWORD BASS_ChannelGetData(DWORD channel, void* buffer, DWORD flags);
// Stops output.
BOOL BASS_Stop();
// Releases the stream; the handle is invalid afterwards. 0 or a freed handle: nothing.
void BASS_StreamFree(HSTREAM stream);
// Shuts the library down: the device is closed, its thread gone, every stream freed.
BOOL BASS_Free();
