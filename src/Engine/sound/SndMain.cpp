/*
 * Runs the sound system from the game's side: it picks and starts the output device, drives the
 * per-frame update, and keeps the options, volume groups, listener, parameters and event handlers.
 * SndInit starts a device and the decode thread, SndUpdate then runs once a frame, and SndShutdown
 * returns the system to the null device; a failed start or a fatal device error ends there too.
 * Play calls create a handle and pass the work to the sound cache. All parts share one MainState,
 * in which the values read by other threads are atomic.
 */
#include "Engine/sound/SndMain.h"

#include <atomic>
#include <cmath>
#include <unordered_map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Engine/sound/SndCache.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndEnvironment.h"
#include "Engine/sound/SndMusic.h"
#include "Engine/sound/SndScript.h"
#include "Engine/sound/SndSeams.h"
#include "Engine/sound/SndSound.h"
#include "Engine/sound/SndThread.h"
#include "Engine/sound/SndUtility.h"
#include "client/core/SysInfo.h"
#include "platform/ExeTime.h"

namespace {

constexpr uint32_t kGroups = 5;
constexpr uint32_t kFrameMsMax = 200;

// One row per channel level, 0 to 4. The listener thresholds are stored ready for comparison: a
// squared distance and the cosine of an angle. Level 2 has 576 = 24 squared and 0.978148, the
// cosine of 12 degrees.
struct TuningLevel {
    uint32_t maxLoads, updateMs, commitMsSoft, commitMsHard, decodeChunks;
    float moveDistSq, turnCos;
    uint32_t channelLimit;
};
constexpr TuningLevel kTuning[5] = {
    {6, 80, 200, 100, 4, 1296.0f, 0.970296f, 28}, {8, 60, 150, 50, 6, 900.0f, 0.974370f, 36},
    {10, 40, 100, 0, 8, 576.0f, 0.978148f, 44},   {12, 30, 50, 0, 10, 324.0f, 0.981627f, 60},
    {14, 20, 25, 0, 12, 144.0f, 0.984808f, 92},
};

// Works on linear volumes and clock milliseconds; level is the converted result that SndGetGroupMb
// adds to the user's volume.
struct GroupFade {
    float from = 1.0f, to = 1.0f;
    uint32_t start = 0, end = 0;
    int32_t level = 0;
    bool active = false;
};

struct EventHandler {
    SndEventProc proc;
    uint32_t user;
};

struct MainState {
    uint32_t choice = SND_DEVICE_AUTO;
    // Read by the decode thread: the device pointer and the decode steps.
    std::atomic<SndDevice*> device{nullptr};
    uint32_t mode = 2;
    bool hardwareMixing = false;
    bool reverb = false;
    bool background = false;
    bool forceStereo = false;
    uintptr_t window = 0;
    bool appActive = true;
    uint32_t level = 2;
    std::atomic<uint32_t> decodeSteps{kTuning[2].decodeChunks};
    uint32_t channelLimit = 32;
    std::atomic<uint32_t> clock{0};
    uint32_t prevClock = 0;
    // False until the first SndUpdate after a start, so that frame gets length 0 and not the time
    // since some earlier run.
    bool prevTaken = false;
    uint32_t frameMs = 0;
    float loadFactor = 1.0f;
    int32_t userVolume[kGroups] = {-193, -193, -193, -193, -193};
    GroupFade fades[kGroups];
    uint32_t lastFadeTick = 0;
    bool fadeTickTaken = false;
    Vector3 listenerPos{0, 0, 0};
    Vector3 listenerDir{0, 1, 0};
    bool listenerChanged = false;
    bool commitDue = false;
    uint32_t lastCommit = 0;
    float cullDistSq = 0.0f;
    std::unordered_map<uint32_t, uint32_t> params;
    std::unordered_multimap<uint32_t, EventHandler> events;
};

MainState& State() {
    static MainState s;
    return s;
}

std::atomic<uint32_t (*)()> g_clockProc{nullptr};

const TuningLevel& Row() { return kTuning[State().level]; }

// Null stands for a device the program did not install as well as for a kind that has no slot;
// SndInit and SndReinit treat it like a failed start.
SndDevice* DeviceFor(uint32_t choice) {
    switch (choice) {
        case SND_DEVICE_FMOD:
            return SndDeviceTable().fmod ? SndDeviceTable().fmod() : nullptr;
        case SND_DEVICE_DSOUND:
            return SndDeviceTable().dsound ? SndDeviceTable().dsound() : nullptr;
        case SND_DEVICE_MUTE:
            return SndDeviceTable().mute ? SndDeviceTable().mute() : nullptr;
        default:
            return nullptr;
    }
}

// Mode 2 is mixing without hardware, and it switches reverb off. With hardware mixing, a device
// with at least 28 hardware 2D channels gives mode 0 and a smaller one mode 1.
void UpdateMode() {
    MainState& s = State();
    if (!s.hardwareMixing) {
        s.mode = 2;
        SndSetReverb(false);
    } else {
        s.mode = SndGetDevice()->GetHardware2dChannels() >= 28 ? 0 : 1;
    }
}

// Depends on the mode, so it has to run after UpdateMode. In mode 0 the device's 3D channels cap
// the row: at level 2, with 32 of them, the limit is 32 and not 44.
void UpdateChannelLimit() {
    MainState& s = State();
    if (s.mode == 2) {
        s.channelLimit = Row().channelLimit;
    } else if (s.mode == 1) {
        s.channelLimit = kTuning[0].channelLimit;
    } else {
        uint32_t hw = SndGetDevice()->GetHardware3dChannels();
        s.channelLimit = hw < Row().channelLimit ? hw : Row().channelLimit;
    }
}

void ApplyGroup(uint32_t group) {
    SndCacheApplyGroup(group);
    SndMusicRefreshVolume(group);
}

void UpdateGroupFades() {
    MainState& s = State();
    uint32_t now = s.clock;
    // The first call after a start only notes the time, so the interval test below has something
    // to count from.
    if (!s.fadeTickTaken) {
        s.fadeTickTaken = true;
        s.lastFadeTick = now;
        return;
    }
    if (now - s.lastFadeTick < Row().updateMs) return;
    s.lastFadeTick = now;
    for (uint32_t g = 0; g < kGroups; ++g) {
        GroupFade& f = s.fades[g];
        if (!f.active) continue;
        // A fade of length 0 fails the second test and lands on its target in the else branch. The
        // signed differences also hold across a wrap of the clock.
        if (static_cast<int32_t>(now - f.end) <= 0 && static_cast<int32_t>(f.end - f.start) > 0) {
            uint32_t span = f.end - f.start;
            float t = float(now - f.start) / float(span ? span : 1);
            float v = f.from + t * (f.to - f.from);
            v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            f.level = SndVolumeToMb(v);
        } else {
            f.level = SndVolumeToMb(f.to);
            f.active = false;
        }
        // Also runs on the step that ends the fade; otherwise the voices would stay at the last
        // value before the target.
        ApplyGroup(g);
    }
}

// Follows the free share of the channels, slowly upwards and faster downwards, and ignores
// differences up to 0.1. With 33 of 44 channels in use the free share is 0.25; from 1.0 the factor
// falls at the capped 0.5 per second, which is 0.01 in a 20 ms frame. A limit of 0 counts as fully
// used.
void UpdateLoadFactor() {
    MainState& s = State();
    float u = s.channelLimit ? float(SndGetStat(0)) / float(s.channelLimit) : 1.0f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    float t = 1.0f - u;
    float dt = s.frameMs / 1000.0f;
    float& l = s.loadFactor;
    if (t > l + 0.1f)
        l += dt * std::fmin(t - l, 0.03f);
    else if (t < l - 0.1f)
        l -= dt * std::fmin(l - t, 0.5f);
    l = l < 0.0f ? 0.0f : (l > 1.0f ? 1.0f : l);
}

void Report(SndDevice* d) {
    OsSystemInfoSetSound(d->GetDeviceName(), d->GetVendorName(), d->GetHardware2dChannels(),
                         d->GetHardware3dChannels(), d->GetEaxVersion());
}

// Both conditions of the commit in SndUpdate are set here: SndSetListener marks the listener as
// changed and commitDue asks for the commit. The next update therefore sends the listener to a
// device that was just started.
void ResetListener() {
    SndSet3dParams(1.0f, 0.3f, 100.0f, 1080.0f);
    Vector3 pos{0, 0, 0}, dir{0, 1, 0};
    SndSetListener(&pos, &dir);
    State().commitDue = true;
}

}  // namespace

// ---- Clock -----------------------------------------------------------------------

void SndSetClockProc(uint32_t (*proc)()) { g_clockProc = proc; }

// An installed clock procedure replaces the process clock. The pointer is loaded once, so the test
// and the call use the same one.
uint32_t SndClockNow() {
    uint32_t (*p)() = g_clockProc.load();
    return p ? p() : ExeTimeGetMs();
}

// ---- Start, stop, frame ----------------------------------------------------------

void SndSetDevice(uint32_t choice) { State().choice = choice; }
void SndSetWindow(uintptr_t window) { State().window = window; }
uintptr_t SndGetWindow() { return State().window; }

void SndInit(uint32_t seed) {
    MainState& s = State();
    // The clock is set first because SndFadeGroup below stamps its fades with it.
    s.clock = SndClockNow();
    SndSetParam(0x30001f5e, 0);
    if (seed == 0) seed = RandomInt();
    SndScriptSeed(seed);
    SndCacheSetBudget();
    for (uint32_t g = 0; g < kGroups; ++g) SndFadeGroup(g, 0, 1.0f);
    uint32_t choice = s.choice;
    // The automatic choice follows the mixing mode: FMOD without hardware mixing (mode 2),
    // DirectSound with it.
    if (choice == SND_DEVICE_AUTO) choice = s.mode == 2 ? SND_DEVICE_FMOD : SND_DEVICE_DSOUND;
    // The null device needs no start and no decode thread; SndGetDevice falls back to it while no
    // device is set.
    if (choice == SND_DEVICE_NULL) return;
    SndDevice* d = DeviceFor(choice);
    if (d) {
        // Stored before Init, because SndShutdown finds the device to close through SndGetDevice
        // when the start fails.
        s.device = d;
        d->SetForceStereo(s.forceStereo);
    }
    if (!d || !d->Init()) {
        LogPrintfA(kLogError, "Sound failed to init");
        SndShutdown();
        return;
    }
    if (!SndDecodeThreadStart()) {
        LogPrintfA(kLogError, "Sound decode thread failed to init");
        SndShutdown();
        return;
    }
    // The order matters: the mode is read from the started device, and the channel limit is read
    // from the mode.
    UpdateMode();
    UpdateChannelLimit();
    ResetListener();
    Report(d);
    SndSetParam(0x4dd95b92, 0);
    SndSetParam(0x9735747c, 0);
    SndSetParam(0x9f0460ba, 0);
}

// Restarts the output after an option change. Sounds and music go first, then the decode thread,
// and only after that the data and the device, so no decode step is left running on something
// already released. Parameters, event handlers and group volumes stay.
void SndReinit() {
    MainState& s = State();
    SndSoundsDropForReinit();
    SndMusicShutdown();
    SndDevice* old = SndGetDevice();
    old->ClearFatalError();
    SndDecodeThreadStop();
    SndMusicReleaseData();
    SndCacheDropSamples();
    old->Shutdown();
    SndDevice* d;
    // A mute choice is kept. Otherwise an explicit DirectSound choice or a hardware mode leads to
    // DirectSound, and the rest to FMOD.
    if (s.choice == SND_DEVICE_MUTE)
        d = DeviceFor(SND_DEVICE_MUTE);  // the mute device restarts itself
    else
        d = DeviceFor(s.choice == SND_DEVICE_DSOUND || s.mode != 2 ? SND_DEVICE_DSOUND
                                                                   : SND_DEVICE_FMOD);
    // Falls back to the null device, so the SndShutdown below has a device to work on even when
    // none was found.
    s.device = d ? d : SndNullDevice();
    // The force-stereo option reaches the (possibly new) device before Init.
    if (d) d->SetForceStereo(s.forceStereo);
    if (!d || !d->Init()) {
        LogPrintfA(kLogError, "Sound failed to re-initialize");
        SndShutdown();
        return;
    }
    if (!SndDecodeThreadStart()) {
        LogPrintfA(kLogError, "Sound decode thread failed to re-initialize");
        SndShutdown();
        return;
    }
    UpdateChannelLimit();
    ResetListener();
}

// Also the way out of a failed start, so it has to cope with a device or decode thread that did
// not come up. The decode thread stops before music data, cache and device are released, and the
// device pointer is cleared after its last use.
void SndShutdown() {
    MainState& s = State();
    s.events.clear();
    SndSoundsDestroyAll();
    SndMusicShutdown();
    SndDevice* d = SndGetDevice();
    d->ClearFatalError();
    SndDecodeThreadStop();
    SndMusicReleaseData();
    SndCacheShutdown();
    ASSERTMSG(SndSoundsPlayingCount() == 0, "SndMain.cpp: one-shot sounds left at shutdown");
    d->Shutdown();
    SndEnvironmentsFree();
    SndCategoriesDestroy();
    s.device = nullptr;
    s.params.clear();
    // Makes the next run take its first timestamps anew.
    s.prevTaken = false;
    s.fadeTickTaken = false;
}

// One frame of the sound system. The clock is read once and stored, so everything that asks
// SndGetTime during the frame sees the same time.
void SndUpdate() {
    MainState& s = State();
    uint32_t now = SndClockNow();
    if (!s.prevTaken) {
        s.prevTaken = true;
        s.prevClock = now;
    }
    s.clock = now;
    uint32_t frame = now - s.prevClock;
    // Caps a long frame, such as one after a stall, at 200 ms, so smoothing that is scaled by the
    // frame time does not leap.
    s.frameMs = frame > kFrameMsMax ? kFrameMsMax : frame;
    SndDecodeReap();
    SndSoundsReapEnded();
    SndCacheServiceAll();
    SndSoundsStepScripts();
    // Decides whether the listener may be committed in this frame. In mode 2 at levels 0 and 1 an
    // early request is dropped until the interval has passed (200 or 150 ms); from level 2 on, a
    // request made by SndMark3dDirty or SndSet3dParams goes through at once.
    if (s.mode == 2) {
        if (now - s.lastCommit >= Row().commitMsSoft)
            s.commitDue = true;
        else if (s.level <= 1)
            s.commitDue = false;
    } else if (now - s.lastCommit >= Row().commitMsHard) {
        s.commitDue = true;
    }
    // A due commit waits until SndSetListener has been called again. The loops are ranked after
    // the new listener position has gone to the device.
    if (s.commitDue && s.listenerChanged) {
        SndGetDevice()->UpdateListener(&s.listenerPos, &s.listenerDir);
        SndEnvironmentUpdate();
        SndSoundsRankLoops();
        s.commitDue = false;
        s.listenerChanged = false;
        s.lastCommit = now;
    }
    SndSoundsUpdateEnvelopes();
    SndSoundsUpdateOcclusion();
    SndMusicUpdate();
    UpdateGroupFades();
    SndCacheTrim();
    UpdateLoadFactor();
    SndCategoriesUpdate();
    SndGetDevice()->Update();
    // Checked after the device's own update, so an error raised in this frame turns the sound off
    // in this frame.
    if (SndGetDevice()->HasFatalError()) {
        LogPrintfA(kLogError, "A serious sound error occurred, turning off sound.");
        SndShutdown();
    }
    s.prevClock = now;
}

void SndSetAppActive(bool active) {
    State().appActive = active;
    SndSoundsApplyAppActive();
    SndMusicRefreshVolume(3);
}

// ---- Options ---------------------------------------------------------------------

void SndSetHardwareMixing(bool on) {
    MainState& s = State();
    bool changed = s.hardwareMixing != on;
    // Stored before UpdateMode, which reads it. A running device is restarted only on a real
    // change, as that drops the sounds that are playing.
    s.hardwareMixing = on;
    UpdateMode();
    if (changed && !SndIsNullDevice()) SndReinit();
}
bool SndGetHardwareMixing() { return State().hardwareMixing; }

void SndSetReverb(bool on) {
    State().reverb = on;
    // Switching off clears the environment at the device at once; switching on leaves it to the
    // next SndEnvironmentUpdate that finds a change.
    if (!on) SndEnvironmentReset();
}
bool SndGetReverb() { return State().reverb; }
void SndSetPlayInBackground(bool on) { State().background = on; }
bool SndGetPlayInBackground() { return State().background; }

void SndSetForceStereo(bool on) {
    MainState& s = State();
    bool changed = s.forceStereo != on;
    s.forceStereo = on;
    UpdateMode();
    if (changed && !SndIsNullDevice()) SndReinit();
}

void SndSetChannelLevel(int32_t level) {
    MainState& s = State();
    if (level == static_cast<int32_t>(s.level)) return;
    // Values outside 0 to 4 go to the nearer end, since the level indexes kTuning: 7 is stored as
    // 4.
    s.level = static_cast<uint32_t>(level < 0 ? 0 : (level > 4 ? 4 : level));
    // A copy of the row's value in an atomic, so the decode thread does not have to read the
    // level.
    s.decodeSteps = Row().decodeChunks;
    UpdateChannelLimit();
}
int32_t SndGetChannelLevel() { return static_cast<int32_t>(State().level); }

void SndSetGroupVolume(uint32_t group, float v) {
    ASSERTMSG(group < kGroups, "SndMain.cpp: volume group out of range");
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    int32_t mb = SndVolumeToMb(v);
    // Compares the converted values, so a change too small to alter the level does not touch the
    // voices.
    if (mb == State().userVolume[group]) return;
    State().userVolume[group] = mb;
    ApplyGroup(group);
}

float SndGetGroupVolume(uint32_t group) {
    ASSERTMSG(group < kGroups, "SndMain.cpp: volume group out of range");
    float v = SndMbToVolume(State().userVolume[group]);
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Starts from the level reached so far, so it can replace a running fade without a jump. The new
// level shows up in UpdateGroupFades, also with ms = 0, where the next step goes straight to the
// target.
void SndFadeGroup(uint32_t group, uint32_t ms, float target) {
    ASSERTMSG(group < kGroups, "SndMain.cpp: volume group out of range");
    ASSERTMSG(target >= 0.0f && target <= 1.0f, "SndMain.cpp: fade target outside 0-1");
    GroupFade& f = State().fades[group];
    f.start = State().clock;
    f.end = f.start + ms;
    f.from = SndMbToVolume(f.level);
    f.to = target;
    f.active = true;
}

// Goes through the setters so that their side effects happen: changing hardware mixing or forced
// stereo restarts a running device.
void SndResetOptions() {
    SndSetPlayInBackground(false);
    SndSetHardwareMixing(false);
    SndSetReverb(false);
    SndSetChannelLevel(2);
    SndSetForceStereo(false);
    for (uint32_t g = 0; g < kGroups; ++g) SndSetGroupVolume(g, 0.8f);
}

bool SndHasHardware3d() { return SndGetDevice()->GetHardware3dChannels() > 15; }
bool SndHasReverb() { return SndGetDevice()->GetEaxVersion() > 0; }
uint32_t SndGetHardwareMode() { return State().mode; }

// ---- 3D --------------------------------------------------------------------------

void SndSetListener(const Vector3* position, const Vector3* direction) {
    MainState& s = State();
    // Set even when the move is too small to be stored, because a pending commit waits for this
    // flag.
    s.listenerChanged = true;
    float dx = position->x - s.listenerPos.x, dy = position->y - s.listenerPos.y,
          dz = position->z - s.listenerPos.z;
    float dot = direction->x * s.listenerDir.x + direction->y * s.listenerDir.y +
                direction->z * s.listenerDir.z;
    // The comparison is with the last stored listener, so small steps add up until they pass the
    // threshold: at level 2, three moves of 10 units store the third one, since 30 is more than
    // 24. The cosine test expects directions of length 1.
    if (dx * dx + dy * dy + dz * dz > Row().moveDistSq || std::fabs(dot) < Row().turnCos) {
        s.listenerPos = *position;
        s.listenerDir = *direction;
    }
}

void SndSet3dParams(float rolloff, float minScale, float maxScale, float defaultDistance) {
    ASSERTMSG(rolloff >= 0.0f && rolloff <= 10.0f, "SndMain.cpp: rolloff outside 0-10");
    MainState& s = State();
    s.commitDue = true;
    // Sounds are culled by squared distance, which saves a root per voice. The values from
    // ResetListener give 100 * 1080 = 108000 units.
    float cull = maxScale * defaultDistance;
    s.cullDistSq = cull * cull;
    SndGetDevice()->Set3dParams(rolloff, minScale, maxScale, defaultDistance);
}

// ---- Parameters and events -------------------------------------------------------

void SndSetParam(uint32_t id, uint32_t value) {
    State().params[id] = value;
    // The music state record mirrors these two parameters.
    if (id == SND_PARAM_MUSIC_STATE) SndMusicSyncParams(&value, nullptr);
    if (id == SND_PARAM_MUSIC_SELECTOR) SndMusicSyncParams(nullptr, &value);
}

// A parameter that was not set reads as 0, the same as one set to 0.
uint32_t SndGetParam(uint32_t id) {
    auto it = State().params.find(id);
    return it == State().params.end() ? 0 : it->second;
}

void SndAddEventHandler(SndEventProc proc, uint32_t id, uint32_t user) {
    ASSERTMSG(proc, "SndMain.cpp: null event procedure");
    State().events.emplace(id, EventHandler{proc, user});
}

void SndRemoveEventHandler(uint32_t id) {
    auto it = State().events.find(id);
    if (it != State().events.end()) State().events.erase(it);
}

void SndFireEvent(uint32_t id) {
    auto it = State().events.find(id);
    // The user value is handed back to the procedure as it was registered; an event without a
    // handler does nothing.
    if (it != State().events.end()) it->second.proc(it->second.user);
}

uint32_t SndGetStat(uint32_t index) {
    switch (index) {
        case 0:
            // Streams are left out, so the load factor measures the ordinary voices against the
            // channel limit.
            return SndSoundsVoiceCount() - SndSoundsStreamCount();
        case 1:
            return SndSoundsStreamCount();
        case 2:
            return SndSoundsScriptCount();
        case 4:
            return SndCacheLoadCount();
        default:
            return 0;
    }
}

// ---- Play calls ------------------------------------------------------------------

HSound SndPlayEx(const char16_t* name, const SndPlayParams* params) {
    ASSERTMSG(name, "SndMain.cpp: play of no name");
    uint32_t flags = params->flags;
    CSoundHandle* obj = nullptr;
    HSound h = nullptr;
    if (flags & SND_NO_HANDLE) {
        ASSERTMSG(!(flags & SND_LOOP), "SndMain.cpp: looping sound without a handle");
        flags |= SND_HANDLELESS;
    } else {
        obj = new CSoundHandle;
        // Created before the device is checked, so a caller gets a handle that resolves even while
        // sound is off.
        h = HandleCreate(obj, "HSound", HANDLE_KEY_SOUND, nullptr, nullptr);
    }
    if (SndIsNullDevice()) return h;
    // A distance of 0 means none was given, and panning wins over 3D placement when both are asked
    // for.
    if ((flags & SND_DISTANCE) && params->distance == 0.0f) flags &= ~SND_DISTANCE;
    if ((flags & SND_3D) && (flags & SND_PAN)) flags &= ~SND_3D;
    SndCachePlay(name, obj, flags, params);
    return h;
}

HSound SndPlay(const char16_t* name, uint32_t flags) {
    ASSERTMSG(!(flags & 0xF0001F80u), "SndMain.cpp: flags not allowed in SndPlay");
    SndPlayParams p{};
    p.flags = flags;
    return SndPlayEx(name, &p);
}

HSound SndPlay3d(const char16_t* name, uint32_t flags, const Vector3* position, float distance) {
    ASSERTMSG(!(flags & 0xF0000380u), "SndMain.cpp: flags not allowed in SndPlay3d");
    SndPlayParams p{};
    // SndPlayEx takes the distance flag off again when distance is 0.
    p.flags = flags | SND_3D | SND_DISTANCE;
    p.position = *position;
    p.distance = distance;
    return SndPlayEx(name, &p);
}

// Resolves a handle that has to be valid. Its sound member may still be null, so the callers test
// it before use.
static CSoundHandle* pHandle(HSound h) {
    auto* obj = HandleGetAs<CSoundHandle>(h, HANDLE_KEY_SOUND);
    ASSERTMSG(obj, "SndMain.cpp: sound handle does not resolve");
    return obj;
}

bool SndIsPlaying(HSound h) { return pHandle(h)->sound != nullptr; }

bool SndSetPosition(HSound h, const Vector3* position) {
    CSoundImp* s = pHandle(h)->sound;
    if (!s) return false;
    s->SetPosition(position);
    return true;
}

void SndSetVolume(HSound h, float v) {
    ASSERTMSG(v >= 0.0f && v <= 1.0f, "SndMain.cpp: volume outside 0-1");
    if (CSoundImp* s = pHandle(h)->sound) s->SetVolume(v);
}

void SndStop(HSound h, uint32_t fadeMs) {
    CSoundImp* s = pHandle(h)->sound;
    if (!s) return;
    // The fade has to start before the sound is destroyed, because the buffer and the final volume
    // are read from it.
    if (fadeMs && s->buffer) SndFadeStart(s->buffer, fadeMs, s->params.finalVolume);
    SndSoundDestroy(s);
}

void SndStopAll(uint32_t fadeMs) {
    // The fades are started while the sounds still exist; the two calls at the end then take them
    // down.
    SndSoundsFadeAll(fadeMs);
    SndMusicStopAll(fadeMs);
    SndSoundsDestroyAll();
    SndMusicShutdown();
}

void SndDetachSound(HSound h) {
    if (CSoundImp* s = pHandle(h)->sound) s->Detach();
}

float SndGetSoundLevel(HSound h) {
    CSoundImp* s = pHandle(h)->sound;
    return s ? s->GetLevel() : 0.0f;
}

void SndSetSoundParam(HSound h, uint32_t, uint32_t) { pHandle(h); }

// ---- Inside the sound system -----------------------------------------------------

SndDevice* SndGetDevice() {
    // Loaded once, so the test and the result agree even if another thread sees the device change
    // in between. The result is never a null pointer as long as the null device exists.
    SndDevice* d = State().device.load();
    return d ? d : SndNullDevice();
}
bool SndIsNullDevice() { return SndGetDevice() == SndNullDevice(); }
uint32_t SndGetTime() { return State().clock; }
float SndGetTimeSec() { return State().clock / 1000.0f; }
uint32_t SndGetFrameMs() { return State().frameMs; }
float SndGetFrameSec() { return State().frameMs / 1000.0f; }
uint32_t SndGetMaxLoads() { return Row().maxLoads; }
uint32_t SndGetUpdateMs() { return Row().updateMs; }
uint32_t SndGetDecodeSteps() { return State().decodeSteps.load(); }
float SndGetMoveThreshold() { return Row().moveDistSq; }
const Vector3* SndGetListenerPos() { return &State().listenerPos; }
float SndGetCullDistSq() { return State().cullDistSq; }
void SndMark3dDirty() { State().commitDue = true; }
bool SndIsAppActive() { return State().appActive; }
// The fade and the user's volume add up because both are converted levels: a user volume of -193
// with the fade at 0 gives -193. A group outside the table changes nothing.
int32_t SndGetGroupMb(uint32_t group) {
    if (group >= kGroups) return 0;
    return State().fades[group].level + State().userVolume[group];
}
float SndGetLoadFactor() { return State().loadFactor; }
uint32_t SndGetChannelLimit() { return State().channelLimit; }
