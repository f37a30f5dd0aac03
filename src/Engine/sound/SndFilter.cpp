/*
 * Measures how loud decoded 16-bit samples are and hands the smoothed levels to a reader through a
 * ring window. The decoding side calls Process, which turns each block of samples into one level
 * and writes it at writeIndex; GetLevel reads at readIndex and moves on by readStep. Open has to
 * come before Process, as it sizes the window and the block. The free functions walk a chain
 * through its next pointers.
 */
#include "Engine/sound/SndFilter.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "Base/rtl/EdAssert.h"

namespace {

// Read index after a reset: decoding runs this many milliseconds ahead.
constexpr uint32_t kReadLead = 200;

class LevelMeter final : public SndFilter {
public:
    // The decode thread processes while the game thread reads the level.
    void Open(const SndWaveFormat* fmt, uint32_t length) override {
        // The mutex is recursive because Reset, called further down, takes it again.
        std::lock_guard<std::recursive_mutex> guard(lock);
        ASSERTMSG(fmt, "SndFilter: Open without a format");
        format = *fmt;
        windowLength = length;
        window.assign(length, 0.0f);
        Reset();
        // Samples in one millisecond, rounded down: 44100 per second gives 44.
        valuesPerBlock = fmt->samplesPerSec / 1000;
    }
    void Reset() override {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The lead is bounded by the window: a window shorter than the lead
        // (a short whole-file decode opens it with its data size) would
        // otherwise be read past its end.
        readIndex = windowLength ? kReadLead % windowLength : 0;
    }
    void GetLevel(float* out) override {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Without a read step, or before any data came, the reader gets the latest level and not a
        // delayed one.
        if (readStep == 0 || !ready) {
            *out = level;
            return;
        }
        // The reader has caught up with the writer, so there is nothing to read. The loop below
        // stops at the same point and never overtakes it.
        if (readIndex == writeIndex || window.empty()) {
            *out = 0.0f;
            return;
        }
        *out = window[readIndex];
        for (uint32_t i = 0; i < readStep && readIndex != writeIndex; ++i)
            readIndex = (readIndex + 1) % windowLength;
    }
    void Process(const uint8_t* samples, uint32_t bytes) override {
        std::lock_guard<std::recursive_mutex> guard(lock);
        ready = true;
        // The bound drops an odd last byte, and the copy allows samples that are not aligned.
        for (uint32_t i = 0; i + 1 < bytes; i += 2) {
            int16_t value;
            std::memcpy(&value, samples + i, 2);
            if (blockCount >= valuesPerBlock) {
                // A full-scale peak of 32768 aims at 0.9. The speed changes by at most +9e-5 or
                // -4e-5 per block, so the level swings up faster than it sinks; at either end of 0
                // to 0.4 the speed is zeroed, so the level can turn round at once.
                float d = peak * 2.746582e-5f - level - speed;
                if (d < -4e-5f) d = -4e-5f;
                if (d > 9e-5f) d = 9e-5f;
                speed += d;
                level += speed;
                if (level < 0.0f) {
                    level = 0.0f;
                    speed = 0.0f;
                } else if (level > 0.4f) {
                    level = 0.4f;
                    speed = 0.0f;
                }
                if (!window.empty()) {
                    window[writeIndex] = level;
                    writeIndex = (writeIndex + 1) % windowLength;
                }
                blockCount = 0;
                peak = 0.0f;
            }
            float magnitude = value < 0 ? -float(value) : float(value);
            if (magnitude > peak) peak = magnitude;
            ++blockCount;
        }
    }

    std::recursive_mutex lock;
    std::vector<float> window;
    uint32_t readIndex = kReadLead;
    uint32_t writeIndex = 0;
    uint32_t valuesPerBlock = 0;
    uint32_t blockCount = 0;
    float peak = 0.0f;
    float level = 0.0f;
    float speed = 0.0f;
    bool ready = false;
};

SndFilter* Last(SndFilter* f) {
    while (f && f->next) f = f->next;
    return f;
}

}  // namespace

// The caller owns the one reference and gives it back with SndFilterRelease.
SndFilter* SndFilterCreate(uint32_t type) {
    ASSERTMSG(type == 0, "SndFilter: unknown filter type");
    auto* f = new LevelMeter;
    f->AddRef();
    return f;
}

void SndFilterReset(SndFilter* filter) {
    for (SndFilter* f = filter; f; f = f->next) f->Reset();
}

void SndFilterProcess(SndFilter* filter, const uint8_t* samples, uint32_t bytes) {
    for (SndFilter* f = filter; f; f = f->next) f->Process(samples, bytes);
}

void SndFilterSetStep(SndFilter* filter, uint32_t step) {
    for (SndFilter* f = filter; f; f = f->next) f->readStep = step;
}

void SndFilterAddRef(SndFilter* filter) {
    if (SndFilter* f = Last(filter)) f->AddRef();
}

void SndFilterRelease(SndFilter* filter) {
    if (SndFilter* f = Last(filter)) f->Release();
}
