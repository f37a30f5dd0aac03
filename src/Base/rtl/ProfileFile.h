#pragma once
// Profiles read from and saved to files by name (an archive name or a path).

#include <cstdint>

#include "Base/rtl/Profile.h"

// Reads the file's text into the profile; 1, or 0 when it cannot be opened.
uint32_t ProfileAddFile(HProfile profile, const char16_t* name);
// Writes the profile's text to the file; 1, or 0 when it cannot be written.
uint32_t ProfileSave(HProfile profile, const char16_t* name);
