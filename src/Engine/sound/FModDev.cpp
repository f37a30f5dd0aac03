/*
 * Plays sounds through FMOD for the sound front end. Init resolves the entry points, then creates
 * and configures one FMOD system that lasts until Shutdown. CreateSound makes a sound with its
 * first voice, DuplicateSound adds voices to that sound, and Play gives a voice its channel; until
 * then the per-channel setters do nothing. ReleaseSound undoes this through two reference counts,
 * one on the voice and one on the sound. Settings such as the EAX limit and forced stereo sit in
 * the single device object and are read during Init.
 */
#include "Engine/sound/FModDev.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/sound/DsDev.h"
#include "Engine/sound/SndDevice.h"
#include "Engine/sound/SndMain.h"
#include "client/core/EdError.h"
#include "platform/CritSect.h"
#include "platform/OsDll.h"

namespace {

constexpr uint32_t kZeroBytes = 1411200;  // 8 s of 44100 Hz 16-bit stereo
// Keys for SndGetParam, looked up only while InitInner runs, so a change takes effect at the next
// Init.
constexpr uint32_t kParamNoSpeakerMode = 0xb2330d05;
constexpr uint32_t kParamFastBuf = 0x636fff0f;
constexpr uint32_t kParamWinMM = 0x30311cd0;
constexpr uint32_t kParamAsio = 0x30027bea;
constexpr uint32_t kDspLength = 1024;
constexpr uint32_t kTimeUnitPcmBytes = 4;

// FMOD_CREATESOUNDEXINFO's leading fields (the rest stays zero).
struct CreateInfo {
    int cbsize;
    uint32_t length;
    uint32_t fileoffset;
    int numchannels;
    int defaultfrequency;
    int format;
    uint8_t rest[108 - 24];
};
static_assert(sizeof(CreateInfo) == 108, "FMOD extended sound information");
constexpr int kFormatPcm16 = 2;

// Owns one FMOD sound. refs counts the voices that share it, starting at 1 for the voice
// CreateSound makes.
struct Holder {
    std::atomic<uint32_t> refs{1};
    void* sound = nullptr;
};
// What an SndBuffer handle points to. refs counts the users of this voice, apart from the holder's
// count of voices; channel stays null until a Play succeeds.
struct Voice {
    std::atomic<uint32_t> refs{1};
    Holder* holder = nullptr;
    void* channel = nullptr;
};

Voice* V(SndBuffer b) {
    ASSERTMSG(b, "FModDev: operation on no voice");
    return reinterpret_cast<Voice*>(b);
}

// LoadApi fills FModApi by index, so the names must stand in the same order as the struct's
// members. The assertion below compares only the counts: two swapped names would still build and
// call the wrong function.
const char* const kNames[] = {
    "FMOD_System_Create",
    "FMOD_System_Release",
    "FMOD_System_GetNumDrivers",
    "FMOD_System_GetDriverInfo",
    "FMOD_System_GetDriverCaps",
    "FMOD_System_SetSoftwareChannels",
    "FMOD_System_SetSpeakerMode",
    "FMOD_System_SetDSPBufferSize",
    "FMOD_System_SetOutput",
    "FMOD_System_Init",
    "FMOD_System_GetHardwareChannels",
    "FMOD_System_Update",
    "FMOD_System_Set3DSettings",
    "FMOD_System_Set3DListenerAttributes",
    "FMOD_System_CreateSound",
    "FMOD_System_PlaySound",
    "FMOD_Sound_Lock",
    "FMOD_Sound_Unlock",
    "FMOD_Sound_Release",
    "FMOD_Channel_GetPosition",
    "FMOD_Channel_IsPlaying",
    "FMOD_Channel_SetLoopCount",
    "FMOD_Channel_SetFrequency",
    "FMOD_Channel_SetPan",
    "FMOD_Channel_Set3DAttributes",
    "FMOD_Channel_Set3DMinMaxDistance",
    "FMOD_Channel_SetVolume",
    "FMOD_Channel_SetPaused",
    "FMOD_Channel_Stop",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == sizeof(FModApi) / sizeof(void*),
              "one name per entry of the table");

class FModDevice final : public SndDevice {
public:
    CCritSect lock;
    FModApi api{};
    const FModApi* override = nullptr;
    std::string libraryName = "fmodex.dll";
    HOsDll lib = nullptr;
    void* system = nullptr;
    int drivers = 0;
    int hw2d = 0, hw3d = 0;
    uint32_t eaxDriver = 0, eaxInUse = 0, eaxLimit = 3;
    uint32_t speakerMode = 0;
    uint32_t forceStereo = 0;
    bool reported = false;
    std::string report;
    float rolloff = 1.0f, minScale = 0.15f, maxScale = 15.0f, defaultDistance = 600.0f;
    std::vector<uint8_t> zeros;

    const FModApi& A() const { return api; }

    // Fills api from the override table or from the library. On a missing entry it returns with
    // lib still loaded, and Init's Drop then frees it.
    bool LoadApi() {
        if (override) {
            api = *override;
            return true;
        }
        lib = OsDllLoad(libraryName.c_str());
        if (!lib) return false;
        // Treats the table as a plain array of pointers, which holds only while every FModApi
        // member is a function pointer.
        void** slots = reinterpret_cast<void**>(&api);
        for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
            slots[i] = OsDllSymbol(lib, kNames[i]);
            if (!slots[i]) return false;
        }
        return true;
    }

    // Derives the EAX level by finding the real driver behind "Primary Sound Driver": the first
    // other driver with the same caps, frequency range and speaker mode. The primary entry has to
    // be enumerated first, as its values are what later drivers are compared with. No match leaves
    // both levels at 0.
    void ChooseEax() {
        eaxDriver = eaxInUse = 0;
        int n = 0;
        if (A().getNumDrivers(system, &n) != 0) n = 0;
        drivers = n;
        uint32_t refCaps = 0;
        int refMin = 0, refMax = 0, refMode = FMOD_SPEAKER_STEREO;
        for (int i = 0; i < n; ++i) {
            char name[129] = {};
            A().getDriverInfo(system, i, name, 128, nullptr);
            uint32_t caps = 0;
            int mn = 0, mx = 0, mode = 0;
            A().getDriverCaps(system, i, &caps, &mn, &mx, &mode);
            if (std::strcmp(name, "Primary Sound Driver") == 0) {
                refCaps = caps;
                refMin = mn;
                refMax = mx;
                refMode = mode;
                continue;
            }
            if (caps == refCaps && mn == refMin && mx == refMax && mode == refMode) {
                eaxDriver = (caps & FMOD_CAPS_EAX4)   ? 4
                            : (caps & FMOD_CAPS_EAX3) ? 3
                            : (caps & FMOD_CAPS_EAX2) ? 2
                                                      : 0;
                // With EAX4 caps and the default limit of 3, eaxDriver is 4 for the report and
                // eaxInUse is 3.
                eaxInUse = eaxDriver < eaxLimit ? eaxDriver : eaxLimit;
                return;
            }
        }
    }

    // Does the work of Init and may return false half way, leaving system and lib set; Init cleans
    // up after it. The software channel count, speaker mode, buffer size and output must all be
    // set before FMOD's init call.
    bool InitInner() {
        if (!SndGetWindow()) return false;
        if (!LoadApi()) return false;
        CCritSectLock guard(lock);
        if (A().systemCreate(&system) != 0 || !system) {
            system = nullptr;
            return false;
        }
        ChooseEax();
        if (A().setSoftwareChannels(system, 128) != 0) return false;
        uint32_t caps = 0;
        int mn = 0, mx = 0, panelMode = 0;
        if (A().getDriverCaps(system, 0, &caps, &mn, &mx, &panelMode) != 0) return false;
        // Records the speaker mode the driver reports, not the one set on FMOD below; stereo and
        // other unlisted modes become 0.
        speakerMode = panelMode == FMOD_SPEAKER_SURROUND ? 2
                      : panelMode == FMOD_SPEAKER_51     ? 3
                      : panelMode == FMOD_SPEAKER_71     ? 4
                                                         : 0;
        if (forceStereo)
            A().setSpeakerMode(system, FMOD_SPEAKER_STEREO);
        else if (!SndGetParam(kParamNoSpeakerMode))
            A().setSpeakerMode(system, panelMode);
        int buffers;
        // An emulated driver gets 10 buffers whatever the parameters say, 10 * 1024 = 10240
        // samples of buffering. Otherwise channel level 0 or 1 gives 8, 2 gives 6 and higher
        // levels 4: fewer buffers mean less delay but less margin against dropouts.
        if (caps & FMOD_CAPS_EMULATED)
            buffers = 10;
        else if (SndGetParam(kParamFastBuf))
            buffers = 4;
        else
            buffers = SndGetChannelLevel() <= 1 ? 8 : (SndGetChannelLevel() == 2 ? 6 : 4);
        A().setDSPBufferSize(system, kDspLength, buffers);
        // WinMM output replaces the buffer count chosen above with 10, and wins when the ASIO
        // parameter is set too.
        if (SndGetParam(kParamWinMM)) {
            A().setOutput(system, FMOD_OUTPUT_WINMM);
            A().setDSPBufferSize(system, kDspLength, 10);
        } else if (SndGetParam(kParamAsio)) {
            A().setOutput(system, FMOD_OUTPUT_ASIO);
        }
        // If the chosen speaker mode cannot be opened, stereo is tried once before giving up.
        if (A().init(system, 128, 0, nullptr) != 0) {
            A().setSpeakerMode(system, FMOD_SPEAKER_STEREO);
            if (A().init(system, 128, 0, nullptr) != 0) return false;
        }
        int total = 0;
        if (A().getHardwareChannels(system, &hw2d, &hw3d, &total) != 0) return false;
        // The report is built and registered once; a later Init keeps the first text.
        if (!reported) {
            report =
                SndDeviceReportLines(uint32_t(hw3d), uint32_t(hw2d), eaxDriver, uint32_t(drivers));
            EdAddReportInfo("DirectSound Device Info", report.c_str());
            reported = true;
        }
        return true;
    }

    // The caller holds the lock. The system goes before the library, because systemRelease is code
    // inside that library. Null checks make a repeated call harmless, and with an override table
    // there is no library to free.
    void Drop() {
        if (system) A().systemRelease(system);
        system = nullptr;
        if (lib) OsDllFree(lib);
        lib = nullptr;
    }

    bool Init() override {
        if (InitInner()) return true;
        {
            CCritSectLock guard(lock);
            Drop();
        }
        LogPrintfA(kLogError, "Unable to initialize FMod.");
        return false;
    }

    void Shutdown() override {
        CCritSectLock guard(lock);
        Drop();
    }

    void AddRefSound(SndBuffer b) override { ++V(b)->refs; }

    // Returns a voice with one reference and no channel, or null when FMOD refuses the data. The
    // input is raw 16-bit PCM, so only channels and rate are taken from format.
    SndBuffer CreateSound(uint32_t flags, const SndWaveFormat* format, uint32_t bytes,
                          const void* data) override {
        ASSERTMSG(system, "FModDev: no FMOD system");
        // Flag 0x400 must select the 3D mode here because Play sets distances and a position for
        // the same flag.
        uint32_t mode = (flags & 0x400) ? 0x81850u : 0x1848u;
        mode |= (flags & (0x10 | 0x4000 | 0x40000000u)) ? 2u : 1u;
        CreateInfo info{};
        info.cbsize = 108;
        info.length = bytes;
        info.numchannels = format->channels;
        info.defaultfrequency = int(format->samplesPerSec);
        info.format = kFormatPcm16;
        const char* from = static_cast<const char*>(data);
        // Null data asks for silence of the given length, which can be filled later through Lock
        // and Unlock.
        if (!data) {
            ASSERTMSG(bytes <= kZeroBytes, "FModDev: empty sound above 8 seconds");
            zeros.assign(bytes, 0);
            from = reinterpret_cast<const char*>(zeros.data());
        }
        void* sound = nullptr;
        {
            CCritSectLock guard(lock);
            if (A().createSound(system, from, mode, &info, &sound) != 0 || !sound) return nullptr;
        }
        auto* h = new Holder;
        h->sound = sound;
        auto* v = new Voice;
        v->holder = h;
        return reinterpret_cast<SndBuffer>(v);
    }

    // Shares the source's sound but not its channel, so the new voice is silent until its own
    // Play.
    SndBuffer DuplicateSound(SndBuffer s) override {
        Voice* src = V(s);
        ++src->holder->refs;
        auto* v = new Voice;
        v->holder = src->holder;
        return reinterpret_cast<SndBuffer>(v);
    }

    bool HasFatalError() override { return false; }
    void ClearFatalError() override {}
    uint32_t GetHardwareSoundCount() override { return 0; }
    const char* GetDeviceName() override { return "Unknown Device"; }
    const char* GetVendorName() override { return "Unknown Vendor"; }
    uint32_t GetEaxVersion() override { return eaxInUse; }
    uint32_t GetHardware2dChannels() override { return uint32_t(hw2d); }
    uint32_t GetHardware3dChannels() override { return uint32_t(hw3d); }
    uint32_t GetSpeakerMode() override { return speakerMode; }

    bool GetPlayPosition(SndBuffer s, uint32_t* bytes) override {
        Voice* v = V(s);
        if (!v->channel) return false;
        CCritSectLock guard(lock);
        return A().channelGetPosition(v->channel, bytes, kTimeUnitPcmBytes) == 0;
    }

    bool Lock(SndBuffer s, uint32_t offset, uint32_t bytes, void** p1, uint32_t* s1, void** p2,
              uint32_t* s2) override {
        Voice* v = V(s);
        void* q2 = nullptr;
        uint32_t n2 = 0;
        CCritSectLock guard(lock);
        // FMOD takes both pointers first and then both lengths, unlike this interface. The second
        // part is received in locals since p2 and s2 may be null; p1 and s1 are passed straight
        // on.
        bool ok = A().soundLock(v->holder->sound, offset, bytes, p1, &q2, s1, &n2) == 0;
        if (p2) *p2 = q2;
        if (s2) *s2 = n2;
        return ok;
    }

    void Unlock(SndBuffer s, void* p1, uint32_t s1, void* p2, uint32_t s2) override {
        CCritSectLock guard(lock);
        A().soundUnlock(V(s)->holder->sound, p1, p2, s1, s2);
    }

    // Starts the voice on a channel FMOD picks (-1). It starts paused so that volume, loop, pan,
    // pitch and position are in place before anything is heard. If playSound fails, the voice
    // keeps its earlier channel value.
    void Play(const SndPlayParams* p, const SndWaveFormat* format, SndBuffer s) override {
        Voice* v = V(s);
        ASSERTMSG(system, "FModDev: no FMOD system");
        {
            CCritSectLock guard(lock);
            void* ch = nullptr;
            if (A().playSound(system, -1, v->holder->sound, 1, &ch) != 0 || !ch) return;
            v->channel = ch;
        }
        // The first guard has ended by now because SetVolume takes the lock itself; it also needs
        // v->channel already set.
        SetVolume(s, p->finalVolume);
        CCritSectLock guard(lock);
        if (p->flags & (0x10 | 0x40000000u)) A().channelSetLoopCount(v->channel, -1);
        if (p->flags & 0x100) A().channelSetPan(v->channel, p->pan);
        // Pitch scales the format's rate: 44100 Hz at pitch 0.5 plays at 22050 Hz.
        if (p->flags & 0x200)
            A().channelSetFrequency(v->channel, float(format->samplesPerSec) * p->pitch);
        if (p->flags & 0x400) {
            // With the default settings and no distance flag, 600 gives a minimum of 90 and a
            // maximum of 9000.
            float scale = (p->flags & 0x1000) ? p->distance : defaultDistance;
            A().channelSet3DMinMaxDistance(v->channel, minScale * scale, maxScale * scale);
            FModVector pos{p->position.x, p->position.y, p->position.z}, vel{0, 0, 0};
            A().channelSet3DAttributes(v->channel, &pos, &vel);
        }
        A().channelSetPaused(v->channel, 0);
    }

    bool IsPlaying(SndBuffer s) override {
        Voice* v = V(s);
        if (!v->channel) return false;
        int playing = 0;
        CCritSectLock guard(lock);
        // A failed query, as for a channel handle that is no longer valid, counts as not playing.
        return A().channelIsPlaying(v->channel, &playing) == 0 && playing;
    }

    // Drops one reference. With a voice and one duplicate, the holder stands at 2: the first voice
    // to go leaves the sound alive, the second releases it.
    void ReleaseSound(SndBuffer s) override {
        Voice* v = V(s);
        if (--v->refs != 0) return;
        Holder* h = v->holder;
        if (--h->refs == 0) {
            CCritSectLock guard(lock);
            A().soundRelease(h->sound);
            delete h;
        }
        if (v->channel) {
            CCritSectLock guard(lock);
            A().channelStop(v->channel);
        }
        delete v;
    }

    // Read by ChooseEax, so a new limit counts from the next Init.
    void SetEaxLimit(uint32_t v) override { eaxLimit = v; }
    void SetHardwareSoundLimit(uint32_t) override {}
    void SetForceStereo(uint32_t f) override { forceStereo = f; }
    // Distances stored here apply from the next Play; channels already playing keep theirs.
    void Set3dParams(float r, float mn, float mx, float dd) override {
        rolloff = r;
        minScale = mn;
        maxScale = mx;
        defaultDistance = dd;
        if (!system) return;
        CCritSectLock guard(lock);
        A().set3DSettings(system, 1.0f, 0.0254f, r);
    }
    void EndLoop(SndBuffer s) override {
        Voice* v = V(s);
        if (!v->channel) return;
        CCritSectLock guard(lock);
        // Count 0 lets the current pass run to its end instead of cutting the sound off.
        A().channelSetLoopCount(v->channel, 0);
    }
    void Update() override {
        ASSERTMSG(system, "FModDev: no FMOD system");
        CCritSectLock guard(lock);
        A().update(system);
    }
    void SetFrequency(SndBuffer s, uint32_t hz) override {
        Voice* v = V(s);
        if (!v->channel) return;
        CCritSectLock guard(lock);
        A().channelSetFrequency(v->channel, float(hz));
    }
    void UpdateListener(const Vector3* p, const Vector3* d) override {
        ASSERTMSG(system, "FModDev: no FMOD system");
        // Velocities are zero here and for the sounds, so no Doppler shift arises. The up vector
        // is fixed and does not follow d.
        FModVector pos{p->x, p->y, p->z}, vel{0, 0, 0}, fwd{d->x, d->y, d->z}, up{0, 0, -1};
        CCritSectLock guard(lock);
        A().set3DListenerAttributes(system, 0, &pos, &vel, &fwd, &up);
    }
    void SetEnvironment(const SndEnvironment*) override {}
    void SetSoundOcclusion(SndBuffer, const SndOcclusion*) override {}
    void SetPan(SndBuffer s, float pan) override {
        Voice* v = V(s);
        if (!v->channel) return;
        CCritSectLock guard(lock);
        A().channelSetPan(v->channel, pan);
    }
    void SetPosition(SndBuffer s, const Vector3* p) override {
        Voice* v = V(s);
        if (!v->channel) return;
        FModVector pos{p->x, p->y, p->z}, vel{0, 0, 0};
        CCritSectLock guard(lock);
        A().channelSet3DAttributes(v->channel, &pos, &vel);
    }
    // Takes hundredths of a decibel, 0 being full volume, and passes FMOD a linear amplitude:
    // -2000 gives 10^-1 = 0.1, and the floor of -10000 gives 0.00001.
    void SetVolume(SndBuffer s, int32_t mb) override {
        Voice* v = V(s);
        ASSERTMSG(mb <= 0, "FModDev: volume above 0");
        if (mb < -10000) mb = -10000;
        if (!v->channel) return;
        float amp = float(std::pow(10.0, mb / 2000.0));
        CCritSectLock guard(lock);
        A().channelSetVolume(v->channel, amp);
    }
};

// Built on first use and shared by the functions below, so the library name or table can be set
// before Init.
FModDevice& Device() {
    static FModDevice d;
    return d;
}

}  // namespace

SndDevice* SndFModDevice() { return &Device(); }
void FModDevSetLibraryName(const char* name) { Device().libraryName = name ? name : "fmodex.dll"; }
// Keeps only the pointer; the table must stay valid until LoadApi copies it.
void FModDevSetApi(const FModApi* api) { Device().override = api; }
const char* FModDevReportText() { return Device().report.c_str(); }
