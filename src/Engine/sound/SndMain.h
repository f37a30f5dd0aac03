#pragma once
// The sound system's front end: chooses and starts the device, restarts it
// when an option changes, shuts everything down on request or after a fatal
// device error, runs the per-frame update, and keeps the options, the five
// volume groups with their fades, the listener, a table of 32-bit sound
// parameters and the event handlers that sound scripts fire. The play calls
// and their handles (SndPlay, HSound, ...) belong to the same module.
//
// Everything here runs on the event scheduler's thread; the decode thread
// reaches only the device and the decode tasks.
//
//   SndSetDevice(3);           // "mute"
//   SndInit(0);
//   HSound h = SndPlay(name, 0x2042);
//   ...every frame: SndSetListener(&pos, &dir); SndUpdate();
//   HandleClose(h); SndShutdown();

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/sound/SndDevice.h"

using HSound = HHandle;

// One point of an envelope: a volume in mB (volume envelope) or a float
// (pitch and pan envelopes), reached at timeMs.
struct SndEnvelopePoint {
    union {
        int32_t mb;
        float value;
    };
    uint32_t timeMs;
};
struct SndEnvelope {
    const SndEnvelopePoint* points;  // copied by the play call
    uint32_t count;
    uint32_t index;
    uint32_t elapsedMs;
};

// Flags of SndPlayParams.
enum : uint32_t {
    SND_GROUP_MASK = 0xF,
    SND_LOOP = 0x10,
    SND_UNIQUE = 0x20,
    SND_NO_HANDLE = 0x40,
    SND_EXTRA_VOLUME = 0x80,
    SND_PAN = 0x100,
    SND_PITCH = 0x200,
    SND_3D = 0x400,
    SND_MOVABLE = 0x800,
    SND_DISTANCE = 0x1000,
    SND_PRIORITY = 0x2000,
    SND_TIMED_LOOP = 0x4000,
    SND_FILTERED = 0x10000,
    SND_CATEGORY = 0x40000,
    SND_VOLUME_ENV = 0x80000,
    SND_PITCH_ENV = 0x100000,
    SND_PAN_ENV = 0x200000,
    SND_COUNTED = 0x20000000,
    SND_STREAMED = 0x40000000,
    SND_HANDLELESS = 0x80000000,
};

struct SndPlayParams {
    uint32_t flags;
    int32_t extraVolume;
    int32_t userVolume;
    int32_t finalVolume;
    float pan;
    float pitch;
    float distance;
    uint32_t durationMs;
    Vector3 position;
    uint32_t categoryId;
    SndEnvelope volumeEnv;
    SndEnvelope pitchEnv;
    SndEnvelope panEnv;
};

// ---- Start, stop, frame ----------------------------------------------------------

enum : uint32_t {
    SND_DEVICE_AUTO = 0,
    SND_DEVICE_FMOD = 1,
    SND_DEVICE_DSOUND = 2,
    SND_DEVICE_MUTE = 3,
    SND_DEVICE_NULL = 4,
};
void SndSetDevice(uint32_t choice);
void SndSetWindow(uintptr_t window);
uintptr_t SndGetWindow();
void SndInit(uint32_t seed);
void SndReinit();
void SndShutdown();
void SndUpdate();
void SndSetAppActive(bool active);

// The sound clock's source (ExeTimeGetMs by default; tests pass their own
// clock; null restores the default). Read on both threads.
void SndSetClockProc(uint32_t (*proc)());
uint32_t SndClockNow();

// ---- Options ---------------------------------------------------------------------

void SndSetHardwareMixing(bool on);
bool SndGetHardwareMixing();
void SndSetReverb(bool on);
bool SndGetReverb();
void SndSetPlayInBackground(bool on);
bool SndGetPlayInBackground();
void SndSetForceStereo(bool on);
void SndSetChannelLevel(int32_t level);
int32_t SndGetChannelLevel();
void SndSetGroupVolume(uint32_t group, float volume);
float SndGetGroupVolume(uint32_t group);
void SndFadeGroup(uint32_t group, uint32_t ms, float target);
void SndResetOptions();
bool SndHasHardware3d();
bool SndHasReverb();
uint32_t SndGetHardwareMode();

// ---- 3D --------------------------------------------------------------------------

void SndSetListener(const Vector3* position, const Vector3* direction);
void SndSet3dParams(float rolloff, float minScale, float maxScale, float defaultDistance);

// ---- Parameters and events -------------------------------------------------------

void SndSetParam(uint32_t id, uint32_t value);
uint32_t SndGetParam(uint32_t id);
using SndEventProc = void (*)(uint32_t user);
void SndAddEventHandler(SndEventProc proc, uint32_t id, uint32_t user);
void SndRemoveEventHandler(uint32_t id);
void SndFireEvent(uint32_t id);

// 0 sample voices, 1 streamed voices, 2 scripted sounds, 3 always 0, 4 loads.
uint32_t SndGetStat(uint32_t index);

// ---- Play calls ------------------------------------------------------------------

HSound SndPlay(const char16_t* name, uint32_t flags);
HSound SndPlay3d(const char16_t* name, uint32_t flags, const Vector3* position, float distance);
HSound SndPlayEx(const char16_t* name, const SndPlayParams* params);
bool SndIsPlaying(HSound sound);
bool SndSetPosition(HSound sound, const Vector3* position);
void SndSetVolume(HSound sound, float volume);
void SndStop(HSound sound, uint32_t fadeMs);
void SndStopAll(uint32_t fadeMs);
void SndDetachSound(HSound sound);
float SndGetSoundLevel(HSound sound);
void SndSetSoundParam(HSound sound, uint32_t id, uint32_t value);

// ---- Inside the sound system -----------------------------------------------------

SndDevice* SndGetDevice();
bool SndIsNullDevice();
uint32_t SndGetTime();
float SndGetTimeSec();
uint32_t SndGetFrameMs();
float SndGetFrameSec();
uint32_t SndGetMaxLoads();
uint32_t SndGetUpdateMs();
uint32_t SndGetDecodeSteps();
float SndGetMoveThreshold();
const Vector3* SndGetListenerPos();
float SndGetCullDistSq();
void SndMark3dDirty();
bool SndIsAppActive();
int32_t SndGetGroupMb(uint32_t group);
float SndGetLoadFactor();
uint32_t SndGetChannelLimit();
