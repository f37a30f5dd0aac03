#pragma once
// The portal library's temporary copy in the user's temporary folder: the
// file the module is loaded from. Its name comes from the system's
// temporary-file naming with a prefix and ends in ".dll", so copies left by
// an earlier run are found by the prefix. Off Windows nothing is written.

#include <cstdint>

// Deletes every "<temp>\<prefix>*.dll".
void GcPortalDeleteCopies(const char16_t* prefix);
// Writes size bytes into a new copy and puts its path into path (chars
// characters). False, with nothing left behind, unless every byte was written.
bool GcPortalWriteCopy(const char16_t* prefix, const uint8_t* bytes, uint32_t size, char16_t* path,
                       uint32_t chars);
void GcPortalDeleteCopy(const char16_t* path);
// The major version of the running system (0 off Windows).
uint32_t GcPortalOsMajor();
