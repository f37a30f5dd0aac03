// The crash reporter's Windows side: the unhandled-exception filter, the
// assertion handler, the deadlock report, the thread context and the stack
// walk (ImageHlp, loaded by name), the report file and the minidump
// (DbgHelp, loaded by name).

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "client/core/EdError.h"
#include "client/core/EdMail.h"
#include "client/core/SysInfo.h"
#include "platform/ExeThread.h"
#include "platform/OsDll.h"

namespace {

// ---- The symbol engine (the stack walk) ----

#if defined(_WIN64)
// The 64-bit walk unwinds through the modules' unwind tables, so the symbol
// engine loads the modules; the 32-bit walk follows frame pointers alone.
constexpr BOOL kInvadeProcess = TRUE;
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr const char* kStackWalkName = "StackWalk64";
constexpr const char* kTableAccessName = "SymFunctionTableAccess64";
constexpr const char* kModuleBaseName = "SymGetModuleBase64";
#else
constexpr BOOL kInvadeProcess = FALSE;
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_I386;
constexpr const char* kStackWalkName = "StackWalk";
constexpr const char* kTableAccessName = "SymFunctionTableAccess";
constexpr const char* kModuleBaseName = "SymGetModuleBase";
#endif

// The frame record of StackWalk / StackWalk64 (the same layout with
// pointer-sized words in the 32-bit library and 64-bit words in the other).
#if defined(_WIN64)
using IWord = DWORD64;
#else
using IWord = DWORD;
#endif
struct IAddress {
    IWord offset;
    WORD segment;
    DWORD mode;  // 3 = flat
};
struct IKdHelp {
    IWord words[16];
};
struct IStackFrame {
    IAddress pc, ret, frame, stack;
#if defined(_WIN64)
    IAddress bStore;
#endif
    void* funcTableEntry;
    IWord params[4];
    BOOL farCall, isVirtual;
    IWord reserved[3];
    IKdHelp kdHelp;
};

using ISymInitialize = BOOL(WINAPI*)(HANDLE, const char*, BOOL);
using ISymCleanup = BOOL(WINAPI*)(HANDLE);
using IStackWalk = BOOL(WINAPI*)(DWORD, HANDLE, HANDLE, IStackFrame*, void*, void*, void*, void*,
                                 void*);
using IAccess = void*(WINAPI*)(HANDLE, IWord);
using IBase = IWord(WINAPI*)(HANDLE, IWord);

struct EdSymbolEngine {
    HOsDll library = nullptr;
    HANDLE process = nullptr;
    const char* exeName = nullptr;
    char modulePath[260] = {};
    char exeNameBuffer[260] = {};
    IStackWalk stackWalk = nullptr;
    IAccess tableAccess = nullptr;
    IBase moduleBase = nullptr;
    HANDLE thread = nullptr;
};

void pSymInit(EdSymbolEngine& e) {
    DWORD n = GetModuleFileNameA(nullptr, e.modulePath, sizeof e.modulePath - 1);
    e.modulePath[n < sizeof e.modulePath ? n : sizeof e.modulePath - 1] = 0;
    char* slash = StrRChrA(e.modulePath, '\\');
    StrCopyA(e.exeNameBuffer, slash ? slash + 1 : e.modulePath, sizeof e.exeNameBuffer);
    e.exeName = e.exeNameBuffer;
    if (slash) *slash = 0;
    e.library = OsDllLoad("ImageHlp.dll");
    if (!e.library) return;
    auto init = OsDllProc<ISymInitialize>(e.library, "SymInitialize");
    e.stackWalk = OsDllProc<IStackWalk>(e.library, kStackWalkName);
    e.tableAccess = OsDllProc<IAccess>(e.library, kTableAccessName);
    e.moduleBase = OsDllProc<IBase>(e.library, kModuleBaseName);
    if (init && init(GetCurrentProcess(), e.modulePath, kInvadeProcess)) {
        e.process = GetCurrentProcess();
        return;
    }
    OsDllFree(e.library);
    e.library = nullptr;
    e.stackWalk = nullptr;
}

void pSymRelease(EdSymbolEngine& e) {
    if (e.library && e.process) {
        if (auto cleanup = OsDllProc<ISymCleanup>(e.library, "SymCleanup")) cleanup(e.process);
    }
    OsDllFree(e.library);
    e.library = nullptr;
    e.process = nullptr;
}

// ---- Memory and context ----

bool pRead(void*, uintptr_t addr, void* out, uint32_t size) {
    SIZE_T got = 0;
    return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(addr), out, size,
                             &got) &&
           got == size;
}

struct IWalkUser {
    EdSymbolEngine* engine;
    const CONTEXT* context;
};

uint32_t pWalk(void* user, const EdThreadContext& c, EdStackFrame* frames, uint32_t max) {
    auto* u = static_cast<IWalkUser*>(user);
    EdSymbolEngine& e = *u->engine;
    if (!e.stackWalk || !e.process) return 0;
    IStackFrame f{};
    f.pc = {static_cast<IWord>(c.eip), 0, 3};
    f.frame = {static_cast<IWord>(c.ebp), 0, 3};
    f.stack = {static_cast<IWord>(c.esp), 0, 3};
    // The 64-bit walk needs the context record; the 32-bit one is given none.
#if defined(_WIN64)
    CONTEXT copy = *u->context;
    void* contextArg = &copy;
#else
    void* contextArg = nullptr;
#endif
    uint32_t count = 0;
    while (count < max && e.stackWalk(kMachine, e.process, e.thread, &f, contextArg, nullptr,
                                      reinterpret_cast<void*>(e.tableAccess),
                                      reinterpret_cast<void*>(e.moduleBase), nullptr)) {
        EdStackFrame& out = frames[count++];
        out.pc = static_cast<uintptr_t>(f.pc.offset);
        out.frame = static_cast<uintptr_t>(f.frame.offset);
        out.ret = static_cast<uintptr_t>(f.ret.offset);
        for (uint32_t i = 0; i < 4; ++i) out.args[i] = static_cast<uintptr_t>(f.params[i]);
    }
    return count;
}

EdThreadContext pConvert(const CONTEXT& x) {
    EdThreadContext c{};
#if defined(_WIN64)
    c.eax = x.Rax, c.ebx = x.Rbx, c.ecx = x.Rcx, c.edx = x.Rdx, c.esi = x.Rsi, c.edi = x.Rdi;
    c.eip = x.Rip, c.esp = x.Rsp, c.ebp = x.Rbp;
#else
    c.eax = x.Eax, c.ebx = x.Ebx, c.ecx = x.Ecx, c.edx = x.Edx, c.esi = x.Esi, c.edi = x.Edi;
    c.eip = x.Eip, c.esp = x.Esp, c.ebp = x.Ebp;
#endif
    c.cs = x.SegCs, c.ss = x.SegSs, c.ds = x.SegDs, c.es = x.SegEs, c.fs = x.SegFs, c.gs = x.SegGs;
    c.efl = x.EFlags;
    return c;
}

// thread is the handle the walk reads; the block names it by its value
// (the current-thread pseudo handle for the reports of a failing thread).
void pThreadBlock(EdReport* r, EdSymbolEngine& e, const char16_t* name, HANDLE thread, HANDLE shown,
                  const CONTEXT& context, bool registerMemory) {
    e.thread = thread;
    IWalkUser user{&e, &context};
    EdThreadOps ops{pRead, pWalk, &user};
    EdReportThread(r, name, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(shown)),
                   pConvert(context), registerMemory, ops);
}

// ---- Report allocation, header and system block ----

EdReport* pReportAlloc() {
    auto* r = static_cast<EdReport*>(
        VirtualAlloc(nullptr, sizeof(EdReport), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!r) return nullptr;
    char16_t dir[260];
    ExeGetUserDir(260, dir);
    PathCombine(r->reportPath, dir, u"Halvoric.log", 260);
    return r;
}

void pReportFree(EdReport* r) {
    if (r) VirtualFree(r, 0, MEM_RELEASE);
}

void pIpAddresses(char* out, uint32_t size) {
    out[0] = 0;
    WSADATA data;
    if (WSAStartup(0x0101, &data) != 0) return;
    char host[128];
    if (data.wVersion == 0x0101 && gethostname(host, sizeof host) == 0) {
        host[sizeof host - 1] = 0;
        hostent* h = gethostbyname(host);
        if (h && h->h_addrtype == AF_INET && h->h_length == 4) {
            uint32_t used = 0;
            for (char** a = h->h_addr_list; *a; ++a) {
                const uint8_t* b = reinterpret_cast<const uint8_t*>(*a);
                used += StrPrintfA(out + used, size - used, "%s%u.%u.%u.%u", used ? " " : "", b[0],
                                   b[1], b[2], b[3]);
            }
        }
    }
    WSACleanup();
}

void pHeaderAndSystem(EdReport* r) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    EdReportHeader(r, EdReportTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond},
                   ExeGetAppFlag());
    char name[129];
    DWORD n = 128;
    bool named = GetComputerNameA(name, &n) != 0;
    char ip[256];
    pIpAddresses(ip, sizeof ip);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EdReportSystemInfo info{};
    info.computerName = named ? name : "*unknown*";
    info.ipAddr = ip;
    info.processors = si.dwNumberOfProcessors;
    OsCpuGetVendor(info.vendor, &info.signature);
    info.osVersion = GetVersion() & 0xFFFF;
    EdReportSystem(r, info);
}

// ---- Completing a report ----

void pAppendToFile(const EdReport* r) {
    HANDLE f = CreateFileW(reinterpret_cast<const wchar_t*>(r->reportPath), GENERIC_WRITE,
                           FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    SetFilePointer(f, 0, nullptr, FILE_END);
    DWORD written;
    WriteFile(f, r->text, StrLenA(r->text), &written, nullptr);
    CloseHandle(f);
}

using IMiniDumpWriteDump = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, DWORD, const void*, const void*,
                                         const void*);
// MINIDUMP_EXCEPTION_INFORMATION: the library packs it to 4 bytes, which
// moves the pointer in 64-bit builds.
#pragma pack(push, 4)
struct IExceptionInfo {
    DWORD threadId;
    EXCEPTION_POINTERS* pointers;
    BOOL clientPointers;
};
#pragma pack(pop)
static_assert(sizeof(IExceptionInfo) == 8 + sizeof(void*), "MINIDUMP_EXCEPTION_INFORMATION layout");

// threadId names the thread that failed, which is not the calling one when
// the report runs on the helper thread of a stack overflow.
void pWriteMiniDump(EXCEPTION_POINTERS* exception, DWORD threadId) {
    HOsDll lib = OsDllLoad("DbgHelp.dll");
    if (!lib) return;
    auto write = OsDllProc<IMiniDumpWriteDump>(lib, "MiniDumpWriteDump");
    if (write) {
        char16_t dir[260], path[260];
        ExeGetUserDir(260, dir);
        PathCombine(path, dir, u"Crash.dmp", 260);
        HANDLE f = CreateFileW(reinterpret_cast<const wchar_t*>(path), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            IExceptionInfo info{threadId, exception, FALSE};
            write(GetCurrentProcess(), GetCurrentProcessId(), f, 0x40, exception ? &info : nullptr,
                  nullptr, nullptr);
            CloseHandle(f);
        }
    }
    OsDllFree(lib);
}

void pComplete(EdReport* r, EdSymbolEngine& e, EXCEPTION_POINTERS* exception, DWORD threadId,
               const char* title, const char* file, int32_t line) {
    pAppendToFile(r);
    HWND active = GetActiveWindow();
    if (active && (GetWindowLongW(active, GWL_STYLE) & WS_POPUP) &&
        (GetWindowLongW(active, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        SetWindowPos(active, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
    }
    EdShowCrashDialog(e.exeName, title, file, line, kEdReportTextSize, r->text);
    pWriteMiniDump(exception, threadId);
}

// ---- The three reports ----

void pAssertReport(const char* message, const char* file, int32_t line) {
    // The least form's line on the error output stays, for consoles and tests.
    std::fprintf(stderr, "Assertion: %s\n%s(%d)\n", message, file, static_cast<int>(line));
    std::fflush(stderr);
    // On 32-bit x86 the capture follows this function's frame pointer to
    // its caller (the assertion routine); the build keeps frame pointers
    // everywhere so that the capture and the walk reach the failed check.
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    RtlCaptureContext(&context);
    EdReport* r = pReportAlloc();
    if (!r) return;
    EdReportAssertionHead(r, message, file, line);
    EdSymbolEngine engine;
    pSymInit(engine);
    pHeaderAndSystem(r);
    pThreadBlock(r, engine, u"", GetCurrentThread(), GetCurrentThread(), context, true);
    EdReportLogQueue(r);
    EdReportExtraInfo(r);
    pComplete(r, engine, nullptr, GetCurrentThreadId(), "Assertion", file, line);
    pSymRelease(engine);
    pReportFree(r);
    MemSuppressLeakReport();
}

struct IExceptionJob {
    EXCEPTION_POINTERS* pointers;
    HANDLE thread;
    DWORD threadId;
};

void pExceptionReport(EXCEPTION_POINTERS* p, HANDLE thread, DWORD threadId) {
    const EXCEPTION_RECORD* rec = p->ExceptionRecord;
    const bool overflow = rec->ExceptionCode == EXCEPTION_STACK_OVERFLOW;
    EdReport* r = pReportAlloc();
    if (!r) return;
    const bool av = rec->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && rec->NumberParameters >= 2;
    EdReportExceptionHead(r, rec->ExceptionCode, av, av && rec->ExceptionInformation[0] != 0,
                          av ? static_cast<uintptr_t>(rec->ExceptionInformation[1]) : 0);
    EdSymbolEngine engine;
    pSymInit(engine);
    pHeaderAndSystem(r);
    pThreadBlock(r, engine, u"", thread, GetCurrentThread(), *p->ContextRecord, !overflow);
    EdReportLogQueue(r);
    EdReportExtraInfo(r);
    pComplete(r, engine, p, threadId, "Exception", "EdError", 1009);
    pSymRelease(engine);
    pReportFree(r);
    MemSuppressLeakReport();
}

// Ends the process after a crash report with the exception's code, which is
// never 0: left to the system, a process whose stack overflowed can exit
// with 0 under 64-bit Wine, as if nothing had failed.
[[noreturn]] void pEndProcess(DWORD code) {
    TerminateProcess(GetCurrentProcess(), code ? code : 1);
    ExitProcess(code ? code : 1);
}

DWORD WINAPI pOverflowThread(void* arg) {
    auto* job = static_cast<IExceptionJob*>(arg);
    pExceptionReport(job->pointers, job->thread, job->threadId);
    // Ended from this thread's fresh stack: the failed thread has none left.
    pEndProcess(job->pointers->ExceptionRecord->ExceptionCode);
}

LONG WINAPI pFilter(EXCEPTION_POINTERS* p) {
    if (p->ExceptionRecord->ExceptionCode == EXCEPTION_BREAKPOINT) {
#if defined(_WIN64)
        p->ContextRecord->Rip += 1;
#else
        p->ContextRecord->Eip += 1;
#endif
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (p->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        // The failed thread has no stack left: the report runs on a fresh
        // 64 KiB stack of a helper thread while the failed thread waits.
        HANDLE self = nullptr;
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0,
                        FALSE, DUPLICATE_SAME_ACCESS);
        IExceptionJob job{p, self ? self : GetCurrentThread(), GetCurrentThreadId()};
        HANDLE helper = CreateThread(nullptr, 0x10000, pOverflowThread, &job,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (helper) {
            WaitForSingleObject(helper, INFINITE);
            CloseHandle(helper);
        }
        if (self) CloseHandle(self);
        pEndProcess(EXCEPTION_STACK_OVERFLOW);
    }
    pExceptionReport(p, GetCurrentThread(), GetCurrentThreadId());
    pEndProcess(p->ExceptionRecord->ExceptionCode);
}

void pDeadlockReport(uintptr_t, const char* title) {
    EdReport* r = pReportAlloc();
    if (!r) return;
    EdReportSection(r, "Crash");
    EdReportPrintf(r, "%s\r\n", title ? title : "Check Deadlock");
    EdSymbolEngine engine;
    pSymInit(engine);
    pHeaderAndSystem(r);
    // The caller holds the thread-list lock.
    List<ExeThreadRec>& list = ExeThreadList();
    for (ExeThreadRec* t = list.Head(); t; t = list.Next(t))
        if (t->handle) SuspendThread(reinterpret_cast<HANDLE>(t->handle));
    for (ExeThreadRec* t = list.Head(); t; t = list.Next(t)) {
        if (!t->handle) continue;
        CONTEXT context{};
        context.ContextFlags = CONTEXT_FULL;
        if (!GetThreadContext(reinterpret_cast<HANDLE>(t->handle), &context)) continue;
        pThreadBlock(r, engine, t->name, reinterpret_cast<HANDLE>(t->handle),
                     reinterpret_cast<HANDLE>(t->handle), context, true);
    }
    for (ExeThreadRec* t = list.Head(); t; t = list.Next(t))
        if (t->handle) ResumeThread(reinterpret_cast<HANDLE>(t->handle));
    pAppendToFile(r);
    pSymRelease(engine);
    pReportFree(r);
}

std::atomic<bool> s_installed{false};

}  // namespace

void EdErrorInstall() {
    if (s_installed.exchange(true)) return;
    SetUnhandledExceptionFilter(pFilter);
    EdSetAssertHandler(pAssertReport);
    ExeSetDeadlockReportProc(pDeadlockReport);
}
