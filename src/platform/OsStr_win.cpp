#include "platform/OsStr_win.h"

#include <shlobj.h>

#include "Base/rtl/EdAssert.h"
#include "platform/OsStr.h"

namespace IOsStrWin {

inline LPCWSTR W(const char16_t* s) { return reinterpret_cast<LPCWSTR>(s); }

inline LPWSTR W(char16_t* s) { return reinterpret_cast<LPWSTR>(s); }

uint32_t pWideToAnsi(char* dst, uint32_t n, const char16_t* src, uint32_t codePage) {
    int len = lstrlenW(W(src));
    if (len == 0) return 0;
    int need = WideCharToMultiByte(codePage, 0, W(src), len, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return 0;
    if (static_cast<uint32_t>(need) <= n) {
        WideCharToMultiByte(codePage, 0, W(src), len, dst, need, nullptr, nullptr);
    } else if (n > 0) {
        // Fill what fits, as the system call does before it reports the overflow.
        char* tmp = new char[need];
        WideCharToMultiByte(codePage, 0, W(src), len, tmp, need, nullptr, nullptr);
        for (uint32_t i = 0; i < n; ++i) dst[i] = tmp[i];
        delete[] tmp;
    }
    return static_cast<uint32_t>(need);
}

uint32_t pAnsiToWide(char16_t* dst, uint32_t n, const char* src, uint32_t codePage) {
    int len = lstrlenA(src);
    if (len == 0) return 0;
    int need = MultiByteToWideChar(codePage, 0, src, len, nullptr, 0);
    if (need <= 0) return 0;
    if (static_cast<uint32_t>(need) <= n) {
        MultiByteToWideChar(codePage, 0, src, len, W(dst), need);
    } else if (n > 0) {
        // Fill what fits.
        wchar_t* tmp = new wchar_t[need];
        MultiByteToWideChar(codePage, 0, src, len, tmp, need);
        for (uint32_t i = 0; i < n; ++i) dst[i] = static_cast<char16_t>(tmp[i]);
        delete[] tmp;
    }
    return static_cast<uint32_t>(need);
}

const OsStrCodec kWin32 = {pWideToAnsi, pAnsiToWide};

// Installs the system converter and decides the ANSI mode before main runs.
struct CInit {
    CInit() {
        OsAnsiMode = (GetVersion() & 0x80000000u) != 0;
        OsStrSetCodec(&kWin32);
    }
};
CInit s_init;

}  // namespace IOsStrWin

using namespace IOsStrWin;

bool OsAnsiMode;

DWORD OsGetModuleFileName(HMODULE module, char16_t* buffer, DWORD n) {
    return GetModuleFileNameW(module, W(buffer), n);
}

DWORD OsGetFullPathName(const char16_t* path, DWORD n, char16_t* buffer) {
    return GetFullPathNameW(W(path), n, W(buffer), nullptr);
}

DWORD OsGetTempPath(DWORD n, char16_t* buffer) { return GetTempPathW(n, W(buffer)); }

DWORD OsGetPersonalFolder(DWORD n, char16_t* buffer) {
    if (n < MAX_PATH) EdAssertFailed("n >= 260", "OsAnsi", 120);
    if (!SHGetSpecialFolderPathW(nullptr, W(buffer), CSIDL_PERSONAL, TRUE)) {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<DWORD>(lstrlenW(W(buffer)));
}

DWORD OsGetCurrentDirectory(DWORD n, char16_t* buffer) {
    return GetCurrentDirectoryW(n, W(buffer));
}

BOOL OsSetCurrentDirectory(const char16_t* path) {
    if (path == nullptr) EdAssertFailed("path", "OsAnsi", 140);
    return SetCurrentDirectoryW(W(path));
}

HANDLE OsFindFirstFile(const char16_t* pattern, WIN32_FIND_DATAW* data) {
    return FindFirstFileW(W(pattern), data);
}

BOOL OsFindNextFile(HANDLE find, WIN32_FIND_DATAW* data) { return FindNextFileW(find, data); }

BOOL OsCreateDirectory(const char16_t* path, SECURITY_ATTRIBUTES* security) {
    return CreateDirectoryW(W(path), security);
}

BOOL OsRemoveDirectory(const char16_t* path) { return RemoveDirectoryW(W(path)); }

DWORD OsGetFileAttributes(const char16_t* path) { return GetFileAttributesW(W(path)); }

BOOL OsSetFileAttributes(const char16_t* path, DWORD attributes) {
    return SetFileAttributesW(W(path), attributes);
}

HANDLE OsCreateFile(const char16_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                    DWORD disposition, DWORD flags, HANDLE templateFile) {
    return CreateFileW(W(path), access, share, security, disposition, flags, templateFile);
}

BOOL OsDeleteFile(const char16_t* path) { return DeleteFileW(W(path)); }

BOOL OsMoveFile(const char16_t* from, const char16_t* to) { return MoveFileW(W(from), W(to)); }

int OsGetWindowText(HWND window, char16_t* buffer, int n) {
    if (n == 0) EdAssertFailed("n", "OsAnsi", 200);
    return GetWindowTextW(window, W(buffer), n);
}

BOOL OsSetWindowText(HWND window, const char16_t* text) { return SetWindowTextW(window, W(text)); }

void OsFormatMessage(DWORD error, uint32_t n, char16_t* dst) {
    if (n == 0) EdAssertFailed("n", "OsAnsi", 220);
    char* text = new char[n];
    DWORD len = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, text, n, nullptr);
    text[len < n ? len : n - 1] = 0;
    for (char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') *p = ' ';
    }
    OsStrAnsiToWide(dst, text, n);
    delete[] text;
}
