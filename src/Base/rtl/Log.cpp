#include "Base/rtl/Log.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Str.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

// A reader or line record of the log queue, a node of a doubly linked list
// in the order logged. A line record's text (terminated) follows the record
// in the same block; a reader's text is empty.
struct LogQueueRec {
    LogQueueRec* prev;
    LogQueueRec* next;
    uint32_t level;     // 0 to 3: a line; kLogNoLine: a reader
    uint32_t returned;  // reader: the line right after it was handed out
    uint32_t bytes;     // size of the whole block

    char16_t* Text() { return reinterpret_cast<char16_t*>(this + 1); }
    bool IsReader() const { return level == kLogNoLine; }
};

namespace {

// The one log lock. It must be recursive: LogQueueOpen and LogQueueClose
// register the queue sink while holding it.
using ILogLock = std::recursive_mutex;
using ILogGuard = std::lock_guard<ILogLock>;

struct IThrottleRec {
    const char* file;
    uint32_t line;
    uint32_t timeMs;
    std::u16string text;
};

// Until the platform installs the system's ANSI conversion, 8-bit text is
// widened byte by byte (Latin-1). Cut to n - 1 characters and terminated.
uint32_t pWidenLatin1(char16_t* dst, const char* src, uint32_t n) {
    uint32_t i = 0;
    for (; i + 1 < n && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
    dst[i] = 0;
    return i;
}

struct ILog {
    ILogLock lock;  // guards the sink slots' changes, the queue and the throttle list
    std::atomic<LogSinkProc> sinks[kLogMaxSinks] = {};
    LogQueueRec queue{};  // the list head: queue.next is the oldest record
    uint32_t readers = 0;
    uint32_t lines = 0;                 // line records held
    uint32_t lineBytes = 0;             // their blocks' bytes
    std::deque<IThrottleRec> throttle;  // oldest first
    std::atomic<LogTimeProc> timeProc{&TimeGetMs};
    std::atomic<LogAnsiToWideProc> ansiToWide{&pWidenLatin1};

    ILog() {
        queue.prev = queue.next = &queue;
        queue.level = kLogNoLine;
    }
    ~ILog() {
        for (LogQueueRec* r = queue.next; r != &queue;) {
            LogQueueRec* next = r->next;
            MemFree(r);
            r = next;
        }
    }
};

ILog& pLog() {
    static ILog log;
    return log;
}

// Built before main so that the first log line races nothing.
[[maybe_unused]] ILog& s_logInit = pLog();

// Formats an 8-bit line and widens it into wide (kLogLineChars characters).
void pFormatWideA(char16_t* wide, const char* format, va_list args) {
    char line[kLogLineChars];
    StrVPrintfA(line, kLogLineChars, format, args);
    pLog().ansiToWide.load()(wide, line, kLogLineChars);
}

LogQueueRec* pNewRec(uint32_t level, const char16_t* text) {
    uint32_t len = StrLenW(text);
    uint32_t bytes = static_cast<uint32_t>(sizeof(LogQueueRec)) + 2 * (len + 1);
    auto* rec = static_cast<LogQueueRec*>(MemAlloc(bytes, 0, "Log", 105));
    *rec = LogQueueRec{nullptr, nullptr, level, 0, bytes};
    StrCopyW(rec->Text(), text, len + 1);
    return rec;
}

void pUnlink(LogQueueRec* rec) {
    rec->prev->next = rec->next;
    rec->next->prev = rec->prev;
    rec->prev = rec->next = nullptr;
}

void pInsertBefore(LogQueueRec* rec, LogQueueRec* pos) {
    rec->prev = pos->prev;
    rec->next = pos;
    pos->prev->next = rec;
    pos->prev = rec;
}

// Unlinks and frees a line record. Under the lock.
void pFreeLine(ILog& log, LogQueueRec* rec) {
    pUnlink(rec);
    --log.lines;
    log.lineBytes -= rec->bytes;
    MemFree(rec);
}

// Frees the line records before the first reader. Under the lock.
void pTrim(ILog& log) {
    while (log.queue.next != &log.queue && !log.queue.next->IsReader()) {
        pFreeLine(log, log.queue.next);
    }
}

// The oldest line that no reader is holding (a line is held when it follows a
// reader whose returned flag is set, with only readers between), or null.
LogQueueRec* pOldestUnheld(ILog& log) {
    bool held = false;
    for (LogQueueRec* r = log.queue.next; r != &log.queue; r = r->next) {
        if (r->IsReader()) {
            held = held || r->returned;
        } else if (held) {
            held = false;
        } else {
            return r;
        }
    }
    return nullptr;
}

// Drops the oldest lines while the queue is over a bound. Under the lock.
void pEnforceBounds(ILog& log) {
    while (log.lines > kLogQueueMaxLines || log.lineBytes > kLogQueueMaxBytes) {
        LogQueueRec* victim = pOldestUnheld(log);
        if (!victim) break;
        pFreeLine(log, victim);
    }
}

void pLogOnce(uint32_t level, const char* file, uint32_t line, const char16_t* text) {
    ILog& log = pLog();
    {
        ILogGuard guard(log.lock);
        uint32_t now = log.timeProc.load()();
        while (!log.throttle.empty() && now - log.throttle.front().timeMs >= kLogOnceMs) {
            log.throttle.pop_front();
        }
        for (const IThrottleRec& r : log.throttle) {
            if (r.file == file && r.line == line && StrCmpW(r.text.c_str(), text) == 0) return;
        }
        log.throttle.push_back(IThrottleRec{file, line, now, text});
    }
    LogDispatch(level, text);
}

}  // namespace

const char* LogLevelName(uint32_t level) {
    static const char* const kNames[kLogLevels] = {"Debug", "Perf", "Error", "Fatal"};
    return level < kLogLevels ? kNames[level] : "";
}

// ---- Logging -------------------------------------------------------------------

void LogVPrintfA(uint32_t level, const char* format, va_list args) {
    ASSERT(format);
    ASSERT(level < kLogLevels);
    char16_t wide[kLogLineChars];
    pFormatWideA(wide, format, args);
    LogDispatch(level, wide);
}

void LogPrintfA(uint32_t level, const char* format, ...) {
    ASSERT(format);
    va_list args;
    va_start(args, format);
    LogVPrintfA(level, format, args);
    va_end(args);
}

void LogVPrintfW(uint32_t level, const char16_t* format, va_list args) {
    ASSERT(format);
    ASSERT(level < kLogLevels);
    char16_t line[kLogLineChars];
    StrVPrintfW(line, kLogLineChars, format, args);
    LogDispatch(level, line);
}

void LogPrintfW(uint32_t level, const char16_t* format, ...) {
    ASSERT(format);
    va_list args;
    va_start(args, format);
    LogVPrintfW(level, format, args);
    va_end(args);
}

void LogOnceA(uint32_t level, const char* file, uint32_t line, const char* format, ...) {
    ASSERT(format);
    ASSERT(level < kLogLevels);
    char16_t wide[kLogLineChars];
    va_list args;
    va_start(args, format);
    pFormatWideA(wide, format, args);
    va_end(args);
    pLogOnce(level, file, line, wide);
}

void LogOnceW(uint32_t level, const char* file, uint32_t line, const char16_t* format, ...) {
    ASSERT(format);
    ASSERT(level < kLogLevels);
    char16_t text[kLogLineChars];
    va_list args;
    va_start(args, format);
    StrVPrintfW(text, kLogLineChars, format, args);
    va_end(args);
    pLogOnce(level, file, line, text);
}

LogTimeProc LogSetTimeProc(LogTimeProc proc) {
    return pLog().timeProc.exchange(proc ? proc : &TimeGetMs);
}

LogAnsiToWideProc LogSetAnsiToWideProc(LogAnsiToWideProc proc) {
    return pLog().ansiToWide.exchange(proc ? proc : &pWidenLatin1);
}

// ---- Sinks ---------------------------------------------------------------------

void LogAddSink(LogSinkProc sink) {
    ASSERT(sink);
    ILog& log = pLog();
    ILogGuard guard(log.lock);
    for (auto& slot : log.sinks) {
        if (!slot.load()) {
            slot.store(sink);
            return;
        }
    }
}

void LogRemoveSink(LogSinkProc sink) {
    ILog& log = pLog();
    ILogGuard guard(log.lock);
    for (auto& slot : log.sinks) {
        if (slot.load() == sink) {
            slot.store(nullptr);
            return;
        }
    }
}

void LogDispatch(uint32_t level, const char16_t* text) {
    for (auto& slot : pLog().sinks) {
        if (LogSinkProc sink = slot.load()) sink(level, text);
    }
}

// ---- Log queue -------------------------------------------------------------------

LogQueueRec* LogQueueOpen(uint32_t flags) {
    ILog& log = pLog();
    LogQueueRec* reader = pNewRec(kLogNoLine, u"");
    ILogGuard guard(log.lock);
    pInsertBefore(reader, (flags & kLogQueueFromHead) ? log.queue.next : &log.queue);
    if (++log.readers == 1) LogAddSink(&LogQueueSink);
    return reader;
}

void LogQueueSink(uint32_t level, const char16_t* text) {
    ILog& log = pLog();
    LogQueueRec* rec = pNewRec(level, text);
    ILogGuard guard(log.lock);
    if (!log.readers) {  // no reader: lines are not kept
        MemFree(rec);
        return;
    }
    pInsertBefore(rec, &log.queue);
    ++log.lines;
    log.lineBytes += rec->bytes;
    pEnforceBounds(log);
}

const char16_t* LogQueueRead(LogQueueRec* reader, uint32_t* level) {
    ILog& log = pLog();
    ILogGuard guard(log.lock);
    LogQueueRec* found = nullptr;
    bool skip = reader->returned != 0;
    for (LogQueueRec* r = reader->next; r != &log.queue; r = r->next) {
        if (r->IsReader()) continue;
        if (skip) {
            skip = false;
            continue;
        }
        found = r;
        break;
    }
    pUnlink(reader);
    pInsertBefore(reader, found ? found : &log.queue);
    pTrim(log);
    reader->returned = found ? 1 : 0;
    *level = found ? found->level : kLogNoLine;
    return found ? found->Text() : nullptr;
}

void LogQueueClose(LogQueueRec* reader) {
    ASSERT(reader);
    ILog& log = pLog();
    ILogGuard guard(log.lock);
    pUnlink(reader);
    MemFree(reader);
    pTrim(log);
    if (--log.readers == 0) LogRemoveSink(&LogQueueSink);
}

void LogQueueTrim() {
    ILog& log = pLog();
    ILogGuard guard(log.lock);
    pTrim(log);
}
