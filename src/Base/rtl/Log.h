#pragma once
// The diagnostic log. Any thread formats a line at one of four levels; the
// line goes to up to four registered sinks. The sink that the client
// registers is the log queue, an in-memory list of the lines logged while a
// reader is open, which the crash report prints. A throttled form suppresses a
// line that the same source position logged with the same text in the last
// 10 seconds.
//
// The queue keeps at most kLogQueueMaxLines lines and kLogQueueMaxBytes bytes
// of records: past either bound the oldest lines are dropped (never a line a
// reader is holding), so a reader kept open for the life of the process does
// not pin every line in memory.

#include <cstdarg>
#include <cstdint>

#include "Base/rtl/Str.h"

enum : uint32_t {
    kLogDebug = 0,
    kLogPerf = 1,
    kLogError = 2,
    kLogFatal = 3,
    kLogLevels = 4,
    // Not a level: LogQueueRead reports it when there is no line.
    kLogNoLine = 4,
};

// A line is formatted into this many characters: longer lines are cut to
// kLogLineChars - 1.
constexpr uint32_t kLogLineChars = 1024;
constexpr uint32_t kLogMaxSinks = 4;
constexpr uint32_t kLogOnceMs = 10000;
constexpr uint32_t kLogQueueMaxLines = 1000;
constexpr uint32_t kLogQueueMaxBytes = 256 * 1024;
// LogQueueOpen flag: place the reader at the head (it sees every line held).
constexpr uint32_t kLogQueueFromHead = 1;

using LogSinkProc = void (*)(uint32_t level, const char16_t* text);
// A reader of the log queue, opaque.
struct LogQueueRec;

// "Debug", "Perf", "Error", "Fatal"; "" for any other value.
const char* LogLevelName(uint32_t level);

// Format (the client's printf dialect) and pass the line to every sink.
// The format must not be null and the level must be below kLogLevels.
// 8-bit lines are widened with the ANSI code page.
void LogPrintfA(uint32_t level, const char* format, ...) ZV_PRINTF(2, 3);
void LogVPrintfA(uint32_t level, const char* format, va_list args);
void LogPrintfW(uint32_t level, const char16_t* format, ...);
void LogVPrintfW(uint32_t level, const char16_t* format, va_list args);

// Stores the sink in the first empty slot; with all slots taken, nothing.
void LogAddSink(LogSinkProc sink);
// Clears the slot holding the sink, if any.
void LogRemoveSink(LogSinkProc sink);
// Calls the sinks in slot order without taking the log lock.
void LogDispatch(uint32_t level, const char16_t* text);

// Throttled log: logs the formatted line unless the same file (the address
// of the caller's file-name string), line and text were logged in the last
// kLogOnceMs milliseconds.
void LogOnceA(uint32_t level, const char* file, uint32_t line, const char* format, ...)
    ZV_PRINTF(4, 5);
void LogOnceW(uint32_t level, const char* file, uint32_t line, const char16_t* format, ...);

// Opens a reader at the tail (sees lines logged from now on) or, with
// kLogQueueFromHead, at the head. The first open reader registers
// LogQueueSink.
LogQueueRec* LogQueueOpen(uint32_t flags);
// The queue's sink: stores the line when a reader is open.
void LogQueueSink(uint32_t level, const char16_t* text);
// The next line after the reader and its level, or null with kLogNoLine.
// The text stays valid until the next read by this reader or its close.
const char16_t* LogQueueRead(LogQueueRec* reader, uint32_t* level);
// Frees the reader and the lines no reader stands before; the last close
// unregisters LogQueueSink.
void LogQueueClose(LogQueueRec* reader);
// Frees the lines before the first reader.
void LogQueueTrim();

// The millisecond clock of the throttle: TimeGetMs, or the one set here
// (tests put their own in; null restores TimeGetMs). Returns the previous.
using LogTimeProc = uint32_t (*)();
LogTimeProc LogSetTimeProc(LogTimeProc proc);

// The widening of 8-bit lines: (dst, src, n characters) cut to n - 1 and
// terminated. The platform installs the ANSI code page's conversion
// (OsStrAnsiToWide) at start-up; until then bytes widen as Latin-1. Null
// restores that. Returns the previous.
using LogAnsiToWideProc = uint32_t (*)(char16_t* dst, const char* src, uint32_t n);
LogAnsiToWideProc LogSetAnsiToWideProc(LogAnsiToWideProc proc);
