// Packed models arriving from a file server (tools/fileserver, over real
// loopback sockets into a real archive file): the archive fill hands them,
// in the event context, to the model expansion through the download
// services table, so streams 2 and 11 exist once the file is in; a model
// whose expansion fails is fetched again.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/model/MdlDecomp.h"
#include "FsLoopback.h"
#include "MdlTestFixture.h"
#include "client/core/EvtApi.h"
#include "client/net/DnApi.h"
#include "client/net/DnServices.h"
#include "client/net/ExeFile.h"
#include "client/net/FcApi.h"
#include "client/net/FcArchive.h"
#include "client/net/FcSrv.h"
#include "platform/ExeTime.h"

namespace {

constexpr uint32_t kDepFile = 0x5001;
constexpr uint32_t kStartFile = 0x5006;
constexpr uint32_t kGood = 0x3001, kGoodBase = 0x2001;
constexpr uint32_t kDamaged = 0x3002, kDamagedBase = 0x2002;

std::u16string TempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}

// Dependency table: {file, base} for the two models.
FsBytes Table() {
    FsBytes t;
    auto put = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i) t.push_back(uint8_t(w >> (8 * i)));
    };
    put(0);
    for (auto rec :
         std::vector<std::vector<uint32_t>>{{kGood, kGoodBase}, {kDamaged, kDamagedBase}}) {
        for (uint32_t w : rec) put(w);
        put(0);
    }
    return t;
}

CFsLoopback* g_net;
FsServerConfig* g_config;
uint32_t g_port;
std::vector<std::pair<uint32_t, uint32_t>> g_expansions;  // file id, result

// The program's slot: the model expansion; after a failed one the server
// has the file mended, so the file fetched again expands.
uint32_t pModelBloat(uint32_t fileId, uint32_t size, const uint8_t* data, const uint32_t*) {
    uint32_t r = MdlBloat(fileId, size, data, nullptr);
    g_expansions.emplace_back(fileId, r);
    if (!r)
        g_net->With([] { g_config->files[kDamaged].plain = MdlFixtureBytes("packed-type5.pk"); });
    return r;
}

void pNoPoll(ExePollProc) {}
void pNoExit() {}
const EvtPlatformHooks kEvtHooks{pNoPoll, pNoPoll, pNoExit, nullptr};

void pOnFrame(const EvtDispatchInfo*, const void*) { FcArchivePoll(); }
void pStartOwner(const EvtDispatchInfo*, const void*) {
    FcArchiveAttachContext();
    EvtAddHandler(EVT_FRAME, pOnFrame, 0);
}

class MdlDownloadTest : public MdlArchiveTest {
protected:
    void SetUp() override {
        MdlArchiveTest::SetUp();
        FileArchiveSetDefault(nullptr);
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_path = TempPath(u"zv_mdl_download.dat");
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()));
        uint32_t error = 0;
        m_file = ExeFileArchiveOpen(m_path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
        ASSERT_NE(m_file, nullptr) << error;
        // The model code reads and writes streams through the default archive.
        m_default = DnArchiveAttach(m_file);
        FileArchiveSetDefault(m_default);
        g_net = &m_net;
        g_config = &m_config;
        g_expansions.clear();
        DnServices s{};
        s.modelBloat = pModelBloat;
        DnSetServices(&s);
        m_config.depFileId = kDepFile;
        m_config.startFileId = kStartFile;
        m_config.files[kDepFile].plain = Table();
        FcSrvHooks h{};
        h.lookup = [](uint32_t* id, ExeAddrProc, const char16_t* host, uint32_t, uint32_t user) {
            *id = user;
            const bool known = std::u16string(host) == u"File1.zarvane.net";
            ExeAddr a{};
            ExeAddrSet(&a, 0x7F000002u, uint16_t(g_port));
            FcSrvLookupDone(user, host, known ? 1 : 0, known ? &a : nullptr);
        };
        h.cancelLookups = [](ExeAddrProc) {};
        h.loadPort = [] { return 0u; };
        h.savePort = [](uint32_t) {};
        FcSrvSetHooks(&h);
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kEvtHooks);
        EvtSetFrameRate(10);
        m_now = ExeTimeGetMs() + 1000;
    }
    void TearDown() override {
        if (EvtSchedulerUsers() != 0) {
            EvtRequestQuit();
            for (int i = 0; i < 50 && EvtSchedulerUsers() != 0; ++i) Pass();
        }
        if (m_running) FcDestroy();
        m_net.Stop();
        EvtSetFrameRate(0);
        EvtSetPlatformHooks(nullptr);
        EvtSchedulerReset();
        FcSrvSetHooks(nullptr);
        DnSetServices(nullptr);
        ModelFileCacheShutdown();
        FileArchiveSetDefault(nullptr);
        if (m_default) HandleClose(m_default);
        if (m_file) {
            ExeFileArchiveWaitIdle(m_file);
            ExeFileArchiveRelease(m_file);
        }
        for (int i = 0; i < 100 && !DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()));
             ++i)
            Sleep(20);
        WSACleanup();
        MdlArchiveTest::TearDown();
    }
    void Pass() {
        EvtSchedulerPass(m_now, 1);
        m_now += 100;
    }
    // Runs the event context's frames until done or the time is up.
    bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Pass();
            Sleep(5);
        }
        return done();
    }
    void Start() {
        ASSERT_TRUE(m_net.Add(2, &m_config));
        g_port = m_net.Port(2);
        m_net.Start();
        FcLinks links;
        FcFillLinks(&links);
        FcInitialize(&links, m_file, false);
        m_running = true;
        ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
        Pass();
    }
    static bool Exists(uint32_t id, uint32_t stream) {
        return FileStreamExists(nullptr, id, stream) != 0;
    }

    std::u16string m_path;
    CArchiveFile* m_file = nullptr;
    HArchive m_default = nullptr;
    CFsLoopback m_net;
    FsServerConfig m_config;
    bool m_running = false;
    uint32_t m_now = 0;
};

TEST_F(MdlDownloadTest, PackedModelIsExpandedAsItArrivesAndADamagedOneIsFetchedAgain) {
    const std::vector<uint8_t> good = MdlFixtureBytes("packed-full.pk");
    m_config.files[kGood].plain = good;
    // A name list of version 2: the expansion fails on it.
    m_config.files[kDamaged].plain = MdlFixtureBytes("packed-list-v2.pk");
    Start();
    uint32_t start = 0;
    ASSERT_TRUE(WaitFor([&] { return FcGetStartFile(&start) == FC_STATE_DONE; }));

    const uint32_t want[2] = {kGoodBase, kDamagedBase};
    const uint32_t request = FcRequestFiles(want, 2, 1 | FC_REQUEST_NO_DEPS);
    ASSERT_TRUE(WaitFor([&] { return FcGetRequestState(request) == FC_STATE_DONE; }));

    // The good model: expanded once, the archive holds its packed stream and
    // both expanded streams, and the expanded model loads.
    std::map<uint32_t, std::vector<uint32_t>> results;
    for (auto& [id, r] : g_expansions) results[id].push_back(r);
    EXPECT_EQ(results[kGood], std::vector<uint32_t>{1});
    EXPECT_TRUE(Exists(kGood, MDL_STREAM_BLOATED_MODEL));
    EXPECT_TRUE(Exists(kGood, MDL_STREAM_COLLISION));
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    Load(Name(kGood), &g, &a);
    EXPECT_EQ(g->meshCount, 2u);
    EXPECT_EQ(a->sequenceCount, 2u);
    Release(g, a);

    // The damaged model failed, was asked for again and expanded the second time.
    EXPECT_EQ(results[kDamaged], (std::vector<uint32_t>{0, 1}));
    uint32_t asked = 0;
    m_net.With([&] {
        for (const FsRequest& r : m_config.requests) asked += r.fileId == kDamaged;
    });
    EXPECT_EQ(asked, 2u);
    EXPECT_TRUE(Exists(kDamaged, MDL_STREAM_BLOATED_MODEL));
    EXPECT_TRUE(Exists(kDamaged, MDL_STREAM_COLLISION));
    EXPECT_TRUE(Exists(kDamaged, MDL_STREAM_UI_IMAGE));
}

}  // namespace
