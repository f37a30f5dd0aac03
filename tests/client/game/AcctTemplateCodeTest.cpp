// Template codes: the texts players paste into chat and keep in template
// files. Expected codes were packed by hand with a short Python script that
// writes the fields of AcctTemplate.h lowest bit first, six bits a character:
//
//   A = "ABC...Zabc...z0123456789+/"
//   bits = [(v >> i) & 1 for n, v in fields for i in range(n)] + zero fill
//   code = "".join(A[sum(bits[i + k] << k for k in range(6))] for i in 0, 6, ...)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/game/AcctTemplate.h"

namespace {

std::u16string pText(const Array<char16_t>& a) {
    return a.Count() ? std::u16string(a.Data()) : std::u16string();
}

// primary 1, secondary 3, attributes {17: 12, 20: 9}, skills 1 2 3409 0 100 255 256 3000
// (widest skill 12 bits: width code 4).
std::vector<uint32_t> pSkills() {
    std::vector<uint32_t> t(ACCT_SKILL_TEMPLATE_WORDS, 0);
    t[0] = 1, t[1] = 3, t[2] = 2;
    t[3] = 17, t[4] = 20, t[15] = 12, t[16] = 9;
    const uint32_t skills[8] = {1, 2, 3409, 0, 100, 255, 256, 3000};
    for (uint32_t i = 0; i < 8; ++i) t[27 + i] = skills[i];
    return t;
}
constexpr char16_t kSkillsCode[] = u"OEjExUJFAIAEVDAQG8PAQg7C";

// Two rows: slot 2, PvP item 339, upgrades 389 and 5, dye 0x12345678; slot 0, nothing.
std::vector<uint32_t> pEquip() {
    std::vector<uint32_t> t(ACCT_EQUIP_TEMPLATE_WORDS, 0);
    t[0] = 2;
    const uint32_t row0[7] = {2, 339, 2, 389, 5, 0, 0x12345678};
    for (uint32_t i = 0; i < 7; ++i) t[1 + i] = row0[i];
    return t;
}
constexpr char16_t kEquipCode[] = u"PIZqW4CEProRCAAA";

TEST(AcctTemplateCode, EncodesTheDocumentedLayout) {
    Array<char16_t> out;
    EXPECT_EQ(AcctTemplateEncodeSkills(pSkills().data(), &out), 1u);
    EXPECT_EQ(pText(out), kSkillsCode);
    EXPECT_EQ(AcctTemplateEncodeEquip(pEquip().data(), &out), 1u);
    EXPECT_EQ(pText(out), kEquipCode);
    // An empty skill template keeps the narrowest skill width (8 bits).
    const std::vector<uint32_t> empty(ACCT_SKILL_TEMPLATE_WORDS, 0);
    EXPECT_EQ(AcctTemplateEncodeSkills(empty.data(), &out), 1u);
    EXPECT_EQ(pText(out), u"OAAAAAAAAAAAAAA");
    const std::vector<uint32_t> noItems(ACCT_EQUIP_TEMPLATE_WORDS, 0);
    EXPECT_EQ(AcctTemplateEncodeEquip(noItems.data(), &out), 1u);
    EXPECT_EQ(pText(out), u"PA");
}

TEST(AcctTemplateCode, DecodesAndRoundTrips) {
    std::vector<uint32_t> t(ACCT_EQUIP_TEMPLATE_WORDS, 0xEEEEEEEE);
    uint32_t status = 3;
    ASSERT_EQ(AcctTemplateDecodeSkills(kSkillsCode, t.data(), &status), 1u);
    EXPECT_EQ(status, 3u);
    EXPECT_EQ(std::vector<uint32_t>(t.begin(), t.begin() + ACCT_SKILL_TEMPLATE_WORDS), pSkills());
    EXPECT_EQ(t[ACCT_SKILL_TEMPLATE_WORDS], 0xEEEEEEEEu) << "wrote past the skill template";

    ASSERT_EQ(AcctTemplateDecodeEquip(kEquipCode, t.data(), &status), 1u);
    EXPECT_EQ(t, pEquip());

    // Encoding what was decoded gives the code back, for either kind and for
    // templates at the edges of every range.
    std::vector<uint32_t> full(ACCT_SKILL_TEMPLATE_WORDS, 0);
    full[0] = 10, full[1] = 10, full[2] = 12;
    for (uint32_t i = 0; i < 12; ++i) full[3 + i] = 50 - i, full[15 + i] = 15 - i;
    for (uint32_t i = 0; i < 8; ++i) full[27 + i] = 3409 - i;
    std::vector<uint32_t> rows(ACCT_EQUIP_TEMPLATE_WORDS, 0);
    rows[0] = 7;
    for (uint32_t i = 0; i < 7; ++i) {
        uint32_t* r = rows.data() + 1 + 7 * i;
        r[0] = 8 - i, r[1] = 339 - i, r[2] = i % 4, r[6] = i ? 0xFFFFFFFFu >> i : 0;
        for (uint32_t u = 0; u < r[2]; ++u) r[3 + u] = 389 - u;
    }
    Array<char16_t> code;
    ASSERT_EQ(AcctTemplateEncodeSkills(full.data(), &code), 1u);
    std::vector<uint32_t> back(ACCT_EQUIP_TEMPLATE_WORDS, 0);
    ASSERT_EQ(AcctTemplateDecodeSkills(code.Data(), back.data(), &status), 1u);
    EXPECT_EQ(std::vector<uint32_t>(back.begin(), back.begin() + ACCT_SKILL_TEMPLATE_WORDS), full);
    EXPECT_EQ(AcctTemplateCodeGetType(code.Data()), ACCT_TEMPLATE_SKILLS);
    ASSERT_EQ(AcctTemplateEncodeEquip(rows.data(), &code), 1u);
    ASSERT_EQ(AcctTemplateDecodeEquip(code.Data(), back.data(), &status), 1u);
    EXPECT_EQ(back, rows);
    EXPECT_EQ(AcctTemplateCodeGetType(code.Data()), ACCT_TEMPLATE_EQUIP);
}

TEST(AcctTemplateCode, TellsTheKind) {
    EXPECT_EQ(AcctTemplateCodeGetType(kSkillsCode), ACCT_TEMPLATE_SKILLS);
    EXPECT_EQ(AcctTemplateCodeGetType(kEquipCode), ACCT_TEMPLATE_EQUIP);
    EXPECT_EQ(AcctTemplateCodeGetType(u"PA"), ACCT_TEMPLATE_EQUIP);
    EXPECT_EQ(AcctTemplateCodeGetType(u"hello"), ACCT_TEMPLATE_NONE);
    EXPECT_EQ(AcctTemplateCodeGetType(u""), ACCT_TEMPLATE_NONE);
    EXPECT_EQ(AcctTemplateCodeGetType(nullptr), ACCT_TEMPLATE_NONE);
    // Each kind's decoder refuses the other kind.
    uint32_t t[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    uint32_t status = 3;
    EXPECT_EQ(AcctTemplateDecodeSkills(kEquipCode, t, &status), 0u);
    EXPECT_EQ(status, 0u);
    status = 3;
    EXPECT_EQ(AcctTemplateDecodeEquip(kSkillsCode, t, &status), 0u);
    EXPECT_EQ(status, 0u);
}

// Codes as a peer may write them: each is refused, the template untouched.
TEST(AcctTemplateCode, RefusesMalformedCodes) {
    struct Case {
        const char16_t* code;
        const char* why;
    };
    const Case cases[] = {
        {u"OEjExUJFAIAEVDAQG8PAQg7", "one character short"},
        {u"OEjExUJFAIAEVDAQG8PAQg7CA", "a character after the stream"},
        {u"OEjExUJFAIAEVDAQG8PAQg7K", "a high bit set in the unused part"},
        {u"OEjExUJFAIAEVDAQG8PAQg7C=", "padding"},
        {u"OEjExUJ FAIAEVDAQG8PAQg7C", "a blank"},
        {u"OEjExUJFAIAEVDAQG8PAQg7\u00C7", "a letter outside the alphabet"},
        {u"eA", "version 1"},
        {u"PAAAAAAAAAAAAAA", "an equipment type with skill fields"},
        // primary profession 11: (4,14) (4,0) (4,11) (4,0) (4,0) (4,0) + 8 x (8,0)
        {u"OsAAAAAAAAAAAAA", "profession 11"},
        // attribute count 13, then 13 empty attributes and the skills
        {u"OAQDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "thirteen attributes"},
        // one attribute, id 51 (fields (4,14) (4,0) (4,1) (4,0) (4,1) (6,51) (4,0) (4,0) + 8 x
        // (8,0))
        {u"OEQMDAAAAAAAAAAAA", "attribute 51"},
        // skill 3410 in slot 0 with width code 4: (4,14) (4,0) (4,0) (4,0) (4,0) (4,4) (12,3410) +
        // 7 x (12,0)
        {u"OAAQS1AAAAAAAAAAAAAA", "skill 3410"},
        // one item of slot 9: (4,15) (4,0) (3,1) (4,9) (9,0) (2,0) (1,0)
        {u"PkEAA", "slot 9"},
        // one item with PvP item 340: (4,15) (4,0) (3,1) (4,0) (9,340) (2,0) (1,0)
        {u"PEgqA", "PvP item 340"},
        // one item, one upgrade 390: (4,15) (4,0) (3,1) (4,0) (9,0) (2,1) (9,390) (1,0)
        {u"PEAAZY", "upgrade 390"},
    };
    for (const Case& c : cases) {
        uint32_t t[ACCT_EQUIP_TEMPLATE_WORDS];
        for (uint32_t& w : t) w = 0xEEEEEEEE;
        uint32_t status = 3;
        EXPECT_EQ(AcctTemplateDecodeSkills(c.code, t, &status), 0u) << c.why;
        status = 3;
        EXPECT_EQ(AcctTemplateDecodeEquip(c.code, t, &status), 0u) << c.why;
        EXPECT_EQ(status, 0u) << c.why;
        EXPECT_EQ(t[0], 0xEEEEEEEEu) << c.why;
        EXPECT_EQ(AcctTemplateCodeGetType(c.code), ACCT_TEMPLATE_NONE) << c.why;
    }
    // A code longer than any template may be.
    std::u16string longCode = u"PA";
    longCode.append(ACCT_TEMPLATE_CODE_MAX, u'A');
    EXPECT_EQ(AcctTemplateCodeGetType(longCode.c_str()), ACCT_TEMPLATE_NONE);
}

TEST(AcctTemplateCode, RefusesToEncodeOutOfRangeTemplates) {
    Array<char16_t> out;
    std::vector<uint32_t> t = pSkills();
    t[27] = 3410;
    EXPECT_EQ(AcctTemplateEncodeSkills(t.data(), &out), 0u);
    EXPECT_EQ(pText(out), u"");
    t = pSkills();
    t[2] = 13;
    EXPECT_EQ(AcctTemplateEncodeSkills(t.data(), &out), 0u);
    std::vector<uint32_t> e = pEquip();
    e[3] = 4;  // upgrade count
    EXPECT_EQ(AcctTemplateEncodeEquip(e.data(), &out), 0u);
    e = pEquip();
    e[0] = 8;
    EXPECT_EQ(AcctTemplateEncodeEquip(e.data(), &out), 0u);
}

}  // namespace
