// Fixture paths are compiled in relative to the test program's own build
// folder, where ctest starts it; a program started from elsewhere changes to
// that folder before its first test, so the paths hold however it was
// started. A copy of the program that a test starts as a child and that ends
// before main keeps the current folder it was given.

#include <windows.h>

#include <gtest/gtest.h>

namespace {

bool pEnterProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    DWORD cut = n;
    while (cut > 0 && path[cut - 1] != L'\\' && path[cut - 1] != L'/') --cut;
    if (cut == 0) return false;
    path[cut - 1] = 0;
    return SetCurrentDirectoryW(path) != FALSE;
}

struct EnterProgramFolder : testing::Environment {
    void SetUp() override { pEnterProgramFolder(); }
};

testing::Environment* const s_enter = testing::AddGlobalTestEnvironment(new EnterProgramFolder);

}  // namespace
