#pragma once
// A small open-addressing table of {token, value} pairs that recognises a
// known token as a whole string or at the start of a text cursor (A-Z
// folded), and the colour conversions used by dye mixing and the colour
// constants.
//
// Tokens hash over the first minLength characters only, so tokens with a
// common beginning share a probe sequence and the first in table order wins:
// list a longer token before a shorter one with the same beginning.

#include <cstdint>

#include "Base/rtl/Array.h"

struct TokenPair {
    const char16_t* token;
    uint32_t value;
};

class CTokenTable {
public:
    // Keeps pointers to the caller's tokens. count > 0 and no empty token.
    CTokenTable(uint32_t count, const TokenPair* pairs);
    // 1 and the value when text is a whole token; else 0 and value -1.
    uint32_t Find(const char16_t* text, uint32_t* value) const;
    // 1 and the value when the text at *cursor begins with a token; the
    // cursor then moves past it. Else 0 and value -1.
    uint32_t Match(const char16_t** cursor, uint32_t* value) const;

private:
    struct Slot {
        const char16_t* token;
        uint32_t value;
        uint32_t hash;
        uint32_t length;
    };
    uint32_t pHash(const char16_t* text) const;
    Array<Slot> m_slots;
    uint32_t m_minLength = 0;
    uint32_t m_mask = 0;
};

// Averages n colours of 3 bytes each, rounding up.
void ColorAverage3(uint32_t n, const uint8_t* colours, uint8_t* out);
void ColorHslToRgb(float* r, float* g, float h, float s, float l, float* b);
void ColorRgbToHsl(float* h, float* s, float r, float g, float b, float* l);
