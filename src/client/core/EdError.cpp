// The portable crash-report builder: every block of the report from plain
// inputs. The OS side (context, memory, stack walk, files) is EdError_win.cpp.

#include "client/core/EdError.h"

#include <cstdarg>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Str.h"

namespace {

// Line feeds that no carriage return of the same piece precedes become spaces,
// so a formatted text cannot break the report's CR LF lines.
void pFoldLineFeeds(char* piece, uint32_t count) {
    // "a\nb\r\n" becomes "a b\r\n". A line feed at index 0 is folded too, since the character
    // before the piece is not looked at.
    for (uint32_t i = 0; i < count; ++i) {
        if (piece[i] == '\n' && (i == 0 || piece[i - 1] != '\r')) piece[i] = ' ';
    }
}

// Shared by EdAddReportInfo and EdGetReportInfo. Once it holds text, its count includes the
// closing null.
Array<char>& pExtraInfo() {
    static Array<char> text{ArrayStep{256}};
    return text;
}

void* pAddr(uintptr_t a) { return reinterpret_cast<void*>(a); }

}  // namespace

// Appends at report->length, over the previous terminator, and moves length past the new text.
// Only the new piece is folded, so earlier line ends are untouched. Once just the terminator's
// place is left, further calls do nothing.
void EdReportPrintf(EdReport* report, const char* format, ...) {
    if (report->length >= kEdReportTextSize - 1) return;
    char* piece = report->text + report->length;
    va_list args;
    va_start(args, format);
    uint32_t written = StrVPrintfA(piece, kEdReportTextSize - report->length, format, args);
    va_end(args);
    report->length += written;
    pFoldLineFeeds(piece, written);
}

// Appends raw bytes as text, with a dot for each byte outside printable ASCII. It is all or
// nothing: a block that would not fit together with its null is dropped whole.
void EdReportAscii(EdReport* report, const void* address, uint32_t count) {
    if (report->length + count >= kEdReportTextSize) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(address);
    char* out = report->text + report->length;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        out[i] = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
    }
    report->length += count;
    report->text[report->length] = 0;
}

void EdReportSection(EdReport* report, const char* name) {
    EdReportPrintf(report, "*--> %s <--*\r\n", name);
}

void EdReportHeader(EdReport* report, const EdReportTime& when, uint32_t appFlags) {
    EdReportPrintf(report,
                   "App: %s\r\nProgramId: %u\r\nBuild: %u\r\nWhen: %d/%d/%d "
                   "%02d:%02d:%02d\r\nFlags: %#x\r\n\r\n",
                   "Zv.exe", 1u, ProductGetBuild(), when.month, when.day, when.year, when.hour,
                   when.minute, when.second, appFlags);
}

// The vendor is printed with a precision of 12, so it needs no terminator when it fills all 12
// characters. The signature's low three nibbles are printed from high to low: 0xF29 gives 15:2:9.
// The version has its major number in the low byte: 0x0105 gives 5.1.
void EdReportSystem(EdReport* report, const EdReportSystemInfo& info) {
    EdReportSection(report, "System");
    EdReportPrintf(
        report,
        "Name: %s\r\nIpAddr: %s\r\nProcessors: %u [%.*s:%d:%d:%d]\r\nOSVersion: %d.%d\r\n\r\n",
        info.computerName ? info.computerName : "*unknown*", info.ipAddr ? info.ipAddr : "",
        info.processors, 12, info.vendor, static_cast<int>((info.signature >> 8) & 15),
        static_cast<int>((info.signature >> 4) & 15), static_cast<int>(info.signature & 15),
        static_cast<int>(info.osVersion & 0xFF), static_cast<int>((info.osVersion >> 8) & 0xFF));
}

// Writes one thread's registers, then the memory around them, the code, the call trace and the
// stack. All memory goes through ops.read, and a row it refuses is never printed, because row
// would still hold earlier bytes. The name is set directly before "Thread", so any space between
// them must be part of it.
void EdReportThread(EdReport* report, const char16_t* name, uint32_t threadValue,
                    const EdThreadContext& c, bool registerMemory, const EdThreadOps& ops) {
    EdReportPrintf(report,
                   "*--> %SThread %#x <--*\r\n"
                   "eax=%08zx ebx=%08zx ecx=%08zx edx=%08zx esi=%08zx edi=%08zx\r\n"
                   "eip=%08zx esp=%08zx ebp=%08zx\r\n"
                   "cs=%04x ss=%04x ds=%04x es=%04x fs=%04x gs=%04x efl=%08x\r\n\r\n",
                   name ? name : u"", threadValue, c.eax, c.ebx, c.ecx, c.edx, c.esi, c.edi, c.eip,
                   c.esp, c.ebp, c.cs, c.ss, c.ds, c.es, c.fs, c.gs, c.efl);

    uint8_t row[16];
    if (registerMemory) {
        static const char* const kLabels[6] = {"eax", "ebx", "ecx", "edx", "esi", "edi"};
        const uintptr_t values[6] = {c.eax, c.ebx, c.ecx, c.edx, c.esi, c.edi};
        for (uint32_t r = 0; r < 6; ++r) {
            // Rounded down to a multiple of 4, then six rows from 32 bytes below: 0x1003 gives
            // base 0x1000 and rows at 0xFE0 to 0x1030.
            uintptr_t base = values[r] & ~static_cast<uintptr_t>(3);
            for (int32_t offset = -32; offset < 64; offset += 16) {
                uintptr_t addr = base + static_cast<uintptr_t>(static_cast<intptr_t>(offset));
                if (!ops.read(ops.user, addr, row, 16)) continue;
                EdReportPrintf(report, "%s%+ 3d %p  %08x %08x %08x %08x \r\n", kLabels[r], offset,
                               pAddr(addr), ByteLoad32(row), ByteLoad32(row + 4),
                               ByteLoad32(row + 8), ByteLoad32(row + 12));
            }
        }
    }
    EdReportPrintf(report, "\r\n");

    EdReportSection(report, "Code");
    // The end test is != because the addresses may wrap: with eip 0 the start is near the top of
    // the address space and a < test would print nothing. The span of 96 bytes is a multiple of
    // 16, so addr meets end exactly. The byte at eip opens the third row.
    for (uintptr_t addr = c.eip - 32, end = c.eip + 64; addr != end; addr += 16) {
        if (!ops.read(ops.user, addr, row, 16)) continue;
        EdReportPrintf(report, "%p  ", pAddr(addr));
        // Single bytes in memory order, so instruction bytes read from left to right.
        for (uint32_t g = 0; g < 4; ++g)
            EdReportPrintf(report, "%02x%02x%02x%02x ", row[g * 4], row[g * 4 + 1], row[g * 4 + 2],
                           row[g * 4 + 3]);
        EdReportPrintf(report, " ");
        EdReportAscii(report, row, 16);
        EdReportPrintf(report, "\r\n");
    }
    EdReportPrintf(report, "\r\n");

    EdReportSection(report, "Trace");
    // Without a walker the section keeps its heading and stays empty.
    if (ops.walk) {
        EdStackFrame frames[kEdTraceMaxFrames];
        uint32_t count = ops.walk(ops.user, c, frames, kEdTraceMaxFrames);
        // The count comes from the callback and bounds the reads of frames, so it is capped at the
        // array's size.
        if (count > kEdTraceMaxFrames) count = kEdTraceMaxFrames;
        for (uint32_t i = 0; i < count; ++i) {
            const EdStackFrame& f = frames[i];
            EdReportPrintf(report, "Pc:%08zx Fr:%08zx Rt:%08zx Arg:%08zx %08zx %08zx %08zx \r\n",
                           f.pc, f.frame, f.ret, f.args[0], f.args[1], f.args[2], f.args[3]);
        }
    }
    EdReportPrintf(report, "\r\n");

    EdReportSection(report, "Stack");
    for (uint32_t done = 0; done < kEdStackDumpBytes; done += 16) {
        uintptr_t addr = c.esp + done;
        // Unlike the register and code dumps, this one ends at the first unreadable row instead of
        // skipping it.
        if (!ops.read(ops.user, addr, row, 16)) break;
        EdReportPrintf(report, "%p  %08x %08x %08x %08x ", pAddr(addr), ByteLoad32(row),
                       ByteLoad32(row + 4), ByteLoad32(row + 8), ByteLoad32(row + 12));
        EdReportAscii(report, row, 16);
        EdReportPrintf(report, "\r\n");
    }
    EdReportPrintf(report, "\r\n");
}

// Copies the log queue from its head, leaving out a line whose text equals one of the last four
// printed. The level is not compared. Lines A, A, B, A come out as A, B.
void EdReportLogQueue(EdReport* report) {
    EdReportSection(report, "LogQueue");
    // The last four lines written, so that a burst of one line shows once.
    char16_t ring[4][kLogLineChars] = {};
    uint32_t next = 0;
    LogQueueRec* reader = LogQueueOpen(kLogQueueFromHead);
    uint32_t level = 0;
    while (const char16_t* line = LogQueueRead(reader, &level)) {
        bool seen = false;
        for (auto& old : ring) {
            if (StrCmpW(old, line) == 0) {
                seen = true;
                break;
            }
        }
        // A repeat does not enter the ring, so it cannot push out the other remembered lines.
        if (seen) continue;
        EdReportPrintf(report, "(%u) %S\r\n", level, line);
        StrCopyW(ring[next], line, kLogLineChars);
        // The mask wraps 3 back to 0 and works only while the ring's size is a power of two.
        next = (next + 1) & 3;
    }
    LogQueueClose(reader);
    EdReportPrintf(report, "\r\n");
}

void EdAddReportInfo(const char* title, const char* text) {
    Array<char>& extra = pExtraInfo();
    // New text begins where the old null stood: with 10 characters stored the count is 11 and
    // start is 10. The fold below then covers the title and text just added, without the final
    // null.
    uint32_t start = extra.Count() ? extra.Count() - 1 : 0;
    StrBufPrintfA(extra, "*--> %s <--*\r\n", title);
    StrBufPrintfA(extra, "%s\r\n", text);
    pFoldLineFeeds(extra.Data() + start, extra.Count() - 1 - start);
}

// Gives an empty string, not null, when nothing was added. The pointer leads into the shared
// buffer, so use it before the next EdAddReportInfo, which can grow that buffer.
const char* EdGetReportInfo() {
    Array<char>& extra = pExtraInfo();
    return extra.Count() ? extra.Data() : "";
}

// Text that is too long is cut to the room left, where EdReportAscii would drop it. The
// subtraction relies on length never passing kEdReportTextSize - 1; beyond that the unsigned room
// would wrap to a huge value.
void EdReportExtraInfo(EdReport* report) {
    const char* extra = EdGetReportInfo();
    uint32_t size = StrLenA(extra);
    uint32_t room = kEdReportTextSize - 1 - report->length;
    if (size > room) size = room;
    for (uint32_t i = 0; i < size; ++i) report->text[report->length + i] = extra[i];
    report->length += size;
    report->text[report->length] = 0;
}

// A null message prints as nothing, and a null file prints as "EdError" before the line number.
void EdReportAssertionHead(EdReport* report, const char* message, const char* file, int32_t line) {
    EdReportSection(report, "Crash");
    EdReportPrintf(report, "%s: %s\r\n%s(%d)\r\n", "Assertion", message ? message : "",
                   file ? file : "EdError", static_cast<int>(line));
}

void EdReportExceptionHead(EdReport* report, uint32_t code, bool accessViolation, bool written,
                           uintptr_t address) {
    EdReportSection(report, "Crash");
    EdReportPrintf(report, "%s: %08x %s\r\n", "Exception", code, "");
    // Only an access violation has a meaningful address; address 0x10 on a read gives "Memory at
    // address 00000010 could not be read". For other codes address and written are ignored.
    if (accessViolation)
        EdReportPrintf(report, "Memory at address %08zx could not be %s\r\n", address,
                       written ? "written" : "read");
}
