// Host stand-in: the host builds start no other program, so no update is
// ever handed over.
#include "platform/OsPatch.h"

uint32_t OsPatchRun(const void*, uint32_t, const char16_t*, uint32_t) { return 0; }
bool OsPatchFinish(OsPatchVerifyProc) { return true; }
