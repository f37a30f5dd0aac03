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

// Byte-code opcodes. An instruction is the opcode byte and its operand: a u8
// variable index (the two variable ops), an i32 value (SND_OP_PUSH) or a u16
// absolute code offset (the three jumps); every other opcode has none.
enum SndScriptOp : uint8_t {
    SND_OP_PUSH_VAR = 0,             // push variable[operand]
    SND_OP_STORE_VAR = 1,            // variable[operand] = top
    SND_OP_PUSH = 2,                 // push the operand
    SND_OP_DROP = 3,                 // pop and discard
    SND_OP_ADD = 4,                  // b = pop; top += b
    SND_OP_SUBTRACT = 5,             // b = pop; top -= b
    SND_OP_LESS = 6,                 // b = pop; top = top < b
    SND_OP_JUMP_IF_ZERO = 7,         // pop; jump when 0
    SND_OP_JUMP_IF_NOT_ZERO = 8,     // pop; jump when not 0
    SND_OP_JUMP = 9,                 // jump
    SND_OP_END = 10,                 // stop the script
    SND_OP_WAIT = 11,                // pop milliseconds; run again after them
    SND_OP_RANDOM = 12,              // pop two bounds; push a random value between
    SND_OP_PLAY = 13,                // pop a string index; play that file
    SND_OP_PAN = 14,                 // pop hundredths
    SND_OP_VOLUME = 15,              // pop hundredths
    SND_OP_PITCH = 16,               // pop hundredths
    SND_OP_MODE_3D = 17,             // pop 0, 1 or 2
    SND_OP_DISCARD_CHECKED = 18,     // pop a value in [0, 4]
    SND_OP_LOOP = 19,                // pop a duration (0: endless)
    SND_OP_VOLUME_POINT = 20,        // pop a level and a time; a volume envelope point
    SND_OP_PAN_POINT = 21,           // pop a pan and a time; a pan envelope point
    SND_OP_PITCH_POINT = 22,         // pop a pitch and a time; a pitch envelope point
    SND_OP_VOLUME_DB = 23,           // pop hundredths of a decibel
    SND_OP_CATEGORY = 24,            // pop a category id
    SND_OP_PUSH_MUSIC_STATE = 25,    // push the music state
    SND_OP_PLAY_MUSIC = 26,          // pop a string index and three script values
    SND_OP_WAIT_SILENCE = 27,        // wait until the context's sounds and music end
    SND_OP_EQUAL = 28,               // b = pop; top = top == b
    SND_OP_SIGNAL = 29,              // pop the signal value
    SND_OP_PUSH_MUSIC_PLAYING = 30,  // push whether the context's music plays
    SND_OP_STOP_ALL_MUSIC = 31,      // stop every music stream
    SND_OP_SET_MUSIC_STATE = 32,     // pop the state
    SND_OP_PUSH_PRIORITY = 33,       // push the request's priority flag
    SND_OP_PUSH_MUSIC_VALUE = 34,    // push the music state's value
    SND_OP_MUSIC_VALUE_BIT = 35,     // n = pop; push the music value's bit n
    SND_OP_SET_FILTERED = 36,        // set the request's filtered flag
    SND_OP_FIRE_EVENT = 37,          // pop an event id
    SND_OP_FADE_OUT_MUSIC = 38,      // pop milliseconds
    SND_OP_RANDOM_NEW = 39,          // pop two bounds and the last value; push a different one
    SND_OP_NOT_EQUAL = 40,           // b = pop; top = top != b
    SND_OP_FADE_GROUP = 41,          // pop a volume group, a target and a time
    SND_OP_FADE_OCCLUSION = 42,      // pop a target and a time
    SND_OP_DISTANCE = 43,            // pop feet
    SND_OP_SET_CONTEXT_PARAM = 44,   // pop a key, then a value
    SND_OP_GET_CONTEXT_PARAM = 45,   // pop a key; push its value
    SND_OP_SET_PARAM = 46,           // pop a global parameter id, then a value
    SND_OP_GET_PARAM = 47,           // pop a global parameter id; push its value
    SND_OP_COUNT = 48,               // opcodes from here on stop the script
};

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
