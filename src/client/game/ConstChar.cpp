/*
 * Answers questions about professions, chapters, attributes, looks, costumes, texture blits and
 * heroes from constant tables and a few built-in lists. Most functions check their arguments with
 * an assert, flatten them into a row number and return one word of that row. Character options
 * take two steps: a group row gives a count and a first row, and the values follow from there in a
 * second table. The rectangles of a blit work the same way, but through a static copy that is
 * refreshed when the table revision changes.
 */
#include "client/game/ConstChar.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstTableRows.h"

namespace {

// Option list kinds of the creation option table.
enum : uint32_t {
    // These values are the outermost index of the option group table, so renumbering them would
    // select other rows.
    OPTION_HAIR_STYLE = 0,
    OPTION_HAIR_COLOR = 1,
    OPTION_SKIN_COLOR = 2,
};
constexpr uint32_t kSets = 3;

void pCheckProfession(uint32_t profession) {
    ASSERTMSG(profession < CONST_PROFESSIONS, "ConstChar: profession out of range");
}

// The row found holds the number of options in word 0 and the first row of their values in word 1.
const uint32_t* pOptionGroup(uint32_t kind, uint32_t set, uint32_t profession, uint32_t sex) {
    ASSERTMSG(set < kSets && profession < CONST_PROFESSIONS && sex < 2,
              "ConstChar: option group out of range");
    // Sex varies fastest, then profession, set and kind, which makes 66 rows per kind. Kind 1, set
    // 2, profession 4, sex 1 gives ((1 * 3 + 2) * 11 + 4) * 2 + 1 = row 119.
    return ConstTableRow(CONST_TABLE_OPTION_GROUP,
                         ((kind * kSets + set) * 11 + profession) * 2 + sex);
}

uint32_t pOptionValue(uint32_t kind, uint32_t option, uint32_t set, uint32_t profession,
                      uint32_t sex) {
    const uint32_t* group = pOptionGroup(kind, set, profession, sex);
    ASSERTMSG(option < group[0], "ConstChar: creation option out of range");
    // For a group of {8, 40}, options 0 to 7 are allowed and option 3 reads row 43.
    return ConstTableRow(CONST_TABLE_OPTION_VALUE, group[1] + option)[0];
}

// Searches for a value in all three sets and writes the set and index of the first match. The
// caller's set is tried first, so a value present in several sets keeps it. When nothing matches
// the answer is 0 and both outputs stay as they were.
uint32_t pOptionFind(uint32_t kind, uint32_t value, uint32_t profession, uint32_t sex,
                     uint32_t* index, uint32_t* raceSet) {
    ASSERT(index != nullptr && raceSet != nullptr);
    uint32_t first = *raceSet < kSets ? *raceSet : 0;
    for (uint32_t n = 0; n < kSets; ++n) {
        // Starting from set 2 the order is 2, 0, 1; a start outside the range was replaced by 0
        // above.
        uint32_t set = (first + n) % kSets;
        const uint32_t* group = pOptionGroup(kind, set, profession, sex);
        for (uint32_t i = 0; i < group[0]; ++i) {
            if (ConstTableRow(CONST_TABLE_OPTION_VALUE, group[1] + i)[0] == value) {
                *raceSet = set;
                *index = i;
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

uint32_t ConstCharGetProfessionName(uint32_t profession) {
    pCheckProfession(profession);
    return ConstTableRow(CONST_TABLE_PROFESSION, profession)[0];
}

uint32_t ConstCharGetProfessionShortName(uint32_t profession) {
    pCheckProfession(profession);
    return ConstTableRow(CONST_TABLE_PROFESSION, profession)[1];
}

// Professions 1 to 8 have consecutive ids, so 5 gives 2059 + 4 = 2063. Profession 0 has no text
// and answers 0, and the later ones have ids of their own.
uint32_t ConstCharGetProfessionCardText(uint32_t profession) {
    pCheckProfession(profession);
    if (profession == 0) return 0;
    if (profession <= 8) return 2059 + (profession - 1);
    return profession == 9 ? 31556 : 34524;
}

uint32_t ConstCharGetProfessionChapter(uint32_t profession) {
    pCheckProfession(profession);
    // Professions 0 to 6 answer 0, 7 and 8 answer 2, and those above answer 3; chapter 1 is never
    // a result.
    if (profession <= 6) return 0;
    return profession <= 8 ? 2 : 3;
}

uint32_t ConstCharGetFactionName(uint32_t faction) {
    ASSERTMSG(faction < CONST_FACTIONS, "ConstChar: faction out of range");
    return ConstTableRow(CONST_TABLE_FACTION, faction)[0];
}

uint32_t ConstCharGetRewardKindText(uint32_t kind) {
    // Kinds count from 1 and their ids are not in ascending order: kind 2 gives 33635 and kind 3
    // gives 33634, so the id cannot be computed from the kind.
    static constexpr uint32_t kTexts[3] = {33633, 33635, 33634};
    ASSERTMSG(kind >= 1 && kind <= 3, "ConstChar: reward kind out of range");
    return kTexts[kind - 1];
}

uint32_t ConstChapterGetName(uint32_t chapter) {
    // The ids follow no step, so each chapter needs its own entry. If CONST_CHAPTERS grows without
    // a new entry, the array still builds and the added chapter answers 0. The same holds for the
    // group texts below.
    static constexpr uint32_t kTexts[CONST_CHAPTERS] = {2154, 40923, 40925, 40927, 57898, 72579};
    ASSERTMSG(chapter < CONST_CHAPTERS, "ConstChapter: chapter out of range");
    return kTexts[chapter];
}

uint32_t ConstChapterGetGroupText(uint32_t chapter) {
    static constexpr uint32_t kTexts[CONST_CHAPTERS] = {2153, 2155, 40924, 40926, 57897, 72578};
    ASSERTMSG(chapter < CONST_CHAPTERS, "ConstChapter: chapter out of range");
    return kTexts[chapter];
}

uint32_t ConstChapterGetLabel(uint32_t chapter) {
    ASSERTMSG(chapter < CONST_CHAPTERS, "ConstChapter: chapter out of range");
    return ConstTableRow(CONST_TABLE_CHAPTER, chapter)[0];
}

uint32_t ConstChapterGetCardText(uint32_t chapter) {
    ASSERTMSG(chapter < CONST_CHAPTERS, "ConstChapter: chapter out of range");
    return ConstTableRow(CONST_TABLE_CHAPTER, chapter)[1];
}

uint32_t ConstAttribGetName(uint32_t attribute) {
    ASSERTMSG(attribute < CONST_ATTRIBUTES, "ConstAttrib: attribute out of range");
    return ConstTableRow(CONST_TABLE_ATTRIB, attribute)[0];
}

uint32_t ConstAttribGetDescription(uint32_t attribute) {
    ASSERTMSG(attribute < CONST_ATTRIBUTES, "ConstAttrib: attribute out of range");
    return ConstTableRow(CONST_TABLE_ATTRIB, attribute)[1];
}

// Word 2 of the same row whose words 0 and 1 give the name and the description.
uint32_t ConstAttribGetProfession(uint32_t attribute) {
    ASSERTMSG(attribute < CONST_ATTRIBUTES, "ConstAttrib: attribute out of range");
    return ConstTableRow(CONST_TABLE_ATTRIB, attribute)[2];
}

uint32_t ConstAllegianceCodeExcluded(uint32_t code) {
    // Only these two exact codes answer 1; any other, 0 included, answers 0.
    return code == 0x6E6F6E63 || code == 0x6E6F6E6E ? 1u : 0u;
}

uint32_t ConstCharGetAppearanceCount(uint32_t part, uint32_t set, uint32_t profession,
                                     uint32_t sex) {
    ASSERTMSG(part < 8 && set < kSets && profession < CONST_PROFESSIONS && sex < 2,
              "ConstChar: appearance part out of range");
    // Laid out like the option groups, with the part in place of the kind: part 1, set 0,
    // profession 2, sex 0 gives (3 * 11 + 2) * 2 = row 70.
    return ConstTableRow(CONST_TABLE_APPEARANCE,
                         ((part * kSets + set) * 11 + profession) * 2 + sex)[0];
}

uint32_t ConstCharGetHairStyleCount(uint32_t profession, uint32_t sex) {
    // Profession 0 is refused by the three count functions here, although the option functions
    // accept it.
    ASSERTMSG(profession >= 1 && profession <= 10 && sex <= 1,
              "ConstChar: profession out of range");
    // One row per profession holds all the counts: hair styles for sex 0 and 1 in words 0 and 1,
    // hair colours in word 2, skin colours in word 3.
    return ConstTableRow(CONST_TABLE_CHAR_COUNTS, profession)[sex];
}

uint32_t ConstCharGetHairColorCount(uint32_t profession) {
    ASSERTMSG(profession >= 1 && profession <= 10, "ConstChar: profession out of range");
    return ConstTableRow(CONST_TABLE_CHAR_COUNTS, profession)[2];
}

uint32_t ConstCharGetSkinColorCount(uint32_t profession) {
    ASSERTMSG(profession >= 1 && profession <= 10, "ConstChar: profession out of range");
    return ConstTableRow(CONST_TABLE_CHAR_COUNTS, profession)[3];
}

uint32_t ConstCharGetHairStyleValue(uint32_t option, uint32_t set, uint32_t profession,
                                    uint32_t sex) {
    return pOptionValue(OPTION_HAIR_STYLE, option, set, profession, sex);
}

uint32_t ConstCharGetHairColorValue(uint32_t option, uint32_t set, uint32_t profession) {
    // Colours are looked up in the group of sex 0 for both sexes. The count and map functions pass
    // the same 0, so an index from one fits the others.
    return pOptionValue(OPTION_HAIR_COLOR, option, set, profession, 0);
}

uint32_t ConstCharGetSkinColorValue(uint32_t option, uint32_t set, uint32_t profession) {
    return pOptionValue(OPTION_SKIN_COLOR, option, set, profession, 0);
}

// The field numbers are the caller's own and differ from the list kinds above: 2 is hair style, 1
// hair colour and 7 skin colour. Any other field answers 0 without an assert, while a bad set or
// profession in a known field does assert.
uint32_t ConstCharGetOptionCount(uint32_t field, uint32_t set, uint32_t profession, uint32_t sex) {
    switch (field) {
        case 2:
            return pOptionGroup(OPTION_HAIR_STYLE, set, profession, sex)[0];
        case 1:
            return pOptionGroup(OPTION_HAIR_COLOR, set, profession, 0)[0];
        case 7:
            return pOptionGroup(OPTION_SKIN_COLOR, set, profession, 0)[0];
        default:
            return 0;
    }
}

// The reverse of ConstCharGetHairStyleValue: the index and set written here lead back to the same
// value for that profession and sex.
uint32_t ConstCharMapHairStyle(uint32_t value, uint32_t profession, uint32_t* index,
                               uint32_t* raceSet, uint32_t sex) {
    return pOptionFind(OPTION_HAIR_STYLE, value, profession, sex, index, raceSet);
}

uint32_t ConstCharMapSkinColor(uint32_t value, uint32_t profession, uint32_t* index,
                               uint32_t* raceSet) {
    return pOptionFind(OPTION_SKIN_COLOR, value, profession, 0, index, raceSet);
}

uint32_t ConstCharMapHairColor(uint32_t value, uint32_t profession, uint32_t* index,
                               uint32_t* raceSet) {
    return pOptionFind(OPTION_HAIR_COLOR, value, profession, 0, index, raceSet);
}

uint32_t ConstCostumeFindBody(uint32_t id, uint32_t profession) {
    pCheckProfession(profession);
    for (uint32_t c = 1; c <= 23; ++c) {
        // Costumes count from 1 and rows from 0, which leaves 0 free to mean not found. A row
        // holds four parts of 11 professions, and only part 3 is compared: profession 2 is word 3
        // * 11 + 2 = 35.
        if (ConstTableRow(CONST_TABLE_COSTUME_BODY, c - 1)[3 * 11 + profession] == id) return c;
    }
    return 0;
}

uint32_t ConstCostumeGetBodyPart(uint32_t costume, uint32_t part, uint32_t profession) {
    ASSERTMSG(costume >= 1 && costume <= 23 && part < 4, "ConstCostume: body costume out of range");
    pCheckProfession(profession);
    // Part 2 for profession 5 is word 2 * 11 + 5 = 27. The costume number is the one
    // ConstCostumeFindBody answers.
    return ConstTableRow(CONST_TABLE_COSTUME_BODY, costume - 1)[part * 11 + profession];
}

uint32_t ConstCostumeFindHead(uint32_t id, uint32_t profession) {
    pCheckProfession(profession);
    for (uint32_t c = 1; c <= 59; ++c) {
        // A head costume has a single part, so the profession alone picks the word.
        if (ConstTableRow(CONST_TABLE_COSTUME_HEAD, c - 1)[profession] == id) return c;
    }
    return 0;
}

uint32_t ConstCostumeGetHeadPart(uint32_t costume, uint32_t profession) {
    ASSERTMSG(costume >= 1 && costume <= 59, "ConstCostume: head costume out of range");
    pCheckProfession(profession);
    return ConstTableRow(CONST_TABLE_COSTUME_HEAD, costume - 1)[profession];
}

uint32_t ConstCompositeGetSlot(uint32_t kind) {
    // Several kinds share a slot; 7, 8 and 9 all give 7. Kinds 0 to 2 give 8, which lies outside
    // the slots 0 to 7 that ConstCompositeGetBlitRects accepts, so callers must treat it apart.
    static constexpr uint8_t kSlots[20] = {8, 8, 8, 3, 6, 4, 5, 7, 7, 7,
                                           0, 0, 2, 2, 6, 3, 4, 2, 5, 1};
    ASSERTMSG(kind < 20, "ConstComposite: kind out of range");
    return kSlots[kind];
}

const ConstBlitSize* ConstCompositeGetBlitSize(uint32_t blit) {
    // Blit ids 3 to 5 are valid arguments but have size 0 by 0, and their format below is 0 as
    // well.
    static constexpr ConstBlitSize kSizes[CONST_BLIT_IDS] = {{512, 256}, {512, 512}, {256, 128},
                                                             {0, 0},     {0, 0},     {0, 0}};
    ASSERTMSG(blit < CONST_BLIT_IDS, "ConstComposite: blit id out of range");
    return &kSizes[blit];
}

uint32_t ConstCompositeGetBlitFormat(uint32_t blit) {
    static constexpr uint32_t kFormats[CONST_BLIT_IDS] = {
        IMG_FORMAT_DXT1, IMG_FORMAT_DXT5, IMG_FORMAT_DXT5, 0, 0, 0};
    ASSERTMSG(blit < CONST_BLIT_IDS, "ConstComposite: blit id out of range");
    return kFormats[blit];
}

const ConstBlitRect* ConstCompositeGetBlitRects(uint32_t profession, uint32_t sex, uint32_t blit,
                                                uint32_t slot, uint32_t* count) {
    ASSERTMSG(profession < CONST_PROFESSIONS && sex < 2 && blit < CONST_BLIT_IDS && slot < 8,
              "ConstComposite: blit out of range");
    ASSERT(count != nullptr);
    static const ConstBlitRect kCape = {0, 0, 256, 128};
    // The cape has one fixed rectangle whatever the profession, sex or slot, so the tables are not
    // consulted.
    if (blit == CONST_BLIT_CAPE) {
        *count = 1;
        return &kCape;
    }
    // The pool's rectangles in the caller's form, rebuilt when the tables change.
    static uint32_t revision = 0;
    static ConstBlitRect rects[4096];
    if (revision != IConst::ConstTableRevision()) {
        uint32_t n = ConstTableRowCount(CONST_TABLE_BLIT_RECT);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t* w = ConstTableRow(CONST_TABLE_BLIT_RECT, i);
            rects[i] = {w[0], w[1], w[2], w[3]};
        }
        revision = IConst::ConstTableRevision();
    }
    // Here the slot varies fastest, then blit, sex and profession. Profession 1, sex 1, blit 2,
    // slot 5 gives ((1 * 2 + 1) * 6 + 2) * 8 + 5 = row 165, which holds a count and a first
    // rectangle.
    const uint32_t* group =
        ConstTableRow(CONST_TABLE_BLIT_GROUP, ((profession * 2 + sex) * 6 + blit) * 8 + slot);
    *count = group[0];
    // An empty group answers null with a count of 0.
    if (group[0] == 0) return nullptr;
    // The pointer leads into the shared copy, whose contents are overwritten on a rebuild, so
    // fetch it again after the tables change.
    return &rects[group[1]];
}

// Hands out the whole row, so the caller picks the words itself.
const uint32_t* ConstHeroGet(uint32_t hero) {
    ASSERTMSG(hero < CONST_HEROES, "ConstHero: hero id out of range");
    return ConstTableRow(CONST_TABLE_HERO, hero);
}

uint32_t ConstMercenaryHeroId(uint32_t slot) {
    ASSERTMSG(slot < 8, "ConstMercenary: slot out of range");
    // Slots 0 to 7 take the consecutive hero ids 28 to 35.
    return 28 + slot;
}
