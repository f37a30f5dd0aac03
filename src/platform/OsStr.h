#pragma once
// Conversions between the program's 16-bit text and 8-bit code pages, and
// interlocked counters. The Win32 wrappers that take or return text are
// declared in OsStr_win.h for the Windows bindings.

#include <cstdint>

constexpr uint32_t OS_CP_ANSI = 0;  // the system ANSI code page
constexpr uint32_t OS_CP_UTF8 = 65001;
constexpr uint32_t OS_CP_WESTERN = 1252;

// Converts the whole source into n bytes and returns the bytes written
// without the terminator. A destination too small is cut: its last byte
// becomes 0 and n - 1 is returned. n = 0 writes nothing and returns the
// length the text needs (0 when it cannot be converted). A null destination
// and n = 0xFFFFFFFF are fatal.
uint32_t OsStrWideToAnsiCp(char* dst, const char16_t* src, uint32_t n, uint32_t codePage);
uint32_t OsStrWideToAnsi(char* dst, const char16_t* src, uint32_t n);
// The same in the other direction, n counted in characters.
uint32_t OsStrAnsiToWideCp(char16_t* dst, const char* src, uint32_t n, uint32_t codePage);
uint32_t OsStrAnsiToWide(char16_t* dst, const char* src, uint32_t n);

// The value before the operation.
int32_t OsInterlockedAdd(volatile int32_t* target, int32_t value);
int32_t OsInterlockedExchange(volatile int32_t* target, int32_t value);

// The code-page converter: the Windows binding installs the system's; the
// portable one knows UTF-8 and Windows-1252 (which also stands in for the
// system ANSI code page). Each converts the whole text (terminator
// excluded) into at most n units and returns the units the whole text
// needs, or 0 when it cannot be converted; n = 0 only measures.
struct OsStrCodec {
    uint32_t (*wideToAnsi)(char* dst, uint32_t n, const char16_t* src, uint32_t codePage);
    uint32_t (*ansiToWide)(char16_t* dst, uint32_t n, const char* src, uint32_t codePage);
};
void OsStrSetCodec(const OsStrCodec* codec);
