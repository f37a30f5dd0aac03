#pragma once
// The process command line as one 16-bit string.

const char16_t* OsCmdGetLine();
