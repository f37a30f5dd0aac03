#pragma once
// The stylist's rules: the body-scale slider against the appearance word's
// scale field, the appearance word a set of choices gives, how a choice wraps
// into its limits, and the random choice.

#include <cstdint>

constexpr uint32_t GM_HAIR_SCALE_NORMAL = 8;  // the slider's normal size
constexpr uint32_t GM_HAIR_SCALE_HIGHEST = 15;
constexpr uint32_t GM_HAIR_NO_CHOICE = 0xFFFFFFFF;

// Slider value 0-15 to the 4-bit scale field and back: (s - 8) & 15 both ways.
uint32_t GmHairStyleScaleToField(uint32_t slider);
uint32_t GmHairStyleScaleFromField(uint32_t field);
// The base appearance word with the choices in their fields: style below 64,
// hair colour, skin colour and face below 32, scale below 16; a value out of
// its range leaves its field; flipSex inverts the sex.
uint32_t GmHairStyleApply(uint32_t base, uint32_t style, uint32_t hairColour, uint32_t skinColour,
                          uint32_t face, uint32_t scale, bool flipSex);
// A requested choice within 0..highest: highest + 1 wraps to 0, anything
// above (GM_HAIR_NO_CHOICE included) becomes the highest.
uint32_t GmHairStyleWrapChoice(uint32_t requested, uint32_t highest);
// The random choice among count options; with no option the current choice stays.
uint32_t GmHairStyleRandomChoice(uint32_t random, uint32_t count, uint32_t current);
