#pragma once
// The FMOD device: FMOD (the FMOD Ex C interface) resolved by name from a
// library whose name is a setting, with 128 software channels; voices are
// reference-counted records over FMOD channels, and duplicates of a voice
// share one FMOD sound. Every call into FMOD is made under one lock. When
// the library or one of its entries is missing, Init logs "Unable to
// initialize FMod." and fails, and the front end keeps the null device.

#include <cstdint>

struct SndDevice;

// The FMOD calls the device makes (FMOD Ex C entry points; results are
// FMOD_RESULT, 0 = OK). Handles are opaque.
#if defined(_WIN32) && !defined(_WIN64)
#define ZV_FMOD_API __stdcall
#else
#define ZV_FMOD_API
#endif
struct FModVector {
    float x, y, z;
};
struct FModApi {
    int(ZV_FMOD_API* systemCreate)(void** system);
    int(ZV_FMOD_API* systemRelease)(void* system);
    int(ZV_FMOD_API* getNumDrivers)(void* system, int* count);
    int(ZV_FMOD_API* getDriverInfo)(void* system, int id, char* name, int nameLen, void* guid);
    int(ZV_FMOD_API* getDriverCaps)(void* system, int id, uint32_t* caps, int* minFreq,
                                    int* maxFreq, int* speakerMode);
    int(ZV_FMOD_API* setSoftwareChannels)(void* system, int count);
    int(ZV_FMOD_API* setSpeakerMode)(void* system, int mode);
    int(ZV_FMOD_API* setDSPBufferSize)(void* system, uint32_t length, int count);
    int(ZV_FMOD_API* setOutput)(void* system, int output);
    int(ZV_FMOD_API* init)(void* system, int channels, uint32_t flags, void* extra);
    int(ZV_FMOD_API* getHardwareChannels)(void* system, int* num2d, int* num3d, int* total);
    int(ZV_FMOD_API* update)(void* system);
    int(ZV_FMOD_API* set3DSettings)(void* system, float doppler, float distance, float rolloff);
    int(ZV_FMOD_API* set3DListenerAttributes)(void* system, int listener, const FModVector* pos,
                                              const FModVector* vel, const FModVector* forward,
                                              const FModVector* up);
    int(ZV_FMOD_API* createSound)(void* system, const char* data, uint32_t mode, void* exinfo,
                                  void** sound);
    int(ZV_FMOD_API* playSound)(void* system, int channelId, void* sound, int paused,
                                void** channel);
    int(ZV_FMOD_API* soundLock)(void* sound, uint32_t offset, uint32_t length, void** p1, void** p2,
                                uint32_t* len1, uint32_t* len2);
    int(ZV_FMOD_API* soundUnlock)(void* sound, void* p1, void* p2, uint32_t len1, uint32_t len2);
    int(ZV_FMOD_API* soundRelease)(void* sound);
    int(ZV_FMOD_API* channelGetPosition)(void* channel, uint32_t* position, uint32_t unit);
    int(ZV_FMOD_API* channelIsPlaying)(void* channel, int* playing);
    int(ZV_FMOD_API* channelSetLoopCount)(void* channel, int count);
    int(ZV_FMOD_API* channelSetFrequency)(void* channel, float hertz);
    int(ZV_FMOD_API* channelSetPan)(void* channel, float pan);
    int(ZV_FMOD_API* channelSet3DAttributes)(void* channel, const FModVector* pos,
                                             const FModVector* vel);
    int(ZV_FMOD_API* channelSet3DMinMaxDistance)(void* channel, float minimum, float maximum);
    int(ZV_FMOD_API* channelSetVolume)(void* channel, float volume);
    int(ZV_FMOD_API* channelSetPaused)(void* channel, int paused);
    int(ZV_FMOD_API* channelStop)(void* channel);
};

// FMOD values the device passes or reads.
enum : uint32_t {
    FMOD_CAPS_EMULATED = 0x2,
    FMOD_CAPS_EAX2 = 0x100,
    FMOD_CAPS_EAX3 = 0x200,
    FMOD_CAPS_EAX4 = 0x400,
};
enum : int {
    FMOD_SPEAKER_STEREO = 2,
    FMOD_SPEAKER_SURROUND = 4,
    FMOD_SPEAKER_51 = 5,
    FMOD_SPEAKER_71 = 6,
    FMOD_OUTPUT_WINMM = 7,
    FMOD_OUTPUT_ASIO = 10,
};

SndDevice* SndFModDevice();
// The library FMOD is loaded from at the next Init ("fmodex.dll" by default).
void FModDevSetLibraryName(const char* name);
// Test seam: the table used instead of the library (null: load the library).
void FModDevSetApi(const FModApi* api);
// The device report written at the last successful Init of this run.
const char* FModDevReportText();
