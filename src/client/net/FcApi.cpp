// File client requests: the request queue, file records shared between
// requests, batching to the server side and completion.
#include "client/net/FcApi.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "client/core/EvtApi.h"
#include "client/net/FcDep.h"
#include "platform/CritSect.h"
#include "platform/ExeTimer.h"

namespace {

// The table is created once with this bucket count in FcInitialize.
constexpr uint32_t kFileBuckets = 2048;
constexpr uint32_t kFlagDone = 0x80000000u;    // counted as done
constexpr uint32_t kFlagWhole = 0x40000000u;   // a difference failed once: whole file only
constexpr uint32_t kFlagFailed = 0x20000000u;  // failed on every server: counted in failedFiles
// A file fails for good once it has failed on as many servers as are known,
// and never before its second failure.
constexpr uint32_t kMinFailures = 2;

// State word bits.
constexpr uint32_t kRunning = 1;
// Set by the first FcSetServerInfo with a start file and kept when the servers go away; kRunning
// alone is cleared then.
constexpr uint32_t kStarted = 2;
constexpr uint32_t kRequested = 4;
// Set once and not cleared again, so the dependency table timer is created a single time in the
// life of the client.
constexpr uint32_t kTimerArmed = 8;
// While this is clear, pDispatch stops at the first unresolved request.
constexpr uint32_t kTableReady = 16;
constexpr uint32_t kTableApplying = 64;

// Request options.
constexpr uint32_t kOptNoDeps = 1;
constexpr uint32_t kOptPost = 2;
constexpr uint32_t kOptAll = 4;

struct IdTraits {
    template <class T>
    static bool Equal(const T& element, uint32_t key) {
        return element.key == key;
    }
    static uint32_t Hash(uint32_t key) {
        // The id is hashed from its stored bytes, so Hash and Equal both depend on the key alone.
        uint8_t bytes[4];
        ByteStore32(bytes, key);
        return HashKeyBytes(bytes, 4);
    }
};

// One wanted file, shared by the requests that need it. Each entry in a request's list and each
// place in the flight array holds one reference, and pRelease deletes the record with the last
// one.
struct FcFile {
    uint32_t key;  // file id; 0 for a cancel marker
    HashNode<FcFile> node;
    uint32_t refCount;
    uint32_t baseId;
    // The archive's answer at sending time, or 0 to get the whole file. FcFileReceived hands it to
    // the archive along with the data, so it must not change while the file is in flight.
    uint32_t haveId;
    uint32_t flags;
    uint32_t failures;  // servers lost by a fault while sending it, or dropped for its data
    // True exactly while the record sits in State::flight; it keeps a second request from sending
    // the same file again.
    bool inFlight;
};

// Prop slot 8 of a context: the last request id handed out there.
struct SlotRec {
    uint32_t lastId;
};

// Starts as a list of base ids and becomes a list of file records in pResolve. It lives in the
// queue until that second list is empty, or until it is cancelled or its context ends.
struct FcRequest {
    uint32_t priority = 0;
    uint32_t id = 0;
    // Index of the first file pDispatch has not yet sent or skipped. It goes back to 0 when sent
    // files are dropped from the flight without arriving.
    uint32_t cursor = 0;
    EvtContext* eventContext = nullptr;
    SlotRec* slot = nullptr;
    uint32_t options = 0;
    bool resolved = false;
    Array<uint32_t> baseIds{ArrayStep{64}};
    Array<FcFile*> files{ArrayStep{64}};
};

// State shared by the whole client, guarded by the lock. The lock must allow re-entry by its
// holder: pDepTimer calls FcLoadDependencyTable with it held.
struct State {
    CCritSect lock;
    FcLinks links{};
    void* archive = nullptr;
    Array<FcRequest*> queue;  // highest priority first, arrival order among equals
    // Holds records with a real file id only. Cancel markers stay out, so they touch none of the
    // created, released or done counters.
    Hash<FcFile, uint32_t, IdTraits> table;
    Array<FcFile*> flight;     // in-flight records in sending order
    uint32_t flightCount = 0;  // in-flight records other than cancel markers
    // With the queue and table empty these must agree: created == released == done. FcGetProgress
    // asserts it.
    uint32_t created = 0, released = 0, done = 0, doneNoTransfer = 0;
    uint32_t startFileId = 0, depFileId = 0;
    uint32_t failedFiles = 0;  // records that failed on every server
    uint32_t bits = 0;
    PropContext* context = nullptr;
    ExeTimerRec* depTimer = nullptr;
    // Working storage that FcDepResolve keeps from one call to the next; freed in FcDestroy.
    FcDepWork* work = nullptr;
};

State* s_state;

State& pSt() {
    ASSERTMSG(s_state != nullptr, "file client not initialised");
    return *s_state;
}

uint32_t pServerState(State& st) {
    // A file that no server can deliver ends the wait as a failure.
    if (st.failedFiles != 0) return FC_STATE_NO_SERVER;
    return st.links.srvGetState ? st.links.srvGetState() : FC_STATE_LOOKUP;
}

// One more server failed to deliver the file.
void pFailure(State& st, FcFile* f) {
    // Cancel markers have key 0 and cannot fail.
    if (f == nullptr || f->key == 0) return;
    ++f->failures;
    uint32_t servers = st.links.srvCount ? st.links.srvCount() : 0;
    // The larger of the server count and 2. With 5 servers the fifth failure is final; with one
    // server, or none known, the second is.
    uint32_t limit = servers > kMinFailures ? servers : kMinFailures;
    // The flag test keeps a record from being counted twice in failedFiles.
    if (f->failures < limit || (f->flags & kFlagFailed)) return;
    f->flags |= kFlagFailed;
    ++st.failedFiles;
    LogPrintfA(kLogError, "FcApi: file %#x failed on every file server (%u times); giving up",
               f->key, f->failures);
}

// Drops one reference. After this call the caller must not touch f unless it holds another
// reference.
void pRelease(State& st, FcFile* f) {
    ASSERT(f->refCount != 0);
    if (--f->refCount != 0) return;
    if (f->key != 0) {
        st.table.Remove(f);
        ++st.released;
        // Once the last failed record is gone, pServerState reports the servers' own state again.
        if (f->flags & kFlagFailed) --st.failedFiles;
        // A record dropped before its file came (a cancelled request) leaves
        // no work behind: it counts as done, so idle counters agree.
        if (!(f->flags & kFlagDone)) {
            f->flags |= kFlagDone;
            ++st.done;
        }
    }
    delete f;
}

// Takes no reference: a new record comes back with refCount 0, and the caller must add one. baseId
// is used only for a new record. Id 0 is not in the table, so each call with it makes a fresh
// cancel marker.
FcFile* pFindOrCreate(State& st, uint32_t fileId, uint32_t baseId, bool* createdOut) {
    FcFile* f = st.table.Find(fileId);
    *createdOut = false;
    if (f == nullptr) {
        f = new FcFile{};
        f->key = fileId;
        f->baseId = baseId;
        if (fileId != 0) {
            st.table.InsertKey(f, fileId);
            ++st.created;
        }
        *createdOut = true;
    }
    return f;
}

void pSetBusy(State& st, bool busy) {
    if (st.links.srvSetBusy) st.links.srvSetBusy(busy);
}

// Takes a reference for the flight. The server side is told it is busy when the first real file
// goes in; markers do not count.
void pFlightAdd(State& st, FcFile* f) {
    ++f->refCount;
    f->inFlight = true;
    st.flight.Append(f);
    if (f->key != 0 && ++st.flightCount == 1) pSetBusy(st, true);
}

void pFlightRemoveAt(State& st, uint32_t i) {
    FcFile* f = st.flight[i];
    // Order must survive the removal, since FcServerCancelled works out from positions what was
    // sent after a given file.
    st.flight.RemoveOrdered(i);
    f->inFlight = false;
    if (f->key != 0 && --st.flightCount == 0) pSetBusy(st, false);
    // Comes last because it may delete f.
    pRelease(st, f);
}

void pFlightClear(State& st) {
    while (!st.flight.Empty()) pFlightRemoveAt(st, st.flight.Count() - 1);
}

// The caller takes the request out of the queue first; this only drops its file references and
// frees it.
void pFreeRequest(State& st, FcRequest* r) {
    for (FcFile* f : r->files) pRelease(st, f);
    r->files.Free();
    delete r;
}

// Without an archive link the answer is 0 with both outputs 0, so the file counts as missing and
// gets requested.
uint32_t pArcCheck(State& st, uint32_t priority, FcFile* f, uint32_t* haveId, uint32_t* held) {
    *haveId = 0;
    *held = 0;
    if (st.links.arcCheck == nullptr) return 0;
    return st.links.arcCheck(priority, f->key, f->baseId, haveId, held);
}

// Appends a file record to a request unless the archive already holds it.
void pAddFile(State& st, FcRequest* r, uint32_t fileId, uint32_t baseId) {
    if (fileId == 0) return;
    uint32_t haveId = 0, held = 0;
    if (st.links.arcCheck && st.links.arcCheck(r->priority, fileId, baseId, &haveId, &held) != 0)
        return;
    bool created;
    FcFile* f = pFindOrCreate(st, fileId, baseId, &created);
    // Data that is held needs no transfer, so a new record counts as done at once. It still joins
    // the request, because pComplete keeps a file until the archive reports it as no longer held.
    if (created && held) {
        f->flags |= kFlagDone;
        ++st.done;
        ++st.doneNoTransfer;
    }
    ++f->refCount;
    r->files.Append(f);
}

// Turns the base ids into file records. Needs the dependency table, so pDispatch calls it only
// with kTableReady set.
void pResolve(State& st, FcRequest* r) {
    Array<FcDepPair> pairs;
    pairs.Reserve(512);
    if (r->options & kOptAll) {
        FcDepAllPairs(&pairs);
    } else {
        // The file id goes in as 0; pairs that still have 0 after FcDepResolve are skipped by
        // pAddFile.
        for (uint32_t id : r->baseIds) pairs.Append(FcDepPair{0, id});
    }
    FcDepResolve(&pairs, (r->options & kOptNoDeps) != 0, &st.work);
    for (const FcDepPair& p : pairs) pAddFile(st, r, p.fileId, p.baseId);
    // Resolving happens once per request: a table loaded later does not change its file list.
    r->baseIds.Free();
    r->resolved = true;
}

void pInsertRequest(State& st, FcRequest* r, bool atHead) {
    uint32_t at = st.queue.Count();
    if (atHead) {
        at = 0;
    } else {
        // Stops at the first lower priority, so equals keep their arrival order. Adding priority 2
        // to a queue of 3, 2, 2, 1 gives index 3, just before the 1.
        for (uint32_t i = 0; i < st.queue.Count(); ++i) {
            if (st.queue[i]->priority < r->priority) {
                at = i;
                break;
            }
        }
    }
    st.queue.Insert(at, r);
}

// Request ids are counted per context. The slot is made on first use and freed by pSlotDestroy;
// null means the current context may not hold one.
SlotRec* pSlot() {
    if (PropGetCurrent() == PropForbidden()) return nullptr;
    auto* slot = static_cast<SlotRec*>(PropGet(PROP_SLOT_FILE_REQUESTS));
    if (slot == nullptr) {
        slot = new SlotRec{0};
        PropSet(PROP_SLOT_FILE_REQUESTS, slot);
    }
    return slot;
}

FcRequest* pNewRequest(State& st, uint32_t priority, SlotRec* slot) {
    auto* r = new FcRequest;
    r->priority = priority;
    r->slot = slot;
    r->eventContext = EvtGetContextOrNull();
    uint32_t id = slot->lastId + 1;
    // Id 0 is skipped when the counter wraps, because FcGetRequestState takes 0 to mean the whole
    // queue: after 0xFFFFFFFF comes 1.
    if (id == 0) id = 1;
    slot->lastId = id;
    r->id = id;
    for (FcRequest* q : st.queue)
        ASSERTMSG(!(q->slot == slot && q->id == id), "duplicate file request id");
    return r;
}

// A request of the file client itself: one resolved pair at the head.
uint32_t pQueueOwn(State& st, uint32_t fileId, uint32_t baseId) {
    SlotRec* slot = pSlot();
    if (slot == nullptr) return 0;
    FcRequest* r = pNewRequest(st, 2, slot);
    // Marked resolved so that it does not wait for the dependency table, which may be the very
    // file it asks for.
    r->resolved = true;
    bool created;
    FcFile* f = pFindOrCreate(st, fileId, baseId, &created);
    ++f->refCount;
    r->files.Append(f);
    pInsertRequest(st, r, true);
    return r->id;
}

void pSendBatch(State& st, Array<FcSrvPair>& batch) {
    if (batch.Empty()) return;
    if (st.links.srvSendRequests) st.links.srvSendRequests(batch.Data(), batch.Count());
    batch.Clear();
}

// Walks the queue in order and sends files while the flight has room. Each cursor remembers where
// its request stopped, so the next call goes on from there.
void pDispatch(State& st) {
    if (!(st.bits & kRunning)) return;
    Array<FcSrvPair> batch;
    for (FcRequest* r : st.queue) {
        if (!r->resolved) {
            // Leaves the whole queue loop: requests behind an unresolved one wait too, so they
            // cannot overtake it. The client's own requests sit at the head, already resolved, and
            // still get through.
            if (!(st.bits & kTableReady)) break;
            pResolve(st, r);
        }
        for (; r->cursor < r->files.Count(); ++r->cursor) {
            FcFile* f = r->files[r->cursor];
            uint32_t haveId, held;
            // A file given up on (failed on every server) is not asked for again.
            if (f->inFlight || (f->flags & kFlagFailed) ||
                pArcCheck(st, r->priority, f, &haveId, &held) != 0 || held)
                continue;
            uint32_t inFlight = st.flightCount;
            // Clamped so that the unsigned subtraction cannot wrap below 0.
            uint32_t free =
                FC_MAX_IN_FLIGHT - (inFlight < FC_MAX_IN_FLIGHT ? inFlight : FC_MAX_IN_FLIGHT);
            // A new batch starts only when a full one fits, which avoids a trickle of tiny
            // requests as single files land. A batch already begun may fill the last free places.
            // The cursor stays on this file for the next call.
            if (free == 0 || (batch.Empty() && free < FC_BATCH_PAIRS)) break;
            f->haveId = (f->flags & kFlagWhole) ? 0 : haveId;
            // Done before the next file is looked at, so the same record in a later request is
            // seen as in flight and the free count is current.
            pFlightAdd(st, f);
            batch.Append(FcSrvPair{f->key, f->haveId});
            if (batch.Count() == FC_BATCH_PAIRS) pSendBatch(st, batch);
        }
    }
    // Sends what is left over as a shorter batch.
    pSendBatch(st, batch);
}

// A post link, when set, replaces the event system. Without one, a request made outside any event
// context completes silently.
void pPost(State& st, FcRequest* r) {
    uint8_t id[4];
    ByteStore32(id, r->id);
    if (st.links.post) {
        st.links.post(r->eventContext, 0, id, 4);
    } else if (r->eventContext) {
        EvtPost(r->eventContext, 0, 0, id, 4);
    }
}

// Drops records the archive now holds; completes requests left without files.
void pComplete(State& st, uint32_t limit) {
    for (uint32_t qi = 0; qi < st.queue.Count();) {
        FcRequest* r = st.queue[qi];
        if (!r->resolved) {
            ++qi;
            continue;
        }
        // Files before the cursor are always checked, and limit can only widen that. With 10 files
        // and cursor 4, limit 0 checks the first 4 and limit 0xFFFFFFFF all 10.
        uint32_t bound = limit > r->cursor ? limit : r->cursor;
        if (bound > r->files.Count()) bound = r->files.Count();
        for (uint32_t i = 0; i < bound;) {
            FcFile* f = r->files[i];
            uint32_t haveId, held;
            if (pArcCheck(st, r->priority, f, &haveId, &held) != 0 && !held) {
                // The archive had the file already (a later run, or saved data
                // taken up again): it is done without a transfer of its own.
                if (!(f->flags & kFlagDone)) {
                    f->flags |= kFlagDone;
                    ++st.done;
                    ++st.doneNoTransfer;
                }
                r->files.RemoveOrdered(i);
                // The files after i move down one, so a cursor beyond it must follow: removing
                // index 1 with cursor 4 leaves 3. Otherwise the next file would be passed over
                // unsent.
                if (r->cursor > i) --r->cursor;
                --bound;
                pRelease(st, f);
            } else {
                ++i;
            }
        }
        if (!r->files.Empty()) {
            ++qi;
            continue;
        }
        // qi stays as it is, since the next request moves into this place. Being out of the queue,
        // the request already reads as done to whoever gets the post.
        st.queue.RemoveOrdered(qi);
        if (r->options & kOptPost) pPost(st, r);
        pFreeRequest(st, r);
    }
}

void pPumpLocked(State& st, uint32_t limit) {
    pDispatch(st);
    pComplete(st, limit);
}

uint32_t pDepTimer(uint32_t);

// Needs both a server's file ids and a first request. These can come in either order, so both
// sides call this, and the second to arrive creates the timer.
void pArmTimer(State& st) {
    if ((st.bits & (kStarted | kRequested)) != (kStarted | kRequested) || (st.bits & kTimerArmed))
        return;
    st.bits |= kTimerArmed;
    ExeTimerCreate(&st.depTimer, pDepTimer, 0, 0, st.context);
}

// Loads the dependency table from the archive, or asks the servers for it.
uint32_t pDepTimer(uint32_t) {
    // The timer returns EXE_TIMER_NEVER on each path: it does its work once.
    if (s_state == nullptr) return EXE_TIMER_NEVER;
    State& st = *s_state;
    CCritSectLock hold(st.lock);
    Array<uint8_t> bytes;
    if (st.links.arcReadFile && st.links.arcReadFile(st.depFileId, &bytes)) {
        FcLoadDependencyTable(st.depFileId, bytes.Count(), bytes.Data());
    } else {
        pQueueOwn(st, st.depFileId, FC_BASE_DEPENDENCY_TABLE);
    }
    // Sends the table's request, whether queued just above or by FcLoadDependencyTable after
    // finding the saved table damaged.
    pDispatch(st);
    return EXE_TIMER_NEVER;
}

// Runs when a context ends. Its unfinished requests go with it, since they point at the slot and
// could no longer be looked up.
void pSlotDestroy(void* value) {
    auto* slot = static_cast<SlotRec*>(value);
    // A context can outlive the file client; then only the slot is left to free.
    if (s_state != nullptr) {
        State& st = *s_state;
        CCritSectLock hold(st.lock);
        for (uint32_t i = 0; i < st.queue.Count();) {
            if (st.queue[i]->slot == slot) {
                FcRequest* r = st.queue[i];
                st.queue.RemoveOrdered(i);
                pFreeRequest(st, r);
            } else {
                ++i;
            }
        }
    }
    delete slot;
}

}  // namespace

void FcInitialize(const FcLinks* links, void* archive, bool fullyQualifiedNames) {
    ASSERT(links != nullptr);
    ASSERTMSG(s_state == nullptr, "file client initialised twice");
    s_state = new State;
    State& st = *s_state;
    st.links = *links;
    st.table.Init(LIST_OFFSET(FcFile, node), kFileBuckets);
    PropRegisterDestroy(PROP_SLOT_FILE_REQUESTS, pSlotDestroy);
    FcDepInit();
    if (st.links.arcStart) st.links.arcStart(archive);
    st.archive = archive;
    PropContext* previous = PropGetCurrent();
    // Empty: an event context here would count as a live scheduler user, and
    // the program could never end while the file client lives.
    st.context = PropCreate(PROP_FLAG_EMPTY);
    PropSetCurrent(previous);
    // Comes after the state, table and context are set up, because calls back from the server side
    // go through pSt.
    if (st.links.srvInitialize) st.links.srvInitialize(fullyQualifiedNames);
}

void FcDestroy() {
    if (s_state == nullptr) return;
    State& st = *s_state;
    // The timers of the dependency table and the archive fill run until they
    // are stopped below, after the server side: from its shutdown on, what
    // they ask for (a whole file again, a damaged table) no longer reaches it.
    void (*srvShutdown)() = st.links.srvShutdown;
    {
        CCritSectLock hold(st.lock);
        // Every user of these links tests for null under the lock, so clearing them there cuts off
        // later calls cleanly.
        st.links.srvGetState = nullptr;
        st.links.srvSetMode = nullptr;
        st.links.srvSetBusy = nullptr;
        st.links.srvSendRequests = nullptr;
        st.links.srvSendCancel = nullptr;
        st.links.srvDropServer = nullptr;
        st.links.srvCount = nullptr;
        st.links.srvGetTransfer = nullptr;
    }
    // Called with the lock free: entry points such as FcFileReceived take it, and a shutdown
    // waiting for one of them would hang.
    if (srvShutdown) srvShutdown();
    // Not under the lock: the timer's procedure takes it.
    if (st.depTimer) ExeTimerDestroyWait(st.depTimer, 1);
    st.depTimer = nullptr;
    if (st.links.arcShutdown) st.links.arcShutdown();
    {
        CCritSectLock hold(st.lock);
        // Flight and queue give up their references first; what the table still lists then has no
        // owner and is deleted directly.
        pFlightClear(st);
        while (!st.queue.Empty()) pFreeRequest(st, st.queue.Pop());
        while (FcFile* f = st.table.Head()) {
            st.table.Remove(f);
            delete f;
        }
        st.archive = nullptr;
    }
    PropContext* previous = PropGetCurrent();
    // s_state must still exist here, because destroying the context can run pSlotDestroy, which
    // takes the lock inside it.
    PropDestroy(st.context);
    // If the caller was running in the context just destroyed, it is left with none.
    PropSetCurrent(previous == st.context ? nullptr : previous);
    FcDepFreeWork(st.work);
    FcDepShutdown();
    delete s_state;
    s_state = nullptr;
}

// Queues the base ids and starts sending at once if it can. The returned id is valid only together
// with the calling context.
uint32_t FcRequestFiles(const uint32_t* baseIds, uint32_t count, uint32_t flags) {
    ASSERT(baseIds != nullptr);
    State& st = pSt();
    CCritSectLock hold(st.lock);
    st.bits |= kRequested;
    pArmTimer(st);
    SlotRec* slot = pSlot();
    ASSERTMSG(slot != nullptr, "file request outside any context");
    FcRequest* r = pNewRequest(st, flags & FC_REQUEST_PRIORITY_MASK, slot);
    pInsertRequest(st, r, false);
    for (uint32_t i = 0; i < count; ++i) r->baseIds.Append(baseIds[i]);
    if (flags & FC_REQUEST_NO_DEPS) r->options |= kOptNoDeps;
    if (flags & FC_REQUEST_POST) r->options |= kOptPost;
    if (flags & FC_REQUEST_ALL) r->options |= kOptAll;
    // Read before the pump: when the archive already has everything, the pump completes the
    // request and frees it.
    uint32_t id = r->id;
    pPumpLocked(st, 0);
    return id;
}

// Matches on both slot and id, so a context cannot cancel another's request. An id that is unknown
// or already finished does nothing.
void FcCancelRequest(uint32_t requestId) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    SlotRec* slot = pSlot();
    for (uint32_t i = 0; i < st.queue.Count(); ++i) {
        FcRequest* r = st.queue[i];
        if (r->slot != slot || r->id != requestId) continue;
        st.queue.RemoveOrdered(i);
        pFreeRequest(st, r);
        if (st.queue.Empty()) {
            bool created;
            // The marker goes behind everything sent so far. When the server confirms,
            // FcServerCancelled releases up to it and leaves files sent later alone.
            FcFile* marker = pFindOrCreate(st, 0, 0, &created);
            pFlightAdd(st, marker);
            if (st.links.srvSendCancel) st.links.srvSendCancel();
        }
        if (st.links.arcResetPriorities) st.links.arcResetPriorities();
        // The full limit looks at files the cursor has not reached as well, so requests the
        // archive can already satisfy complete now.
        pComplete(st, 0xFFFFFFFFu);
        return;
    }
}

uint32_t FcGetRequestState(uint32_t requestId) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    if (requestId == 0) return st.queue.Empty() ? FC_STATE_DONE : pServerState(st);
    SlotRec* slot = pSlot();
    for (FcRequest* r : st.queue) {
        if (r->slot == slot && r->id == requestId) return pServerState(st);
    }
    // A finished request, a cancelled one and an id never handed out all read as done.
    return FC_STATE_DONE;
}

uint32_t FcGetProgress(FcProgress* progress) {
    ASSERT(progress != nullptr);
    State& st = pSt();
    CCritSectLock hold(st.lock);
    *progress = FcProgress{};
    if (st.links.srvGetTransfer)
        st.links.srvGetTransfer(&progress->transferReceived, &progress->transferSize,
                                &progress->bytesReceived);
    progress->filesDone = st.done;
    progress->filesDoneNoTransfer = st.doneNoTransfer;
    progress->recordsReleased = st.released;
    progress->recordsCreated = st.created;
    bool unresolved = false;
    for (FcRequest* r : st.queue) unresolved |= !r->resolved;
    // While a request is unresolved or no server has answered, the file totals can still grow.
    progress->busy = (unresolved || !(st.bits & kStarted)) ? 1 : 0;
    // An empty queue is not enough: after a cancel, records can stay in the table because the
    // flight still refers to them.
    if ((st.bits & kStarted) && st.queue.Empty() && st.table.Empty()) {
        ASSERTMSG(st.done == st.created && st.released == st.created,
                  "file client counters disagree");
        return FC_STATE_DONE;
    }
    return pServerState(st);
}

uint32_t FcGetStartFile(uint32_t* fileId) {
    ASSERT(fileId != nullptr);
    State& st = pSt();
    CCritSectLock hold(st.lock);
    *fileId = st.startFileId;
    return st.startFileId ? FC_STATE_DONE : pServerState(st);
}

uint32_t FcRequestStartFile() {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    ASSERTMSG(st.bits & kStarted, "start file requested before a server supplied it");
    st.bits |= kRequested;
    pArmTimer(st);
    // Goes to the head of the queue already resolved, so the start file does not wait for the
    // dependency table.
    uint32_t id = pQueueOwn(st, st.startFileId, FC_BASE_START_FILE);
    pPumpLocked(st, 0);
    return id;
}

void FcSetMode(uint32_t flags) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    // Bits 0, 1 and 30 go to the archive and bit 31 to the servers: 0xC0000001 gives
    // arcSetThreshold(1, true) and srvSetMode(1).
    if (st.links.arcSetThreshold) st.links.arcSetThreshold(flags & 3, (flags & 0x40000000u) != 0);
    if (st.links.srvSetMode) st.links.srvSetMode(flags >> 31);
}

uint32_t FcUpdate() {
    State& st = pSt();
    if (st.archive == nullptr || st.links.arcPoll == nullptr) return 0;
    return st.links.arcPoll();
}

uint32_t FcGetPort() {
    State& st = pSt();
    return st.links.srvGetPort ? st.links.srvGetPort() : 0;
}

PropContext* FcGetContext() { return pSt().context; }

// A nonzero start file means a server is ready; 0 means there is none for now, and sending stops
// until the next nonzero call.
void FcSetServerInfo(uint32_t startFileId, uint32_t depTableFileId) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    if (startFileId != 0) {
        // The first server's ids stay in force; later calls only resume sending.
        if (st.startFileId == 0) {
            st.startFileId = startFileId;
            st.depFileId = depTableFileId;
        }
        st.bits |= kRunning | kStarted;
        pArmTimer(st);
        pPumpLocked(st, 0);
        return;
    }
    st.bits &= ~kRunning;
    // Files that were in flight will not arrive. Clearing the flight and rewinding the cursors
    // lets the next dispatch ask for them again.
    for (FcRequest* r : st.queue) r->cursor = 0;
    pFlightClear(st);
}

// Takes over data: it is freed here or passed on to arcDeliver. Returns 0 for a file without a
// record.
uint32_t FcFileReceived(uint32_t fileId, uint32_t checksum, uint32_t plainSize,
                        uint32_t compressedSize, uint8_t* data) {
    ASSERT(data != nullptr && plainSize != 0 && compressedSize != 0);
    State& st = pSt();
    CCritSectLock hold(st.lock);
    FcFile* f = fileId ? st.table.Find(fileId) : nullptr;
    if (f == nullptr) {
        LogPrintfA(kLogError, "FcApi: file %#x arrived unrequested", fileId);
        MemFree(data);
        return 0;
    }
    // Delivery comes before the pump below, whose archive checks decide which requests are now
    // complete.
    if (st.links.arcDeliver) {
        st.links.arcDeliver(fileId, f->haveId, checksum, plainSize, compressedSize, data);
    } else {
        MemFree(data);
    }
    // Set before pComplete can see the record, which would otherwise count this file as done
    // without a transfer.
    if (!(f->flags & kFlagDone)) {
        f->flags |= kFlagDone;
        ++st.done;
    }
    ++f->refCount;  // stays alive across the unlink
    for (uint32_t i = 0; i < st.flight.Count(); ++i) {
        if (st.flight[i] == f) {
            pFlightRemoveAt(st, i);
            break;
        }
    }
    pRelease(st, f);
    pPumpLocked(st, 0);
    return 1;
}

// Drops the files the server will not send. With flight A, B, C, marker and fileId B, found is 1
// and marker 3, so C and the marker go while A and B stay. If the file is not found before the
// marker, everything up to the marker goes; without a marker, the range runs to the end.
void FcServerCancelled(uint32_t fileId) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    uint32_t marker = st.flight.Count();
    uint32_t found = st.flight.Count();
    for (uint32_t i = 0; i < st.flight.Count(); ++i) {
        if (st.flight[i]->key == 0) {
            marker = i;
            break;
        }
        if (found == st.flight.Count() && st.flight[i]->key == fileId) found = i;
    }
    // Release after the file the server stopped at, or from the head, up to
    // and including the first marker.
    uint32_t first = found < marker ? found + 1 : 0;
    uint32_t last = marker < st.flight.Count() ? marker : st.flight.Count() - 1;
    // With an empty flight, last has wrapped around and must not be used. Removing from the back
    // keeps the lower indexes valid.
    if (st.flight.Count() != 0) {
        for (uint32_t i = last + 1; i-- > first;) pFlightRemoveAt(st, i);
    }
    // Dropped files that a request still wants lie behind its cursor; rewinding lets the next
    // dispatch find them.
    for (FcRequest* r : st.queue) r->cursor = 0;
}

void FcServerFailed(uint32_t fileId) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    FcFile* f = fileId ? st.table.Find(fileId) : nullptr;
    // When the named file is unknown, the failure is charged to the oldest real file in flight.
    for (uint32_t i = 0; f == nullptr && i < st.flight.Count(); ++i)
        if (st.flight[i]->key != 0) f = st.flight[i];
    pFailure(st, f);
}

// Asks for a file again without a difference. The first call for a record only sets kFlagWhole; a
// further one counts as a failure and also changes server.
void FcRequestWhole(uint32_t fileId, uint32_t baseId) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    if (pSlot() == nullptr) return;
    FcFile* f = st.table.Find(fileId);
    if (f != nullptr) {
        if (f->flags & kFlagWhole) {
            // Bad twice: this server has failed the file.
            pFailure(st, f);
            if (st.links.srvDropServer) st.links.srvDropServer();
        } else {
            f->flags |= kFlagWhole;
        }
    }
    pQueueOwn(st, fileId, baseId);
    // pQueueOwn has just created the record. The flag must be set before the dispatch, which reads
    // it to send haveId as 0.
    if (f == nullptr) st.table.Find(fileId)->flags |= kFlagWhole;
    pDispatch(st);
}

void FcDropServer() {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    if (st.links.srvDropServer) st.links.srvDropServer();
}

void FcPump(bool prune) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    pDispatch(st);
    // Limit 0 checks only the files that dispatch has already passed.
    if (prune) pComplete(st, 0);
}

// Replaces the dependency table and lets waiting requests resolve. On failure it queues the table
// again and returns false without sending; pDepTimer dispatches afterwards, and other callers rely
// on the next pump.
bool FcLoadDependencyTable(uint32_t fileId, uint32_t size, const uint8_t* data) {
    State& st = pSt();
    CCritSectLock hold(st.lock);
    FcDepClear();
    uint32_t error = FcDepLoad(size, data);
    if (error != FCDEP_OK) {
        // A damaged table is a damaged file: delete it, fetch it whole, and
        // from another server.
        LogPrintfA(kLogError, "File %#x:%#x corrupt (%u)", fileId, FC_BASE_DEPENDENCY_TABLE, error);
        FcDepClear();
        // Requests not yet resolved wait again until a good table is loaded.
        st.bits &= ~kTableReady;
        if (st.links.arcDeleteFile) st.links.arcDeleteFile(fileId, FC_BASE_DEPENDENCY_TABLE);
        bool created;
        FcFile* f = pFindOrCreate(st, fileId, FC_BASE_DEPENDENCY_TABLE, &created);
        // This reference keeps the record and its whole-file flag alive until pQueueOwn has taken
        // its own, even if dropping the server empties the flight.
        ++f->refCount;
        f->flags |= kFlagWhole;
        if (st.links.srvDropServer) st.links.srvDropServer();
        pQueueOwn(st, fileId, FC_BASE_DEPENDENCY_TABLE);
        pRelease(st, f);
        return false;
    }
    st.bits |= kTableApplying;
    if (st.links.arcMarkOutdated) st.links.arcMarkOutdated();
    // Must be set before the pump, which would otherwise stop at the first unresolved request.
    st.bits = (st.bits | kTableReady) & ~kTableApplying;
    pPumpLocked(st, 0);
    return true;
}
