/*
 * Simulates playback without making sound: CreateSound adds a reference-counted voice record to a
 * shared list, Play starts it at byte 0, and Update and UpdateListener both move the positions
 * that GetPlayPosition and IsPlaying report. Positions stand still until one of those two is
 * called, so a caller waiting for a sound to end must keep calling. Sample data goes through Lock
 * into one scratch block shared by all voices, so each Lock needs its Unlock before the next Lock.
 */
#include "Engine/sound/MuteDev.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/sound/SndMain.h"

// A mute voice: the device's buffer.
struct SndBufferRec {
    SndWaveFormat format;
    uint32_t flags;
    uint32_t refCount;
    bool playing;
    bool looping;
    uint32_t length;
    uint32_t position;
    uint32_t lastAdvance;  // sound clock of the last advance
};

namespace {

// Voices are created and released on both threads while the game thread
// walks them: every access to the list or a voice's fields holds the lock.
struct MuteState {
    std::mutex lock;
    std::vector<SndBufferRec*> voices;
    std::vector<uint8_t> scratch;
    std::atomic<bool> locked{false};
};

MuteState& State() {
    static MuteState s;
    return s;
}

void AdvanceAll() {
    MuteState& s = State();
    uint32_t now = SndGetTime();
    std::lock_guard<std::mutex> guard(s.lock);
    for (SndBufferRec* v : s.voices) {
        uint32_t elapsed = now - v->lastAdvance;
        // The clock is read before the lock is taken, so another thread may have stamped a voice
        // later than now. With now 1000 and lastAdvance 1002 the difference wraps to 0xFFFFFFFE,
        // which is -2 as a signed number and counts as 0.
        if (static_cast<int32_t>(elapsed) < 0) elapsed = 0;
        v->lastAdvance = now;
        // An empty voice must stop here: the modulo below would divide by zero and length - 1
        // would wrap.
        if (!v->playing || v->length == 0) continue;
        // 64 bits, because 176400 bytes per second times 30000 ms no longer fits in 32. A 20 ms
        // step at that rate adds 3528 bytes.
        uint64_t pos = v->position + uint64_t(v->format.avgBytesPerSec) * elapsed / 1000;
        if (pos >= v->length) {
            if (v->looping) {
                // Modulo rather than one subtraction, since a late update can cover several
                // rounds: 2300 in a buffer of 1000 bytes lands on 300.
                pos %= v->length;
            } else {
                v->playing = false;
                // A finished one-shot rests on its last byte, so its position stays below length.
                pos = v->length - 1;
            }
        }
        v->position = static_cast<uint32_t>(pos);
    }
}

struct MuteDevice final : SndDevice {
    void AddRefSound(SndBuffer sound) override {
        if (!sound) return;
        std::lock_guard<std::mutex> guard(State().lock);
        ++sound->refCount;
    }
    SndBuffer CreateSound(uint32_t flags, const SndWaveFormat* format, uint32_t bytes,
                          const void*) override {
        ASSERT(format);
        auto* v = new SndBufferRec{};
        v->format = *format;
        v->flags = flags;
        v->refCount = 1;
        v->looping = SndDeviceFlagsLoop(flags);
        v->length = bytes;
        v->lastAdvance = SndGetTime();
        std::lock_guard<std::mutex> guard(State().lock);
        State().voices.push_back(v);
        return v;
    }
    void Shutdown() override {
        State().scratch.clear();
        State().scratch.shrink_to_fit();
    }
    // A duplicate is the same record with one more reference, so Play or EndLoop through either
    // pointer acts on both, and each needs its own ReleaseSound. Null gives null.
    SndBuffer DuplicateSound(SndBuffer sound) override {
        AddRefSound(sound);
        return sound;
    }
    bool HasFatalError() override { return false; }
    uint32_t GetHardwareSoundCount() override { return 0; }
    const char* GetDeviceName() override { return "Unknown Device"; }
    uint32_t GetEaxVersion() override { return 0; }
    uint32_t GetHardware2dChannels() override { return 0; }
    uint32_t GetHardware3dChannels() override { return 0; }
    bool GetPlayPosition(SndBuffer sound, uint32_t* bytes) override {
        std::lock_guard<std::mutex> guard(State().lock);
        *bytes = sound ? sound->position : 0;
        return true;
    }
    uint32_t GetSpeakerMode() override { return 0; }
    const char* GetVendorName() override { return "Unknown Vendor"; }
    bool Init() override {
        // 25 seconds of 44100 Hz 16-bit stereo.
        State().scratch.reserve(4410000);
        return true;
    }
    bool Lock(SndBuffer, uint32_t, uint32_t bytes, void** part1, uint32_t* size1, void** part2,
              uint32_t* size2) override {
        MuteState& s = State();
        ASSERTMSG(!s.locked.exchange(true), "MuteDev: second Lock before Unlock");
        // The spare 4096 bytes let a slightly larger request later reuse the block. The whole
        // range is returned as part1, so it is never split in two.
        if (s.scratch.capacity() < bytes) s.scratch.reserve(size_t(bytes) + 4096);
        if (s.scratch.size() < bytes) s.scratch.resize(bytes);
        *part1 = s.scratch.data();
        *size1 = bytes;
        if (part2) *part2 = nullptr;
        if (size2) *size2 = 0;
        return true;
    }
    void Play(const SndPlayParams*, const SndWaveFormat*, SndBuffer sound) override {
        if (!sound) return;
        std::lock_guard<std::mutex> guard(State().lock);
        sound->position = 0;
        sound->playing = true;
        // Without a fresh stamp the next advance would also count time from before the sound
        // began.
        sound->lastAdvance = SndGetTime();
    }
    bool IsPlaying(SndBuffer sound) override {
        if (!sound) return false;
        std::lock_guard<std::mutex> guard(State().lock);
        return sound->playing;
    }
    void ReleaseSound(SndBuffer sound) override {
        if (!sound) return;
        MuteState& s = State();
        std::unique_lock<std::mutex> guard(s.lock);
        ASSERTMSG(sound->refCount > 0, "MuteDev: release of a dead voice");
        if (--sound->refCount != 0) return;
        for (size_t i = 0; i < s.voices.size(); ++i) {
            if (s.voices[i] == sound) {
                s.voices.erase(s.voices.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        }
        // Once out of the list the record can't be reached by AdvanceAll, so the delete needs no
        // lock.
        guard.unlock();
        delete sound;
    }
    void SetEaxLimit(uint32_t) override {}
    void SetHardwareSoundLimit(uint32_t) override {}
    void SetForceStereo(uint32_t) override {}
    void Set3dParams(float, float, float, float) override {}
    void ClearFatalError() override {}
    void EndLoop(SndBuffer sound) override {
        if (!sound) return;
        std::lock_guard<std::mutex> guard(State().lock);
        sound->looping = false;
    }
    void Update() override { AdvanceAll(); }
    void SetFrequency(SndBuffer, uint32_t) override {}
    void UpdateListener(const Vector3*, const Vector3*) override { AdvanceAll(); }
    void SetEnvironment(const SndEnvironment*) override {}
    void SetPan(SndBuffer, float) override {}
    void SetPosition(SndBuffer, const Vector3*) override {}
    void SetSoundOcclusion(SndBuffer, const SndOcclusion*) override {}
    void SetVolume(SndBuffer, int32_t) override {}
    void Unlock(SndBuffer, void*, uint32_t, void*, uint32_t) override {
        ASSERTMSG(State().locked.exchange(false), "MuteDev: Unlock without Lock");
    }
};

}  // namespace

SndDevice* SndMuteDevice() {
    static MuteDevice device;
    return &device;
}

// Counts records, not references: a voice duplicated twice counts once.
uint32_t MuteDevVoiceCount() {
    std::lock_guard<std::mutex> guard(State().lock);
    return static_cast<uint32_t>(State().voices.size());
}

uint32_t MuteDevScratchCapacity() { return static_cast<uint32_t>(State().scratch.capacity()); }
