/*
 * Tells whether a skill template uses its secondary profession, and turns skill and equipment
 * templates into text codes and back. Decoding pulls fields of varying width from a bit reader
 * whose failure is sticky, fills a local copy, and writes to the caller's template only after one
 * final check. Encoding validates the fields first and then writes them in the order and widths
 * the decoder reads, so a change to one side needs the same change on the other.
 */
#include "client/game/AcctTemplate.h"

#include "Base/rtl/EdAssert.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {
constexpr uint32_t kAttributeIds = 3, kAttributesMax = 12, kSkills = 27, kSlots = 8;
constexpr uint32_t kAttributes = 51;
}  // namespace

uint32_t AcctTemplateUsesSecondary(const uint32_t* t) {
    ASSERT(t);
    const uint32_t secondary = t[1];
    if (secondary == 0) return 0;
    // Nothing here has validated the template, so the count is capped: with a count of 13 the loop
    // would read word 15, the first rank, as an attribute id.
    const uint32_t count = t[2] < kAttributesMax ? t[2] : kAttributesMax;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t attribute = t[kAttributeIds + i];
        if (attribute < kAttributes && ConstAttribGetProfession(attribute) == secondary) return 1;
    }
    for (uint32_t i = 0; i < kSlots; ++i) {
        const uint32_t skill = t[kSkills + i];
        if (skill == 0 || skill >= CONST_SKILL_COUNT) continue;
        const ConstSkillRow* row = ConstSkillGet(skill);
        if (row && ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION) == secondary) return 1;
    }
    return 0;
}

uint32_t AcctTemplateNormalizeSkills(uint32_t* t) {
    const uint32_t used = AcctTemplateUsesSecondary(t);
    if (!used) t[1] = 0;
    return used;
}

// ---- Template codes (layout in AcctTemplate.h) ----------------------------------------

namespace {

constexpr uint32_t kTypeSkills = 14, kTypeEquip = 15, kVersion = 0;
constexpr uint32_t kProfessionMax = 10, kSkillWidthBase = 8;
// An equipment row is slot, item, upgrade count, three upgrade words and the dye, 7 words in all;
// with the leading item count, 7 rows make 1 + 7 * 7 = 50 words.
constexpr uint32_t kEquipRow = 7, kEquipRows = 7, kEquipSlotMax = 8, kUpgradesMax = 3;
constexpr uint32_t kPvpItems = 340, kPvpUpgrades = 390;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int32_t pSextet(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

// Reads the code's bits; any fault (a foreign character, a read past the
// end) leaves it failed and every later read yields 0.
class CCodeReader {
public:
    explicit CCodeReader(const char16_t* text) : m_text(text) {}

    // Takes n bits, lowest first, fetching a character whenever the last one is used up. For "OA"
    // the first sextet is 14, so Read(4) gives 14; the next Read(4) takes the two zero bits left
    // and two from 'A', giving 0. A failure midway discards the bits already gathered.
    uint32_t Read(uint32_t n) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < n && !m_failed; ++i) {
            if (m_bits == 0 && !pNext()) break;
            value |= (m_sextet & 1u) << i;
            m_sextet >>= 1;
            --m_bits;
        }
        return m_failed ? 0 : value;
    }
    void Fail() { m_failed = true; }
    // True when nothing failed, the unused bits are zero and no character is left.
    bool Finish() const { return !m_failed && m_sextet == 0 && m_text[m_pos] == 0; }
    bool Failed() const { return m_failed; }

private:
    bool pNext() {
        const char16_t c = m_text[m_pos];
        // The position moves only past valid characters, so the terminator stops it. A 257th
        // character fails the read even when it belongs to the alphabet.
        const int32_t v = m_pos < ACCT_TEMPLATE_CODE_MAX ? pSextet(c) : -1;
        if (v < 0) {
            m_failed = true;
            return false;
        }
        ++m_pos;
        m_sextet = static_cast<uint32_t>(v);
        m_bits = 6;
        return true;
    }

    const char16_t* m_text;
    uint32_t m_pos = 0;
    uint32_t m_sextet = 0;
    uint32_t m_bits = 0;
    bool m_failed = false;
};

class CCodeWriter {
public:
    explicit CCodeWriter(Array<char16_t>* out) : m_out(out) { m_out->Clear(); }

    void Write(uint32_t n, uint32_t value) {
        for (uint32_t i = 0; i < n; ++i) {
            // Bits of value above the low n are dropped silently, so callers must check ranges
            // first.
            m_sextet |= ((value >> i) & 1u) << m_bits;
            if (++m_bits == 6) pFlush();
        }
    }
    void Finish() {
        // A partly filled sextet goes out with its upper bits still zero, which
        // CCodeReader::Finish requires.
        if (m_bits) pFlush();
        m_out->Append(u'\0');
    }

private:
    void pFlush() {
        m_out->Append(static_cast<char16_t>(kAlphabet[m_sextet]));
        m_sextet = 0;
        m_bits = 0;
    }

    Array<char16_t>* m_out;
    uint32_t m_sextet = 0;
    uint32_t m_bits = 0;
};

// Reads a field and fails the reader when it exceeds max.
uint32_t pField(CCodeReader& r, uint32_t bits, uint32_t max) {
    const uint32_t v = r.Read(bits);
    if (v > max) r.Fail();
    // The value comes back even when it is too large, so a loop bounded by it must also test
    // Failed().
    return v;
}

// Number of significant bits: 0 gives 0, 255 gives 8, 256 gives 9. The encoder checks the skill
// range first, which keeps the shift below 32.
uint32_t pBitsFor(uint32_t value) {
    uint32_t n = 0;
    while (value >> n) ++n;
    return n;
}

bool pReadHeader(CCodeReader& r, uint32_t type) {
    const uint32_t t = r.Read(4);
    const uint32_t v = r.Read(4);
    return !r.Failed() && t == type && v == kVersion;
}

bool pDecodeSkills(const char16_t* text, uint32_t* t) {
    if (!text) return false;
    CCodeReader r(text);
    if (!pReadHeader(r, kTypeSkills)) return false;
    uint32_t w[ACCT_SKILL_TEMPLATE_WORDS] = {};
    w[0] = pField(r, 4, kProfessionMax);
    w[1] = pField(r, 4, kProfessionMax);
    w[2] = pField(r, 4, kAttributesMax);
    for (uint32_t i = 0; i < w[2] && !r.Failed(); ++i) {
        w[kAttributeIds + i] = pField(r, 6, kAttributes - 1);
        w[kAttributeIds + kAttributesMax + i] = r.Read(4);
    }
    // The width ranges from 8 to 23 bits. After a failure Read gives 0, so the skill loop just
    // stores zeros until Finish rejects the code.
    const uint32_t width = r.Read(4) + kSkillWidthBase;
    for (uint32_t i = 0; i < kSlots; ++i) w[kSkills + i] = pField(r, width, CONST_SKILL_COUNT - 1);
    if (!r.Finish()) return false;
    for (uint32_t i = 0; i < ACCT_SKILL_TEMPLATE_WORDS; ++i) t[i] = w[i];
    return true;
}

bool pDecodeEquip(const char16_t* text, uint32_t* t) {
    if (!text) return false;
    CCodeReader r(text);
    if (!pReadHeader(r, kTypeEquip)) return false;
    uint32_t w[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    // Three bits hold at most 7, the number of rows there are, so no range check is needed;
    // likewise two bits cap the upgrades at 3.
    w[0] = r.Read(3);
    for (uint32_t i = 0; i < w[0] && !r.Failed(); ++i) {
        uint32_t* row = w + 1 + i * kEquipRow;
        row[0] = pField(r, 4, kEquipSlotMax);
        row[1] = pField(r, 9, kPvpItems - 1);
        row[2] = r.Read(2);
        for (uint32_t u = 0; u < row[2]; ++u) row[3 + u] = pField(r, 9, kPvpUpgrades - 1);
        if (r.Read(1)) row[6] = r.Read(32);
    }
    if (!r.Finish()) return false;
    for (uint32_t i = 0; i < ACCT_EQUIP_TEMPLATE_WORDS; ++i) t[i] = w[i];
    return true;
}

uint32_t pEncodeFailed(Array<char16_t>* out) {
    out->Clear();
    out->Append(u'\0');
    return 0;
}

}  // namespace

// Runs the full decoders, so a code with the right type but a bad field counts as no code. Null
// text gives ACCT_TEMPLATE_NONE.
uint32_t AcctTemplateCodeGetType(const char16_t* text) {
    uint32_t scratch[ACCT_EQUIP_TEMPLATE_WORDS];
    if (pDecodeSkills(text, scratch)) return ACCT_TEMPLATE_SKILLS;
    if (pDecodeEquip(text, scratch)) return ACCT_TEMPLATE_EQUIP;
    return ACCT_TEMPLATE_NONE;
}

uint32_t AcctTemplateDecodeSkills(const char16_t* text, uint32_t* skillTemplate, uint32_t* status) {
    ASSERT(skillTemplate && status);
    if (pDecodeSkills(text, skillTemplate)) return 1;
    *status = 0;
    return 0;
}

uint32_t AcctTemplateDecodeEquip(const char16_t* text, uint32_t* equipTemplate, uint32_t* status) {
    ASSERT(equipTemplate && status);
    if (pDecodeEquip(text, equipTemplate)) return 1;
    *status = 0;
    return 0;
}

uint32_t AcctTemplateEncodeSkills(const uint32_t* t, Array<char16_t>* out) {
    ASSERT(t && out);
    if (t[0] > kProfessionMax || t[1] > kProfessionMax || t[2] > kAttributesMax)
        return pEncodeFailed(out);
    uint32_t widest = 0;
    for (uint32_t i = 0; i < t[2]; ++i)
        if (t[kAttributeIds + i] >= kAttributes || t[kAttributeIds + kAttributesMax + i] > 15)
            return pEncodeFailed(out);
    for (uint32_t i = 0; i < kSlots; ++i) {
        if (t[kSkills + i] >= CONST_SKILL_COUNT) return pEncodeFailed(out);
        const uint32_t bits = pBitsFor(t[kSkills + i]);
        if (bits > widest) widest = bits;
    }
    // All eight skills share one width. If the widest id is 1400 it needs 11 bits and the width
    // code is 3; with ids below 256 the width stays at 8 and the code is 0.
    const uint32_t width = widest > kSkillWidthBase ? widest : kSkillWidthBase;
    CCodeWriter wr(out);
    wr.Write(4, kTypeSkills);
    wr.Write(4, kVersion);
    wr.Write(4, t[0]);
    wr.Write(4, t[1]);
    wr.Write(4, t[2]);
    for (uint32_t i = 0; i < t[2]; ++i) {
        wr.Write(6, t[kAttributeIds + i]);
        wr.Write(4, t[kAttributeIds + kAttributesMax + i]);
    }
    wr.Write(4, width - kSkillWidthBase);
    for (uint32_t i = 0; i < kSlots; ++i) wr.Write(width, t[kSkills + i]);
    wr.Finish();
    return 1;
}

// A dye colour of 0 is written as no dye, and both read back as 0. The longest code, 7 items with
// 3 upgrades and a dye each, takes 11 + 7 * 75 = 536 bits or 90 characters, within
// ACCT_TEMPLATE_CODE_MAX.
uint32_t AcctTemplateEncodeEquip(const uint32_t* t, Array<char16_t>* out) {
    ASSERT(t && out);
    if (t[0] > kEquipRows) return pEncodeFailed(out);
    for (uint32_t i = 0; i < t[0]; ++i) {
        const uint32_t* row = t + 1 + i * kEquipRow;
        if (row[0] > kEquipSlotMax || row[1] >= kPvpItems || row[2] > kUpgradesMax)
            return pEncodeFailed(out);
        for (uint32_t u = 0; u < row[2]; ++u)
            if (row[3 + u] >= kPvpUpgrades) return pEncodeFailed(out);
    }
    CCodeWriter wr(out);
    wr.Write(4, kTypeEquip);
    wr.Write(4, kVersion);
    wr.Write(3, t[0]);
    for (uint32_t i = 0; i < t[0]; ++i) {
        const uint32_t* row = t + 1 + i * kEquipRow;
        wr.Write(4, row[0]);
        wr.Write(9, row[1]);
        wr.Write(2, row[2]);
        for (uint32_t u = 0; u < row[2]; ++u) wr.Write(9, row[3 + u]);
        wr.Write(1, row[6] ? 1 : 0);
        if (row[6]) wr.Write(32, row[6]);
    }
    wr.Finish();
    return 1;
}
