// Client heap and the byte routines.
#include "Base/rtl/Mem.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/MemRuntime.h"

namespace {

// The heap's two words: the out-of-memory busy flag and the
// leak-report-off flag.
std::atomic<int32_t> s_oomBusy{0};
std::atomic<bool> s_leakReportOff{false};
std::atomic<MemThreadExitProc> s_threadExit{nullptr};
std::atomic<const MemWatch*> s_watch{nullptr};

void* pAlloc(uint32_t size, uint32_t flags, const char* file, int32_t line) {
    void* p = std::malloc(size);
    if (p == nullptr && size == 0) p = std::malloc(1);
    if (p == nullptr) MemOutOfMemory(file, line);
    if (flags & MEM_FLAG_ZERO) MemZero(p, size);
    if (const MemWatch* w = s_watch.load(std::memory_order_relaxed))
        w->allocated(p, size, w->context);
    return p;
}

// A moving reallocation under a watch: the watch sees the old block go.
void* pWatchedMove(void* block, uint32_t size, const char* file, int32_t line) {
    void* p = pAlloc(size, 0, file, line);
    const uint32_t old = MemSize(block);
    MemCopy(p, block, old < size ? old : size);
    MemFree(block);
    return p;
}

}  // namespace

void* MemAlloc(uint32_t size, uint32_t flags, const char* file, int32_t line) {
    ASSERTMSG(size < MEM_SIZE_LIMIT, "Allocation too large");
    return pAlloc(size, flags, file, line);
}

void* MemRealloc(void* block, uint32_t size, uint32_t flags, const char* file, int32_t line) {
    ASSERTMSG(size < MEM_SIZE_LIMIT, "Allocation too large");
    if (block == nullptr) return pAlloc(size, flags, file, line);
    const MemWatch* w = s_watch.load(std::memory_order_relaxed);
    if (flags & MEM_FLAG_INPLACE) {
        if (!MemRtResizeInPlace(block, size)) return nullptr;
        if (w) w->allocated(block, size, w->context);
        return block;
    }
    if (w) return pWatchedMove(block, size, file, line);
    // A zero-size reallocation keeps a valid block (the runtime's realloc to 0
    // may free the block and answer null, which is no failure).
    void* p = std::realloc(block, size ? size : 1);
    if (p == nullptr) MemOutOfMemory(file, line);
    return p;
}

void MemFree(void* block) {
    if (block == nullptr) return;
    if (const MemWatch* w = s_watch.load(std::memory_order_relaxed))
        w->freeing(block, MemSize(block), w->context);
    std::free(block);
}

void MemSetWatch(const MemWatch* watch) { s_watch.store(watch); }

uint32_t MemSize(const void* block) {
    if (block == nullptr) return 0;
    return static_cast<uint32_t>(MemRtSize(const_cast<void*>(block)));
}

void* MemDup(const void* source, uint32_t size, uint32_t flags, const char* file, int32_t line) {
    void* p = MemAlloc(size, flags, file, line);
    MemCopy(p, source, size);
    return p;
}

void MemOutOfMemory(const char* file, int32_t line) {
    if (s_oomBusy.exchange(1) != 0) {
        // Another thread is already reporting: this one ends itself.
        if (MemThreadExitProc proc = s_threadExit.load()) proc(1);
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    EdAssertFailed("Out of memory", file, line);
}

void MemSuppressLeakReport() { s_leakReportOff.store(true); }

bool MemIsLeakReportSuppressed() { return s_leakReportOff.load(); }

MemThreadExitProc MemSetThreadExitProc(MemThreadExitProc proc) {
    return s_threadExit.exchange(proc);
}

// ---- Byte routines -------------------------------------------------------------

uint32_t MemCopy(void* dst, const void* src, uint32_t n) {
    // The runtime's copy moves whole words and then the 0-3 remaining bytes,
    //, and needs no alignment.
    if (n) std::memcpy(dst, src, n);
    return n;
}

void MemMove(void* dst, const void* src, uint32_t n) {
    if (n) std::memmove(dst, src, n);
}

void MemFill(void* dst, uint32_t value, uint32_t n) {
    if (n) std::memset(dst, static_cast<unsigned char>(value & 0xff), n);
}

void MemZero(void* dst, uint32_t n) {
    if (n) std::memset(dst, 0, n);
}

void MemWipe(void* dst, uint32_t n) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(dst);
    for (uint32_t i = 0; i < n; ++i) p[i] = 0;
}

int MemCompare(const void* a, const void* b, uint32_t n) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (uint32_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

void MemAbandon() { MemSuppressLeakReport(); }
