#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "platform/InFolder.h"
#include "platform/InInstall.h"
#include "platform/OsPath.h"
#include "platform/OsStr.h"
#include "platform/OsStr_win.h"

namespace {

constexpr uint64_t kNeedMb = 3600;
constexpr uint64_t kNeedMb9x = 2000;

// The first missing folder on the way to path (empty when all exist).
void pFirstMissing(const char16_t* path, char16_t* out, uint32_t n) {
    out[0] = 0;
    char16_t probe[MAX_PATH];
    StrCopyW(probe, path, MAX_PATH);
    for (;;) {
        DWORD attr = OsGetFileAttributes(probe);
        if (attr != INVALID_FILE_ATTRIBUTES) return;
        StrCopyW(out, probe, n);
        uint32_t len = StrLenW(probe);
        while (len > 0 && probe[len - 1] != u'\\' && probe[len - 1] != u'/') --len;
        while (len > 0 && (probe[len - 1] == u'\\' || probe[len - 1] == u'/')) --len;
        if (len == 0 || probe[len - 1] == u':') return;
        probe[len] = 0;
    }
}

}  // namespace

void InFolderGetDefault(uint32_t n, char16_t* path) {
    ASSERT(path && n);
    ASSERTMSG(InGetDisplayName() != nullptr, "the product folder name is not set");
    char16_t installed[MAX_PATH];
    if (InGetInstallPath(MAX_PATH, installed) && installed[0]) {
        PathGetDir(path, installed, n);
        return;
    }
    PathGetModuleDir(path, n);
}

uint32_t InFolderCheckQuiet(uint32_t n, char16_t* path, uint64_t minMegabytes, char* message,
                            uint32_t messageSize) {
    ASSERT(path && message && messageSize);
    message[0] = 0;
    char16_t full[MAX_PATH] = {};
    DWORD error = 0;
    char16_t created[MAX_PATH] = {};
    if (path[0] == 0) {
        error = ERROR_PATH_NOT_FOUND;
    } else if (!PathGetFullPath(full, path, MAX_PATH)) {
        error = GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
    } else {
        pFirstMissing(full, created, MAX_PATH);
        uint32_t r = PathCreateDirectory(full, PATH_DIR_ALL_LEVELS | PATH_DIR_WIN32_ERROR);
        if (r != 0 && r != ERROR_ALREADY_EXISTS) {
            error = r;
        } else {
            char16_t probe[MAX_PATH];
            PathCombine(probe, full, u"_temp$.dat", MAX_PATH);
            HANDLE h = OsCreateFile(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (h == INVALID_HANDLE_VALUE)
                error = GetLastError();
            else
                CloseHandle(h);
        }
    }
    if (error) {
        char16_t system[256];
        OsFormatMessage(error, 256, system);
        StrPrintfA(message, messageSize, "%s %S (%u)",
                   InGetText(error == ERROR_PATH_NOT_FOUND ? 4 : 5),
                   reinterpret_cast<const wchar_t*>(system), unsigned(error));
    } else {
        ULARGE_INTEGER freeBytes{};
        GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t*>(full), &freeBytes, nullptr, nullptr);
        uint64_t available = freeBytes.QuadPart / 1000000u;
        if (available < minMegabytes)
            StrPrintfA(message, messageSize, InGetText(13), unsigned(minMegabytes),
                       unsigned(available));
    }
    // The folders made for the test go again, with their parents while empty.
    if (created[0]) {
        char16_t remove[MAX_PATH];
        StrCopyW(remove, full, MAX_PATH);
        while (StrLenW(remove) >= StrLenW(created)) {
            if (!OsRemoveDirectory(remove)) break;
            uint32_t len = StrLenW(remove);
            while (len > 0 && remove[len - 1] != u'\\' && remove[len - 1] != u'/') --len;
            while (len > 0 && (remove[len - 1] == u'\\' || remove[len - 1] == u'/')) --len;
            remove[len] = 0;
        }
    }
    if (message[0]) return error ? uint32_t(error) : 0;
    StrCopyW(path, full, n);
    return 0;
}

uint32_t InFolderCheck(void* owner, uint32_t n, char16_t* path) {
    char message[1024];
    const uint64_t need = (GetVersion() & 0x80000000u) ? kNeedMb9x : kNeedMb;
    InFolderCheckQuiet(n, path, need, message, sizeof(message));
    if (!message[0]) return 1;
    char16_t text[1024], caption[260];
    OsStrAnsiToWide(text, message, 1024);
    InGetTextW(4, 260, caption);
    MessageBoxW(owner ? static_cast<HWND>(owner) : GetActiveWindow(),
                reinterpret_cast<const wchar_t*>(text), reinterpret_cast<const wchar_t*>(caption),
                MB_OK | MB_ICONERROR);
    return 0;
}
