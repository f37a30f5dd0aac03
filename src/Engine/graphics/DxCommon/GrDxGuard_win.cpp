/*
 * Passes guarded bodies on to the platform guard and writes the single log line for a faulted
 * buffer write.
 */
#include "Engine/graphics/DxCommon/GrDxGuard.h"

#include "Base/rtl/Log.h"
#include "platform/OsGuard.h"

bool GrDxGuardRun(void (*body)(void* context), void* context) { return OsGuardRun(body, context); }

void GrDxLogWriteFault(bool* loggedOnce, bool dynamic, bool dynaset, bool vertices,
                       const void* address, uint32_t size) {
    if (*loggedOnce) return;
    *loggedOnce = true;
    // The format prints 32 bits, so a 64-bit address shows only its low half.
    LogPrintfA(kLogError, "Exception while outputting %s %s %s to 0x%08x size %u.\n",
               dynamic ? "dynamic" : "static", dynaset ? "dynaset" : "geoset",
               vertices ? "vertices" : "indices",
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)), size);
}
