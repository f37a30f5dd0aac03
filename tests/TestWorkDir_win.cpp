// Fixture paths are compiled in relative to the test program's own build
// folder, where ctest starts it; a program started from elsewhere changes to
// that folder first, so the paths hold however it was started.

#include <windows.h>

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

const bool s_entered = pEnterProgramFolder();

}  // namespace
