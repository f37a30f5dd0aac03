// Windows binding of MemGetStatus: GlobalMemoryStatus, which
// caps its values as the system does.
#include <windows.h>

#include "platform/OsMem.h"

void MemGetStatus(uint32_t out[MEM_STATUS_WORDS]) {
    MEMORYSTATUS status = {};
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    const uint64_t bytes[6] = {
        status.dwTotalPhys,     status.dwAvailPhys,    status.dwTotalPageFile,
        status.dwAvailPageFile, status.dwTotalVirtual, status.dwAvailVirtual,
    };
    OsMemPackStatus(bytes, status.dwMemoryLoad, out);
}
