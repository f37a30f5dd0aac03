/*
 * Sorts the exceptions of a guarded run and puts a thread's stack guard back after an overflow.
 * The filter reads the exception record and, to step over a breakpoint, edits the saved context
 * the system resumes from. The reset finds the stack through one of its own locals, so it has to
 * run on the thread that overflowed.
 */
#include "platform/OsFilter.h"

#include <windows.h>

#include "Base/rtl/EdAssert.h"

namespace {

constexpr DWORD kBreakpoint = 0x80000003u;
constexpr DWORD kStackOverflow = 0xC00000FDu;

}  // namespace

int32_t OsBreakFilter(void* exceptionPointers) {
    ASSERT(exceptionPointers);
    EXCEPTION_POINTERS* ep = static_cast<EXCEPTION_POINTERS*>(exceptionPointers);
    if (ep->ExceptionRecord->ExceptionCode != kBreakpoint) return 1;
    const uint8_t* at = static_cast<const uint8_t*>(ep->ExceptionRecord->ExceptionAddress);
    if (at[0] == 0xCC && (at[1] == 0xC3 || at[1] == 0xCC)) return 1;
#if defined(_M_X64) || defined(__x86_64__)
    // The saved pointer still names the one-byte 0xCC; without this step the same breakpoint would
    // be hit again on resuming.
    ep->ContextRecord->Rip += 1;
#else
    ep->ContextRecord->Eip += 1;
#endif
    return -1;
}

uint32_t OsStackGuardReset(uint32_t code) {
    if (code != kStackOverflow) return 0;
    uint8_t marker = 0;
    uint8_t* sp = &marker;  // an address on the current stack
    MEMORY_BASIC_INFORMATION mbi{};
    if (!VirtualQuery(sp, &mbi, sizeof(mbi))) return 0;
    uint8_t* base = static_cast<uint8_t*>(mbi.AllocationBase);
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    const uintptr_t page = si.dwPageSize;
    uintptr_t guarantee = 0;
    if (GetVersion() < 0x80000000u) {
        using SetGuarantee = BOOL(WINAPI*)(PULONG);
        HMODULE k32 = GetModuleHandleA("kernel32.dll");
        auto set = k32 ? reinterpret_cast<SetGuarantee>(reinterpret_cast<void*>(
                             GetProcAddress(k32, "SetThreadStackGuarantee")))
                       : nullptr;
        // A size of 0 asks for the current guarantee without changing it.
        ULONG size = 0;
        if (set && set(&size)) guarantee = size;
    }
    // With 4096-byte pages a guarantee of 5000 rounds up to 8192 and gains a page, 12288; no
    // guarantee gives the two-page minimum, 8192.
    uintptr_t guard = guarantee ? ((guarantee + page - 1) / page) * page + page : 0;
    if (guard < 2 * page) guard = 2 * page;
    uint8_t* spPage = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(sp) & ~(page - 1));
    uint8_t* start = spPage - guard;
    if (spPage < base + guard + page) return 0;  // would begin less than a page above the base
    if (!VirtualAlloc(start, guard, MEM_COMMIT, PAGE_READWRITE)) return 0;
    DWORD old = 0;
    return VirtualProtect(start, guard, PAGE_READWRITE | PAGE_GUARD, &old) ? 1 : 0;
}
