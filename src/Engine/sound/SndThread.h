#pragma once
// The decode thread "DsDecodeThread" and its tasks: decoding a sample's data
// whole into a device buffer, streaming long sounds into device ring
// buffers, and fading buffers out after their sounds are gone. The game
// thread submits tasks, polls them through HDecodeTask handles and destroys
// finished ones (SndDecodeReap, every frame); the thread steps them, each at
// its own interval, outside the lock that guards the task lists.

#include <cstdint>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/sound/SndDevice.h"

class SndFilter;
using HDecodeTask = HHandle;
using SndDoneProc = void (*)(uint32_t arg);

// Data at or below this size is decoded whole; larger data is streamed.
constexpr uint32_t SND_STREAM_THRESHOLD = 262144;
// Bytes appended per decode chunk; a whole decode reserves at most this much
// output ahead of time (16 x the data size otherwise).
constexpr uint32_t SND_DECODE_CHUNK = 4608;
constexpr uint32_t SND_DECODE_RESERVE_MAX = 32u << 20;
// Frames (chunks) held by an MP3 stream's ring buffer.
constexpr uint32_t SND_STREAM_CHUNKS = 152;

bool SndDecodeThreadStart();
void SndDecodeThreadStop();

// A whole decode (no 0x40000000 in flags) or an MP3 stream of the data; the
// task keeps a duplicate of the file handle. size 0 is fatal.
HDecodeTask SndDecodeStart(HFile file, uint32_t size, const void* data, uint32_t flags,
                           SndFilter* filter);
// A stream of the music plug-in's stream id (its ring is four seconds long).
HDecodeTask SndStreamStart(uint32_t pluginStream);
// A fade of the buffer from baseMb down to silence over ms; no handle.
void SndFadeStart(SndBuffer buffer, uint32_t ms, int32_t baseMb);
// True when finished; a finished task with a buffer hands out one more
// reference to it with its byte count and format. The handle is closed and
// zeroed, except for a stream that delivered its buffer (it goes on).
bool SndDecodePoll(HDecodeTask* handle, SndBuffer* buffer, uint32_t* bytes, SndWaveFormat* format);
// The procedure runs when the task is destroyed (at once when it is gone); a
// stream given one stops at its next step.
void SndDecodeSetDoneProc(HDecodeTask handle, SndDoneProc proc, uint32_t arg);
// Destroys finished tasks whose handle is closed or that have a done
// procedure; acts at most every 166 ms of the sound clock.
void SndDecodeReap();
// What the running decode thread found on entry: its priority relative to
// normal and whether COM is initialised on it.
int32_t SndDecodeThreadPriority();
bool SndDecodeThreadComReady();
// Tasks alive (tests and statistics).
uint32_t SndDecodeTaskCount();

// Runs a whole decode of the data on the calling thread, as the decode
// thread would (tests and fuzzing): the buffer (one reference, or null when
// the data decodes to nothing), its byte count and format.
SndBuffer SndDecodeWholeNow(const void* data, uint32_t size, uint32_t flags, SndFilter* filter,
                            uint32_t* bytes, SndWaveFormat* format);

// The trim header: "AMP", u32 leading and u32 trailing counts of 16-bit values.
struct SndTrim {
    uint32_t lead;
    uint32_t trail;
};
// True for data of 11 bytes or more starting with "AMP": *data and *size move
// past the header and the counts are read. Otherwise both counts are 0.
bool SndParseTrimHeader(const uint8_t** data, uint32_t* size, SndTrim* trim);
// Whether the cache streams the data rather than decoding it whole.
bool SndShouldStream(const void* data, uint32_t size, uint32_t flags);
// Removes the trims from decoded 16-bit data of *bytes bytes: the new start
// offset and byte count, never below 0 bytes.
void SndApplyTrim(const SndTrim& trim, uint32_t bytesPerValue, uint64_t* offset, uint64_t* bytes);
