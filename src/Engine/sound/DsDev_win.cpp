// The sound headers come first: the multimedia header defines SND_* macros
// of its own (PlaySound flags) that would clash with the play flags.
#include "Engine/sound/SndDevice.h"
#include "Engine/sound/SndMain.h"

// initguid before the DirectSound header: the interface ids are defined here.
#include <initguid.h>

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/sound/DsDev.h"
#include "client/core/EdError.h"
#include "platform/OsDll.h"

namespace {

// EAX property sets (from the EAX 2.0-5.0 SDK headers).
const GUID kEax20Listener = {
    0x0306a6a8, 0xb224, 0x11d2, {0x99, 0xe5, 0x00, 0x00, 0xe8, 0xd8, 0xc7, 0x22}};
const GUID kEax20Buffer = {
    0x0306a6a7, 0xb224, 0x11d2, {0x99, 0xe5, 0x00, 0x00, 0xe8, 0xd8, 0xc7, 0x22}};
const GUID kEax30Listener = {
    0xa8fa6882, 0xb476, 0x11d3, {0xbd, 0xb9, 0x00, 0xc0, 0xf0, 0x2d, 0xdf, 0x87}};
const GUID kEax30Buffer = {
    0xa8fa6881, 0xb476, 0x11d3, {0xbd, 0xb9, 0x00, 0xc0, 0xf0, 0x2d, 0xdf, 0x87}};
// The order matters: AllSupported asks entries 1 to 4 for the effect-slot property and entries 0
// and 5 for the plain one.
const GUID kEax40Sets[6] = {
    {0x1d4870ad, 0x0def, 0x43c0, {0xa4, 0x0c, 0x52, 0x36, 0x24, 0xb2, 0x6e, 0xb1}},  // context
    {0xc4d79f1e, 0xf1ac, 0x436b, {0xa8, 0x1d, 0xa7, 0x38, 0xe7, 0x04, 0x54, 0x69}},  // slot 0
    {0x08c00e96, 0x74be, 0x4491, {0x93, 0xaa, 0xe8, 0xad, 0x35, 0xa4, 0x91, 0x17}},  // slot 1
    {0x1d433b88, 0xf0f6, 0x4637, {0x91, 0x9f, 0x60, 0xe7, 0xe0, 0x6b, 0x5e, 0xdd}},  // slot 2
    {0xefff08ea, 0xc7d8, 0x44ab, {0x93, 0xad, 0x6d, 0xbd, 0x5f, 0x91, 0x00, 0x64}},  // slot 3
    {0x1b86b823, 0x22df, 0x4eae, {0x8b, 0x3c, 0x12, 0x78, 0xce, 0x54, 0x42, 0x27}},  // source
};
const GUID kEax50Sets[6] = {
    {0x57e13437, 0xb932, 0x4ab2, {0xb8, 0xbd, 0x52, 0x66, 0xc1, 0xa8, 0x87, 0xee}},  // context
    {0x91f9590f, 0xc388, 0x407a, {0x84, 0xb0, 0x1b, 0xae, 0x0e, 0xf7, 0x1a, 0xbc}},  // slot 0
    {0x8f5f7aca, 0x9608, 0x4965, {0x81, 0x37, 0x82, 0x13, 0xc7, 0xb9, 0xd9, 0xde}},  // slot 1
    {0x3c0f5252, 0x9834, 0x46f0, {0xa1, 0xd8, 0x5b, 0x95, 0xc4, 0xa0, 0x0a, 0x30}},  // slot 2
    {0xe2eb0eaa, 0xe806, 0x45e7, {0x9f, 0x86, 0x06, 0xc1, 0x57, 0x1a, 0x6f, 0xa3}},  // slot 3
    {0x5edf82f0, 0x24a7, 0x4f38, {0x8e, 0x64, 0x2f, 0x09, 0xca, 0x05, 0xde, 0xe1}},  // source
};
// The all-parameters property of each set: 0 for the EAX 2.0 sets, 1 for the
// others (EAX 3.0 listener/buffer, EAX 4.0/5.0 context, slot and source).
constexpr ULONG kEax2All = 1;
constexpr ULONG kEax3All = 1;
constexpr ULONG kEax45All = 1;
constexpr ULONG kEaxSlotAll = 0x10001;  // effect-slot properties start at 0x10000
// The algorithm id that asks for the driver's own 3D placement.
const GUID kHardware3dAlg = {0, 0, 0, {0, 0, 0, 0, 0, 0xC0, 0, 0}};

// The value of DSERR_NODRIVER. Creating, duplicating, playing and status queries turn it into the
// fatal flag that HasFatalError reports.
constexpr HRESULT kNoDriver = HRESULT(0x88780078);
// The value of DSERR_BUFFERLOST, which makes Lock restore the buffer and try once more.
constexpr HRESULT kBufferLost = HRESULT(0x88780096);
// Bounds both the probe loop and its stack array, so a device with more voices than this is
// reported as having 256.
constexpr uint32_t kMaxProbe = 256;

using CreateProc = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);
using EnumerateProc = HRESULT(WINAPI*)(LPDSENUMCALLBACKA, LPVOID);
using GetDeviceIdProc = HRESULT(WINAPI*)(LPCGUID, LPGUID);

#pragma pack(push, 4)
// Sent to the driver as raw bytes, so field order and packing are the interface. SetEnvironment
// fills it by position: moving a field here silently shifts its values there.
struct Eax2Listener {
    LONG room, roomHF;
    float roomRolloffFactor, decayTime, decayHFRatio;
    LONG reflections;
    float reflectionsDelay;
    LONG reverb;
    float reverbDelay;
    DWORD environment;
    float environmentSize, environmentDiffusion, airAbsorptionHF;
    DWORD flags;
};
// Carries low-frequency, panning, echo and modulation fields that the EAX 2.0 record has no room
// for. SetEnvironment fills it by name.
struct Eax3Listener {
    ULONG environment;
    float environmentSize, environmentDiffusion;
    LONG room, roomHF, roomLF;
    float decayTime, decayHFRatio, decayLFRatio;
    LONG reflections;
    float reflectionsDelay, reflectionsPan[3];
    LONG reverb;
    float reverbDelay, reverbPan[3], echoTime, echoDepth, modulationTime, modulationDepth,
        airAbsorptionHF, hfReference, lfReference, roomRolloffFactor;
    ULONG flags;
};
// Filled by position in SetSoundOcclusion, so the fields and that initializer must change
// together.
struct Eax2Source {
    LONG direct, directHF, room, roomHF;
    float roomRolloffFactor;
    LONG obstruction;
    float obstructionLFRatio;
    LONG occlusion;
    float occlusionLFRatio, occlusionRoomRatio;
    LONG outsideVolumeHF;
    float airAbsorptionFactor;
    DWORD flags;
};
// Also filled by position in SetSoundOcclusion; several neighbours share a type, so a swapped pair
// would still compile.
struct Eax3Source {
    LONG direct, directHF, room, roomHF, obstruction;
    float obstructionLFRatio;
    LONG occlusion;
    float occlusionLFRatio, occlusionRoomRatio, occlusionDirectRatio;
    LONG exclusion;
    float exclusionLFRatio;
    LONG outsideVolumeHF;
    float dopplerFactor, rolloffFactor, roomRolloffFactor, airAbsorptionFactor;
    ULONG flags;
};
#pragma pack(pop)
// The fields are four bytes each: 14 make 56, 28 make 112, 13 make 52 and 18 make 72. The Set
// calls pass sizeof of these records, so a changed size would reach the driver.
static_assert(sizeof(Eax2Listener) == 56, "EAX 2.0 listener record");
static_assert(sizeof(Eax3Listener) == 112, "EAX 3.0 listener record");
static_assert(sizeof(Eax2Source) == 52, "EAX 2.0 source record");
static_assert(sizeof(Eax3Source) == 72, "EAX 3.0 source record");

// While this is set, InitInner does not load the library. The lib member then stays null and
// WriteReport returns without a report.
void* g_createOverride = nullptr;

// A sound handle is the interface pointer itself, so this cast takes no reference and the caller's
// reference must keep the buffer alive.
IDirectSoundBuffer8* Buf(SndBuffer b) {
    ASSERTMSG(b, "DsDev: operation on no buffer");
    return reinterpret_cast<IDirectSoundBuffer8*>(b);
}
SndBuffer Snd(IDirectSoundBuffer8* b) { return reinterpret_cast<SndBuffer>(b); }

// Holds the whole device from Init to Shutdown. Sound flags select controls both at creation and
// at play: 0x100 is pan, 0x200 frequency, 0x400 3D, and 0x40000000 makes a sound a candidate for a
// hardware voice. A null listener turns the 3D paths off, and a zero eaxInUse turns the EAX paths
// off.
class DsDevice final : public SndDevice {
public:
    HOsDll lib = nullptr;
    IDirectSound8* ds = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound3DListener* listener = nullptr;
    IDirectSoundBuffer* probe = nullptr;
    IKsPropertySet* props = nullptr;
    // With 32-bit pointers, 36 bytes cover the description including its trailing 16-byte 3D
    // algorithm GUID, and 20 bytes end just before that GUID.
    DWORD descSize = 36;
    // Hardware buffers counted by CreateSound and DuplicateSound and given back in ReleaseSound.
    // DuplicateSound compares it with hwLimit before asking for another voice.
    std::atomic<uint32_t> hwCount{0};
    uint32_t hwLimit = 256;
    uint32_t channels3d = 0, channels2d = 0;
    // Stays set until ClearFatalError; Init and Shutdown leave it as it is. While it is set, Play
    // skips the 3D setup.
    std::atomic<bool> fatal{false};
    // Counts exceptions over the life of the object, not in a row: a successful commit does not
    // set it back.
    uint32_t commitFaults = 0;
    uint32_t eaxDetected = 0, eaxLimit = 5, eaxInUse = 0;
    uint32_t speakerMode = 0;
    uint32_t forceStereo = 0;
    char deviceName[48] = "Unknown Device";
    char vendorName[48] = "Unknown Vendor";
    uint32_t deviceCount = 0;
    // Keeps a later Init from adding the crash-report section a second time.
    bool reported = false;
    std::string report;
    float rolloff = 1.0f, minScale = 0.15f, maxScale = 15.0f, defaultDistance = 600.0f;

    // Nulls the pointers and releases nothing. Shutdown releases the objects first; Init calls
    // this directly after an exception.
    void Forget() {
        lib = nullptr;
        ds = nullptr;
        primary = nullptr;
        listener = nullptr;
        probe = nullptr;
        props = nullptr;
    }

    // Overwrites dwSize with the size CreatePrimary settled on, so callers leave that field zero
    // and must run after the primary buffer exists.
    HRESULT CreateBuffer(DSBUFFERDESC* d, IDirectSoundBuffer** out) {
        d->dwSize = descSize;
        return ds->CreateSoundBuffer(d, out, nullptr);
    }
    // Creates with the current description size; a primary buffer that only
    // takes the older 20-byte layout switches every later description to it.
    HRESULT CreatePrimary(DWORD flags) {
        DSBUFFERDESC d{};
        d.dwFlags = flags;
        // Each call starts again from the long layout, so the second attempt without 3D control is
        // not tied to the size that failed before.
        d.dwSize = 36;
        HRESULT hr = ds->CreateSoundBuffer(&d, &primary, nullptr);
        if (SUCCEEDED(hr)) return hr;
        primary = nullptr;
        d.dwSize = 20;
        hr = ds->CreateSoundBuffer(&d, &primary, nullptr);
        if (SUCCEEDED(hr)) {
            descSize = 20;
            return hr;
        }
        primary = nullptr;
        return hr;
    }

    // One 16-bit channel gives a 2-byte block, and 44100 blocks a second give 88200 bytes a
    // second.
    static void MonoFormat(WAVEFORMATEX* f) {
        *f = WAVEFORMATEX{};
        f->wFormatTag = WAVE_FORMAT_PCM;
        f->nChannels = 1;
        f->nSamplesPerSec = 44100;
        f->wBitsPerSample = 16;
        f->nBlockAlign = 2;
        f->nAvgBytesPerSec = 88200;
    }

    // Counts voices by making hardware buffers until one fails. They are all held at the same
    // time, because a released buffer would hand its voice to the next one and the count would
    // never reach the limit.
    uint32_t Probe(bool three) {
        WAVEFORMATEX f;
        MonoFormat(&f);
        DSBUFFERDESC d{};
        // DirectSound does not accept 3D and pan control on the same buffer, so each probe asks
        // for one of them.
        d.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY |
                    DSBCAPS_LOCHARDWARE | (three ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN);
        // Sixteen bytes are eight mono 16-bit samples; the buffers are never played, so the size
        // just has to be small.
        d.dwBufferBytes = 16;
        d.lpwfxFormat = &f;
        IDirectSoundBuffer* made[kMaxProbe];
        uint32_t n = 0;
        while (n < kMaxProbe) {
            IDirectSoundBuffer* b = nullptr;
            if (FAILED(CreateBuffer(&d, &b)) || !b) break;
            made[n++] = b;
        }
        // The voices must be free again before the next probe, or before DetectEax asks for its
        // own hardware buffer.
        for (uint32_t i = 0; i < n; ++i) made[i]->Release();
        return n;
    }

    // Needs a live props pointer. A property counts as supported when it can be both read and
    // written; get without set is not enough.
    bool Supported(const GUID& set, ULONG id) {
        ULONG support = 0;
        if (FAILED(props->QuerySupport(set, id, &support))) return false;
        return (support & (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET)) ==
               (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
    }
    bool AllSupported(const GUID* sets) {
        for (int i = 0; i < 6; ++i)
            if (!Supported(sets[i], i >= 1 && i <= 4 ? kEaxSlotAll : kEax45All)) return false;
        return true;
    }

    // Tries the versions from newest to oldest through the property set of a hardware 3D buffer.
    // The limit takes part in each test: with eaxLimit 3, a card offering EAX 5 is still reported
    // as 3 if it answers the EAX 3.0 sets. Version 1 is never reported. On success probe and props
    // stay alive, because SetEnvironment sends listener settings through them.
    void DetectEax() {
        eaxDetected = 0;
        WAVEFORMATEX f;
        MonoFormat(&f);
        DSBUFFERDESC d{};
        d.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_LOCHARDWARE;
        d.dwBufferBytes = 16;
        d.lpwfxFormat = &f;
        if (FAILED(CreateBuffer(&d, &probe)) || !probe) {
            probe = nullptr;
            return;
        }
        if (FAILED(probe->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props))) ||
            !props) {
            // Both pointers are cleared together, so a non-null props implies a probe buffer that
            // is still held.
            props = nullptr;
            probe->Release();
            probe = nullptr;
            return;
        }
        if (AllSupported(kEax50Sets) && eaxLimit >= 5)
            eaxDetected = 5;
        else if (AllSupported(kEax40Sets) && eaxLimit >= 4)
            eaxDetected = 4;
        else if (Supported(kEax30Listener, kEax3All) && Supported(kEax30Buffer, kEax3All) &&
                 eaxLimit >= 3)
            eaxDetected = 3;
        else if (Supported(kEax20Listener, kEax2All) && Supported(kEax20Buffer, kEax2All) &&
                 eaxLimit >= 2)
            eaxDetected = 2;
    }

    // Enumeration hands its callback a single pointer, so the three things OnDevice needs travel
    // together. The text belongs to WriteReport's stack frame, which outlives the synchronous
    // enumeration.
    struct EnumContext {
        DsDevice* dev;
        GetDeviceIdProc getId;
        std::string* text;
    };

    static BOOL CALLBACK OnDevice(LPGUID guid, LPCSTR desc, LPCSTR module, LPVOID ctx) {
        auto* c = static_cast<EnumContext*>(ctx);
        // DirectSound lists the primary driver with a null GUID; it stands for one of the devices
        // listed after it and is not counted. Returning TRUE keeps the enumeration going.
        if (!guid || !desc || !module || !c) return TRUE;
        ++c->dev->deviceCount;
        GUID def{};
        // Version details are read for the default playback device alone. Without GetDeviceID, or
        // when it fails, the devices are still counted but no driver details are written.
        if (!c->getId || FAILED(c->getId(&DSDEVID_DefaultPlayback, &def)) ||
            !IsEqualGUID(def, *guid))
            return TRUE;
        c->dev->ReadDriverVersion(module, c->text);
        return TRUE;
    }

    // Looks for the module under the system folder's "drivers" directory and appends its version
    // lines to the text. A failed step returns early, and the report goes on with what was
    // gathered so far.
    void ReadDriverVersion(const char* module, std::string* text) {
        wchar_t sys[MAX_PATH];
        UINT n = GetSystemDirectoryW(sys, MAX_PATH);
        // When the buffer is too small, GetSystemDirectoryW returns the size it needs and not a
        // length, so a result of MAX_PATH or more means there is no path to use.
        if (!n || n >= MAX_PATH) return;
        std::wstring path(sys);
        path += L"\\drivers\\";
        // Widening through uint8_t keeps bytes from 0x80 up positive: 0xE9 becomes 0x00E9, where a
        // signed char would become 0xFFE9.
        for (const char* p = module; *p; ++p) path += wchar_t(uint8_t(*p));
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        // A size of zero means the file has no version data or was not found; the upper bound
        // keeps the allocation small.
        if (size < 1 || size > 8192) return;
        std::string block(size, '\0');
        if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return;
        VS_FIXEDFILEINFO* info = nullptr;
        UINT len = 0;
        // The returned pointer points into block, so info, and lang and company below, are valid
        // only while that string lives unchanged.
        if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info)
            return;
        char line[512];
        std::snprintf(line, sizeof line,
                      "Description  = %s\r\nModule       = %s\r\nVersion (MS) = 0x%08x\r\n"
                      "Version (LS) = 0x%08x\r\n",
                      deviceName, module, unsigned(info->dwFileVersionMS),
                      unsigned(info->dwFileVersionLS));
        *text += line;
        WORD* lang = nullptr;
        // Looks at the first translation entry alone: language 0x0409 (US English) with code page
        // 0x04B0 (Unicode). These match the "040904b0" string table queried next; a driver in
        // another language keeps "Unknown Vendor".
        if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void**>(&lang), &len) &&
            lang && len >= 4 && lang[0] == 0x0409 && lang[1] == 0x04B0) {
            wchar_t* company = nullptr;
            if (VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\CompanyName",
                               reinterpret_cast<void**>(&company), &len) &&
                company) {
                int i = 0;
                // Stops at 47 characters so the terminator fits in the 48-byte array. Each wide
                // character keeps only its low byte.
                for (; i < 47 && company[i]; ++i) vendorName[i] = char(company[i]);
                vendorName[i] = 0;
                std::snprintf(line, sizeof line, "Company      = %s\r\n", vendorName);
                *text += line;
            }
        }
    }

    // Collects the default driver's details and the closing lines, then hands the text to the
    // crash report. It runs after the probes and DetectEax because it prints their results.
    void WriteReport() {
        if (!lib) return;
        auto enumerate = OsDllProc<EnumerateProc>(lib, "DirectSoundEnumerateA");
        if (!enumerate) return;
        std::strcpy(deviceName, "Unknown Device");
        std::strcpy(vendorName, "Unknown Vendor");
        std::string text;
        EnumContext ctx{this, OsDllProc<GetDeviceIdProc>(lib, "GetDeviceID"), &text};
        // This return leaves reported false, so the next Init tries again.
        if (FAILED(enumerate(OnDevice, &ctx))) return;
        text += SndDeviceReportLines(channels3d, channels2d, eaxDetected, deviceCount);
        report = text;
        EdAddReportInfo("DirectSound Device Info", text.c_str());
        reported = true;
    }

    // Brings the device up step by step. A false return leaves what was already made in the
    // members, and Shutdown releases whichever of them are not null.
    bool InitInner() {
        deviceCount = 0;
        hwCount = 0;
        HWND window = reinterpret_cast<HWND>(SndGetWindow());
        // SetCooperativeLevel needs a window, so there is no point in loading the library without
        // one.
        if (!window) return false;
        CreateProc create = reinterpret_cast<CreateProc>(g_createOverride);
        if (!create) {
            lib = OsDllLoad("dsound.dll");
            if (!lib) return false;
            create = OsDllProc<CreateProc>(lib, "DirectSoundCreate8");
            if (!create) return false;
        }
        // The null device id selects the default playback device.
        if (FAILED(create(nullptr, &ds, nullptr)) || !ds) {
            ds = nullptr;
            return false;
        }
        descSize = 36;
        DSCAPS caps{};
        caps.dwSize = sizeof caps;
        ds->GetCaps(&caps);
        DWORD config = 0;
        // Read before the stereo override below, so speakerMode holds the setup found at start and
        // not the forced one.
        speakerMode = SUCCEEDED(ds->GetSpeakerConfig(&config)) ? DsSpeakerMode(config) : 0;
        if (forceStereo) ds->SetSpeakerConfig(DSSPEAKER_STEREO);
        // Priority level is what allows SetFormat on the primary buffer later. Normal level still
        // plays sound, but in the format the system chose.
        bool priority = SUCCEEDED(ds->SetCooperativeLevel(window, DSSCL_PRIORITY));
        if (!priority) ds->SetCooperativeLevel(window, DSSCL_NORMAL);
        // A primary buffer without 3D control is accepted as a fallback. The listener then stays
        // null, sounds flagged 3D are created without 3D control, and EAX environments are
        // skipped.
        bool has3d = SUCCEEDED(CreatePrimary(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D));
        if (!has3d && FAILED(CreatePrimary(DSBCAPS_PRIMARYBUFFER))) return false;
        if (has3d &&
            SUCCEEDED(primary->QueryInterface(IID_IDirectSound3DListener,
                                              reinterpret_cast<void**>(&listener))) &&
            listener) {
            // At 0.0254 metres per unit, one world unit is an inch. Deferred settings take effect
            // at the next commit, which UpdateListener makes.
            listener->SetDistanceFactor(0.0254f, DS3D_DEFERRED);
            listener->SetRolloffFactor(rolloff, DS3D_DEFERRED);
        } else {
            listener = nullptr;
        }
        if (priority) {
            // Two 16-bit channels give a 4-byte block, and 44100 blocks a second give 176400 bytes
            // a second. The result is not checked: the device goes on with the previous format if
            // this one is refused.
            WAVEFORMATEX f{};
            f.wFormatTag = WAVE_FORMAT_PCM;
            f.nChannels = 2;
            f.nSamplesPerSec = 44100;
            f.nAvgBytesPerSec = 176400;
            f.nBlockAlign = 4;
            f.wBitsPerSample = 16;
            primary->SetFormat(&f);
        }
        // Keeping the primary buffer running saves the mixer from stopping and restarting in the
        // gaps between sounds.
        primary->Play(0, 0, DSBPLAY_LOOPING);
        channels3d = Probe(true);
        channels2d = Probe(false);
        // Comes after both probes because it keeps its hardware buffer, which could otherwise take
        // a voice out of the counts.
        DetectEax();
        if (!reported) WriteReport();
        // eaxDetected stays as found for the report and GetEaxVersion, while the records sent go
        // no higher than EAX 3.0. A detected 5 is thus used as 3.
        eaxInUse = eaxDetected;
        if (eaxInUse > eaxLimit) eaxInUse = eaxLimit;
        if (eaxInUse > 3) eaxInUse = 3;
        return true;
    }

    // ---- SndDevice -----------------------------------------------------------

    void AddRefSound(SndBuffer s) override { Buf(s)->AddRef(); }

    // Returns a handle holding one reference, or null on failure. The flags must already include
    // every control Play will need, since DirectSound refuses a control that was not requested at
    // creation.
    SndBuffer CreateSound(uint32_t flags, const SndWaveFormat* format, uint32_t bytes,
                          const void* data) override {
        if (!ds) return nullptr;
        WAVEFORMATEX f{};
        f.wFormatTag = format->formatTag;
        f.nChannels = format->channels;
        f.nSamplesPerSec = format->samplesPerSec;
        f.nAvgBytesPerSec = format->avgBytesPerSec;
        f.nBlockAlign = format->blockAlign;
        f.wBitsPerSample = format->bitsPerSample;
        DSBUFFERDESC d{};
        // Global focus keeps the sound audible when another window has the focus.
        d.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
        d.dwBufferBytes = bytes;
        d.lpwfxFormat = &f;
        d.guid3DAlgorithm = GUID{};
        bool hardware = false;
        if (flags & 0x40000000u) {
            d.dwFlags |= DSBCAPS_GETCURRENTPOSITION2;
            // Mode 0 insists on a hardware voice, so creation fails when none is left. The other
            // modes place the original in software, and DuplicateSound may still make a hardware
            // copy of it.
            if (SndGetHardwareMode() == 0) {
                d.dwFlags |= DSBCAPS_LOCHARDWARE;
                d.guid3DAlgorithm = kHardware3dAlg;
                hardware = true;
            } else {
                d.dwFlags |= DSBCAPS_LOCSOFTWARE;
            }
        } else {
            d.dwFlags |= DSBCAPS_LOCSOFTWARE;
        }
        if (flags & 0x200) d.dwFlags |= DSBCAPS_CTRLFREQUENCY;
        // The 3D and pan controls exclude each other. A sound with both flags gets 3D when there
        // is a listener and falls back to pan when there is none.
        if ((flags & 0x400) && listener) {
            // Without the mute flag a sound past its maximum distance would stay at its last level
            // instead of going silent.
            d.dwFlags |= DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
            // Hardware sounds already had their algorithm set above; software ones choose by
            // channel level, with levels up to 2 doing without virtualization.
            if (!hardware)
                d.guid3DAlgorithm =
                    SndGetChannelLevel() <= 2 ? DS3DALG_NO_VIRTUALIZATION : kHardware3dAlg;
        } else if (flags & 0x100) {
            d.dwFlags |= DSBCAPS_CTRLPAN;
        }
        IDirectSoundBuffer* first = nullptr;
        HRESULT hr = CreateBuffer(&d, &first);
        IDirectSoundBuffer8* b = nullptr;
        if (SUCCEEDED(hr) && first) {
            // The query adds a reference of its own, so releasing the first interface leaves
            // exactly one. If the query fails, that release frees the buffer.
            hr = first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&b));
            first->Release();
        }
        if (FAILED(hr) || !b) {
            if (hr == kNoDriver) fatal = true;
            LogPrintfA(kLogError, "DsDevice::CreateSound() failed %#x", unsigned(hr));
            return nullptr;
        }
        if (data) {
            void *p1 = nullptr, *p2 = nullptr;
            DWORD s1 = 0, s2 = 0;
            hr = b->Lock(0, bytes, &p1, &s1, &p2, &s2, 0);
            if (FAILED(hr)) {
                LogPrintfA(kLogError, "DsDev::CreateSound() lock failed %#x", unsigned(hr));
                b->Release();
                return nullptr;
            }
            // Locking the whole buffer from offset 0 does not wrap, so the data is in the first
            // region and the second is not written.
            std::memcpy(p1, data, s1 < bytes ? s1 : bytes);
            hr = b->Unlock(p1, s1, p2, s2);
            if (FAILED(hr))
                LogPrintfA(kLogDebug, "DsDev::CreateSound() unlock failed %#x", unsigned(hr));
        }
        // Counted after the last failure return, so an abandoned buffer never raises the count.
        if (hardware) ++hwCount;
        return Snd(b);
    }

    // Objects go before the device that made them, and the library goes last because their code
    // lives in it. Forget then clears the pointers, so a second call does nothing. Sound buffers
    // handed out are not tracked here.
    void Shutdown() override {
        if (probe) probe->Release();
        if (props) props->Release();
        if (listener) listener->Release();
        if (primary) primary->Release();
        if (ds) ds->Release();
        if (lib) OsDllFree(lib);
        Forget();
        eaxInUse = 0;
    }

    // Prefers a separate hardware copy and otherwise falls back to a duplicate sharing the
    // source's memory. Mode 0 tries hardware for any source, mode 1 for 3D sources only, and mode
    // 2 never. Either path also needs the source buffer to be lockable or duplicable, and null
    // means no copy was made.
    SndBuffer DuplicateSound(SndBuffer source) override {
        IDirectSoundBuffer8* src = Buf(source);
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        src->GetCaps(&caps);
        uint32_t mode = SndGetHardwareMode();
        // In mode 1 a source without 3D control skips this block, and so does any source once
        // hwCount has reached hwLimit; with a limit of 32, the 33rd is not attempted.
        if (mode != 2 && (mode != 1 || (caps.dwFlags & DSBCAPS_CTRL3D)) && hwCount < hwLimit) {
            WAVEFORMATEX f{};
            DWORD got = 0;
            // 18 is the size of a plain WAVEFORMATEX, so f receives no extra format bytes.
            src->GetFormat(&f, 18, &got);
            DSBUFFERDESC d{};
            // The copy keeps the source's controls, so pan, frequency and 3D calls work on it as
            // they do on the source; only the location changes.
            d.dwFlags = (caps.dwFlags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
            d.dwBufferBytes = caps.dwBufferBytes;
            d.lpwfxFormat = &f;
            IDirectSoundBuffer* first = nullptr;
            IDirectSoundBuffer8* copy = nullptr;
            // Failing here usually means no voice is free. It is not logged, because the code
            // below can still share the source's memory.
            if (SUCCEEDED(CreateBuffer(&d, &first)) && first) {
                first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&copy));
                first->Release();
            }
            if (copy) {
                void *c1 = nullptr, *c2 = nullptr, *s1 = nullptr, *s2 = nullptr;
                DWORD cn1 = 0, cn2 = 0, sn1 = 0, sn2 = 0;
                HRESULT hr = copy->Lock(0, caps.dwBufferBytes, &c1, &cn1, &c2, &cn2, 0);
                if (SUCCEEDED(hr)) {
                    hr = src->Lock(0, caps.dwBufferBytes, &s1, &sn1, &s2, &sn2, 0);
                    // The copy is already locked when the source lock fails, so it is unlocked
                    // before being released.
                    if (FAILED(hr)) copy->Unlock(c1, cn1, c2, cn2);
                }
                if (FAILED(hr)) {
                    LogPrintfA(kLogDebug, "DsDev::DsLock() failed %#x", unsigned(hr));
                    copy->Release();
                    // A lock failure ends the call in every mode, without trying the shared
                    // duplicate.
                    return nullptr;
                }
                std::memcpy(c1, s1, cn1 < sn1 ? cn1 : sn1);
                if (FAILED(hr = src->Unlock(s1, sn1, s2, sn2)))
                    LogPrintfA(kLogDebug, "DsUnlock failed %#x", unsigned(hr));
                if (FAILED(hr = copy->Unlock(c1, cn1, c2, cn2)))
                    LogPrintfA(kLogDebug, "DsUnlock failed %#x", unsigned(hr));
                ++hwCount;
                return Snd(copy);
            }
        }
        // Mode 0 accepts hardware copies only, so a failed or skipped attempt ends here.
        if (mode == 0) return nullptr;
        IDirectSoundBuffer* dup = nullptr;
        // The duplicate shares sample memory with its source, so writing to one changes what both
        // play. Position, volume and play state are separate.
        HRESULT hr = ds->DuplicateSoundBuffer(reinterpret_cast<IDirectSoundBuffer*>(src), &dup);
        if (FAILED(hr) || !dup) {
            if (hr == kNoDriver) fatal = true;
            return nullptr;
        }
        IDirectSoundBuffer8* b = nullptr;
        // If this query fails, b stays null and releasing dup frees the duplicate, so the caller
        // gets null.
        dup->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&b));
        dup->Release();
        return Snd(b);
    }

    bool HasFatalError() override { return fatal; }
    uint32_t GetHardwareSoundCount() override { return hwCount; }
    const char* GetDeviceName() override { return deviceName; }
    uint32_t GetEaxVersion() override { return eaxDetected; }
    uint32_t GetHardware2dChannels() override { return channels2d; }
    uint32_t GetHardware3dChannels() override { return channels3d; }
    // On failure the caller's value is left untouched.
    bool GetPlayPosition(SndBuffer s, uint32_t* bytes) override {
        DWORD play = 0;
        if (FAILED(Buf(s)->GetCurrentPosition(&play, nullptr))) return false;
        *bytes = play;
        return true;
    }
    uint32_t GetSpeakerMode() override { return speakerMode; }
    const char* GetVendorName() override { return vendorName; }

    bool Init() override {
        try {
            return InitInner();
        } catch (...) {
            LogPrintfA(kLogError, "DirectSound initialization exception caught");
            Forget();
            return false;
        }
    }

    // Locks part of a circular buffer, which can come back as two regions when the range passes
    // the end. A caller passing null for p2 and s2 must use a range that does not wrap, since the
    // second region is then dropped.
    bool Lock(SndBuffer s, uint32_t offset, uint32_t bytes, void** p1, uint32_t* s1, void** p2,
              uint32_t* s2) override {
        DWORD n1 = 0, n2 = 0;
        void* q2 = nullptr;
        HRESULT hr = Buf(s)->Lock(offset, bytes, p1, &n1, &q2, &n2, 0);
        if (hr == kBufferLost) {
            // Restoring brings back the memory but not the samples, so the caller must write the
            // data again. A second failure is returned to the caller.
            Buf(s)->Restore();
            hr = Buf(s)->Lock(offset, bytes, p1, &n1, &q2, &n2, 0);
        }
        *s1 = n1;
        if (p2) *p2 = q2;
        if (s2) *s2 = n2;
        return SUCCEEDED(hr);
    }

    // Volume, pan, pitch and 3D settings go in before the buffer starts, so its first samples do
    // not play with those of an earlier use.
    void Play(const SndPlayParams* p, const SndWaveFormat* format, SndBuffer s) override {
        IDirectSoundBuffer8* b = Buf(s);
        SetVolume(s, p->finalVolume);
        if (p->flags & 0x100) b->SetPan(DsPanValue(p->pan));
        // The pitch scales the format's own rate: 22050 Hz at pitch 1.5 plays at 33075 Hz.
        if (p->flags & 0x200) b->SetFrequency(DWORD(float(format->samplesPerSec) * p->pitch));
        if (!fatal && (p->flags & 0x400) && listener) {
            IDirectSound3DBuffer* b3 = nullptr;
            if (SUCCEEDED(
                    b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3))) &&
                b3) {
                // With the default distance of 600, the default scales give a minimum of 90 and a
                // maximum of 9000 units. Flag 0x1000 puts the sound's own distance in place of the
                // 600.
                float scale = (p->flags & 0x1000) ? p->distance : defaultDistance;
                b3->SetMinDistance(minScale * scale, DS3D_DEFERRED);
                b3->SetMaxDistance(maxScale * scale, DS3D_DEFERRED);
                // These deferred values are applied at the next UpdateListener commit, together
                // with the listener's own movement.
                b3->SetPosition(p->position.x, p->position.y, p->position.z, DS3D_DEFERRED);
                b3->Release();
            }
        }
        // Any one of the three flags loops the buffer; EndLoop later takes the loop off.
        bool loop = (p->flags & (0x10 | 0x4000 | 0x40000000u)) != 0;
        HRESULT hr = b->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
        if (hr == kNoDriver) fatal = true;
    }

    // A lost driver counts as not playing, and so does any other failed query, so a caller waiting
    // for the end is not held up.
    bool IsPlaying(SndBuffer s) override {
        DWORD status = 0;
        HRESULT hr = Buf(s)->GetStatus(&status);
        if (hr == kNoDriver) {
            fatal = true;
            return false;
        }
        return SUCCEEDED(hr) && (status & DSBSTATUS_PLAYING);
    }

    void ReleaseSound(SndBuffer s) override {
        IDirectSoundBuffer8* b = Buf(s);
        // The location must be read before the release, since the buffer may no longer exist
        // afterwards.
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        b->GetCaps(&caps);
        ULONG left = b->Release();
        // Other references from AddRefSound keep the voice in use, so the count drops with the
        // last one. The check above 0 keeps the unsigned count from wrapping.
        if ((caps.dwFlags & DSBCAPS_LOCHARDWARE) && left == 0 && hwCount > 0) --hwCount;
    }

    // Read while Init detects EAX, so a change made while the device runs waits for the next Init.
    void SetEaxLimit(uint32_t v) override { eaxLimit = v; }
    void SetHardwareSoundLimit(uint32_t n) override { hwLimit = n; }
    // Takes effect in InitInner, like the EAX limit.
    void SetForceStereo(uint32_t f) override { forceStereo = f; }
    // The rolloff reaches a live listener at once and is otherwise applied by InitInner. The
    // distance values are read by Play, so sounds already playing keep their old ranges.
    void Set3dParams(float r, float mn, float mx, float dd) override {
        rolloff = r;
        minScale = mn;
        maxScale = mx;
        defaultDistance = dd;
        if (listener) listener->SetRolloffFactor(r, DS3D_IMMEDIATE);
    }
    void ClearFatalError() override { fatal = false; }
    // Playing again without the looping flag leaves the position alone, so the sound runs on to
    // the end of its buffer and stops.
    void EndLoop(SndBuffer s) override { Buf(s)->Play(0, 0, 0); }
    void Update() override {}
    void SetFrequency(SndBuffer s, uint32_t hz) override { Buf(s)->SetFrequency(hz); }

    // Call this after the frame's sound positions are set: its commit applies them and the
    // listener's movement in one step, so sounds and listener do not shift against each other.
    void UpdateListener(const Vector3* pos, const Vector3* dir) override {
        if (!listener) return;
        listener->SetPosition(pos->x, pos->y, pos->z, DS3D_DEFERRED);
        // The first three values are the front vector and the last three the top vector, which
        // points along negative z.
        listener->SetOrientation(dir->x, dir->y, dir->z, 0.0f, 0.0f, -1.0f, DS3D_DEFERRED);
        try {
            listener->CommitDeferredSettings();
        } catch (...) {
            LogPrintfA(kLogError, "DirectSound initialization exception caught");
            // The first exception is only logged and the device plays on; the second marks it as
            // failed.
            if (++commitFaults >= 2) {
                fatal = true;
                LogPrintfA(kLogError,
                           "DsDevice::UpdateListener(): Unhandled exception in "
                           "CommitDeferredSettings().");
            }
        }
    }

    // Sends one reverb setting for the whole listener through the probe buffer's property set. It
    // does nothing without a listener, after a failed send, or when no EAX version is in use.
    void SetEnvironment(const SndEnvironment* e) override {
        if (!listener || !props || !eaxInUse) return;
        HRESULT hr = E_FAIL;
        if (eaxInUse == 2) {
            // Low-frequency, panning, echo and modulation values of the environment are dropped
            // here, as this record has no fields for them. The environment number and size are
            // fixed at 0 and 7.5.
            Eax2Listener r{e->roomEffect,
                           e->roomEffectHF,
                           e->roomRolloffFactor,
                           e->decayTime,
                           e->decayHFRatio,
                           e->reflections,
                           e->reflectionsDelay,
                           e->reverb,
                           e->reverbDelay,
                           0,
                           7.5f,
                           e->environmentDiffusion,
                           e->airAbsorptionHF,
                           0x20};
            hr = props->Set(kEax20Listener, kEax2All, nullptr, 0, &r, sizeof r);
        } else {
            Eax3Listener r{};
            r.environment = 0;
            r.environmentSize = 7.5f;
            r.environmentDiffusion = e->environmentDiffusion;
            r.room = e->roomEffect;
            r.roomHF = e->roomEffectHF;
            r.roomLF = e->roomEffectLF;
            r.decayTime = e->decayTime;
            r.decayHFRatio = e->decayHFRatio;
            r.decayLFRatio = e->decayLFRatio;
            r.reflections = e->reflections;
            r.reflectionsDelay = e->reflectionsDelay;
            std::memcpy(r.reflectionsPan, e->reflectionsPan, sizeof r.reflectionsPan);
            r.reverb = e->reverb;
            r.reverbDelay = e->reverbDelay;
            std::memcpy(r.reverbPan, e->reverbPan, sizeof r.reverbPan);
            r.echoTime = e->echoTime;
            r.echoDepth = e->echoDepth;
            r.modulationTime = e->modulationTime;
            r.modulationDepth = e->modulationDepth;
            r.airAbsorptionHF = e->airAbsorptionHF;
            // The two reference values are constants, so an environment cannot change them.
            r.hfReference = 5000.0f;
            r.lfReference = 250.0f;
            r.roomRolloffFactor = e->roomRolloffFactor;
            r.flags = 0x20;
            hr = props->Set(kEax30Listener, kEax3All, nullptr, 0, &r, sizeof r);
        }
        // One refused setting turns EAX off until the next Init. Zeroing eaxInUse also stops
        // SetSoundOcclusion, and clearing both pointers keeps Shutdown from releasing them twice.
        if (FAILED(hr)) {
            props->Release();
            props = nullptr;
            probe->Release();
            probe = nullptr;
            eaxInUse = 0;
        }
    }

    void SetPan(SndBuffer s, float pan) override { Buf(s)->SetPan(DsPanValue(pan)); }

    // Has no effect on a sound created without 3D control, because the interface query fails. The
    // new position waits for the next UpdateListener commit.
    void SetPosition(SndBuffer s, const Vector3* p) override {
        if (!listener) return;
        IDirectSound3DBuffer* b3 = nullptr;
        if (SUCCEEDED(
                Buf(s)->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3))) &&
            b3) {
            b3->SetPosition(p->x, p->y, p->z, DS3D_DEFERRED);
            b3->Release();
        }
    }

    // Unlike the environment, occlusion belongs to a single sound, so it goes through that
    // buffer's own property set. The interface is fetched and released on each call, and nothing
    // has to be cleaned up when the sound goes.
    void SetSoundOcclusion(SndBuffer s, const SndOcclusion* o) override {
        if (!eaxInUse) return;
        IDirectSoundBuffer8* b = Buf(s);
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        b->GetCaps(&caps);
        // Software and non-3D buffers are skipped quietly, so callers need not know where a sound
        // ended up.
        if (!(caps.dwFlags & DSBCAPS_CTRL3D) || !(caps.dwFlags & DSBCAPS_LOCHARDWARE)) return;
        IKsPropertySet* set = nullptr;
        if (FAILED(b->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&set))) || !set)
            return;
        if (eaxInUse == 2) {
            Eax2Source r{o->direct,
                         o->directHF,
                         o->room,
                         o->roomHF,
                         o->roomRolloffFactor,
                         o->obstruction,
                         o->obstructionLFRatio,
                         o->occlusion,
                         o->occlusionLFRatio,
                         0.5f,
                         0,
                         0.0f,
                         7};
            set->Set(kEax20Buffer, kEax2All, nullptr, 0, &r, sizeof r);
        } else {
            // The ratios and factors given as constants have no source in SndOcclusion. A refused
            // setting is ignored and leaves EAX on, unlike in SetEnvironment.
            Eax3Source r{o->direct,
                         o->directHF,
                         o->room,
                         o->roomHF,
                         o->obstruction,
                         o->obstructionLFRatio,
                         o->occlusion,
                         o->occlusionLFRatio,
                         1.5f,
                         1.0f,
                         o->exclusion,
                         o->exclusionLFRatio,
                         0,
                         0.0f,
                         0.0f,
                         0.0f,
                         1.0f,
                         7};
            set->Set(kEax30Buffer, kEax3All, nullptr, 0, &r, sizeof r);
        }
        set->Release();
    }

    // Volumes are hundredths of a decibel at or below 0, where 0 is full level. DirectSound goes
    // down to -10000, so -12000 is sent as -10000.
    void SetVolume(SndBuffer s, int32_t v) override {
        ASSERTMSG(v <= 0, "DsDev: volume above 0");
        Buf(s)->SetVolume(v < -10000 ? -10000 : v);
    }

    // Takes back the same pointers that Lock returned, with the number of bytes written in each
    // region.
    void Unlock(SndBuffer s, void* p1, uint32_t s1, void* p2, uint32_t s2) override {
        Buf(s)->Unlock(p1, s1, p2, s2);
    }
};

// Built on first use and shared by the accessor and the test functions below, which therefore work
// before Init.
DsDevice& Device() {
    static DsDevice d;
    return d;
}

}  // namespace

SndDevice* SndDsDevice() { return &Device(); }

// Must be set before Init to have an effect on it; null brings back the library's own procedure.
void DsDevSetCreateProc(void* proc) { g_createOverride = proc; }
uint32_t DsDevDescriptionSize() { return Device().descSize; }
uint32_t DsDevEaxInUse() { return Device().eaxInUse; }
const std::string& DsDevReportText() { return Device().report; }
