// Skill texts and the use of a bar slot.
#include "Products/Zv/Sk/GmSkHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmChat.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliSkill.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

// The target kind byte of a skill row (0: the skill takes no target).
constexpr uint32_t kByteTargetKind = 49;

// Indexes the skill table without a range check of its own, so the caller tests the id against
// CONST_SKILL_COUNT first, as GmSkUseSlot does.
uint32_t pTargetKind(uint32_t skill) { return ConstRowByte(ConstSkillGet(skill), kByteTargetKind); }

// Folds "no agent" and "an agent that is no longer valid" into 0, so that the target choice below
// needs a single test.
uint32_t pValid(uint32_t agent) { return agent && AvIsAgentValid(agent) ? agent : 0; }

}  // namespace

// Builds the text in up to three appended pieces: the opening colour tag, the number or range, and
// the closing tag. The same flag decides both tags, so they stay paired.
void GmSkFormatScaledValue(Array<char16_t>& out, uint32_t low, uint32_t high, uint32_t levelA,
                           uint32_t levelB) {
    out.Clear();
    out.Reserve(64);
    const uint32_t a = ConstSkillScaleValue(levelA, low, high);
    const uint32_t b = ConstSkillScaleValue(levelB, low, high);
    // Compares the ends of the scale, not the two results: a value that scales is still coloured
    // when both levels are equal and a single number is printed.
    const bool scales = low != high;
    if (scales) TextBufAppendFmt(out, GM_SK_TEXT_LITERAL, 7, u"<c=#8fff8f>", 0);
    if (a == b)
        TextBufAppendFmt(out, GM_SK_TEXT_NUMBER, 1, b, 0);
    else
        TextBufAppendFmt(out, GM_SK_TEXT_RANGE, 1, a, 2, b, 0);
    if (scales) TextBufAppendFmt(out, GM_SK_TEXT_LITERAL, 7, u"</c>", 0);
}

EncodedText GmSkFormatQuarters(float seconds) {
    ASSERTMSG(seconds >= 0, "GmSkFormatQuarters: a negative time");
    uint32_t q = 0;
    if (seconds > 0) {
        // Rounds to the nearest quarter: 1.3 seconds gives 5.2, so q is 5 and the text is 1 and a
        // quarter. A time of 0.1 gives 0.4, which rounds to 0 and is raised to 1 below, so a short
        // time does not look like none.
        q = static_cast<uint32_t>(std::lround(seconds * 4));
        if (q < 1) q = 1;
    }
    // A zero whole part is left out: 0.5 seconds gives q = 2 and shows the half sign alone, and 0
    // seconds ends as the empty text.
    EncodedText text =
        q / 4 ? TextEncodeFmt(GM_SK_TEXT_NUMBER, 1, q / 4, 0) : TextEncodeId(GM_SK_TEXT_EMPTY);
    static const char16_t* const kSigns[] = {u"\u00BC", u"\u00BD", u"\u00BE"};
    // The remainder is 1 to 3 here, hence the index less one: q = 7 gives 1 whole and f = 3, the
    // three-quarter sign.
    if (const uint32_t f = q % 4)
        text = TextAppendFmt(text, GM_SK_TEXT_LITERAL, 7, kSigns[f - 1], 0);
    return text;
}

// Tries the targets in order and sends exactly one request at the first that fits, returning at
// once. An empty slot sends nothing.
void GmSkUseSlot(uint32_t agentId, uint32_t slot) {
    ASSERTMSG(slot < 8, "GmSkUseSlot: slot out of range");
    ASSERTMSG(agentId && agentId == CharCliGetControlledAgentId(),
              "GmSkUseSlot: not the controlled agent");
    uint32_t skill = 0, word = 0;
    CharCliSkillbarGetSlotTiming(agentId, slot, &skill, &word);
    if (!skill) return;
    // The id is data from outside, so a bad one is logged and dropped, not asserted. The test has
    // to come before pTargetKind, which reads the skill's row.
    if (skill >= CONST_SKILL_COUNT) {  // the server filled the slot
        LogPrintfA(kLogError, "GmSkUseSlot: slot %u holds skill %u", slot, skill);
        return;
    }
    const uint32_t report = GmReportModifierHeld();
    const uint32_t kind = pTargetKind(skill);
    if (kind == 0) {
        CharCliSkillbarUseSlot(agentId, slot, 0, report);
        return;
    }
    // The selection is kept even when the skill can't target it, because the last line of this
    // function falls back to it.
    const uint32_t selection = pValid(AvGetSelection());
    if (selection && CharCliSkillCanTarget(kind, selection)) {
        CharCliSkillbarUseSlot(agentId, slot, selection, report);
        return;
    }
    if (CharCliSkillCanTarget(kind, agentId)) {
        CharCliSkillbarUseSlot(agentId, slot, agentId, report);
        return;
    }
    // Reached when neither the selection nor the agent itself fits. The selection changes in this
    // branch alone, so a skill used on oneself leaves it as it was.
    const uint32_t autoTarget = pValid(AvGetAutoTarget());
    if (autoTarget && CharCliSkillCanTarget(kind, autoTarget)) {
        CharCliSkillbarUseSlot(agentId, slot, autoTarget, report);
        AvSetSelection(autoTarget);
        return;
    }
    // Nothing fits, yet the request still goes out, with the valid selection or with 0 when there
    // is none.
    CharCliSkillbarUseSlot(agentId, slot, selection, report);
}

// ---- Type lines, descriptions and skill facts ---------------------------------------------

namespace {

// Places in a skill row that the texts read.
enum : uint32_t {
    // The kWord places count 32-bit words of the row and the kByte places count single bytes, read
    // through ConstRowByte. A scaled value takes two neighbouring words, low then high.
    kWordAttackCompat = 9,
    kByteCombo = 48,
    kWordScaled3 = 16,  // {level 0, level 15}
    kWordScaled1 = 22,
    kWordScaled2 = 24,
    kWordConcise = 38,
    kWordFull = 39,
};
// Variant bits select alternative type lines. They take effect only while the concise preference
// is on and the plain form is not asked for, since GmSkGetTypeTextId clears them otherwise.
constexpr uint32_t kFlagVariant1 = 1u << 1, kFlagVariant3 = 1u << 3;
constexpr uint32_t kFlagAltType6 = 1u << 23;
// The first two double as the highest accepted byte values, so pAttribute and pTitle let them
// through unlogged. kNoLine is itself a text id and is returned after a failed lookup has been
// logged.
constexpr uint32_t kNoAttribute = 51, kNoTitle = 48, kNoLine = 3;
constexpr uint32_t kPrefConcise = 50, kPrefSealedSeed = 34;

// {type, plain, elite, bit 1, bit 1 elite, bit 3, bit 3 elite}; 0 = the first line.
struct TypeRow {
    uint32_t type, lines[6];
};
// Types 14, 17, 18 and 22 have no row, because GmSkGetTypeTextId settles them before it comes
// here. A new type without a row gets the log entry and kNoLine.
constexpr TypeRow kTypeRows[] = {
    {1, {34036, 0, 0, 0, 0, 0}},
    {2, {931, 0, 0, 0, 0, 0}},
    {3, {956, 957, 0, 0, 0, 0}},
    {4, {948, 949, 64891, 64889, 64890, 71977}},
    {5, {946, 947, 64888, 64886, 64887, 71976}},
    {6, {950, 951, 950, 951, 0, 0}},
    {7, {936, 937, 64885, 64884, 82819, 82818}},
    {8, {940, 941, 0, 0, 0, 0}},
    {9, {32224, 32225, 0, 0, 0, 0}},
    {10, {960, 961, 64895, 64894, 71979, 71978}},
    {11, {32222, 32223, 0, 0, 0, 0}},
    {12, {952, 953, 0, 0, 0, 0}},
    {13, {52243, 0, 0, 0, 0, 0}},
    {15, {944, 945, 0, 0, 0, 0}},
    {16, {942, 943, 0, 0, 0, 0}},
    {19, {923, 924, 0, 0, 0, 0}},
    {20, {938, 939, 0, 0, 0, 0}},
    {21, {958, 959, 0, 0, 0, 0}},
    {23, {32219, 0, 0, 0, 0, 0}},
    {24, {32220, 32221, 0, 0, 0, 0}},
    {25, {954, 955, 0, 0, 0, 0}},
    {26, {38863, 39729, 0, 0, 0, 0}},
    {27, {36382, 36383, 0, 0, 0, 0}},
    {28, {18450, 18451, 0, 0, 0, 0}},
    {29, {51773, 0, 0, 0, 0, 0}},
};

uint32_t pTypeLine(uint32_t skill, uint32_t type, uint32_t flags) {
    const bool elite = flags & CONST_SKILL_FLAG_ELITE;
    // Tested ahead of the table, so for this type the flag overrides both variant bits and only
    // the elite bit still counts.
    if (type == 6 && (flags & kFlagAltType6)) return elite ? 92312 : 92313;
    for (const TypeRow& r : kTypeRows) {
        if (r.type != type) continue;
        uint32_t column = elite ? 1 : 0;
        if (flags & kFlagVariant1)
            column += 2;
        else if (flags & kFlagVariant3)
            column += 4;
        // A type with only a first line takes it whatever the bits.
        return r.lines[column] ? r.lines[column] : r.lines[0];
    }
    LogPrintfA(kLogError, "There is no string to describe skill %u's type.", skill);
    return kNoLine;
}

// Picks the line of an attack skill. Without a combo the compat value must equal one of the cases
// as a whole; it is not tested bit by bit. An unlisted combination is logged and yields kNoLine.
uint32_t pAttackLine(uint32_t skill, uint32_t compat, uint32_t combo, uint32_t flags) {
    const uint32_t e = (flags & CONST_SKILL_FLAG_ELITE) ? 1 : 0;
    if (combo == 0) {
        switch (compat) {
            case 255:
                return e ? 912 : 911;
            case 1:
                return e ? 914 : 913;
            case 2:
                return (flags & kFlagVariant3) ? (e ? 71973 : 64883) : (e ? 916 : 915);
            case 16:
                return e ? 918 : 917;
            case 185:
                return e ? 920 : 919;
            case 128:
                return e ? 922 : 921;
            case 32:
                return e ? 36631 : 36630;
            case 64:
                return (flags & kFlagVariant1) ? (e ? 71974 : 71975) : (e ? 36633 : 36632);
            case 70:
                return e ? 40706 : 40705;
            default:
                LogPrintfA(kLogError,
                           "There is no string to describe an attack skill with attackCompat "
                           "flags of 0x%04x. (skill %u)",
                           compat, skill);
                return kNoLine;
        }
    }
    // This compat value takes the same two lines with a combo as without one.
    if (compat == 185) return e ? 920 : 919;
    // Combo 0 has been dealt with above, so combo - 1 is 0 to 2 here: combo 2 on an elite skill
    // reads kCombo[1][1], which is 930.
    if (compat == 8 && combo <= 3) {
        static const uint32_t kCombo[3][2] = {{927, 928}, {929, 930}, {925, 926}};
        return kCombo[combo - 1][e];
    }
    LogPrintfA(kLogError,
               "There is no string to describe an attack skill that provides combo state %u and "
               "has attackCompat flags of 0x%04x. (skill %u)",
               combo, compat, skill);
    return kNoLine;
}

uint32_t pGlobalLine(uint32_t skill, uint32_t profession, uint32_t title, uint32_t flags) {
    const uint32_t e = (flags & CONST_SKILL_FLAG_ELITE) ? 1 : 0;
    // The title is looked at first, so a skill with title 40 gets its line whatever its
    // profession.
    if (title == 40) return e ? 73527 : 73526;
    if (profession == 2) return e ? 933 : 932;
    if (profession == 8) return e ? 935 : 934;
    LogPrintfA(kLogError,
               "There is no string to describe a global skill that is associated with profession "
               "%u and title %u. (skill %u)",
               profession, title, skill);
    return kNoLine;
}

// The attribute and title bytes of a row; values past the tables (a damaged
// table file) read as none.
uint32_t pAttribute(const ConstSkillRow* row) {
    const uint32_t a = ConstRowByte(row, CONST_SKILL_BYTE_ATTRIBUTE);
    if (a <= kNoAttribute) return a;
    LogPrintfA(kLogError, "GmSk: skill %u names attribute %u", row[CONST_SKILL_WORD_ID], a);
    return kNoAttribute;
}
uint32_t pTitle(const ConstSkillRow* row) {
    const uint32_t t = ConstRowByte(row, CONST_SKILL_BYTE_TITLE);
    if (t <= kNoTitle) return t;
    LogPrintfA(kLogError, "GmSk: skill %u names title %u", row[CONST_SKILL_WORD_ID], t);
    return kNoTitle;
}

const ConstSkillRow* pRow(uint32_t skill) {
    // A bad id is a caller's error here and asserts. Ids that come from the server have to be
    // checked before they reach the public functions built on this.
    ASSERTMSG(skill < CONST_SKILL_COUNT, "GmSk: skill id out of range");
    return ConstSkillGet(skill);
}

}  // namespace

// Settles the types that show no line, strips the bits that must not count from a local copy of
// the flags, then hands over to the attack, global or table lookup. The elite bit survives the
// concise preference being off, so a full description still names an elite skill.
uint32_t GmSkGetTypeTextId(uint32_t skillId, uint32_t plain) {
    const ConstSkillRow* row = pRow(skillId);
    const uint32_t type = row[CONST_SKILL_WORD_TYPE];
    if (type == 17 || type == 18) return GM_SK_TEXT_EMPTY;
    if (type == 29 && MsCliIsMapKind5()) return GM_SK_TEXT_EMPTY;
    uint32_t flags = row[CONST_SKILL_WORD_FLAGS];
    if (plain) flags &= ~(kFlagVariant1 | CONST_SKILL_FLAG_ELITE | kFlagVariant3);
    if (!PrGetFlag(kPrefConcise)) flags &= ~(kFlagVariant1 | kFlagVariant3);
    if (type == 14)
        return pAttackLine(skillId, row[kWordAttackCompat], ConstRowByte(row, kByteCombo), flags);
    if (type == 22)
        return pGlobalLine(skillId, ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION), pTitle(row),
                           flags);
    return pTypeLine(skillId, type, flags);
}

EncodedText GmSkGetTypeText(uint32_t skillId) {
    return TextEncodeId(GmSkGetTypeTextId(skillId, 1));
}

EncodedText GmSkGetAttributeText(uint32_t skillId) {
    const uint32_t attribute = pAttribute(pRow(skillId));
    if (attribute == kNoAttribute) return TextEncodeId(GM_SK_TEXT_EMPTY);
    return TextEncodeId(ConstAttribGetName(attribute));
}

// Assembles the description from the inside out: the three scaled values, the attribute or title
// line, the body text that takes the values, and last the outer text that joins them with the type
// line.
EncodedText GmSkBuildDescription(uint32_t skillId, uint32_t levelA, uint32_t levelB,
                                 uint32_t concise) {
    const ConstSkillRow* row = pRow(skillId);
    Array<char16_t> values[3];
    // The order follows the text parameters, not the row: the pair at word 16 comes first in the
    // row but fills the third parameter.
    const uint32_t at[3] = {kWordScaled1, kWordScaled2, kWordScaled3};
    for (uint32_t i = 0; i < 3; ++i)
        GmSkFormatScaledValue(values[i], row[at[i]], row[at[i] + 1], levelA, levelB);
    const uint32_t title = pTitle(row);
    const uint32_t attribute = pAttribute(row);
    EncodedText attributeLine;
    // A title takes precedence over an attribute. Type 8 shows no attribute line even when its row
    // names an attribute.
    if (title != kNoTitle)
        attributeLine = TextEncodeFmt(70166, TEXT_PARAM_TEXT1,
                                      TextEncodeId(ConstTitleGet(title)[1]), TEXT_PARAM_END);
    else if (attribute == kNoAttribute || row[CONST_SKILL_WORD_TYPE] == 8)
        attributeLine = TextEncodeId(GM_SK_TEXT_EMPTY);
    else
        attributeLine = TextEncodeFmt(878, TEXT_PARAM_TEXT1,
                                      TextEncodeId(ConstAttribGetName(attribute)), TEXT_PARAM_END);
    const EncodedText description = TextEncodeFmt(
        row[concise ? kWordConcise : kWordFull], TEXT_PARAM_TEXT1, values[0].Data(),
        TEXT_PARAM_TEXT2, values[1].Data(), TEXT_PARAM_TEXT3, values[2].Data(), TEXT_PARAM_END);
    const uint32_t typeLine = GmSkGetTypeTextId(skillId, 0);
    // A skill without a type line uses an outer text with two parameters, so the description moves
    // from the second place to the first.
    if (typeLine == GM_SK_TEXT_EMPTY)
        return TextEncodeFmt(877, TEXT_PARAM_TEXT1, description, TEXT_PARAM_TEXT2, attributeLine,
                             TEXT_PARAM_END);
    return TextEncodeFmt(876, TEXT_PARAM_TEXT1, TextEncodeId(typeLine), TEXT_PARAM_TEXT2,
                         description, TEXT_PARAM_TEXT3, attributeLine, TEXT_PARAM_END);
}

EncodedText GmSkGetDescriptionRange(uint32_t skillId, uint32_t concise) {
    const bool titled = pTitle(pRow(skillId)) != kNoTitle;
    return GmSkBuildDescription(skillId, 0, titled ? 15 : 12, concise);
}

EncodedText GmSkGetDescription(uint32_t skillId) {
    return GmSkGetDescriptionRange(skillId, PrGetFlag(kPrefConcise));
}

EncodedText GmSkGetDescriptionAtLevel(uint32_t skillId, uint32_t level) {
    return GmSkBuildDescription(skillId, level, level, PrGetFlag(kPrefConcise));
}

float GmSkGetActivation(uint32_t skillId) {
    // The word holds the bits of a float, so it is reinterpreted; a numeric conversion would give
    // a meaningless time.
    return std::bit_cast<float>(pRow(skillId)[CONST_SKILL_WORD_ACTIVATION]);
}

uint32_t GmSkGetAttributeLevel(uint32_t skillId, uint32_t agentId) {
    const ConstSkillRow* row = pRow(skillId);
    const uint32_t title = pTitle(row);
    if (title == kNoTitle) {
        const uint32_t attribute = pAttribute(row);
        if (attribute == kNoAttribute) return 0;
        const CharCliAttribute* a = CharCliAttributeGet(agentId, attribute);
        // The effective level is signed; zero, negative and missing attributes all read as 0.
        return a && a->effective > 0 ? static_cast<uint32_t>(a->effective) : 0;
    }
    // The title records below are fetched without an agent id, so they can't stand for a hero,
    // whose title-linked skills read as level 0.
    if (CharCliHeroFindByAgent(agentId)) return 0;
    uint32_t cursor = 0;
    for (uint32_t i = CharCliTitleEnum(&cursor); i != 0xFFFFFFFFu; i = CharCliTitleEnum(&cursor)) {
        const uint32_t* record = CharCliGetTitle(i);
        if (!record || record[1] == 0 || i != title) continue;
        const CharCliTitleProgress* p = CharCliGetTitleProgress(record[2]);
        if (!p || (p->flags & 1)) return 0;
        // A divisor of 0 or a product past 32 bits reads as no standing.
        const uint32_t divisor = record[6];
        // The bound keeps value * 30 within 32 bits; without it the product would wrap to a small,
        // wrong level.
        if (divisor == 0 || p->value > 0xFFFFFFFFu / 30) return 0;
        // Half of the divisor already gives the top level: 100 of 400 gives 3000 / 400 = 7, 200
        // gives 15, and more is capped at 15.
        return std::min(p->value * 30 / divisor, 15u);
    }
    return 0;
}

// The tests run from the map's own bans to the chapter mask, and their order matters: the bans on
// limited and elite skills apply even on the special maps, which then skip the chapter test.
uint32_t GmSkIsAllowed(uint32_t skillId) {
    if (skillId == 0) return 1;
    const ConstSkillRow* row = pRow(skillId);
    const uint32_t mapId = MsCliGetMapId();
    if (mapId >= CONST_MAP_COUNT) return 1;  // no map yet: nothing bans the skill
    const ConstMapRow* map = ConstMissionGetMap(mapId);
    const uint32_t flags = row[CONST_SKILL_WORD_FLAGS];
    const bool elite = flags & CONST_SKILL_FLAG_ELITE;
    if ((flags & CONST_SKILL_FLAG_LIMITED) && (map[4] & (1u << 18))) return 0;
    if (elite && map[3] == 1 && map[13] != 20) return 0;
    if (ConstSealedDeckIsSpecialMap(mapId)) return 1;
    if (ConstSealedDeckIsMap(mapId) && PrGetNumber(kPrefSealedSeed) != 0) {
        const uint32_t profession = ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION);
        if (elite && profession != CharCliAgentGetPrimaryProfession(CharCliGetControlledAgentId()))
            return 0;
        // No deck can be generated from the seed here: no skill is filtered.
        static bool logged = false;
        if (!logged) {
            logged = true;
            LogPrintfA(kLogError, "GmSk: sealed decks are not generated; no skill is filtered");
        }
        return 1;
    }
    const uint32_t chapter = ConstRowByte(row, CONST_SKILL_BYTE_CHAPTER);
    if (chapter == 0) return 1;
    const bool alt = MsCliGetLoadStateBit0() || CharCliPlayerFlag11();
    const uint32_t mask = alt ? MsCliGetChapterMaskAlt() : MsCliGetChapterMask();
    // Bit n of the mask stands for chapter n: chapter 3 passes with mask 8. The remainder keeps
    // the shift below 32, as a larger one is undefined for a 32-bit value.
    return (mask >> (chapter % 32)) & 1;
}
