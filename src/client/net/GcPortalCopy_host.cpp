// Host stand-in: no library copies are written off Windows.

#include "client/net/GcPortalCopy.h"

void GcPortalDeleteCopies(const char16_t*) {}

bool GcPortalWriteCopy(const char16_t*, const uint8_t*, uint32_t, char16_t* path, uint32_t) {
    path[0] = 0;
    return false;
}

void GcPortalDeleteCopy(const char16_t*) {}

uint32_t GcPortalOsMajor() { return 0; }
