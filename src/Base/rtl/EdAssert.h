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

// The checks of every module: the report names the source file and line.
// ASSERTMSG adds a readable text; plain ASSERT leaves the message empty.
#define ASSERT(expr)                                \
    do {                                            \
        if (!(expr)) [[unlikely]]                   \
            EdAssertFailed("", __FILE__, __LINE__); \
    } while (0)
#define ASSERTMSG(expr, msg)                           \
    do {                                               \
        if (!(expr)) [[unlikely]]                      \
            EdAssertFailed((msg), __FILE__, __LINE__); \
    } while (0)

// A check reported at a source position that the caller passed in, for
// helpers that act on behalf of their caller (the heap's file and line tags).
#define ASSERT_AT(expr, msg, file, line)                               \
    do {                                                               \
        if (!(expr)) [[unlikely]]                                      \
            EdAssertFailed((msg), (file), static_cast<int32_t>(line)); \
    } while (0)
