#pragma once
// A guard around a call into code the program does not own (a driver, a
// system library): a fault inside the call must not end the program. A C++
// exception thrown past us is caught; a structured exception of error
// severity (an access violation) is taken by a vectored handler that jumps
// back to the innermost guard of the thread. Other exceptions go on to the
// usual handlers. Windows only.
//
//   BOOL ok = FALSE;
//   if (!OsGuard([&] { ok = query(&flags, 0); })) ...  // it faulted
//
// A faulting body is abandoned where it faulted: its own objects are not
// destroyed, so keep the body to the foreign call and plain values.

#include <type_traits>

// Runs body(context); false when it raised an exception.
bool OsGuardRun(void (*body)(void* context), void* context);

template <class F>
bool OsGuard(F&& body) {
    using Body = std::remove_reference_t<F>;
    return OsGuardRun([](void* c) { (*static_cast<Body*>(c))(); }, &body);
}
