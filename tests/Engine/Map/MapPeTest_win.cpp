// The PathEngine bridge against the stand-in library beside the test
// program: what the bridge passes, what it makes of the answers, and the
// map's queries through it. The stand-in's mesh (tools/pathbuild): cell 0
// (0, 0)-(1800, 900) at height 250, cell 1 (2000, 0)-(2500, 900) at 40, a
// wall at x = 1000 from y = 300 to 700.
#include <windows.h>

#include "Engine/Map/MapPe.h"
#include "Engine/Map/MapQuery.h"
#include "MapTestFixture.h"
#include "PathTestFixture.h"
#include "platform/OsDll.h"

namespace {

using CallLogProc = int (*)(int*, int);
using ResetProc = void (*)();
using FailProc = void (*)(int);
using ReleasedProc = int (*)(int32_t*);

class MapPeTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        m_lib = OsDllLoadFromProgramDir(PE_LIBRARY_NAME);
        ASSERT_NE(m_lib, nullptr) << "the stand-in library is copied beside the test";
        m_log = OsDllProc<CallLogProc>(m_lib, "PeStandInCallLog");
        m_fail = OsDllProc<FailProc>(m_lib, "PeStandInSetFailure");
        m_released = OsDllProc<ReleasedProc>(m_lib, "PeStandInReleased");
        OsDllProc<ResetProc>(m_lib, "PeStandInReset")();
        m_mesh = PathFixtureBytes("mesh.tok");
    }
    void TearDown() override {
        OsDllFree(m_lib);
        MapTest::TearDown();
    }
    std::vector<int> Calls() {
        int calls[64];
        return std::vector<int>(calls, calls + m_log(calls, 64));
    }
    PeObject* Import() { return PeImport(m_mesh.data(), uint32_t(m_mesh.size())); }
    HOsDll m_lib = nullptr;
    CallLogProc m_log = nullptr;
    FailProc m_fail = nullptr;
    ReleasedProc m_released = nullptr;
    std::vector<uint8_t> m_mesh;
};

TEST_F(MapPeTest, LoadPreparesTheMeshAndReleaseTellsTheLibrary) {
    PeObject* pe = Import();
    ASSERT_NE(pe, nullptr);
    EXPECT_EQ(PeHasMesh(pe), 1u);
    EXPECT_EQ(Calls(), (std::vector<int>{9, 44, 45}));
    int32_t shape[12];
    m_released(shape);
    const int32_t hexagon[12] = {0, 10, 10, 3, 10, -3, 0, -10, -10, -3, -10, 3};
    EXPECT_EQ(std::vector<int32_t>(shape, shape + 12), std::vector<int32_t>(hexagon, hexagon + 12));
    PeDestroy(pe);
    EXPECT_EQ(Calls(), (std::vector<int>{9, 44, 45, 18}));
    // Data that is no mesh fails the import; the preparation is not asked for.
    const uint8_t junk[] = {'T', 'O', 'K', '2'};
    EXPECT_EQ(PeImport(junk, sizeof(junk)), nullptr);
    EXPECT_EQ(Calls(), (std::vector<int>{9, 44, 45, 18, 9, 18}));
    // The library's errors reach the log.
    m_fail(1);
    EXPECT_EQ(Import(), nullptr);
    EXPECT_EQ(MapLogCount("Path error (Fatal): stand-in refused the mesh"), 1);
    // No data: a bridge without a mesh.
    pe = PeImport(nullptr, 0);
    ASSERT_NE(pe, nullptr);
    EXPECT_EQ(PeHasMesh(pe), 0u);
    PeDestroy(pe);
}

TEST_F(MapPeTest, AltitudesAndPaths) {
    PeObject* pe = Import();
    ASSERT_NE(pe, nullptr);
    struct Case {
        float x, y;
        uint32_t found;
        float altitude;
    } cases[] = {
        {100, 100, 1, -250},     // the library's heights grow upward
        {2100.4f, 100, 1, -40},  // rounded to the nearest unit
        {60000, 500, 0, 0},      // 57500 from the nearest cell: out of reach
    };
    for (const Case& c : cases) {
        const float p[2] = {c.x, c.y};
        float altitude = 7;
        EXPECT_EQ(PeQueryAltitude(pe, p, &altitude), c.found) << c.x;
        EXPECT_EQ(altitude, c.altitude) << c.x;
    }
    PathPoint out[8];
    uint32_t n = 0;
    const float a[2] = {100, 100}, b[2] = {1500, 100}, c[2] = {100, 500}, d[2] = {1500, 500},
                distant[2] = {60000, 500};
    PeFindPath(pe, a, b, 8, &n, out);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(out[1].x, 1500.0f);
    EXPECT_EQ(out[1].plane, 0u);
    EXPECT_EQ(out[1].trapezoid, nullptr);
    // Blocked by the wall: by its first end.
    PeFindPath(pe, c, d, 8, &n, out);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(out[1].x, 1000.0f);
    EXPECT_EQ(out[1].y, 300.0f);
    PeFindPath(pe, c, d, 2, &n, out);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(m_released(nullptr), 3);  // every path object went back
    PeFindPath(pe, a, distant, 8, &n, out);
    EXPECT_EQ(n, 0u);
    PeDestroy(pe);
}

TEST_F(MapPeTest, MovesStopAtTheWallAndSlideOnce) {
    PeObject* pe = Import();
    ASSERT_NE(pe, nullptr);
    // From (800, 500) by (400, 100) toward (1200, 600): the move meets the
    // wall's line at u = ((400)(-200) - (200)(100)) / (-(400)(400)) = 0.625,
    // the point (1000, 300 + 0.625 x 400) = (1000, 550). The rest (400, 100)
    // projected on the wall's direction (0, 400) is (0, 100): on to (1000, 650).
    const float start[2] = {800, 500}, move[2] = {400, 100};
    struct Case {
        uint32_t flags, capacity, count;
    } cases[] = {{0, 8, 2}, {1, 8, 1}, {0, 1, 1}};
    for (const Case& c : cases) {
        PathPoint out[8] = {};
        uint32_t n = 99;
        PeTraceMove(pe, start, move, c.flags, c.capacity, &n, out);
        ASSERT_EQ(n, c.count) << c.flags << " " << c.capacity;
        EXPECT_EQ(out[0].x, 1000.0f);
        EXPECT_EQ(out[0].y, 550.0f);
        if (n == 2) {
            EXPECT_EQ(out[1].x, 1000.0f);
            EXPECT_EQ(out[1].y, 650.0f);
        }
    }
    // A free move ends at its target.
    const float open[2] = {100, 800}, right[2] = {300, 50};
    PathPoint out[2];
    uint32_t n = 0;
    PeTraceMove(pe, open, right, 0, 2, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0].x, 400.0f);
    EXPECT_EQ(out[0].y, 850.0f);
    PeDestroy(pe);
}

TEST_F(MapPeTest, TheMapsQueriesGoThroughTheLibrary) {
    const std::u16string name = Put(0x7102, PathFixtureBytes("bands-pe.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    EXPECT_EQ(MapLogCount("failed to load"), 0);
    const MapPoint p = {100, 100, 0};
    float altitude = 0;
    Vector3 normal = {};
    EXPECT_EQ(MapQueryAltitude(&p, &altitude, 0, &normal), 1u);
    EXPECT_EQ(altitude, -250.0f);
    EXPECT_EQ(normal.z, -1.0f);
    const PathPoint from = {100, 500, 0, nullptr}, to = {1500, 500, 0, nullptr};
    PathPoint out[8];
    uint32_t n = 0;
    MapFindPath(&from, &to, 10000, 8, &n, out);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(out[1].y, 300.0f);
    const float move[2] = {400, 100};
    const PathPoint start = {800, 500, 0, nullptr};
    MapTraceMove(&start, move, 1, 8, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0].y, 550.0f);
    MapUnload();
    EXPECT_EQ(Calls().back(), 18);
}

TEST_F(MapPeTest, AMissingLibraryFallsBackToTheOwnPathData) {
    // The stand-in is moved away while no one holds it.
    OsDllFree(m_lib);
    m_lib = nullptr;
    wchar_t dll[MAX_PATH], away[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, dll, MAX_PATH);
    while (n > 0 && dll[n - 1] != L'\\') --n;
    dll[n] = 0;
    wcscpy(away, dll);
    wcscat(dll, L"PathEngine.dll");
    wcscat(away, L"PathEngine.dll.away");
    ASSERT_TRUE(MoveFileW(dll, away));
    const std::u16string name = Put(0x7103, PathFixtureBytes("bands-pe.map"), 1);
    const uint32_t loaded = MapLoad(name.c_str(), 0, nullptr, 0);
    const int logged = MapLogCount("OsDll: PathEngine.dll not loaded");
    bool ownPath = false;
    if (loaded) {
        const PathPoint from = {750, 800, 0, nullptr}, to = {750, 400, 0, nullptr};
        PathPoint out[16];
        uint32_t count = 0;
        MapFindPath(&from, &to, 10000, 16, &count, out);
        ownPath = count >= 2 && out[0].y == 700.0f;
    }
    MapUnload();
    MoveFileW(away, dll);
    m_lib = OsDllLoadFromProgramDir(PE_LIBRARY_NAME);
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(ownPath);
}

}  // namespace
