// The portal library's temporary copy through the Win32 file calls.

#include <windows.h>

#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcPortalCopy.h"
#include "platform/OsPath.h"
#include "platform/OsStr_win.h"

namespace {

// The temporary folder without its closing separator.
void pTempFolder(char16_t* folder, uint32_t chars) {
    GetTempDir(folder, chars);
    uint32_t n = StrLenW(folder);
    while (n > 0 && (folder[n - 1] == u'\\' || folder[n - 1] == u'/')) folder[--n] = 0;
}

}  // namespace

void GcPortalDeleteCopies(const char16_t* prefix) {
    char16_t folder[PATH_MAX_CHARS];
    char16_t pattern[PATH_MAX_CHARS];
    pTempFolder(folder, PATH_MAX_CHARS);
    StrPrintfW(pattern, PATH_MAX_CHARS, u"%s\\%s*.dll", folder, prefix);
    Array<PathFindRecord> found;
    PathFindFiles(&found, pattern, PATH_FIND_FILES | PATH_FIND_HIDDEN | PATH_FIND_SYSTEM);
    for (uint32_t i = 0; i < found.Count(); ++i) PathDeleteFile(found[i].path);
}

bool GcPortalWriteCopy(const char16_t* prefix, const uint8_t* bytes, uint32_t size, char16_t* path,
                       uint32_t chars) {
    path[0] = 0;
    char16_t folder[PATH_MAX_CHARS];
    wchar_t reserved[MAX_PATH];
    pTempFolder(folder, PATH_MAX_CHARS);
    // The system's naming reserves a unique "<prefix>XXXX.tmp"; the copy takes
    // that name with ".dll", which the pattern of stale copies finds.
    if (GetTempFileNameW(reinterpret_cast<const wchar_t*>(folder),
                         reinterpret_cast<const wchar_t*>(prefix), 0, reserved) == 0) {
        LogPrintfA(kLogError, "Portal copy: no temporary name [%u]", unsigned(GetLastError()));
        return false;
    }
    const char16_t* name = reinterpret_cast<const char16_t*>(reserved);
    const uint32_t n = StrLenW(name);
    if (n < 4 || n >= chars) {
        DeleteFileW(reserved);
        return false;
    }
    StrCopyW(path, name, chars);
    StrCopyW(path + n - 4, u".dll", chars - (n - 4));
    DeleteFileW(reserved);

    HANDLE file = OsCreateFile(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LogPrintfW(kLogError, u"Portal copy: %s not created [%u]", path, unsigned(GetLastError()));
        path[0] = 0;
        return false;
    }
    uint32_t done = 0;
    while (done < size) {
        DWORD wrote = 0;
        if (!WriteFile(file, bytes + done, size - done, &wrote, nullptr) || wrote == 0) break;
        done += wrote;
    }
    // A file that was there already keeps no bytes past the copy.
    const bool whole = done == size && SetEndOfFile(file);
    CloseHandle(file);
    if (!whole) {
        LogPrintfW(kLogError, u"Portal copy: %s written %u of %u bytes", path, done, size);
        GcPortalDeleteCopy(path);
        path[0] = 0;
        return false;
    }
    return true;
}

void GcPortalDeleteCopy(const char16_t* path) {
    if (path && path[0]) PathDeleteFile(path);
}

uint32_t GcPortalOsMajor() { return GcOsVersionWord() & 0xFF; }
