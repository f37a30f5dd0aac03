#pragma once
// The guard of the Direct3D back ends around calls into the driver (library
// binding, the display report, device creation, writes into locked buffers,
// the Direct3D 8 draws): a fault inside the call must not end the program.
// It is the platform's guard (platform/OsGuard.h), which catches C++
// exceptions and structured exceptions of error severity. Windows only.
//
//   HRESULT hr = E_FAIL;
//   if (!GrDxGuard([&] { hr = d3d->CreateDevice(...); })) hr = E_FAIL;
//
// A faulting body is abandoned where it faulted: its own objects are not
// destroyed, so keep the body to the driver call and plain values.

#include <cstdint>
#include <type_traits>

// Runs body(context); false when it raised an exception.
bool GrDxGuardRun(void (*body)(void* context), void* context);

template <class F>
bool GrDxGuard(F&& body) {
    using Body = std::remove_reference_t<F>;
    return GrDxGuardRun([](void* c) { (*static_cast<Body*>(c))(); }, &body);
}

// A creation call under the guard: its result, or `failed` with no object
// when it faulted (a fault inside the driver is one failed attempt).
template <class Result, class Object, class Call>
Result GrDxGuardCreate(Result failed, Object** object, Call call) {
    Result result = failed;
    if (GrDxGuard([&] { result = call(); })) return result;
    *object = nullptr;
    return failed;
}

// The buffer layers' line for a fault while writing locked memory, logged on
// a layer's first fault only (loggedOnce is the layer's process-wide flag).
void GrDxLogWriteFault(bool* loggedOnce, bool dynamic, bool dynaset, bool vertices,
                       const void* address, uint32_t size);
