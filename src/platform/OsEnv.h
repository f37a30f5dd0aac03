#pragma once
// Environment variables of the process.

#include <cstdint>

// Copies the value of the variable into out (size characters, terminated);
// false, with out empty, when the variable is not set or its value does not
// fit.
bool OsEnvGetValue(const char* name, char16_t* out, uint32_t size);
