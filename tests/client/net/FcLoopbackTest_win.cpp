// The file client whole, over real loopback sockets and a real archive file:
// file servers on 127.0.0.2 and 127.0.0.3 (tools/fileserver) with their own
// framing and CRC-32, the request queue, the server connections and the
// archive fill.
//
// The compressed and delta forms the servers send are made here with the
// client's compressor: the peer carries them as opaque blobs. The codec has
// tests of its own; what is checked here is that the pieces meet.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FsLoopback.h"
#include "Base/compress/CmpApi.h"
#include "Base/rtl/Str.h"
#include "client/net/DnApi.h"
#include "client/net/DnSplash.h"
#include "client/net/ExeFile.h"
#include "client/net/FcApi.h"
#include "client/net/FcArchive.h"
#include "client/net/FcSrv.h"
#include "platform/OsWindow.h"

namespace {

std::u16string TempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}

FsBytes Pack(const FsBytes& plain, const FsBytes* dict = nullptr) {
    FsBytes out(plain.size());
    uint32_t n = 0;
    CmpCompress(out.data(), &n, plain.data(), uint32_t(plain.size()), dict ? dict->data() : nullptr,
                dict ? uint32_t(dict->size()) : 0, 0);
    out.resize(n);
    return out;
}

FsBytes Content(const char* what, int version) {
    std::string s;
    for (int i = 0; i < 60; ++i) s += std::string(what) + " record " + std::to_string(i) + "; ";
    s += "version " + std::to_string(version);
    return FsBytes(s.begin(), s.end());
}

// Dependency table: A (base 0x2001, file 0x3001) needs B (0x2002, 0x3002)
// and C (0x2003, 0x3003).
FsBytes Table() {
    FsBytes t;
    auto put = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i) t.push_back(uint8_t(w >> (8 * i)));
    };
    put(0);
    for (auto rec : std::vector<std::vector<uint32_t>>{
             {0x3001, 0x2001, 0x2002, 0x2003}, {0x3002, 0x2002}, {0x3003, 0x2003}}) {
        for (uint32_t w : rec) put(w);
        put(0);
    }
    return t;
}

constexpr uint32_t kDepFile = 0x5001;
constexpr uint32_t kStartFile = 0x5006;

// Name -> 127.0.0.host; a name marked held is answered only when the test says.
struct Resolver {
    std::map<std::u16string, uint32_t> hosts;
    std::map<std::u16string, bool> held;
    std::map<std::u16string, uint32_t> waiting;  // name -> server number
    CFsLoopback* net = nullptr;
};
Resolver* g_res;

void Answer(uint32_t number, const std::u16string& name) {
    auto it = g_res->hosts.find(name);
    if (it == g_res->hosts.end()) {
        FcSrvLookupDone(number, name.c_str(), 0, nullptr);
        return;
    }
    ExeAddr a{};
    ExeAddrSet(&a, 0x7F000000u | it->second, g_res->net->Port(it->second));
    FcSrvLookupDone(number, name.c_str(), 1, &a);
}

class FcLoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_path = TempPath(u"zv_fc_loopback.dat");
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()));
        uint32_t error = 0;
        m_archive = ExeFileArchiveOpen(m_path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr) << error;
        g_res = &m_res;
        m_res.net = &m_net;
        for (FsServerConfig* c : {&m_one, &m_two}) {
            c->depFileId = kDepFile;
            c->startFileId = kStartFile;
            c->files[kDepFile].plain = Table();
        }
        FcSrvHooks h{};
        h.lookup = [](uint32_t* id, ExeAddrProc, const char16_t* host, uint32_t, uint32_t user) {
            *id = user;
            std::u16string name(host);
            if (g_res->held[name]) {
                g_res->waiting[name] = user;
                return;
            }
            Answer(user, name);
        };
        h.cancelLookups = [](ExeAddrProc) {
            auto waiting = g_res->waiting;
            g_res->waiting.clear();
            for (auto& [name, number] : waiting) FcSrvLookupDone(number, name.c_str(), 0, nullptr);
        };
        h.loadPort = [] { return 0u; };
        h.savePort = [](uint32_t) {};
        FcSrvSetHooks(&h);
    }
    void TearDown() override {
        Stop();
        m_net.Stop();
        FcSrvSetHooks(nullptr);
        if (m_archive) {
            ExeFileArchiveWaitIdle(m_archive);
            ExeFileArchiveRelease(m_archive);
        }
        for (int i = 0; i < 100 && !DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()));
             ++i)
            Sleep(20);
        WSACleanup();
    }
    // The first server on 127.0.0.2 (File1, group 0); with two, the second
    // on 127.0.0.3 (File2, group 1).
    void Serve(bool two) {
        ASSERT_TRUE(m_net.Add(2, &m_one));
        m_res.hosts[u"File1.zarvane.net"] = 2;
        if (two) {
            ASSERT_TRUE(m_net.Add(3, &m_two));
            m_res.hosts[u"File2.zarvane.net"] = 3;
        }
        m_net.Start();
    }
    void Run() {
        FcLinks links;
        FcFillLinks(&links);
        FcInitialize(&links, m_archive, false);
        m_running = true;
    }
    void Stop() {
        if (m_running) FcDestroy();
        m_running = false;
    }
    static bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Sleep(10);
        }
        return done();
    }
    bool Done(uint32_t request) { return FcGetRequestState(request) == FC_STATE_DONE; }
    FsBytes Stored(uint32_t fileId) {
        Array<uint8_t> out;
        if (!FcArchiveReadFile(fileId, &out)) return {};
        return FsBytes(out.Data(), out.Data() + out.Count());
    }
    std::vector<FsRequest> Requests(FsServerConfig& c) {
        std::vector<FsRequest> r;
        m_net.With([&] { r = c.requests; });
        return r;
    }
    void Write(uint32_t id, const FsBytes& data) {
        uint32_t mark = 0;
        ExeFileStreamWrite(m_archive, id, 0, data.data(), uint32_t(data.size()), 0, &mark);
        ExeFileStreamClose(m_archive, id, 0, &mark);
    }

    std::u16string m_path;
    CArchiveFile* m_archive = nullptr;
    CFsLoopback m_net;
    FsServerConfig m_one, m_two;
    Resolver m_res;
    bool m_running = false;
};

TEST_F(FcLoopbackTest, FileWithDependenciesArrivesDependenciesFirst) {
    const FsBytes a = Content("A", 1), b = Content("B", 1), c = Content("C", 1);
    m_one.files[0x3001].plain = a;
    m_one.files[0x3001].packed = Pack(a);  // compressed form
    m_one.files[0x3002].plain = b;         // stored form
    m_one.files[0x3003].plain = c;
    m_one.files[0x3003].packed = Pack(c);
    m_one.chunk = 700;
    Serve(false);
    Run();
    const uint32_t want = 0x2001;
    uint32_t id = FcRequestFiles(&want, 1, 1);
    ASSERT_TRUE(WaitFor([&] { return Done(id); }));
    // The table first, then B and C (in either order) ahead of A, in one batch.
    std::vector<FsRequest> r = Requests(m_one);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].fileId, kDepFile);
    EXPECT_EQ(r[1].fileId + r[2].fileId, 0x3002u + 0x3003u);
    EXPECT_NE(r[1].fileId, r[2].fileId);
    EXPECT_EQ(r[3].fileId, 0x3001u);
    EXPECT_EQ(Stored(0x3001), a);
    EXPECT_EQ(Stored(0x2001), a);
    EXPECT_EQ(Stored(0x2002), b);
    EXPECT_EQ(Stored(0x3003), c);
    uint32_t lo = 0, hi = 0;
    EXPECT_EQ(ExeFileGetIdRange(m_archive, 0x2002, &lo, &hi), 1u);
    EXPECT_EQ(lo, 0x2002u);
    EXPECT_EQ(hi, 0x3002u);
    uint32_t acked = 0;
    m_net.With([&] { acked = m_one.acknowledged; });
    EXPECT_GT(acked, 0u);
    EXPECT_EQ(Requests(m_two).size(), 0u);
}

TEST_F(FcLoopbackTest, BadChecksumAsksForTheWholeFileThenAnotherServer) {
    // The archive holds version 1 of A; the table names version 2.
    const FsBytes old = Content("A", 1), a = Content("A", 2);
    Write(0x3000, old);
    ASSERT_EQ(ExeFileLink(m_archive, 0x2001, 0x3000), 1u);
    for (FsServerConfig* c : {&m_one, &m_two}) {
        c->files[0x3001].plain = a;
        c->files[0x3001].packed = Pack(a);
        c->files[0x3001].deltas[0x3000] = Pack(a, &old);
    }
    m_one.files[0x3002].plain = Content("B", 1);
    m_one.files[0x3003].plain = Content("C", 1);
    m_one.faults.badCrc = {0x3001};
    // The second server's name answers only once the first is current.
    m_res.held[u"File2.zarvane.net"] = true;
    Serve(true);
    Run();
    uint32_t start = 0;
    ASSERT_TRUE(WaitFor([&] { return FcGetStartFile(&start) == FC_STATE_DONE; }));
    m_res.held[u"File2.zarvane.net"] = false;
    auto waiting = m_res.waiting;
    m_res.waiting.clear();
    for (auto& [name, number] : waiting) Answer(number, name);

    const uint32_t want = 0x2001;
    uint32_t id = FcRequestFiles(&want, 1, 1 | FC_REQUEST_NO_DEPS);
    ASSERT_TRUE(WaitFor([&] { return Done(id); }));
    // First the delta against the old version, then the whole file, both
    // from the first server; then the second server sends it.
    std::vector<FsRequest> one = Requests(m_one), two = Requests(m_two);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[1].fileId, 0x3001u);
    EXPECT_EQ(one[1].haveId, 0x3000u);
    EXPECT_EQ(one[2].fileId, 0x3001u);
    EXPECT_EQ(one[2].haveId, 0u);
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(two.back().fileId, 0x3001u);
    EXPECT_EQ(Stored(0x3001), a);
    EXPECT_EQ(Stored(0x2001), a);
    // The old version is gone.
    EXPECT_EQ(ExeFileStreamExists(m_archive, 0x3000 | FCARC_TWIN, 0), 0u);
    EXPECT_EQ(ExeFileStreamExists(m_archive, 0x3000, 0), 0u);
}

TEST_F(FcLoopbackTest, InterruptedFileResumesFromSavedStream) {
    const FsBytes a = Content("A", 3);
    m_one.files[0x3001].plain = a;
    m_one.files[0x3001].packed = Pack(a);
    Serve(false);
    Run();
    // Only priority 2 work may finish now: priority 0 data is kept for later.
    FcSetMode(2);
    const uint32_t want = 0x2001;
    FcRequestFiles(&want, 1, 0 | FC_REQUEST_NO_DEPS);
    bool saved = WaitFor([&] { return ExeFileStreamExists(m_archive, 0x3001, 255) != 0; });
    if (!saved) {
        FcProgress p{};
        uint32_t state = FcGetProgress(&p);
        std::vector<FsRequest> r = Requests(m_one);
        ADD_FAILURE() << "state " << state << " done " << p.filesDone << " created "
                      << p.recordsCreated << " requests " << r.size() << " tasks "
                      << FcArchiveTaskCount() << " stream0 "
                      << ExeFileStreamExists(m_archive, 0x3001, 0) << " table "
                      << ExeFileStreamExists(m_archive, kDepFile, 0);
        return;
    }
    EXPECT_EQ(ExeFileStreamExists(m_archive, 0x3001, 0), 0u);
    Stop();
    const size_t asked = Requests(m_one).size();

    // The next run takes the saved data up again without asking the server.
    Run();
    uint32_t id = FcRequestFiles(&want, 1, 1 | FC_REQUEST_NO_DEPS);
    ASSERT_TRUE(WaitFor([&] { return Done(id); }));
    EXPECT_EQ(Stored(0x3001), a);
    EXPECT_EQ(ExeFileStreamExists(m_archive, 0x3001, 255), 0u);
    FcProgress p{};
    FcGetProgress(&p);
    EXPECT_EQ(p.filesDoneNoTransfer, 1u);
    std::vector<FsRequest> after = Requests(m_one);
    for (size_t i = asked; i < after.size(); ++i) EXPECT_NE(after[i].fileId, 0x3001u);
}

TEST_F(FcLoopbackTest, StartSetFetchesEveryFileOfTheTable) {
    const FsBytes a = Content("A", 1), b = Content("B", 1), c = Content("C", 1);
    m_one.files[0x3001].plain = a;
    m_one.files[0x3002].plain = b;
    m_one.files[0x3003].plain = c;
    m_one.files[kStartFile].plain = Content("start", 1);
    Serve(false);
    Run();
    FcSetMode(1);
    uint32_t start = 0;
    ASSERT_TRUE(WaitFor([&] { return FcGetStartFile(&start) == FC_STATE_DONE; }));
    // The start set: every file the servers' table names, at the top priority.
    const uint32_t table = FC_BASE_DEPENDENCY_TABLE;
    uint32_t id = FcRequestFiles(&table, 1, 2 | FC_REQUEST_ALL);
    ASSERT_TRUE(WaitFor([&] {
        FcUpdate();
        return Done(id);
    }));
    EXPECT_EQ(Stored(0x3001), a);
    EXPECT_EQ(Stored(0x3002), b);
    EXPECT_EQ(Stored(0x3003), c);
    EXPECT_EQ(Requests(m_one).size(), 4u);
}

// The start-up run of the download front end over the real file client, run
// from elsewhere than an installed location (as a fresh unpacked program is):
// the newer program is refused, the start set (every file of the table)
// fills the archive; a second run over that archive asks for nothing.
TEST_F(FcLoopbackTest, StartUpRunFillsTheArchiveThenFindsItComplete) {
    const FsBytes a = Content("A", 1), b = Content("B", 1), c = Content("C", 1);
    m_one.files[0x3001].plain = a;
    m_one.files[0x3001].packed = Pack(a);
    m_one.files[0x3002].plain = b;
    m_one.files[0x3003].plain = c;
    m_one.files[kStartFile].plain = Content("start", 1);
    Serve(false);
    static CArchiveFile* s_archive;
    static std::vector<std::string> s_errors;
    s_archive = m_archive;
    s_errors.clear();
    DnHooks h{};
    h.archiveOpen = [](const char16_t*, uint32_t*, void (*)(void*, uint32_t, uint32_t)) {
        return s_archive;
    };
    h.archiveSetAutoCommit = [](uint32_t on) { ExeFileSetAutoCommit(s_archive, on); };
    h.showError = [](const char* text) { s_errors.emplace_back(text); };
    static uint32_t s_polls;
    h.sleep = [](uint32_t ms) {
        // A run that never finishes polls for ever: stop after 60 seconds.
        if (++s_polls > 6000) {
            std::fprintf(stderr, "the start-up run did not finish\n");
            std::abort();
        }
        Sleep(ms);
    };
    // Run from elsewhere, the install splash takes the registered folder once
    // it passes its check; nothing is installed (no update key is set).
    h.installFolder = [](uint32_t n, char16_t* out) { StrCopyW(out, u"C:\\ZvTest", n); };
    h.getInstallPath = [](uint32_t n, char16_t* out) {
        StrCopyW(out, u"C:\\ZvTest", n);
        return true;
    };
    h.folderCheck = [](void*, uint32_t, char16_t*) { return uint32_t{1}; };
    h.folderBrowse = [](uint32_t, char16_t*) { return uint32_t{0}; };
    size_t asked = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        DnStateShutdown();
        DnSetHooks(&h);
        s_polls = 0;
        DnSetEnabled(true);
        ASSERT_TRUE(DnInitialize());
        EXPECT_TRUE(DnStart(true, false, false, 0, false));
        FcProgress p{};
        EXPECT_EQ(FcGetProgress(&p), FC_STATE_DONE);
        EXPECT_EQ(p.filesDone, p.recordsCreated);
        EXPECT_EQ(Stored(0x3001), a);
        EXPECT_EQ(Stored(0x3002), b);
        EXPECT_EQ(Stored(0x3003), c);
        DnShutdown();
        DnStateShutdown();
        std::vector<FsRequest> r = Requests(m_one);
        std::vector<uint32_t> ids;
        for (size_t i = asked; i < r.size(); ++i) ids.push_back(r[i].fileId);
        asked = r.size();
        if (run == 0) {
            // The start file, the table, then the three files.
            ASSERT_EQ(ids.size(), 5u);
            EXPECT_EQ(ids[0], kStartFile);
            EXPECT_EQ(ids[1], kDepFile);
            EXPECT_EQ(ids[4], 0x3001u);
        } else {
            EXPECT_TRUE(ids.empty());
        }
        ASSERT_EQ(s_errors.size(), size_t(run + 1));
        EXPECT_NE(s_errors.back().find("no update signing key"), std::string::npos);
    }
}

}  // namespace

namespace {

// What the start-up run's poll saw of a failure: when the file client first
// reported it, and the failure panel's pixels on screen.
struct FailureProbe {
    uint32_t polls = 0;
    uint32_t failedAt = 0;  // poll of the first failure state; 0 = none yet
    bool answered = false;
    int panelText = 0;  // pixels of the panel's text colour in its text rectangle
    int panelBox = 0;   // reddish pixels of the panel's box
};
FailureProbe* g_failure;

void pFailureSleep(uint32_t ms) {
    FailureProbe& p = *g_failure;
    Sleep(ms);
    ++p.polls;
    HWND window = reinterpret_cast<HWND>(OsWindowGetCurrent());
    if (p.polls > 9000 && window) {
        // No failure within 90 s of polls: close the window so the run ends.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return;
    }
    if (p.failedAt == 0) {
        FcProgress progress{};
        if (FcGetProgress(&progress) == FC_STATE_NO_SERVER) p.failedAt = p.polls;
        return;
    }
    if (p.answered || p.polls < p.failedAt + 10 || window == nullptr) return;
    HDC dc = GetDC(window);
    // The panel's text (0xFFFFFFE0) in (24, 184)-(470, 334); its box
    // (0xC0C02040 over the grey page) in (20, 180)-(492, 340).
    for (int y = 184; y < 334; y += 1)
        for (int x = 24; x < 470; x += 1) {
            COLORREF c = GetPixel(dc, x, y);
            if (GetRValue(c) == 255 && GetGValue(c) == 255 && GetBValue(c) == 224) ++p.panelText;
            if (GetRValue(c) > 120 && GetGValue(c) < 90 && GetBValue(c) < 110) ++p.panelBox;
        }
    ReleaseDC(window, dc);
    p.answered = true;
    // Enter presses the panel's default button, "OK".
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(window, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

}  // namespace

// File servers that cannot deliver the start set: the start-up run ends in the
// splash's failure panel (drawn, with its text) soon after the file has failed
// on both servers, and "OK" ends the run with false (the program stops).
// Both servers break every connection after 5000 bytes of file data, or send
// every file with a wrong checksum.
class FcLoopbackFailureTest : public FcLoopbackTest,
                              public testing::WithParamInterface<const char*> {};

TEST_P(FcLoopbackFailureTest, StartUpRunShowsTheFailurePanel) {
    const std::string fault = GetParam();
    FsBytes big(20000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 13 + i / 251);
    for (FsServerConfig* c : {&m_one, &m_two}) {
        c->files[0x3001].plain = big;  // stored: 20000 bytes on the wire
        c->files[0x3002].plain = Content("B", 1);
        c->files[0x3003].plain = Content("C", 1);
        c->chunk = 1000;
        if (fault == "drop")
            c->faults.dropEvery = 5000;
        else
            c->faults.badCrcAll = true;
    }
    Serve(true);
    static CArchiveFile* s_archive;
    s_archive = m_archive;
    DnHooks h{};
    h.archiveOpen = [](const char16_t*, uint32_t*, void (*)(void*, uint32_t, uint32_t)) {
        return s_archive;
    };
    h.archiveSetAutoCommit = [](uint32_t on) { ExeFileSetAutoCommit(s_archive, on); };
    h.showError = [](const char*) {};
    h.sleep = pFailureSleep;
    h.installFolder = [](uint32_t n, char16_t* out) { StrCopyW(out, u"C:\\ZvTest", n); };
    FailureProbe probe;
    g_failure = &probe;
    DnStateShutdown();
    DnSetHooks(&h);
    DnSetEnabled(true);
    ASSERT_TRUE(DnInitialize());
    EXPECT_FALSE(DnStart(false, false, false, 0, false));
    // Neither server ever completed the big file.
    EXPECT_TRUE(Stored(0x3001).empty());
    DnShutdown();
    DnStateShutdown();
    DnSetHooks(nullptr);
    g_failure = nullptr;
    ASSERT_NE(probe.failedAt, 0u) << "the run never failed";
    // Both servers are tried at once, so the failure comes within seconds
    // (polls of 10 ms; generous for a loaded machine).
    EXPECT_LT(probe.failedAt, 3000u);
    EXPECT_TRUE(probe.answered);
    EXPECT_GT(probe.panelText, 100) << "the panel's text is not drawn";
    EXPECT_GT(probe.panelBox, 10000) << "the panel's box is not drawn";
}

INSTANTIATE_TEST_SUITE_P(Faults, FcLoopbackFailureTest, testing::Values("drop", "checksum"));
