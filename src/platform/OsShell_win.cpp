// File permissions through a security descriptor in text form, and the
// media-centre shell through the shell's "open" verb.

#include "platform/OsShell.h"

#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include "Base/rtl/Log.h"

namespace {

// SYSTEM and the administrators: full control; signed-in users: read, write,
// run and delete (FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE
// | DELETE = 0x1301BF), not the right to change the permissions or the owner.
// A descriptor without any access list would let anyone do both.
constexpr wchar_t kSharedFileDacl[] = L"D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1301bf;;;AU)";

bool pIsWin9x() { return (GetVersion() & 0x80000000u) != 0; }

}  // namespace

bool OsFileGrantAll(const char16_t* path) {
    if (pIsWin9x()) return true;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kSharedFileDacl, SDDL_REVISION_1, &sd,
                                                              nullptr))
        return false;
    const BOOL ok =
        SetFileSecurityW(reinterpret_cast<const wchar_t*>(path), DACL_SECURITY_INFORMATION, sd);
    if (!ok)
        LogPrintfA(kLogError, "OsFileGrantAll: cannot set the permissions of '%S' [%u]",
                   reinterpret_cast<const wchar_t*>(path), unsigned(GetLastError()));
    LocalFree(sd);
    return ok != FALSE;
}

void OsRunMediaCenter() {
    if (GetSystemMetrics(SM_MEDIACENTER) == 0) return;
    wchar_t shell[MAX_PATH];
    const DWORD n = ExpandEnvironmentStringsW(L"%SystemRoot%\\ehome\\ehshell.exe", shell, MAX_PATH);
    if (n == 0 || n > MAX_PATH) return;
    if (GetFileAttributesW(shell) == INVALID_FILE_ATTRIBUTES) return;
    ShellExecuteW(nullptr, L"open", shell, nullptr, nullptr, SW_SHOWNORMAL);
}
