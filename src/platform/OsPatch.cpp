#include "platform/OsPatch.h"

#include "Base/rtl/EdAssert.h"

const char16_t* OsPatchCommandArgs(const char16_t* line) {
    ASSERT(line);
    const char16_t* p = line;
    if (*p == u'"') {
        ++p;
        while (*p && *p != u'"') ++p;
        if (!*p) return p;  // no closing quote: no arguments
        ++p;
    }
    while (*p && *p != u' ') ++p;
    return p;
}
