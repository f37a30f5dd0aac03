#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "platform/OsCmd.h"
#include "platform/OsPatch.h"
#include "platform/OsPath.h"
#include "platform/OsShell.h"
#include "platform/OsStr.h"
#include "platform/OsStr_win.h"

namespace {

constexpr uint32_t kChunk = 65536;
constexpr uint32_t kMoveAside = 100;
constexpr uint32_t kPatchNames = 1000;
constexpr uint32_t kFinalWaitMs = 2000;

struct OsPatchState {
    HANDLE mutex = nullptr;
};

OsPatchState& pSt() {
    static OsPatchState state;
    return state;
}

const wchar_t* pW(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

void pNumbered(char16_t* out, const char16_t* path, uint32_t n) {
    char16_t ext[8];
    StrPrintfW(ext, 8, u".%03u", n);
    PathSetExtension(out, path, ext, MAX_PATH);
}

// Moves an existing file aside to the first free numbered name (.000 to .099).
void pMoveAside(const char16_t* path) {
    for (uint32_t n = 0; n < kMoveAside; ++n) {
        char16_t aside[MAX_PATH];
        pNumbered(aside, path, n);
        OsDeleteFile(aside);
        if (OsMoveFile(path, aside)) return;
    }
}

bool pHasExtension(const char16_t* path, const char16_t* ext) {
    return StrCmpIW(PathFindExtension(path), ext) == 0;
}

}  // namespace

void OsPatchLock() {
    OsPatchState& st = pSt();
    if (st.mutex) return;
    st.mutex = CreateMutexA(nullptr, TRUE, "HV-Mutex-OsPatch");
    ASSERTMSG(st.mutex, "OsPatch: unable to create the patch mutex");
    while (GetLastError() == ERROR_ALREADY_EXISTS) {
        DWORD r = WaitForSingleObject(st.mutex, INFINITE);
        if (r != WAIT_ABANDONED) break;
        // The previous step ended without giving the mutex back: make it anew
        // once no other process holds a handle to it.
        for (;;) {
            CloseHandle(st.mutex);
            st.mutex = CreateMutexA(nullptr, TRUE, "HV-Mutex-OsPatch");
            ASSERTMSG(st.mutex, "OsPatch: unable to create the patch mutex");
            if (GetLastError() != ERROR_ALREADY_EXISTS) return;
            Sleep(100);
        }
    }
}

void OsPatchUnlock() {
    OsPatchState& st = pSt();
    if (!st.mutex) return;
    ASSERTMSG(ReleaseMutex(st.mutex), "OsPatch: unable to release the patch mutex");
    CloseHandle(st.mutex);
    st.mutex = nullptr;
}

void* OsPatchOpen(const char16_t* path, bool forWrite, uint32_t waitMs) {
    ASSERT(path);
    // Default security: the file keeps the permissions of its folder.
    auto open = [&] {
        return forWrite ? OsCreateFile(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr)
                        : OsCreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE h = open();
    if (h != INVALID_HANDLE_VALUE) return h;
    pMoveAside(path);
    h = open();
    while (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION && waitMs) {
        uint32_t step = waitMs < 50 ? waitMs : 50;
        Sleep(step);
        waitMs -= step;
        h = open();
    }
    return h;
}

bool OsPatchWriteFile(const char16_t* path, const void* data, uint32_t size, uint32_t waitMs) {
    ASSERT(path && (data || !size));
    DWORD attributes = OsGetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        OsSetFileAttributes(path, attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    HANDLE h = static_cast<HANDLE>(OsPatchOpen(path, true, waitMs));
    if (h == INVALID_HANDLE_VALUE) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < size) {
        DWORD want = size - done < kChunk ? size - done : kChunk;
        DWORD wrote = 0;
        if (!WriteFile(h, p + done, want, &wrote, nullptr) || wrote != want) {
            LogPrintfA(kLogError, "OsPatch: write failed [%u]", unsigned(GetLastError()));
            done += wrote;
            break;
        }
        done += wrote;
    }
    SetEndOfFile(h);
    if (!CloseHandle(h))
        LogPrintfA(kLogError, "OsPatch: close failed [%u]", unsigned(GetLastError()));
    // Another user of the machine may have to update it in turn.
    OsFileGrantAll(path);
    return done == size;
}

bool OsPatchReadFile(const char16_t* path, Array<uint8_t>* out) {
    ASSERT(path && out);
    HANDLE h = static_cast<HANDLE>(OsPatchOpen(path, false, 0));
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(h, nullptr);
    bool ok = size != INVALID_FILE_SIZE;
    if (ok) {
        out->Clear();
        out->GrowCount(size);
        DWORD read = 0;
        ok = size == 0 || (ReadFile(h, out->Data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(h);
    if (!ok) out->Clear();
    return ok;
}

bool OsPatchExecute(const char16_t* program, uint32_t image) {
    ASSERT(program);
    // The kept command line: once the options are parsed it holds no password.
    const char16_t* args = OsPatchCommandArgs(OsCmdGetLine());
    char16_t line[520];
    StrPrintfW(line, 520, u"\"%s\"%s%s", program, args, image ? u" -image" : u"");
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(pW(program), reinterpret_cast<wchar_t*>(line), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return true;
    }
    char ansi[520];
    OsStrWideToAnsi(ansi, line, sizeof(ansi));
    LogPrintfA(kLogError, "CreateProcess(%s) failed [%u]", ansi, unsigned(GetLastError()));
    UINT r = WinExec(ansi, SW_SHOW);
    if (r > 31) return true;
    LogPrintfA(kLogError, "WinExec(%s) failed [%u, %u]", ansi, r, unsigned(GetLastError()));
    return false;
}

uint32_t OsPatchRun(const void* data, uint32_t size, const char16_t* target, uint32_t image) {
    OsPatchLock();
    char16_t exe[MAX_PATH];
    if (target && PathIsFile(target))
        StrCopyW(exe, target, MAX_PATH);
    else
        GetExeName(exe, MAX_PATH);
    char16_t run[MAX_PATH];
    StrCopyW(run, exe, MAX_PATH);
    if (size != 0) {
        PathSetExtension(run, exe, u".tmp", MAX_PATH);
        uint32_t n = 0;
        while (!OsPatchWriteFile(run, data, size, 0)) {
            char msg[MAX_PATH + 64];
            StrPrintfA(msg, sizeof(msg), "Unable to write patch file '%S'",
                       reinterpret_cast<const wchar_t*>(run));
            ASSERTMSG(PathIsFile(run) && n < kPatchNames, msg);
            pNumbered(run, exe, n++);
        }
    }
    if (!OsPatchExecute(run, image)) {
        char msg[MAX_PATH + 64];
        StrPrintfA(msg, sizeof(msg), "Unable to execute patch file '%S'",
                   reinterpret_cast<const wchar_t*>(run));
        ASSERTMSG(false, msg);
    }
    return 1;
}

bool OsPatchFinishFor(const char16_t* exe, OsPatchVerifyProc verify) {
    ASSERT(exe);
    OsPatchLock();
    if (!pHasExtension(exe, u".exe")) {
        // This is the patch copy: write it over the real program and start
        // that. The bytes written are the bytes checked.
        Array<uint8_t> self;
        char16_t real[MAX_PATH];
        PathSetExtension(real, exe, u".exe", MAX_PATH);
        bool read = OsPatchReadFile(exe, &self);
        if (read && (verify == nullptr || verify(self.Data(), self.Count()) != 0)) {
            LogPrintfA(kLogError, "OsPatch: the patch copy fails its check and is not installed");
            read = false;
        }
        if (read && OsPatchWriteFile(real, self.Data(), self.Count(), kFinalWaitMs) &&
            OsPatchExecute(real, 0))
            return false;
        OsPatchUnlock();
        return true;
    }
    char16_t leftover[MAX_PATH];
    PathSetExtension(leftover, exe, u".tmp", MAX_PATH);
    OsPatchWriteFile(leftover, nullptr, 0, 0);
    for (uint32_t n = 0; n < kMoveAside; ++n) {
        pNumbered(leftover, exe, n);
        if (!OsDeleteFile(leftover)) break;
    }
    OsPatchUnlock();
    return true;
}

bool OsPatchFinish(OsPatchVerifyProc verify) {
    char16_t exe[MAX_PATH];
    GetExeName(exe, MAX_PATH);
    return OsPatchFinishFor(exe, verify);
}
