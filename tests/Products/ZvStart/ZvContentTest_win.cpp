// The program's start-up against the local world, checked for content: every
// file the interface asks for must be one the local world's manifest serves,
// and no reader may report a file it could not load ("cannot load texture",
// a failed form, text or sound file, a missing game-rule table). Then a
// screenshot of the program's window shows our cursor where the mouse is.

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LwContent.h"
#include "ZvStartChild_win.h"
#include "client/net/ExeFile.h"

namespace {

using namespace zvstart;

constexpr DWORD kRunLimitMs = 60000;
const char kFirstFrame[] = "Zv: first frame drawn";
const char kLoginDrawn[] = "Zv: login screen drawn";
// The idle login screen at 10 frames a second: the program's own threads
// together use at most this much CPU per second over the measured span.
constexpr double kIdleCpuPerSecond = 0.1;
constexpr DWORD kIdleSpanMs = 10000;

// Log lines of a reader that could not load a file the interface asked for.
const char* const kMissingFile[] = {
    "cannot load",     // textures, cursors
    "Failed to load",  // the form file, sound category and environment files
    "not loaded",      // the game-rule table
    "no table file",   //
    "cannot be read",  // text files
    "not found",       // material and other named files
    "missing",         //
};
// The local world's packed model, expanded by the program as it arrives.
constexpr uint32_t kPackedModel = 0x3401;
// The local world's packed map, expanded into stream 1 as it arrives.
constexpr uint32_t kPackedMap = 0x3500;

// A stream of a file of the archive after the program has ended (empty when
// it is not there).
std::string pArchiveStream(const std::wstring& path, uint32_t fileId, uint32_t stream) {
    uint32_t error = 0;
    const std::u16string p(path.begin(), path.end());
    CArchiveFile* file = ExeFileArchiveOpen(p.c_str(), FILE_FLAG_READ, &error, nullptr);
    if (!file) return {};
    std::string out;
    uint32_t mark = 0;
    if (ExeFileStreamOpen(file, fileId, stream, FILE_FLAG_READ, &mark) && mark) {
        for (int i = 0; i < 500 && !ExeFileStreamIsReady(file, fileId, stream); ++i) Sleep(10);
        uint32_t size = 0;
        const void* data = ExeFileStreamGetData(file, fileId, stream, &size);
        if (data) {
            out.assign(static_cast<const char*>(data), size);
            ExeFileDataRelease(data);
        }
        ExeFileStreamClose(file, fileId, stream, &mark);
    }
    ExeFileArchiveWaitIdle(file);
    ExeFileArchiveRelease(file);
    return out;
}

// The payload of a chunk of map file bytes ("ffvh", the type byte, then
// {u32 key, u32 size, payload} per chunk); empty when absent.
std::string pChunk(const std::string& file, uint32_t key) {
    const auto word = [&](size_t at) {
        uint32_t w = 0;
        for (int i = 3; i >= 0; --i) w = w << 8 | uint8_t(file[at + size_t(i)]);
        return w;
    };
    for (size_t at = 5; at + 8 <= file.size();) {
        const uint32_t id = word(at), size = word(at + 4);
        if (size > file.size() - at - 8) break;
        if (id == key) return file.substr(at + 8, size);
        at += 8 + size;
    }
    return {};
}

// Lines that name a machine's lack rather than the content's.
const char* const kNotContent[] = {
    "Sound failed to init",  // no sound device under a display without sound
    "Portal",                // no portal login library here
};

std::vector<std::string> pLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool pHasAny(const std::string& line, const char* const* words, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (line.find(words[i]) != std::string::npos) return true;
    return false;
}

// A file of the host's /proc as Wine shows it on drive Z: (empty when absent).
std::string pProcFile(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    // Their sizes read as 0: read until the end.
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got != 0) out.append(buffer, got);
    CloseHandle(f);
    return out;
}

std::string pLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of an environment entry in a /proc environ block.
std::string pEnvEntry(const std::string& block, const std::string& name) {
    const std::string key = name + "=";
    for (size_t at = 0; at < block.size();) {
        size_t end = block.find('\0', at);
        if (end == std::string::npos) end = block.size();
        if (block.compare(at, key.size(), key) == 0)
            return block.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return {};
}

// The host process id of the program started from `folder` in this test's
// Wine prefix (others may run the same test in theirs), 0 when not found.
int pHostPidOf(const std::string& folder) {
    const std::string prefix = pEnvEntry(pProcFile(L"Z:\\proc\\self\\environ"), "WINEPREFIX");
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW(L"Z:\\proc\\*", &f);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int found = 0;
    do {
        const int pid = _wtoi(f.cFileName);
        if (pid <= 0) continue;
        const std::wstring dir = std::wstring(L"Z:\\proc\\") + f.cFileName;
        if (pProcFile(dir + L"\\comm") != "Zv.exe\n") continue;
        if (pLower(pProcFile(dir + L"\\cmdline")).find(pLower(folder)) == std::string::npos)
            continue;
        if (pEnvEntry(pProcFile(dir + L"\\environ"), "WINEPREFIX") != prefix) continue;
        found = pid;
    } while (!found && FindNextFileW(h, &f));
    FindClose(h);
    return found;
}

// CPU seconds (user and system) of the process's threads named after the
// program: its own; the graphics driver's are named "llvmpipe-*" and
// "wined3d_cs", Wine's own threads after what they do. Clock ticks of 1/100 s.
double pOwnCpuSeconds(int pid) {
    const std::wstring tasks = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\task";
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((tasks + L"\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return -1;
    double seconds = 0;
    do {
        if (_wtoi(f.cFileName) <= 0) continue;
        const std::wstring task = tasks + L"\\" + f.cFileName;
        if (pProcFile(task + L"\\comm") != "Zv.exe\n") continue;
        // Fields after the name's closing parenthesis: state is the 3rd
        // field of the line, utime and stime the 14th and 15th.
        const std::string stat = pProcFile(task + L"\\stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream in(stat.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && in >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        seconds += double(utime + stime) / 100.0;
    } while (FindNextFileW(h, &f));
    FindClose(h);
    return seconds;
}

// The program's top-level window: the visible one of its process.
struct WindowSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK pFindWindow(HWND w, LPARAM l) {
    auto* f = reinterpret_cast<WindowSearch*>(l);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == f->pid && IsWindowVisible(w)) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}

HWND pWindowOf(DWORD pid) {
    WindowSearch find{pid, nullptr};
    EnumWindows(pFindWindow, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// The client area of the window as the screen shows it, 0x00RRGGBB a pixel,
// rows from the top.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[size_t(y) * width + x] & 0xFFFFFF; }
};

bool pTakeShot(HWND window, Shot* shot) {
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    shot->width = client.right;
    shot->height = client.bottom;
    if (shot->width <= 0 || shot->height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = shot->width;
    bi.bmiHeader.biHeight = -shot->height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    const BOOL ok =
        BitBlt(mem, 0, 0, shot->width, shot->height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    if (ok) {
        const auto* p = static_cast<const uint32_t*>(bits);
        shot->px.assign(p, p + size_t(shot->width) * shot->height);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok != FALSE;
}

// Near: within the loss of the texture compression (5 or 6 bits a channel).
bool pNear(uint32_t got, uint32_t want) {
    for (int s = 0; s < 24; s += 8) {
        const int a = int(got >> s & 255), b = int(want >> s & 255);
        if (std::abs(a - b) > 24) return false;
    }
    return true;
}

// Points of each cursor image (from its top-left pixel) that are white, and
// points well away from its shape, which show the dark screen behind: worked
// out from the drawings (the arrow's body lies between x = 0 and x = y; the
// sizing arrows' shafts are 3 pixels wide through the centre (16, 16); the
// hand's finger covers x 7-9 from the top and its palm x 4-18, y 13-24).
struct Cursor {
    const char* name;
    int white[4][2];
    int dark[2][2];
};
const Cursor kCursors[] = {
    {"arrow", {{2, 10}, {4, 14}, {3, 8}, {1, 3}}, {{20, 4}, {1, 30}}},
    {"hand", {{8, 5}, {10, 18}, {5, 20}, {17, 14}}, {{25, 5}, {1, 30}}},
    {"size left-right", {{16, 16}, {10, 16}, {22, 16}, {5, 16}}, {{16, 2}, {16, 30}}},
    {"size up-down", {{16, 16}, {16, 10}, {16, 22}, {16, 5}}, {{2, 16}, {30, 16}}},
    {"size up-right", {{16, 16}, {20, 12}, {12, 20}, {19, 13}}, {{1, 1}, {30, 30}}},
    {"size up-left", {{16, 16}, {12, 12}, {20, 20}, {13, 13}}, {{30, 1}, {1, 30}}},
};

bool pCursorAt(const Shot& shot, const Cursor& c, int x0, int y0) {
    if (x0 < 0 || y0 < 0 || x0 + 32 > shot.width || y0 + 32 > shot.height) return false;
    for (const auto& p : c.white)
        if (!pNear(shot.At(x0 + p[0], y0 + p[1]), 0xFFFFFF)) return false;
    for (const auto& p : c.dark)
        if (pNear(shot.At(x0 + p[0], y0 + p[1]), 0xFFFFFF)) return false;
    return true;
}

TEST(ZvContent, StartUpFindsEveryFileTheInterfaceAsksFor) {
    const std::wstring program = pFromTests(ZV_PROGRAM_FROM_TESTS);
    const std::wstring world = pFromTests(ZV_LOCALWORLD_FROM_TESTS);
    const std::wstring manifest = pFromTests(ZV_CONTENT_FROM_TESTS);
    ASSERT_TRUE(pExists(program));
    ASSERT_TRUE(pExists(world));
    // The ids the content set serves.
    std::vector<LwFile> files;
    std::string error;
    const std::wstring built = pFromTests(ZV_LW_BUILT_FOR_TESTS);
    ASSERT_TRUE(LwManifestLoad(std::string(manifest.begin(), manifest.end()),
                               std::string(built.begin(), built.end()), &files, &error))
        << error;
    std::set<uint32_t> served = {LW_DEP_FILE, LW_START_FILE};
    for (const LwFile& f : files) served.insert(f.fileId);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"zv_content";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring exe = dir + L"\\Zv.exe";
    const std::wstring settings = dir + L"\\Zv.settings";
    const std::wstring archive = dir + L"\\Zv.dat";
    ASSERT_TRUE(CopyFileW(program.c_str(), exe.c_str(), FALSE));
    DeleteFileW(settings.c_str());
    DeleteFileW(archive.c_str());

    CChild servers;
    ASSERT_TRUE(servers.Start(L"\"" + world + L"\" \"" + manifest + L"\" \"" + settings + L"\" 300",
                              dir, true));
    for (int i = 0; i < 300 && !pExists(settings); ++i) Sleep(100);
    ASSERT_TRUE(pExists(settings)) << "the local world did not start";
    Sleep(200);
    CInstallPath install(exe);
    ASSERT_TRUE(install.Ok());

    Shot shot;
    std::string log, requests;
    {
        CChild zv;
        ASSERT_TRUE(zv.Start(L"\"" + exe + L"\" -dsound -fps 10", dir, true));
        ASSERT_TRUE(zv.WaitFor(kFirstFrame, kRunLimitMs)) << "no first frame; it wrote:\n"
                                                          << zv.Output();
        // The mouse to a known place; the frames that follow draw the cursor
        // there and load what the screen shows.
        const HWND window = pWindowOf(zv.ProcessId());
        ASSERT_NE(window, nullptr);
        POINT mouse{200, 150};
        ClientToScreen(window, &mouse);
        SetCursorPos(mouse.x, mouse.y);
        zv.WaitFor("\x01", 4000);  // reads what it writes meanwhile
        ASSERT_TRUE(pTakeShot(window, &shot));
        // Idle at the login screen, no thread of the program keeps running:
        // its CPU time read from the host (under Wine; Windows has no /proc).
        ASSERT_TRUE(zv.Output().find(kLoginDrawn) != std::string::npos ||
                    zv.WaitFor(kLoginDrawn, kRunLimitMs))
            << "no login screen; it wrote:\n"
            << zv.Output();
        if (GetFileAttributesW(L"Z:\\proc\\self\\stat") != INVALID_FILE_ATTRIBUTES) {
            const int pid = pHostPidOf("zv_content");
            ASSERT_NE(pid, 0) << "the program's host process was not found";
            const double before = pOwnCpuSeconds(pid);
            zv.WaitFor("\x01", kIdleSpanMs);
            const double used = pOwnCpuSeconds(pid) - before;
            EXPECT_LE(used / (kIdleSpanMs / 1000.0), kIdleCpuPerSecond)
                << "the program's own threads used " << used << " s of CPU in "
                << kIdleSpanMs / 1000 << " s at the login screen";
        }
        zv.WaitFor("\x01", 500);
        servers.WaitFor("\x01", 500);
        log = zv.Output();
        requests = servers.Output();
    }  // the program ends here

    // Every file asked for is served ...
    std::set<uint32_t> asked;
    for (const std::string& line : pLines(requests)) {
        unsigned id = 0;
        if (std::sscanf(line.c_str(), "LocalWorld: file 0x%X requested", &id) == 1)
            asked.insert(id);
    }
    EXPECT_FALSE(asked.empty()) << "the local world saw no request:\n" << requests;
    for (uint32_t id : asked)
        EXPECT_TRUE(served.count(id)) << "file " << id << " (0x" << std::hex << id << std::dec
                                      << ") was asked for but the manifest has no such file";
    // ... and every reader found what it needed.
    for (const std::string& line : pLines(log)) {
        if (pHasAny(line, kMissingFile, std::size(kMissingFile)) &&
            !pHasAny(line, kNotContent, std::size(kNotContent)))
            ADD_FAILURE() << "the log shows a file the content set lacks: " << line;
    }

    // The packed model was expanded as it arrived: the archive holds its
    // expanded model (a model riff with the geometry chunk 4000 first) and
    // its collision stream, and nothing was logged as a bad expansion.
    EXPECT_TRUE(asked.count(kPackedModel)) << "the packed model was not fetched";
    const std::string expanded = pArchiveStream(archive, kPackedModel, 2);
    const std::string collision = pArchiveStream(archive, kPackedModel, 11);
    ASSERT_GE(expanded.size(), 9u) << "no expanded stream in Zv.dat";
    EXPECT_EQ(expanded.substr(0, 5), std::string("ffvh\x02", 5));
    EXPECT_EQ(uint8_t(expanded[5]) | uint8_t(expanded[6]) << 8, 4000);
    ASSERT_GE(collision.size(), 9u) << "no collision stream in Zv.dat";
    EXPECT_EQ(collision.substr(0, 5), std::string("ffvh\x02", 5));
    for (const std::string& line : pLines(log)) {
        EXPECT_EQ(line.find("Bloating mismatch"), std::string::npos) << line;
        EXPECT_EQ(line.find("Model Decomp failed"), std::string::npos) << line;
    }
    // The packed map too: stream 1 holds the expanded client map (a map riff
    // of type 3 with the expanded Header chunk, key 0x20000000, first).
    EXPECT_TRUE(asked.count(kPackedMap)) << "the packed map was not fetched";
    const std::string map = pArchiveStream(archive, kPackedMap, 1);
    ASSERT_GE(map.size(), 13u) << "no expanded map in Zv.dat";
    EXPECT_EQ(map.substr(0, 9), std::string("ffvh\x03\0\0\0\x20", 9));
    // Its prop, expanded (Props chunk key 0x20000004): magic 0x39583392,
    // version 17, section 0 of 2 + 48 bytes with count 1 and the record of
    // model name 0 at (1500, 1500, 0) (1500.0f = 0x44BB8000).
    const std::string props = pChunk(map, 0x20000004u);
    const std::string want(
        "\x92\x33\x58\x39\x11\0\x32\0\0\0\x01\0\0\0"
        "\0\x80\xBB\x44\0\x80\xBB\x44\0\0\0\0",
        26);
    ASSERT_GE(props.size(), want.size() + 36) << "the expanded map carries no props";
    EXPECT_EQ(props.substr(0, want.size()), want);
    for (const std::string& line : pLines(log))
        EXPECT_EQ(line.find("Map '"), std::string::npos) << line;

    // One of our six cursors (the arrow, the hand, the four sizing arrows)
    // is drawn at the mouse: its image is looked for from 32 pixels up and
    // left of the mouse (the farthest hot spot) to 8 past it.
    const Cursor* found = nullptr;
    int fx = 0, fy = 0;
    for (const Cursor& c : kCursors) {
        for (int dy = -32; dy <= 8 && !found; ++dy)
            for (int dx = -32; dx <= 8 && !found; ++dx)
                if (pCursorAt(shot, c, 200 + dx, 150 + dy)) {
                    found = &c;
                    fx = dx;
                    fy = dy;
                }
        if (found) break;
    }
    ASSERT_NE(found, nullptr) << "none of our cursors is drawn near the mouse";
    std::printf("cursor \"%s\" drawn with its top-left corner at mouse %+d, %+d\n", found->name, fx,
                fy);

    DeleteFileW(exe.c_str());
    DeleteFileW(settings.c_str());
    DeleteFileW(archive.c_str());
}

}  // namespace
