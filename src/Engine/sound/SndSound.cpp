/*
 * Keeps the live sounds and moves them from creation through start, per-frame stepping and
 * destruction. SndSoundCreate puts a sound in the voice queue, then Start either admits it to the
 * device, parks it as a silent 3D loop, or refuses it, while StartScript hands it to a script
 * instead. The SndSounds* functions then work through shared lists of raw pointers to reap ended
 * one-shots, run due scripts, give voices to the nearest loops and advance envelopes.
 * SndSoundDestroy is the one place that deletes a sound, and it takes it out of every list first.
 */
#include "Engine/sound/SndSound.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/sound/SndCache.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndEnvironment.h"
#include "Engine/sound/SndScript.h"
#include "Engine/sound/SndUtility.h"

namespace {

// The lists hold raw pointers and overlap: a playing one-shot with an envelope sits in voices,
// playing and envelopes at once. A loop without a voice is in loops but not in voices.
struct SoundState {
    std::vector<CSoundImp*> voices;   // the voice queue
    std::vector<CSoundImp*> scripts;  // scripted sounds, each with its due time
    std::vector<CSoundImp*> playing;  // started one-shots, oldest first
    std::vector<CSoundImp*> envelopes;
    std::vector<CSoundImp*> loops;  // looping 3D sounds
    uint32_t streams = 0;
};

SoundState& State() {
    static SoundState s;
    return s;
}

// An absent sound is no error, so SndSoundDestroy can call this for each list without knowing
// which ones hold the sound.
void Unlink(std::vector<CSoundImp*>& list, CSoundImp* s) {
    auto it = std::find(list.begin(), list.end(), s);
    if (it != list.end()) list.erase(it);
}

// Compares pointers without reading through them, so it may be asked about a sound that has
// already been deleted.
bool Contains(const std::vector<CSoundImp*>& list, const CSoundImp* s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// inVoiceQueue mirrors membership in the queue, so a repeated join adds no duplicate. Change the
// queue only through this pair, or the flag and the list disagree.
void JoinVoices(CSoundImp* s) {
    if (!s->inVoiceQueue) State().voices.push_back(s);
    s->inVoiceQueue = true;
}

void LeaveVoices(CSoundImp* s) {
    if (s->inVoiceQueue) Unlink(State().voices, s);
    s->inVoiceQueue = false;
}

// Envelope value at the envelope's elapsed time; the index moves forward.
// Integer envelopes interpolate truncated toward zero.
template <bool Integer>
float EnvelopeValue(SndEnvelope& env, const std::vector<SndEnvelopePoint>& pts) {
    // The code below reads pts[env.index] at once, so at least one point is required.
    ASSERTMSG(!pts.empty(), "SndEnvelope.h: empty envelope in use");
    while (env.index + 1 < pts.size() && pts[env.index + 1].timeMs <= env.elapsedMs) ++env.index;
    const SndEnvelopePoint& a = pts[env.index];
    float va = Integer ? float(a.mb) : a.value;
    if (env.index + 1 >= pts.size() || env.elapsedMs <= a.timeMs) return va;
    const SndEnvelopePoint& b = pts[env.index + 1];
    float vb = Integer ? float(b.mb) : b.value;
    // The divisor can't be 0: the loop above stopped with b later than the elapsed time, and the
    // elapsed time is past a. With points (0 ms, -1000) and (400 ms, 0), 100 ms gives t = 0.25 and
    // the value -750.
    float t = float(env.elapsedMs - a.timeMs) / float(b.timeMs - a.timeMs);
    float v = va + t * (vb - va);
    return Integer ? float(int32_t(v)) : v;
}

// Only EnvelopeValue moves the index, so ask this after it. The last point's value has then been
// returned already.
bool EnvelopeDone(const SndEnvelope& env, const std::vector<SndEnvelopePoint>& pts) {
    return env.index + 1 >= pts.size();
}

// A sound that isn't 3D is in range and leaves outDistSq unwritten. Distances stay squared, so the
// sound's own factor is squared too: with a cull value of 10000 (100 units) and a distance of 0.5,
// the limit becomes 2500, or 50 units. A distance of 0 leaves the limit unscaled.
bool InRange(const SndPlayParams& p, float* outDistSq) {
    if (!(p.flags & SND_3D)) return true;
    const Vector3* l = SndGetListenerPos();
    float dx = p.position.x - l->x, dy = p.position.y - l->y, dz = p.position.z - l->z;
    float d2 = dx * dx + dy * dy + dz * dz;
    if (outDistSq) *outDistSq = d2;
    float cull = SndGetCullDistSq();
    if ((p.flags & SND_DISTANCE) && p.distance != 0.0f) cull *= p.distance * p.distance;
    return d2 < cull;
}

bool IsAlive(CSoundImp* s) {
    // A timed loop ends by the clock, whatever the device reports. The signed difference stays
    // right when the millisecond counter wraps.
    if (s->params.flags & SND_TIMED_LOOP)
        return static_cast<int32_t>(SndGetTime() - s->startTime) <
               static_cast<int32_t>(s->params.durationMs);
    return s->IsPlaying();
}

// Takes the voice away but keeps the sound, which still counts as playing. Leaving the queue frees
// its place for admission in Start. A streamed sound keeps its buffer, which Realize then finds
// again.
void Virtualize(CSoundImp* s) {
    if (s->script || s->isVirtual) return;
    s->isVirtual = true;
    LeaveVoices(s);
    if (s->buffer && !(s->params.flags & SND_STREAMED)) {
        SndGetDevice()->ReleaseSound(s->buffer);
        s->buffer = nullptr;
    }
}

void Realize(CSoundImp* s) {
    if (s->script || !s->isVirtual) return;
    s->isVirtual = false;
    JoinVoices(s);
    if (s->buffer) {
        SndGetDevice()->IsPlaying(s->buffer);
        return;
    }
    s->buffer = s->sample->GetVoice();
    if (!s->buffer) return;
    SndSoundUpdateVolume(s);
    SndMark3dDirty();
    SndGetDevice()->Play(&s->params, s->sample->GetFormat(), s->buffer);
}

}  // namespace

// A higher class wins a voice in Start. SND_PRIORITY matters only below group 2: group 1 with the
// flag gives 2 and without it 1, while group 3 gives 4 either way.
uint32_t SndPriorityClass(uint32_t flags) {
    if (flags & SND_LOOP) return 6;
    switch (flags & SND_GROUP_MASK) {
        case 4:
            return 5;
        case 3:
            return 4;
        case 2:
            return 3;
        default:
            break;
    }
    if (flags & SND_PRIORITY) return 2;
    return (flags & SND_GROUP_MASK) == 1 ? 1 : 0;
}

CSoundHandle::~CSoundHandle() {
    ASSERTMSG(RefCount() == 0, "SndMain.cpp: sound handle destroyed while referenced");
    // Both links are cut first, so SndSoundDestroy does not write back into this handle. A plain
    // one-shot plays on without its handle until SndSoundsReapEnded collects it; scripts and loops
    // end here.
    if (CSoundImp* s = sound) {
        s->handle = nullptr;
        sound = nullptr;
        if (s->script || (s->params.flags & SND_LOOP)) SndSoundDestroy(s);
    }
}

CSoundImp* SndSoundCreate(CSndCacheImp* sample, CSoundHandle* handle, const SndPlayParams* params,
                          uint32_t flags) {
    auto* s = new CSoundImp;
    s->sample = sample;
    s->params = *params;
    s->params.flags = flags;
    const SndEnvelope* envs[3] = {&params->volumeEnv, &params->pitchEnv, &params->panEnv};
    SndEnvelope* mine[3] = {&s->params.volumeEnv, &s->params.pitchEnv, &s->params.panEnv};
    for (int i = 0; i < 3; ++i) {
        if (envs[i]->points && envs[i]->count)
            s->envPoints[i].assign(envs[i]->points, envs[i]->points + envs[i]->count);
        // The pointer copied with the request still refers to the caller's array. It is cleared so
        // that the sound depends only on its own copy in envPoints.
        mine[i]->points = nullptr;
        mine[i]->count = static_cast<uint32_t>(s->envPoints[i].size());
    }
    SndOcclusionGetDefault(&s->occlusion);
    if (handle) {
        s->handle = handle;
        handle->sound = s;
    }
    sample->AddSound(s);
    // A reference into the stored parameters, so the flags added below stay with the sound.
    uint32_t& f = s->params.flags;
    if (!(f & SND_CATEGORY)) {
        s->params.categoryId = SndCategoryGetDefaultId();
        f |= SND_CATEGORY;
    }
    if (!(f & SND_EXTRA_VOLUME)) s->params.extraVolume = 0;
    // Filtered sounds join this list even without an envelope, because SndSoundsUpdateEnvelopes
    // also drives their filter.
    if (f & (SND_FILTERED | SND_VOLUME_ENV | SND_PITCH_ENV | SND_PAN_ENV))
        State().envelopes.push_back(s);
    // The starting values are worked out now so that the first Play already uses them. An envelope
    // flag without points fails the assertion in EnvelopeValue.
    if (f & SND_PITCH_ENV)
        s->params.pitch = EnvelopeValue<false>(s->params.pitchEnv, s->envPoints[1]);
    if (f & SND_PAN_ENV) s->params.pan = EnvelopeValue<false>(s->params.panEnv, s->envPoints[2]);
    if (f & SND_VOLUME_ENV)
        s->params.extraVolume = int32_t(EnvelopeValue<true>(s->params.volumeEnv, s->envPoints[0]));
    s->category = SndCategoryGet(s->params.categoryId);
    // A request without a group takes its category's. This must come before the volume and the
    // priority class, which both depend on it: a category of type 3 leads to class 4.
    if ((f & SND_GROUP_MASK) == 0) f |= s->category->GetSoundType() & SND_GROUP_MASK;
    s->params.finalVolume = 0;
    SndSoundUpdateVolume(s);
    s->priorityClass = SndPriorityClass(f);
    JoinVoices(s);
    return s;
}

// Adds the parts in 64 bits, so they can't overflow, and clamps the sum. Group -600, user -200,
// extra 0 and category -300 give -1100; a positive sum is cut to 0. The device is called only when
// the result changes and a buffer exists, so a new buffer may need its volume set separately.
void SndSoundUpdateVolume(CSoundImp* s) {
    const SndPlayParams& p = s->params;
    int32_t v;
    if (!SndIsAppActive() && !SndGetPlayInBackground()) {
        v = SND_VOLUME_SILENT;
    } else {
        int64_t sum = int64_t(SndGetGroupMb(p.flags & SND_GROUP_MASK)) + p.userVolume +
                      p.extraVolume + (s->category ? s->category->GetVolume() : 0);
        v = static_cast<int32_t>(std::clamp<int64_t>(sum, SND_VOLUME_SILENT, 0));
    }
    if (v != s->params.finalVolume) {
        s->params.finalVolume = v;
        if (s->buffer) SndGetDevice()->SetVolume(s->buffer, v);
    }
}

// The pointer is dead after this call, and the shared lists have changed. A caller walking one of
// them must copy it or start again from the front.
void SndSoundDestroy(CSoundImp* s) {
    SoundState& st = State();
    if (s->handle) {
        s->handle->sound = nullptr;
        s->handle = nullptr;
    }
    // streamCounted is set only when PrepareStream received a buffer, so both counters are undone
    // just once and only if they were raised.
    if ((s->params.flags & SND_STREAMED) && s->buffer && s->streamCounted) {
        s->sample->ReleaseStreamBytes();
        --st.streams;
    }
    s->sample->RemoveSound(s);
    if (s->buffer) SndGetDevice()->ReleaseSound(s->buffer);
    s->buffer = nullptr;
    // Start sets SND_COUNTED together with AddSound. Refused sounds, scripts and 3D loops never
    // got that far and must not lower the count.
    if (s->params.flags & SND_COUNTED) {
        ASSERTMSG(s->category->GetCount() > 0, "SndSound.cpp: category count below 0");
        s->category->RemoveSound();
    }
    HandleCloseSafe(s->script);
    s->script = nullptr;
    HandleCloseSafe(s->streamTask);
    SndEnvironmentRemoveSource(s);
    Unlink(st.loops, s);
    Unlink(st.envelopes, s);
    Unlink(st.playing, s);
    Unlink(st.scripts, s);
    LeaveVoices(s);
    delete s;
}

// Cuts the link on both sides and leaves the sound alive, so destroying the handle later no longer
// affects it.
void CSoundImp::Detach() {
    if (handle) handle->sound = nullptr;
    handle = nullptr;
}

void CSoundImp::SetPosition(const Vector3* pos) {
    if (!(params.flags & SND_MOVABLE)) return;
    float dx = pos->x - params.position.x, dy = pos->y - params.position.y,
          dz = pos->z - params.position.z;
    // Measured from the last applied position, not the last call, so slow movement adds up. With a
    // threshold of 4 (squared), steps of 1 unit are applied at every second call.
    if (dx * dx + dy * dy + dz * dz < SndGetMoveThreshold()) return;
    params.position = *pos;
    SndMark3dDirty();
    if (buffer) SndGetDevice()->SetPosition(buffer, pos);
    if (script) SndScriptSetPosition(script, pos);
}

void CSoundImp::SetVolume(float v) {
    params.userVolume = SndVolumeToMb(v);
    SndSoundUpdateVolume(this);
    if (script) SndScriptSetVolume(script, v);
}

// False means call again, true means the wait is over, successfully or not. The first call only
// creates the task. After a failure the buffer stays null, and Start refuses a streamed sample
// without one.
bool CSoundImp::PrepareStream() {
    if (!streamTask) {
        ASSERTMSG(!(params.flags & SND_STREAMED), "SndSound.cpp: second stream task");
        streamTask = sample->CreateStreamTask();
        params.flags |= SND_STREAMED;
        return false;
    }
    SndBuffer b = nullptr;
    if (!sample->PollStreamTask(&streamTask, &b)) return false;
    if (!b) {
        sample->Invalidate();
        return true;
    }
    buffer = b;
    sample->AddStreamBytes();
    streamCounted = true;
    ++State().streams;
    return true;
}

// On false the sound still exists and keeps its place in the voice queue; nothing here deletes it.
bool CSoundImp::Start() {
    ASSERTMSG(category, "SndSound.cpp: sound without a category");
    SoundState& st = State();
    startTime = envTime = filterTime = SndGetTime();
    uint32_t& f = params.flags;
    // Samples with more than one channel play without 3D. Clearing SND_MOVABLE as well makes
    // SetPosition ignore them.
    if ((f & SND_3D) && sample->GetFormat()->channels > 1) f &= ~(SND_3D | SND_MOVABLE);
    // 3D loops start without a voice and skip the admission below; SndSoundsRankLoops decides
    // later which of them are heard.
    if ((f & SND_3D) && (f & SND_LOOP)) {
        st.loops.push_back(this);
        Virtualize(this);
        return true;
    }
    if ((f & SND_3D) && !(sample->GetFlags() & SND_STREAMED) && !InRange(params, nullptr))
        return false;
    // Admission: the queue holds this sound already.
    if (st.voices.size() >= SND_MAX_VOICES) {
        // Looks for the lowest class among the other sounds, the first in the queue on a tie. The
        // newcomer must rank strictly higher: against a lowest class of 2, class 3 replaces it and
        // class 2 is refused.
        CSoundImp* top = nullptr;
        for (CSoundImp* v : st.voices)
            if (v != this && (!top || v->priorityClass < top->priorityClass)) top = v;
        if (!top || priorityClass <= top->priorityClass) return false;
        SndSoundDestroy(top);
    }
    if (category->GetCount() >= category->GetLimit()) return false;
    if (!(sample->GetFlags() & SND_STREAMED)) {
        ASSERTMSG(!buffer, "SndSound.cpp: second buffer");
        buffer = sample->GetVoice();
        if (!buffer) return false;
    }
    if (!buffer) return false;
    f |= SND_COUNTED;
    category->AddSound();
    if (!(f & SND_LOOP)) st.playing.push_back(this);
    SndSoundUpdateVolume(this);
    // Set even if the call above did nothing: the volume was usually worked out at creation,
    // before there was a buffer to receive it.
    SndGetDevice()->SetVolume(buffer, params.finalVolume);
    if (f & SND_3D) SndMark3dDirty();
    SndGetDevice()->Play(&params, sample->GetFormat(), buffer);
    return true;
}

// Loops without a voice and scripted sounds count as playing although they have no device voice to
// ask.
bool CSoundImp::IsPlaying() {
    if (isVirtual || script) return true;
    return buffer && SndGetDevice()->IsPlaying(buffer);
}

// The sound itself plays nothing, so it gives up its place in the voice queue. Being due at once,
// the script first runs at the next SndSoundsStepScripts.
void CSoundImp::StartScript(HHandle code) {
    ASSERTMSG(!buffer && !script, "SndSound.cpp: script on a playing sound");
    script = SndScriptContextCreate(code, &params.position, params.distance, params.flags);
    LeaveVoices(this);
    scriptDue = SndGetTime();
    State().scripts.push_back(this);
}

void CSoundImp::OnDeviceLost() {
    if (script) SndScriptReset(script);
}

void CSoundImp::ApplyGroupVolume(uint32_t group) {
    if ((params.flags & SND_GROUP_MASK) == group) SndSoundUpdateVolume(this);
}

float CSoundImp::GetLevel() {
    if (script) return SndScriptGetLevel(script);
    if (params.flags & SND_FILTERED) return sample->GetFilterLevel();
    return 0.0f;
}

// Destroys ended sounds from the front until it meets a live one, which goes to the back. Each
// call thus polls at most one live sound: with A ended, B alive and C ended, A goes now and C at
// the next call.
void SndSoundsReapEnded() {
    SoundState& st = State();
    while (!st.playing.empty()) {
        CSoundImp* s = st.playing.front();
        if (!IsAlive(s)) {
            SndSoundDestroy(s);
            continue;
        }
        st.playing.erase(st.playing.begin());
        st.playing.push_back(s);
        break;
    }
}

void SndSoundsStepScripts() {
    SoundState& st = State();
    uint32_t now = SndGetTime();
    // Searches again after each run, since running a script or destroying its sound may change the
    // list. The signed differences order times across a counter wrap: due 0xFFFFFFF0 against now
    // 0x10 gives -32, so the script is due.
    for (;;) {
        CSoundImp* next = nullptr;
        for (CSoundImp* s : st.scripts)
            if (!next || static_cast<int32_t>(s->scriptDue - next->scriptDue) < 0) next = s;
        if (!next || static_cast<int32_t>(next->scriptDue - now) > 0) break;
        uint32_t wait = SndScriptRun(next->script);
        // Must come before the destroy below, which deletes next and also removes it from the
        // environment's sources.
        if (SndScriptTakeSignal(next->script)) SndEnvironmentAddSource(next);
        if (wait == 0)
            SndSoundDestroy(next);
        else
            next->scriptDue = now + wait;
    }
}

// Gives voices to the nearest loops of each category, up to the category's limit. With a limit of
// 2 and squared distances 9, 4 and 25, the loops at 4 and 9 are heard and the one at 25 goes
// silent.
void SndSoundsRankLoops() {
    SoundState& st = State();
    std::vector<CSoundImp*> ranked;
    for (CSoundImp* s : st.loops) {
        float d2 = 0.0f;
        if (InRange(s->params, &d2)) {
            s->distSq = d2;
            ranked.push_back(s);
        } else {
            Virtualize(s);
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const CSoundImp* a, const CSoundImp* b) {
        if (a->params.categoryId != b->params.categoryId)
            return a->params.categoryId < b->params.categoryId;
        return a->distSq < b->distSq;
    });
    uint32_t count = 0;
    for (size_t i = 0; i < ranked.size(); ++i) {
        // Relies on the sort keeping a category's loops together; the count starts anew at the
        // first of each.
        if (i == 0 || ranked[i]->params.categoryId != ranked[i - 1]->params.categoryId) count = 0;
        if (count < ranked[i]->category->GetLimit()) {
            Realize(ranked[i]);
            ++count;
        } else {
            Virtualize(ranked[i]);
        }
    }
}

void SndSoundsUpdateEnvelopes() {
    SoundState& st = State();
    uint32_t now = SndGetTime();
    // Works on a copy because finished sounds are unlinked from the real list during the walk.
    std::vector<CSoundImp*> list = st.envelopes;
    for (CSoundImp* s : list) {
        if (!Contains(st.envelopes, s)) continue;
        uint32_t& f = s->params.flags;
        if ((f & (SND_VOLUME_ENV | SND_PITCH_ENV | SND_PAN_ENV)) && s->buffer &&
            now - s->envTime >= SndGetUpdateMs()) {
            // Takes the whole time since the last step, so nothing is lost to the update interval.
            // A sound that had no buffer for a while catches up in one step.
            uint32_t elapsed = now - s->envTime;
            s->envTime = now;
            SndDevice* dev = SndGetDevice();
            if (f & SND_VOLUME_ENV) {
                SndEnvelope& e = s->params.volumeEnv;
                e.elapsedMs += elapsed;
                int32_t v = int32_t(EnvelopeValue<true>(e, s->envPoints[0]));
                if (v != s->params.extraVolume) {
                    s->params.extraVolume = v;
                    SndSoundUpdateVolume(s);
                }
                // Cleared only after the last point's value has been applied, so that value stays
                // in force.
                if (EnvelopeDone(e, s->envPoints[0])) f &= ~SND_VOLUME_ENV;
            }
            if (f & SND_PITCH_ENV) {
                SndEnvelope& e = s->params.pitchEnv;
                e.elapsedMs += elapsed;
                float v = EnvelopeValue<false>(e, s->envPoints[1]);
                if (v != s->params.pitch) {
                    s->params.pitch = v;
                    // Pitch is a factor on the sample rate: 22050 Hz at 1.5 gives 33075.
                    dev->SetFrequency(s->buffer,
                                      uint32_t(float(s->sample->GetFormat()->samplesPerSec) * v));
                }
                if (EnvelopeDone(e, s->envPoints[1])) f &= ~SND_PITCH_ENV;
            }
            if (f & SND_PAN_ENV) {
                SndEnvelope& e = s->params.panEnv;
                e.elapsedMs += elapsed;
                float v = EnvelopeValue<false>(e, s->envPoints[2]);
                if (v != s->params.pan) {
                    s->params.pan = v;
                    dev->SetPan(s->buffer, v);
                }
                if (EnvelopeDone(e, s->envPoints[2])) f &= ~SND_PAN_ENV;
            }
            if (!(f & (SND_FILTERED | SND_VOLUME_ENV | SND_PITCH_ENV | SND_PAN_ENV)))
                Unlink(st.envelopes, s);
        }
        // The filter has its own clock and isn't held to the update interval. Two calls within the
        // same millisecond still pass at least 1.
        if ((f & SND_FILTERED) && s->IsPlaying()) {
            uint32_t ms = now - s->filterTime;
            s->filterTime = now;
            s->sample->UpdateFilter(ms ? ms : 1);
        }
    }
}

void SndSoundsUpdateOcclusion() {
    SndOcclusionBeginFrame();
    for (CSoundImp* s : State().voices) {
        // Queued sounds that have no buffer yet have nothing to apply occlusion to.
        if (!s->buffer) continue;
        SndComputeOcclusion(&s->params.position, s->category ? s->category->GetEffects() : 0,
                            &s->occlusion, &s->occlusionTarget, &s->occlusionNextCheck);
        SndGetDevice()->SetSoundOcclusion(s->buffer, &s->occlusion);
    }
}

void SndSoundsFadeAll(uint32_t ms) {
    for (CSoundImp* s : State().voices)
        if (!s->isVirtual && s->buffer) SndFadeStart(s->buffer, ms, s->params.finalVolume);
}

// Each destroy unlinks the front entry, which is what ends these loops. The last pass is needed
// for loops without a voice, which are not in the voice queue.
void SndSoundsDestroyAll() {
    SoundState& st = State();
    while (!st.scripts.empty()) SndSoundDestroy(st.scripts.front());
    while (!st.voices.empty()) SndSoundDestroy(st.voices.front());
    while (!st.loops.empty()) SndSoundDestroy(st.loops.front());
}

// Scripted sounds survive and are only reset; the others are destroyed.
void SndSoundsDropForReinit() {
    SoundState& st = State();
    for (CSoundImp* s : st.scripts) s->OnDeviceLost();
    while (!st.voices.empty()) SndSoundDestroy(st.voices.front());
    while (!st.loops.empty()) SndSoundDestroy(st.loops.front());
}

// Loops without a voice are skipped here; Realize recalculates their volume when they get one
// back.
void SndSoundsApplyAppActive() {
    for (CSoundImp* s : State().voices) SndSoundUpdateVolume(s);
}

// Includes sounds that were created but not yet started.
uint32_t SndSoundsVoiceCount() { return static_cast<uint32_t>(State().voices.size()); }
uint32_t SndSoundsStreamCount() { return State().streams; }
uint32_t SndSoundsScriptCount() { return static_cast<uint32_t>(State().scripts.size()); }
uint32_t SndSoundsPlayingCount() { return static_cast<uint32_t>(State().playing.size()); }
