#pragma once
// The appearance word of a character as the composite models read it: face,
// hair colour and style, profession, race, height, sex and skin colour, and
// the height scale that follows from it.
//
//   CpsAppearance a;
//   if (!CpsAppearanceDecode(word, &a)) ...;   // race 3 or profession 11-15
//   float s = CpsHeightScale(word, a.sex, a.profession);

#include <cstdint>

constexpr uint32_t CPS_RACES = 3;

struct CpsAppearance {
    uint32_t face;
    uint32_t hairColor;
    uint32_t hairStyle;
    uint32_t profession;
    uint32_t race;
    int32_t height;  // -8 to 7
    uint32_t sex;
    uint32_t skin;
};

// The eight fields of the word; 1 when race (below 3) and profession (below
// 11) name something the composite data knows, else 0 (fields still filled).
uint32_t CpsAppearanceDecode(uint32_t word, CpsAppearance* out);
// The profession's height range (base -0.08 to base +0.08, 0.06 lower for
// sex 1) at the word's height field; profession below 11, sex below 2.
float CpsHeightScale(uint32_t word, uint32_t sex, uint32_t profession);
