// Environment variables through the Win32 wide calls.
#include "platform/OsEnv.h"

#include <windows.h>

bool OsEnvGetValue(const char* name, char16_t* out, uint32_t size) {
    if (out == nullptr || size == 0) return false;
    out[0] = 0;
    wchar_t wide[128];
    uint32_t i = 0;
    for (; name[i] && i + 1 < 128; ++i) wide[i] = wchar_t(uint8_t(name[i]));
    wide[i] = 0;
    auto* buffer = reinterpret_cast<wchar_t*>(out);
    const DWORD n = GetEnvironmentVariableW(wide, buffer, size);
    // 0: not set (or empty); size or more: the value needs a larger buffer.
    if (n == 0 || n >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}
