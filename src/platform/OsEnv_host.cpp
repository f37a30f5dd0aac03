// Environment variables of the host process (UTF-8 values).
#include <cstdlib>
#include <cstring>

#include "Base/rtl/Str.h"
#include "platform/OsEnv.h"

bool OsEnvGetValue(const char* name, char16_t* out, uint32_t size) {
    if (out == nullptr || size == 0) return false;
    out[0] = 0;
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == 0) return false;
    const uint32_t bytes = uint32_t(std::strlen(value));
    char16_t wide[1024];
    // The terminator takes the last slot of wide, so 1023 bytes is the longest value accepted;
    // UTF-8 gives at most one UTF-16 unit per byte, so the converted text fits too.
    if (bytes >= 1024) return false;
    const uint32_t n = StrUtf8ToUtf16(wide, value, 1024, bytes);
    if (n + 1 > size) return false;
    StrCopyW(out, wide, size);
    return true;
}
