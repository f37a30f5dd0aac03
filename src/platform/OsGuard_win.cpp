/*
 * Runs a callback so that a fault in it comes back as false. Each run links a jump buffer on its
 * own stack frame into a per-thread chain, and one process-wide handler jumps to the chain's head.
 */
#include "platform/OsGuard.h"

#include <windows.h>

#include <intrin.h>

#include <cstdint>

namespace {

struct SehGuard {
    void* jump[5];
    uintptr_t frameHead;  // the thread's handler chain (32-bit Windows)
    SehGuard* outer;
};

thread_local SehGuard* t_guard = nullptr;

LONG CALLBACK pGuardHandler(EXCEPTION_POINTERS* e) {
    SehGuard* g = t_guard;
    if (!g || (e->ExceptionRecord->ExceptionCode & 0xC0000000u) != 0xC0000000u)
        return EXCEPTION_CONTINUE_SEARCH;
    // Unlinked before the jump, so a later fault goes to the outer guard and not to this finished
    // one.
    t_guard = g->outer;
    __builtin_longjmp(g->jump, 1);
}

__attribute__((noinline)) bool pSehRun(void (*body)(void*), void* context) {
    static PVOID handler = AddVectoredExceptionHandler(1, pGuardHandler);
    (void)handler;
    SehGuard g{};
    g.outer = t_guard;
#if defined(__i386__)
    g.frameHead = __readfsdword(0);
#endif
    if (__builtin_setjmp(g.jump)) {
#if defined(__i386__)
        // The handler chain as it was at the guard: the abandoned frames' entries go.
        __writefsdword(0, g.frameHead);
#endif
        return false;
    }
    t_guard = &g;
    body(context);
    t_guard = g.outer;
    return true;
}

}  // namespace

bool OsGuardRun(void (*body)(void* context), void* context) {
    SehGuard* outer = t_guard;
    try {
        return pSehRun(body, context);
    } catch (...) {
        // A C++ throw skips the unlinking in pSehRun, which would leave t_guard pointing into a
        // dead frame.
        t_guard = outer;
        return false;
    }
}
