#pragma once
// Character classes of 16-bit text (name and chat-text rules), ASCII case
// conversion, and the runner of data upgrade chains that brings a versioned
// byte string up to the current version one step at a time.

#include <cstdint>

#include "Base/rtl/Array.h"

// Row (0..16) of the character range table that holds c, -1 for none.
int32_t CharRangeIndex(char16_t c);

// 1 for a letter (ASCII, Latin-1 and Extended-A, Greek, Cyrillic, kana,
// Bopomofo, Hangul, CJK ideographs, full-width Latin letters), else 0.
uint32_t StrIsLetterW(char16_t c);

char16_t CharToUpperAscii(char16_t c);
char16_t CharToLowerAscii(char16_t c);

// One upgrade step: writes the next version of size bytes at data into the
// emptied out array and returns nonzero, or returns 0 when it cannot convert.
using UpgradeStepProc = uint32_t (*)(uint32_t size, const uint8_t* data, void* extra,
                                     Array<uint8_t>* out);

// Runs steps[from] .. steps[to - 1] over the data. Returns to when every step
// succeeded, else the index of the first step that was missing or failed.
// out always ends holding the most recent version reached.
uint32_t UpgradeChainRun(uint32_t size, const uint8_t* data, uint32_t from, uint32_t to,
                         const UpgradeStepProc* steps, void* extra, Array<uint8_t>* out);
