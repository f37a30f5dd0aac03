#pragma once
// Win32 calls that take or return text, with 16-bit strings. Used only by the
// Windows bindings. On Windows NT and later each calls the wide function.

#include <windows.h>

#include <cstdint>

// Set at static initialisation when the system is Windows 95, 98 or Me.
extern bool OsAnsiMode;

DWORD OsGetModuleFileName(HMODULE module, char16_t* buffer, DWORD n);
DWORD OsGetFullPathName(const char16_t* path, DWORD n, char16_t* buffer);
DWORD OsGetTempPath(DWORD n, char16_t* buffer);
// The documents folder (created when missing); n >= 260. Its length, or 0
// with an empty buffer when the shell call fails.
DWORD OsGetPersonalFolder(DWORD n, char16_t* buffer);
DWORD OsGetCurrentDirectory(DWORD n, char16_t* buffer);
BOOL OsSetCurrentDirectory(const char16_t* path);
HANDLE OsFindFirstFile(const char16_t* pattern, WIN32_FIND_DATAW* data);
BOOL OsFindNextFile(HANDLE find, WIN32_FIND_DATAW* data);
BOOL OsCreateDirectory(const char16_t* path, SECURITY_ATTRIBUTES* security);
BOOL OsRemoveDirectory(const char16_t* path);
DWORD OsGetFileAttributes(const char16_t* path);
BOOL OsSetFileAttributes(const char16_t* path, DWORD attributes);
HANDLE OsCreateFile(const char16_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                    DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL OsDeleteFile(const char16_t* path);
BOOL OsMoveFile(const char16_t* from, const char16_t* to);
int OsGetWindowText(HWND window, char16_t* buffer, int n);
BOOL OsSetWindowText(HWND window, const char16_t* text);
// The system's message for a Win32 error, line ends turned into blanks.
void OsFormatMessage(DWORD error, uint32_t n, char16_t* dst);
