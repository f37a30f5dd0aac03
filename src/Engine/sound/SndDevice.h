#pragma once
// The one output interface of the sound system. Sound objects, the cache, the
// decode tasks and music create, fill, play and release device buffers only
// through SndDevice, so devices can be exchanged without touching them. Each
// device kind exists once (its accessor returns its object); the front end
// keeps the null device current whenever sound is not running.
//
// Devices are called from two threads: the game thread (everything) and the
// decode thread (CreateSound, Lock/Unlock, GetPlayPosition, SetVolume,
// AddRefSound/ReleaseSound, EndLoop). Each device guards its own state.

#include <cstdint>

#include "Base/rtl/RtlMath.h"

// The wave format record (WAVEFORMATEX's fields and order); sound data handed
// to a device is always 16-bit PCM.
struct SndWaveFormat {
    uint16_t formatTag;  // 1 = PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};

// One device-side buffer; opaque, reference counted by its device. Null means
// no buffer.
struct SndBufferRec;
using SndBuffer = SndBufferRec*;

struct SndPlayParams;

// Listener reverb environment (23 words) and per-sound occlusion (12 words).
struct SndEnvironment {
    int32_t roomEffect, roomEffectHF, roomEffectLF;
    float roomRolloffFactor, decayTime, decayHFRatio, decayLFRatio;
    int32_t reflections;
    float reflectionsDelay, reflectionsPan[3], echoTime, echoDepth, modulationTime, modulationDepth;
    int32_t reverb;
    float reverbDelay, reverbPan[3], environmentDiffusion, airAbsorptionHF;
};
struct SndOcclusion {
    int32_t direct, directHF, room, roomHF;
    float roomRolloffFactor;
    int32_t obstruction;
    float occlusionRoomRatio, obstructionLFRatio;
    int32_t occlusion;
    float occlusionLFRatio;
    int32_t exclusion;
    float exclusionLFRatio;
};

// Flags that devices read (the play request's flags word).
enum : uint32_t {
    SND_DEV_LOOP = 0x10,
    SND_DEV_PAN = 0x100,
    SND_DEV_PITCH = 0x200,
    SND_DEV_3D = 0x400,
    SND_DEV_DISTANCE = 0x1000,
    SND_DEV_TIMED_LOOP = 0x4000,
    SND_DEV_STREAM = 0x40000000,
};

// True when a buffer of these flags plays looping.
inline bool SndDeviceFlagsLoop(uint32_t flags) {
    return (flags & (SND_DEV_LOOP | SND_DEV_TIMED_LOOP | SND_DEV_STREAM)) != 0;
}

// The 33 operations in slot order.
struct SndDevice {
    virtual void AddRefSound(SndBuffer sound) = 0;
    virtual SndBuffer CreateSound(uint32_t flags, const SndWaveFormat* format, uint32_t bytes,
                                  const void* data) = 0;
    virtual void Shutdown() = 0;
    virtual SndBuffer DuplicateSound(SndBuffer sound) = 0;
    virtual bool HasFatalError() = 0;
    virtual uint32_t GetHardwareSoundCount() = 0;
    virtual const char* GetDeviceName() = 0;
    virtual uint32_t GetEaxVersion() = 0;
    virtual uint32_t GetHardware2dChannels() = 0;
    virtual uint32_t GetHardware3dChannels() = 0;
    virtual bool GetPlayPosition(SndBuffer sound, uint32_t* bytes) = 0;
    virtual uint32_t GetSpeakerMode() = 0;
    virtual const char* GetVendorName() = 0;
    virtual bool Init() = 0;
    virtual bool Lock(SndBuffer sound, uint32_t offset, uint32_t bytes, void** part1,
                      uint32_t* size1, void** part2, uint32_t* size2) = 0;
    virtual void Play(const SndPlayParams* params, const SndWaveFormat* format,
                      SndBuffer sound) = 0;
    virtual bool IsPlaying(SndBuffer sound) = 0;
    virtual void ReleaseSound(SndBuffer sound) = 0;
    virtual void SetEaxLimit(uint32_t version) = 0;
    virtual void SetHardwareSoundLimit(uint32_t count) = 0;
    virtual void SetForceStereo(uint32_t flag) = 0;
    virtual void Set3dParams(float rolloff, float minScale, float maxScale,
                             float defaultDistance) = 0;
    virtual void ClearFatalError() = 0;
    virtual void EndLoop(SndBuffer sound) = 0;
    virtual void Update() = 0;
    virtual void SetFrequency(SndBuffer sound, uint32_t hertz) = 0;
    virtual void UpdateListener(const Vector3* position, const Vector3* direction) = 0;
    virtual void SetEnvironment(const SndEnvironment* environment) = 0;
    virtual void SetPan(SndBuffer sound, float pan) = 0;
    virtual void SetPosition(SndBuffer sound, const Vector3* position) = 0;
    virtual void SetSoundOcclusion(SndBuffer sound, const SndOcclusion* occlusion) = 0;
    virtual void SetVolume(SndBuffer sound, int32_t volume) = 0;
    virtual void Unlock(SndBuffer sound, void* part1, uint32_t size1, void* part2,
                        uint32_t size2) = 0;

protected:
    ~SndDevice() = default;
};

// The device of the "nosound" choice and of every moment sound is off: does
// nothing, creates nothing, names "Unknown Device" / "Unknown Vendor".
SndDevice* SndNullDevice();

// The "mute" device: buffers and play positions without output (MuteDev.cpp).
SndDevice* SndMuteDevice();
