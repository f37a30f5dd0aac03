// Console commands of the network diagnostic: the process with its three
// pipes, the two readers and the wait for its end or the cancel event.
#include <windows.h>

#include <cstring>

#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "client/net/DiagExec.h"
#include "client/net/DiagReport.h"
#include "platform/CritSect.h"
#include "platform/ExeThread.h"

namespace {

// Records handed to new threads by number (the thread argument is 32 bits).
struct IThreadSlot {
    uint32_t id;
    void (*proc)(void*);
    void* context;
};
// Table shared by the starting and the started threads. A slot stays in it from DiagThreadStart
// until its thread takes it out, or until the thread could not be created.
struct IThreads {
    CCritSect lock;
    Array<IThreadSlot> slots;
    uint32_t next = 1;
};
IThreads& pThreads() {
    static IThreads s;
    return s;
}

// Finds the slot whose id equals the thread argument, then copies and removes it under the lock.
// An id that is not found leaves proc null, and the thread just ends.
uint32_t pThreadMain(ExeThreadRec* record) {
    IThreads& t = pThreads();
    IThreadSlot slot{};
    {
        CCritSectLock lock(t.lock);
        for (uint32_t i = 0; i < t.slots.Count(); ++i)
            if (t.slots[i].id == record->arg) {
                slot = t.slots[i];
                t.slots.RemoveUnordered(i);
                break;
            }
    }
    // Runs with the lock released. proc may be pAsync, whose command starts reader threads that
    // need this lock to find their slots and then waits for them; holding it here would block them
    // all.
    if (slot.proc) slot.proc(slot.context);
    return 0;
}

// Also the longest line that stays whole: a longer one goes to the report in pieces.
constexpr uint32_t kReadBytes = 8192;

// Points into the stack frame of DiagExecCommand, which therefore waits for its readers before it
// leaves. Both readers of a command share one lock because they append to one report.
struct IReader {
    HANDLE pipe;
    Array<char>* report;
    CCritSect* lock;
};

// Collects pipe data and passes on complete lines, keeping an unfinished line at the front of the
// buffer for the next read.
void pReader(void* context) {
    IReader* r = static_cast<IReader*>(context);
    char* buffer = static_cast<char*>(MemAlloc(kReadBytes, 0, "DiagExec", 1));
    uint32_t held = 0;
    for (;;) {
        DWORD got = 0;
        // Fails once every write end of the pipe is closed and the data is used up, which is the
        // normal end. The space asked for is never zero, since a full buffer is always at least
        // partly emptied below.
        if (!ReadFile(r->pipe, buffer + held, kReadBytes - held, &got, nullptr) || got == 0) break;
        held += got;
        // Whole lines only, so the two streams interleave by lines.
        uint32_t cut = held;
        while (cut > 0 && buffer[cut - 1] != '\n') --cut;
        // A full buffer without a line end is passed on as it is; otherwise no room would be left
        // to read into.
        if (cut == 0 && held == kReadBytes) cut = held;
        if (cut) {
            CCritSectLock lock(*r->lock);
            DiagAppendBytes(*r->report, buffer, cut);
        }
        // With "ab\ncd" held, cut is 3: the first three bytes went to the report, "cd" moves to
        // the front and held becomes 2.
        memmove(buffer, buffer + cut, held - cut);
        held -= cut;
    }
    // The last line may come without a line end.
    if (held) {
        CCritSectLock lock(*r->lock);
        DiagAppendBytes(*r->report, buffer, held);
    }
    MemFree(buffer);
}

void pAppendFailure(Array<char>& report, const char* call, DWORD error) {
    // Zeroed, and one byte is kept back, so the text is a valid empty string when the system has
    // no message for the error.
    char text[128] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, sizeof(text) - 1, nullptr);
    DiagAppend(report, "%s() failed %u\n%s", call, static_cast<unsigned>(error), text);
}

// Replaces *handle with an inheritable duplicate; false on failure.
bool pInheritable(HANDLE* handle) {
    // The original is closed only after the duplicate exists, so on failure *handle is still valid
    // and the caller's cleanup closes it.
    HANDLE dup = nullptr;
    HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, *handle, self, &dup, 0, TRUE, DUPLICATE_SAME_ACCESS)) return false;
    CloseHandle(*handle);
    *handle = dup;
    return true;
}

// Sets the handle to null, so the cleanup at the end of DiagExecCommand can go over all six ends
// whatever was closed before.
void pClose(HANDLE* handle) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
}

// Owns the copied command text; the report and the event belong to the caller.
struct IAsync {
    char* command;
    Array<char>* report;
    void* cancelEvent;
};

void pAsync(void* context) {
    IAsync* a = static_cast<IAsync*>(context);
    DiagExecCommand(a->command, *a->report, a->cancelEvent);
    MemFree(a->command);
    MemFree(a);
}

}  // namespace

// Stores proc and context under a new id and gives the thread that id as its argument. The slot
// must be in the table before the thread is created, as the thread may look for it at once.
uintptr_t DiagThreadStart(void (*proc)(void* context), void* context, const char16_t* name) {
    IThreads& t = pThreads();
    uint32_t id;
    {
        CCritSectLock lock(t.lock);
        id = t.next++;
        t.slots.Append({id, proc, context});
    }
    const uintptr_t thread = ExeThreadCreate(pThreadMain, id, name);
    if (!thread) {
        CCritSectLock lock(t.lock);
        for (uint32_t i = 0; i < t.slots.Count(); ++i)
            if (t.slots[i].id == id) {
                // No thread will come for the slot. The loop must stop here, since the removal
                // changes the array it walks.
                t.slots.RemoveUnordered(i);
                break;
            }
    }
    return thread;
}

void DiagExecCommand(const char* command, Array<char>& report, void* cancelEvent) {
    DiagAppend(report, "*--> %s <--*\n", command);
    // [0] input, [1] output, [2] error: read and write ends.
    HANDLE pipes[3][2] = {};
    // Each stage runs only while this is true, and the closing of the pipes at the end runs in
    // every case.
    bool ok = true;
    for (uint32_t i = 0; i < 3 && ok; ++i) {
        // Without security attributes both ends are not inheritable. Only the three ends the
        // command needs are made so below; if it inherited the write end of its own input, it
        // would never see that input end.
        if (!CreatePipe(&pipes[i][0], &pipes[i][1], nullptr, 0)) {
            pAppendFailure(report, "CreatePipe", GetLastError());
            ok = false;
        }
    }
    // The command's ends: the read end of its input, the write ends of the others.
    if (ok && (!pInheritable(&pipes[0][0]) || !pInheritable(&pipes[1][1]) ||
               !pInheritable(&pipes[2][1]))) {
        pAppendFailure(report, "DupHandle", GetLastError());
        ok = false;
    }
    PROCESS_INFORMATION pi{};
    if (ok) {
        // The tool runs from the system folder by its full, quoted path.
        wchar_t systemDir[MAX_PATH];
        const UINT n = GetSystemDirectoryW(systemDir, MAX_PATH);
        char16_t dir16[MAX_PATH] = {};
        // Stops one short of the array's size, so the zero at the end of dir16 stays.
        for (UINT i = 0; i < n && i < MAX_PATH - 1; ++i)
            dir16[i] = static_cast<char16_t>(systemDir[i]);
        Array<char16_t> line, app;
        if (n == 0 || n >= MAX_PATH || !DiagExecBuildCommandLine(dir16, command, line, app)) {
            // A path that is too long or a refused first word sets no system error, so a fixed
            // code is reported for them.
            pAppendFailure(report, "Exec", n == 0 ? GetLastError() : ERROR_BAD_PATHNAME);
            ok = false;
        } else {
            // CreateProcessW may write into the command line, so it needs a buffer of its own that
            // can be changed.
            Array<wchar_t> wline(line.Count());
            for (uint32_t i = 0; i < line.Count(); ++i) wline[i] = static_cast<wchar_t>(line[i]);
            Array<wchar_t> wapp(app.Count());
            for (uint32_t i = 0; i < app.Count(); ++i) wapp[i] = static_cast<wchar_t>(app[i]);
            STARTUPINFOW si{};
            si.cb = sizeof(si);
            si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
            si.wShowWindow = SW_HIDE;
            si.hStdInput = pipes[0][0];
            si.hStdOutput = pipes[1][1];
            si.hStdError = pipes[2][1];
            if (!CreateProcessW(wapp.Data(), wline.Data(), nullptr, nullptr, TRUE,
                                CREATE_SUSPENDED | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si,
                                &pi)) {
                pAppendFailure(report, "Exec", GetLastError());
                ok = false;
            }
        }
    }
    if (ok) {
        ResumeThread(pi.hThread);
        // The command sees the end of its input at once.
        pClose(&pipes[0][0]);
        // The command has its own copies of these write ends. While this process kept one open,
        // the reader of that pipe would never reach its end.
        pClose(&pipes[1][1]);
        pClose(&pipes[2][1]);
        pClose(&pipes[0][1]);
        CCritSect lock;
        IReader readers[2] = {{pipes[1][0], &report, &lock}, {pipes[2][0], &report, &lock}};
        HANDLE threads[2] = {};
        for (uint32_t i = 0; i < 2; ++i)
            threads[i] = reinterpret_cast<HANDLE>(DiagThreadStart(pReader, &readers[i], u"Reader"));
        HANDLE waits[2] = {pi.hProcess, static_cast<HANDLE>(cancelEvent)};
        // The process comes first in the list and the lowest signalled index is returned, so a
        // command that ended just as the cancel event was set counts as ended.
        const DWORD r = WaitForMultipleObjects(cancelEvent ? 2 : 1, waits, FALSE, INFINITE);
        const bool ended = r == WAIT_OBJECT_0;
        if (!ended) {
            if (r != WAIT_OBJECT_0 + 1) {
                // The readers may still be appending, so the report needs the lock here.
                CCritSectLock hold(lock);
                DiagAppend(report, "'%s' failed to end\n", command);
            }
            // Ending the process also closes its pipe ends, which lets the readers finish.
            TerminateProcess(pi.hProcess, 1);
        }
        // Must come before the scope closes, as the readers use readers[] and lock. It also puts
        // all output ahead of the exit code line and makes the report free to use without the
        // lock.
        for (HANDLE t : threads) {
            if (!t) continue;
            WaitForSingleObject(t, INFINITE);
            CloseHandle(t);
        }
        // A command terminated above gets no exit code line, since the 1 would not be its own.
        if (ended) {
            DWORD code = 0;
            // Printed as signed, so 0xC0000005 appears as -1073741819.
            if (GetExitCodeProcess(pi.hProcess, &code) && code != 0)
                DiagAppend(report, "'%s' exit code %d", command, static_cast<int>(code));
        }
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    for (auto& p : pipes) {
        pClose(&p[0]);
        pClose(&p[1]);
    }
}

// The new thread owns the record and frees it in pAsync; when no thread starts, it is freed here.
// The report's lock is local to DiagExecCommand, so the caller must leave the report alone until
// the thread has ended.
uintptr_t DiagExecAsync(const char* command, Array<char>& report, void* cancelEvent) {
    IAsync* a = static_cast<IAsync*>(MemAlloc(sizeof(IAsync), 0, "DiagExec", 2));
    a->command = StrDupA(command);
    a->report = &report;
    a->cancelEvent = cancelEvent;
    const uintptr_t thread = DiagThreadStart(pAsync, a, u"Exec");
    if (!thread) {
        pAppendFailure(report, "ThreadCreate", GetLastError());
        MemFree(a->command);
        MemFree(a);
    }
    return thread;
}
