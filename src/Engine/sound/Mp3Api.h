#pragma once
// The MP3 decoder front: opens an MPEG-1/2 Layer III stream held in memory,
// reports its wave format and decodes it one frame per Mp3Decode call into
// interleaved signed 16-bit PCM. The frame decoding is libmpg123's, fed from
// the caller's memory piece by piece, with no resampling and its gapless
// trimming off (trim headers of the sound data apply instead).

#include <cstdint>

#include "Engine/sound/SndDevice.h"

struct mpg123_handle_struct;

// Decoder state, owned by the caller; Mp3Open fills it, Mp3Close frees what
// it holds (a zeroed state needs no Mp3Close).
struct Mp3State {
    mpg123_handle_struct* handle;
    const uint8_t* data;
    uint32_t size;
    uint32_t fed;  // bytes handed to the decoder so far
    uint32_t channels;
    uint32_t rate;
};

// Readies the decoder once per run (a second call does nothing).
void Mp3Init();
// Opens the stream on the data (which must outlive the state) and finds the
// first frame; false when there is none. format, when given, gets 16-bit PCM
// of the stream's channels and rate.
bool Mp3Open(Mp3State* state, const uint8_t* data, uint32_t size, SndWaveFormat* format);
void Mp3Close(Mp3State* state);
// Decodes the next frame to *out: 1 (output advanced, *left lowered), 0 at
// the end of the data or on a frame that cannot be decoded, -2 when the
// frame is larger than *left (nothing is copied and the frame is lost).
int32_t Mp3Decode(Mp3State* state, uint8_t** out, uint32_t* left);
// PCM bytes of one decoded frame: 576 samples per channel below 32000 Hz,
// else 1152, times channels times 2.
uint32_t Mp3FrameBytes(uint32_t rate, uint32_t channels, uint32_t bytesPerSample);
