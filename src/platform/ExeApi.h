#pragma once
// The platform function table: 30 operation slots that the Windows binding
// fills before WinMain, and the checking wrappers (ExeIo) through which every
// other module reaches process, file and socket services.

#include <cstdint>

#include "Base/rtl/File.h"
#include "platform/ExeAddr.h"

// ---- File requests ---------------------------------------------------------------

struct ExeIoFile;  // a file object (reference counted; see W9xFile)
struct ExeSocket;  // a socket object (see W9xSocket)

// File request operations.
enum : uint32_t {
    EXE_FILE_OP_FLUSH = 0,
    EXE_FILE_OP_READ = 1,
    EXE_FILE_OP_MARKER = 2,
    EXE_FILE_OP_WRITE = 3,
};

// ExeFileOpen flags.
enum : uint32_t {
    EXE_OPEN_CREATE = 1,     // create when missing; no fallback to reading only
    EXE_OPEN_EXISTING = 4,   // open an existing file only
    EXE_OPEN_READ_ONLY = 8,  // open for reading only
};

// ExeFileRead / ExeFileWrite flags.
enum : uint32_t {
    EXE_IO_NOTIFY = 1,     // call the completion procedure
    EXE_IO_IMMEDIATE = 2,  // run on the calling thread and return 0
};

// File error codes (ExeMapWin32Error): FILE_ERR_* of Base/rtl/File.h.

// What the completion procedure sees of a request. For reads and writes
// `status` is 0 or the platform error code of a failed seek, read or write
// (a write that moved fewer bytes than asked reports FILE_ERR_PATH), and
// `transferred` the bytes moved; a read that reaches the end of the file
// zero-fills the rest of the buffer and completes with status 0. For a flush
// `offsetLow` and `status` both hold the result.
struct ExeFileInfo {
    uint32_t user;       // the caller's user value
    uint32_t id;         // the request id, set before the callback
    uint32_t offsetLow;  // flush: the result
    uint32_t offsetHigh;
    void* buffer;
    uint32_t size;
    uint32_t status;
    uint32_t transferred;
};

using ExeFileProc = void (*)(ExeIoFile* file, uint32_t op, ExeFileInfo* info, uintptr_t* userData);

// ---- Sockets ---------------------------------------------------------------------

// ExeSocketProc events.
enum : uint32_t {
    EXE_SOCK_FAILED = 0,     // connection failed; socket null; data ExeSockConnectData
    EXE_SOCK_CONNECTED = 1,  // data ExeSockConnectData; result 0 closes at once
    EXE_SOCK_CLOSED = 2,     // data null
    EXE_SOCK_DATA = 4,       // data ExeSockRecvData; result 0 shuts down without notice
};

struct ExeSockConnectData {
    uint32_t connectValue;
    uint32_t zero;
    ExeAddr local;  // all zero
    ExeAddr peer;   // as getpeername reports it
    uint8_t firstByte;
};

struct ExeSockRecvData {
    uint32_t zero0;
    uint32_t zero1;
    uint8_t* buffer;
    uint32_t held;
    uint32_t consumed;  // set by the procedure
};

using ExeSocketProc = uint32_t (*)(ExeSocket* socket, uint32_t event, void* data,
                                   uintptr_t* userWord);

// Receive buffer of a socket.
constexpr uint32_t EXE_SOCK_RECV_BYTES = 2920;

// ---- Poll callbacks --------------------------------------------------------------

// Returns the milliseconds until it must run again (0xFFFFFFFF: no need).
using ExePollProc = uint32_t (*)(uint32_t nowMs, uint32_t workerNumber);

// ---- The table -------------------------------------------------------------------

struct ExeApi {
    void (*exit)();                           // 0
    void (*mainWait)();                       // 1
    void (*startThreads)();                   // 2
    void (*stopThreads)(uint32_t timeoutMs);  // 3
    void (*sleep)(uint32_t ms);               // 4
    void (*notImplemented)();                 // 5
    void* (*fileAlloc)(uint32_t size);        // 6
    void (*fileFree)(void* block);            // 7
    ExeIoFile* (*fileOpen)(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                           uintptr_t userData, uint64_t* size, uint64_t* lastWrite);  // 8
    ExeIoFile* (*fileCreate)(const char16_t* path, ExeFileProc proc, uint32_t* status,
                             uint32_t flags,
                             uintptr_t userData);                               // 9
    void (*fileClose)(ExeIoFile* file, uint32_t truncLow, uint32_t truncHigh);  // 10
    uint32_t (*fileRead)(ExeIoFile* file, void* buffer, uint32_t offsetLow, uint32_t offsetHigh,
                         uint32_t size, uint32_t flags, uint32_t user);  // 11
    uint32_t (*fileWrite)(ExeIoFile* file, const void* buffer, uint32_t offsetLow,
                          uint32_t offsetHigh, uint32_t size, uint32_t flags, uint32_t user);  // 12
    uint32_t (*fileFlush)(ExeIoFile* file, uint32_t notify, uint32_t truncLow, uint32_t truncHigh,
                          uint32_t user);                                         // 13
    uint32_t (*nop14)();                                                          // 14
    uint32_t (*fileWait)(ExeIoFile* file, uint32_t id, uint32_t timeoutMs);       // 15
    uint32_t (*filePostMarker)(ExeIoFile* file, uint32_t notify, uint32_t user);  // 16
    uint32_t (*fileSetTime)(ExeIoFile* file, uint64_t lastWrite);                 // 17
    uint32_t (*socketConnect)(uint32_t* socketId, const ExeAddr* address, ExeSocketProc proc,
                              uint32_t connectValue, const void* initial, uint32_t initialSize,
                              uint32_t sendBuffer, uint32_t recvBuffer);               // 18
    void (*socketClose)(ExeSocketProc proc, ExeSocket* socket);                        // 19
    uint32_t (*socketSend)(ExeSocket* socket, const void* data, uint32_t size);        // 20
    uint32_t (*socketSendNotify)(ExeSocket* socket, const void* data, uint32_t size);  // 21
    void (*socketShutdown)(ExeSocket* socket, uint32_t post);                          // 22
    void (*socketDestroy)(ExeSocket* socket);                                          // 23
    void (*socketSetNotifyProc)();                                                     // 24
    void (*nop25)();                                                                   // 25
    void (*socketSetNagle)(ExeSocket* socket, uint32_t on);                            // 26
    uint32_t (*nop27)();                                                               // 27
    void (*nop28)();                                                                   // 28
    void (*nop29)(uintptr_t);                                                          // 29
};
static_assert(sizeof(ExeApi) == 30 * sizeof(void*), "the table has 30 slots");

// Fills the table once; a table whose slot 2 is already set is fatal.
void ExeApiInstall(const ExeApi& api);
// Installs the platform binding's table (once; also run at static
// initialisation by the Windows binding).
void ExeIoPlatformInit();
// The installed table (for the bindings and tests).
const ExeApi& ExeApiGet();
// The slots this layer implements itself (5, 14, 25, 27, 28, 29).
void ExeApiNotImplemented();
uint32_t ExeApiNopOne();
void ExeApiNop();
uint32_t ExeApiNopZero();
void ExeApiNopArg(uintptr_t);

// ---- Wrappers (ExeIo) ------------------------------------------------------------

void ExeExit();
void ExeMainWait();
void ExeSleep(uint32_t ms);
// Registers the exit routine on the first call; then starts (or restarts) the workers.
void ExeIoStartThreads();

ExeIoFile* ExeFileOpen(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                       uintptr_t userData, uint64_t* size, uint64_t* lastWrite);
void ExeFileClose(ExeIoFile* file, uint32_t truncLow, uint32_t truncHigh);
uint32_t ExeFileRead(ExeIoFile* file, void* buffer, uint32_t offsetLow, uint32_t offsetHigh,
                     uint32_t size, uint32_t flags, uint32_t user);
uint32_t ExeFileWrite(ExeIoFile* file, const void* buffer, uint32_t offsetLow, uint32_t offsetHigh,
                      uint32_t size, uint32_t flags, uint32_t user);
uint32_t ExeFileFlush(ExeIoFile* file, uint32_t notify, uint32_t truncLow, uint32_t truncHigh,
                      uint32_t user);
uint32_t ExeFileWait(ExeIoFile* file, uint32_t id, uint32_t timeoutMs);
uint32_t ExeFilePostMarker(ExeIoFile* file, uint32_t notify, uint32_t user);

uint32_t ExeSocketConnect(uint32_t* socketId, const ExeAddr* address, ExeSocketProc proc,
                          uint32_t connectValue, const void* initial, uint32_t initialSize,
                          uint32_t sendBuffer, uint32_t recvBuffer);
void ExeSocketClose(ExeSocketProc proc, ExeSocket* socket);
uint32_t ExeSocketSend(ExeSocket* socket, const void* data, uint32_t size);
void ExeSocketShutdown(ExeSocket* socket, uint32_t post);
void ExeSocketDestroy(ExeSocket* socket);
void ExeSocketSetNagle(ExeSocket* socket, uint32_t on);

// Platform code of a Win32 error (0, 2, 3, 4 or 5); unknown codes give 3 and
// are logged.
uint32_t ExeMapWin32Error(uint32_t win32Error);

// Formats the text (one u32 argument) and raises a fatal assertion with it.
[[noreturn]] void ExeFatal(const char* format, uint32_t value);

// ---- Counters and the platform thread-local word ---------------------------------

constexpr uint32_t EXE_COUNTERS = 17;
enum : uint32_t {
    EXE_COUNTER_THREADS_RUNNING = 1,
    EXE_COUNTER_THREADS_STARTED = 2,
    EXE_COUNTER_LOOKUPS_PENDING = 14,
    EXE_COUNTER_LOOKUPS_STARTED = 15,
};
uint32_t ExeGetCounter(uint32_t index);
uint32_t ExeCounterIncrement(uint32_t index);
uint32_t ExeCounterDecrement(uint32_t index);

// 0 on a new thread and while poll callbacks run; 1 on a worker between poll
// passes (while it executes tasks). Threads with 1 must not wait.
uint32_t ExeTlsGetWord();
void ExeTlsSetWord(uint32_t value);

// The routine that the first ExeIoStartThreads registers to run at process
// exit (installed by the Windows binding).
void ExeIoSetExitRoutine(void (*routine)());

// Poll callbacks run by the worker that holds the poll role. Adding one
// starts the workers; removing moves the last entry into the freed place.
void ExePollAdd(ExePollProc proc);
void ExePollRemove(ExePollProc proc);
// Asks for a poll pass at once: a callback has work due sooner than the delay
// its last pass asked for (the workers sleep until then otherwise).
void ExePollWake();
uint32_t ExePollCount();
