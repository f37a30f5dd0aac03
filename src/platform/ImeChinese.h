#pragma once
// Chinese input methods under IMM32: which input method is active (language,
// file version, device identifier), its reading string (the phonetic or
// radical keys typed so far, before any candidate exists), the orientation of
// its reading window, the input-method indexes of the mode record, and which
// typed characters count as input-method characters.
//
// Newer input methods export "GetReadingString" from their own file; older
// Microsoft ones keep the reading string in their private context data at
// places that depend on their version (32-bit Windows only).

#include <cstdint>

struct ImeImmApi;
struct OsInputMsg;

// Identity of the active Chinese input method.
struct ImeId {
    uint32_t id;         // major << 24 | minor << 16 | language (0x0404 or 0x0804)
    uint32_t versionLs;  // low word of the file version
    uint32_t device;     // bits 16-28 of the layout, or from the file name
};

void ImeChineseInit(const ImeImmApi* api);
void ImeChineseShutdown();

// Whether the active layout's input method is one whose reading string can be
// read; the words are filled as far as the identification got, even on false.
bool ImeGetImeId(ImeId* out);
// Forgets the cached identity (a new input method file was loaded).
void ImeChineseForget();

// The reading string of the window's context as an ImeReadingBlock, or null.
void* ImeBuildReading(uintptr_t window);
bool ImeIsReadingHorizontal(uint32_t layout, uint32_t id);
// The answer to IMN_PRIVATE; builds the reading block into the record's data.
bool ImeOnPrivate(OsInputMsg* record, bool candidateOpen);
bool ImeOnCloseCandidate(uint32_t languageClass);
uint32_t ImeGetChtIndex(uint32_t languageClass);
uint32_t ImeGetChsIndex(uint32_t languageClass);
bool ImeIsChsCharEvent(uint32_t languageClass, uintptr_t window, uint32_t character);

// Converts an 8-bit reading string with the input locale's code page; fills
// chars (room for count entries) and gives the entry that starts at or after
// the byte errorIndex in *cursor (IME_NO_INDEX for none). Returns the entries.
uint32_t ImeReadingFromBytes(const uint8_t* bytes, uint32_t count, uint32_t errorIndex,
                             char16_t* chars, uint32_t* cursor);
