// The local world's packed map arriving from a file server (tools/fileserver,
// over real loopback sockets into a real archive file): the archive fill hands
// it to MapBloat through the download services table, whose expansion builds
// the path maps and the props; MapLoad then reads stream 1 and finds a path
// around the collision wall that only the built path maps know of. The
// map's prop model is a dependency of the map in the servers' table, so it
// arrives and is stored before the map is expanded.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/Path.h"
#include "FsLoopback.h"
#include "MapArchiveFile_win.h"
#include "MapTestFixture.h"
#include "client/core/EvtApi.h"
#include "client/net/DnApi.h"
#include "client/net/DnServices.h"
#include "client/net/ExeFile.h"
#include "client/net/FcApi.h"
#include "client/net/FcArchive.h"
#include "client/net/FcSrv.h"
#include "platform/ExeTime.h"

namespace {

// Runs the client's download path against a loopback server and checks what lands in the archive
// and in the loaded map. SetUp opens the archive, makes it the default and installs the services
// and hooks; the test then fills m_config, starts the server and only after that the client. Pass
// steps the event scheduler on a clock of its own, whose frame event polls the archive, and
// WaitFor repeats it until a condition holds. The callbacks capture nothing, so the port and the
// expansion results travel through globals.
constexpr uint32_t kDepFile = 0x5001;
constexpr uint32_t kStartFile = 0x5006;
// One map under two ids: the request names the base id, while the server and the archive hold the
// file under kMap.
constexpr uint32_t kMap = 0x3500, kMapBase = 0x2500;
constexpr uint32_t kPropModel = 0x3401;

// Dependency table: the prop model {file, base}, then the map {file, base,
// the model's base}.
FsBytes pTable() {
    FsBytes t;
    auto put = [&](uint32_t w) {
        // Lowest byte first: 0x3401 becomes 01 34 00 00.
        for (int i = 0; i < 4; ++i) t.push_back(uint8_t(w >> (8 * i)));
    };
    // Zero words stand before, between and after the records, which differ in length (two and
    // three words).
    put(0);
    put(kPropModel);
    put(kPropModel);
    put(0);
    put(kMap);
    put(kMapBase);
    put(kPropModel);
    put(0);
    return t;
}

uint32_t g_port;
std::vector<uint32_t> g_results;

// Passes the call through and notes each result, so that the test can tell how often the expansion
// ran.
uint32_t pMapBloat(uint32_t fileId, uint32_t size, const uint8_t* data) {
    uint32_t r = MapBloat(fileId, size, data, nullptr, nullptr, 0);
    g_results.push_back(r);
    return r;
}

void pNoPoll(ExePollProc) {}
void pNoExit() {}
const EvtPlatformHooks kEvtHooks{pNoPoll, pNoPoll, pNoExit, nullptr};

void pOnFrame(const EvtDispatchInfo*, const void*) { FcArchivePoll(); }
// Runs in the context the test starts. It attaches the archive to that context before the handler
// that polls it is added.
void pStartOwner(const EvtDispatchInfo*, const void*) {
    FcArchiveAttachContext();
    EvtAddHandler(EVT_FRAME, pOnFrame, 0);
}

class MapDownloadTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The base fixture's m_archive must not serve as default here; TearDown puts it back
        // before the base class cleans up.
        FileArchiveSetDefault(nullptr);
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_path = MapTempPath(u"zv_map_download.dat");
        // A file left by an earlier run could already hold the streams whose arrival is tested.
        DeleteFileW(MapW(m_path));
        uint32_t error = 0;
        m_file = ExeFileArchiveOpen(m_path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
        ASSERT_NE(m_file, nullptr) << error;
        m_default = DnArchiveAttach(m_file);
        FileArchiveSetDefault(m_default);
        g_results.clear();
        DnServices s{};
        s.mapBloat = pMapBloat;
        DnSetServices(&s);
        m_config.depFileId = kDepFile;
        m_config.startFileId = kStartFile;
        m_config.files[kDepFile].plain = pTable();
        FcSrvHooks h{};
        // Answers within the call itself, setting *id before it reports completion. An unknown
        // host gets a count of 0 and no address.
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
        MapUnload();
        if (EvtSchedulerUsers() != 0) {
            EvtRequestQuit();
            // Handlers see the quit request only while the scheduler is stepped; the limit of 50
            // keeps a stuck context from hanging the test.
            for (int i = 0; i < 50 && EvtSchedulerUsers() != 0; ++i) Pass();
        }
        // The client works on m_file, so it goes before the archive is closed.
        if (m_running) FcDestroy();
        m_net.Stop();
        EvtSetFrameRate(0);
        EvtSetPlatformHooks(nullptr);
        EvtSchedulerReset();
        FcSrvSetHooks(nullptr);
        DnSetServices(nullptr);
        FileArchiveSetDefault(nullptr);
        // gtest runs TearDown even when the ASSERT in SetUp stopped it early, so both may still be
        // null.
        if (m_default) HandleClose(m_default);
        if (m_file) {
            ExeFileArchiveWaitIdle(m_file);
            ExeFileArchiveRelease(m_file);
        }
        // Retries for about 2 s (100 x 20 ms), since Windows refuses the delete while the file is
        // held open.
        for (int i = 0; i < 100 && !DeleteFileW(MapW(m_path)); ++i) Sleep(20);
        WSACleanup();
        FileArchiveSetDefault(m_archive);
        MapTest::TearDown();
    }
    void Pass() {
        EvtSchedulerPass(m_now, 1);
        // One frame period at the rate of 10 set in SetUp.
        m_now += 100;
    }
    bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Pass();
            // Leaves real time for the socket work. The scheduler's clock moves 100 ms for each 5
            // ms slept, so its timers run far ahead of the wall clock.
            Sleep(5);
        }
        // The last pass may have met the condition just as the time ran out.
        return done();
    }

    std::u16string m_path;
    CArchiveFile* m_file = nullptr;
    HArchive m_default = nullptr;
    CFsLoopback m_net;
    FsServerConfig m_config;
    bool m_running = false;
    uint32_t m_now = 0;
};

TEST_F(MapDownloadTest, FetchedMapGetsItsPathMapsAndRoutesRoundTheWall) {
    m_config.files[kMap].plain = MapFixture("world-packed.map");
    m_config.files[kPropModel].plain = MapPropFixture("quad.mdl");
    ASSERT_TRUE(m_net.Add(2, &m_config));
    // The lookup hook reads this port, so it is set before the client starts.
    g_port = m_net.Port(2);
    m_net.Start();
    FcLinks links;
    FcFillLinks(&links);
    FcInitialize(&links, m_file, false);
    // Tells TearDown that FcDestroy is due, even if a later ASSERT ends the test.
    m_running = true;
    ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
    Pass();
    uint32_t start = 0;
    ASSERT_TRUE(WaitFor([&] { return FcGetStartFile(&start) == FC_STATE_DONE; }));
    const uint32_t want[1] = {kMapBase};
    const uint32_t request = FcRequestFiles(want, 1, 1);
    ASSERT_TRUE(WaitFor([&] { return FcGetRequestState(request) == FC_STATE_DONE; }));
    // The model came with the map; the map expanded once, into stream 1,
    // with its prop.
    EXPECT_NE(FileStreamExists(nullptr, kPropModel, 0), 0u);
    // The braces make one element of value 1, so a second expansion or another result fails here.
    EXPECT_EQ(g_results, std::vector<uint32_t>{1});
    ASSERT_NE(FileStreamExists(nullptr, kMap, 1), 0u);
    MapExpectWorldProp(MapRiffChunk(Get(kMap, 1), MapChunkKeyData(2, MAP_CHUNK_PROPS)));

    char16_t name[4];
    FileMakeName(kMap, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->props, nullptr);
    EXPECT_EQ(PropsGetCount(map->props), 1u);
    MapExpectWorldWallRoute(map->path);
}

}  // namespace
