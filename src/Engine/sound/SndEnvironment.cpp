/*
 * Parses reverb environments from profile text into a list, mixes up to four of them into one
 * record for the device, and works out how much the map muffles a voice. SndEnvironmentUpdate
 * takes a source's script signal as an index into the list and its user volume as the weight, and
 * stores and sends a mix that differs from the last one. SndOcclusionBeginFrame clears the ray
 * count and moves the global limit; SndComputeOcclusion then spends that count and applies that
 * limit, so BeginFrame has to come first in a frame. Everything shares one EnvState, which has no
 * lock.
 */
#include "Engine/sound/SndEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Profile.h"
#include "Base/rtl/Random.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndScript.h"
#include "Engine/sound/SndSound.h"
#include "Engine/sound/SndUtility.h"

namespace {

// The record is handled as an array of 4-byte words so that clamping and blending can loop over
// it; the assert below stops the build when a field is added without revisiting the range table.
constexpr uint32_t kWords = sizeof(SndEnvironment) / 4;
static_assert(kWords == 23, "the environment record is 23 words");
constexpr uint32_t kMaxSources = 4;

// Per word of the environment record: integer or float, and its range.
struct FieldRange {
    bool integer;
    float lo, hi;
};
// Row i has to describe word i of the record, because the integer flag also decides how the word's
// bits are read. The low bound doubles as the starting point of the blend, see BaseEnvironment.
constexpr FieldRange kEnvRange[kWords] = {
    {true, -10000, 0},      {true, -10000, 0},    {true, -10000, 0},      {false, 0.0f, 10.0f},
    {false, 0.1f, 20.1f},   {false, 0.1f, 2.0f},  {false, 0.1f, 2.0f},    {true, -10000, 1000},
    {false, 0.0f, 0.3f},    {false, -1.0f, 1.0f}, {false, -1.0f, 1.0f},   {false, -1.0f, 1.0f},
    {false, 0.075f, 0.25f}, {false, 0.0f, 1.0f},  {false, 0.04f, 4.0f},   {false, 0.0f, 1.0f},
    {true, -10000, 2000},   {false, 0.0f, 1.0f},  {false, -1.0f, 1.0f},   {false, -1.0f, 1.0f},
    {false, -1.0f, 1.0f},   {false, 0.0f, 1.0f},  {false, -100.0f, 0.0f},
};

// A linear fade: from and to are volumes from 0 to 1, start and end are times on the sound clock
// in milliseconds, and level is the converted value that readers get.
struct Fade {
    float from = 1.0f, to = 1.0f;
    uint32_t start = 0, end = 0;
    int32_t level = 0;
    bool active = false;
};

struct EnvState {
    std::vector<SndEnvironment> list;
    SndEnvironment current{};
    // Plain pointers that SndEnvironmentUpdate dereferences, so a sound has to be removed here
    // before it is destroyed. The order counts: only the first kMaxSources entries are blended.
    std::vector<CSoundImp*> sources;
    Fade limit;
    uint32_t traces = 0;
};

EnvState& State() {
    static EnvState s;
    return s;
}

// Word access to the records: every word is an i32 or an f32.
int32_t GetInt(const void* rec, uint32_t i) {
    int32_t v;
    // Copying the bytes avoids the aliasing violation that reading through a cast pointer could
    // be.
    std::memcpy(&v, static_cast<const uint8_t*>(rec) + 4 * i, 4);
    return v;
}
float GetFloat(const void* rec, uint32_t i) {
    float v;
    std::memcpy(&v, static_cast<const uint8_t*>(rec) + 4 * i, 4);
    return v;
}
void SetInt(void* rec, uint32_t i, int32_t v) {
    std::memcpy(static_cast<uint8_t*>(rec) + 4 * i, &v, 4);
}
void SetFloat(void* rec, uint32_t i, float v) {
    std::memcpy(static_cast<uint8_t*>(rec) + 4 * i, &v, 4);
}

// The zero point of the blend: every word at the low end of its range. A source of weight 0 adds
// nothing to it.
SndEnvironment BaseEnvironment() {
    SndEnvironment e{};
    for (uint32_t i = 0; i < kWords; ++i) {
        if (kEnvRange[i].integer)
            SetInt(&e, i, int32_t(kEnvRange[i].lo));
        else
            SetFloat(&e, i, kEnvRange[i].lo);
    }
    return e;
}

// The record a section without keys gives.
SndEnvironment DefaultEnvironment() {
    SndEnvironment e{};
    e.roomEffect = -1000;
    e.roomEffectHF = -100;
    e.roomEffectLF = 0;
    e.roomRolloffFactor = 0.0f;
    e.decayTime = 1.49f;
    e.decayHFRatio = 0.83f;
    e.decayLFRatio = 1.0f;
    e.reflections = -2602;
    e.reflectionsDelay = 0.007f;
    e.echoTime = 0.25f;
    e.modulationTime = 0.25f;
    e.reverb = 200;
    e.reverbDelay = 0.011f;
    e.reverbPan[0] = 1.0f;
    e.airAbsorptionHF = -5.0f;
    return e;
}

// Needed after blending, since the sources add up without being normalised. Two sources at weight
// 1 with 15.0 in word 4 (range 0.1 to 20.1) give 0.1 + 14.9 + 14.9 = 29.9, which becomes 20.1.
void ClampEnvironment(SndEnvironment* e) {
    for (uint32_t i = 0; i < kWords; ++i) {
        const FieldRange& r = kEnvRange[i];
        if (r.integer)
            SetInt(e, i, std::clamp(GetInt(e, i), int32_t(r.lo), int32_t(r.hi)));
        else
            SetFloat(e, i, std::clamp(GetFloat(e, i), r.lo, r.hi));
    }
}

template <class T>
T Clamp(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Runs on the whole record at the end of SndComputeOcclusion, so fields that were filled in
// elsewhere are bounded too.
void ClampOcclusion(SndOcclusion* o) {
    o->direct = Clamp(o->direct, -10000, 1000);
    o->directHF = Clamp(o->directHF, -10000, 0);
    o->room = Clamp(o->room, -10000, 1000);
    o->roomHF = Clamp(o->roomHF, -10000, 0);
    o->roomRolloffFactor = Clamp(o->roomRolloffFactor, 0.0f, 10.0f);
    o->obstruction = Clamp(o->obstruction, -10000, 0);
    o->obstructionLFRatio = Clamp(o->obstructionLFRatio, 0.0f, 1.0f);
    o->occlusion = Clamp(o->occlusion, -10000, 0);
    o->occlusionLFRatio = Clamp(o->occlusionLFRatio, 0.0f, 1.0f);
    o->exclusion = Clamp(o->exclusion, -10000, 0);
    o->exclusionLFRatio = Clamp(o->exclusionLFRatio, 0.0f, 1.0f);
}

}  // namespace

// Appends one record per section, so a section's place in the text becomes its index, counted on
// from what earlier loads left in the list. False means the text did not parse or held no section.
bool SndEnvironmentLoadText(const char16_t* text, uint32_t count) {
    EnvState& s = State();
    HProfile profile = ProfileCreate();
    if (!ProfileParseText(profile, text, count)) {
        HandleClose(profile);
        return false;
    }
    size_t before = s.list.size();
    HProfSectionEnum e = ProfileSectionEnumCreate(profile);
    while (const char16_t* sec = ProfileSectionEnumNext(e)) {
        const SndEnvironment d = DefaultEnvironment();
        // The index picks one value of a key that has several: the pan vectors read values 0, 1
        // and 2 of the same key.
        auto f = [&](const char16_t* key, float def, uint32_t index = 0) {
            return ProfileGetFloat(profile, sec, key, def, index);
        };
        auto n = [&](const char16_t* key, int32_t def) {
            return ProfileGetInt(profile, sec, key, def, 0);
        };
        // Values are stored as read, without a range check; the clamp comes after the blend in
        // SndEnvironmentUpdate.
        SndEnvironment env{};
        env.roomEffect = n(u"RoomEffect", d.roomEffect);
        env.roomEffectHF = n(u"RoomEffectHF", d.roomEffectHF);
        env.roomEffectLF = n(u"RoomEffectLF", d.roomEffectLF);
        env.roomRolloffFactor = f(u"RoomRolloffFactor", d.roomRolloffFactor);
        env.decayTime = f(u"DecayTime", d.decayTime);
        env.decayHFRatio = f(u"DecayHFRatio", d.decayHFRatio);
        env.decayLFRatio = f(u"DecayLFRatio", d.decayLFRatio);
        env.reflections = n(u"Reflections", d.reflections);
        env.reflectionsDelay = f(u"ReflectionsDelay", d.reflectionsDelay);
        for (uint32_t i = 0; i < 3; ++i)
            env.reflectionsPan[i] = f(u"ReflectionsPan", d.reflectionsPan[i], i);
        env.echoTime = f(u"EchoTime", d.echoTime);
        env.echoDepth = f(u"EchoDepth", d.echoDepth);
        env.modulationTime = f(u"ModulationTime", d.modulationTime);
        env.modulationDepth = f(u"ModulationDepth", d.modulationDepth);
        env.reverb = n(u"Reverb", d.reverb);
        env.reverbDelay = f(u"ReverbDelay", d.reverbDelay);
        for (uint32_t i = 0; i < 3; ++i) env.reverbPan[i] = f(u"ReverbPan", d.reverbPan[i], i);
        env.environmentDiffusion = f(u"EnvironmentDiffusion", d.environmentDiffusion);
        env.airAbsorptionHF = f(u"AirAbsorptionHF", d.airAbsorptionHF);
        s.list.push_back(env);
    }
    HandleClose(e);
    HandleClose(profile);
    return s.list.size() > before;
}

bool SndEnvironmentLoadFile(const char16_t* name) {
    // Comes before the name check, so a call without a name still drops a running fade and puts
    // the limit back to 0.
    State().limit = Fade{};
    if (!name || !name[0]) return false;
    uint32_t error = 0;
    HFile file = FileOpen(name, FILE_FLAG_READ, &error);
    const char16_t* text = nullptr;
    uint32_t length = 0;
    if (file) text = FileReadText(file, &length);
    bool ok = text && SndEnvironmentLoadText(text, length);
    if (!ok) {
        if (FileId id = FileNameToId(name))
            LogPrintfW(kLogError, u"Sound: Failed to load eax init file %#08x", id);
        else
            LogPrintfW(kLogError, u"Sound: Failed to load eax init file %s", name);
    }
    // The parsed records hold numbers and no pointers into the text, so the text can be given back
    // now. It has to happen while the file handle is still open.
    if (text) FileUnlockData(file, text);
    HandleCloseSafe(file);
    return ok;
}
void SndEnvironmentsFree() {
    EnvState& s = State();
    s.list.clear();
    s.list.shrink_to_fit();
    s.sources.clear();
    s.current = SndEnvironment{};
    s.limit = Fade{};
    s.traces = 0;
}

uint32_t SndEnvironmentCount() { return uint32_t(State().list.size()); }

// The pointer leads into the vector, so a later load or SndEnvironmentsFree can invalidate it. An
// index at or past the count gives null.
const SndEnvironment* SndEnvironmentGet(uint32_t index) {
    EnvState& s = State();
    return index < s.list.size() ? &s.list[index] : nullptr;
}

// Builds a record with the room effect at its lowest value and sends it straight to the device,
// without asking whether reverb is on; SndSetReverb(false) relies on that.
void SndEnvironmentReset() {
    EnvState& s = State();
    SndEnvironment e = DefaultEnvironment();
    e.roomEffect = -10000;
    e.roomEffectHF = 0;
    e.roomEffectLF = 0;
    s.current = e;
    SndGetDevice()->SetEnvironment(&s.current);
}

const SndEnvironment* SndEnvironmentCurrent() { return &State().current; }

void SndEnvironmentAddSource(CSoundImp* sound) {
    EnvState& s = State();
    // Removing first keeps a sound in the list once and moves one that is added again to the end,
    // behind the sources that take the four blend slots.
    SndEnvironmentRemoveSource(sound);
    s.sources.push_back(sound);
}

void SndEnvironmentRemoveSource(CSoundImp* sound) {
    EnvState& s = State();
    auto it = std::find(s.sources.begin(), s.sources.end(), sound);
    if (it != s.sources.end()) s.sources.erase(it);
}

// Computes base + sum of w * (environment - base) for each word. With base -10000, an environment
// value of -1000 and w = 0.5, the source adds 4500 and the word becomes -5500. With no list or no
// sources it returns early and the last mix stays in force.
void SndEnvironmentUpdate() {
    EnvState& s = State();
    if (s.list.empty() || s.sources.empty()) return;
    const SndEnvironment base = BaseEnvironment();
    SndEnvironment out = base;
    for (size_t k = 0; k < s.sources.size() && k < kMaxSources; ++k) {
        CSoundImp* snd = s.sources[k];
        // A source without a script, or with a signal outside the list, adds nothing but still
        // uses up one of the four slots.
        if (!snd->script) continue;
        uint32_t index = SndScriptGetSignal(snd->script);
        if (index >= s.list.size()) continue;
        const SndEnvironment& env = s.list[index];
        float w = SndMbToVolume(snd->GetUserVolume());
        for (uint32_t i = 0; i < kWords; ++i) {
            if (kEnvRange[i].integer) {
                float d = float(GetInt(&env, i) - GetInt(&base, i));
                SetInt(&out, i, GetInt(&out, i) + int32_t(w * d));
            } else {
                float d = GetFloat(&env, i) - GetFloat(&base, i);
                SetFloat(&out, i, GetFloat(&out, i) + w * d);
            }
        }
    }
    ClampEnvironment(&out);
    // A byte compare is enough because the record is made of 4-byte words throughout; it spares
    // the device a call when nothing changed.
    if (std::memcmp(&out, &s.current, sizeof out) != 0) {
        s.current = out;
        if (SndGetReverb()) SndGetDevice()->SetEnvironment(&s.current);
    }
}

void SndOcclusionGetDefault(SndOcclusion* out) {
    *out = SndOcclusion{};
    out->occlusionRoomRatio = 1.5f;
    out->obstructionLFRatio = 0.25f;
    out->occlusionLFRatio = 0.25f;
    out->exclusionLFRatio = 1.0f;
}

// Once per frame, before the voices: gives them a fresh ray budget and moves the limit along its
// fade.
void SndOcclusionBeginFrame() {
    EnvState& s = State();
    s.traces = 0;
    Fade& f = s.limit;
    if (!f.active) return;
    uint32_t now = SndGetTime();
    float v = f.to;
    // The signed difference keeps working when the 32-bit clock wraps: with end at 4294967290 and
    // now at 5 it is 11, so the fade is over.
    if (static_cast<int32_t>(now - f.end) < 0) {
        uint32_t span = f.end - f.start;
        float t = float(now - f.start) / float(span ? span : 1);
        v = f.from + t * (f.to - f.from);
    } else {
        f.active = false;
    }
    f.level = SndVolumeToMb(Clamp(v, 0.0f, 1.0f));
}

void SndOcclusionFade(uint32_t ms, float target) {
    Fade& f = State().limit;
    target = Clamp(target, 0.0f, 1.0f);
    // Starts from the level reached so far, so a fade that interrupts another one continues
    // without a jump. With ms = 0 the target applies at once and no fade is active.
    f.from = SndMbToVolume(f.level);
    f.to = target;
    f.start = SndGetTime();
    f.end = f.start + ms;
    f.active = ms != 0;
    if (!ms) f.level = SndVolumeToMb(target);
}

int32_t SndOcclusionLimit() { return State().limit.level; }
uint32_t SndOcclusionTraceCount() { return State().traces; }

// The caller keeps rec, target and nextCheck for each voice between calls: rec->occlusion is the
// smoothed state, target is where it is heading, and nextCheck is the time of the next ray test,
// with 0 meaning none was made yet.
void SndComputeOcclusion(const Vector3* pos, int32_t roomLevel, SndOcclusion* rec, float* target,
                         float* nextCheck) {
    EnvState& s = State();
    bool reverb = SndGetReverb();
    rec->room = rec->roomHF = reverb ? roomLevel : -10000;
    float current = SndMbToVolume(rec->occlusion);
    bool first = *nextCheck == 0.0f;
    float now = SndGetTimeSec();
    if (now >= *nextCheck) {
        Vector3 ear = *SndGetListenerPos();
        // Works on a copy, so the stored listener position stays as it is; the ray starts 120
        // units below it.
        ear.z -= 120.0f;
        float dx = pos->x - ear.x, dy = pos->y - ear.y, dz = pos->z - ear.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        const SndDevices& program = SndDeviceTable();
        bool mapLoaded = program.mapIsLoaded && program.mapIsLoaded() && program.mapTraceRay;
        // A ray is cast only beyond 240 units (57600 is 240 squared). Voices already tested share
        // three rays a frame, while a voice's first test ignores that budget. When no ray is cast
        // nextCheck stays put, so the next call tries again.
        if (mapLoaded && reverb && d2 > 57600.0f && SndGetChannelLevel() > 2 &&
            (s.traces <= 2 || first)) {
            float fraction = 1.0f;
            bool hit = program.mapTraceRay(&ear, pos, 28, &fraction);
            // A hit in the last quarter of the ray counts as clear, so geometry close to the sound
            // does not muffle it. The next test is set about 1.5 to 2 seconds ahead, at random,
            // which spreads the voices' tests over frames.
            bool occluded = hit && fraction < 0.75f;
            *nextCheck = now + float(RandomRange(0, 500) + 1500) / 1000.0f;
            // The occluded target sinks with distance: about 0.394 at 1000 units, and 0.2 from
            // roughly 5995 units on, where the min takes hold.
            ++s.traces;
            *target = occluded ? 0.4f - 0.2f * std::min(d2 * 2.7822294e-8f, 1.0f) : 1.0f;
        } else {
            *target = 1.0f;
        }
    }
    float value;
    // A voice not yet tested takes its target at once; later changes move by 0.5 per second, so
    // going from 1.0 to 0.4 takes 1.2 seconds.
    if (first) {
        value = *target;
    } else {
        float step = 0.5f * SndGetFrameSec();
        value = current < *target ? std::min(current + step, *target)
                                  : std::max(current - step, *target);
    }
    rec->occlusion = std::min(SndVolumeToMb(Clamp(value, 0.0f, 1.0f)), s.limit.level);
    ClampOcclusion(rec);
}
