#pragma once
// The checking wrappers of the platform function table are declared in
// ExeApi.h; this header names the source tags of their fatal checks.

#include "platform/ExeApi.h"

#define EXEIO_CHECK(expr, file, line)                                            \
    do {                                                                         \
        if (!(expr)) [[unlikely]]                                                \
            EdAssertFailed(#expr, (file), static_cast<int32_t>(line));           \
    } while (0)
