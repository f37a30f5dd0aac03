// Libraries by name through LoadLibrary and GetProcAddress, from trusted
// folders only: a bare name loads from the system folder when the library is
// there, else from the program's folder; never from the current folder or
// the PATH, where a file planted beside a download would be found first.

#include <windows.h>

#include "Base/rtl/Log.h"
#include "platform/OsDll.h"
#include "platform/OsStr.h"

namespace {

// The search flags of SetDefaultDllDirectories (Windows 8, and Windows 7
// with its update), named here for headers that lack them.
constexpr DWORD kSearchApplicationDir = 0x00000200;
constexpr DWORD kSearchSystem32 = 0x00000800;

using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD flags);
using SetDllDirectoryWProc = BOOL(WINAPI*)(const wchar_t* path);

template <class T>
T pKernelProc(const char* name) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

bool pHasFolder(const char* name) {
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') return true;
    return false;
}

// folder + "\\" + name into path when that names an existing file.
bool pInFolder(wchar_t* path, uint32_t folderLength, const char* name) {
    if (folderLength == 0 || folderLength + 2 >= MAX_PATH) return false;
    path[folderLength] = L'\\';
    auto* rest = reinterpret_cast<char16_t*>(path + folderLength + 1);
    OsStrAnsiToWide(rest, name, MAX_PATH - folderLength - 1);
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HMODULE pLoadTrusted(const char* name) {
    if (pHasFolder(name)) return LoadLibraryA(name);
    wchar_t path[MAX_PATH];
    if (pInFolder(path, GetSystemDirectoryW(path, MAX_PATH), name)) return LoadLibraryW(path);
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/') --n;
    if (n > 0 && pInFolder(path, n - 1, name)) return LoadLibraryW(path);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

}  // namespace

void OsDllRestrictSearch() {
    if (auto setDefault = pKernelProc<SetDefaultDllDirectoriesProc>("SetDefaultDllDirectories"))
        setDefault(kSearchSystem32 | kSearchApplicationDir);
    if (auto setDirectory = pKernelProc<SetDllDirectoryWProc>("SetDllDirectoryW"))
        setDirectory(L"");
}

HOsDll OsDllLoad(const char* name) {
    HMODULE lib = pLoadTrusted(name);
    if (lib == nullptr)
        LogPrintfA(kLogError, "OsDll: %s not loaded [%u]", name,
                   static_cast<unsigned>(GetLastError()));
    return reinterpret_cast<HOsDll>(lib);
}

HOsDll OsDllLoadFromProgramDir(const char* name) {
    HMODULE lib = nullptr;
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/') --n;
    if (!pHasFolder(name) && n > 0 && n < MAX_PATH && pInFolder(path, n - 1, name))
        lib = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    else
        SetLastError(ERROR_MOD_NOT_FOUND);
    if (lib == nullptr)
        LogPrintfA(kLogError, "OsDll: %s not loaded [%u]", name,
                   static_cast<unsigned>(GetLastError()));
    return reinterpret_cast<HOsDll>(lib);
}

HOsDll OsDllLoadPath(const char16_t* path, uint32_t* error) {
    HMODULE lib = LoadLibraryW(reinterpret_cast<const wchar_t*>(path));
    *error = lib == nullptr ? static_cast<uint32_t>(GetLastError()) : 0;
    return reinterpret_cast<HOsDll>(lib);
}

void* OsDllSymbol(HOsDll lib, const char* name) {
    if (lib == nullptr) return nullptr;
    void* proc = reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(lib), name));
    if (proc == nullptr) LogPrintfA(kLogError, "OsDll: entry %s missing", name);
    return proc;
}

void* OsDllSymbolOrdinal(HOsDll lib, uint32_t ordinal) {
    if (lib == nullptr || ordinal == 0 || ordinal > 0xFFFF) return nullptr;
    void* proc = reinterpret_cast<void*>(
        GetProcAddress(reinterpret_cast<HMODULE>(lib), MAKEINTRESOURCEA(ordinal)));
    if (proc == nullptr) LogPrintfA(kLogError, "OsDll: entry #%u missing", ordinal);
    return proc;
}

void OsDllFree(HOsDll lib) {
    if (lib != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(lib));
}
