/*
 * Queues music requests and drives the front one through opening, waiting, playing and stopping.
 * SndMusicPlay appends a stream; SndMusicUpdate, called once per frame, steps the front stream,
 * destroys it when it is done and promotes the newest request. A stream and its CMusicHandle point
 * at each other, and whichever goes first clears the link, so either may outlive the other. Decode
 * tasks can outlive their stream too: their callbacks carry an id instead of a pointer, and the
 * file data moves to a pending list. At shutdown, SndMusicShutdown comes first and
 * SndMusicReleaseData follows once the decode thread has stopped.
 */
#include "Engine/sound/SndMusic.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Riff.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndSeams.h"
#include "Engine/sound/SndThread.h"
#include "Engine/sound/SndUtility.h"

namespace {

constexpr uint32_t kEnvelopeStepMs = 50;
constexpr uint32_t kFadeCapMs = 3500;

struct MusicStream;

// The object behind an HMusic. Destroying it stops the stream; a null stream means the music has
// ended or never started.
class CMusicHandle final : public CRefObject {
public:
    ~CMusicHandle() override;
    MusicStream* stream = nullptr;
};

// SndMusicCurrentState returns these numbers unchanged, so their order must match the list in the
// header.
enum : uint32_t { kOpening, kWaiting, kPlaying, kStopping, kDone };

// One queued request. Only the front of the queue is stepped, so streams behind it hold no file,
// task or buffer yet.
struct MusicStream {
    uint32_t id = 0;
    CMusicHandle* handle = nullptr;
    HDecodeTask task = nullptr;
    SndPlayParams request{};
    // The stream's own copy of the volume points, because the caller's array is only borrowed
    // during SndMusicPlay.
    std::vector<SndEnvelopePoint> envelope;
    SndBuffer buffer = nullptr;
    uint32_t state = kOpening;
    HFile file = nullptr;
    const void* data = nullptr;
    uint32_t size = 0;
    SndWaveFormat format{};
    // Sound time of the last envelope step, or of the start of playback.
    uint32_t envTime = 0;
    uint32_t fadeMs = 1000;
    std::u16string name;
};

// File data a destroyed stream's decode task may still read: released when
// the task ends (or when the decode thread has stopped).
struct PendingData {
    uint32_t id;
    HFile file;
    const void* data;
};

struct MusicState {
    std::vector<MusicStream*> queue;  // first = current
    std::vector<PendingData> pending;
    // The first word stays 1; the setters below write the other five.
    uint32_t record[6] = {1, 0, 0, 0, 0, 0};
    uint32_t nextId = 1;
};

MusicState& State() {
    static MusicState s;
    return s;
}

MusicStream* Current() {
    MusicState& s = State();
    return s.queue.empty() ? nullptr : s.queue.front();
}

// Adds the group, user, extra and category volumes in mB, in 64 bits so that the sum cannot
// overflow before it is clamped. For example, -500, -300, 0 and -200 give -1000. A positive sum
// becomes 0, and an inactive application without background play gets silence.
int32_t FinalVolume(const MusicStream& m) {
    if (!SndIsAppActive() && !SndGetPlayInBackground()) return SND_VOLUME_SILENT;
    const SndPlayParams& p = m.request;
    int64_t sum = int64_t(SndGetGroupMb(p.flags & SND_GROUP_MASK)) + p.userVolume + p.extraVolume +
                  SndCategoryGet(p.categoryId)->GetVolume();
    return int32_t(std::clamp<int64_t>(sum, SND_VOLUME_SILENT, 0));
}

// Without a buffer only the stored volume changes; StepCurrent computes it again when the buffer
// arrives.
void ApplyVolume(MusicStream& m) {
    m.request.finalVolume = FinalVolume(m);
    if (m.buffer) SndGetDevice()->SetVolume(m.buffer, m.request.finalVolume);
}

// Looks the stream up by id because it may have been destroyed before its task ended. A stream
// that is no longer current, or was not stopping, is left alone.
void OnTaskDone(uint32_t id) {
    MusicStream* cur = Current();
    if (cur && cur->id == id && cur->state == kStopping) cur->state = kDone;
}

// Ends a stream without deleting it; SndMusicUpdate destroys it once it reaches kDone. With a task
// it must pass through kStopping until OnTaskDone runs, otherwise it is done at once. A second
// call has no effect.
void Stop(MusicStream* m) {
    if (m->state == kStopping || m->state == kDone) return;
    if (m->buffer) {
        // The fade starts from the current final volume and must be set up before this stream
        // gives up its buffer.
        if (SndGetDevice()->IsPlaying(m->buffer))
            SndFadeStart(m->buffer, m->fadeMs, m->request.finalVolume);
        SndGetDevice()->ReleaseSound(m->buffer);
        m->buffer = nullptr;
    }
    if (m->task) {
        m->state = kStopping;
        SndDecodeSetDoneProc(m->task, OnTaskDone, m->id);
    } else {
        m->state = kDone;
    }
}

// Releases the data kept for one task. Finding no entry is normal, since a plug-in stream has no
// file data.
void ReleasePending(uint32_t id) {
    std::vector<PendingData>& list = State().pending;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id != id) continue;
        // Copied out before the erase, which invalidates the element.
        PendingData p = list[i];
        list.erase(list.begin() + long(i));
        FileUnlockData(p.file, p.data);
        HandleClose(p.file);
        return;
    }
}

void Destroy(MusicStream* m) {
    MusicState& s = State();
    // From here on the handle reports that nothing is playing, and closing it later does not touch
    // the deleted stream.
    if (m->handle) m->handle->stream = nullptr;
    m->handle = nullptr;
    if (m->task) {
        // The task may still be reading the data on the decode thread.
        if (m->data) {
            // Ownership moves to the pending list, and the cleared members keep the code below
            // from unlocking the data a second time. The entry is added before the callback is
            // set, so that the callback can find it.
            s.pending.push_back({m->id, m->file, m->data});
            m->data = nullptr;
            m->file = nullptr;
        }
        SndDecodeSetDoneProc(m->task, ReleasePending, m->id);
        HandleClose(m->task);
    }
    if (m->data) FileUnlockData(m->file, m->data);
    HandleCloseSafe(m->file);
    if (m->buffer) SndGetDevice()->ReleaseSound(m->buffer);
    auto it = std::find(s.queue.begin(), s.queue.end(), m);
    if (it != s.queue.end()) s.queue.erase(it);
    delete m;
}

// Advances the volume envelope by the time that really passed, so late frames do not stretch it.
// The caller makes sure there is at least one point.
void StepEnvelope(MusicStream& m, uint32_t interval) {
    SndEnvelope& e = m.request.volumeEnv;
    const std::vector<SndEnvelopePoint>& pts = m.envelope;
    e.elapsedMs += interval;
    while (e.index + 1 < pts.size() && pts[e.index + 1].timeMs <= e.elapsedMs) ++e.index;
    int32_t level;
    // Past the last point its level stays in force, and clearing the flag ends further steps.
    if (e.index + 1 >= pts.size()) {
        level = pts.back().mb;
        m.request.flags &= ~SND_VOLUME_ENV;
    } else {
        const SndEnvelopePoint& a = pts[e.index];
        const SndEnvelopePoint& b = pts[e.index + 1];
        if (e.elapsedMs <= a.timeMs) {
            level = a.mb;
        } else {
            // Exact in integers: the whole level truncated toward zero.
            int64_t span = int64_t(b.timeMs) - a.timeMs;
            // From -1000 mB at 0 ms to -2000 mB at 1000 ms, 250 ms gives (-1000000 - 250000) /
            // 1000 = -1250. The span cannot be zero here, because the elapsed time lies after a
            // and before b.
            int64_t sum = int64_t(a.mb) * span + (int64_t(e.elapsedMs) - a.timeMs) * (b.mb - a.mb);
            level = int32_t(sum / span);
        }
    }
    if (level != m.request.extraVolume) {
        m.request.extraVolume = level;
        ApplyVolume(m);
    }
}

void LogOpenFailure(const MusicStream& m, uint32_t error) {
    if (FileId id = FileNameToId(m.name.c_str()))
        LogPrintfW(kLogError, u"Music '%#08x' failed to open (%d)", id, int32_t(error));
    else
        LogPrintfW(kLogError, u"Music '%s' failed to open (%d)", m.name.c_str(), int32_t(error));
}

// Does at most one transition per call, so a stream needs several updates before it is heard.
void StepCurrent(MusicStream& m) {
    switch (m.state) {
        case kOpening: {
            // The plug-in supplies a task directly, so such a stream never has a file. If it
            // declines, the name is opened as a file.
            if (!(m.request.flags & SND_MUSIC_FILE_ONLY) &&
                SndPluginStartStream(State().record, &m.task, &m.request.extraVolume)) {
                m.state = kWaiting;
                break;
            }
            uint32_t error = 0;
            m.file = FileOpen(m.name.c_str(), FILE_FLAG_READ, &error);
            if (!m.file) {
                LogOpenFailure(m, error);
                m.state = kDone;
                break;
            }
            m.state = kWaiting;
            break;
        }
        case kWaiting: {
            // This state covers two waits: first for the file, which has no task yet, then for the
            // task's buffer. A plug-in stream enters with its task and skips the first.
            if (m.task) {
                uint32_t bytes = 0;
                SndBuffer b = nullptr;
                if (!SndDecodePoll(&m.task, &b, &bytes, &m.format)) break;
                // The task finished without producing a buffer, so there is nothing to play.
                if (!b) {
                    m.state = kDone;
                    break;
                }
                m.buffer = b;
                // The volume is set before Play so that the sound does not start at a wrong level.
                m.request.finalVolume = FinalVolume(m);
                SndGetDevice()->SetVolume(m.buffer, m.request.finalVolume);
                SndGetDevice()->Play(&m.request, &m.format, m.buffer);
                m.envTime = SndGetTime();
                m.state = kPlaying;
                break;
            }
            if (!FileIsReady(m.file)) break;
            m.data = FileLockData(m.file, &m.size);
            if (!m.data || m.size == 0 || RiffGetType(m.size, m.data) == 8) {
                m.state = kDone;
                break;
            }
            // The state stays kWaiting; the next update finds the task and polls it.
            m.task =
                SndDecodeStart(m.file, m.size, m.data, m.request.flags & SND_STREAMED, nullptr);
            ASSERTMSG(m.task, "SndMusic.cpp: no decode task for music");
            break;
        }
        case kPlaying: {
            uint32_t now = SndGetTime();
            if ((m.request.flags & SND_VOLUME_ENV) && !m.envelope.empty() &&
                now - m.envTime >= kEnvelopeStepMs) {
                StepEnvelope(m, now - m.envTime);
                m.envTime = now;
            }
            // The sound ended by itself; Stop releases the buffer without a fade.
            if (!SndGetDevice()->IsPlaying(m.buffer)) Stop(&m);
            break;
        }
        default:
            break;
    }
}

CMusicHandle* Handle(HMusic h) { return HandleGetAs<CMusicHandle>(h, HANDLE_KEY_MUSIC); }

}  // namespace

// Closing the handle stops its music. Both links are cut first, because the stream lives on until
// SndMusicUpdate or another call destroys it.
CMusicHandle::~CMusicHandle() {
    if (MusicStream* m = stream) {
        m->handle = nullptr;
        stream = nullptr;
        Stop(m);
    }
}

// Returns a handle even when the null device is current; it then has no stream and reads as not
// playing.
HMusic SndMusicPlay(const char16_t* name, const SndPlayParams* request) {
    ASSERTMSG(!(request->flags & SND_NO_HANDLE), "SndMusic.cpp: music request without a handle");
    auto* obj = new CMusicHandle;
    HMusic h = HandleCreate(obj, "HMusic", HANDLE_KEY_MUSIC, nullptr, nullptr);
    if (SndIsNullDevice()) return h;
    MusicState& s = State();
    // Only the stream that was current before this request is interrupted.
    MusicStream* previous = Current();
    auto* m = new MusicStream;
    m->id = s.nextId++;
    m->handle = obj;
    obj->stream = m;
    m->request = *request;
    m->request.flags |= SND_STREAMED | SND_CATEGORY;
    m->request.categoryId = SndCategoryGetMusicId();
    const SndEnvelope& env = request->volumeEnv;
    if ((request->flags & SND_VOLUME_ENV) && env.points && env.count) {
        m->envelope.assign(env.points, env.points + env.count);
        // The first point's level applies from the start, before any envelope step.
        m->request.extraVolume = m->envelope.front().mb;
    } else {
        m->request.flags &= ~SND_VOLUME_ENV;
    }
    // The borrowed pointer is dropped, since the points now live in the stream's own vector.
    m->request.volumeEnv = SndEnvelope{nullptr, uint32_t(m->envelope.size()), 0, 0};
    m->request.pitchEnv = m->request.panEnv = SndEnvelope{};
    m->name = name ? name : u"";
    s.queue.push_back(m);
    if (previous && !(previous->request.flags & SND_MUSIC_KEEP)) Stop(previous);
    return h;
}

bool SndMusicIsPlaying(HMusic h) {
    CMusicHandle* obj = Handle(h);
    return obj && obj->stream;
}

// Works on a queued stream too: the volume is kept and used when it starts playing.
void SndMusicSetVolume(HMusic h, float volume) {
    CMusicHandle* obj = Handle(h);
    if (!obj || !obj->stream) return;
    obj->stream->request.userVolume = SndVolumeToMb(volume);
    ApplyVolume(*obj->stream);
}

void SndMusicFadeOut(uint32_t fadeMs) {
    MusicState& s = State();
    if (s.queue.empty()) return;
    while (s.queue.size() > 1) Destroy(s.queue.back());
    MusicStream* cur = s.queue.front();
    // The value 0xffffffff keeps the stream's own fade time; others are capped, so 5000 becomes
    // 3500.
    if (fadeMs != 0xffffffffu) cur->fadeMs = std::min(fadeMs, kFadeCapMs);
    Stop(cur);
}

void SndMusicStopAll(uint32_t) { SndMusicFadeOut(0xffffffffu); }

void SndMusicRefreshVolume(uint32_t group) {
    MusicStream* cur = Current();
    if (group == 3 && cur) ApplyVolume(*cur);
}

// With A, B, C and D queued and A finished, A, B and C are destroyed, and D begins to open on the
// next update.
void SndMusicUpdate() {
    MusicState& s = State();
    MusicStream* cur = Current();
    if (!cur) return;
    StepCurrent(*cur);
    if (cur->state != kDone) return;
    Destroy(cur);
    // The newest request replaces the finished stream; those between never play.
    while (s.queue.size() > 1) Destroy(s.queue.front());
}

void SndMusicShutdown() {
    MusicState& s = State();
    while (!s.queue.empty()) Destroy(s.queue.back());
}

void SndMusicReleaseData() {
    MusicState& s = State();
    while (!s.pending.empty()) ReleasePending(s.pending.front().id);
}

// The value goes only to the sound parameter; the record has no word for it.
void SndSetMusicState(uint32_t state, uint32_t value) {
    State().record[1] = state;
    SndSetParam(SND_PARAM_MUSIC_STATE, state);
    SndSetParam(SND_PARAM_MUSIC_VALUE, value);
}
uint32_t SndGetMusicState() { return SndGetParam(SND_PARAM_MUSIC_STATE); }
uint32_t SndGetMusicValue() { return SndGetParam(SND_PARAM_MUSIC_VALUE); }

void SndSetMusicSelector(uint32_t value) {
    State().record[2] = value;
    SndSetParam(SND_PARAM_MUSIC_SELECTOR, value);
}

void SndSetMusicScriptValues(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t* r = State().record;
    r[3] = a;
    r[4] = b;
    r[5] = c;
}

// Copies in the other direction from the setters: only the record changes, not the sound
// parameters. A null pointer leaves its word as it was.
void SndMusicSyncParams(const uint32_t* state, const uint32_t* selector) {
    if (state) State().record[1] = *state;
    if (selector) State().record[2] = *selector;
}

const uint32_t* SndGetMusicStateRecord() { return State().record; }

uint32_t SndMusicQueueLength() { return uint32_t(State().queue.size()); }
uint32_t SndMusicCurrentState() {
    MusicStream* cur = Current();
    return cur ? cur->state : 0xffffffffu;
}
uint32_t SndMusicCurrentFadeMs() {
    MusicStream* cur = Current();
    return cur ? cur->fadeMs : 0;
}
int32_t SndMusicCurrentExtraVolume() {
    MusicStream* cur = Current();
    return cur ? cur->request.extraVolume : 0;
}
const char16_t* SndMusicCurrentName() {
    MusicStream* cur = Current();
    return cur ? cur->name.c_str() : nullptr;
}
