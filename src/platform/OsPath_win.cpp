#include "platform/OsPath.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "platform/OsStr_win.h"

namespace IOsPath {

void pCheckBuffer(const char16_t* buffer, uint32_t size) {
    if (buffer == nullptr) EdAssertFailed("buffer", "OsPath", 30);
    if (size == 0) EdAssertFailed("size", "OsPath", 31);
}

bool pIsDirectory(const char16_t* path) {
    DWORD attr = OsGetFileAttributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool pIsSep(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace IOsPath

using namespace IOsPath;

void GetModuleName(void* module, char16_t* buffer, uint32_t size) {
    pCheckBuffer(buffer, size);
    DWORD len = OsGetModuleFileName(static_cast<HMODULE>(module), buffer, size);
    if (len == 0 || len >= size) {
        LogPrintfA(kLogError, "GetModuleName() failed %#x", static_cast<unsigned>(GetLastError()));
        buffer[0] = 0;
    }
}

void GetExeName(char16_t* buffer, uint32_t size) { GetModuleName(nullptr, buffer, size); }

void GetDir(char16_t* buffer, uint32_t size) {
    pCheckBuffer(buffer, size);
    DWORD len = OsGetCurrentDirectory(size, buffer);
    if (len == 0 || len >= size) {
        LogPrintfA(kLogError, "GetDir() failed %#x", static_cast<unsigned>(GetLastError()));
        buffer[0] = 0;
    }
}

bool OsSetCurrentDir(const char16_t* path) {
    if (path == nullptr) EdAssertFailed("path", "OsPath", 60);
    return OsSetCurrentDirectory(path) != FALSE;
}

void PathGetModuleDir(char16_t* buffer, uint32_t n) {
    if (buffer == nullptr) EdAssertFailed("buffer", "Path", 25);
    if (n == 0) EdAssertFailed("n", "Path", 26);
    GetExeName(buffer, n);
    PathGetDir(buffer, buffer, n);
}

void SetDirToModule() {
    char16_t dir[PATH_MAX_CHARS];
    PathGetModuleDir(dir, PATH_MAX_CHARS);
    OsSetCurrentDir(dir);
}

void GetTempDir(char16_t* buffer, uint32_t size) {
    pCheckBuffer(buffer, size);
    DWORD len = OsGetTempPath(size, buffer);
    if (len == 0 || len >= size) StrCopyW(buffer, u"C:\\temp\\", size);
}

void GetPersonalDir(char16_t* buffer, uint32_t size) {
    pCheckBuffer(buffer, size);
    if (OsGetPersonalFolder(size, buffer) == 0) {
        LogPrintfA(kLogError, "GetPersonalDir() failed %#x", static_cast<unsigned>(GetLastError()));
        buffer[0] = 0;
    }
}

bool PathGetFullPath(char16_t* out, const char16_t* path, uint32_t size) {
    pCheckBuffer(out, size);
    char16_t copy[PATH_MAX_CHARS];
    StrCopyW(copy, path, PATH_MAX_CHARS);
    DWORD len = OsGetFullPathName(copy, size, out);
    if (len == 0 || len >= size || out[0] == 0) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool PathGetFullPathFrom(char16_t* out, const char16_t* path, uint32_t size,
                         const char16_t* baseDir) {
    pCheckBuffer(out, size);
    char16_t saved[PATH_MAX_CHARS];
    GetDir(saved, PATH_MAX_CHARS);
    bool ok = false;
    if (OsSetCurrentDir(baseDir))
        ok = PathGetFullPath(out, path, size);
    else
        out[0] = 0;
    if (saved[0]) OsSetCurrentDir(saved);
    return ok;
}

uint32_t PathCreateDirectory(const char16_t* path, uint32_t flags) {
    char16_t full[PATH_MAX_CHARS];
    if (!PathGetFullPath(full, path, PATH_MAX_CHARS))
        return (flags & PATH_DIR_WIN32_ERROR) ? static_cast<uint32_t>(GetLastError())
                                              : static_cast<uint32_t>(PATH_CREATE_FAILED);
    if (flags & PATH_DIR_OF_FILE) PathGetDir(full, full, PATH_MAX_CHARS);
    BOOL ok = FALSE;
    if (flags & PATH_DIR_ALL_LEVELS) {
        // One call for each prefix that ends at a separator after the first
        // component, then one for the whole path.
        char16_t prefix[PATH_MAX_CHARS];
        const char16_t* p = PathNextComponent(PathNextComponent(full));
        for (; *p; p = PathNextComponent(p)) {
            uint32_t len = static_cast<uint32_t>(p - full);
            StrCopyW(prefix, full, len + 1);
            OsCreateDirectory(prefix, nullptr);
        }
    }
    ok = OsCreateDirectory(full, nullptr);
    uint32_t error = ok ? 0 : GetLastError();
    return OsPathCreateResult(error, !ok && pIsDirectory(full), flags);
}

uint32_t PathRemoveDirectory(const char16_t* path, uint32_t flags) {
    char16_t full[PATH_MAX_CHARS];
    if (!PathGetFullPath(full, path, PATH_MAX_CHARS)) return 0;
    if (flags & PATH_DIR_OF_FILE) PathGetDir(full, full, PATH_MAX_CHARS);
    for (;;) {
        DWORD attr = OsGetFileAttributes(full);
        if (attr == INVALID_FILE_ATTRIBUTES) return 1;  // a missing parent ends the walk
        if (!(attr & FILE_ATTRIBUTE_DIRECTORY) || (attr & FILE_ATTRIBUTE_REPARSE_POINT)) return 1;
        if (!OsRemoveDirectory(full)) return 0;
        if (!(flags & PATH_DIR_ALL_LEVELS)) return 1;
        // Cut the name part together with the separators before it.
        uint32_t len = StrLenW(full);
        uint32_t end = len;
        while (end > 0 && pIsSep(full[end - 1])) --end;
        while (end > 0 && !pIsSep(full[end - 1]) && full[end - 1] != u':') --end;
        while (end > 0 && pIsSep(full[end - 1])) --end;
        if (end == 0 || end == len || full[end - 1] == u':') return 1;
        full[end] = 0;
    }
}

bool PathIsFile(const char16_t* path) {
    DWORD attr = OsGetFileAttributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathDeleteFile(const char16_t* path) { return OsDeleteFile(path) != FALSE; }

void PathFindFiles(Array<PathFindRecord>* records, const char16_t* pattern, uint32_t flags) {
    if (records->Step() < 64) records->SetStep(64);
    char16_t dir[PATH_MAX_CHARS];
    PathGetDir(dir, pattern, PATH_MAX_CHARS);
    const char16_t* name = PathFindFileName(pattern);

    auto wanted = [flags](const WIN32_FIND_DATAW& d, bool asDir) {
        bool isDir = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isDir) {
            const wchar_t* n = d.cFileName;
            if ((n[0] == L'.' && n[1] == 0) || (n[0] == L'.' && n[1] == L'.' && n[2] == 0))
                return false;
        }
        if (isDir != asDir) return false;
        if ((d.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && !(flags & PATH_FIND_HIDDEN))
            return false;
        if ((d.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) && !(flags & PATH_FIND_SYSTEM))
            return false;
        return true;
    };
    auto foundName = [](const WIN32_FIND_DATAW& d) {
        return reinterpret_cast<const char16_t*>(d.cFileName);
    };

    WIN32_FIND_DATAW data;
    HANDLE find = OsFindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            LogPrintfW(kLogError, u"PathFindFiles(%s) failed %#x", pattern,
                       static_cast<unsigned>(error));
        SetLastError(error);
    } else {
        do {
            bool isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (!wanted(data, isDir) || !(flags & (isDir ? PATH_FIND_DIRS : PATH_FIND_FILES)))
                continue;
            PathFindRecord rec{};
            uint32_t kind = isDir ? PATH_KIND_DIR : PATH_KIND_FILE;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) kind |= PATH_KIND_HIDDEN;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) kind |= PATH_KIND_SYSTEM;
            rec.kind = kind;
            rec.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            rec.lastWrite = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                            data.ftLastWriteTime.dwLowDateTime;
            PathCombine(rec.path, dir, foundName(data), PATH_MAX_CHARS);
            records->Append(rec);
        } while (OsFindNextFile(find, &data));
        DWORD error = GetLastError();
        FindClose(find);
        SetLastError(error);
    }

    if ((flags & PATH_FIND_RECURSE) || StrStrW(pattern, u"**") != nullptr) {
        char16_t all[PATH_MAX_CHARS];
        PathCombine(all, dir, u"*", PATH_MAX_CHARS);
        HANDLE sub = OsFindFirstFile(all, &data);
        if (sub == INVALID_HANDLE_VALUE) return;
        do {
            if (!wanted(data, true)) continue;
            char16_t subdir[PATH_MAX_CHARS], subPattern[PATH_MAX_CHARS];
            PathCombine(subdir, dir, foundName(data), PATH_MAX_CHARS);
            PathCombine(subPattern, subdir, name, PATH_MAX_CHARS);
            PathFindFiles(records, subPattern, flags);
        } while (OsFindNextFile(sub, &data));
        FindClose(sub);
    }
}
