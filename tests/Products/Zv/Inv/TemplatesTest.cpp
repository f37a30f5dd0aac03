// Build template rules and the template code window, against a controlled
// character (agent kInvOwnAgent) in an outpost and hand-made constant rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Str.h"
#include "ConstTableFixture.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTree.h"
#include "InvWorldFixture.h"
#include "Products/Zv/Inv/TemplatesCode.h"
#include "Products/Zv/Inv/TemplatesHelpers.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kTmplHero = 0x44;

std::u16string pTmplText(EncodedText t) { return t ? std::u16string(t) : std::u16string(); }

std::vector<std::u16string>& pTmplInserted() {
    static std::vector<std::u16string> texts;
    return texts;
}
uint32_t pTmplChatListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == TEMPLATES_EVENT_CHAT_INSERT && w)
        pTmplInserted().push_back(reinterpret_cast<const char16_t*>(w));
    return FrDefProc(msg, w, l);
}

class TemplatesTest : public InvWorldTest {
protected:
    void SetUp() override {
        InvWorldTest::SetUp();
        pTmplInserted().clear();
        CharCliPlayerGetRow(kInvPlayer)->words[5] = 1;  // primary profession 1
        CharCliPlayerGetRow(kInvPlayer)->words[6] = 3;
        // The character client keeps plain names; the windows show them as literal texts.
        CharCliPlayerSet(kInvPlayer, kInvOwnAgent, u"Own");
        CharCliPlayerSet(9, kTmplHero, u"Hero");
        CharCliPlayerGetRow(9)->words[5] = 1;
    }
    void TearDown() override {
        ConstTableReset();
        InvWorldTest::TearDown();
    }
    static EncodedText Name(const char16_t* s) {
        return TextEncodeFmt(8, TEXT_PARAM_STR1, s, TEXT_PARAM_END);
    }
    uint32_t* Skill(uint32_t s) { return &skills.words[s * 40]; }
    void SetSkillByte(uint32_t s, uint32_t byte, uint8_t v) {
        uint32_t& w = Skill(s)[byte / 4];
        const uint32_t shift = 8 * (byte % 4);
        w = (w & ~(0xFFu << shift)) | (uint32_t{v} << shift);
    }
    void Load() {
        const std::vector<uint8_t> file =
            MakeTableFile({skills, attributes, pvpItems, pvpUpgrades});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    // A skill template of primary 1 whose secondary 7 is used by attribute 30.
    static std::vector<uint32_t> WithSecondary() {
        std::vector<uint32_t> t(ACCT_SKILL_TEMPLATE_WORDS, 0);
        t[0] = 1, t[1] = 7, t[2] = 1, t[3] = 30, t[15] = 8;
        return t;
    }
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    TableChunk attributes = ZeroTable("ATTR", 3, 51);
    TableChunk pvpItems = ZeroTable("PVPI", 9, 340);
    TableChunk pvpUpgrades = ZeroTable("PVPU", 10, 390);
};

TEST_F(TemplatesTest, SkillChecksSetTheReasonsOfThePart) {
    attributes.words[30 * 3 + 2] = 7;  // attribute 30 belongs to profession 7 (chapter 2)
    Load();
    const std::vector<uint32_t> t = WithSecondary();
    struct Case {
        const char* what;
        uint32_t agent, observing, instance, primary, playerFlags, mask, maskAlt, bits;
        uint32_t flags;
    };
    // Profession 7's chapter is 2: chapter bit 4. Unlocked bit of 7: 0x80.
    const Case cases[] = {
        {"usable", kInvOwnAgent, 0, 0, 1, 0, 4, 4, 0x80, 0},
        {"observing: flag 1 only", kInvOwnAgent, 1, 1, 2, 0, 0, 0, 0, 1},
        {"explorable", kInvOwnAgent, 0, 1, 1, 0, 4, 4, 0x80, 1},
        {"other primary", kInvOwnAgent, 0, 0, 2, 0, 4, 4, 0x80, 16},
        {"secondary locked", kInvOwnAgent, 0, 0, 1, 0, 4, 4, 0, 2},
        {"chapter closed, standard mask", kInvOwnAgent, 0, 0, 1, 0, 0, 0, 0x80, 4 | 8},
        {"alt mask only closed, flag 11 off", kInvOwnAgent, 0, 0, 1, 0, 4, 0, 0x80, 0},
        {"alt mask closed, flag 11 on", kInvOwnAgent, 0, 0, 1, 1u << 11, 4, 0, 0x80, 8},
        {"hero: no chapter or unlock test", kTmplHero, 0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MsCliSetObserving(c.observing);
        MsCliInstance instance{};
        instance.type = c.instance;
        instance.playerId = kInvPlayer;
        MsCliSetInstance(&instance);
        CharCliPlayerGetRow(kInvPlayer)->words[5] = c.primary;
        CharCliSetPlayerFlags(c.playerFlags);
        MsCliSetChapterMasks(c.mask, c.maskAlt, 0);
        CharCliAgentSetSecondaryBits(kInvOwnAgent, c.bits);
        uint32_t flags = 0xEEEE;
        EXPECT_EQ(TemplatesCheckSkills(c.agent, t.data(), &flags), c.flags == 0 ? 1u : 0u)
            << c.what;
        EXPECT_EQ(flags, c.flags) << c.what;
    }
}

TEST_F(TemplatesTest, RejectTextsNameTheFirstReason) {
    Load();
    MsCliSetChapterMasks(0, 0, 0);
    struct Case {
        uint32_t agent, flags;
        uint32_t text;  // 0: no text
    };
    const Case cases[] = {
        {kInvOwnAgent, 16 | 4 | 2, TEMPLATE_TEXT_REJECT_PROFESSION},
        {kInvOwnAgent, 4, TEMPLATE_TEXT_REJECT_CHAPTER},
        {kInvOwnAgent, 4 | 8 | 2, TEMPLATE_TEXT_REJECT_BOTH_CHAPTERS},
        {kInvOwnAgent, 8, TEMPLATE_TEXT_REJECT_CHAPTER_ALT},
        {kInvOwnAgent, 2, TEMPLATE_TEXT_REJECT_SECONDARY},
        {kInvOwnAgent, 1, 0},
        {kInvOwnAgent, 0, 0},
        {kTmplHero, 4 | 2, 0},  // chapters and unlocks are the controlled character's
    };
    for (const Case& c : cases) {
        const EncodedText got = TemplatesRejectText(c.agent, c.flags, 2, 7);
        std::u16string expect;
        // Profession names and chapter names of the constant tables (profession 7: chapter 2).
        const std::u16string p2 = pTmplText(TextEncodeId(ConstCharGetProfessionName(2)));
        const std::u16string p1 = pTmplText(TextEncodeId(ConstCharGetProfessionName(1)));
        const std::u16string p7 = pTmplText(TextEncodeId(ConstCharGetProfessionName(7)));
        const std::u16string ch2 = pTmplText(TextEncodeId(ConstChapterGetName(2)));
        if (c.text == TEMPLATE_TEXT_REJECT_PROFESSION)
            expect = pTmplText(TextEncodeFmt(c.text, TEXT_PARAM_TEXT1, p2.c_str(), TEXT_PARAM_TEXT2,
                                             p1.c_str(), TEXT_PARAM_TEXT3, Name(u"Own"),
                                             TEXT_PARAM_END));
        else if (c.text == TEMPLATE_TEXT_REJECT_SECONDARY)
            expect = pTmplText(TextEncodeFmt(c.text, TEXT_PARAM_TEXT1, p7.c_str(), TEXT_PARAM_END));
        else if (c.text)
            expect = pTmplText(TextEncodeFmt(c.text, TEXT_PARAM_TEXT1, p7.c_str(), TEXT_PARAM_TEXT2,
                                             ch2.c_str(), TEXT_PARAM_END));
        EXPECT_EQ(pTmplText(got), expect) << c.flags << " agent " << c.agent;
    }
}

TEST_F(TemplatesTest, CaptureKeepsBaseSkillsAndDropsAnUnusedSecondary) {
    // Skill 500 is a variant of 600 (flag bit 22, counterpart 600); 700 names a
    // counterpart without the flag; 3068 stands in a template as 411.
    Skill(500)[CONST_SKILL_WORD_FLAGS] = CONST_SKILL_FLAG_VARIANT;
    Skill(500)[CONST_SKILL_WORD_RELATED] = 600;
    Skill(700)[CONST_SKILL_WORD_RELATED] = 800;
    for (uint32_t s : {1u, 600u, 800u, 411u}) Skill(s)[CONST_SKILL_WORD_RELATED] = 3410;
    Load();
    const uint32_t bar[8] = {500, 700, 3068, 0, 0, 0, 0, 1};
    CharCliSkillbarCreate(kInvOwnAgent);
    for (uint32_t slot = 0; slot < 8; ++slot) {
        CharCliSkillSlot s{};
        s.skillId = bar[slot];
        CharCliSkillbarFill(kInvOwnAgent, slot, &s);
    }
    CharCliAttributeSet(kInvOwnAgent, 5, 10, 10);
    CharCliAttributeSet(kInvOwnAgent, 6, 0, 0);
    CharCliAttributeSet(kInvOwnAgent, 9, 3, 3);
    std::vector<uint32_t> t(ACCT_SKILL_TEMPLATE_WORDS, 0xEEEEEEEE);
    // Secondary 3 is named by no attribute (all of profession 0) and no skill.
    EXPECT_EQ(TemplatesCaptureSkills(kInvOwnAgent, t.data()), 0u);
    std::vector<uint32_t> expect(ACCT_SKILL_TEMPLATE_WORDS, 0);
    expect[0] = 1, expect[1] = 0, expect[2] = 2;
    expect[3] = 5, expect[4] = 9, expect[15] = 10, expect[16] = 3;
    const uint32_t base[8] = {600, 700, 411, 0, 0, 0, 0, 1};
    for (uint32_t slot = 0; slot < 8; ++slot) expect[27 + slot] = base[slot];
    EXPECT_EQ(t, expect);
}

TEST_F(TemplatesTest, EquipmentIsJudgedByItemsThenByTheLastUpgrade) {
    pvpItems.words[20 * 9 + 4] = 2;       // PvP item 20: profession 2
    pvpItems.words[21 * 9 + 4] = 11;      // PvP item 21: any profession
    pvpUpgrades.words[30 * 10 + 6] = 1;   // upgrade 30: profession 1
    pvpUpgrades.words[31 * 10 + 6] = 11;  // upgrade 31: any
    pvpUpgrades.words[32 * 10 + 6] = 2;   // upgrade 32: profession 2
    Load();
    CharCliSetPlayerFlags(1u << 11);
    auto check = [](std::vector<std::vector<uint32_t>> rows, uint32_t* flags, uint32_t* prof) {
        std::vector<uint32_t> t(ACCT_EQUIP_TEMPLATE_WORDS, 0);
        t[0] = uint32_t(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t k = 0; k < rows[i].size(); ++k) t[1 + 7 * i + k] = rows[i][k];
        return TemplatesCheckEquip(kInvOwnAgent, t.data(), flags, prof);
    };
    uint32_t flags = 0, prof = 0;
    // Slot 1 is never tested: item 20 there names no profession.
    EXPECT_EQ(check({{1, 20}}, &flags, &prof), 1u);
    EXPECT_EQ(prof, 11u);
    // Upgrades are read from the last back: 31 (any) is skipped, 30 (1) has the last word.
    EXPECT_EQ(check({{3, 0, 3, 30, 32, 31}}, &flags, &prof), 0u);
    EXPECT_EQ(flags, 16u);
    EXPECT_EQ(prof, 1u);
    // An item of another profession; then an item of any profession changes nothing.
    EXPECT_EQ(check({{2, 20}, {4, 21}}, &flags, &prof), 0u);
    EXPECT_EQ(flags, 16u);
    EXPECT_EQ(prof, 2u);
    EXPECT_EQ(check({{4, 0, 1, 30}}, &flags, &prof), 1u);
    EXPECT_EQ(prof, 1u);
    // Without flag 11 the controlled character's check fails without a reason.
    CharCliSetPlayerFlags(0);
    prof = 77;
    EXPECT_EQ(check({{4, 0, 1, 30}}, &flags, &prof), 0u);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(prof, 77u);
}

// Applying an equipment template creates a PvP item for each row whose slot
// holds a PvP item or nothing: the row's item, or for the own character the
// PvP row of the item equipped there; slots of other items are left alone.
TEST_F(TemplatesTest, ApplyingEquipmentCreatesPvpItemsForTheRowsThatTakeThem) {
    constexpr uint32_t kInv = 6, kPvpWorn = 0x71, kPlainWorn = 0x72, kWornFile = 9000;
    pvpItems.words[22 * 9 + 0] = kWornFile;  // PvP item 22 shows file 9000
    for (uint32_t item : {20u, 21u, 22u}) pvpItems.words[item * 9 + 4] = 11;  // any profession
    for (uint32_t up : {30u, 31u, 32u}) pvpUpgrades.words[up * 10 + 6] = 11;
    Load();
    CharCliSetPlayerFlags(1u << 11);
    ItCliInventorySet(kInv, 1);
    ItCliItemInfo worn{};
    worn.id = kPvpWorn;
    worn.data.fileId = kWornFile;
    worn.data.flags = 1u << 28;  // a PvP item
    worn.quantity = worn.complete = 1;
    worn.constIndex = ITEM_CONST_NONE;
    worn.profession = ITEM_PROFESSION_NONE;
    worn.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&worn);
    ItCliItemEquip(kInv, kPvpWorn, 3, 1);
    InvWorldItem(kPlainWorn);
    ItCliItemEquip(kInv, kPlainWorn, 4, 1);
    EXPECT_EQ(ItCliItemGetPvpIndex(kPvpWorn), 22u);
    EXPECT_EQ(ItCliItemGetPvpIndex(kPlainWorn), 0u);
    std::vector<uint32_t> t(ACCT_EQUIP_TEMPLATE_WORDS, 0);
    const std::vector<std::vector<uint32_t>> rows = {
        {2, 20, 2, 30, 31, 0, 0x55},  // an empty slot: item 20 with two upgrades
        {3, 0, 1, 32, 0, 0, 0x66},    // the worn PvP item's row, 22
        {4, 21, 0, 0, 0, 0, 0x77},    // a plain item is worn: nothing
        {5, 0, 0, 0, 0, 0, 0},        // nothing named and nothing worn: nothing
    };
    t[0] = uint32_t(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t k = 0; k < rows[i].size(); ++k) t[1 + 7 * i + k] = rows[i][k];
    ASSERT_EQ(TemplatesCheckEquip(kInvOwnAgent, t.data(), nullptr, nullptr), 1u);
    std::vector<std::vector<uintptr_t>> sent;
    static std::vector<std::vector<uintptr_t>>* s_sent = nullptr;
    s_sent = &sent;
    CharMsgSetSender([](const uintptr_t* w, uint32_t n) { s_sent->emplace_back(w, w + n); });
    TemplatesApplyEquip(kInvOwnAgent, t.data());
    CharMsgSetSender(nullptr);
    s_sent = nullptr;
    // {133, owner, item, upgrade count, three upgrades, dye, slot, 255}
    EXPECT_EQ(sent, (std::vector<std::vector<uintptr_t>>{
                        {133, kInv, 20, 2, 30, 31, 0, 0x55, 2, 255},
                        {133, kInv, 22, 1, 32, 0, 0, 0x66, 3, 255},
                    }));
}

// The code window over a code typed by hand (no agent).
class TemplatesCodeTest : public TemplatesTest {
protected:
    FrameId Open(uint32_t kind, const char16_t* code, const char16_t* name) {
        TemplatesCodeRequest r{0, kind, {}, name};
        r.code.Append(code, StrLenW(code) + 1);
        const FrWord p = reinterpret_cast<FrWord>(&r);
        const FrameId w = Make(TemplatesCode, 0, 500, 300, p);
        r.code.Free();
        return w;
    }
    static std::string Buttons(FrameId w) {
        std::string s;
        for (uint32_t id : {TEMPLATES_CODE_LOAD, TEMPLATES_CODE_SAVE, TEMPLATES_CODE_LINK})
            s += FrIsEnabled(FrGetChild(w, id)) ? '1' : '0';
        return s;
    }
    static void Type(FrameId w, uint32_t field, const char16_t* text) {
        const FrameId f = FrGetChild(w, field);
        CtlEditSetText(f, text);
        FrNotifyParent(f, 6, 0, 0);
    }
};

// primary 1, secondary 3, attributes {17: 12, 20: 9}, skills 1 2 3409 0 100 255 256 3000:
// packed by hand (see the account client's code tests).
constexpr char16_t kTmplSkillsCode[] = u"OEjExUJFAIAEVDAQG8PAQg7C";

TEST_F(TemplatesCodeTest, ButtonsFollowTheCodeAndTheName) {
    Load();
    const FrameId w = Open(TEMPLATE_TYPE_SKILLS, kTmplSkillsCode, u"Mine");
    EXPECT_EQ(Buttons(w), "111");
    // A valid code with an empty name: only the link is off.
    Type(w, TEMPLATES_CODE_NAME, u"");
    EXPECT_EQ(Buttons(w), "110");
    // An invalid code: everything is off; a code of the other kind is invalid too.
    Type(w, TEMPLATES_CODE_NAME, u"Mine");
    Type(w, TEMPLATES_CODE_FIELD, u"not a code");
    EXPECT_EQ(Buttons(w), "000");
    Type(w, TEMPLATES_CODE_FIELD, u"PA");
    EXPECT_EQ(Buttons(w), "000");
    // A character of another primary profession cannot load it.
    Type(w, TEMPLATES_CODE_FIELD, kTmplSkillsCode);
    EXPECT_EQ(Buttons(w), "111");
    CharCliPlayerGetRow(kInvPlayer)->words[5] = 4;
    Type(w, TEMPLATES_CODE_FIELD, kTmplSkillsCode);
    EXPECT_EQ(Buttons(w), "011");
    FrDestroy(w);
}

TEST_F(TemplatesCodeTest, TheChatLinkHoldsTheNameWithoutSeparators) {
    Load();
    const FrameId chat = FrCreate(0, 0, 0x7F, pTmplChatListener, 0, nullptr);
    FrSubscribe(chat, TEMPLATES_EVENT_CHAT_INSERT);
    const FrameId w = Open(TEMPLATE_TYPE_SKILLS, kTmplSkillsCode, u"a;b[c]d");
    FrNotifyParent(FrGetChild(w, TEMPLATES_CODE_LINK), 6, 0, 0);
    ASSERT_EQ(pTmplInserted().size(), 1u);
    EXPECT_EQ(pTmplInserted()[0], std::u16string(u"[abcd;") + kTmplSkillsCode + u"]");
    FrDestroy(w);
    FrDestroy(chat);
}

}  // namespace
