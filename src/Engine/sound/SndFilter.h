#pragma once
// Level filters: a filter sees a sound's PCM as the decode tasks produce it
// and records a smoothed level in a ring window once per millisecond of mono
// data; because decoding runs ahead of playback, readers take the levels
// from the window with a delay they set (the read step). Filters chain; the
// one kind is the level meter (type 0).

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/sound/SndDevice.h"

class SndFilter : public CRefObject {
public:
    virtual void Open(const SndWaveFormat* format, uint32_t windowLength) = 0;
    virtual void GetLevel(float* level) = 0;
    virtual void Process(const uint8_t* samples, uint32_t bytes) = 0;
    virtual void Reset() = 0;

    SndWaveFormat format{};
    uint32_t windowLength = 0;
    uint32_t readStep = 0;
    SndFilter* next = nullptr;
};

// A filter of the type with one reference; type 0 (level meter) only.
SndFilter* SndFilterCreate(uint32_t type);
// Chain operations (the filter and every next one).
void SndFilterReset(SndFilter* filter);
void SndFilterProcess(SndFilter* filter, const uint8_t* samples, uint32_t bytes);
void SndFilterSetStep(SndFilter* filter, uint32_t step);
// Reference of the chain's last filter (a release at 0 destroys it).
void SndFilterAddRef(SndFilter* filter);
void SndFilterRelease(SndFilter* filter);
