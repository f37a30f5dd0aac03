// Host stand-in: the host builds install nothing, and none is registered.
#include "platform/InInstall.h"

uint32_t InInstallTo(const void*, uint32_t, const char16_t*, uint32_t) { return 0; }

bool InGetInstallPath(uint32_t n, char16_t* out, uint32_t* scope) {
    if (n) out[0] = 0;
    if (scope) *scope = 0;
    return false;
}
