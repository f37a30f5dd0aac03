#pragma once
// Identity: a new GUID, the user name and the computer name.

#include <cstdint>

// Fills 16 bytes; on failure they are zeroed and the result is false.
bool OsCreateGuid(uint8_t guid[16]);
// Empty strings on failure.
void OsGetUserName(char16_t* out, uint32_t size);
void OsGetComputerName(char16_t* out, uint32_t size);
