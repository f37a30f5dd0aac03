// Lets tests read what was logged: every line a queue reader holds, joined by
// newlines, with characters outside ASCII shown as '?'.
#pragma once

#include <cstdint>
#include <string>

#include "Base/rtl/Log.h"

inline std::string LogCaptureTake(LogQueueRec* reader) {
    std::string all;
    uint32_t level;
    while (const char16_t* line = LogQueueRead(reader, &level)) {
        for (const char16_t* p = line; *p; ++p) all += static_cast<char>(*p < 128 ? *p : '?');
        all += '\n';
    }
    return all;
}
