// The real program's start-up, run again and again against the local
// world's servers (LocalWorld.exe: loopback file servers, auth and game
// servers, and the settings file that points the program at them): every
// run must reach its first drawn frame, which the program announces on its
// standard error. A start that stalls, for instance because the worker pool
// never runs the first event context, never prints that line.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZvStartChild_win.h"

namespace {

using namespace zvstart;

// 50 starts by default; ZV_START_RUNS sets another count (the landing test
// run keeps its time budget with fewer).
int pRuns() {
    const char* text = std::getenv("ZV_START_RUNS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 50;
}
// A healthy start under Wine takes a few seconds; a stalled one never ends.
constexpr DWORD kRunLimitMs = 60000;
const char kFirstFrame[] = "Zv: first frame drawn";

TEST(ZvStartRepeat, EveryStartReachesItsFirstDrawnFrame) {
    const std::wstring program = pFromTests(ZV_PROGRAM_FROM_TESTS);
    const std::wstring world = pFromTests(ZV_LOCALWORLD_FROM_TESTS);
    const std::wstring content = pFromTests(ZV_CONTENT_FROM_TESTS);
    ASSERT_TRUE(pExists(program)) << "no program at "
                                  << std::string(program.begin(), program.end());
    ASSERT_TRUE(pExists(world));
    // The program reads its settings and keeps its archive beside itself:
    // a copy in a folder of its own.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"zv_start_repeat";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring exe = dir + L"\\Zv.exe";
    const std::wstring settings = dir + L"\\Zv.settings";
    const std::wstring archive = dir + L"\\Zv.dat";
    ASSERT_TRUE(CopyFileW(program.c_str(), exe.c_str(), FALSE));
    DeleteFileW(settings.c_str());
    DeleteFileW(archive.c_str());

    CChild servers;
    ASSERT_TRUE(servers.Start(L"\"" + world + L"\" \"" + content + L"\" \"" + settings + L"\" 900",
                              dir, false));
    for (int i = 0; i < 300 && !pExists(settings); ++i) Sleep(100);
    ASSERT_TRUE(pExists(settings)) << "the local world did not start";
    Sleep(200);  // the file is written in one go; let it be closed
    CInstallPath install(exe);
    ASSERT_TRUE(install.Ok());

    std::vector<DWORD> times;
    int reached = 0;
    const int runs = pRuns();
    for (int run = 0; run < runs; ++run) {
        // Every fifth run starts with no archive, which it fills from the
        // file servers first.
        if (run % 5 == 0) DeleteFileW(archive.c_str());
        const DWORD start = GetTickCount();
        CChild zv;
        ASSERT_TRUE(zv.Start(L"\"" + exe + L"\" -dsound -fps 60", dir, true));
        if (zv.WaitFor(kFirstFrame, kRunLimitMs)) {
            ++reached;
            times.push_back(GetTickCount() - start);
        } else {
            ADD_FAILURE() << "run " << run << " did not reach its first drawn frame; it wrote:\n"
                          << zv.Output();
        }
    }
    EXPECT_EQ(reached, runs);
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::printf(
            "start to first frame: %d runs, fastest %lu ms, median %lu ms, slowest %lu ms\n",
            int(times.size()), times.front(), times[times.size() / 2], times.back());
    }
    DeleteFileW(exe.c_str());
    DeleteFileW(settings.c_str());
    DeleteFileW(archive.c_str());
}

}  // namespace
