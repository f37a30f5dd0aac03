#pragma once
// Constant character rules: professions, chapters, factions, attributes,
// appearance choices of character creation, costumes and the composite
// texture layout of character models.

#include <cstdint>

constexpr uint32_t CONST_PROFESSIONS = 11;  // 0 = none, 1-10
constexpr uint32_t CONST_CHAPTERS = 6;
constexpr uint32_t CONST_FACTIONS = 4;
constexpr uint32_t CONST_ATTRIBUTES = 51;

// ---- Professions, chapters, factions, attributes ------------------------------------

// Text ids of a profession's name and short name (0 = none).
uint32_t ConstCharGetProfessionName(uint32_t profession);
uint32_t ConstCharGetProfessionShortName(uint32_t profession);
// Text id of the creation card: 2059-2066 for 1-8, 31556 for 9, 34524 for 10, 0 for 0.
uint32_t ConstCharGetProfessionCardText(uint32_t profession);
// The chapter that introduced a profession: 0 for 0-6, 2 for 7 and 8, 3 for 9 and 10.
uint32_t ConstCharGetProfessionChapter(uint32_t profession);
uint32_t ConstCharGetFactionName(uint32_t faction);
// Text of a reward kind 1-3: 33633, 33635, 33634.
uint32_t ConstCharGetRewardKindText(uint32_t kind);

// Chapter texts (chapter below 6).
uint32_t ConstChapterGetName(uint32_t chapter);       // 2154, 40923, 40925, 40927, 57898, 72579
uint32_t ConstChapterGetGroupText(uint32_t chapter);  // 2153, 2155, 40924, 40926, 57897, 72578
uint32_t ConstChapterGetLabel(uint32_t chapter);
uint32_t ConstChapterGetCardText(uint32_t chapter);

uint32_t ConstAttribGetName(uint32_t attribute);
uint32_t ConstAttribGetDescription(uint32_t attribute);
// The profession an attribute belongs to, 11 = any.
uint32_t ConstAttribGetProfession(uint32_t attribute);

// 1 for the allegiance codes 0x6E6F6E63 and 0x6E6F6E6E, else 0.
uint32_t ConstAllegianceCodeExcluded(uint32_t code);

// ---- Appearance choices of character creation ----------------------------------------

// Choices of appearance part (below 8) in set (below 3) for profession (below
// 11) and sex (below 2).
uint32_t ConstCharGetAppearanceCount(uint32_t part, uint32_t set, uint32_t profession,
                                     uint32_t sex);
// Counts by profession 1-10 (and sex 0-1); others are fatal.
uint32_t ConstCharGetHairStyleCount(uint32_t profession, uint32_t sex);
uint32_t ConstCharGetHairColorCount(uint32_t profession);
uint32_t ConstCharGetSkinColorCount(uint32_t profession);
// The stored value of creation option index in a chapter set (below 3).
uint32_t ConstCharGetHairStyleValue(uint32_t option, uint32_t set, uint32_t profession,
                                    uint32_t sex);
uint32_t ConstCharGetHairColorValue(uint32_t option, uint32_t set, uint32_t profession);
uint32_t ConstCharGetSkinColorValue(uint32_t option, uint32_t set, uint32_t profession);
// How many options those value lists hold (field 2 hair style, 1 hair
// colour, 7 skin colour of the appearance word; 0 for other fields).
uint32_t ConstCharGetOptionCount(uint32_t field, uint32_t set, uint32_t profession, uint32_t sex);
// Finds a stored value among the option lists of the sets, the set in
// *raceSet first: 1 with *raceSet and *index set to where it stands, 0 when
// no list holds it (outputs unchanged).
uint32_t ConstCharMapHairStyle(uint32_t value, uint32_t profession, uint32_t* index,
                               uint32_t* raceSet, uint32_t sex);
uint32_t ConstCharMapSkinColor(uint32_t value, uint32_t profession, uint32_t* index,
                               uint32_t* raceSet);
uint32_t ConstCharMapHairColor(uint32_t value, uint32_t profession, uint32_t* index,
                               uint32_t* raceSet);

// ---- Costumes and composites -----------------------------------------------------------

// Body costume 1-23 whose part 3 for the profession index equals id; 0 when none.
uint32_t ConstCostumeFindBody(uint32_t id, uint32_t profession);
uint32_t ConstCostumeGetBodyPart(uint32_t costume, uint32_t part, uint32_t profession);
// Head costume 1-59 whose entry for the profession index equals id; 0 when none.
uint32_t ConstCostumeFindHead(uint32_t id, uint32_t profession);
uint32_t ConstCostumeGetHeadPart(uint32_t costume, uint32_t profession);

struct ConstBlitRect {
    uint32_t left;
    uint32_t top;
    uint32_t right;
    uint32_t bottom;
};
struct ConstBlitSize {
    uint32_t width;
    uint32_t height;
};
constexpr uint32_t CONST_BLIT_IDS = 6;
constexpr uint32_t CONST_BLIT_CAPE = 2;
// Item component slot 0-7 of a composite kind (below 20), 8 = undefined.
uint32_t ConstCompositeGetSlot(uint32_t kind);
const ConstBlitSize* ConstCompositeGetBlitSize(uint32_t blit);
// Image format of a blit target: DXT1, DXT5, DXT5, then 0 (none).
uint32_t ConstCompositeGetBlitFormat(uint32_t blit);
// The rectangles of a component slot in a blit target, in full-quality texels.
const ConstBlitRect* ConstCompositeGetBlitRects(uint32_t profession, uint32_t sex, uint32_t blit,
                                                uint32_t slot, uint32_t* count);

// ---- Heroes ---------------------------------------------------------------------------------

constexpr uint32_t CONST_HEROES = 38;
// The hero's 24-byte row as six words (hero id below 38).
const uint32_t* ConstHeroGet(uint32_t hero);
// The hero id of a mercenary slot 0-7: 28 + slot, 35 for slot 7.
uint32_t ConstMercenaryHeroId(uint32_t slot);
