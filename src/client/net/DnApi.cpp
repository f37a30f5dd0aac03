/*
 * Sits between the program and its file client: it batches and issues file requests, remembers
 * those that must survive a suspension, opens the archive and drives the start-up splash. The
 * state is one DnState, and outside work goes through a hook table whose empty entries are filled
 * with the real functions. The archive is opened first, then DnStart starts the file client and
 * polls it until the start set has arrived. After that, requests go out through DnRequestFiles,
 * and DnGetLoadProgress moves the client on and runs the functions waiting for loading to end.
 * DnShutdown takes things down in reverse.
 */
#include "client/net/DnApi.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Product.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "client/net/DnDisc.h"
#include "client/net/DnDlg.h"
#include "client/net/DnServices.h"
#include "client/net/DnSplash.h"
#include "client/net/DnTrack.h"
#include "client/net/DnUpdateSig.h"
#include "client/net/ExeFile.h"
#include "client/net/FcArchive.h"
#include "platform/ExeApi.h"
#include "platform/InFolder.h"
#include "platform/InInstall.h"
#include "platform/OsPatch.h"

namespace {

// Ten tries with a 500 ms sleep after each failure: an archive held by another program delays
// start-up by about 5 seconds before the error is shown.
constexpr uint32_t kOpenTries = 10;
constexpr uint32_t kOpenRetryMs = 500;
constexpr uint32_t kSplashPollMs = 10;
// List numbers passed to constManifestGetList.
constexpr uint32_t kListStart = 0;
constexpr uint32_t kListFiles = 1;
constexpr uint32_t kListSets = 2;

// A request kept so that DnSuspend can cancel it and issue it again later, which is why it holds
// its own copy of the ids and flags.
struct DnRequest {
    std::vector<uint32_t> ids;
    uint32_t flags;
    int32_t requestId;  // -1: not issued
};

struct DnState {
    bool enabled = false;
    bool suspended = false;
    // Set when a request goes out, and cleared by DnGetLoadProgress once the client has finished
    // as many files as it has records. While it is false, DnCallWhenLoaded calls at once.
    bool requested = false;
    // Requests kept under DN_REQ_KEEP_A; listB holds those under DN_REQ_KEEP_B, which
    // DnRequestManifestFiles can cancel on its own.
    std::vector<DnRequest> listA;
    std::vector<DnRequest> listB;
    // Ids gathered while the mode is not 0. They share batchFlags, so a request with other flags
    // forces a flush first.
    std::vector<uint32_t> batch;
    uint32_t batchFlags = 0;
    uint32_t mode = 0;
    uint32_t progressAllowed = 1;
    // Set 0 runs when the file counts meet; set 1 also needs the client to report FC_STATE_DONE.
    // Both stay sorted by address.
    std::vector<void (*)()> callbacks[2];
    // The archive.
    HArchive archive = nullptr;
    // Also set when a hook opened the archive; the handle above then stays null.
    CArchiveFile* archiveFile = nullptr;
    // Raised by each DnArchiveOpen call, even one that fails or is not allowed to open.
    uint32_t openCount = 0;
    bool fcRunning = false;
    DnSplashView* splash = nullptr;
    uint32_t patchArg = 0;  // DnStart's fourth argument, passed on with a newer program
};

DnState& pSt() {
    static DnState* state = new DnState;  // lives past static destruction
    return *state;
}

// The hooks as the caller gave them, gaps included. DnArchiveOpen, DnCanTrack and pProgressSource
// look here to learn whether a function was replaced; calls go through s_inUse, which has no gaps.
DnHooks s_hooks{};
DnHooks s_inUse{};
bool s_hooksReady = false;

// ---- Production hooks

FcLinks s_links{};

void pFcInitialize(void* archive, bool fqdn) {
    FcFillLinks(&s_links);
    FcInitialize(&s_links, archive, fqdn);
    // Started in the program's event context: files that must be finished
    // there are walked by its per-frame update and drained at its quit.
    FcArchiveAttachContext();
}

CArchiveFile* pArchiveOpen(const char16_t* path, uint32_t* error,
                           void (*progress)(void*, uint32_t, uint32_t)) {
    return ExeFileArchiveOpen(path, FILE_FLAG_READ | FILE_FLAG_WRITE, error, progress);
}

void pArchiveSetAutoCommit(uint32_t on) {
    DnState& st = pSt();
    ASSERTMSG(st.archive != nullptr, "no archive is open");
    FileSetAutoCommit(st.archive, on);
}

// Copies the file out, so the handle can be closed before the bytes are used. A missing,
// unreadable or empty file gives false and leaves the output untouched.
bool pReadArchiveFile(uint32_t fileId, Array<uint8_t>* out) {
    DnState& st = pSt();
    if (st.archive == nullptr) return false;
    uint32_t error = 0;
    HFile file = FileOpenStream(st.archive, fileId, 0, FILE_FLAG_READ, &error);
    if (file == nullptr) return false;
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    bool ok = data != nullptr && size != 0;
    if (ok) {
        out->Clear();
        out->GrowCount(size);
        memcpy(out->Data(), data, size);
    }
    if (data != nullptr) FileUnlockData(file, data);
    HandleClose(file);
    return ok;
}

// Works on a copy, so s_hooks keeps showing which entries the caller left empty.
void pResolveHooks() {
    DnHooks h = s_hooks;
    if (!h.requestFiles) h.requestFiles = FcRequestFiles;
    if (!h.cancelRequest) h.cancelRequest = FcCancelRequest;
    if (!h.getRequestState) h.getRequestState = FcGetRequestState;
    if (!h.getProgress) h.getProgress = FcGetProgress;
    if (!h.getStartFile) h.getStartFile = FcGetStartFile;
    if (!h.requestStartFile) h.requestStartFile = FcRequestStartFile;
    if (!h.setMode) h.setMode = FcSetMode;
    if (!h.update) h.update = FcUpdate;
    if (!h.fcInitialize) h.fcInitialize = pFcInitialize;
    if (!h.fcDestroy) h.fcDestroy = FcDestroy;
    // The splash and the disc install run modally inside one event, where the
    // context clock stands still: their animation, refreshes and rates follow
    // the real clock.
    if (!h.now) h.now = TimeGetRealMs;
    if (!h.sleep) h.sleep = ExeSleep;
    if (!h.archiveOpen) h.archiveOpen = pArchiveOpen;
    if (!h.archiveSetAutoCommit) h.archiveSetAutoCommit = pArchiveSetAutoCommit;
    if (!h.showError) h.showError = DnDiscShowError;
    if (!h.installSource) h.installSource = DnDiscGetSource;
    if (!h.setChapter) h.setChapter = DnDiscSetChapter;
    if (!h.installFromDisc) h.installFromDisc = DnArchiveInstallFromDisc;
    if (!h.readFile) h.readFile = pReadArchiveFile;
    if (!h.patchRun) h.patchRun = OsPatchRun;
    if (!h.installTo) h.installTo = InInstallTo;
    if (!h.installFolder) h.installFolder = InFolderGetDefault;
    if (!h.getInstallPath)
        h.getInstallPath = [](uint32_t n, char16_t* out) { return InGetInstallPath(n, out); };
    if (!h.folderCheck) h.folderCheck = InFolderCheck;
    if (!h.folderBrowse) h.folderBrowse = InFolderBrowse;
    s_inUse = h;
    s_hooksReady = true;
}

// Fills the table on first use, so DnSetHooks need not be called. The reference points at s_inUse
// itself, and a later DnSetHooks changes what it shows.
const DnHooks& pH() {
    if (!s_hooksReady) pResolveHooks();
    return s_inUse;
}

// Whether the file client can be asked for its progress: it runs, or the
// hooks name a progress source of their own.
bool pProgressSource() { return pSt().fcRunning || s_hooks.getProgress != nullptr; }
bool pProgressKnown() { return pSt().enabled && pProgressSource(); }

// ---- Requests

uint32_t pTranslate(uint32_t flags) {
    // The low part is the priority: 0 low, 1 normal, 2 high. High wins if both priority flags are
    // given. For example, DN_REQ_LOW with DN_REQ_ALL becomes 0 | FC_REQUEST_ALL.
    uint32_t out = 1;
    if (flags & DN_REQ_HIGH)
        out = 2;
    else if (flags & DN_REQ_LOW)
        out = 0;
    if (flags & DN_REQ_NO_DEPS) out |= FC_REQUEST_NO_DEPS;
    if (flags & DN_REQ_ALL) out |= FC_REQUEST_ALL;
    return out;
}

bool pKept(uint32_t flags) { return (flags & (DN_REQ_KEEP_A | DN_REQ_KEEP_B)) != 0; }

// Returns the client's request id, or -1 for a kept request while suspended, which
// DnSuspend(false) issues later. A request that is not kept goes out even then, as nothing would
// remember it.
int32_t pIssue(uint32_t count, const uint32_t* ids, uint32_t flags) {
    DnState& st = pSt();
    ASSERTMSG(count != 0 && st.enabled, "a file request with no files or while disabled");
    ASSERTMSG((flags & DN_REQ_LOW) == 0 || pKept(flags), "low priority for a request not kept");
    ASSERTMSG((flags & DN_REQ_LOW) == 0 || !DnTrackIsStrict(),
              "low priority while the tracker is strict");
    if (st.suspended && pKept(flags)) return -1;
    uint32_t id = pH().requestFiles(ids, count, pTranslate(flags));
    st.requested = true;
    return static_cast<int32_t>(id);
}

// A request with both keep flags goes to listB alone. One with neither is forgotten here and
// cannot be cancelled through the lists.
void pKeep(const uint32_t* ids, uint32_t count, uint32_t flags, int32_t requestId) {
    DnState& st = pSt();
    if (!pKept(flags)) return;
    DnRequest r{std::vector<uint32_t>(ids, ids + count), flags, requestId};
    ((flags & DN_REQ_KEEP_B) ? st.listB : st.listA).push_back(std::move(r));
}

void pIssueAndKeep(const uint32_t* ids, uint32_t count, uint32_t flags) {
    int32_t id = pIssue(count, ids, flags);
    pKeep(ids, count, flags, id);
    // The tracker is released after the request has been issued, so the client already knows of
    // these files.
    if (flags & DN_REQ_RELEASE) DnTrackRelease();
}

void pFlush() {
    DnState& st = pSt();
    if (st.batch.empty()) return;
    std::vector<uint32_t> ids;
    // The batch is emptied before anything is issued, so a nested flush finds nothing to send
    // twice.
    ids.swap(st.batch);
    pIssueAndKeep(ids.data(), static_cast<uint32_t>(ids.size()), st.batchFlags);
}

void pCancelList(std::vector<DnRequest>& list) {
    for (const DnRequest& r : list) {
        // A negative id was never issued, so the client has nothing to cancel.
        if (r.requestId < 0) continue;
        uint32_t id = static_cast<uint32_t>(r.requestId);
        if (pH().getRequestState(id) < FC_STATE_DONE) pH().cancelRequest(id);
    }
    list.clear();
}

void pRequestList(uint32_t list, uint32_t flags) {
    DnServices& sv = DnServicesTable();
    uint32_t count = 0;
    const uint32_t* ids = sv.constManifestGetList ? sv.constManifestGetList(list, &count) : nullptr;
    if (ids != nullptr && count != 0) DnRequestFiles(count, ids, flags);
}

// A function leaves the set before it is called, because it may add or remove functions itself.
// The loop looks at the set afresh each time and holds no iterator, so functions added meanwhile
// run too.
void pRunCallbacks(std::vector<void (*)()>& set) {
    while (!set.empty()) {
        void (*f)() = set.back();
        set.pop_back();
        f();
    }
}

// ---- Archive

DnDlg* s_repair = nullptr;

// ---- Splash run

// Reads a request's state; when the file client is idle but the state is
// still below done, the state is read once more and that value counts.
uint32_t pReadState(uint32_t requestId, FcProgress* progress) {
    uint32_t state = pH().getRequestState(requestId);
    uint32_t idle = pH().getProgress(progress);
    // The request may finish between the two calls: the first read says busy, then the client says
    // idle. Without the second read the caller would act on the outdated state.
    if (idle == FC_STATE_DONE && state < FC_STATE_DONE) state = pH().getRequestState(requestId);
    return state;
}

// Runs the newer program fetched from the servers, only once its signature
// verifies against the deployment's update key: in place, or installed into
// the install folder when this program runs from elsewhere. 1: this process
// stops (the new one was started, or an in-place hand-over ended the run);
// 0: refused, and this program goes on; -1: the install failed.
int32_t pRunStartFile(uint32_t startFileId, bool elsewhere) {
    const DnHooks& h = pH();
    char text[256];
    if (!DnUpdateHasKey()) {
        StrPrintfA(text, sizeof(text),
                   "A newer program (file %u) is on the file servers, but no update signing key "
                   "is configured: the update is refused and this program goes on.",
                   startFileId);
        h.showError(text);
        return 0;
    }
    Array<uint8_t> image;
    // An unreadable file is treated like an unsigned one. The buffer that is verified is also the
    // one handed on below, so the file is not read again after the check.
    uint32_t verdict = h.readFile(startFileId, &image) ? DnUpdateVerify(image.Data(), image.Count())
                                                       : uint32_t{DN_UPDATE_UNSIGNED};
    if (verdict != DN_UPDATE_VERIFIED) {
        StrPrintfA(text, sizeof(text),
                   "The newer program (file %u) on the file servers %s: the update is refused and "
                   "this program goes on.",
                   startFileId,
                   verdict == DN_UPDATE_BAD_SIGNATURE ? "has a signature that does not verify"
                                                      : "is unsigned or unreadable");
        h.showError(text);
        return 0;
    }
    DnState& st = pSt();
    char16_t path[260];
    // Run from elsewhere, the install folder is the one the splash settled on.
    if (elsewhere && st.splash)
        DnSplashGetFolder(st.splash, 260, path);
    else
        h.installFolder(260, path);
    char16_t name[32];
    StrPrintfW(name, 32, u"%s.exe", ProductGetShortName());
    PathCombine(path, path, name, 260);
    uint32_t started = elsewhere ? h.installTo(image.Data(), image.Count(), path, st.patchArg)
                                 : h.patchRun(image.Data(), image.Count(), path, st.patchArg);
    // A result of 0 from patchRun also counts as a stop, while 0 from installTo means failure and
    // brings up the splash's failure page.
    if (started != 0) return 1;
    return elsewhere ? -1 : 1;
}

// Stages: 0 asks for the start file id, 1 fetches a newer program, 2 runs it, 3 installs from
// disc, 4 fetches the start set, 5 is done, 6 has failed. An installed, current program goes 0, 3,
// 4, 5; one run from elsewhere with a refused update goes 0, 1, 2, 3, 4, 5. Returns true when the
// program may go on.
bool pSplashRun(bool elsewhere, bool image, bool reinstall) {
    DnState& st = pSt();
    DnServices& sv = DnServicesTable();
    const DnHooks& h = pH();
    uint32_t stage = 0;
    uint32_t requestId = 0;
    uint32_t startFileId = 0;
    int64_t state = -1;
    FcProgress progress{};
    // The install splash while this program may still install itself.
    bool installSplash = elsewhere;
    bool tracking = false;
    for (;;) {
        // The archive fill finishes received files only in this context.
        h.update();
        if (stage == 0) {
            uint32_t s = h.getStartFile(&startFileId);
            uint32_t idle = h.getProgress(&progress);
            if (idle == FC_STATE_DONE && s < FC_STATE_DONE) h.getStartFile(&startFileId);
            state = s;
            // Stage 6 has no way on: the loop just keeps the splash drawn with the failed state
            // until its Update returns false.
            if (s >= FC_STATE_NO_SERVER) {
                stage = 6;
            } else if (s == FC_STATE_DONE) {
                // Without a start file id of its own the program checks for no update.
                bool same = sv.constManifestGetStartFileId == nullptr ||
                            startFileId == sv.constManifestGetStartFileId();
                stage = !elsewhere && same ? 3 : 1;
            }
        } else if (stage == 1) {
            // An id of 0 means not asked yet, so the request is made once and polled on later
            // passes.
            if (requestId == 0) requestId = h.requestStartFile();
            uint32_t s = pReadState(requestId, &progress);
            state = s;
            if (s >= FC_STATE_NO_SERVER)
                stage = 6;
            else if (s == FC_STATE_DONE)
                stage = 2;
        } else if (stage == 3) {
            if (reinstall || elsewhere) {
                // The splash is closed before the disc install starts; the check further down
                // creates a new one when the install succeeds.
                DnCloseSplash();
                if (!h.installFromDisc()) return false;
            }
            stage = 4;
            // Forgets the start file's request; otherwise stage 4 would poll that one and never
            // ask for the start set.
            requestId = 0;
        } else if (stage == 4) {
            if (requestId == 0) {
                uint32_t count = 0;
                const uint32_t* ids =
                    sv.constManifestGetList ? sv.constManifestGetList(kListStart, &count) : nullptr;
                // The 2 is the high priority, as in pTranslate. These requests go straight to the
                // client and bypass the batch and the kept lists, so the requested flag is set by
                // hand below.
                uint32_t flags = 2 | (image ? uint32_t{FC_REQUEST_ALL} : 0u);
                if (ids == nullptr || count == 0) {
                    // No built-in start list: the start set is every file the
                    // servers' dependency table names.
                    static const uint32_t kTable = FC_BASE_DEPENDENCY_TABLE;
                    requestId = h.requestFiles(&kTable, 1, 2 | FC_REQUEST_ALL);
                } else {
                    requestId = h.requestFiles(ids, count, flags);
                }
                st.requested = true;
            }
            uint32_t s = pReadState(requestId, &progress);
            state = s;
            if (s >= FC_STATE_NO_SERVER)
                stage = 6;
            else if (s == FC_STATE_DONE)
                stage = 5;
        }
        if (st.splash == nullptr) {
            st.splash = DnSplashCreate(installSplash);
            // A new splash holds the tracker again, so it has to be released again.
            tracking = false;
        }
        // The first pass runs stage 0, which sets the state, so it is not negative here; stages
        // without a query leave the last value standing.
        ASSERTMSG(st.splash != nullptr && state >= 0, "splash run without a window or a state");
        // The splash's tracker is held until the start set is queued, so that
        // its bar shows the fraction of that set received.
        if (!tracking && stage >= 4 && requestId != 0) {
            DnTrackRelease();
            tracking = true;
        }
        if (!st.splash->Update(static_cast<uint32_t>(state), progress)) {
            DnCloseSplash();
            return false;
        }
        // Until the splash allows it, stage 2 does nothing but poll, and the fetched program waits
        // in the archive.
        if (stage == 2 && st.splash->MayContinue()) {
            int32_t handed = pRunStartFile(startFileId, elsewhere);
            if (handed > 0) {
                DnCloseSplash();
                return false;
            }
            if (handed < 0) {
                // The install failed: the splash shows its failure page.
                DnSplashShowInstallFailed(st.splash);
                stage = 6;
                state = FC_STATE_NO_SERVER;
            } else {
                // A refused program is not installed either: this program
                // goes on to the start set behind the normal splash, without
                // asking for an install folder again.
                installSplash = false;
                stage = 3;
                requestId = 0;
            }
        }
        if (stage == 5) {
            st.splash->Update(static_cast<uint32_t>(state), progress);
            // The splash stays open here; DnCloseSplash or DnShutdown removes it. An image run
            // ends with its files fetched, so it returns false although it succeeded.
            return !image;
        }
        h.sleep(kSplashPollMs);
    }
}

}  // namespace

// Null goes back to the default functions. The table is rebuilt at once, so the next call already
// uses it.
void DnSetHooks(const DnHooks* hooks) {
    s_hooks = hooks ? *hooks : DnHooks{};
    pResolveHooks();
}

const DnHooks& DnHooksInUse() { return pH(); }

// Disabling forgets the kept requests without cancelling them in the client.
void DnSetEnabled(bool enabled) {
    DnState& st = pSt();
    st.enabled = enabled;
    if (!enabled) {
        st.listA.clear();
        st.listB.clear();
    }
}

bool DnIsEnabled() { return pSt().enabled; }

bool DnInitialize() {
    // The single-instance check and a pending self-update belong to the
    // install integration; this program opens its archive.
    return DnArchiveOpen(true);
}

// Needs the archive to be open already, since the file client is handed it here. While disabled it
// starts nothing and returns true. False tells the caller not to go on: the splash was ended,
// another program took over, the disc install did not succeed, or this was an image run.
bool DnStart(bool notInstalled, bool image, bool reinstall, uint32_t patchArg, bool fqdn) {
    DnState& st = pSt();
    if (!st.enabled) return true;
    st.patchArg = patchArg;
    pH().fcInitialize(st.archiveFile, fqdn);
    st.fcRunning = true;
    // Comes after fcInitialize, because it passes the mode to the client.
    DnSetMode(0);
    return pSplashRun(notInstalled, image, reinstall);
}

void DnShutdown() {
    DnState& st = pSt();
    DnCloseSplash();
    // The client goes before the archive, which it was given at its start.
    if (st.fcRunning) pH().fcDestroy();
    st.fcRunning = false;
    if (st.openCount != 0) DnArchiveClose();
    st.listA.clear();
    st.listB.clear();
}

// Mode 0 issues at once; other modes gather. In mode 1, {1, 2} and then {3} with equal flags go
// out as one request for {1, 2, 3}; a following {4} with other flags sends those first and starts
// a new batch. Empty requests, and requests while disabled, are dropped.
void DnRequestFiles(uint32_t count, const uint32_t* ids, uint32_t flags) {
    DnState& st = pSt();
    if (count == 0 || !st.enabled) return;
    if (!st.batch.empty() && (st.mode == 0 || st.batchFlags != flags)) pFlush();
    if (st.mode != 0) {
        st.batch.insert(st.batch.end(), ids, ids + count);
        st.batchFlags = flags;
        return;
    }
    pIssueAndKeep(ids, count, flags);
}

void DnCancelRequests() {
    DnState& st = pSt();
    // Flushing first moves a batch of kept requests into the lists, where the next two calls can
    // cancel it.
    pFlush();
    pCancelList(st.listA);
    pCancelList(st.listB);
}

// Drops what has not reached the client: the batch and the kept requests without an id. Requests
// already issued go on.
void DnCancelPending() {
    DnState& st = pSt();
    st.batch.clear();
    for (std::vector<DnRequest>* list : {&st.listA, &st.listB})
        std::erase_if(*list, [](const DnRequest& r) { return r.requestId < 0; });
}

void DnProgressAllow(uint32_t allow) { pSt().progressAllowed = allow ? 1u : 0u; }

uint32_t DnProgressIsAllowed() { return pSt().progressAllowed; }

void DnRequestManifestFiles() {
    pFlush();
    pCancelList(pSt().listB);
    pRequestList(kListFiles, 0);
}

// The file list is asked for twice: first without a keep flag, then under DN_REQ_KEEP_B so that a
// suspension can cancel and reissue it. The sets go out at low priority, which pIssue permits just
// for kept requests and while the tracker is not strict.
void DnRequestManifestSets() {
    DnRequestManifestFiles();
    pRequestList(kListFiles, DN_REQ_KEEP_B);
    pRequestList(kListSets, DN_REQ_KEEP_B | DN_REQ_LOW);
}

void DnSetMode(uint32_t mode) {
    // The old batch goes out before the client learns the new mode.
    pFlush();
    uint32_t word = 0;
    switch (mode) {
        // Modes 0 and 3 give the client the same word but still differ here: mode 3 gathers
        // requests in a batch, mode 0 does not.
        case 0:
        case 3:
            word = 1;
            break;
        case 1:
        case 2:
            word = 0x40000002;
            break;
        case 4:
            word = 0xC0000002;
            break;
        default:
            ASSERTMSG(false, "download mode out of range");
    }
    pSt().mode = mode;
    pH().setMode(word);
}

void DnSuspend(bool on) {
    DnState& st = pSt();
    // Flushed before the flag changes. On suspending, kept requests in the batch are issued and
    // then cancelled with the rest; on resuming, they enter the lists with -1 and are issued
    // below.
    pFlush();
    st.suspended = on;
    for (std::vector<DnRequest>* list : {&st.listA, &st.listB}) {
        if (on) {
            std::vector<DnRequest> keep;
            for (DnRequest& r : *list) {
                if (r.requestId < 0) {
                    keep.push_back(std::move(r));
                    continue;
                }
                uint32_t id = static_cast<uint32_t>(r.requestId);
                // A request that has already ended is left out of the new list, so resuming does
                // not ask for it again.
                if (pH().getRequestState(id) < FC_STATE_DONE) {
                    pH().cancelRequest(id);
                    keep.push_back(std::move(r));
                }
            }
            list->swap(keep);
        } else {
            // The flag is already off here; otherwise pIssue would answer -1 for these kept
            // requests.
            for (DnRequest& r : *list)
                r.requestId = pIssue(static_cast<uint32_t>(r.ids.size()), r.ids.data(), r.flags);
        }
    }
}

bool DnIsSuspended() { return pSt().suspended; }

void DnCallWhenLoaded(void (*function)(), uint32_t set) {
    DnState& st = pSt();
    ASSERT(function != nullptr && set < 2);
    // A waiting batch has to count as requested, or the function would be called before its files
    // are asked for.
    pFlush();
    if (!st.requested) {
        function();
        return;
    }
    std::vector<void (*)()>& s = st.callbacks[set];
    // The set is sorted by address, so a function registered twice is found and kept once.
    auto at = std::lower_bound(s.begin(), s.end(), function, [](void (*a)(), void (*b)()) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
    if (at == s.end() || *at != function) s.insert(at, function);
}

void DnRemoveWhenLoaded(void (*function)()) {
    DnState& st = pSt();
    for (auto& s : st.callbacks) s.erase(std::remove(s.begin(), s.end(), function), s.end());
}

bool DnWasRequested() { return pSt().requested; }

uint32_t DnUpdate() {
    pFlush();
    return pH().update();
}

uint32_t DnGetLoadProgress(DnTrackOut* out) {
    DnState& st = pSt();
    // Off, the tracker's own figures; without a file client to ask, nothing is to come.
    if (!st.enabled) {
        const FcProgress zero{};
        return DnTrackGetProgress(FC_STATE_DONE, &zero, out);
    }
    // Without a client the answer is a finished load, so a caller waiting for 100 percent does not
    // wait forever.
    if (!pProgressSource()) {
        DnTrackOut none{};
        none.percent = 100;
        none.position = DN_POSITION_MAX;
        none.phase = DN_PHASE_DONE;
        none.filesRemaining = -1;
        none.summary = none.percent;
        if (out) *out = none;
        return none.summary;
    }
    // The batch goes out and the client moves on before the figures are read, so new requests are
    // counted and the functions below are not run too early.
    pFlush();
    pH().update();
    FcProgress r{};
    uint32_t state = pH().getProgress(&r);
    uint32_t summary = DnTrackGetProgress(state, &r, out);
    // Also true with nothing asked for, as 0 equals 0.
    if (r.filesDone == r.recordsCreated) {
        // Cleared before the functions run: one that registers another gets it called at once, and
        // one that requests files sets the flag again without it being overwritten here.
        st.requested = false;
        pRunCallbacks(st.callbacks[0]);
        if (state == FC_STATE_DONE) {
            // While suspended the lists hold the requests to be issued again, so they must outlast
            // an idle client.
            if (!st.suspended) {
                st.listA.clear();
                st.listB.clear();
            }
            pRunCallbacks(st.callbacks[1]);
        }
    }
    return summary;
}

bool DnHasPendingDownloads() {
    if (!pProgressKnown()) return false;
    FcProgress r{};
    pH().getProgress(&r);
    return r.filesDone < r.recordsCreated;
}

bool DnCanTrack() {
    const DnState& st = pSt();
    return pProgressSource() && (st.archive != nullptr || s_hooks.archiveSetAutoCommit != nullptr);
}

uint32_t DnGetBytesReceived() {
    if (!pProgressKnown()) return 0;
    FcProgress r{};
    pH().getProgress(&r);
    return r.bytesReceived;
}

void DnCloseSplash() {
    DnState& st = pSt();
    delete st.splash;
    // pSplashRun takes null as the sign to create a new splash.
    st.splash = nullptr;
}

CArchiveFile* DnArchiveGet() { return pSt().archiveFile; }

void DnArchiveRepairProgress(void*, uint32_t done, uint32_t total) {
    // The dialog appears with the first unfinished report, so a repair whose first report is
    // already complete shows none.
    if (done != total && s_repair == nullptr) s_repair = DnRepairDlgCreate();
    if (s_repair == nullptr) return;
    // The bar runs from 0 to 4096: 3 of 12 gives 1024. The product needs 64 bits, as a count of
    // 1048576 times 4096 no longer fits in 32. A total of 0 shows a full bar and avoids dividing
    // by zero.
    uint32_t bar = total == 0 ? 4096u : static_cast<uint32_t>(uint64_t{done} * 4096 / total);
    s_repair->SetControlValue(1, bar);
    s_repair->Flush();
    AlertWndPump(false);
    if (done == total) {
        delete s_repair;
        s_repair = nullptr;
    }
}

// The default function asserts an attached archive handle, so hooks that replace archiveOpen have
// to replace archiveSetAutoCommit too.
void DnArchiveFlush(bool autoCommit) { pH().archiveSetAutoCommit(autoCommit ? 1 : 0); }

bool DnArchiveOpen(bool allowed) {
    DnState& st = pSt();
    st.openCount += 1;
    // With the archive already open, or opening not allowed, the call just counts and reports
    // success.
    if (st.archiveFile != nullptr || !allowed) return true;
    char16_t path[FILE_PATH_CHARS];
    DnArchivePath(path, FILE_PATH_CHARS);
    CArchiveFile* file = nullptr;
    for (uint32_t i = 0; i < kOpenTries && file == nullptr; ++i) {
        uint32_t error = 0;
        file = pH().archiveOpen(path, &error, DnArchiveRepairProgress);
        if (file == nullptr) {
            LogPrintfA(1, "Dn: archive open failed (error %u)", error);
            pH().sleep(kOpenRetryMs);
        }
    }
    if (file == nullptr) {
        char text[600];
        char narrow[FILE_PATH_CHARS * 3];
        StrUtf16ToUtf8(narrow, path, sizeof(narrow));
        StrPrintfA(text, sizeof(text),
                   "Unable To Open Archive File\n\nZarvane is unable to access its archive file "
                   "%s. Please verify that this file is accessible and writeable, and that no "
                   "other program is currently using it.",
                   narrow);
        pH().showError(text);
        return false;
    }
    // The archive keeps the permissions it was created with.
    st.archiveFile = file;
    // A file opened by a hook is not attached, so no archive handle exists and no default archive
    // is set.
    if (s_hooks.archiveOpen == nullptr) {
        st.archive = DnArchiveAttach(file);
        if (st.archive != nullptr) FileArchiveSetDefault(st.archive);
    }
    return true;
}

void DnArchiveClose() {
    DnState& st = pSt();
    ASSERTMSG(st.openCount != 0, "archive closed more often than opened");
    st.openCount -= 1;
    if (st.openCount != 0) return;
    // Auto commit goes on while the handle is still open, because the call needs it. The default
    // archive is then cleared before the handle closes, so file calls do not reach a closed one.
    if (st.archiveFile != nullptr) DnArchiveFlush(true);
    if (st.archive != nullptr) {
        FileArchiveSetDefault(nullptr);
        HandleClose(st.archive);
    }
    st.archive = nullptr;
    st.archiveFile = nullptr;
}

uint32_t DnKeptCount(uint32_t list) {
    return static_cast<uint32_t>(list == 0 ? pSt().listA.size() : pSt().listB.size());
}

uint32_t DnBatchCount() { return static_cast<uint32_t>(pSt().batch.size()); }

uint32_t DnGetMode() { return pSt().mode; }

DnSplashView* DnGetSplash() { return pSt().splash; }

// Puts the module back to its first state, hooks included. It neither stops the file client nor
// closes the archive, so DnShutdown has to run before it. The splash is deleted by hand because
// DnState holds a plain pointer.
void DnStateShutdown() {
    DnState& st = pSt();
    delete st.splash;
    st = DnState{};
    s_hooks = DnHooks{};
    s_hooksReady = false;
}
