#pragma once
// The process command line as one 16-bit string.

#include <cstdint>

const char16_t* OsCmdGetLine();
// Blanks the characters [start, end) of the line (an end past it: to its
// end) in every copy the process keeps: the 16-bit line, the ANSI line and
// the runtime's argument strings that came from that part. For a secret
// that has been read: what stays parses as before without it.
void OsCmdErase(uint32_t start, uint32_t end);
