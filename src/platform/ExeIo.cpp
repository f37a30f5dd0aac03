// The platform function table, its checking wrappers, the Win32 error map,
// the platform counters and the platform thread-local word.

#include "platform/ExeIo.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "platform/CritSect.h"

#include <cstdlib>

namespace {

ExeApi s_api{};

// Calls through the table; the first use also makes sure the platform
// binding filled it (its object file is then linked in).
const ExeApi& pApi() {
    if (s_api.startThreads == nullptr) ExeIoPlatformInit();
    return s_api;
}
CInterlocked s_counters[EXE_COUNTERS];
thread_local uint32_t t_platformWord;

}  // namespace

void ExeApiInstall(const ExeApi& api) {
    ASSERTMSG(s_api.startThreads == nullptr, "The platform table is installed twice");
    s_api = api;
}

const ExeApi& ExeApiGet() { return pApi(); }

void ExeApiNotImplemented() { ASSERTMSG(false, "Not implemented"); }
uint32_t ExeApiNopOne() { return 1; }
void ExeApiNop() {}
uint32_t ExeApiNopZero() { return 0; }
void ExeApiNopArg(uintptr_t) {}

void ExeExit() { pApi().exit(); }
void ExeMainWait() { pApi().mainWait(); }
void ExeSleep(uint32_t ms) { pApi().sleep(ms); }

void ExeFileClose(ExeIoFile* file, uint32_t truncLow, uint32_t truncHigh) {
    ASSERTMSG(file != nullptr, "file != nullptr");
    pApi().fileClose(file, truncLow, truncHigh);
}

uint32_t ExeFileRead(ExeIoFile* file, void* buffer, uint32_t offsetLow, uint32_t offsetHigh,
                     uint32_t size, uint32_t flags, uint32_t user) {
    ASSERTMSG(file != nullptr, "file != nullptr");
    ASSERTMSG(buffer != nullptr, "buffer != nullptr");
    ASSERTMSG(size != 0, "size != 0");
    return pApi().fileRead(file, buffer, offsetLow, offsetHigh, size, flags, user);
}

uint32_t ExeFileWrite(ExeIoFile* file, const void* buffer, uint32_t offsetLow, uint32_t offsetHigh,
                      uint32_t size, uint32_t flags, uint32_t user) {
    ASSERTMSG(file != nullptr, "file != nullptr");
    ASSERTMSG(buffer != nullptr, "buffer != nullptr");
    ASSERTMSG(size != 0, "size != 0");
    return pApi().fileWrite(file, buffer, offsetLow, offsetHigh, size, flags, user);
}

uint32_t ExeFileFlush(ExeIoFile* file, uint32_t notify, uint32_t truncLow, uint32_t truncHigh,
                      uint32_t user) {
    ASSERTMSG(file != nullptr, "file != nullptr");
    return pApi().fileFlush(file, notify, truncLow, truncHigh, user);
}

uint32_t ExeFileWait(ExeIoFile* file, uint32_t id, uint32_t timeoutMs) {
    ASSERTMSG(file != nullptr, "file != nullptr");
    return pApi().fileWait(file, id, timeoutMs);
}

uint32_t ExeFilePostMarker(ExeIoFile* file, uint32_t notify, uint32_t user) {
    ASSERTMSG(file != nullptr, "file != nullptr");
    return pApi().filePostMarker(file, notify, user);
}

uint32_t ExeSocketConnect(uint32_t* socketId, const ExeAddr* address, ExeSocketProc proc,
                          uint32_t connectValue, const void* initial, uint32_t initialSize,
                          uint32_t sendBuffer, uint32_t recvBuffer) {
    ASSERTMSG(socketId != nullptr && address != nullptr && proc != nullptr,
              "A connect needs a socket id, an address and a procedure");
    ExeIoStartThreads();
    return pApi().socketConnect(socketId, address, proc, connectValue, initial, initialSize,
                                sendBuffer, recvBuffer);
}

void ExeSocketClose(ExeSocketProc proc, ExeSocket* socket) { pApi().socketClose(proc, socket); }
uint32_t ExeSocketSend(ExeSocket* socket, const void* data, uint32_t size) {
    ASSERTMSG(socket != nullptr, "socket != nullptr");
    return pApi().socketSend(socket, data, size);
}
void ExeSocketShutdown(ExeSocket* socket, uint32_t post) {
    ASSERTMSG(socket != nullptr, "socket != nullptr");
    pApi().socketShutdown(socket, post);
}
void ExeSocketDestroy(ExeSocket* socket) {
    ASSERTMSG(socket != nullptr, "socket != nullptr");
    pApi().socketDestroy(socket);
}
void ExeSocketSetNagle(ExeSocket* socket, uint32_t on) {
    ASSERTMSG(socket != nullptr, "socket != nullptr");
    pApi().socketSetNagle(socket, on);
}

uint32_t ExeMapWin32Error(uint32_t win32Error) {
    switch (win32Error) {
        case 0:
            return FILE_ERR_OK;
        case 2:
            return FILE_ERR_NOT_FOUND;
        case 3:
        case 53:
        case 67:
        case 123:
        case 1231:
        case 1232:
        case 1351:
            return FILE_ERR_PATH;
        case 5:
        case 80:
        case 183:
            return FILE_ERR_ACCESS;
        case 32:
            return FILE_ERR_SHARING;
        default:
            LogPrintfA(1, "Unexpected Win32 error [%#x]", win32Error);
            return FILE_ERR_PATH;
    }
}

void ExeFatal(const char* format, uint32_t value) {
    char text[256];
    StrPrintfA(text, sizeof(text), format, value);
    ASSERTMSG(false, text);
}

uint32_t ExeGetCounter(uint32_t index) {
    ASSERTMSG(index < EXE_COUNTERS, "No such platform counter");
    return s_counters[index].Get();
}
uint32_t ExeCounterIncrement(uint32_t index) {
    ASSERTMSG(index < EXE_COUNTERS, "No such platform counter");
    return s_counters[index].Increment();
}
uint32_t ExeCounterDecrement(uint32_t index) {
    ASSERTMSG(index < EXE_COUNTERS, "No such platform counter");
    return s_counters[index].Decrement();
}

uint32_t ExeTlsGetWord() { return t_platformWord; }
void ExeTlsSetWord(uint32_t value) { t_platformWord = value; }

namespace {

CCritSect s_startLock;
bool s_exitRegistered;
void (*s_exitRoutine)();

void pRunExitRoutine() {
    if (s_exitRoutine) s_exitRoutine();
}

}  // namespace

void ExeIoSetExitRoutine(void (*routine)()) { s_exitRoutine = routine; }

void ExeIoStartThreads() {
    CCritSectLock lock(s_startLock);
    if (!s_exitRegistered) {
        s_exitRegistered = true;
        atexit(pRunExitRoutine);
    }
    pApi().startThreads();
}
