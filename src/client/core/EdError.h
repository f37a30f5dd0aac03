#pragma once
// The crash report: a plain 8-bit text built when a check fails or an
// exception reaches the top, appended to "Halvoric.log" in the user folder,
// shown in the crash dialog and written beside a minidump "Crash.dmp".
//
// This header holds the portable report builder: each block of the report is
// written from plain inputs, so the Windows binding (EdError_win.cpp) only
// gathers those inputs from the OS.

#include <cstdint>

constexpr uint32_t kEdReportTextSize = 0x80000;

// The report being built. The binding takes it from the OS's virtual memory,
// never from the client heap, so a broken heap can still be reported.
struct EdReport {
    uint32_t length;           // bytes of text written so far
    char16_t reportPath[260];  // user folder + "Halvoric.log"
    char text[kEdReportTextSize];
    char zero;  // always 0: the text stays terminated when full
};

// Formats into the free rest of the text (cut at the end, always terminated),
// then turns every line feed of the piece that does not follow a carriage
// return of the same piece into a space.
void EdReportPrintf(EdReport* report, const char* format, ...);
// count characters, bytes 0x20..0x7E as themselves and others as '.';
// nothing when length + count would reach the end of the text.
void EdReportAscii(EdReport* report, const void* address, uint32_t count);
// "*--> name <--*\r\n"
void EdReportSection(EdReport* report, const char* name);

// The local time of the header.
struct EdReportTime {
    int32_t year, month, day, hour, minute, second;
};
// "App: ..." up to the flag word and the empty line after it.
void EdReportHeader(EdReport* report, const EdReportTime& when, uint32_t appFlags);

// What the "System" block shows.
struct EdReportSystemInfo {
    const char* computerName;  // "*unknown*" when the OS could not tell
    const char* ipAddr;        // dotted addresses separated by spaces, or ""
    uint32_t processors;
    char vendor[12];     // no terminator
    uint32_t signature;  // bits 0-11: stepping, model, family
    uint32_t osVersion;  // low byte major, second byte minor
};
void EdReportSystem(EdReport* report, const EdReportSystemInfo& info);

// A thread's registers as the report prints them (pointer-sized, so the
// 64-bit test build reports its own registers the same way).
struct EdThreadContext {
    uintptr_t eax, ebx, ecx, edx, esi, edi;
    uintptr_t eip, esp, ebp;
    uint32_t cs, ss, ds, es, fs, gs;
    uint32_t efl;
};

struct EdStackFrame {
    uintptr_t pc, frame, ret;
    uintptr_t args[4];
};

// Memory access and the stack walk of the thread block. read copies size
// bytes at addr into out and fails (false) when any of them is unreadable;
// walk fills at most max frames and returns how many.
struct EdThreadOps {
    bool (*read)(void* user, uintptr_t addr, void* out, uint32_t size);
    uint32_t (*walk)(void* user, const EdThreadContext& context, EdStackFrame* frames,
                     uint32_t max);
    void* user;
};

constexpr uint32_t kEdTraceMaxFrames = 100;
constexpr uint32_t kEdStackDumpBytes = 1024;

// The thread block: registers, register memory (when asked), "Code",
// "Trace" and "Stack".
void EdReportThread(EdReport* report, const char16_t* name, uint32_t threadValue,
                    const EdThreadContext& context, bool registerMemory, const EdThreadOps& ops);

// The "LogQueue" block: every line of the log queue from its oldest, a line
// equal to one of the last four written left out.
void EdReportLogQueue(EdReport* report);

// The extra information that modules add for every later report.
void EdAddReportInfo(const char* title, const char* text);
// Copies as much of it as fits after the "LogQueue" block.
void EdReportExtraInfo(EdReport* report);
// The text gathered so far (tests and the binding); never null.
const char* EdGetReportInfo();

// The opening lines of the two fatal reports.
void EdReportAssertionHead(EdReport* report, const char* message, const char* file, int32_t line);
void EdReportExceptionHead(EdReport* report, uint32_t code, bool accessViolation, bool written,
                           uintptr_t address);

// Installs the crash reporter: the unhandled-exception filter, the assertion
// handler and the deadlock report. The process entry calls it once at
// start-up; a second call does nothing. Outside Windows it does nothing.
void EdErrorInstall();
