#pragma once
// Sound objects: one CSoundImp per sound a caller started. A sound plays its
// sample (a cache entry) on a device buffer; the module decides which sounds
// get a buffer (at most 256 voices, stealing by priority class; looping 3D
// sounds are heard only when near enough and among the nearest of their
// category), computes every sound's final volume, moves 3D sounds, drives
// their envelopes, and ends and destroys sounds. Game thread only.

#include <cstdint>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/sound/SndMain.h"

class CSndCacheImp;
class CSoundImp;
class SndCategory;

// Voices the queue holds at most (the one being admitted included).
constexpr uint32_t SND_MAX_VOICES = 256;

// The object behind an HSound.
class CSoundHandle final : public CRefObject {
public:
    ~CSoundHandle() override;
    CSoundImp* sound = nullptr;
};

class CSoundImp {
public:
    void Detach();
    void SetPosition(const Vector3* position);
    void SetVolume(float v);
    HHandle GetScriptInstance() const { return script; }
    SndBuffer GetBuffer() const { return buffer; }
    int32_t GetFinalVolume() const { return params.finalVolume; }
    bool IsVirtual() const { return isVirtual; }
    bool PrepareStream();
    bool Start();
    bool IsPlaying();
    void StartScript(HHandle code);
    void ApplyGroupVolume(uint32_t group);
    int32_t GetUserVolume() const { return params.userVolume; }
    float GetLevel();
    void OnDeviceLost();

    SndPlayParams params{};
    std::vector<SndEnvelopePoint> envPoints[3];  // volume, pitch, pan
    float distSq = 0.0f;
    CSoundHandle* handle = nullptr;
    SndBuffer buffer = nullptr;
    HHandle script = nullptr;
    CSndCacheImp* sample = nullptr;
    uint32_t startTime = 0;
    uint32_t envTime = 0;
    uint32_t filterTime = 0;
    HHandle streamTask = nullptr;
    bool isVirtual = false;
    bool inVoiceQueue = false;
    bool streamCounted = false;
    SndOcclusion occlusion{};
    SndCategory* category = nullptr;
    uint32_t priorityClass = 0;
    uint32_t scriptDue = 0;
    float occlusionTarget = 1.0f;
    float occlusionNextCheck = 0.0f;
};

// Priority class of a sound's flags: 6 looping; group 4, 3, 2 give 5, 4, 3;
// else 2 with 0x2000; else 1 for group 1 and 0 for group 0.
uint32_t SndPriorityClass(uint32_t flags);

CSoundImp* SndSoundCreate(CSndCacheImp* sample, CSoundHandle* handle, const SndPlayParams* params,
                          uint32_t flags);
void SndSoundDestroy(CSoundImp* sound);
// Recomputes the final volume and hands a change to the device.
void SndSoundUpdateVolume(CSoundImp* sound);

void SndSoundsReapEnded();
void SndSoundsStepScripts();
void SndSoundsRankLoops();
void SndSoundsUpdateEnvelopes();
void SndSoundsUpdateOcclusion();
void SndSoundsFadeAll(uint32_t ms);
void SndSoundsDestroyAll();
void SndSoundsDropForReinit();
void SndSoundsApplyAppActive();

uint32_t SndSoundsVoiceCount();
uint32_t SndSoundsStreamCount();
uint32_t SndSoundsScriptCount();
uint32_t SndSoundsPlayingCount();
