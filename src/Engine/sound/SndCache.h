#pragma once
// The sound cache: one entry per sound file name and buffer kind. An entry
// reads its file in the background, recognises script code, has sample data
// decoded on the decode thread into a device buffer or marks large data for
// streaming, and hands each sound a duplicate of the cached buffer. Bytes are
// counted against a budget from the machine's memory; idle entries go, least
// recently used first, when the budget is reached. Game thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndThread.h"

class CSoundImp;
class CSoundHandle;
class SndFilter;

class CSndCacheImp {
public:
    void AddSound(CSoundImp* sound);
    void RemoveSound(CSoundImp* sound);
    void ReleaseStreamBytes();
    const SndWaveFormat* GetFormat() const { return &format; }
    const char16_t* GetName() const { return name.c_str(); }
    uint32_t GetFlags() const { return flags; }
    SndBuffer GetVoice();
    HDecodeTask CreateStreamTask();
    bool PollStreamTask(HDecodeTask* task, SndBuffer* buffer);
    void Invalidate() { valid = false; }
    void AddStreamBytes();
    void UpdateFilter(uint32_t elapsedMs);
    float GetFilterLevel() const { return filterLevel; }
    bool HasScriptCode() const { return scriptCode != nullptr; }

    std::vector<CSoundImp*> sounds;
    HFile file = nullptr;
    bool valid = true;
    bool refused = false;  // an optional load was refused: reopen at the next play
    SndWaveFormat format{};
    uint32_t flags = 0;
    SndBuffer buffer = nullptr;
    uint32_t bytes = 0;
    HHandle scriptCode = nullptr;
    uint32_t dataSize = 0;
    const void* data = nullptr;
    uint32_t lastBytes = 0;
    HDecodeTask task = nullptr;
    SndFilter* filter = nullptr;
    float filterLevel = 0.0f;
    std::u16string name;
    uint32_t hash = 0;
};

void SndCachePlay(const char16_t* name, CSoundHandle* handle, uint32_t flags,
                  const SndPlayParams* params);
// The budget for a machine with this much physical memory (MB): 16 MiB below
// 272, 32 MiB below 400, else 64 MiB.
uint32_t SndCacheBudgetForMb(uint32_t mb);
void SndCacheSetBudget();
void SndCacheSetBudgetBytes(uint32_t bytes);
uint32_t SndCacheGetBudget();
uint32_t SndCacheGetBytes();
uint32_t SndCacheEntryCount();
void SndCacheServiceAll();
void SndCacheTrim();
void SndCacheShutdown();
void SndCacheDropSamples();
void SndCacheApplyGroup(uint32_t group);
void SndCacheLoadBegin();
void SndCacheLoadEnd();
uint32_t SndCacheLoadCount();
// The priority classes 0-3 are optional: their loads may be refused.
bool SndIsOptionalClass(uint32_t priorityClass);
