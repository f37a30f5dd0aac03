// Archive fill: tasks per received file, worked through by a timer walk in
// priority order; decompression against the older version, the checksum,
// expansion, the write as stream 0 and the saved form in stream 255.
#include "client/net/FcArchive.h"

#include <algorithm>

#include "Base/compress/CmpApi.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/DnBloat.h"
#include "client/core/EvtApi.h"
#include "client/net/DnServices.h"
#include "client/net/ExeFile.h"
#include "client/net/FcApi.h"
#include "client/net/FcDep.h"
#include "client/net/FcSrv.h"
#include "platform/CritSect.h"
#include "platform/ExeApi.h"
#include "platform/ExeTimer.h"

namespace {

// Start value of a task's bloatKind, replaced on the first pass that has plain data. pWalk tests
// for it before it looks at the flag bits, since until then they say nothing about the file.
constexpr uint32_t kUnclassified = 0x80000000u;
constexpr uint32_t kLookupLimit = 64;  // a damaged id group must not loop for ever

// Walk and step results.
enum : uint32_t { kNothing = 0, kFinished = 1, kWaiting = 2, kNeedsContext = 3 };
// A walk that finished a task: bit 0 (a task finished) and bit 1 (run again).
constexpr uint32_t kWalkFinished = 3;

// One file on its way into the archive. With neither data nor saved set it waits for a delivery;
// with saved alone its bytes lie in stream 255; with data they are in memory. A task sits in
// exactly one of the two queues, and the queue owns it.
struct FcTask {
    uint32_t fileId;
    uint32_t priority;
    uint32_t baseId;
    // Older version used as the delta base, 0 for none. It is read from the twin id, so pCloseBase
    // must run before the value is changed or cleared.
    uint32_t haveId;
    bool saved;
    // A compressedSize other than 0 means data holds that many packed bytes. Once unpacked it is
    // set to 0, and data is then plainSize bytes long.
    uint32_t checksum, plainSize, compressedSize;
    // True between two slices of a DnBloatFile expansion. While it is set, the old streams are
    // already gone, so a forced walk completes the task instead of saving it.
    bool expanding;
    DnBloatState* bloat;
    uint8_t* data;
    uint32_t bloatKind;
};

// A call into the file client, put off until the lock is free. It keeps its own copy of the bytes,
// because the task they came from is freed before the call runs.
struct Call {
    uint32_t kind;  // 0 whole file, 1 whole file and drop the server, 2 finished, 3 table
    uint32_t fileId, baseId;
    Array<uint8_t> bytes;
};

struct State {
    // Guards the queues, the tasks, the pending calls and the use of the store. The helpers that
    // take a State expect it to be held, except pRunCalls, which takes it itself.
    CCritSect lock;
    bool started = false;
    FcArcStore store{};
    FcArcCalls calls{};
    Array<FcTask*> timerQueue;  // highest priority first, arrival order within a band
    Array<FcTask*> contextQueue;
    ExeTimerRec* timer = nullptr;
    // Unforced walks stop at the first task below this priority. Deliveries for such tasks go to
    // stream 255 instead of staying in memory.
    uint32_t threshold = 0;
    bool defer = false;
    // Set and cleared within one hold of the lock, so it can only be found set by a call made from
    // inside a walk.
    bool busy = false;
    Array<Call*> pending;
    EvtContext* owner = nullptr;  // walks the context queue; none before attach and after quit
};

FcArcCalls s_calls{};
State* s_state;

State& pSt() {
    ASSERTMSG(s_state != nullptr, "archive fill not started");
    return *s_state;
}

void pDefaultRequestWhole(uint32_t fileId, uint32_t baseId) { FcRequestWhole(fileId, baseId); }
void pDefaultDrop() { FcDropServer(); }
void pDefaultFinished() { FcPump(true); }

void pQueueCall(State& st, uint32_t kind, uint32_t fileId, uint32_t baseId,
                const uint8_t* bytes = nullptr, uint32_t size = 0) {
    Call* c = new Call{kind, fileId, baseId, {}};
    // Copied byte by byte into the call; only the dependency table passes bytes, the other kinds
    // leave the array empty.
    for (uint32_t i = 0; i < size; ++i) c->bytes.Append(bytes[i]);
    st.pending.Append(c);
}

// Runs the calls into the file client queued under the lock, after it.
void pRunCalls(State& st) {
    // Swapping the list out lets the calls run unlocked and in the order they were queued. The
    // loop looks again afterwards, since a call may enter the fill and queue more.
    for (;;) {
        Array<Call*> calls;
        {
            CCritSectLock hold(st.lock);
            if (st.pending.Empty()) return;
            calls.Swap(st.pending);
        }
        for (Call* c : calls) {
            switch (c->kind) {
                case 0:
                    st.calls.requestWhole(c->fileId, c->baseId);
                    break;
                case 1:
                    st.calls.requestWhole(c->fileId, c->baseId);
                    st.calls.dropServer();
                    break;
                case 2:
                    st.calls.finished();
                    break;
                default:
                    st.calls.loadDependencyTable(c->fileId, c->bytes.Count(), c->bytes.Data());
                    break;
            }
            delete c;
        }
    }
}

// Models go to the program's model expander, which writes their expanded
// streams itself; the packed data is then stored as stream 0. A null slot
// stores it packed; a failed expansion fetches the file again.
uint32_t pBloatModel(uint32_t fileId, uint32_t size, const uint8_t* data, const uint32_t* stop) {
    auto bloat = DnServicesTable().modelBloat;
    if (!bloat || (stop && *stop)) return DNBLOAT_DONE;
    return bloat(fileId, size, data, stop) ? DNBLOAT_DONE : DNBLOAT_FAILED;
}

// Maps go to the program's map expander, which writes the expanded map as
// stream 1; the packed data is then stored as stream 0. A null slot stores
// it packed; a failed expansion fetches the file again.
uint32_t pBloatMap(uint32_t fileId, uint32_t size, const uint8_t* data) {
    auto bloat = DnServicesTable().mapBloat;
    if (!bloat) return DNBLOAT_DONE;
    return bloat(fileId, size, data) ? DNBLOAT_DONE : DNBLOAT_FAILED;
}

// Terrain textures go to the program's terrain texture expander, whose
// bloated form replaces the data; a null slot or a file it leaves alone
// stores the data as received.
uint32_t pBloatTerrainTexture(uint32_t size, const uint8_t* data, Array<uint8_t>* out) {
    auto bloat = DnServicesTable().mapBloatTerrainTexture;
    // An expander that declines may have left partial output. Clearing it makes pProcess find the
    // array empty and write the received data instead.
    if (bloat && !bloat(size, data, out)) out->Clear();
    return DNBLOAT_DONE;
}

// Looks through both queues. FcArchiveCheck creates a task only after this returns null under the
// same lock, which keeps a file id to a single task.
FcTask* pFind(State& st, uint32_t fileId) {
    for (FcTask* t : st.timerQueue)
        if (t->fileId == fileId) return t;
    for (FcTask* t : st.contextQueue)
        if (t->fileId == fileId) return t;
    return nullptr;
}

// Inserts at the end of the task's priority band.
void pEnqueue(Array<FcTask*>& q, FcTask* t) {
    // Stops at the first task of lower priority: with 2, 1, 1, 0 queued, a new task of priority 1
    // goes in at index 3, behind its equals. With no lower one it goes to the end.
    uint32_t at = q.Count();
    for (uint32_t i = 0; i < q.Count(); ++i) {
        if (q[i]->priority < t->priority) {
            at = i;
            break;
        }
    }
    q.Insert(at, t);
}

// Takes the task out without freeing it. The result tells the caller whether this was the queue
// that held it, and so which queue to put it back into.
bool pUnlink(Array<FcTask*>& q, FcTask* t) {
    for (uint32_t i = 0; i < q.Count(); ++i) {
        if (q[i] == t) {
            q.RemoveOrdered(i);
            return true;
        }
    }
    return false;
}

uint32_t pTimerProc(uint32_t);

// The timer is made on first use: it runs in the file client's own context,
// which exists only once the file client has started the fill.
void pWake(State& st) {
    // Shutdown sets noTimer under the lock before it destroys the timer, so a late wake cannot
    // make a new one.
    if (st.calls.noTimer) return;
    if (!st.timer) {
        ExeTimerCreate(&st.timer, pTimerProc, 0, 0, FcGetContext());
        return;
    }
    ExeTimerSchedule(st.timer, 0, EXE_TIMER_ONLY_EARLIER);
}

void pFreeData(FcTask* t) {
    if (t->data) MemFree(t->data);
    t->data = nullptr;
}

void pCloseBase(State& st, FcTask* t) {
    // Ends a read of the base that may still be pending. With no such read open the archive store
    // does nothing, so this may be called at any stage of the task.
    if (t->haveId) st.store.readCancel(st.store.context, t->haveId | FCARC_TWIN, 0);
}

// The task must already be out of its queue. Whatever it still holds goes with it: open reads, a
// half-done expansion and the data block.
void pFreeTask(State& st, FcTask* t) {
    pCloseBase(st, t);
    // Only a task whose saved bytes are not yet loaded can have a read of stream 255 open; a
    // completed read has closed itself.
    if (t->saved && !t->data) st.store.readCancel(st.store.context, t->fileId, FCARC_SAVED_STREAM);
    DnBloatAbandon(&t->bloat);
    pFreeData(t);
    delete t;
}

// Moves an id's stored file to its twin: the older version stays as a delta base.
void pPreserve(State& st, uint32_t id) {
    // The order matters: an earlier twin has to go before the new link can take its id, and the
    // link needs the stored file's own id, which is therefore removed last.
    st.store.remove(st.store.context, id | FCARC_TWIN);
    if (!st.store.link(st.store.context, id | FCARC_TWIN, id))
        LogPrintfA(kLogError, "FcArchive: cannot keep %#x as a delta base", id);
    st.store.remove(st.store.context, id);
}

// Saves the task's data raw in stream 255 and frees it.
void pSave(State& st, FcTask* t) {
    // Data loaded from stream 255 is still there, so then only the memory is freed. The stored
    // copy stays in its packed form even if the task has unpacked it since.
    if (t->data && !t->saved) {
        uint32_t length = t->compressedSize ? t->compressedSize : t->plainSize;
        Array<uint8_t> out;
        ByteWriter w(&out);
        w.Bytes(t->data, length);
        // Pads to a multiple of four so that the three words after it are aligned: 10 data bytes
        // get 2 zeros, the trailer starts at 12 and the stream is 24 bytes long. pProcess finds
        // the trailer by counting back from the end.
        w.Zeros((4 - length % 4) % 4);
        w.U32(t->checksum);
        w.U32(t->plainSize);
        w.U32(t->compressedSize);
        st.store.write(st.store.context, t->fileId, FCARC_SAVED_STREAM, out.Data(), out.Count(),
                       true);
        t->saved = true;
    }
    pFreeData(t);
}

// Old table against new: files whose base id the new table dropped go.
void pCompareTables(State& st, const uint8_t* oldData, uint32_t oldSize, const uint8_t* newData,
                    uint32_t newSize) {
    Array<FcDepPair> oldPairs, newPairs;
    // If either table does not parse, nothing is deleted, as a partial list would make files look
    // dropped.
    if (FcDepParsePairs(oldSize, oldData, &oldPairs) != FCDEP_OK ||
        FcDepParsePairs(newSize, newData, &newPairs) != FCDEP_OK)
        return;
    // Sorted by base id alone for the binary search. A base id that only moved to a new file id
    // thus counts as kept, and its stored version can still serve as a delta base.
    std::sort(newPairs.begin(), newPairs.end(),
              [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; });
    for (const FcDepPair& p : oldPairs) {
        bool kept = std::binary_search(
            newPairs.begin(), newPairs.end(), p,
            [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; });
        if (kept) continue;
        // A dropped file may be stored under its own ids or as a preserved older version, so the
        // twins of both ids are removed too.
        for (uint32_t id : {p.fileId, p.baseId, p.fileId | FCARC_TWIN, p.baseId | FCARC_TWIN})
            st.store.remove(st.store.context, id);
    }
}

// Received data failed: forget it and ask for the whole file again.
uint32_t pRefetch(State& st, FcTask* t, bool dropServer) {
    // The task stays in its queue with neither data nor saved set, which is the state in which
    // FcArchiveDeliver accepts the file again. The request itself goes out from pRunCalls, after
    // the lock is released.
    pFreeData(t);
    t->saved = false;
    pQueueCall(st, dropServer ? 1 : 0, t->fileId, t->baseId);
    return kNothing;
}

// Carries one task as far as it can go in this pass. Progress is kept in the task, so after
// kWaiting the next call skips the steps already done and repeats only the one that had to wait.
// kNothing means that only an outside event, such as a delivery or a changed threshold, can move
// it on.
uint32_t pProcess(State& st, FcTask* t, bool forced, bool inContext) {
    // A. Forced: keep what arrived for the next run.
    if (forced && !t->expanding) {
        pSave(st, t);
        return kFinished;
    }
    // B. Saved data not in memory: load stream 255.
    if (t->saved && !t->data) {
        Array<uint8_t> saved;
        uint32_t r = st.store.read(st.store.context, t->fileId, FCARC_SAVED_STREAM, &saved);
        if (r == FCARC_READ_PENDING) return kWaiting;
        if (r == FCARC_READ_NONE) {
            t->saved = false;
            return kNothing;
        }
        // The saved bytes end with {checksum, plain size, compressed size}.
        uint32_t n = saved.Count();
        // Stays 0 when the seek fails. The test below checks for 0 first, so the subtraction after
        // it is made only when the trailer fits.
        uint32_t length = 0;
        ByteReader in(saved.Data(), n);
        // Shorter than the trailer, the position wraps past the end and fails.
        if (in.Seek(n - FCARC_SAVED_TRAILER)) {
            t->checksum = in.U32();
            t->plainSize = in.U32();
            t->compressedSize = in.U32();
            length = t->compressedSize ? t->compressedSize : t->plainSize;
        }
        if (length == 0 || length > n - FCARC_SAVED_TRAILER || t->plainSize == 0) {
            LogPrintfA(kLogError, "FcArchive: saved data of %#x unusable", t->fileId);
            // Removes the id with all its streams, so that the bad copy is not found again by the
            // next FcArchiveCheck.
            st.store.remove(st.store.context, t->fileId);
            return pRefetch(st, t, false);
        }
        // Copied into a block of its own, because the task's data is released with MemFree, as a
        // delivered block is.
        t->data = static_cast<uint8_t*>(ALLOC(length));
        MemCopy(t->data, saved.Data(), length);
    }
    // C. Compressed data: decompress against the older version and check.
    if (t->data && t->compressedSize) {
        Array<uint8_t> base;
        if (t->haveId) {
            uint32_t r = st.store.read(st.store.context, t->haveId | FCARC_TWIN, 0, &base);
            if (r == FCARC_READ_PENDING) return kWaiting;
            // The base has gone. Unpacking is still tried without one: a file packed whole
            // succeeds, while one packed against the base is caught by the checksum and fetched
            // again.
            if (r == FCARC_READ_NONE) {
                t->haveId = 0;
                base.Free();
            }
        }
        bool ok = false;
        uint8_t* plain = nullptr;
        // A packed size above the plain size is refused before anything is allocated, which leaves
        // plain null for the failure path below.
        if (t->compressedSize <= t->plainSize) {
            plain = static_cast<uint8_t*>(ALLOC(t->plainSize));
            ok = CmpDecompress(plain, t->plainSize, t->data, t->compressedSize,
                               base.Empty() ? nullptr : base.Data(), base.Count()) != 0;
            if (ok) {
                // The checksum runs over the plain data followed by the four bytes of the file id,
                // so intact data that arrives under another file's id fails too.
                uint8_t id[4];
                ByteStore32(id, t->fileId);
                uint32_t crc = CrcCompute(CrcCompute(0, plain, t->plainSize), id, 4);
                ok = crc == t->checksum;
            }
        }
        // The old table is at hand only as the delta base just read, so the comparison is made
        // only when the new table was unpacked against one.
        if (ok && (t->baseId == FCDEP_TABLE_BASE_ID || t->baseId == FCDEP_TABLE_BASE_ID_OLD) &&
            !base.Empty())
            pCompareTables(st, base.Data(), base.Count(), plain, t->plainSize);
        // Done for success and failure alike. With haveId at 0, a file requested again after a
        // failure is not tied to the old base.
        pCloseBase(st, t);
        t->haveId = 0;
        pFreeData(t);
        if (!ok) {
            if (plain) MemFree(plain);
            LogPrintfA(kLogError, "FcArchive: file %#x failed its check", t->fileId);
            return pRefetch(st, t, false);
        }
        t->data = plain;
        // Marks the data as plain, so a later pass goes straight to classifying.
        t->compressedSize = 0;
    }
    // D. Waiting for the server.
    if (!t->data) return kNothing;
    // E. Classify once.
    if (t->bloatKind == kUnclassified) t->bloatKind = st.calls.classify(t->plainSize, t->data);
    if ((t->bloatKind & DNBLOAT_IN_CONTEXT) && !inContext) {
        // With no context to finish it in, the data waits in its saved form.
        if (st.owner == nullptr) {
            // The data is plain by now, so an unsaved file is written with a compressed size of 0
            // in its trailer, and step B later takes its length from the plain size.
            pSave(st, t);
            return kFinished;
        }
        // pWalk moves the task to the context queue, where FcArchivePoll takes it up again at this
        // point with inContext set.
        return kNeedsContext;
    }
    // The data stays in memory. The walk ends here and the task is looked at again once
    // FcArchiveSetThreshold turns deferring off.
    if (st.defer && (t->bloatKind & DNBLOAT_DEFERRABLE) && !forced) return kNothing;
    // F. Expand and write.
    if (!t->expanding) {
        pCloseBase(st, t);
        t->haveId = 0;
        t->saved = false;
        st.store.remove(st.store.context, t->fileId);
    }
    Array<uint8_t> expanded;
    uint32_t r;
    const uint32_t kind = DnBloatGetKind(t->plainSize, t->data);
    if (kind == DNBLOAT_KIND_MODEL || kind == DNBLOAT_KIND_MODEL_B) {
        r = pBloatModel(t->fileId, t->plainSize, t->data, nullptr);
    } else if (kind == DNBLOAT_KIND_MAP) {
        r = pBloatMap(t->fileId, t->plainSize, t->data);
    } else if (kind == DNBLOAT_KIND_TERRAIN_TEX) {
        r = pBloatTerrainTexture(t->plainSize, t->data, &expanded);
    } else {
        // An unforced pass does one slice and returns kWaiting, which frees the lock between
        // slices. A forced pass gets no later turn and loops until the expansion ends.
        do {
            r = DnBloatFile(t->fileId, t->plainSize, t->data, &expanded, &t->bloat, nullptr,
                            nullptr);
            t->expanding = r == DNBLOAT_MORE;
        } while (r == DNBLOAT_MORE && forced);
    }
    if (r == DNBLOAT_MORE) return kWaiting;
    if (r == DNBLOAT_FAILED || r == DNBLOAT_BAD_FILE) {
        // Only DNBLOAT_BAD_FILE drops the server as well. The walk gets kWaiting, not pRefetch's
        // kNothing, so that the timer runs once more.
        pRefetch(st, t, r == DNBLOAT_BAD_FILE);
        return kWaiting;
    }
    // An empty array means that there was nothing to expand or that the expander wrote its own
    // streams; the data as received then becomes stream 0.
    if (!expanded.Empty()) {
        st.store.write(st.store.context, t->fileId, 0, expanded.Data(), expanded.Count(), false);
    } else {
        st.store.write(st.store.context, t->fileId, 0, t->data, t->plainSize, false);
    }
    // The older version goes: every twin of the base id's group.
    uint32_t lo, hi;
    // Takes the highest id off the group each round until the lookup finds none. It runs after the
    // new file is written, when the delta base is no longer needed.
    for (uint32_t i = 0;
         i < kLookupLimit && st.store.idRange(st.store.context, t->baseId | FCARC_TWIN, &lo, &hi);
         ++i)
        st.store.remove(st.store.context, hi);
    // Gives the stored file both ids. For base 100 and file 250 the id range becomes 100 to 250,
    // which is what FcArchiveCheck takes as up to date. The old base link must go first, as it may
    // still name an earlier file.
    if (t->baseId != t->fileId) {
        st.store.remove(st.store.context, t->baseId);
        if (!st.store.link(st.store.context, t->baseId, t->fileId))
            LogPrintfA(kLogError, "FcArchive: cannot link %#x to %#x", t->baseId, t->fileId);
    }
    // Queued ahead of the finished call that pWalk adds, so the file client loads the new table
    // before it is told that a file is done. The bytes are copied, as the data is freed next.
    if (t->baseId == FCDEP_TABLE_BASE_ID)
        pQueueCall(st, 3, t->fileId, t->baseId, t->data, t->plainSize);
    pFreeData(t);
    return kFinished;
}

// Works from the head of the queue. An unforced walk finishes at most one task and then returns,
// so that the queued calls can run without the lock; a task that cannot go on stops it, which
// keeps the priority order. A forced walk empties the queue. Each path that continues has removed
// entry i, so i does not advance.
uint32_t pWalk(State& st, Array<FcTask*>& q, bool forced, bool inContext) {
    for (uint32_t i = 0; i < q.Count();) {
        FcTask* t = q[i];
        if (!forced) {
            // The queue is sorted by priority, so all tasks behind this one are below the
            // threshold too.
            if (t->priority < st.threshold) return kNothing;
            if (st.defer && t->bloatKind != kUnclassified && (t->bloatKind & DNBLOAT_DEFERRABLE))
                return kNothing;
        }
        switch (pProcess(st, t, forced, inContext)) {
            case kNothing:
                if (!forced) return kNothing;
                q.RemoveOrdered(i);
                pFreeTask(st, t);
                continue;
            case kFinished:
                q.RemoveOrdered(i);
                // The task is freed before its finished call is queued; the call carries no ids
                // and only reports that something completed.
                pFreeTask(st, t);
                pQueueCall(st, 2, 0, 0);
                if (!forced) return kWalkFinished;
                continue;
            case kWaiting:
                if (!forced) return kWaiting;
                q.RemoveOrdered(i);  // a forced walk cannot wait: what is left is dropped
                pFreeTask(st, t);
                continue;
            default:
                // Passes the task on with its data and classification. The walk then goes on to
                // the next one, so files that need the context do not hold up the timer queue.
                q.RemoveOrdered(i);
                pEnqueue(st.contextQueue, t);
                continue;
        }
    }
    return kNothing;
}

uint32_t pTimerProc(uint32_t) { return FcArchiveStep(); }

// Production store over an archive file.
struct OpenRead {
    uint32_t fileId, stream, mark;
};
// The reads begun and not yet closed. A repeated pFsRead finds its entry here and goes on with the
// same open stream instead of opening it again.
struct FileStore {
    CArchiveFile* file;
    Array<OpenRead> open;
};

uint32_t pFsExists(void* c, uint32_t fileId, uint32_t stream) {
    return ExeFileStreamExists(static_cast<FileStore*>(c)->file, fileId, stream);
}
// Made to be called repeatedly: the first call opens the stream, and calls return
// FCARC_READ_PENDING until it is ready. The caller must then repeat with the same ids or call
// pFsCancel. Bytes are appended to out, and a stream of size 0 counts as missing.
uint32_t pFsRead(void* c, uint32_t fileId, uint32_t stream, Array<uint8_t>* out) {
    auto* fs = static_cast<FileStore*>(c);
    uint32_t i = 0;
    while (i < fs->open.Count() && !(fs->open[i].fileId == fileId && fs->open[i].stream == stream))
        ++i;
    if (i == fs->open.Count()) {
        uint32_t mark = 0;
        ExeFileStreamOpen(fs->file, fileId, stream, FILE_FLAG_READ, &mark);
        if (!mark) return FCARC_READ_NONE;
        fs->open.Append(OpenRead{fileId, stream, mark});
    }
    if (!ExeFileStreamIsReady(fs->file, fileId, stream)) return FCARC_READ_PENDING;
    uint32_t size = 0;
    const void* data = ExeFileStreamGetData(fs->file, fileId, stream, &size);
    const auto* p = static_cast<const uint8_t*>(data);
    for (uint32_t k = 0; k < size; ++k) out->Append(p[k]);
    if (data) ExeFileDataRelease(data);
    // The mark lives in the list entry, so the stream is closed before the entry is removed.
    ExeFileStreamClose(fs->file, fileId, stream, &fs->open[i].mark);
    fs->open.RemoveOrdered(i);
    return size ? FCARC_READ_DONE : FCARC_READ_NONE;
}
void pFsCancel(void* c, uint32_t fileId, uint32_t stream) {
    auto* fs = static_cast<FileStore*>(c);
    for (uint32_t i = 0; i < fs->open.Count(); ++i) {
        if (fs->open[i].fileId == fileId && fs->open[i].stream == stream) {
            ExeFileStreamClose(fs->file, fileId, stream, &fs->open[i].mark);
            fs->open.RemoveOrdered(i);
            return;
        }
    }
}
void pFsWrite(void* c, uint32_t fileId, uint32_t stream, const uint8_t* data, uint32_t size,
              bool raw) {
    uint32_t mark = 0;
    ExeFileStreamWrite(static_cast<FileStore*>(c)->file, fileId, stream, data, size, raw ? 1 : 0,
                       &mark);
    ExeFileStreamClose(static_cast<FileStore*>(c)->file, fileId, stream, &mark);
}
uint32_t pFsLink(void* c, uint32_t newId, uint32_t existingId) {
    return ExeFileLink(static_cast<FileStore*>(c)->file, newId, existingId);
}
uint32_t pFsRemove(void* c, uint32_t fileId) {
    return ExeFileDelete(static_cast<FileStore*>(c)->file, fileId);
}
uint32_t pFsRange(void* c, uint32_t fileId, uint32_t* lo, uint32_t* hi) {
    return ExeFileGetIdRange(static_cast<FileStore*>(c)->file, fileId, lo, hi);
}
void pFsEnum(void* c, Array<ArchiveStreamRec>* records) {
    ExeFileEnumStreams(static_cast<FileStore*>(c)->file, records);
}
void pFsAutoCommit(void* c, uint32_t on) {
    ExeFileSetAutoCommit(static_cast<FileStore*>(c)->file, on);
}

FileStore* s_fileStore;

}  // namespace

FcArcStore FcArchiveStoreFor(CArchiveFile* file) {
    // One FileStore serves all stores handed out, so a later call with another file also redirects
    // those returned earlier.
    if (s_fileStore == nullptr) s_fileStore = new FileStore;
    s_fileStore->file = file;
    return FcArcStore{s_fileStore, pFsExists, pFsRead,  pFsCancel, pFsWrite,
                      pFsLink,     pFsRemove, pFsRange, pFsEnum,   pFsAutoCommit};
}

// Copied, and picked up only by the next FcArchiveStart; a running fill keeps the calls it started
// with. Null goes back to the defaults.
void FcArchiveSetCalls(const FcArcCalls* calls) { s_calls = calls ? *calls : FcArcCalls{}; }

void FcArchiveStart(const FcArcStore& store) {
    ASSERTMSG(s_state == nullptr, "archive fill started twice");
    s_state = new State;
    State& st = *s_state;
    st.store = store;
    st.calls = s_calls;
    // Each empty slot gets its own default, so a caller may replace just some of the calls.
    if (!st.calls.requestWhole) st.calls.requestWhole = pDefaultRequestWhole;
    if (!st.calls.dropServer) st.calls.dropServer = pDefaultDrop;
    if (!st.calls.finished) st.calls.finished = pDefaultFinished;
    if (!st.calls.loadDependencyTable) st.calls.loadDependencyTable = FcLoadDependencyTable;
    if (!st.calls.classify) st.calls.classify = DnBloatClassify;
    st.started = true;
    // Created idle; the first pWake schedules it.
    if (!st.calls.noTimer)
        ExeTimerCreate(&st.timer, pTimerProc, EXE_TIMER_NEVER, 0, FcGetContext());
}

// Received files that are not yet written survive in stream 255, where FcArchiveCheck finds them
// on the next run. The owning context must have handled its quit event first, as pOnQuit is what
// clears the owner.
void FcArchiveShutdown() {
    if (s_state == nullptr) return;
    State& st = *s_state;
    ASSERTMSG(st.owner == nullptr, "archive fill shut down before its context quit");
    ExeTimerRec* timer;
    {
        CCritSectLock hold(st.lock);
        timer = st.timer;
        st.timer = nullptr;
        st.calls.noTimer = true;  // no new timer from here on
    }
    // Not under the lock: the timer's procedure takes it.
    if (timer) ExeTimerDestroyWait(timer, 1);
    {
        CCritSectLock hold(st.lock);
        // The timer is gone by now, so these walks have the queues to themselves. Being forced,
        // they save what is in memory and complete expansions already begun.
        pWalk(st, st.timerQueue, true, false);
        pWalk(st, st.contextQueue, true, true);
        while (!st.timerQueue.Empty()) pFreeTask(st, st.timerQueue.Pop());
        while (!st.contextQueue.Empty()) pFreeTask(st, st.contextQueue.Pop());
        // Calls into the file client are dropped: it is going away.
        for (Call* c : st.pending) delete c;
        st.pending.Free();
    }
    delete s_state;
    s_state = nullptr;
}

// Returns 1 when the file is up to date. Otherwise it returns 0 and a task for the file exists
// afterwards, with haveId as the version to send along and held telling that no transfer is
// needed. Asking again for a queued file makes no second task; it can only raise the priority.
uint32_t FcArchiveCheck(uint32_t priority, uint32_t fileId, uint32_t baseId, uint32_t* haveId,
                        uint32_t* held) {
    ASSERT(fileId >= 1 && baseId >= 1 && haveId && held);
    // Walks know three bands, so a request of priority 3 is queued as 2.
    if (priority > 2) priority = 2;
    State& st = pSt();
    *haveId = 0;
    *held = 0;
    {
        CCritSectLock hold(st.lock);
        if (FcTask* t = pFind(st, fileId)) {
            if (priority > t->priority) {
                // The file and what it depends on move up together.
                Array<FcDepPair> closure;
                closure.Append(FcDepPair{0, t->baseId});
                FcDepWork* work = nullptr;
                FcDepResolve(&closure, false, &work);
                FcDepFreeWork(work);
                // Added after resolving, with the file id the task really has, so the task itself
                // moves up whatever the resolver returned.
                closure.Append(FcDepPair{t->fileId, t->baseId});
                for (const FcDepPair& p : closure) {
                    FcTask* d = pFind(st, p.fileId);
                    // Dependencies without a task, or already at this priority or above, are left
                    // where they are; priorities are not lowered here.
                    if (!d || d->priority >= priority) continue;
                    d->priority = priority;
                    // A raised task must be put back by its new priority, or the queue would lose
                    // the order that the walks rely on.
                    if (pUnlink(st.timerQueue, d))
                        pEnqueue(st.timerQueue, d);
                    else if (pUnlink(st.contextQueue, d))
                        pEnqueue(st.contextQueue, d);
                }
                pWake(st);
            }
            *haveId = t->haveId;
            *held = (t->data || t->saved) ? 1 : 0;
            return 0;
        }
        const FcArcStore& s = st.store;
        uint32_t lo = 0, hi = 0;
        // Up to date means that stream 0 exists and the ids run exactly from the base id to the
        // wanted file id, the state pProcess leaves behind.
        if (s.exists(s.context, fileId, 0) && s.idRange(s.context, fileId, &lo, &hi) &&
            lo == baseId && hi == fileId)
            return 1;
        // Find an older version of the same file to serve as the delta base,
        // repairing stray ids of the group on the way.
        bool done = false, twin = false;
        uint32_t L = 0, H = 0;
        uint32_t i = 0;
        // Say base 100 is stored as 100 and 250, and 300 is wanted. Round one moves both ids to
        // their twins, round two no longer finds 100 and switches to the twin, round three gets
        // the twins of 100 and 250 and stops at 250. The task then asks for 300 with 250 as its
        // older version.
        for (; i < kLookupLimit; ++i) {
            uint32_t q = twin ? (baseId | FCARC_TWIN) : baseId;
            if (!s.idRange(s.context, q, &L, &H)) {
                if (!twin) {
                    twin = true;
                    continue;
                }
                done = true;
                break;
            }
            // An id below the base id, or above the wanted file id in the next test, does not
            // belong to an older version of this file. It is removed and the range looked up
            // afresh.
            if ((L & ~FCARC_TWIN) < baseId) {
                s.remove(s.context, L);
                continue;
            }
            if ((H & ~FCARC_TWIN) > fileId) {
                s.remove(s.context, H);
                continue;
            }
            bool preservedL = false;
            if (!(L & FCARC_TWIN) && L != fileId) {
                pPreserve(st, L);
                preservedL = true;
            }
            if (!(H & FCARC_TWIN) && H != fileId) {
                pPreserve(st, H);
                continue;
            }
            // The range was read before L moved to its twin, so it has to be looked up again.
            if (preservedL) continue;
            // The wanted id is present but failed the test above. It cannot be its own delta base,
            // so the whole file is requested.
            if (H == fileId) {
                done = true;
                break;
            }
            if (s.exists(s.context, H, 0)) break;  // H is the delta base
            // Without stream 0 there is nothing to unpack against; the id is dropped and the next
            // one tried.
            s.remove(s.context, H);
        }
        if (i == kLookupLimit) {
            LogPrintfA(kLogError, "FcArchive: ids of %#x do not settle", baseId);
            done = true;
        }
        if (!done) {
            // The highest id is tried first, and only ids below the wanted one count. If neither
            // fits, haveId stays 0 and the file comes whole.
            if ((H & ~FCARC_TWIN) < fileId)
                *haveId = H & ~FCARC_TWIN;
            else if ((L & ~FCARC_TWIN) < fileId)
                *haveId = L & ~FCARC_TWIN;
        }
        auto* t = new FcTask{};
        t->fileId = fileId;
        t->priority = priority;
        t->baseId = baseId;
        t->haveId = *haveId;
        t->bloatKind = kUnclassified;
        pEnqueue(st.timerQueue, t);
        if (s.exists(s.context, fileId, FCARC_SAVED_STREAM)) {
            t->saved = true;
            *held = 1;
            // Below the threshold the task just waits in the queue; FcArchiveSetThreshold wakes
            // the timer when the limit changes.
            if (priority >= st.threshold) pWake(st);
        }
    }
    return 0;
}

// Takes the data block in every case: it is either freed here or handed to the task.
void FcArchiveDeliver(uint32_t fileId, uint32_t haveId, uint32_t checksum, uint32_t plainSize,
                      uint32_t compressedSize, uint8_t* data) {
    if (s_state == nullptr) {
        MemFree(data);
        return;
    }
    State& st = *s_state;
    CCritSectLock hold(st.lock);
    FcTask* t = pFind(st, fileId);
    // The server is not trusted: a file sent twice, or while its saved copy
    // is in use, is dropped rather than taken as a programming error.
    if (!t || t->data || t->saved || t->expanding) {
        LogPrintfA(kLogError, "FcArchive: unexpected delivery of %#x dropped", fileId);
        MemFree(data);
        return;
    }
    // The base the data was really packed against counts, not the one offered: 0 after a request
    // for the whole file. A read of the former base is cancelled first.
    if (haveId != t->haveId) {
        pCloseBase(st, t);
        t->haveId = haveId;
    }
    t->checksum = checksum;
    t->plainSize = plainSize;
    t->compressedSize = compressedSize;
    t->data = data;
    if (t->priority < st.threshold) {
        // Written out at once so that low-priority files do not pile up in memory. The task stays
        // queued and loads them again when its turn comes.
        pSave(st, t);
    } else {
        pWake(st);
    }
}

// The timer's procedure; the result is the delay until its next run. Both kWaiting (2) and
// kWalkFinished (3) have bit 1 set and ask for another run, at once or after 1 while deferring.
// With kNothing (0) it sleeps until pWake.
uint32_t FcArchiveStep() {
    if (s_state == nullptr) return EXE_TIMER_NEVER;
    State& st = *s_state;
    uint32_t result;
    bool defer;
    {
        CCritSectLock hold(st.lock);
        if (st.busy) return 1;
        st.busy = true;
        result = pWalk(st, st.timerQueue, false, false);
        st.busy = false;
        defer = st.defer;
    }
    pRunCalls(st);
    if (result & 2) return defer ? 1 : 0;
    return EXE_TIMER_NEVER;
}

namespace {
// At quit the owning context finishes every task waiting for it, so no
// received file is left unwritten, and gives up the context queue.
void pOnQuit(const EvtDispatchInfo*, const void*) {
    if (s_state == nullptr) return;
    State& st = *s_state;
    {
        // The forced walk puts tasks not yet expanding into stream 255 and completes those in
        // mid-expansion. The owner is cleared under the same lock, so no walk can add to the queue
        // in between; later files that need a context are saved instead.
        CCritSectLock hold(st.lock);
        if (st.owner == nullptr || st.owner != EvtGetContextOrNull()) return;
        while (!st.contextQueue.Empty()) pWalk(st, st.contextQueue, true, true);
        st.owner = nullptr;
    }
    pRunCalls(st);
}
}  // namespace

// Must be called from the context that will call FcArchivePoll, once the fill has started; before
// that it does nothing. The latest caller becomes the owner.
void FcArchiveAttachContext() {
    EvtContext* context = EvtGetContextOrNull();
    if (s_state == nullptr || context == nullptr) return;
    {
        CCritSectLock hold(s_state->lock);
        s_state->owner = context;
    }
    // Removed first so that attaching twice does not leave the handler registered twice.
    EvtRemoveHandler(EVT_QUIT, pOnQuit);
    EvtAddHandler(EVT_QUIT, pOnQuit, 0);
}

// Returns 1 when a task finished. A task that is only waiting gives 2, whose bit 0 is clear, and
// so returns 0. Calls from a context other than the owner do nothing.
uint32_t FcArchivePoll() {
    if (s_state == nullptr) return 0;
    State& st = *s_state;
    uint32_t result;
    {
        CCritSectLock hold(st.lock);
        if (st.owner == nullptr || st.owner != EvtGetContextOrNull()) return 0;
        if (st.busy) return 0;
        st.busy = true;
        result = pWalk(st, st.contextQueue, false, true);
        st.busy = false;
    }
    pRunCalls(st);
    return result & 1;
}

void FcArchiveSetThreshold(uint32_t lowestPriority, bool defer) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    st.threshold = lowestPriority;
    st.defer = defer;
    // Tasks held back by the old limits may be free to go now, and nothing else would start the
    // timer for them.
    pWake(st);
}

void FcArchiveResetPriorities() {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    // With all priorities equal any order is a valid one, so the queues need no sorting.
    for (FcTask* t : st.timerQueue) t->priority = 0;
    for (FcTask* t : st.contextQueue) t->priority = 0;
}

// Moves stored files that the dependency table has replaced to their twins. They no longer pass as
// current but can still serve FcArchiveCheck as delta bases.
void FcArchiveMarkOutdated() {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    const FcArcStore& s = st.store;
    // Off for the whole sweep and back on at the end, so the many small changes are not committed
    // one by one.
    s.setAutoCommit(s.context, 0);
    Array<ArchiveStreamRec> records;
    s.enumStreams(s.context, &records);
    std::sort(
        records.begin(), records.end(),
        [](const ArchiveStreamRec& a, const ArchiveStreamRec& b) { return a.firstId < b.firstId; });
    Array<FcDepPair> pairs;
    FcDepAllPairs(&pairs);
    auto byBase = [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; };
    std::sort(pairs.begin(), pairs.end(), byBase);
    uint32_t previous = 0;
    for (const ArchiveStreamRec& r : records) {
        // The records are sorted by first id, so the streams of one stored file are neighbours and
        // are handled once.
        if (r.firstId == previous) continue;  // one stored file, several streams
        previous = r.firstId;
        if (r.firstId < FCARC_OUTDATED_MIN_ID || (r.firstId & FCARC_TWIN)) continue;
        auto it = std::lower_bound(pairs.begin(), pairs.end(), FcDepPair{0, r.firstId}, byBase);
        // Skips ids that are no base id in the table and files already at the listed version. With
        // 100 listed as file 300, a stored range of 100 to 200 goes on to be moved.
        if (it == pairs.end() || it->baseId != r.firstId || it->fileId == r.lastId) continue;
        uint32_t last = r.lastId;
        pPreserve(st, r.firstId);
        // A file with a single id was moved by the line above; a second move would find nothing
        // left to link.
        if (last != r.firstId && !(last & FCARC_TWIN)) pPreserve(st, last);
    }
    s.setAutoCommit(s.context, 1);
}

uint32_t FcArchiveTaskCount() {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    return st.timerQueue.Count() + st.contextQueue.Count();
}

// Blocks until the read completes. The lock is released during each sleep so that walks and
// deliveries can go on. Bytes are appended to out, so it should be passed in empty.
bool FcArchiveReadFile(uint32_t fileId, Array<uint8_t>* out) {
    State& st = pSt();
    for (;;) {
        uint32_t r;
        {
            CCritSectLock hold(st.lock);
            r = st.store.read(st.store.context, fileId, 0, out);
        }
        if (r != FCARC_READ_PENDING) return r == FCARC_READ_DONE;
        ExeSleep(1);
    }
}

void FcArchiveDeleteFile(uint32_t fileId, uint32_t baseId) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    st.store.remove(st.store.context, fileId);
    st.store.remove(st.store.context, baseId);
}

namespace {
void pLinkStart(void* archive) {
    FcArchiveStart(FcArchiveStoreFor(static_cast<CArchiveFile*>(archive)));
}
}  // namespace

void FcArchiveFillLinks(FcLinks* links) {
    links->arcStart = pLinkStart;
    links->arcShutdown = FcArchiveShutdown;
    links->arcCheck = FcArchiveCheck;
    links->arcDeliver = FcArchiveDeliver;
    links->arcPoll = FcArchivePoll;
    links->arcSetThreshold = FcArchiveSetThreshold;
    links->arcResetPriorities = FcArchiveResetPriorities;
    links->arcMarkOutdated = FcArchiveMarkOutdated;
    links->arcReadFile = FcArchiveReadFile;
    links->arcDeleteFile = FcArchiveDeleteFile;
}

// Clears the whole table first, so a slot set by hand has to be set after this call.
void FcFillLinks(FcLinks* links) {
    *links = FcLinks{};
    FcSrvFillLinks(links);
    FcArchiveFillLinks(links);
}
