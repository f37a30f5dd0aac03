#pragma once
// Sound scripts: compiled byte code that plays other sound files with chosen
// volumes, pitches, pans, envelopes and loops, picks variations at random,
// reacts to sound parameters, fires events and drives music and volume-group
// fades. A code object (HSndScriptCode) is shared by every running instance
// (HSndScriptContext, one per scripted sound); each instance owns the sounds
// and the music stream its script started. Game thread only.
//
// Script file (a chunk file of type 8): chunk 1 the string table (UTF-16
// strings each ended by 0: the sound files played, relative to the script's
// folder), chunk 2 the byte code; the loader appends the end instruction.

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"

using HSndScriptCode = HHandle;
using HSndScriptContext = HHandle;

// Builds a code object from the chunk file's bytes; the name gives the base
// folder of the strings (none when the name encodes an archive file id).
// Null when the bytes are not a chunk file.
HSndScriptCode SndScriptCodeCreate(const char16_t* name, const void* data, uint32_t size);

HSndScriptContext SndScriptContextCreate(HSndScriptCode code, const Vector3* position,
                                         float distance, uint32_t flags);
// Runs the script; the milliseconds after which it wants to run again, or 0
// once it has stopped and no sound or music of it is left.
uint32_t SndScriptRun(HSndScriptContext context);
void SndScriptStop(HSndScriptContext context, uint32_t fadeMs);
void SndScriptReset(HSndScriptContext context);
void SndScriptSetPosition(HSndScriptContext context, const Vector3* position);
void SndScriptSetVolume(HSndScriptContext context, float volume);
float SndScriptGetLevel(HSndScriptContext context);
void SndScriptSetParam(HSndScriptContext context, uint32_t key, uint32_t value);
bool SndScriptTakeSignal(HSndScriptContext context);
uint32_t SndScriptGetSignal(HSndScriptContext context);
void SndScriptSeed(uint32_t seed);

// Inspection for tests and tools: whether the script still runs, and its
// stack (bottom first); returns the word count.
bool SndScriptIsRunning(HSndScriptContext context);
uint32_t SndScriptGetStack(HSndScriptContext context, int32_t* out, uint32_t max);
uint32_t SndScriptSoundCount(HSndScriptContext context);
HHandle SndScriptGetSound(HSndScriptContext context, uint32_t index);
