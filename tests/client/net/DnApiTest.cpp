#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "client/net/DnApi.h"
#include "client/net/DnServices.h"
#include "client/net/DnSplash.h"
#include "client/net/DnTrack.h"
#include "client/net/DnUpdateSig.h"
#include "UpdateSigVector.h"

namespace {

// A file client that records what it is asked.
struct FakeFc {
    struct Call {
        std::vector<uint32_t> ids;
        uint32_t flags;
    };
    std::vector<Call> requests;
    std::vector<uint32_t> cancelled;
    std::vector<uint32_t> modes;
    std::map<uint32_t, uint32_t> states;  // request id -> state (default 0)
    uint32_t nextId = 1;
    FcProgress progress{};
    uint32_t progressState = 2;
    uint32_t startState = 3;
    uint32_t startFileId = 500;
    uint32_t startRequests = 0;
    uint32_t now = 0;
    std::vector<uint32_t> sleeps;
    std::vector<std::string> errors;
    uint32_t opens = 0;
    uint32_t openFailures = 0;
    // Called on each splash poll (the test's hand on the run).
    void (*onSleep)() = nullptr;
};
FakeFc* g_fc = nullptr;

DnHooks pFakeHooks() {
    DnHooks h{};
    h.requestFiles = [](const uint32_t* ids, uint32_t count, uint32_t flags) {
        g_fc->requests.push_back({std::vector<uint32_t>(ids, ids + count), flags});
        return g_fc->nextId++;
    };
    h.cancelRequest = [](uint32_t id) { g_fc->cancelled.push_back(id); };
    h.getRequestState = [](uint32_t id) { return g_fc->states[id]; };
    h.getProgress = [](FcProgress* p) {
        *p = g_fc->progress;
        return g_fc->progressState;
    };
    h.getStartFile = [](uint32_t* id) {
        *id = g_fc->startFileId;
        return g_fc->startState;
    };
    h.requestStartFile = [] {
        ++g_fc->startRequests;
        return 900u;
    };
    h.setMode = [](uint32_t word) { g_fc->modes.push_back(word); };
    h.update = [] { return 0u; };
    h.fcInitialize = [](void*, bool) {};
    h.fcDestroy = [] {};
    // Run from elsewhere, an installed copy is registered, so the install
    // splash checks its folder, which passes, and goes on without asking; its
    // folder dialog would be cancelled.
    h.getInstallPath = [](uint32_t n, char16_t* out) {
        StrCopyW(out, u"C:\\Games\\Zarvane\\Zv.exe", n);
        return true;
    };
    h.folderCheck = [](void*, uint32_t, char16_t*) { return uint32_t{1}; };
    h.folderBrowse = [](uint32_t, char16_t*) { return uint32_t{0}; };
    h.now = [] { return g_fc->now; };
    h.sleep = [](uint32_t ms) {
        g_fc->sleeps.push_back(ms);
        g_fc->now += ms;
        if (g_fc->onSleep) g_fc->onSleep();
    };
    h.archiveOpen = [](const char16_t*, uint32_t* error, void (*)(void*, uint32_t, uint32_t)) {
        ++g_fc->opens;
        if (g_fc->opens <= g_fc->openFailures) {
            *error = 5;
            return static_cast<CArchiveFile*>(nullptr);
        }
        static int token;
        return reinterpret_cast<CArchiveFile*>(&token);
    };
    h.archiveSetAutoCommit = [](uint32_t) {};
    h.showError = [](const char* text) { g_fc->errors.emplace_back(text); };
    h.installFolder = [](uint32_t n, char16_t* out) { StrCopyW(out, u"C:\\Games\\Zarvane", n); };
    return h;
}

struct DnApiTest : ::testing::Test {
    FakeFc fc;
    void SetUp() override {
        g_fc = &fc;
        DnStateShutdown();
        DnSetServices(nullptr);
        DnHooks h = pFakeHooks();
        DnSetHooks(&h);
        DnSetEnabled(true);
    }
    void TearDown() override {
        DnStateShutdown();
        DnSetServices(nullptr);
        g_fc = nullptr;
    }
};

const uint32_t kIds[] = {11, 12, 13};

uint32_t g_calls0 = 0;
uint32_t g_calls1 = 0;
void pCb0() { ++g_calls0; }
void pCb1() { ++g_calls1; }

}  // namespace

// The caller's flags become the file client's priority and options.
TEST_F(DnApiTest, FlagsTranslateToFileClientFlags) {
    const struct {
        uint32_t flags;
        uint32_t fc;
    } cases[] = {
        {0, 1},
        {DN_REQ_KEEP_A | DN_REQ_LOW, 0},
        {DN_REQ_KEEP_B | DN_REQ_LOW, 0},
        {DN_REQ_HIGH, 2},
        {DN_REQ_KEEP_A | DN_REQ_LOW | DN_REQ_HIGH, 2},
        {DN_REQ_NO_DEPS, 1 | 32},
        {DN_REQ_ALL, 1 | 64},
        {DN_REQ_RELEASE, 1},
    };
    for (const auto& c : cases) {
        fc.requests.clear();
        DnRequestFiles(1, kIds, c.flags);
        ASSERT_EQ(fc.requests.size(), 1u) << c.flags;
        EXPECT_EQ(fc.requests[0].flags, c.fc) << c.flags;
    }
    EXPECT_TRUE(DnWasRequested());
    EXPECT_DEATH(DnRequestFiles(1, kIds, DN_REQ_LOW), "low priority for a request not kept");
    // Nothing is asked for with no ids or while disabled.
    fc.requests.clear();
    DnRequestFiles(0, kIds, 0);
    DnSetEnabled(false);
    DnRequestFiles(3, kIds, 0);
    EXPECT_TRUE(fc.requests.empty());
}

// Mode 0 issues each request at once; in modes 1 to 4 requests with equal
// flags merge into one at the next flush, and other flags flush first.
TEST_F(DnApiTest, BatchingByMode) {
    DnRequestFiles(1, kIds, DN_REQ_KEEP_A);
    DnRequestFiles(1, kIds + 1, DN_REQ_KEEP_A);
    EXPECT_EQ(fc.requests.size(), 2u);
    EXPECT_EQ(DnKeptCount(0), 2u);

    for (uint32_t mode = 1; mode <= 4; ++mode) {
        fc.requests.clear();
        DnSetMode(mode);
        DnRequestFiles(2, kIds, DN_REQ_KEEP_B);
        DnRequestFiles(1, kIds + 2, DN_REQ_KEEP_B);
        EXPECT_TRUE(fc.requests.empty()) << mode;
        EXPECT_EQ(DnBatchCount(), 3u);
        DnRequestFiles(1, kIds, 0);  // other flags: the batch goes first
        ASSERT_EQ(fc.requests.size(), 1u) << mode;
        EXPECT_EQ(fc.requests[0].ids, (std::vector<uint32_t>{11, 12, 13}));
        EXPECT_EQ(DnBatchCount(), 1u);
        DnUpdate();  // each frame flushes
        ASSERT_EQ(fc.requests.size(), 2u);
        EXPECT_EQ(fc.requests[1].ids, (std::vector<uint32_t>{11}));
        DnSetMode(0);
    }
    EXPECT_EQ(fc.modes, (std::vector<uint32_t>{0x40000002, 1, 0x40000002, 1, 1, 1, 0xC0000002, 1}));
    EXPECT_DEATH(DnSetMode(5), "mode out of range");
}

// Suspension cancels what is still under way, forgets what is complete, holds
// back new kept requests (id -1) and re-issues every kept one afterwards.
TEST_F(DnApiTest, SuspensionCancelsAndReissues) {
    DnRequestFiles(1, kIds, DN_REQ_KEEP_A);      // id 1, under way
    DnRequestFiles(1, kIds + 1, DN_REQ_KEEP_B);  // id 2, complete
    DnRequestFiles(1, kIds + 2, 0);              // id 3, not kept
    fc.states[2] = 3;
    DnSuspend(true);
    EXPECT_TRUE(DnIsSuspended());
    EXPECT_EQ(fc.cancelled, (std::vector<uint32_t>{1}));
    EXPECT_EQ(DnKeptCount(0), 1u);
    EXPECT_EQ(DnKeptCount(1), 0u);
    DnRequestFiles(2, kIds, DN_REQ_KEEP_A);  // held back
    DnRequestFiles(1, kIds, 0);              // untracked requests still go out
    EXPECT_EQ(fc.requests.size(), 4u);
    EXPECT_EQ(DnKeptCount(0), 2u);
    DnSuspend(false);
    ASSERT_EQ(fc.requests.size(), 6u);
    EXPECT_EQ(fc.requests[4].ids, (std::vector<uint32_t>{11}));
    EXPECT_EQ(fc.requests[5].ids, (std::vector<uint32_t>{11, 12}));
    // Cancelling cancels every kept request below done and frees the lists.
    fc.states[6] = 3;
    fc.cancelled.clear();
    DnCancelRequests();
    EXPECT_EQ(fc.cancelled, (std::vector<uint32_t>{5}));
    EXPECT_EQ(DnKeptCount(0), 0u);
}

// Cancelling what has not started drops the open batch and the kept requests
// held back during a suspension; what was issued stays, and is re-issued.
TEST_F(DnApiTest, CancelPendingDropsOnlyWhatWasNotIssued) {
    DnRequestFiles(1, kIds, DN_REQ_KEEP_A);  // id 1, issued
    DnSuspend(true);
    DnRequestFiles(1, kIds + 1, DN_REQ_KEEP_A);  // held back
    DnSuspend(false);
    ASSERT_EQ(fc.requests.size(), 3u);
    DnSuspend(true);
    DnRequestFiles(1, kIds + 2, DN_REQ_KEEP_B);  // held back
    DnSetMode(1);
    DnRequestFiles(2, kIds, DN_REQ_KEEP_A);  // batched
    EXPECT_EQ(DnBatchCount(), 2u);
    const size_t before = fc.requests.size();
    DnCancelPending();
    EXPECT_EQ(DnBatchCount(), 0u);
    DnUpdate();
    EXPECT_EQ(fc.requests.size(), before);  // the batch never goes out
    EXPECT_EQ(DnKeptCount(1), 0u);          // the held-back one is gone
    DnSuspend(false);
    // Only the two requests that had been issued before are issued again.
    EXPECT_EQ(fc.requests.size(), before + 2);
    EXPECT_EQ(fc.requests[before].ids, (std::vector<uint32_t>{11}));
    EXPECT_EQ(fc.requests[before + 1].ids, (std::vector<uint32_t>{12}));

    EXPECT_EQ(DnProgressIsAllowed(), 1u);
    DnProgressAllow(0);
    EXPECT_EQ(DnProgressIsAllowed(), 0u);
    DnProgressAllow(1);
    EXPECT_EQ(DnProgressIsAllowed(), 1u);
}

// Waiting callbacks: at once when nothing was requested; else set 0 when
// every record is done, set 1 only once the file client is also idle.
TEST_F(DnApiTest, CallbacksWhenLoaded) {
    g_calls0 = g_calls1 = 0;
    DnCallWhenLoaded(pCb0, 0);
    EXPECT_EQ(g_calls0, 1u);
    DnRequestFiles(1, kIds, DN_REQ_KEEP_A);
    DnCallWhenLoaded(pCb0, 0);
    DnCallWhenLoaded(pCb0, 0);  // no duplicates
    DnCallWhenLoaded(pCb1, 1);
    EXPECT_EQ(g_calls0, 1u);
    fc.progress.recordsCreated = 2;
    fc.progress.filesDone = 1;
    DnGetLoadProgress(nullptr);
    EXPECT_EQ(g_calls0, 1u);
    fc.progress.filesDone = 2;
    fc.progressState = 2;  // still busy
    DnGetLoadProgress(nullptr);
    EXPECT_EQ(g_calls0, 2u);
    EXPECT_EQ(g_calls1, 0u);
    EXPECT_FALSE(DnWasRequested());
    EXPECT_EQ(DnKeptCount(0), 1u);
    fc.progressState = 3;
    DnGetLoadProgress(nullptr);
    EXPECT_EQ(g_calls1, 1u);
    EXPECT_EQ(DnKeptCount(0), 0u);
    DnGetLoadProgress(nullptr);
    EXPECT_EQ(g_calls0, 2u);
    // Removed callbacks do not run.
    DnRequestFiles(1, kIds, 0);
    DnCallWhenLoaded(pCb0, 0);
    DnRemoveWhenLoaded(pCb0);
    DnGetLoadProgress(nullptr);
    EXPECT_EQ(g_calls0, 2u);
}

// Ten tries 500 ms apart, then the error text with the path.
TEST_F(DnApiTest, ArchiveOpenRetries) {
    fc.openFailures = 2;
    EXPECT_TRUE(DnInitialize());
    EXPECT_EQ(fc.opens, 3u);
    EXPECT_EQ(fc.sleeps, (std::vector<uint32_t>{500, 500}));
    EXPECT_NE(DnArchiveGet(), nullptr);
    DnArchiveClose();
    EXPECT_EQ(DnArchiveGet(), nullptr);
    EXPECT_DEATH(DnArchiveClose(), "closed more often than opened");

    fc.opens = 0;
    fc.sleeps.clear();
    fc.openFailures = 100;
    EXPECT_FALSE(DnArchiveOpen(true));
    EXPECT_EQ(fc.opens, 10u);
    EXPECT_EQ(fc.sleeps.size(), 10u);
    ASSERT_EQ(fc.errors.size(), 1u);
    EXPECT_EQ(fc.errors[0].rfind("Unable To Open Archive File\n\nZarvane is unable to access its "
                                 "archive file ",
                                 0),
              0u);
    EXPECT_NE(fc.errors[0].find("Zv.dat"), std::string::npos);
}

// The start-up run: with the start file the program knows, the start set is
// fetched (every file of the table when there is no built-in list) and the
// run ends true once it is in; with "image" the run ends false.
TEST_F(DnApiTest, SplashRunFetchesTheStartSet) {
    ASSERT_TRUE(DnInitialize());
    // The request completes on the third poll.
    fc.onSleep = [] {
        if (g_fc->sleeps.size() == 3) g_fc->states[g_fc->nextId - 1] = 3;
    };
    EXPECT_TRUE(DnStart(false, false, false, 0, false));
    ASSERT_EQ(fc.requests.size(), 1u);
    EXPECT_EQ(fc.requests[0].flags, 2u | 64u);
    EXPECT_EQ(fc.startRequests, 0u);
    ASSERT_NE(DnGetSplash(), nullptr);  // stays until the start handler closes it
    DnCloseSplash();
    EXPECT_EQ(DnGetSplash(), nullptr);
    EXPECT_TRUE(fc.errors.empty());
    DnShutdown();

    // A built-in list is asked for with priority 2; "image" stops afterwards.
    static const uint32_t kList[] = {7, 8};
    DnServices sv{};
    sv.constManifestGetList = [](uint32_t list, uint32_t* count) {
        *count = list == 0 ? 2 : 0;
        return list == 0 ? kList : nullptr;
    };
    DnSetServices(&sv);
    fc.requests.clear();
    fc.states.clear();
    fc.sleeps.clear();
    ASSERT_TRUE(DnInitialize());
    EXPECT_FALSE(DnStart(false, true, false, 0, false));
    ASSERT_EQ(fc.requests.size(), 1u);
    EXPECT_EQ(fc.requests[0].ids, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(fc.requests[0].flags, 2u | 64u);
    DnShutdown();
}

// A newer program on the servers is fetched but never run: no update key is
// configured, so the run says so and goes on to the start set, both when it
// runs from its installed location and from elsewhere (where it would have
// installed the newer program).
TEST_F(DnApiTest, SelfUpdateIsRefusedWithoutAKey) {
    for (bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "elsewhere" : "installed");
        DnStateShutdown();
        DnHooks h = pFakeHooks();
        DnSetHooks(&h);
        DnSetEnabled(true);
        fc = FakeFc{};
        DnServices sv{};
        sv.constManifestGetStartFileId = [] { return 499u; };
        DnSetServices(&sv);
        fc.states[900] = 3;
        fc.onSleep = [] {
            if (g_fc->sleeps.size() == 5) g_fc->states[1] = 3;
            // A run that never asks for the start set polls for ever.
            if (g_fc->sleeps.size() > 1000) {
                std::fprintf(stderr, "the splash run never asked for the start set\n");
                std::abort();
            }
        };
        ASSERT_TRUE(DnInitialize());
        EXPECT_TRUE(DnStart(elsewhere, false, false, 0, false));
        EXPECT_EQ(fc.startRequests, 1u);
        ASSERT_EQ(fc.errors.size(), 1u);
        EXPECT_NE(fc.errors[0].find("no update signing key is configured"), std::string::npos);
        ASSERT_EQ(fc.requests.size(), 1u);  // the start set after the refusal
        EXPECT_EQ(fc.requests[0].flags, 2u | 64u);
        // Nothing gets installed, so the start set is fetched behind the
        // normal splash rather than a second install splash.
        ASSERT_NE(DnGetSplash(), nullptr);
        EXPECT_NE(DnSplashGetShown(DnGetSplash()), nullptr);
        DnShutdown();
    }
}

// The run happens inside one event, where the context clock stands still:
// the install splash's connection animation (750 ms, then 500 ms of sweep)
// must still finish on the real clock, here the fake one the polls advance.
TEST_F(DnApiTest, InstallSplashFollowsTheRealClockInsideAnEvent) {
    DnHooks h = pFakeHooks();
    h.now = nullptr;  // the production clock
    DnSetHooks(&h);
    TimeSetRealClock([] { return g_fc->now; }, [] { return uint64_t{0}; });
    PropContext* ctx = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(ctx);
    TimeUseContextClock();
    TimeSetContextTime(1000, 126227808000000000ull);
    fc.startFileId = 501;
    fc.states[900] = 3;  // the start file arrives at once
    fc.onSleep = [] {
        if (g_fc->startRequests == 1 && !g_fc->errors.empty()) g_fc->states[1] = 3;
        // A splash whose animation never ends polls for ever.
        if (g_fc->sleeps.size() > 1000) {
            std::fprintf(stderr, "the install splash never left its connection animation\n");
            std::abort();
        }
    };
    ASSERT_TRUE(DnInitialize());
    EXPECT_TRUE(DnStart(true, false, false, 0, false));
    EXPECT_EQ(TimeGetMs(), 1000u);  // the context clock did not move
    // The animation took 1250 ms of 10 ms polls, then the refused program
    // and the start set followed.
    EXPECT_GE(fc.sleeps.size(), 125u);
    ASSERT_EQ(fc.errors.size(), 1u);
    EXPECT_EQ(fc.requests.size(), 1u);
    DnShutdown();
    TimeUseRealClock();
    PropSetCurrent(nullptr);
    PropDestroy(ctx);
    TimeSetRealClock(nullptr, nullptr);
}

// No file server: the splash shows its failure page until its "OK" closes
// it, and the run ends false.
TEST_F(DnApiTest, SplashFailurePageUntilClosed) {
    fc.startState = 4;
    fc.progressState = 4;
    fc.onSleep = [] {
        if (g_fc->sleeps.size() == 3) DnSplashPressOk(DnGetSplash());
    };
    ASSERT_TRUE(DnInitialize());
    EXPECT_FALSE(DnStart(false, false, false, 0, false));
    EXPECT_EQ(DnGetSplash(), nullptr);
    DnShutdown();
}

// The splash's texts after the first refresh, and its refresh limit: at
// most every 200 ms and only when the figures changed.
TEST_F(DnApiTest, SplashRefreshesAtMostEvery200Ms) {
    ASSERT_TRUE(DnInitialize());
    DnSplashView* view = DnSplashCreate(false);
    DnTrackRelease();  // as the start-up run does once the start set is queued
    FcProgress r{};
    r.recordsCreated = 10;
    r.filesDone = 2;
    r.recordsReleased = 2;
    r.bytesReceived = 999 * 1024;
    ASSERT_TRUE(view->Update(2, r));
    const DnSplashShown* shown = DnSplashGetShown(view);
    EXPECT_EQ(shown->refreshes, 1u);
    EXPECT_STREQ(shown->status, "Downloading 999KB (0KB/sec)");
    EXPECT_STREQ(shown->files, "8 files remaining");
    EXPECT_TRUE(view->MayContinue());
    r.bytesReceived = 1000 * 1024;
    fc.now += 100;
    view->Update(2, r);
    EXPECT_EQ(shown->refreshes, 1u);  // too soon
    fc.now += 100;
    view->Update(2, r);
    EXPECT_EQ(shown->refreshes, 2u);
    EXPECT_EQ(std::string(shown->status).rfind("Downloading 1.0MB (", 0), 0u);
    // Connecting: the figures do not move, so nothing is redrawn.
    fc.now += 300;
    view->Update(1, r);
    EXPECT_EQ(shown->refreshes, 3u);
    EXPECT_STREQ(shown->status, "Connecting to Halvoric");
    fc.now += 300;
    view->Update(1, r);
    EXPECT_EQ(shown->refreshes, 3u);
    // A failure is shown at once, however soon it follows the last refresh.
    view->Update(4, r);
    EXPECT_EQ(shown->page, 2u);
    EXPECT_STREQ(shown->status, "Download failed!");
    EXPECT_FALSE(view->MayContinue());
    delete view;
    DnShutdown();
}

// Run from elsewhere or asked to reinstall, the start-up run installs the
// archive from the discs (with the splash closed) before it asks for the start
// set; a cancelled disc install stops the process.
TEST_F(DnApiTest, DiscInstallBeforeTheStartSet) {
    struct Case {
        bool elsewhere, reinstall, installResult;
        int installs;
        bool result;
        size_t requests;
    } cases[] = {
        {false, false, true, 0, true, 1},  {false, true, true, 1, true, 1},
        {false, true, false, 1, false, 0}, {true, false, true, 1, true, 1},
        {true, false, false, 1, false, 0},
    };
    static int installs;
    static bool installResult;
    static bool splashOpen;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elsewhere << c.reinstall << c.installResult);
        DnStateShutdown();
        fc = FakeFc{};
        DnHooks h = pFakeHooks();
        h.installFromDisc = [] {
            ++installs;
            splashOpen = DnGetSplash() != nullptr;
            return installResult;
        };
        DnSetHooks(&h);
        DnSetEnabled(true);
        installs = 0;
        installResult = c.installResult;
        splashOpen = true;
        fc.states[900] = 3;  // the start file, when it is asked for
        fc.onSleep = [] {
            if (!g_fc->requests.empty()) g_fc->states[1] = 3;
            if (g_fc->sleeps.size() > 1000) {
                std::fprintf(stderr, "the splash run never ended\n");
                std::abort();
            }
        };
        ASSERT_TRUE(DnInitialize());
        EXPECT_EQ(DnStart(c.elsewhere, false, c.reinstall, 0, false), c.result);
        EXPECT_EQ(installs, c.installs);
        if (c.installs != 0) {
            EXPECT_FALSE(splashOpen);
        }
        EXPECT_EQ(fc.requests.size(), c.requests);
        DnShutdown();
    }
}

// ---- The update hand-over with an update key configured

namespace {

struct HandOver {
    std::vector<uint8_t> image;  // what the archive holds as the start file
    uint32_t patchResult = 1;
    uint32_t installResult = 1;
    uint32_t patchCalls = 0;
    uint32_t installCalls = 0;
    std::vector<uint8_t> data;
    std::u16string path;
    uint32_t arg = 0;
};
HandOver* g_ho = nullptr;

// The signed test image: payload, "ZvUpdSig", the OpenSSL signature.
std::vector<uint8_t> SignedImage() {
    const std::string text = std::string(kUpdateSigMessage) + "ZvUpdSig";
    std::vector<uint8_t> image(text.begin(), text.end());
    std::vector<uint8_t> sig = UpdateSigHex(kUpdateSigSignature);
    image.insert(image.end(), sig.begin(), sig.end());
    return image;
}

void SetTestKey() {
    CptRsaPublicKey key{};
    std::vector<uint8_t> m = UpdateSigHex(kUpdateSigModulus);
    memcpy(key.modulus, m.data(), m.size());
    key.modulusSize = uint32_t(m.size());
    key.exponent = 65537;
    ASSERT_TRUE(DnUpdateSetKey(&key));
}

DnHooks HandOverHooks() {
    DnHooks h = pFakeHooks();
    h.readFile = [](uint32_t id, Array<uint8_t>* out) {
        if (id != 500 || g_ho->image.empty()) return false;
        for (uint8_t b : g_ho->image) out->Append(b);
        return true;
    };
    h.patchRun = [](const void* data, uint32_t size, const char16_t* path, uint32_t arg) {
        ++g_ho->patchCalls;
        g_ho->data.assign(static_cast<const uint8_t*>(data),
                          static_cast<const uint8_t*>(data) + size);
        g_ho->path = path;
        g_ho->arg = arg;
        return g_ho->patchResult;
    };
    h.installTo = [](const void* data, uint32_t size, const char16_t* path, uint32_t arg) {
        ++g_ho->installCalls;
        g_ho->data.assign(static_cast<const uint8_t*>(data),
                          static_cast<const uint8_t*>(data) + size);
        g_ho->path = path;
        g_ho->arg = arg;
        return g_ho->installResult;
    };
    h.installFolder = [](uint32_t n, char16_t* out) {
        const char16_t folder[] = u"C:\\Games\\Zarvane";
        for (uint32_t i = 0; i < n && i < sizeof(folder) / 2; ++i) out[i] = folder[i];
    };
    return h;
}

}  // namespace

// A newer program runs only when its trailer's signature verifies against
// the update key: in place when installed, through the installer when run
// from elsewhere. A refused program leaves this one to fetch its start set;
// an install that fails shows the failure page.
TEST_F(DnApiTest, SelfUpdateHandsOverOnlyAVerifiedProgram) {
    const std::vector<uint8_t> good = SignedImage();
    std::vector<uint8_t> tampered = good;
    tampered[3] ^= 0x20;
    std::vector<uint8_t> unsigned_(good.begin(), good.end() - DN_UPDATE_TRAILER_BYTES);
    std::vector<uint8_t> badMagic = good;
    badMagic[good.size() - DN_UPDATE_TRAILER_BYTES] = 'z';
    enum Outcome { kHandedOver, kRefused, kFailurePage };
    const struct {
        const char* what;
        const std::vector<uint8_t>* image;
        bool elsewhere;
        uint32_t result;  // of the hand-over
        Outcome outcome;
        const char* error;  // part of the refusal text
    } cases[] = {
        {"in place", &good, false, 1, kHandedOver, nullptr},
        {"in place, not started", &good, false, 0, kHandedOver, nullptr},
        {"installed from elsewhere", &good, true, 1, kHandedOver, nullptr},
        {"install failed", &good, true, 0, kFailurePage, nullptr},
        {"tampered", &tampered, false, 1, kRefused, "does not verify"},
        {"tampered, elsewhere", &tampered, true, 1, kRefused, "does not verify"},
        {"no trailer", &unsigned_, false, 1, kRefused, "unsigned"},
        {"wrong magic", &badMagic, false, 1, kRefused, "unsigned"},
    };
    SetTestKey();
    static uint32_t s_pageAtOk;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s_pageAtOk = 0;
        DnStateShutdown();
        HandOver ho;
        ho.image = *c.image;
        ho.patchResult = ho.installResult = c.result;
        g_ho = &ho;
        fc = FakeFc{};
        DnHooks h = HandOverHooks();
        DnSetHooks(&h);
        DnSetEnabled(true);
        DnServices sv{};
        sv.constManifestGetStartFileId = [] { return 499u; };
        DnSetServices(&sv);
        fc.states[900] = 3;
        fc.onSleep = [] {
            if (g_fc->sleeps.size() == 5) g_fc->states[1] = 3;
            // The install splash connects for 1250 ms before it downloads.
            if (g_fc->sleeps.size() >= 300 && DnGetSplash()) {
                s_pageAtOk = DnSplashGetPage(DnGetSplash());
                DnSplashPressOk(DnGetSplash());
            }
            if (g_fc->sleeps.size() > 1000) std::abort();
        };
        ASSERT_TRUE(DnInitialize());
        const bool result = DnStart(c.elsewhere, false, false, 7, false);
        if (c.outcome == kRefused) {
            EXPECT_TRUE(result);
            EXPECT_EQ(ho.patchCalls + ho.installCalls, 0u);
            ASSERT_EQ(fc.errors.size(), 1u);
            EXPECT_NE(fc.errors[0].find(c.error), std::string::npos) << fc.errors[0];
            EXPECT_EQ(fc.requests.size(), 1u);  // went on to the start set
        } else {
            EXPECT_FALSE(result);
            EXPECT_TRUE(fc.errors.empty());
            EXPECT_TRUE(fc.requests.empty());
            EXPECT_EQ(ho.patchCalls, c.elsewhere ? 0u : 1u);
            EXPECT_EQ(ho.installCalls, c.elsewhere ? 1u : 0u);
            EXPECT_EQ(ho.data, good);
            EXPECT_EQ(ho.path, std::u16string(u"C:\\Games\\Zarvane\\Zv.exe"));
            EXPECT_EQ(ho.arg, 7u);
            // Only the failure page waits for its "OK"; a hand-over ends at once.
            if (c.outcome == kFailurePage) {
                EXPECT_GE(fc.sleeps.size(), 300u);
                // From elsewhere the install splash shows why it stopped.
                EXPECT_EQ(s_pageAtOk, c.elsewhere ? uint32_t{DN_INSTALL_FAILED} : 0u);
            } else {
                EXPECT_LT(fc.sleeps.size(), 300u);
            }
        }
        DnShutdown();
        g_ho = nullptr;
    }
    DnUpdateSetKey(nullptr);
}
