#pragma once
// Two exception filters for the event scheduler's guarded run of a context.
// Windows builds only.

#include <cstdint>

// For an EXCEPTION_POINTERS record: 1 for any exception but a breakpoint, and
// for a breakpoint of a break routine (0xCC followed by 0xC3 or 0xCC); any
// other breakpoint is stepped over (the instruction pointer advances one byte)
// and the result is -1, continue execution.
int32_t OsBreakFilter(void* exceptionPointers);
// After a stack overflow (code 0xC00000FD): re-arms the guard pages below the
// current stack pointer; 1 when that worked, 0 otherwise or for any other code.
uint32_t OsStackGuardReset(uint32_t code);
