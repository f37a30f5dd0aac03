#pragma once
// Client heap and the byte routines.
//
// The heap is the one allocator of the program: every allocation names its
// caller's source file and line, a request must be below 0x7fffffff bytes,
// and running out of memory is fatal (MemOutOfMemory -> EdAssertFailed with
// "Out of memory" and the caller's tag). The only null result is an in-place
// reallocation (MEM_FLAG_INPLACE) that cannot keep the block where it is.

#include <cstddef>
#include <cstdint>

// Flags word of the allocating calls. Other bits are ignored.
enum : uint32_t {
    MEM_FLAG_INPLACE = 1,  // MemRealloc: resize in place only, never move
    MEM_FLAG_ZERO = 2,     // zero the new block (alloc, dup, realloc of null)
};

// Largest request plus one: size >= MEM_SIZE_LIMIT is a fatal assertion.
constexpr uint32_t MEM_SIZE_LIMIT = 0x7fffffffu;

// --- Client heap ---------------------------------------------

// Allocates size bytes (flag 2: zero-filled). Never returns null.
void* MemAlloc(uint32_t size, uint32_t flags, const char* file, int32_t line);

// Null block: as MemAlloc. Flag 1: resize in place; returns block when it now
// holds at least size bytes, else null (block unchanged, still the caller's).
// Otherwise may move; contents up to the smaller size kept; flag 2 does not
// zero the added part. Failure without flag 1 is fatal.
void* MemRealloc(void* block, uint32_t size, uint32_t flags, const char* file, int32_t line);

// Releases a block; null is ignored.
void MemFree(void* block);

// Usable size of a block as the runtime heap reports it (may exceed the
// requested size); 0 for null.
uint32_t MemSize(const void* block);

// MemAlloc(size, flags, file, line) followed by MemCopy of size bytes.
void* MemDup(const void* source, uint32_t size, uint32_t flags, const char* file, int32_t line);

// Reports "Out of memory" naming file and line and ends the process with
// exit code 1. Exactly one thread reports; any later caller ends itself.
[[noreturn]] void MemOutOfMemory(const char* file, int32_t line);

// Watches the heap (tests): told of every block handed out and of every block
// about to go back, so a test can look at what blocks still hold when they
// are freed. While a watch is set a moving reallocation allocates, copies and
// frees, so the old block is seen too. Null removes the watch. Set it only
// while no other thread uses the heap.
struct MemWatch {
    void (*allocated)(void* block, uint32_t size, void* context);
    void (*freeing)(void* block, uint32_t size, void* context);
    void* context;
};
void MemSetWatch(const MemWatch* watch);

// Sets the leak-report-off flag (the heap writes no listing either way).
void MemSuppressLeakReport();
bool MemIsLeakReportSuppressed();

// How a thread that runs out of memory while another is already reporting
// ends itself. The platform layer installs its thread-exit call (exit code
// 1); until then such a thread blocks forever while the reporting thread
// ends the process. Returns the previous procedure.
using MemThreadExitProc = void (*)(uint32_t exitCode);
MemThreadExitProc MemSetThreadExitProc(MemThreadExitProc proc);

// --- Byte routines -------------------------------------------

// Copies n bytes (32-bit words, then the 0-3 remaining bytes); the ranges
// must not overlap. Returns n.
uint32_t MemCopy(void* dst, const void* src, uint32_t n);
// Copies n bytes; the ranges may overlap.
void MemMove(void* dst, const void* src, uint32_t n);
// Fills n bytes with the low byte of value.
void MemFill(void* dst, uint32_t value, uint32_t n);
// Zeroes n bytes.
void MemZero(void* dst, uint32_t n);
// Zeroes n bytes through volatile stores, which the compiler keeps even
// right before the memory is freed or goes out of scope: for secrets.
void MemWipe(void* dst, uint32_t n);
// Compares unsigned bytes up to the first difference: -1, 0 or 1 (0 for n = 0).
int MemCompare(const void* a, const void* b, uint32_t n);
// On the way to an abnormal exit: switches off the heap's exit-time leak listing.
void MemAbandon();

// --- Tagging macros ---------------------------------------------------------
#define ALLOC(size) MemAlloc(static_cast<uint32_t>(size), 0, __FILE__, __LINE__)
#define ALLOCZERO(size) MemAlloc(static_cast<uint32_t>(size), MEM_FLAG_ZERO, __FILE__, __LINE__)
#define REALLOC(p, size) MemRealloc((p), static_cast<uint32_t>(size), 0, __FILE__, __LINE__)
#define FREE(p) MemFree(p)
#define MEMDUP(p, size) MemDup((p), static_cast<uint32_t>(size), 0, __FILE__, __LINE__)
