#include "platform/OsInstance.h"

#include <windows.h>

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"

namespace {

constexpr uint32_t kRounds = 240;
constexpr uint32_t kRoundMs = 250;

struct FindState {
    const char* title;
    bool found;
};

BOOL CALLBACK pFindWindow(HWND window, LPARAM param) {
    FindState* st = reinterpret_cast<FindState*>(param);
    char className[16];
    char title[256];
    if (GetClassNameA(window, className, sizeof(className)) == 0) return TRUE;
    if (strncmp(className, "Halvoric", 8) != 0) return TRUE;
    if (GetWindowTextA(window, title, sizeof(title)) == 0) title[0] = 0;
    if (strncmp(title, st->title, 255) != 0) return TRUE;
    HWND target = GetLastActivePopup(window);
    if (!target) target = window;
    if (IsWindowVisible(target)) {
        SetForegroundWindow(target);
        ShowWindow(target, SW_SHOW);
    }
    st->found = true;
    return FALSE;
}

}  // namespace

uint32_t OsSingleInstanceCheckRounds(const char* title, uint32_t* timedOut, uint32_t rounds,
                                     uint32_t roundMs) {
    ASSERT(title && timedOut);
    *timedOut = 0;
    char name[256];
    StrPrintfA(name, sizeof(name), "HV-Mutex-Window-%s", title);
    // Default security: only this user's processes may open the mutex.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) return 0;  // kept until exit
    if (!mutex) {
        LogPrintfA(kLogError, "CreateMutexA() failed with GetLastError() %x",
                   static_cast<unsigned>(GetLastError()));
        // The handle must allow waiting, or every round would fail at once.
        mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
        if (!mutex)
            LogPrintfA(kLogError, "OpenMutexA() failed with GetLastError() %x",
                       static_cast<unsigned>(GetLastError()));
    }
    if (mutex) {
        for (uint32_t i = 0; i < rounds; ++i) {
            FindState st{title, false};
            EnumWindows(pFindWindow, reinterpret_cast<LPARAM>(&st));
            if (st.found) {
                CloseHandle(mutex);
                return 1;
            }
            // An abandoned mutex (its owner ended without releasing it) is ours now.
            if (WaitForSingleObject(mutex, roundMs) == WAIT_ABANDONED) return 0;
        }
        CloseHandle(mutex);
    }
    *timedOut = 1;
    return 1;
}

uint32_t OsSingleInstanceCheck(const char* title, uint32_t* timedOut) {
    return OsSingleInstanceCheckRounds(title, timedOut, kRounds, kRoundMs);
}
