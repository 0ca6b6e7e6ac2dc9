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
// Opens output device `device` (-1: the default output). Non-zero on success.
BOOL BASS_Init(int device, DWORD frequency, DWORD flags, HWND window);
// A stream of the MP3 file `file` (fromMemory FALSE: a file name); 0 on failure.
HSTREAM BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD offset, DWORD length, DWORD flags);
// Starts (or resumes) output. Non-zero on success.
BOOL BASS_Start();
// Plays the stream from the beginning of the file now. Non-zero on success.
BOOL BASS_StreamPlay(HSTREAM stream, BOOL flush, DWORD flags);
// With BASS_DATA_FFT512: writes 512 floats to buffer; returns the bytes written,
// or (DWORD)-1 on failure.
DWORD BASS_ChannelGetData(DWORD channel, void* buffer, DWORD flags);
// Stops output.
BOOL BASS_Stop();
// Releases the stream; the handle is invalid afterwards.
void BASS_StreamFree(HSTREAM stream);
// Shuts the library down.
BOOL BASS_Free();
