// The null device: the current device whenever sound is not running.

#include "Engine/sound/SndDevice.h"

namespace {

// Keeps no state: each method does nothing or returns null, false, zero or a fixed name. Callers
// can therefore use the current device without testing for null.
struct NullDevice final : SndDevice {
    void AddRefSound(SndBuffer) override {}
    // Callers must accept a null buffer as the normal result here.
    SndBuffer CreateSound(uint32_t, const SndWaveFormat*, uint32_t, const void*) override {
        return nullptr;
    }
    void Shutdown() override {}
    SndBuffer DuplicateSound(SndBuffer) override { return nullptr; }
    bool HasFatalError() override { return false; }
    uint32_t GetHardwareSoundCount() override { return 0; }
    const char* GetDeviceName() override { return "Unknown Device"; }
    uint32_t GetEaxVersion() override { return 0; }
    uint32_t GetHardware2dChannels() override { return 0; }
    uint32_t GetHardware3dChannels() override { return 0; }
    // The output is not written, so the result must be tested before the position is read.
    bool GetPlayPosition(SndBuffer, uint32_t*) override { return false; }
    uint32_t GetSpeakerMode() override { return 0; }
    const char* GetVendorName() override { return "Unknown Vendor"; }
    bool Init() override { return false; }
    // None of the output pointers or sizes are written; after false they must not be used.
    bool Lock(SndBuffer, uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) override {
        return false;
    }
    void Play(const SndPlayParams*, const SndWaveFormat*, SndBuffer) override {}
    // Code that waits for a sound to end, as the music update does, sees it as finished instead of
    // waiting forever.
    bool IsPlaying(SndBuffer) override { return false; }
    void ReleaseSound(SndBuffer) override {}
    void SetEaxLimit(uint32_t) override {}
    void SetHardwareSoundLimit(uint32_t) override {}
    void SetForceStereo(uint32_t) override {}
    void Set3dParams(float, float, float, float) override {}
    void ClearFatalError() override {}
    void EndLoop(SndBuffer) override {}
    void Update() override {}
    void SetFrequency(SndBuffer, uint32_t) override {}
    void UpdateListener(const Vector3*, const Vector3*) override {}
    void SetEnvironment(const SndEnvironment*) override {}
    void SetPan(SndBuffer, float) override {}
    void SetPosition(SndBuffer, const Vector3*) override {}
    void SetSoundOcclusion(SndBuffer, const SndOcclusion*) override {}
    void SetVolume(SndBuffer, int32_t) override {}
    void Unlock(SndBuffer, void*, uint32_t, void*, uint32_t) override {}
};

}  // namespace

// Built on the first call and shared by all callers until the program ends. Callers must not
// delete it.
SndDevice* SndNullDevice() {
    static NullDevice device;
    return &device;
}
