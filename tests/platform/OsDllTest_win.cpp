// Under Wine: libraries load from trusted folders only. A file planted in
// the current folder under a library's name is not loaded once the
// program's first step has run, and the loader by name takes a system
// library from the system folder even when a file of its name lies beside
// the program (a download folder, say).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/OsDll.h"

namespace {

enum : DWORD {
    kTookMarker = 1,
    kFoundNone = 2,
    kLoadedAtStart = 4,  // the process held the library before any code of ours ran
};

// This test program started again, with the program's first step or
// without it: loads the named library through the loader by name or
// through the system's search, and ends with the outcome's bits as its exit
// code.
const bool g_searchChild = [] {
    char mode[64], name[32];
    if (!GetEnvironmentVariableA("ZV_DLL_SEARCH_CHILD", mode, sizeof mode) ||
        !GetEnvironmentVariableA("ZV_DLL_SEARCH_NAME", name, sizeof name))
        return false;
    const std::string how = mode;
    UINT code = GetModuleHandleA(name) ? UINT(kLoadedAtStart) : 0u;
    if (how.find("first-step") != std::string::npos) OsDllRestrictSearch();
    HMODULE lib = how.find("loader") != std::string::npos
                      ? reinterpret_cast<HMODULE>(OsDllLoad(name))
                      : LoadLibraryA(name);
    if (lib == nullptr) code |= kFoundNone;
    if (lib && GetProcAddress(lib, "ZvMarkerLibrary")) code |= kTookMarker;
    ExitProcess(code);
}();

std::wstring pWide(const char* s) { return std::wstring(s, s + strlen(s)); }

// The exit code of program started in dir with the mode and library name.
DWORD pRunChild(const std::wstring& program, const std::wstring& dir, const char* mode,
                const char* name) {
    std::wstring line = L"\"" + program + L"\"";
    SetEnvironmentVariableA("ZV_DLL_SEARCH_CHILD", mode);
    SetEnvironmentVariableA("ZV_DLL_SEARCH_NAME", name);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                             &si, &pi);
    SetEnvironmentVariableA("ZV_DLL_SEARCH_CHILD", nullptr);
    SetEnvironmentVariableA("ZV_DLL_SEARCH_NAME", nullptr);
    if (!ok) return 0xFFFFFFFFu;
    DWORD code = 0xFFFFFFFEu;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

TEST(OsDllWin, PlantedLibrariesAreNotLoaded) {
    wchar_t tmp[MAX_PATH], self[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program runs from its own folder; the current folder is another.
    const std::wstring root = std::wstring(tmp) + L"zv_dll_search_test";
    const std::wstring appDir = root + L"\\app", curDir = root + L"\\current";
    const std::wstring program = appDir + L"\\program.exe";
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW(appDir.c_str(), nullptr);
    CreateDirectoryW(curDir.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(self, program.c_str(), FALSE));
    // Wine takes its own built-in library for a system name unless told to
    // prefer a file found on the search path, as Windows always does: told
    // so for this program alone (the key means nothing to Windows).
    const wchar_t kOverrides[] = L"Software\\Wine\\AppDefaults\\program.exe\\DllOverrides";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kOverrides, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    for (const wchar_t* name : {L"version", L"dbghelp"})
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"native,builtin"),
                       sizeof(L"native,builtin"));
    RegCloseKey(key);
    std::wstring markers = ZV_MARKER_DIR[0] == '/' ? L"Z:" : L"";  // a Unix build folder
    for (const char* p = ZV_MARKER_DIR; *p; ++p) markers += *p == '/' ? L'\\' : wchar_t(*p);

    const struct {
        const char* name;
        bool besideProgram;  // planted in the program's folder, else in the current one
        bool systemLibrary;  // the system folder has one
    } cases[] = {
        {"version.dll", false, true},
        {"fmodex.dll", false, false},  // optional, usually absent
        {"dbghelp.dll", true, true},   // the crash handler's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring planted = (c.besideProgram ? appDir : curDir) + L"\\" + pWide(c.name);
        ASSERT_TRUE(CopyFileW((markers + L"\\" + pWide(c.name)).c_str(), planted.c_str(), FALSE));
        auto run = [&](const char* mode) { return pRunChild(program, curDir, mode, c.name); };
        const DWORD loader = run("loader"), guardedLoader = run("first-step loader");
        const DWORD search = run("search"), guardedSearch = run("first-step search");
        DeleteFileW(planted.c_str());
        // The loader by name never takes the planted file: a system library
        // comes from the system folder, another only from the program's.
        for (DWORD code : {loader, guardedLoader}) {
            EXPECT_EQ(code & kTookMarker, 0u) << code;
            EXPECT_EQ((code & kFoundNone) == 0, c.systemLibrary) << code;
        }
        if (c.besideProgram) {
            // The system's search takes the program's folder first (that is
            // why the loader names the system folder): the test would see it.
            if (!(search & kLoadedAtStart)) {
                EXPECT_NE(search & kTookMarker, 0u) << search;
            }
            continue;
        }
        // From the current folder: not after the first step. Without it, a
        // name the system folder lacks is found there.
        EXPECT_EQ(guardedSearch & kTookMarker, 0u) << guardedSearch;
        if (!c.systemLibrary) {
            EXPECT_NE(search & kTookMarker, 0u) << search;
        }
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, kOverrides);
    DeleteFileW(program.c_str());
    RemoveDirectoryW(appDir.c_str());
    RemoveDirectoryW(curDir.c_str());
    RemoveDirectoryW(root.c_str());
}

}  // namespace
