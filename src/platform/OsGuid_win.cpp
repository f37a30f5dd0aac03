// GUIDs through ole32's CoCreateGuid (loaded by name on first use), and the
// user and computer names.

#include <windows.h>

#include "Base/rtl/Mem.h"
#include "platform/OsDll.h"
#include "platform/OsGuid.h"
#include "platform/OsStr.h"

namespace {

using CoCreateGuidProc = HRESULT(WINAPI*)(GUID*);
// Loaded on first use and kept for the life of the process.
HOsDll s_ole32;
CoCreateGuidProc s_createGuid;

}  // namespace

bool OsCreateGuid(uint8_t guid[16]) {
    if (s_createGuid == nullptr) {
        if (s_ole32 == nullptr) s_ole32 = OsDllLoad("ole32.dll");
        s_createGuid = OsDllProc<CoCreateGuidProc>(s_ole32, "CoCreateGuid");
    }
    GUID g;
    if (s_createGuid == nullptr || FAILED(s_createGuid(&g))) {
        MemZero(guid, 16);
        return false;
    }
    // Stored field by field, least significant byte first, as the structure lies in memory.
    for (int i = 0; i < 4; ++i) guid[i] = static_cast<uint8_t>(g.Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) guid[4 + i] = static_cast<uint8_t>(g.Data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) guid[6 + i] = static_cast<uint8_t>(g.Data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) guid[8 + i] = g.Data4[i];
    return true;
}

void OsGetUserName(char16_t* out, uint32_t size) {
    char name[257];
    DWORD n = sizeof(name);
    if (!GetUserNameA(name, &n)) name[0] = 0;
    OsStrAnsiToWide(out, name, size);
}

void OsGetComputerName(char16_t* out, uint32_t size) {
    char name[16];
    DWORD n = sizeof(name);
    if (!GetComputerNameA(name, &n)) name[0] = 0;
    OsStrAnsiToWide(out, name, size);
}
