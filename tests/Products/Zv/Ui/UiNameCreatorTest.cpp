// The name creator under a parent frame: which check lines a territory's
// rules show, what each line says as the player types, the verdict, the
// characters-left line and the marks handed to the edit box. Rules, limits
// and check masks are the naming rules' own figures (territory 0 offers rule
// 2 only, territory 1 rules 4 and 2; rule 2 checks 0x3B, rule 4 0x17, tags
// 0x73; rule 2 names are 3 to 19 characters).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "client/net/GcAccount.h"

namespace {

struct Seen {
    std::vector<uint32_t> notices;
    std::u16string left;  // the last text given to the characters-left line
    std::vector<uint32_t> marks;
    uint32_t markCalls = 0;
};
Seen& S() {
    static Seen s;
    return s;
}

uint32_t Parent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code >= 6) S().notices.push_back(n->code);
    }
    return FrDefProc(msg, w, l);
}

// Sits on the edit box and keeps the marks the control sends it.
uint32_t MarkSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLEDIT_SETCHARMARKS && w) {
        const auto* m = reinterpret_cast<const CtlEditCharMarksMsg*>(w);
        S().marks.assign(m->marks, m->marks + m->count);
        ++S().markCalls;
    }
    return FrDefProc(msg, w, l);
}

// Sits on the characters-left line and keeps the text it is given.
uint32_t LeftSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLTEXTML_SETTEXT && w) S().left = reinterpret_cast<const char16_t*>(w);
    return FrDefProc(msg, w, l);
}

std::u16string Encoded(FrameId text) {
    Array<char16_t> out;
    CtlTextGet(text, &out);
    std::u16string s(out.Data(), out.Count());
    out.Free();
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
}

std::u16string Expected(EncodedText t) { return std::u16string(t); }

class UiNameCreatorTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        S() = Seen{};
        GcAccountShutdown();
        m_holder = FrCreate(m_parent, 0, 1, Parent, 0, nullptr);
        FrSetPosition(m_holder, FrPoint{0, 0}, FrSize{600, 600});
    }
    void TearDown() override {
        if (FrIsValid(m_holder)) FrDestroy(m_holder);
        GcAccountShutdown();
        ControlTextTest::TearDown();
    }
    static void Territory(uint32_t territory) {
        GcLoginAnswer a{};
        a.territory = territory;
        GcAccountApplyLogin(&a);
    }
    FrameId Make(uint32_t kind) {
        m_ctl = FrCreate(m_holder, 0x300, 4, UiNameCreator, kind, u"Name");
        FrPushHandler(Edit(), MarkSpy, 0);
        FrPushHandler(FrGetChild(m_ctl, UI_NAMECR_CHILD_LEFT), LeftSpy, 0);
        return m_ctl;
    }
    FrameId Edit() const { return FrGetChild(m_ctl, UI_NAMECR_CHILD_EDIT); }
    FrameId Line(uint32_t check) const { return FrGetChild(m_ctl, UI_NAMECR_CHILD_CHECK0 + check); }
    std::vector<uint32_t> ShownChecks() const {
        std::vector<uint32_t> out;
        for (uint32_t c = 0; c < 6; ++c)
            if (Line(c) && FrIsShown(Line(c))) out.push_back(c);
        return out;
    }
    void Type(const std::u16string& text) {
        CtlEditSetText(Edit(), text.c_str());
        FrNotifyParent(Edit(), 6, 0, 0);
    }
    uint32_t Valid() const {
        uint32_t v = 7;
        FrSendMsg(m_ctl, UI_NAMECR_MSG_GET_VALID, 0, reinterpret_cast<FrWord>(&v));
        return v;
    }
    // The line's text: its id (+1 when passed) with the number.
    std::u16string LineText(uint32_t check) const { return Encoded(FrGetChild(Line(check), 1)); }
    static std::u16string Said(uint32_t id, int32_t number) {
        return Expected(TextEncodeFmt(id, TEXT_PARAM_NUM1, uint32_t(number), TEXT_PARAM_END));
    }

    FrameId m_holder = 0;
    FrameId m_ctl = 0;
};

// One rule hides the list and its label; rule 2 shows checks 0, 1, 4 and 2,
// and a fresh control has tested its empty name once (not valid).
TEST_F(UiNameCreatorTest, OneRuleShowsItsChecksWithoutTheList) {
    Territory(0);
    Make(UI_NAME_CHARACTER);
    EXPECT_FALSE(FrIsShown(FrGetChild(m_ctl, UI_NAMECR_CHILD_RULES)));
    EXPECT_FALSE(FrIsShown(FrGetChild(m_ctl, UI_NAMECR_CHILD_RULES_LABEL)));
    EXPECT_EQ(ShownChecks(), (std::vector<uint32_t>{0, 1, 2, 4}));
    EXPECT_EQ(Valid(), 0u);
    // Rule 2 describes itself with text 1176.
    EXPECT_TRUE(FrIsShown(FrGetChild(m_ctl, UI_NAMECR_CHILD_RULE_TEXT)));
    EXPECT_EQ(Encoded(FrGetChild(m_ctl, UI_NAMECR_CHILD_RULE_TEXT)), Expected(TextEncodeId(1176)));
}

// Typed names against rule 2: the verdict, each line's text (1179/1180 with
// the maximum 19, 1181/1182 with the minimum 3, 1191/1192 for one word), the
// characters-left line and a notice to the parent per change.
TEST_F(UiNameCreatorTest, TypingChecksTheNameLineByLine) {
    Territory(0);
    Make(UI_NAME_CHARACTER);
    struct Case {
        std::u16string typed;
        uint32_t valid;
        bool longOk, shortOk, wordsOk;
        uint32_t leftText;  // 1171 with a count, 1172 none left, 1173 too long
    };
    const Case cases[] = {
        {u"Rover Dane", 1, true, true, true, 1171},
        {u"Rover", 0, true, true, false, 1171},
        {u"Ro", 0, true, false, false, 1171},
        {u"Abcdefgh Ijklmnopqrstuv", 0, false, true, true, 1173},
    };
    for (const Case& c : cases) {
        const std::string label(c.typed.begin(), c.typed.end());
        S().notices.clear();
        Type(c.typed);
        EXPECT_EQ(Valid(), c.valid) << label;
        EXPECT_EQ(S().notices, (std::vector<uint32_t>{6})) << label;
        EXPECT_EQ(LineText(0), Said(c.longOk ? 1180 : 1179, 19)) << label;
        EXPECT_EQ(LineText(1), Said(c.shortOk ? 1182 : 1181, 3)) << label;
        EXPECT_EQ(LineText(4), Said(c.wordsOk ? 1192 : 1191, -1)) << label;
        const std::u16string leftText = S().left;
        if (c.leftText == 1173)
            EXPECT_EQ(leftText, Expected(TextEncodeId(1173))) << label;
        else  // 19 minus the typed length
            EXPECT_EQ(leftText,
                      Expected(TextEncodeFmt(1171, TEXT_PARAM_NUM1, uint32_t(19 - c.typed.size()),
                                             TEXT_PARAM_END)))
                << label;
    }
}

// The edit box gets one mark per character: 1 where the check put "#" (the
// digits), and every character beyond the 32 the check reads is marked.
TEST_F(UiNameCreatorTest, MarksCoverTheWholeBox) {
    Territory(0);
    Make(UI_NAME_CHARACTER);
    Type(u"");
    EXPECT_EQ(S().markCalls, 1u);
    EXPECT_TRUE(S().marks.empty());
    Type(u"Ro7er");
    EXPECT_EQ(S().marks, (std::vector<uint32_t>{0, 0, 1, 0, 0}));
    std::u16string longName(40, u'a');
    CtlSend68W(Edit(), 64);
    Type(longName);
    ASSERT_EQ(S().marks.size(), 40u);
    for (uint32_t i = 32; i < 40; ++i) EXPECT_EQ(S().marks[i], 1u) << i;
}

// Two rules: the list shows with its values (4, then 2); rule 4 checks 0, 1,
// 3 and 2; choosing rule 2 swaps check 3 for check 4 and tells the parent.
TEST_F(UiNameCreatorTest, ChangingTheRuleRebuildsTheChecks) {
    Territory(1);
    Make(UI_NAME_CHARACTER);
    const FrameId list = FrGetChild(m_ctl, UI_NAMECR_CHILD_RULES);
    EXPECT_TRUE(FrIsShown(list));
    EXPECT_TRUE(FrIsShown(FrGetChild(m_ctl, UI_NAMECR_CHILD_RULES_LABEL)));
    ASSERT_EQ(CtlQuery68P(list), 2u);
    EXPECT_EQ(CtlQuery72Args(list, 0), 4u);
    EXPECT_EQ(CtlQuery72Args(list, 1), 2u);
    EXPECT_EQ(ShownChecks(), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Encoded(FrGetChild(m_ctl, UI_NAMECR_CHILD_RULE_TEXT)), Expected(TextEncodeId(1178)));
    S().notices.clear();
    CtlSend75W(list, 1);
    FrNotifyParent(list, 6, 1, 0);
    EXPECT_EQ(ShownChecks(), (std::vector<uint32_t>{0, 1, 2, 4}));
    EXPECT_EQ(S().notices, (std::vector<uint32_t>{6}));
    // An empty name is not too long: rule 2 allows 19 characters.
    EXPECT_EQ(LineText(0), Said(1180, 19));
}

// Guild tags: checks 0, 1, 5 and 2, never a rule description; the tag's
// limits are 2 to 4.
TEST_F(UiNameCreatorTest, TagsShowTheirOwnChecks) {
    Territory(0);
    Make(UI_NAME_TAG);
    EXPECT_EQ(ShownChecks(), (std::vector<uint32_t>{0, 1, 2, 5}));
    EXPECT_FALSE(FrIsShown(FrGetChild(m_ctl, UI_NAMECR_CHILD_RULE_TEXT)));
    EXPECT_EQ(LineText(0), Said(1180, 4));
    EXPECT_EQ(LineText(1), Said(1181, 2));
}

// The check table's search order and the line texts of the table.
TEST(UiNameCreatorRules, ChecksFromBitsAndLineTexts) {
    struct Bits {
        uint32_t mask, check, bits;
    };
    const Bits bits[] = {
        {0x3B, 0, 0x01}, {0x3A, 1, 0x02}, {0x38, 4, 0x08}, {0x30, 2, 0x30},
        {0x10, 2, 0x10}, {0x44, 3, 0x04}, {0x40, 5, 0x40}, {0x00, 6, 0x00},
    };
    for (const Bits& b : bits) {
        uint32_t check = 99, got = 99;
        UiNameCheckFromBits(b.mask, &check, &got);
        EXPECT_EQ(check, b.check) << b.mask;
        EXPECT_EQ(got, b.bits) << b.mask;
    }
    struct Text {
        uint32_t kind, check, rule, passed, id;
        int32_t number;
    };
    const Text texts[] = {
        {0, 0, 0, 0, 1179, 16},  {1, 0, 2, 1, 1180, 31}, {0, 1, 3, 0, 1181, 4},
        {0, 2, 4, 0, 1201, -1},  {2, 2, 4, 0, 1203, -1}, {0, 2, 1, 1, 1196, -1},
        {0, 3, 0, 0, 18430, -1}, {0, 3, 4, 1, 1190, -1}, {0, 5, 3, 0, 1205, -1},
        {0, 4, 5, 1, 3, -1},
    };
    for (const Text& t : texts) {
        uint32_t id = 0;
        int32_t number = 0;
        UiNameCheckLineText(t.kind, t.check, t.rule, t.passed, &id, &number);
        EXPECT_EQ(id, t.id) << t.kind << " " << t.check << " " << t.rule;
        EXPECT_EQ(number, t.number) << t.kind << " " << t.check << " " << t.rule;
    }
    EXPECT_EQ(UiNameRuleTextId(0), 1166u);
    EXPECT_EQ(UiNameRuleTextId(4), 1170u);
    EXPECT_EQ(UiNameRuleTextId(5), 100267u);
}

}  // namespace
