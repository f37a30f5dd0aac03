// The file client driven by hand: the test serves the platform timer itself,
// which only the host build (no timer thread) allows.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "client/core/EvtApi.h"
#include "client/net/FcApi.h"
#include "platform/ExeTimer.h"

namespace {

using Batch = std::vector<std::pair<uint32_t, uint32_t>>;  // {file id, have id}

// Stand-ins for the server side and the archive fill, recording calls.
struct Fake {
    uint32_t srvState = FC_STATE_LOOKUP;
    uint32_t servers = 0;  // the server side's count of known servers
    bool busy = false;
    std::vector<Batch> batches;
    int cancels = 0;
    int drops = 0;
    std::set<uint32_t> stored;           // file ids the archive holds
    std::set<uint32_t> inHand;           // data held but not yet written
    std::map<uint32_t, uint32_t> older;  // file id -> older version held
    std::vector<uint32_t> delivered;
    std::map<uint32_t, std::vector<uint8_t>> files;  // readable stream 0
    std::vector<std::pair<uint32_t, uint32_t>> deleted;
    std::vector<uint32_t> posted;
    int markOutdated = 0;
};
Fake* g;
std::vector<std::u16string> g_log;

void pLog(uint32_t, const char16_t* text) { g_log.emplace_back(text); }

FcLinks pLinks() {
    FcLinks l{};
    l.srvGetState = [] { return g->srvState; };
    l.srvSetBusy = [](bool b) { g->busy = b; };
    l.srvSendRequests = [](const FcSrvPair* p, uint32_t n) {
        Batch b;
        for (uint32_t i = 0; i < n; ++i) b.emplace_back(p[i].fileId, p[i].haveId);
        g->batches.push_back(b);
    };
    l.srvSendCancel = [] { ++g->cancels; };
    l.srvDropServer = [] { ++g->drops; };
    l.srvCount = [] { return g->servers; };
    l.arcCheck = [](uint32_t, uint32_t fileId, uint32_t, uint32_t* have,
                    uint32_t* held) -> uint32_t {
        if (g->stored.count(fileId)) return 1;
        *have = g->older.count(fileId) ? g->older[fileId] : 0;
        *held = g->inHand.count(fileId) ? 1 : 0;
        return 0;
    };
    l.arcDeliver = [](uint32_t fileId, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t* data) {
        g->delivered.push_back(fileId);
        g->inHand.insert(fileId);
        MemFree(data);
    };
    l.arcReadFile = [](uint32_t fileId, Array<uint8_t>* out) {
        auto it = g->files.find(fileId);
        if (it == g->files.end()) return false;
        for (uint8_t b : it->second) out->Append(b);
        return true;
    };
    l.arcDeleteFile = [](uint32_t fileId, uint32_t baseId) {
        g->deleted.emplace_back(fileId, baseId);
    };
    l.arcMarkOutdated = [] { ++g->markOutdated; };
    l.post = [](EvtContext*, uint32_t code, const void* data, uint32_t size) {
        ASSERT_EQ(code, 0u);
        ASSERT_EQ(size, 4u);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        g->posted.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                            uint32_t(p[3]) << 24);
    };
    return l;
}

std::vector<uint8_t> pTable(const std::vector<std::vector<uint32_t>>& recs) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    put(0);
    for (const auto& r : recs) {
        for (uint32_t w : r) put(w);
        put(0);
    }
    return out;
}

constexpr uint32_t kStartFile = 0x5006;
constexpr uint32_t kDepFile = 0x5001;

class FcApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        g = &fake;
        FcLinks links = pLinks();
        FcInitialize(&links, &fake, false);
        g_log.clear();
        LogAddSink(pLog);
    }
    void TearDown() override {
        LogRemoveSink(pLog);
        FcDestroy();
        g = nullptr;
    }
    // A server becomes current; the table load runs on the timer.
    void ServerUp() {
        fake.srvState = FC_STATE_CONNECTED;
        FcSetServerInfo(kStartFile, kDepFile);
        ExeTimerServe();
    }
    // A request; the table load, once due, runs on the timer.
    uint32_t Request(const uint32_t* ids, uint32_t n, uint32_t flags) {
        uint32_t id = FcRequestFiles(ids, n, flags);
        ExeTimerServe();
        return id;
    }
    // The server sends a file (the content does not matter to the file client).
    uint32_t Arrive(uint32_t fileId) {
        auto* data = static_cast<uint8_t*>(ALLOC(8));
        return FcFileReceived(fileId, 0x1234, 8, 8, data);
    }
    // The archive fill writes what it holds and tells the file client.
    void Written(uint32_t fileId) {
        fake.inHand.erase(fileId);
        fake.stored.insert(fileId);
        FcPump(true);
    }
    // Table: A(0x2001, file 0x3001) needs B(0x2002, file 0x3002) and C(0x2003, file 0x3003).
    void TableArrives() {
        ASSERT_EQ(Arrive(kDepFile), 1u);
        std::vector<uint8_t> t =
            pTable({{0x3001, 0x2001, 0x2002, 0x2003}, {0x3002, 0x2002}, {0x3003, 0x2003}});
        Written(kDepFile);
        ASSERT_TRUE(FcLoadDependencyTable(kDepFile, static_cast<uint32_t>(t.size()), t.data()));
    }
    bool Logged(const char16_t* part) {
        for (const auto& l : g_log) {
            if (l.find(part) != std::u16string::npos) return true;
        }
        return false;
    }
    Fake fake;
};

// The program ends when the scheduler's last context is gone; the file
// client's own context (its timers' home) must not keep it alive.
TEST_F(FcApiTest, OwnContextIsNoSchedulerUser) {
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    const uint32_t ids[] = {0x2001};
    ServerUp();
    Request(ids, 1, 1);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
}

TEST_F(FcApiTest, RequestWithDependenciesArrivesDependenciesFirst) {
    const uint32_t ids[] = {0x2001};
    uint32_t id = Request(ids, 1, 1 | FC_REQUEST_POST);
    EXPECT_NE(id, 0u);
    // No server yet: the request waits and reports the server state.
    EXPECT_TRUE(fake.batches.empty());
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_LOOKUP);
    uint32_t start = 1;
    EXPECT_EQ(FcGetStartFile(&start), FC_STATE_LOOKUP);
    EXPECT_EQ(start, 0u);

    fake.older[0x3002] = 0x2002;  // an older B is held: sent as the delta base
    ServerUp();
    EXPECT_EQ(FcGetStartFile(&start), FC_STATE_DONE);
    EXPECT_EQ(start, kStartFile);
    // The archive lacks the table: it is fetched first, whole.
    ASSERT_EQ(fake.batches, (std::vector<Batch>{{{kDepFile, 0}}}));
    EXPECT_TRUE(fake.busy);
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_CONNECTED);

    TableArrives();
    EXPECT_EQ(fake.markOutdated, 1);
    // Resolution walks the last dependency first (see FcDepTest): C, B, then A.
    ASSERT_EQ(fake.batches.size(), 2u);
    EXPECT_EQ(fake.batches[1], (Batch{{0x3003, 0}, {0x3002, 0x2002}, {0x3001, 0}}));

    for (uint32_t f : {0x3003u, 0x3002u, 0x3001u}) ASSERT_EQ(Arrive(f), 1u);
    EXPECT_FALSE(fake.busy);
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_CONNECTED) << "received but not yet written";
    for (uint32_t f : {0x3003u, 0x3002u, 0x3001u}) Written(f);
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_DONE);
    EXPECT_EQ(fake.posted, (std::vector<uint32_t>{id}));

    FcProgress p;
    EXPECT_EQ(FcGetProgress(&p), FC_STATE_DONE);
    EXPECT_EQ(p.recordsCreated, 4u);  // the table and three files
    EXPECT_EQ(p.recordsReleased, 4u);
    EXPECT_EQ(p.filesDone, 4u);
    EXPECT_EQ(p.busy, 0u);
}

TEST_F(FcApiTest, HeldFilesCompleteAtOnceOnlyWhileRunning) {
    fake.stored = {0x3001, 0x3002, 0x3003};
    const uint32_t ids[] = {0x2001};
    // Before any server: pending although every file is present.
    uint32_t early = Request(ids, 1, FC_REQUEST_POST);
    EXPECT_EQ(FcGetRequestState(early), FC_STATE_LOOKUP);
    fake.files[kDepFile] =
        pTable({{0x3001, 0x2001, 0x2002, 0x2003}, {0x3002, 0x2002}, {0x3003, 0x2003}});
    ServerUp();  // the table is read from the archive: nothing is sent
    EXPECT_TRUE(fake.batches.empty());
    EXPECT_EQ(FcGetRequestState(early), FC_STATE_DONE);
    // Now a request completes within the call that queued it.
    uint32_t now = Request(ids, 1, FC_REQUEST_POST);
    EXPECT_EQ(FcGetRequestState(now), FC_STATE_DONE);
    EXPECT_EQ(fake.posted, (std::vector<uint32_t>{early, now}));
    EXPECT_EQ(now, early + 1);
}

// A later run: the archive already holds the start file, the table and the
// files (or the start file's data is in hand, saved by an interrupted run).
// The file client's own request for the start file completes without a
// transfer and the counters agree once all is idle.
TEST_F(FcApiTest, LaterRunFindsFilesPresentAndCountersAgree) {
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "start file data in hand" : "start file stored");
        FcDestroy();
        fake = Fake{};
        FcLinks links = pLinks();
        FcInitialize(&links, &fake, false);
        fake.stored = {kDepFile, 0x3001, 0x3002, 0x3003};
        (saved ? fake.inHand : fake.stored).insert(kStartFile);
        fake.files[kDepFile] =
            pTable({{0x3001, 0x2001, 0x2002, 0x2003}, {0x3002, 0x2002}, {0x3003, 0x2003}});
        ServerUp();
        uint32_t start = FcRequestStartFile();
        ExeTimerServe();
        if (saved) Written(kStartFile);
        EXPECT_EQ(FcGetRequestState(start), FC_STATE_DONE);
        const uint32_t table = FC_BASE_DEPENDENCY_TABLE;
        uint32_t all = Request(&table, 1, 2 | FC_REQUEST_ALL);
        EXPECT_EQ(FcGetRequestState(all), FC_STATE_DONE);
        EXPECT_TRUE(fake.batches.empty());
        FcProgress p{};
        EXPECT_EQ(FcGetProgress(&p), FC_STATE_DONE);
        // Only the start file had a record: done without a transfer.
        EXPECT_EQ(p.recordsCreated, 1u);
        EXPECT_EQ(p.recordsReleased, 1u);
        EXPECT_EQ(p.filesDone, 1u);
        EXPECT_EQ(p.filesDoneNoTransfer, 1u);
    }
}

TEST_F(FcApiTest, InFlightAndBatchLimits) {
    std::vector<std::vector<uint32_t>> recs;
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 40; ++i) {
        recs.push_back({0x7000 + i, 0x6000 + i});
        ids.push_back(0x6000 + i);
    }
    fake.files[kDepFile] = pTable(recs);
    ServerUp();
    Request(ids.data(), 40, 1);
    // 32 in flight in two batches of 16; nothing more.
    ASSERT_EQ(fake.batches.size(), 2u);
    EXPECT_EQ(fake.batches[0].size(), 16u);
    EXPECT_EQ(fake.batches[1].size(), 16u);
    EXPECT_EQ(fake.batches[0][0].first, 0x7000u);
    EXPECT_EQ(fake.batches[1][15].first, 0x701Fu);
    // 31 down to 17 in flight: fewer than 16 places free, no new batch.
    for (uint32_t i = 0; i < 15; ++i) Arrive(0x7000 + i);
    EXPECT_EQ(fake.batches.size(), 2u);
    // 16 in flight: a batch with the remaining 8 goes out.
    Arrive(0x700F);
    ASSERT_EQ(fake.batches.size(), 3u);
    EXPECT_EQ(fake.batches[2].size(), 8u);
    EXPECT_EQ(fake.batches[2][0].first, 0x7020u);
}

TEST_F(FcApiTest, UnrequestedFileDropsTheConnection) {
    ServerUp();
    EXPECT_EQ(Arrive(0x4444), 0u);
    EXPECT_TRUE(fake.delivered.empty());
    EXPECT_TRUE(Logged(u"0x4444 arrived unrequested"));
}

TEST_F(FcApiTest, BadDataIsFetchedWholeThenFromAnotherServer) {
    fake.files[kDepFile] = pTable({{0x3002, 0x2002}});
    fake.older[0x3002] = 0x2002;
    ServerUp();
    const uint32_t ids[] = {0x2002};
    Request(ids, 1, 1);
    ASSERT_EQ(fake.batches.back(), (Batch{{0x3002, 0x2002}}));
    Arrive(0x3002);
    // The archive fill found a bad checksum: the whole file, same server.
    fake.inHand.erase(0x3002);
    FcRequestWhole(0x3002, 0x2002);
    EXPECT_EQ(fake.batches.back(), (Batch{{0x3002, 0}}));
    EXPECT_EQ(fake.drops, 0);
    Arrive(0x3002);
    fake.inHand.erase(0x3002);
    // Bad again: the server is dropped, and the whole file asked for again.
    FcRequestWhole(0x3002, 0x2002);
    EXPECT_EQ(fake.drops, 1);
    EXPECT_EQ(fake.batches.back(), (Batch{{0x3002, 0}}));
}

// A file no server can deliver ends the wait: it fails once it has failed on
// as many servers as are known (three here), counting a drop for bad data
// after the whole-file retry and a server lost by a fault while sending it;
// the request then reports 4, and so does the progress.
TEST_F(FcApiTest, FileFailingOnEveryServerFailsTheRequest) {
    fake.servers = 3;
    fake.files[kDepFile] = pTable({{0x3002, 0x2002}, {0x3003, 0x2003}});
    ServerUp();
    const uint32_t ids[] = {0x2002, 0x2003};
    uint32_t id = Request(ids, 2, 1);
    ASSERT_EQ(fake.batches.back(), (Batch{{0x3002, 0}, {0x3003, 0}}));
    // First server: bad, then bad whole: dropped (one failure of 0x3002).
    Arrive(0x3002);
    fake.inHand.erase(0x3002);
    FcRequestWhole(0x3002, 0x2002);
    Arrive(0x3002);
    fake.inHand.erase(0x3002);
    FcRequestWhole(0x3002, 0x2002);
    EXPECT_EQ(fake.drops, 1);
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_CONNECTED);
    // Second server: lost by a fault in the middle of 0x3002.
    ServerUp();
    FcServerFailed(0x3002);
    FcSetServerInfo(0, 0);
    fake.srvState = FC_STATE_SERVERS_KNOWN;
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_SERVERS_KNOWN);
    // Third: lost before it began any file: the first in flight counts.
    ServerUp();
    ASSERT_EQ(fake.batches.back()[0].first, 0x3002u);
    FcServerFailed(0);
    FcSetServerInfo(0, 0);
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_NO_SERVER);
    FcProgress p{};
    EXPECT_EQ(FcGetProgress(&p), FC_STATE_NO_SERVER);
    EXPECT_TRUE(Logged(u"file 0x3002 failed on every file server"));
    // Given up: neither a server that comes up later nor a whole-file retry
    // asks for it again; the other file of the request is still wanted.
    const size_t sent = fake.batches.size();
    ServerUp();
    FcRequestWhole(0x3002, 0x2002);
    ASSERT_GT(fake.batches.size(), sent);
    bool other = false;
    for (size_t i = sent; i < fake.batches.size(); ++i) {
        for (const auto& pair : fake.batches[i]) {
            EXPECT_NE(pair.first, 0x3002u);
            other |= pair.first == 0x3003u;
        }
    }
    EXPECT_TRUE(other);
}

// With one server known, a file fails only at its second failure.
TEST_F(FcApiTest, OneServerGetsTwoTries) {
    fake.servers = 1;
    fake.files[kDepFile] = pTable({{0x3002, 0x2002}});
    ServerUp();
    const uint32_t ids[] = {0x2002};
    uint32_t id = Request(ids, 1, 1);
    FcServerFailed(0x3002);
    FcSetServerInfo(0, 0);
    ServerUp();
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_CONNECTED);
    FcServerFailed(0x3002);
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_NO_SERVER);
}

// The timers of the table and the archive fill run until the file client
// stops them, after the server side has shut down: what they ask for
// meanwhile (a whole file that failed twice, a server drop for a damaged
// file, a damaged table, a pump) must not reach the server side, which is
// gone or going.
TEST_F(FcApiTest, CallsDuringShutdownDoNotReachTheServerSide) {
    FcDestroy();
    static FcLinks s_base;
    static bool s_down;
    static int s_late;
    s_base = pLinks();
    s_down = false;
    s_late = 0;
    FcLinks links = s_base;
    links.srvSetBusy = [](bool b) {
        s_late += s_down;
        s_base.srvSetBusy(b);
    };
    links.srvSendRequests = [](const FcSrvPair* p, uint32_t n) {
        s_late += s_down;
        s_base.srvSendRequests(p, n);
    };
    links.srvSendCancel = [] {
        s_late += s_down;
        s_base.srvSendCancel();
    };
    links.srvDropServer = [] {
        s_late += s_down;
        s_base.srvDropServer();
    };
    // The server side resets the file client as its current server closes.
    links.srvShutdown = [] {
        s_down = true;
        FcSetServerInfo(0, 0);
    };
    // The archive fill's timer, run once more just before it is stopped.
    links.arcShutdown = [] {
        FcRequestWhole(0x3002, 0x2002);
        FcDropServer();
        const uint8_t damaged[] = {1, 0, 0, 0};
        EXPECT_FALSE(FcLoadDependencyTable(kDepFile, sizeof(damaged), damaged));
        FcPump(true);
    };
    FcInitialize(&links, &fake, false);

    // As above: 0x3002 failed its check once and is fetched whole.
    fake.files[kDepFile] = pTable({{0x3002, 0x2002}});
    fake.older[0x3002] = 0x2002;
    ServerUp();
    const uint32_t ids[] = {0x2002};
    Request(ids, 1, 1);
    Arrive(0x3002);
    fake.inHand.erase(0x3002);
    FcRequestWhole(0x3002, 0x2002);
    EXPECT_EQ(fake.batches.back(), (Batch{{0x3002, 0}}));
    Arrive(0x3002);
    fake.inHand.erase(0x3002);
    ASSERT_EQ(fake.drops, 0);

    FcDestroy();
    EXPECT_EQ(s_late, 0);
    EXPECT_EQ(fake.drops, 0);
}

TEST_F(FcApiTest, DamagedTableIsDeletedRefetchedWholeAndItsServerDropped) {
    const std::vector<std::vector<uint8_t>> bad = {
        {1, 0, 0, 0},                                  // format marker
        pTable({{0x3001, 0x2001}, {0x3002, 0x2001}}),  // duplicate base id
        {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0},    // cut dependency list
    };
    fake.files[kDepFile] = bad[0];
    const uint32_t ids[] = {0x2001};
    uint32_t id = Request(ids, 1, 1);
    ServerUp();
    EXPECT_TRUE(Logged(u"File 0x5001:0x1001 corrupt (2)"));
    ASSERT_EQ(fake.deleted.size(), 1u);
    EXPECT_EQ(fake.deleted[0], (std::pair<uint32_t, uint32_t>{kDepFile, 4097}));
    EXPECT_EQ(fake.drops, 1);
    ASSERT_FALSE(fake.batches.empty());
    EXPECT_EQ(fake.batches.back(), (Batch{{kDepFile, 0}}));
    // The refetched table is damaged too: same treatment, no end of the process.
    for (size_t i = 1; i < bad.size(); ++i) {
        Arrive(kDepFile);
        Written(kDepFile);
        EXPECT_FALSE(
            FcLoadDependencyTable(kDepFile, static_cast<uint32_t>(bad[i].size()), bad[i].data()));
        fake.stored.erase(kDepFile);
        FcPump(false);
        EXPECT_EQ(fake.drops, int(i) + 1);
        EXPECT_EQ(fake.batches.back(), (Batch{{kDepFile, 0}}));
    }
    // The request waited for a good table.
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_CONNECTED);
    TableArrives();
    EXPECT_EQ(fake.batches.back(), (Batch{{0x3003, 0}, {0x3002, 0}, {0x3001, 0}}));
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_CONNECTED);
}

TEST_F(FcApiTest, ServerLossRequestsInFlightFilesAgain) {
    fake.files[kDepFile] =
        pTable({{0x3001, 0x2001, 0x2002, 0x2003}, {0x3002, 0x2002}, {0x3003, 0x2003}});
    ServerUp();
    const uint32_t ids[] = {0x2001};
    uint32_t id = Request(ids, 1, 1);
    ASSERT_EQ(fake.batches.size(), 1u);
    Arrive(0x3003);
    FcSetServerInfo(0, 0);
    EXPECT_FALSE(fake.busy);
    FcSetServerInfo(0x9999, 0x9998);  // another server; the first values stay
    uint32_t start = 0;
    FcGetStartFile(&start);
    EXPECT_EQ(start, kStartFile);
    ASSERT_EQ(fake.batches.size(), 2u);
    EXPECT_EQ(fake.batches[1], (Batch{{0x3002, 0}, {0x3001, 0}}));
    EXPECT_EQ(FcGetRequestState(id), FC_STATE_CONNECTED);
}

// Records of a cancelled request go without their files: once nothing is
// queued or held, every created record counts as released and done (the
// idle check of the progress counters holds).
TEST_F(FcApiTest, CancelledRecordsLeaveTheCountersInAgreement) {
    fake.files[kDepFile] = pTable({{0x7000, 0x6000}, {0x7001, 0x6001}});
    ServerUp();
    const uint32_t a[] = {0x6000, 0x6001};
    uint32_t ra = Request(a, 2, FC_REQUEST_NO_DEPS);
    ASSERT_EQ(fake.batches.size(), 1u);
    FcCancelRequest(ra);
    EXPECT_EQ(fake.cancels, 1);
    FcServerCancelled(0x7000);
    FcServerCancelled(0x7001);
    FcPump(false);
    FcProgress p{};
    EXPECT_EQ(FcGetProgress(&p), FC_STATE_DONE);
    EXPECT_EQ(p.recordsCreated, 2u);
    EXPECT_EQ(p.recordsReleased, 2u);
    EXPECT_EQ(p.filesDone, 2u);
    EXPECT_EQ(p.filesDoneNoTransfer, 0u);
}

TEST_F(FcApiTest, CancelSendsOneCancelAndReleasesUpToTheMarker) {
    std::vector<std::vector<uint32_t>> recs;
    for (uint32_t i = 0; i < 6; ++i) recs.push_back({0x7000 + i, 0x6000 + i});
    fake.files[kDepFile] = pTable(recs);
    ServerUp();
    const uint32_t a[] = {0x6000, 0x6001, 0x6002, 0x6003};
    const uint32_t b[] = {0x6002};
    uint32_t ra = Request(a, 4, FC_REQUEST_NO_DEPS);
    uint32_t rb = Request(b, 1, FC_REQUEST_NO_DEPS);
    ASSERT_EQ(fake.batches.size(), 1u);
    FcCancelRequest(ra);
    EXPECT_EQ(fake.cancels, 0) << "another request is still pending";
    FcCancelRequest(rb);
    EXPECT_EQ(fake.cancels, 1);
    EXPECT_EQ(FcGetRequestState(ra), FC_STATE_DONE);
    // The server was still sending 0x7001: the later files and the marker go.
    const uint32_t c[] = {0x6003};
    Request(c, 1, FC_REQUEST_NO_DEPS);  // still in flight: not sent again yet
    EXPECT_EQ(fake.batches.size(), 1u);
    FcServerCancelled(0x7001);
    FcPump(false);
    ASSERT_EQ(fake.batches.size(), 2u);
    EXPECT_EQ(fake.batches[1], (Batch{{0x7003, 0}}));
}

}  // namespace

namespace {

TEST_F(FcApiTest, SharedFilesGoOnceAndHigherPriorityGoesFirst) {
    const uint32_t low[] = {0x2002, 0x2001};
    const uint32_t high[] = {0x2003};
    // Queued before the table is ready: order of the queue decides.
    uint32_t rLow = Request(low, 2, 0 | FC_REQUEST_NO_DEPS | FC_REQUEST_POST);
    uint32_t rHigh = Request(high, 1, 2 | FC_REQUEST_POST);
    uint32_t rAgain = Request(high, 1, 2 | FC_REQUEST_POST);
    ServerUp();
    TableArrives();
    ASSERT_EQ(fake.batches.size(), 2u);
    // Priority 2 first (0x3003, once for both requests), then priority 0 in the order given.
    EXPECT_EQ(fake.batches[1], (Batch{{0x3003, 0}, {0x3002, 0}, {0x3001, 0}}));
    Arrive(0x3003);
    Written(0x3003);
    EXPECT_EQ(fake.posted, (std::vector<uint32_t>{rHigh, rAgain}));
    EXPECT_EQ(FcGetRequestState(rLow), FC_STATE_CONNECTED);
    EXPECT_EQ(FcGetRequestState(0), FC_STATE_CONNECTED);
    for (uint32_t f : {0x3002u, 0x3001u}) {
        Arrive(f);
        Written(f);
    }
    EXPECT_EQ(FcGetRequestState(0), FC_STATE_DONE);
    FcProgress p;
    EXPECT_EQ(FcGetProgress(&p), FC_STATE_DONE);
    EXPECT_EQ(p.recordsCreated, 4u);
}

}  // namespace
