// Host stand-in: no GUID service and no user or computer names.

#include "platform/OsGuid.h"

bool OsCreateGuid(uint8_t guid[16]) {
    for (int i = 0; i < 16; ++i) guid[i] = 0;
    return false;
}

void OsGetUserName(char16_t* out, uint32_t size) {
    if (out && size) out[0] = 0;
}

void OsGetComputerName(char16_t* out, uint32_t size) {
    if (out && size) out[0] = 0;
}
