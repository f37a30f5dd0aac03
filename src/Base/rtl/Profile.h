#pragma once
// Profile store: INI-like configuration text in memory. Named sections hold
// named keys, each key a list of 16-bit string values indexed from 0; section
// and key names compare ignoring the case of A-Z. Sections and keys keep the
// order in which they were first seen.
//
// Text form (16-bit, starting with the byte-order mark 0xFEFF):
//   [Section]          ; a comment starts at ';' after a blank
//   key = v0, v1 , "quoted, value"
// Every marked text parses to something; a text without the mark is logged
// and ignored. ProfileSaveText writes a text that ProfileParseText reads back
// to the same sections, keys and values (values that would not survive bare
// are quoted).
//
// Every operation takes the profile handle first; a handle that does not
// resolve or a null name where one is needed is a fatal assertion.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

using HProfile = HHandle;
using HProfSectionEnum = HHandle;
using HProfKeyEnum = HHandle;

// Names and values are formatted into buffers of this many characters when
// saved: longer ones are cut to one less.
constexpr uint32_t PROFILE_SAVE_CHARS = 4096;

// A new empty profile.
HProfile ProfileCreate();

// Parses count characters of profile text (as read from a profile file) into
// the profile: keys and values add to and override what is there. 1, or 0
// when the text does not start with the byte-order mark (logged, ignored).
uint32_t ProfileParseText(HProfile profile, const char16_t* text, uint32_t count);

// Appends the profile's text (byte-order mark first, CR LF line ends) to out.
void ProfileSaveText(HProfile profile, Array<char16_t>& out);

// Value index of the key, or def when the section, key or index is missing
// or the value is empty. The result stays valid until the entry changes or
// the profile is destroyed.
const char16_t* ProfileGetString(HProfile profile, const char16_t* section, const char16_t* key,
                                 const char16_t* def, uint32_t index);
// Value index converted (base from the prefix); def when missing or when no
// digit could be read (logged). Trailing non-blank characters are logged.
int32_t ProfileGetInt(HProfile profile, const char16_t* section, const char16_t* key, int32_t def,
                      uint32_t index);
uint32_t ProfileGetUnsigned(HProfile profile, const char16_t* section, const char16_t* key,
                            uint32_t def, uint32_t index);
float ProfileGetFloat(HProfile profile, const char16_t* section, const char16_t* key, float def,
                      uint32_t index);

// Stores a copy of value at the index, creating the section and key as
// needed (a null value only creates them).
void ProfileSetString(HProfile profile, const char16_t* section, const char16_t* key,
                      const char16_t* value, uint32_t index);
// Stores the value formatted "%u".
void ProfileSetUnsigned(HProfile profile, const char16_t* section, const char16_t* key,
                        uint32_t value, uint32_t index);

// Enumerators hold a reference on the profile: it outlives its own handle
// until the last enumerator is closed (HandleClose).
HProfSectionEnum ProfileSectionEnumCreate(HProfile profile);
// The next section's name, null at the end.
const char16_t* ProfileSectionEnumNext(HProfSectionEnum e);
// Empty when the section does not exist.
HProfKeyEnum ProfileKeyEnumCreate(HProfile profile, const char16_t* section);
// The next key's name, null at the end.
const char16_t* ProfileKeyEnumNext(HProfKeyEnum e);
