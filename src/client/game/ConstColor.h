#pragma once
// Constant colours: team colours and tints, dye colours, guild cape colours
// and the skin and hair colour records of characters. A tint is the five
// values that the graphics engine's colour adjustment takes.

#include <cstdint>

struct ConstTint {
    float brightness;
    float contrast;
    float hue;  // radians
    float saturation;
    float value;
};

// A guild colour: colour and shade, each below 16.
struct ConstColorShade {
    uint32_t colour;
    uint32_t shade;
};

constexpr uint32_t CONST_TEAM_COLOR_LAST = 7;
constexpr uint32_t CONST_DYE_COLORS = 14;
constexpr uint32_t CONST_DYE_VARIANTS = 50;
constexpr uint32_t CONST_HAIR_COLOR_RECORDS = 243;
constexpr uint32_t CONST_SKIN_COLOR_RECORDS = 161;
constexpr uint32_t CONST_COLOR_RECORD_BYTES = 5;

// Team colour 1-7 (0 is fatal, above 7 counts as 7): ARGB, light ARGB, tint.
uint32_t ConstColorGetTeamColor(uint32_t team);
uint32_t ConstColorGetTeamColorLight(uint32_t team);
const ConstTint* ConstColorGetTeamTint(uint32_t team);

// hue radians = (hue, plus 100 when negative) x 0.06283186; saturation =
// s x 0.01 + 1; value = v x 0.01 + 1. out: {hue, saturation, value}.
void ConstColorHsvAdjust(int8_t hue, int8_t saturation, int8_t value, float* out);
// A 5-byte colour record as a tint: brightness (b0 - 128) / 255, contrast
// b1 x 4 / 256, hue b2 x 2 pi / 256, saturation b3 x 4 / 256, value b4 x 2 / 256.
void ConstColorRecordToTint(const uint8_t* record, ConstTint* out);
// A 5-byte dye record as RGB bytes: hue byte 2 / 255, saturation
// min(byte 3 / 64, 1), value byte 4 / 255 + 0.25, each channel clamped to 0-255.
void ConstColorDyeToRgb(const uint8_t* record, uint8_t* rgb);

// The tint of dye colour id (below 14).
void ConstColorGetTint(uint32_t dye, ConstTint* out);
// A guild colour's adjustment: brightness between the colour's two values by
// shade / 15, then its contrast, hue, saturation and value.
void ConstColorGetAdjust(const ConstColorShade* colour, ConstTint* out);
// (colour << 4) | shade; 16 or more is fatal.
uint32_t ConstColorPack(const ConstColorShade* colour);
// {p >> 4, p & 15} of a packed colour below 256.
ConstColorShade ConstColorSplit(uint32_t packed);

// The skin and hair colour records of a group (below 4), sex (below 2) and
// profession (below 11): the address of count 5-byte records; count 0 when
// none.
const uint8_t* ConstColorSkinGetColors(uint32_t group, uint32_t sex, uint32_t profession,
                                       uint32_t* count);
const uint8_t* ConstColorHairGetColors(uint32_t group, uint32_t sex, uint32_t profession,
                                       uint32_t* count);
// A record's flag word (index below 243 / 161); bit 0 offers the colour as a
// random default.
const uint32_t* ConstColorHairGetFlag(uint32_t index);
const uint32_t* ConstColorSkinGetFlag(uint32_t index);

// ---- Items ---------------------------------------------------------------------

constexpr uint32_t CONST_ITEM_COLOR_PACKED = 0x20000000;  // item flag: packed guild colour
constexpr uint32_t CONST_ITEM_COLOR_DEFAULT = 57400;

// 1 when the colour is the default one (57400 without item flag bit 29, 0 with it).
uint32_t ConstItemColorIsDefault(uint32_t colour, uint32_t itemFlags);
// The tint of an item colour: with item flag bit 29 the colour is a packed
// guild colour (ConstColorGetAdjust); without it a dye mix, for which the
// neutral tint is given.
void ConstItemColorGetTint(uint32_t colour, uint32_t itemFlags, uint32_t dyeCount, ConstTint* out);
// The index-th of the eight dye colours 9, 2, 3, 4, 5, 6, 7, 8; 0 from index 8 on.
uint32_t ConstItemGetDyeColor(uint32_t index);
// The 5-byte colour record of a dye colour (below 14) and variant (below 50).
const uint8_t* ConstItemGetDyeColorRow(uint32_t dye, uint32_t variant);
// The name text id of a dye colour (below 14).
uint32_t ConstItemGetDyeName(uint32_t dye);

// ---- Capes and guilds -------------------------------------------------------------

constexpr uint32_t CONST_CAPE_EMBLEMS = 174;
// {base texture file, trim texture file} of a cape shape (other than 0-8 uses 0).
const uint32_t* ConstCapeGetShape(uint32_t shape);
// The texture file of a pattern (other than 0-31 uses 0).
uint32_t ConstCapeGetPattern(uint32_t pattern);
// The address of an emblem's texture file id (174 or more uses 0; 0 = no file).
const uint32_t* ConstCapeEmblemGetFile(uint32_t emblem);
uint32_t ConstCapeEmblemCount();
// The tint of a packed cape colour (below 256): ConstColorGetAdjust of its
// colour and shade.
void ConstCapeGetColorTint(uint32_t packed, ConstTint* out);
uint32_t ConstGuildGetPatternCount();
uint32_t ConstGuildGetVariantCount();
// The gold price of a guild service (below 15) and 0.
void ConstGuildGetServicePrice(uint32_t service, uint32_t* price, uint32_t* word);
