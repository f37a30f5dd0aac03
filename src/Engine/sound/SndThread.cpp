/*
 * Runs sound work step by step on one background thread: whole-file MP3 decodes, ring-buffer
 * streams and volume fades. The game thread creates a task, links it to a handle if the caller
 * needs one, and puts it in the active list; the thread steps it until Step returns false, then
 * moves it to the done list. SndDecodePoll hands the finished buffer to the caller, and
 * SndDecodeReap, called regularly on the game thread, destroys done tasks. One lock guards the
 * lists and handle links but is free while a task steps, so only the thread removes active tasks
 * while it runs.
 */
#include "Engine/sound/SndThread.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/sound/Artistry.h"
#include "Engine/sound/Mp3Api.h"
#include "Engine/sound/SndCache.h"
#include "Engine/sound/SndFilter.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndSeams.h"
#include "Engine/sound/SndThreadOs.h"
#include "Engine/sound/SndUtility.h"
#include "platform/CritSect.h"

namespace {

constexpr uint32_t kReapMs = 166;
constexpr uint32_t kStreamStepMs = 166;
constexpr uint32_t kFadeStepMs = 50;
// Bytes kept free between the write and the play position of a ring.
constexpr uint32_t kRingGuard = 32;

class DecodeTask;

// The object behind an HDecodeTask.
class TaskHandle final : public CRefObject {
public:
    // Runs when the caller closes its handle. It takes the lock because the task may be stepping
    // on the decode thread at that moment. The task itself stays in its list: a stream sees
    // orphaned and stops, a whole-file decode runs on to its end, and SndDecodeReap frees either
    // one afterwards.
    ~TaskHandle() override;
    DecodeTask* task = nullptr;
};

// One unit of background work. Whoever takes the task out of the lists calls DestroyTask, which
// gives back the filter and buffer references; the destructors of the derived classes release only
// what those classes add.
class DecodeTask {
public:
    virtual ~DecodeTask() = default;
    // Does a bounded piece of work on the decode thread, without the lock. False means the task is
    // over, through success or failure, and is not stepped again.
    virtual bool Step() = 0;
    // The longest wait this task accepts before its next step, not a fixed period. The thread
    // sleeps for the smallest value among active tasks, and each pass steps all of them, so a
    // running whole-file decode (1 ms) also makes streams and fades step more often.
    virtual uint32_t NextStepMs() = 0;
    virtual bool IsStream() const { return false; }

    // Null for fades and once the handle has closed. While it is set and there is no done
    // procedure, SndDecodeReap keeps a done task alive so that the result can still be polled.
    TaskHandle* handle = nullptr;
    uint32_t flags = 0;
    SndBuffer buffer = nullptr;
    // Publishes the result: buffer, bytes and format are written before the release store, and
    // SndDecodePoll reads them only after an acquire load returns true. For a stream it means
    // opened or failed to open, not played to the end.
    std::atomic<bool> finished{false};
    uint32_t bytes = 0;
    SndWaveFormat format{};
    SndFilter* filter = nullptr;
    // Called by DestroyTask after the buffer reference is released, and only while the running
    // flag is still set.
    SndDoneProc doneProc = nullptr;
    uint32_t doneArg = 0;
    // Set when the handle closes or a done procedure arrives: a stream stops.
    std::atomic<bool> orphaned{false};
};

// Stands in the active list during a pass; never stepped.
class MarkerTask final : public DecodeTask {
public:
    bool Step() override { return false; }
    uint32_t NextStepMs() override { return SND_WAIT_INFINITE; }
};

struct ThreadState {
    CCritSect lock;  // guards both lists and the task/handle links
    std::vector<DecodeTask*> active;
    std::vector<DecodeTask*> done;
    std::atomic<bool> running{false};
    bool started = false;
    uint32_t lastReap = 0;
    bool reapTimed = false;
    std::atomic<int32_t> priority{0};
    std::atomic<bool> comReady{false};
};

// A function-local static, so the state is built at its first use, whatever order other static
// objects are built in.
ThreadState& State() {
    static ThreadState s;
    return s;
}

TaskHandle::~TaskHandle() {
    CCritSectLock guard(State().lock);
    if (task) {
        task->handle = nullptr;
        task->orphaned = true;
    }
}

// ---- Fades ----------------------------------------------------------------------

class FadeTask final : public DecodeTask {
public:
    // Takes its own buffer reference, so the sound's owner may release the buffer while the fade
    // is still running; DestroyTask drops it.
    FadeTask(SndBuffer b, uint32_t ms, int32_t base) : durationMs(ms), baseMb(base) {
        buffer = b;
        SndGetDevice()->AddRefSound(b);
        start = SndClockNow();
    }
    bool Step() override {
        // A fade of 0 ms ends at once (no division by the duration).
        float f = 0.0f;
        if (durationMs != 0) {
            // The signed difference stays right when the millisecond clock wraps. For a 500 ms
            // fade, 125 ms elapsed gives f = 0.75, and 500 ms or more gives 0, which sets the last
            // volume and ends the task.
            int32_t elapsed = static_cast<int32_t>(SndClockNow() - start);
            if (elapsed < 0) elapsed = 0;
            f = 1.0f - float(elapsed) / float(durationMs);
            if (f < 0.0f) f = 0.0f;
        }
        // The faded level is added to the base level, so the fade starts from the sound's own
        // volume and not from full volume. The sum is then held between SND_VOLUME_SILENT and 0.
        int32_t mb = SndVolumeToMb(f) + baseMb;
        if (mb < SND_VOLUME_SILENT) mb = SND_VOLUME_SILENT;
        if (mb > 0) mb = 0;
        SndGetDevice()->SetVolume(buffer, mb);
        return f != 0.0f;
    }
    uint32_t NextStepMs() override { return kFadeStepMs; }

    uint32_t durationMs;
    uint32_t start = 0;
    int32_t baseMb;
};

// ---- Whole-file decode ----------------------------------------------------------

class Mp3DecodeTask final : public DecodeTask {
public:
    // Only borrows the data pointer, so the bytes must stay readable until the decode is over. The
    // file handle is duplicated, so the caller may close its own. SndCacheLoadBegin here is paired
    // with SndCacheLoadEnd in the destructor.
    Mp3DecodeTask(HFile f, uint32_t size, const uint8_t* d, uint32_t fl, SndFilter* flt) {
        SndCacheLoadBegin();
        file = f ? HandleDuplicate(f) : nullptr;
        flags = fl;
        filter = flt;
        SndFilterAddRef(filter);
        open = Mp3Open(&mp3, d, size, &format);
        // Reserves sixteen times the compressed size, up to a limit, so that the output seldom has
        // to be reallocated while it grows. A failed reservation marks the decode as failed, and
        // it then ends without a buffer.
        uint64_t reserve = uint64_t(size) * 16;
        if (reserve > SND_DECODE_RESERVE_MAX) reserve = SND_DECODE_RESERVE_MAX;
        try {
            out.reserve(static_cast<size_t>(reserve));
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        data = d;
        dataSize = size;
        SndParseTrimHeader(&data, &dataSize, &trim);
        if (filter && open) filter->Open(&format, dataSize);
    }
    ~Mp3DecodeTask() override {
        Mp3Close(&mp3);
        HandleCloseSafe(file);
        SndCacheLoadEnd();
    }
    bool Step() override {
        uint32_t steps = SndGetDecodeSteps();
        // A step count of 0 pauses the decode: the task stays active but makes no progress.
        if (steps == 0) return true;
        // Data that did not open, or an earlier failed allocation, skips decoding and goes
        // straight to Finish, so a waiting poll still gets its answer.
        bool more = open && !failed;
        for (uint32_t i = 0; i < steps && more; ++i) more = DecodeChunk();
        if (more) return true;
        Finish();
        return false;
    }
    uint32_t NextStepMs() override { return 1; }

    // One chunk; false at the end of the data (the trims are then applied).
    bool DecodeChunk() {
        size_t used = out.size();
        // Keeps the output size within a signed 32-bit count; at that limit the decode ends with
        // what it has so far.
        if (used + SND_DECODE_CHUNK > 0x7FFFFFFFu) return EndData();
        try {
            out.resize(used + SND_DECODE_CHUNK);
        } catch (const std::bad_alloc&) {
            // Out of memory ends the decode without a buffer.
            failed = true;
            out.clear();
            return false;
        }
        // Grows the output by a full chunk, lets the decoder write into it, then cuts it back to
        // what was really written: left holds the unused remainder. A result of 0 or below ends
        // the data, so bytes decoded before an error are kept.
        uint8_t* p = out.data() + used;
        uint32_t left = SND_DECODE_CHUNK;
        int32_t rc = Mp3Decode(&mp3, &p, &left);
        out.resize(used + (SND_DECODE_CHUNK - left));
        if (rc > 0) return true;
        return EndData();
    }
    bool EndData() {
        // Trims can only be applied here, since the trailing trim counts back from the end of the
        // complete output.
        if (trim.lead || trim.trail) {
            uint64_t offset = 0, n = out.size();
            SndApplyTrim(trim, format.bitsPerSample / 8, &offset, &n);
            if (offset) std::memmove(out.data(), out.data() + offset, static_cast<size_t>(n));
            out.resize(static_cast<size_t>(n));
        }
        return false;
    }
    // Must run exactly once, as the last step. A failed or empty decode leaves buffer null and
    // bytes 0, which the poll reports as finished without a sound. The finished flag comes last,
    // because the game thread may read the results as soon as it is set.
    void Finish() {
        bytes = failed ? 0 : static_cast<uint32_t>(out.size());
        if (bytes) {
            buffer = SndGetDevice()->CreateSound(flags, &format, bytes, out.data());
            SndFilterProcess(filter, out.data(), bytes);
        }
        std::vector<uint8_t>().swap(out);
        finished.store(true, std::memory_order_release);
    }

    HFile file = nullptr;
    Mp3State mp3{};
    bool open = false;
    bool failed = false;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    SndTrim trim{};
    std::vector<uint8_t> out;
};

// ---- Streams --------------------------------------------------------------------

class StreamTask : public DecodeTask {
public:
    bool IsStream() const override { return true; }
    uint32_t NextStepMs() override { return kStreamStepMs; }
    // The first step opens the source and fills the ring, and later steps refill it. Finished is
    // set even if opening failed, so that the poll does not wait forever. The orphaned flag is
    // checked after the work, so a stream whose handle has closed does at most one more step.
    bool Step() override {
        bool ok;
        if (!buffer) {
            ok = OpenStream() && OpenRing();
            finished.store(true, std::memory_order_release);
        } else {
            ok = Refill();
        }
        return ok && !orphaned.load();
    }

    // Fills region with up to size bytes; *written gets the count. False at
    // the end of the data (the rest of the region is then zeroed).
    virtual bool OpenStream() = 0;
    virtual bool ReadStream(uint8_t* region, uint32_t size, uint32_t* written) = 0;
    virtual void OnStreamEnd() {}

    // Creates the ring and fills it completely before anyone can get the buffer. If the lock
    // fails, buffer is released and set to null, so the poll sees a failure and DestroyTask does
    // not release it a second time.
    bool OpenRing() {
        SndDevice* dev = SndGetDevice();
        buffer = dev->CreateSound(flags, &format, bytes, nullptr);
        if (!buffer) return false;
        if (filter) filter->Open(&format, bytes);
        void* p1 = nullptr;
        uint32_t s1 = 0;
        if (!dev->Lock(buffer, 0, bytes, &p1, &s1, nullptr, nullptr)) {
            dev->ReleaseSound(buffer);
            buffer = nullptr;
            return false;
        }
        uint32_t written = 0;
        ReadStream(static_cast<uint8_t*>(p1), s1, &written);
        if (written) SndFilterProcess(filter, static_cast<uint8_t*>(p1), written);
        // The whole ring has been filled, so the next write wraps to the start. With the play
        // position also at 0, Refill then counts 0 free bytes, meaning full, not empty.
        writePos = 0;
        dev->Unlock(buffer, p1, s1, nullptr, 0);
        return true;
    }

    bool Refill() {
        if (!buffer) return false;
        SndDevice* dev = SndGetDevice();
        uint32_t play = 0;
        // An unreadable play position is taken as temporary: the stream stays active and tries
        // again at its next step.
        if (!dev->GetPlayPosition(buffer, &play)) return true;
        // Free space runs from the write position forward to the play position, across the ring's
        // end if needed. With bytes 1000, writePos 800 and play 300 it is 300 + 1000 - 800 = 500.
        uint32_t free = play >= writePos ? play - writePos : play + bytes - writePos;
        if (free <= chunk + kRingGuard) return true;
        // Writes whole chunks only and leaves the guard free, so the write position never catches
        // up with the play position; equal positions would read as a full ring. With 500 free and
        // chunk 100, n = 468 / 100 * 100 = 400.
        uint32_t n = (free - kRingGuard) / chunk * chunk;
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t s1 = 0, s2 = 0;
        if (!dev->Lock(buffer, writePos, n, &p1, &s1, &p2, &s2)) return false;
        uint32_t w1 = 0, w2 = 0;
        bool more = ReadStream(static_cast<uint8_t*>(p1), s1, &w1);
        if (w1) SndFilterProcess(filter, static_cast<uint8_t*>(p1), w1);
        // The second region exists only when the write wraps round the ring's end. It is not
        // filled if the data already ended in the first.
        if (more && p2 && s2) {
            more = ReadStream(static_cast<uint8_t*>(p2), s2, &w2);
            if (w2) SndFilterProcess(filter, static_cast<uint8_t*>(p2), w2);
        }
        dev->Unlock(buffer, p1, s1, p2, s2);
        // End of data stops the looping only once the write reaches the ring's end. With bytes
        // 1000, a write of 200 at 600 carries on, and the next one at 800 reaches 1000 and ends
        // the stream.
        if (!more && uint64_t(writePos) + n >= bytes) {
            dev->EndLoop(buffer);
            OnStreamEnd();
            return false;
        }
        writePos = static_cast<uint32_t>((uint64_t(writePos) + s1 + s2) % bytes);
        return true;
    }

    uint32_t writePos = 0;
    uint32_t chunk = 0;
};

// Streams MP3 data through a ring without ever decoding all of it. Like the whole-file task it
// borrows the data and duplicates the file handle. It does not apply the trims, which is why
// SndShouldStream keeps looping sounds with trims away from it.
class Mp3StreamTask final : public StreamTask {
public:
    Mp3StreamTask(HFile f, uint32_t size, const uint8_t* d, uint32_t fl, SndFilter* flt) {
        file = f ? HandleDuplicate(f) : nullptr;
        flags = fl;
        filter = flt;
        SndFilterAddRef(filter);
        data = d;
        dataSize = size;
    }
    ~Mp3StreamTask() override {
        Mp3Close(&mp3);
        HandleCloseSafe(file);
    }
    bool OpenStream() override {
        if (!Mp3Open(&mp3, data, dataSize, &format)) return false;
        // One chunk is one decoded frame of 16-bit samples, and the ring is a whole number of
        // them, so refills in whole chunks match the decoder's output.
        chunk = Mp3FrameBytes(format.samplesPerSec, format.channels, 2);
        bytes = chunk * SND_STREAM_CHUNKS;
        return true;
    }
    // Decodes frame by frame until the region is full. The count in written leaves out the zeroed
    // rest, so the filter runs over decoded sound only.
    bool ReadStream(uint8_t* region, uint32_t size, uint32_t* written) override {
        uint8_t* p = region;
        uint32_t left = size;
        bool reopened = false;
        while (left) {
            uint32_t before = left;
            int32_t rc = Mp3Decode(&mp3, &p, &left);
            if (rc > 0) {
                // A decoded frame allows another restart, so a looping sound can start over
                // several times within one large region.
                reopened = false;
                continue;
            }
            if (rc == -2 && before == left) break;  // no room for one more frame
            // End of data: a looping sound starts over (once per empty pass,
            // so data without a decodable frame cannot spin here).
            if (rc == 0 && (flags & 0x4010) && !reopened &&
                Mp3Open(&mp3, data, dataSize, nullptr)) {
                reopened = true;
                continue;
            }
            std::memset(p, 0, left);
            *written = size - left;
            return false;
        }
        std::memset(p, 0, left);
        *written = size - left;
        return true;
    }

    HFile file = nullptr;
    Mp3State mp3{};
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
};

// The music plug-in's output: four seconds of ring, a hundredth of it per
// chunk; the plug-in never ends its stream, so missing data plays as silence.
class PluginStreamTask final : public StreamTask {
public:
    // Only keeps the id; the stream's format is asked for later, on the decode thread. The
    // destructor stops the plug-in's stream, whether or not the ring was ever opened.
    explicit PluginStreamTask(uint32_t streamId) : id(streamId) { flags = 0x40000000u; }
    ~PluginStreamTask() override { ArtistryStopStream(id); }
    bool OpenStream() override {
        if (!ArtistryGetStreamFormat(id, &format)) return false;
        // A format without a byte rate or block size gives no ring (or a
        // division by zero): the stream fails and music plays from files.
        if (!format.avgBytesPerSec || !format.blockAlign) return false;
        // Four seconds, rounded down to whole blocks. For 176400 bytes per second and 4-byte
        // blocks the ring is 705600 bytes and a chunk 7056. A ring under 100 bytes is refused
        // because the chunk would be 0, and Refill divides by it.
        uint64_t ring = uint64_t(format.avgBytesPerSec) * 4;
        ring -= ring % format.blockAlign;
        if (ring / 100 == 0 || ring > 0x7FFFFFFFu) return false;
        bytes = static_cast<uint32_t>(ring);
        chunk = bytes / 100;
        return true;
    }
    // Reports the full size even when silence was added, and never signals an end. The stream
    // therefore runs until it is orphaned, a ring lock fails or the thread stops.
    bool ReadStream(uint8_t* region, uint32_t size, uint32_t* written) override {
        uint32_t got = ArtistryReadStream(id, region, size);
        if (got < size) std::memset(region + got, 0, size - got);
        *written = size;
        return true;
    }

    uint32_t id;
};

// ---- The thread ------------------------------------------------------------------

uint32_t DecodePass() {
    // Makes one pass over the active list and returns how long the thread may sleep, which is
    // infinite if no task is left. The marker divides tasks already stepped (before it) from those
    // still due (after it). New tasks are appended, so one submitted during the pass is still
    // stepped in it.
    ThreadState& s = State();
    MarkerTask marker;
    uint32_t timeout = SND_WAIT_INFINITE;
    s.lock.Enter();
    s.active.insert(s.active.begin(), &marker);
    for (;;) {
        size_t at = 0;
        while (s.active[at] != &marker) ++at;
        if (at + 1 >= s.active.size()) break;
        DecodeTask* task = s.active[at + 1];
        // The lock is free during the step so that the game thread can submit, poll and close
        // handles meanwhile. The task pointer stays valid because the game thread only appends to
        // the active list while this thread runs; it destroys tasks from the done list.
        s.lock.Leave();
        bool more = task->Step();
        s.lock.Enter();
        // The list may have changed while the lock was free: find both again.
        at = 0;
        while (s.active[at] != &marker) ++at;
        size_t ti = at + 1;
        while (s.active[ti] != task) ++ti;
        // A finished task leaves from behind the marker, so the next due task moves up into its
        // place and the marker need not move.
        if (!more) {
            s.active.erase(s.active.begin() + static_cast<ptrdiff_t>(ti));
            s.done.push_back(task);
        } else {
            // A task that goes on stays in the list, and the marker jumps over it: [marker, A, B]
            // becomes [A, marker, B].
            s.active.erase(s.active.begin() + static_cast<ptrdiff_t>(at));
            // The marker now goes right behind the task.
            size_t again = 0;
            while (s.active[again] != task) ++again;
            s.active.insert(s.active.begin() + static_cast<ptrdiff_t>(again + 1), &marker);
            uint32_t next = task->NextStepMs();
            if (next < timeout) timeout = next;
        }
    }
    size_t at = 0;
    while (s.active[at] != &marker) ++at;
    // The marker lives on this function's stack, so it must be out of the list before the function
    // returns.
    s.active.erase(s.active.begin() + static_cast<ptrdiff_t>(at));
    s.lock.Leave();
    return timeout;
}

// Sleeps until a submit or stop sets the event, or until the timeout of the last pass runs out. On
// stop or a fatal device error it leaves at once, with tasks still in the lists;
// SndDecodeThreadStop destroys those.
void ThreadBody() {
    SndOsThreadEnter();
    State().priority = SndOsThreadPriority();
    State().comReady = SndOsThreadComReady();
    uint32_t timeout = SND_WAIT_INFINITE;
    for (;;) {
        SndOsEventWait(timeout);
        if (!State().running.load() || SndGetDevice()->HasFatalError()) break;
        timeout = DecodePass();
    }
    SndOsThreadLeave();
}

void Submit(DecodeTask* task) {
    {
        CCritSectLock guard(State().lock);
        State().active.push_back(task);
    }
    // Needed because with no active tasks the thread sleeps without a time limit. It is set after
    // the lock is released, so the woken thread does not run straight into it.
    SndOsEventSet();
}

// Must be called before Submit: the two pointers are linked without the lock, which is fine only
// while no other thread can see the task.
HDecodeTask MakeHandle(DecodeTask* task) {
    auto* obj = new TaskHandle;
    obj->task = task;
    task->handle = obj;
    return HandleCreate(obj, "HDecodeTask", HANDLE_KEY_DECODETASK, nullptr, nullptr);
}

// Destroys a task that is in neither list (game thread).
void DestroyTask(DecodeTask* task) {
    ThreadState& s = State();
    SndFilterRelease(task->filter);
    task->filter = nullptr;
    if (task->buffer) SndGetDevice()->ReleaseSound(task->buffer);
    task->buffer = nullptr;
    {
        CCritSectLock guard(s.lock);
        // Cuts the link from the handle's side. A caller that still holds the handle then finds a
        // null task, and its next poll closes the handle and returns true without a buffer.
        if (task->handle) task->handle->task = nullptr;
        task->handle = nullptr;
    }
    // Called without the lock, so the procedure may itself call into this module. It is skipped
    // during a stop, which clears running first.
    if (s.running.load() && task->doneProc) task->doneProc(task->doneArg);
    delete task;
}

}  // namespace

// ---- Public calls ----------------------------------------------------------------

bool SndDecodeThreadStart() {
    ThreadState& s = State();
    Mp3Init();
    SndPluginReady();
    // Has to be set before the thread starts, since the thread leaves at its first wake-up if it
    // finds running false.
    s.running = true;
    ASSERTMSG(!s.started, "SndThread: decode thread started twice");
    if (!SndOsEventCreate()) return false;
    ASSERTMSG(!SndOsThreadExists(), "SndThread: second decode thread");
    if (!SndOsThreadStart(ThreadBody)) {
        SndOsEventClose();
        return false;
    }
    s.started = true;
    return true;
}

// Order matters: running is cleared first, the event then wakes a thread that may be sleeping
// without limit, and the join makes sure no task is being stepped. Only after that may active
// tasks be destroyed. They are moved to a local list so that DestroyTask runs outside the lock.
void SndDecodeThreadStop() {
    ThreadState& s = State();
    if (s.started) {
        s.running = false;
        SndOsEventSet();
        SndOsThreadJoin();
        s.started = false;
    }
    SndOsEventClose();
    std::vector<DecodeTask*> all;
    {
        CCritSectLock guard(s.lock);
        all.swap(s.active);
        all.insert(all.end(), s.done.begin(), s.done.end());
        s.done.clear();
    }
    for (DecodeTask* t : all) DestroyTask(t);
    s.reapTimed = false;
    SndPluginShutdown();
}

// Flag 0x40000000 chooses a stream, otherwise the whole file is decoded. The data is not copied
// and must outlive the task's use of it. The caller polls the returned handle for the buffer.
HDecodeTask SndDecodeStart(HFile file, uint32_t size, const void* data, uint32_t flags,
                           SndFilter* filter) {
    ASSERTMSG(size != 0, "SndThread: decode of no data");
    const auto* d = static_cast<const uint8_t*>(data);
    DecodeTask* task;
    if (flags & 0x40000000u)
        task = new Mp3StreamTask(file, size, d, flags, filter);
    else
        task = new Mp3DecodeTask(file, size, d, flags, filter);
    HDecodeTask h = MakeHandle(task);
    Submit(task);
    return h;
}

HDecodeTask SndStreamStart(uint32_t pluginStream) {
    DecodeTask* task = new PluginStreamTask(pluginStream);
    HDecodeTask h = MakeHandle(task);
    Submit(task);
    return h;
}

// Runs the same decode task to its end on the calling thread, with no handle and no list.
SndBuffer SndDecodeWholeNow(const void* data, uint32_t size, uint32_t flags, SndFilter* filter,
                            uint32_t* bytes, SndWaveFormat* format) {
    ASSERTMSG(size != 0, "SndThread: decode of no data");
    Mp3Init();
    Mp3DecodeTask task(nullptr, size, static_cast<const uint8_t*>(data), flags, filter);
    while (task.Step()) {
    }
    SndBuffer b = task.buffer;
    // The task's buffer reference passes to the caller, so it is cleared here. The filter has to
    // be released by hand, because this task never goes through DestroyTask.
    task.buffer = nullptr;
    *bytes = task.bytes;
    if (format) *format = task.format;
    SndFilterRelease(task.filter);
    task.filter = nullptr;
    return b;
}

void SndFadeStart(SndBuffer buffer, uint32_t ms, int32_t baseMb) {
    ASSERTMSG(buffer, "SndThread: fade of no buffer");
    // A fade has no handle, so SndDecodeReap can destroy it as soon as it is done.
    Submit(new FadeTask(buffer, ms, baseMb));
}

// Returns false while the result is pending and true once it is known; a null buffer then means
// failure. After a whole-file decode or a failure the handle is closed and set to null, so it must
// not be polled again.
bool SndDecodePoll(HDecodeTask* handle, SndBuffer* buffer, uint32_t* bytes, SndWaveFormat* format) {
    auto* obj = HandleGetAs<TaskHandle>(*handle, HANDLE_KEY_DECODETASK);
    ASSERTMSG(obj, "SndThread: poll of no task handle");
    *buffer = nullptr;
    *bytes = 0;
    DecodeTask* task;
    {
        CCritSectLock guard(State().lock);
        task = obj->task;
    }
    // The pointer can be used after the lock is released because tasks are destroyed on the game
    // thread, the same one that polls.
    if (!task) {
        HandleClose(*handle);
        *handle = nullptr;
        return true;
    }
    if (!task->finished.load(std::memory_order_acquire)) return false;
    if (task->buffer) {
        // The caller gets a reference of its own, since DestroyTask later drops the task's.
        // Polling an opened stream again adds one more each time.
        SndGetDevice()->AddRefSound(task->buffer);
        *buffer = task->buffer;
        *bytes = task->bytes;
        if (format) *format = task->format;
    }
    // The handle of an opened stream stays with the caller, as closing it would orphan the stream
    // and stop the refills.
    if (!(task->IsStream() && task->buffer)) {
        HandleClose(*handle);
        *handle = nullptr;
    }
    return true;
}

// Gives up interest in the result: a stream stops after its current step, a whole-file decode
// still finishes, and the procedure runs when the task is reaped, even if the handle is still
// open. If the task is already gone, the procedure is called at once.
void SndDecodeSetDoneProc(HDecodeTask handle, SndDoneProc proc, uint32_t arg) {
    auto* obj = HandleGetAs<TaskHandle>(handle, HANDLE_KEY_DECODETASK);
    ASSERTMSG(obj, "SndThread: done procedure for no task handle");
    {
        CCritSectLock guard(State().lock);
        if (DecodeTask* task = obj->task) {
            task->doneProc = proc;
            task->doneArg = arg;
            task->orphaned = true;
            return;
        }
    }
    if (proc) proc(arg);
}

void SndDecodeReap() {
    ThreadState& s = State();
    uint32_t now = SndClockNow();
    // Limits the work to one run per 166 ms. The first call always runs, and the signed difference
    // copes with a clock that has wrapped.
    if (s.reapTimed && static_cast<int32_t>(now - s.lastReap) < static_cast<int32_t>(kReapMs))
        return;
    s.reapTimed = true;
    s.lastReap = now;
    std::vector<DecodeTask*> taken;
    {
        CCritSectLock guard(s.lock);
        while (!s.done.empty()) {
            DecodeTask* t = s.done.front();
            // A result still waiting for its poll goes to the back and ends this run, which also
            // prevents endless circling. With A held, [A, B, C] becomes [B, C, A] and nothing is
            // freed; the next run takes B and C.
            if (t->handle && !t->doneProc) {
                s.done.erase(s.done.begin());
                s.done.push_back(t);
                break;
            }
            s.done.erase(s.done.begin());
            taken.push_back(t);
        }
    }
    // Destroyed outside the lock, because done procedures and device calls run here.
    for (DecodeTask* t : taken) DestroyTask(t);
}

int32_t SndDecodeThreadPriority() { return State().priority.load(); }
bool SndDecodeThreadComReady() { return State().comReady.load(); }

uint32_t SndDecodeTaskCount() {
    CCritSectLock guard(State().lock);
    return static_cast<uint32_t>(State().active.size() + State().done.size());
}

// Steps data and size past the 11-byte header if there is one. Otherwise it returns false with
// both unchanged and the trims 0, so callers may go on with the same pointers either way.
bool SndParseTrimHeader(const uint8_t** data, uint32_t* size, SndTrim* trim) {
    trim->lead = trim->trail = 0;
    // "AMP", u32 lead, u32 trail.
    ByteReader r(*data, *size);
    const uint8_t* magic = r.Take(3);
    const uint32_t lead = r.U32(), trail = r.U32();
    // The reader's state is checked first, so data too short for a header never gets as far as the
    // comparison.
    if (!r.Ok() || std::memcmp(magic, "AMP", 3) != 0) return false;
    trim->lead = lead;
    trim->trail = trail;
    *data += r.Pos();
    *size -= static_cast<uint32_t>(r.Pos());
    return true;
}

bool SndShouldStream(const void* data, uint32_t size, uint32_t flags) {
    if (size <= SND_STREAM_THRESHOLD) return false;
    const auto* d = static_cast<const uint8_t*>(data);
    uint32_t n = size;
    SndTrim trim;
    // A looping sound with trims is decoded whole whatever its size, since untrimmed padding would
    // be heard at each repeat.
    if (SndParseTrimHeader(&d, &n, &trim) && (trim.lead || trim.trail) && (flags & 0x4010))
        return false;
    return true;
}

// Turns trim counts into a byte range of the decoded output. Counts are in single values, not in
// frames of all channels. With lead 100, trail 50, 2 bytes per value and 1000 bytes, the offset is
// 200 and 700 bytes remain. Trims larger than the data leave 0 bytes and cannot underflow.
void SndApplyTrim(const SndTrim& trim, uint32_t bytesPerValue, uint64_t* offset, uint64_t* bytes) {
    // 64-bit: the counts come from the file and may be anything.
    uint64_t lead = uint64_t(trim.lead) * bytesPerValue;
    uint64_t trail = uint64_t(trim.trail) * bytesPerValue;
    uint64_t n = *bytes;
    if (lead >= n) {
        *offset = n;
        *bytes = 0;
        return;
    }
    *offset = lead;
    n -= lead;
    *bytes = trail >= n ? 0 : n - trail;
}
