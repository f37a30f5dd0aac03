// The network diagnostic's worker and its network tests over the platform's
// lookups and sockets; console commands run through DiagExec.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Product.h"
#include "Base/rtl/Str.h"
#include "client/net/DiagExec.h"
#include "client/net/DiagReport.h"
#include "client/net/DiagTests.h"
#include "platform/CritSect.h"
#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"

namespace {

// How long a lookup or socket test may run before pWaitAbandon starts to abandon it; kStepMs is
// the pause between further attempts.
constexpr DWORD kWaitMs = 10000;
constexpr DWORD kStepMs = 1000;

// Shared by the worker, the callbacks and the thread that cancels. The flag stops the loops
// between items and steps, while the cancel event wakes waits and is handed to the console
// commands, so a cancel has to set both.
struct IRun {
    std::atomic<uint32_t> cancel{0};
    HANDLE cancelEvent = nullptr;
    HANDLE doneEvent = nullptr;
    HANDLE worker = nullptr;
};
IRun s_run;

struct IWorkerArg {
    uintptr_t window;
    char16_t path[260];
};

// Posting does not wait for the window's thread, which may itself be blocked in DiagRunWait for
// this worker; a sent message could leave the two waiting for each other.
void pPost(uintptr_t window, uint32_t msg, uint32_t wParam, uint32_t lParam) {
    if (window) PostMessageW(reinterpret_cast<HWND>(window), msg, wParam, lParam);
}

// Waits for the completion or the cancel event; true when the completion came first.
bool pWaitDone() {
    // With both events set the lower index is returned, so a completion wins over a cancel. A
    // timeout gives false just as a cancel does.
    HANDLE waits[2] = {s_run.doneEvent, s_run.cancelEvent};
    return WaitForMultipleObjects(2, waits, FALSE, kWaitMs) == WAIT_OBJECT_0;
}

// Abandons what is pending (again before each step) until the completion comes.
template <class Abandon>
void pWaitAbandon(Abandon abandon) {
    // Does not return before the completion, even after a cancel, because callbacks may still
    // write to the caller's report and records. With no answer and no cancel, the first abandon
    // comes after 10000 ms and the next ones at steps of 1000 ms.
    if (pWaitDone()) return;
    do abandon();
    while (WaitForSingleObject(s_run.doneEvent, kStepMs) != WAIT_OBJECT_0);
}

// ---- Host lookup -------------------------------------------------------------------

struct ILookup {
    CCritSect lock;
    Array<ExeAddr> addresses;
};
ILookup s_lookup;

// A count of 0 leaves the list empty, which pLookup reads as a failure. The event is set last, so
// the waiting thread finds the list filled.
void pLookupDone(uint32_t, const char16_t*, uint32_t count, const ExeAddr* addresses) {
    {
        CCritSectLock lock(s_lookup.lock);
        s_lookup.addresses.SetCount(0);
        for (uint32_t i = 0; i < count; ++i) s_lookup.addresses.Append(addresses[i]);
    }
    SetEvent(s_run.doneEvent);
}

// The host's addresses; none after appending the failure line.
Array<ExeAddr> pLookup(Array<char>& report, const char* host, uint32_t defaultPort) {
    char16_t wide[DIAG_HOST_CHARS];
    StrUtf8ToUtf16(wide, host, DIAG_HOST_CHARS);
    {
        CCritSectLock lock(s_lookup.lock);
        s_lookup.addresses.SetCount(0);
    }
    uint32_t request = 0;
    ExeAddrLookup(&request, pLookupDone, wide, defaultPort, 0);
    // The completion event holds its signal, so an answer that arrives before this wait is not
    // lost. An abandoned lookup still has to signal through pLookupDone before the result is read.
    pWaitAbandon([] { ExeAddrCancel(pLookupDone, 0); });
    Array<ExeAddr> found;
    {
        CCritSectLock lock(s_lookup.lock);
        found = s_lookup.addresses;
        s_lookup.addresses.Free();
    }
    if (found.Empty()) DiagAppend(report, "%s - address lookup failed\n", host);
    return found;
}

void pFormatAddress(const ExeAddr& address, uint32_t form, char* out, uint32_t capacity) {
    char16_t wide[32];
    ExeAddrFormat(&address, wide, 32, form);
    StrUtf16ToUtf8(out, wide, capacity);
}

// Connect records by number: the connect value is a 32-bit word.
template <class T>
struct IRecords {
    // Guards the list and the counter, not the records: Find returns a bare pointer after letting
    // go of the lock, so the caller must know that the record is still alive.
    CCritSect lock;
    Array<T*> items;
    // Numbers go up with each Add, so until the counter wraps, an event carrying the number of a
    // removed record finds nothing rather than a newer record.
    uint32_t next = 1;
    uint32_t Add(T* record) {
        CCritSectLock hold(lock);
        record->id = next++;
        items.Append(record);
        return record->id;
    }
    T* Find(uint32_t id) {
        CCritSectLock hold(lock);
        for (T* r : items)
            if (r->id == id) return r;
        return nullptr;
    }
    // Takes the record off the list without freeing it, which is left to the caller. Find compares
    // numbers one by one, so the order of the list does not matter.
    void Remove(T* record) {
        CCritSectLock hold(lock);
        for (uint32_t i = 0; i < items.Count(); ++i)
            if (items[i] == record) {
                items.RemoveUnordered(i);
                return;
            }
    }
};

// ---- External address --------------------------------------------------------------

struct IEcho {
    uint32_t id;
    Array<char>* report;
    // Gathers the answer across data events, as it is printed in one piece when the connection
    // closes.
    Array<uint8_t> response{ArrayStep{256}};
};
IRecords<IEcho> s_echo;

// Either FAILED or CLOSED ends the test. Both set the completion event even if no record is found,
// since DiagTestExternal would otherwise go on waiting.
uint32_t pEchoProc(ExeSocket* socket, uint32_t event, void* data, uintptr_t* userWord) {
    switch (event) {
        case EXE_SOCK_FAILED: {
            if (IEcho* e = s_echo.Find(static_cast<ExeSockConnectData*>(data)->connectValue))
                DiagAppend(*e->report, "Connect failed\n");
            SetEvent(s_run.doneEvent);
            break;
        }
        case EXE_SOCK_CONNECTED:
            *userWord = static_cast<ExeSockConnectData*>(data)->connectValue;
            break;
        // The record's number comes from the socket's user word, which the CONNECTED case filled
        // from the connect value.
        case EXE_SOCK_DATA: {
            ExeSockRecvData* d = static_cast<ExeSockRecvData*>(data);
            if (IEcho* e = s_echo.Find(static_cast<uint32_t>(*userWord)))
                for (uint32_t i = 0; i < d->held; ++i) e->response.Append(d->buffer[i]);
            d->consumed = d->held;
            break;
        }
        case EXE_SOCK_CLOSED:
            if (IEcho* e = s_echo.Find(static_cast<uint32_t>(*userWord)))
                DiagPrintResponse(*e->report, e->response.Data(), e->response.Count());
            ExeSocketDestroy(socket);
            SetEvent(s_run.doneEvent);
            break;
        default:
            break;
    }
    return 1;
}

// ---- Server connectivity -----------------------------------------------------------

struct IServerTest {
    Array<char>* report;
    CCritSect lock;
    // Counts the open connections plus one for DiagTestServer itself. The extra one keeps early
    // failures from bringing the count to 0 while connects are still being issued. With 2
    // addresses and 3 ports it can reach 7.
    std::atomic<int32_t> outstanding{1};
};

struct IServerConn {
    uint32_t id;
    IServerTest* test;
    ExeAddr address;
};
IRecords<IServerConn> s_conns;

void pServerRelease(IServerTest* test) {
    // fetch_sub returns the value before the subtraction, so the last holder sees 1 - 1 = 0 and
    // finishes the test.
    if (test->outstanding.fetch_sub(1) - 1 != 0) return;
    {
        // The lock is let go before the event is set: the test lives on the stack of
        // DiagTestServer, which may return as soon as it is signalled.
        CCritSectLock lock(test->lock);
        DiagAppend(*test->report, "\n");
    }
    SetEvent(s_run.doneEvent);
}

void pServerLine(IServerConn* c, const char* result) {
    char text[32];
    pFormatAddress(c->address, 1, text, sizeof(text));
    CCritSectLock lock(c->test->lock);
    DiagAppend(*c->test->report, "%20s - connect %s\n", text, result);
}

void pServerForget(IServerConn* c) {
    // Read first, because the record is freed before the release. The release comes last, as it
    // may end the test.
    IServerTest* test = c->test;
    s_conns.Remove(c);
    MemFree(c);
    pServerRelease(test);
}

// A failed connect writes its line and gives up its record at once; a successful one writes its
// line here but keeps the record until CLOSED. The outstanding count relies on a record being
// given up once.
uint32_t pServerProc(ExeSocket* socket, uint32_t event, void* data, uintptr_t* userWord) {
    switch (event) {
        case EXE_SOCK_FAILED:
            if (IServerConn* c =
                    s_conns.Find(static_cast<ExeSockConnectData*>(data)->connectValue)) {
                pServerLine(c, "failed");
                pServerForget(c);
            }
            return 1;
        case EXE_SOCK_CONNECTED: {
            const uint32_t id = static_cast<ExeSockConnectData*>(data)->connectValue;
            *userWord = id;
            if (IServerConn* c = s_conns.Find(id)) pServerLine(c, "succeeded");
            return 0;  // closed at once
        }
        case EXE_SOCK_CLOSED:
            if (IServerConn* c = s_conns.Find(static_cast<uint32_t>(*userWord))) pServerForget(c);
            ExeSocketDestroy(socket);
            return 1;
        default:
            return 1;
    }
}

void pWriteLog(const Array<char>& report, const char16_t* path) {
    HFile file = FileOpen(path, FILE_FLAG_WRITE | FILE_FLAG_REPLACE, nullptr);
    // Without a file the report is dropped, and the worker still posts its final message.
    if (!file) return;
    const Array<uint8_t> bytes = DiagReportToFile(report);
    FileWrite(file, bytes.Data(), bytes.Count());
    HandleClose(file);
}

// Runs on its own thread and owns the argument, which it frees at the end. A cancelled run is
// logged too, with the steps that ran so far.
void pWorker(void* context) {
    IWorkerArg* arg = static_cast<IWorkerArg*>(context);
    Array<char> report = DiagReportCreate();
    DiagAppend(report, "Halvoric diagnostic utility [%u]\n\n", ProductGetBuild());
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version));
    DiagAppend(report, "Windows version: %u.%u\nBuild %u\n%s\n\n",
               static_cast<unsigned>(version.dwMajorVersion),
               static_cast<unsigned>(version.dwMinorVersion),
               static_cast<unsigned>(version.dwBuildNumber), version.szCSDVersion);
    const uint32_t osClass =
        DiagGetOsClass(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
    for (uint32_t step = 0; step < DIAG_STEPS && s_run.cancel.load() == 0; ++step) {
        pPost(arg->window, DIAG_MSG_STATUS, step, 0);
        DiagAppendHeader(report, DiagGetLabel(step));
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 gives 0x200, or 512 ms, printed as 0.51.
        const DWORD start = GetTickCount();
        DiagRunStep(report, step, osClass);
        DiagAppend(report, "Completed in %3.2f seconds\n\n", (GetTickCount() - start) * 0.001);
        pPost(arg->window, DIAG_MSG_STATUS, step, 1);
    }
    // Read once, so the log's last line and the final message agree even if a cancel arrives while
    // the log is being written.
    const bool cancelled = s_run.cancel.load() != 0;
    DiagAppendHeader(report, "Result");
    DiagAppend(report, "Test %s\n<EOF>\n", cancelled ? "canceled" : "complete");
    pWriteLog(report, arg->path);
    if (cancelled)
        pPost(arg->window, DIAG_MSG_END, 0, 0);
    else
        pPost(arg->window, DIAG_MSG_BUTTON, 2, 0);
    MemFree(arg);
}

}  // namespace

uint32_t DiagSystemOsClass() {
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version));
    return DiagGetOsClass(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
}

void DiagRunOpen() {
    s_run.cancel = 0;
    // Manual reset: once set it stays set, so later waits in the same run end early too.
    s_run.cancelEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_AT(s_run.cancelEvent != nullptr, "cancel event", "DiagTests", 876);
    // Auto reset: the wait that sees a completion also clears it, so the next test starts with the
    // event unset.
    s_run.doneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_AT(s_run.doneEvent != nullptr, "completion event", "DiagTests", 883);
}

// Must come after the worker has ended, since the worker uses these handles. Clearing them lets a
// later DiagCancel or a second close skip them.
void DiagRunClose() {
    if (s_run.cancelEvent) CloseHandle(s_run.cancelEvent);
    if (s_run.doneEvent) CloseHandle(s_run.doneEvent);
    s_run.cancelEvent = s_run.doneEvent = nullptr;
}

void DiagRunStart(uintptr_t window, const char16_t* logPath) {
    DiagRunOpen();
    IWorkerArg* arg = static_cast<IWorkerArg*>(MemAlloc(sizeof(IWorkerArg), 0, "DiagTests", 885));
    arg->window = window;
    StrCopyW(arg->path, logPath, 260);
    // A started worker owns the argument. If no thread starts, it is freed here, no message
    // reaches the window, and DiagRunWait just closes the events.
    s_run.worker = reinterpret_cast<HANDLE>(DiagThreadStart(pWorker, arg, u"Diag"));
    if (!s_run.worker) MemFree(arg);
}

void DiagCancel() {
    // The flag goes first, so a thread woken by the event already sees it.
    s_run.cancel = 1;
    if (s_run.cancelEvent) SetEvent(s_run.cancelEvent);
}

void DiagRunWait() {
    if (s_run.worker) {
        WaitForSingleObject(s_run.worker, INFINITE);
        CloseHandle(s_run.worker);
        s_run.worker = nullptr;
    }
    DiagRunClose();
}

void DiagRunFinish() {
    DiagCancel();
    DiagRunWait();
}

void DiagRunStep(Array<char>& report, uint32_t step, uint32_t osClass) {
    const DiagStep row = DiagGetStep(step);
    // The items end with a null pointer. A row without items does nothing, even for
    // DIAG_OP_DIRECTX, which ignores the item's text.
    for (const char* const* item = row.items; *item && s_run.cancel.load() == 0; ++item) {
        switch (row.op) {
            case DIAG_OP_COMMAND: {
                char line[520];
                StrPrintfA(line, sizeof(line), "%s %s", row.command, *item);
                DiagExecCommand(line, report, s_run.cancelEvent);
                break;
            }
            case DIAG_OP_EXTERNAL:
                DiagTestExternal(report, *item);
                break;
            case DIAG_OP_SERVER:
                DiagTestServer(report, *item);
                break;
            case DIAG_OP_TRACE:
                DiagTestTrace(report, *item, osClass);
                break;
            case DIAG_OP_DIRECTX:
                DiagTestDirectX(report);
                break;
        }
    }
}

void DiagTestExternal(Array<char>& report, const char* host) {
    Array<ExeAddr> addresses = pLookup(report, host, 80);
    if (addresses.Empty()) return;
    char request[1024];
    const uint32_t size =
        StrPrintfA(request, sizeof(request), "GET /index.html HTTP/1.1\r\nHost: %s\r\n\r\n", host);
    IEcho* echo = new IEcho;
    echo->report = &report;
    const uint32_t id = s_echo.Add(echo);
    uint32_t socketId = 0;
    // Just the first address is tried. The request does not ask for a close, so under HTTP/1.1 the
    // server may keep the connection open; the answer is then printed once the wait runs out and
    // the socket is closed.
    ExeSocketConnect(&socketId, &addresses[0], pEchoProc, id, request, size, 65535, 65535);
    if (socketId == 0)  // no socket: no event will come
        DiagAppend(report, "Connect failed\n");
    else
        pWaitAbandon([] { ExeSocketClose(pEchoProc, nullptr); });
    // Either no socket was made or its final event has been seen, so the callback no longer needs
    // the record.
    s_echo.Remove(echo);
    delete echo;
}

void DiagTestServer(Array<char>& report, const char* host) {
    Array<ExeAddr> addresses = pLookup(report, host, 6112);
    if (addresses.Empty()) return;
    IServerTest test;
    test.report = &report;
    DiagAppend(report, "%s\n", host);
    for (uint32_t p = 0; p < DIAG_SERVER_PORTS; ++p) {
        for (const ExeAddr& a : addresses) {
            IServerConn* c =
                static_cast<IServerConn*>(MemAlloc(sizeof(IServerConn), 0, "DiagTests", 388));
            c->test = &test;
            c->address = a;
            ExeAddrSetPort(&c->address, DiagGetServerPort(p));
            const uint32_t id = s_conns.Add(c);
            test.outstanding.fetch_add(1);
            // A copy, because an event may free the record before ExeSocketConnect returns. The
            // record is touched again below just when no socket was made.
            const ExeAddr target = c->address;
            uint32_t socketId = 0;
            ExeSocketConnect(&socketId, &target, pServerProc, id, nullptr, 0, 65535, 65535);
            if (socketId == 0) {  // no socket: no event will come
                pServerLine(c, "failed");
                pServerForget(c);
            }
        }
    }
    // Gives back the test's own count. If the connections have already ended, this call is the one
    // that sets the event.
    pServerRelease(&test);
    pWaitAbandon([] { ExeSocketClose(pServerProc, nullptr); });
}

void DiagTestTrace(Array<char>& report, const char* host, uint32_t osClass) {
    Array<ExeAddr> addresses = pLookup(report, host, 80);
    if (addresses.Empty()) return;
    const char* command = DiagGetTraceCommand(osClass);
    // Both arrays get their full size before a command starts: the commands fill their outputs
    // while this loop goes on, so the elements must not move.
    Array<Array<char>> outputs(addresses.Count());
    Array<uintptr_t> threads(addresses.Count());
    for (uint32_t i = 0; i < addresses.Count(); ++i) {
        char dotted[32];
        pFormatAddress(addresses[i], 0, dotted, sizeof(dotted));
        char line[520];
        StrPrintfA(line, sizeof(line), "%s %s", command, dotted);
        threads[i] = DiagExecAsync(line, outputs[i], s_run.cancelEvent);
    }
    // The commands run side by side, but their outputs are added in address order. A thread must
    // have ended before its output is read or destroyed; a cancel reaches the commands through the
    // cancel event.
    for (uint32_t i = 0; i < addresses.Count(); ++i) {
        if (threads[i]) {
            HANDLE t = reinterpret_cast<HANDLE>(threads[i]);
            WaitForSingleObject(t, INFINITE);
            CloseHandle(t);
        }
        DiagAppendBytes(report, DiagReportText(outputs[i]), DiagReportLength(outputs[i]));
    }
}

void DiagTestDirectX(Array<char>& report) {
    wchar_t folder[260];
    wchar_t name[260];
    const DWORD n = GetTempPathW(260, folder);
    // GetTempPathW returns the needed size when the buffer is too small, hence the upper check.
    // GetTempFileNameW with 0 creates the file, which is why it is deleted at the end.
    if (n == 0 || n >= 260 || GetTempFileNameW(folder, L"ZVT", 0, name) == 0) return;
    char16_t name16[260] = {};
    for (uint32_t i = 0; i < 259 && name[i]; ++i) name16[i] = static_cast<char16_t>(name[i]);
    // A UTF-16 unit takes at most 3 bytes in UTF-8, so 259 units and the terminator fit.
    char name8[3 * 260];
    StrUtf16ToUtf8(name8, name16, sizeof(name8));
    // The file name is quoted: the temporary folder may hold spaces.
    char line[3 * 260 + 32];
    StrPrintfA(line, sizeof(line), "dxdiag /whql:off /t \"%s\"", name8);
    DiagExecCommand(line, report, s_run.cancelEvent);
    uint32_t error = 0;
    HFile file = FileOpen(name16, FILE_FLAG_READ, &error);
    if (file) {
        uint32_t size = 0;
        const void* data = FileLockData(file, &size);
        if (data) DiagAppendBytes(report, data, size);
        FileUnlockData(file, data);
        HandleClose(file);
    } else {
        DiagAppend(report, "Error %u: unable to read file %s\n", error, name8);
    }
    DeleteFileW(name);
}
