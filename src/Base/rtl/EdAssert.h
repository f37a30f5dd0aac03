#pragma once
// The fatal assertion entry that every module's internal checks end in.
// The crash reporter installs its own handler at start-up; until then the
// least form prints the message with file and line and exits with code 1.

#include <cstdint>

using EdAssertHandler = void (*)(const char* message, const char* file, int32_t line);

// Writes the report of a failed check and ends the process with exit code 1.
// A null file stands for "EdError".
[[noreturn]] void EdAssertFailed(const char* message, const char* file, int32_t line);

// Replaces the handler that EdAssertFailed calls; returns the previous one.
// A handler that returns still ends the process with exit code 1.
EdAssertHandler EdSetAssertHandler(EdAssertHandler handler);

#define ASSERT(expr)                                         \
    do {                                                     \
        if (!(expr)) EdAssertFailed("", __FILE__, __LINE__); \
    } while (0)
#define ASSERTMSG(expr, msg)                                    \
    do {                                                        \
        if (!(expr)) EdAssertFailed((msg), __FILE__, __LINE__); \
    } while (0)

// A module's own check: reports text under a fixed module name and line
// instead of the source position. Modules wrap it as
//   #define ZV_FOO_CHECK(expr, line) ASSERT_AT(expr, #expr, "Foo", line)
#define ASSERT_AT(expr, text, module, line)                               \
    do {                                                                  \
        if (!(expr)) [[unlikely]]                                         \
            EdAssertFailed((text), (module), static_cast<int32_t>(line)); \
    } while (0)
