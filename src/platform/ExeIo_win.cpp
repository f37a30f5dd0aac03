// Static set-up of the platform in the Windows build: Winsock 1.1, the
// platform function table, the exit routine, the heap's thread exit, and the
// checked file open.

#include <winsock2.h>
#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "platform/ExeAddr.h"
#include "platform/ExeIo.h"
#include "platform/ExeThread.h"
#include "platform/ExeTimer.h"
#include "platform/OsPath.h"
#include "platform/W9xWin.h"

namespace {

void pExitRoutine() {
    const uint32_t timeout = 0xFFFFFFFFu;
    ExeApiGet().stopThreads(timeout);
    ExeTimerStop(timeout);
    ExeAddrStopThread(timeout);
    ExeWatchdogStop(timeout);
    WSACleanup();
}

bool s_installed;

}  // namespace

void ExeIoPlatformInit() {
    if (s_installed) return;
    s_installed = true;
    {
        WSADATA data;
        int error = WSAStartup(0x0101, &data);
        if (error != 0) ExeFatal("WSAStartup %#x", static_cast<uint32_t>(error));
        if (data.wVersion != 0x0101) ExeFatal("WSA version %#x", data.wVersion);
        ExeApi api{};
        W9xFillThreadSlots(&api);
        W9xFillFileSlots(&api);
        W9xFillSocketSlots(&api);
        api.notImplemented = ExeApiNotImplemented;
        api.nop14 = ExeApiNopOne;
        api.socketSetNotifyProc = [] {
            ASSERTMSG(false, "SocketSetNotifyProc is not implemented");
        };
        api.nop25 = ExeApiNop;
        api.nop27 = ExeApiNopZero;
        api.nop28 = ExeApiNop;
        api.nop29 = ExeApiNopArg;
        ExeApiInstall(api);
        ExeIoSetExitRoutine(pExitRoutine);
        // A thread that runs out of memory while another reports it ends itself.
        MemSetThreadExitProc([](uint32_t code) { ExitThread(code); });
    }
}

namespace {

struct IStaticInit {
    IStaticInit() { ExeIoPlatformInit(); }
};
IStaticInit s_init;

}  // namespace

ExeIoFile* ExeFileOpen(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                       uintptr_t userData, uint64_t* size, uint64_t* lastWrite) {
    ASSERTMSG(path != nullptr, "path != nullptr");
    ASSERTMSG(proc != nullptr, "proc != nullptr");
    ASSERTMSG(status != nullptr, "status != nullptr");
    char16_t full[260];
    ASSERTMSG(PathGetFullPath(full, path, 260), "A file path must be full");
    ASSERTMSG(StrCmpIW(full, path) == 0, "A file path must be full and normalised");
    ExeIoStartThreads();
    return ExeApiGet().fileOpen(path, proc, status, flags, userData, size, lastWrite);
}
