// Auto-complete edit over the real edit control: suggestions by prefix,
// completion with the rest selected, Up/Down stepping, word-set replacement
// and where the list goes.

#include "Engine/Controls/CtlEditAutoComplete.h"

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"

namespace {

class AutoCompleteTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // Text 0 shows its literal parameter, so each word shows as itself.
        Strings({u"%str1%"});
    }
    void TearDown() override {
        if (m_edit) FrDestroy(m_edit);
        ControlTextTest::TearDown();
    }
    FrameId MakeEdit(uint32_t style = 0, float y = 400) {
        m_edit = FrCreate(m_parent, style, 3, CtlEditAutoCompleteProc, 0, nullptr);
        FrSetPosition(m_edit, FrPoint{10, y}, FrSize{200, 20});
        return m_edit;
    }
    void SetWords(const std::vector<std::u16string>& words) {
        std::u16string all;
        for (const std::u16string& w : words) {
            if (w.empty()) {  // an empty word, skipped
                all += u'\0';
                continue;
            }
            EncodedText t = TextEncodeFmt(0, TEXT_PARAM_STR1, w.c_str(), 0);
            std::u16string encoded(t);
            all += encoded + u'\0';
        }
        CtlEditAcWords rec{all.data(), 0, static_cast<uint32_t>(all.size())};
        FrSendMsg(m_edit, CTLEDITAC_SETWORDS, reinterpret_cast<FrWord>(&rec), 0);
    }
    void Type(const char16_t* s) {
        for (; *s; ++s) {
            FrameCharMsg c{*s, 0, 0};
            FrMsgSendTop(m_edit, FR_MSG_CHAR, reinterpret_cast<FrWord>(&c), 0);
        }
    }
    std::u16string Text() {
        char16_t buffer[64] = {};
        CtlEditGetText(m_edit, 64, buffer);
        return buffer;
    }
    FrameId List() { return FrGetChild(m_edit, CTLEDITAC_CHILD_LIST); }
    // The shown suggestions in list order, joined with spaces.
    std::u16string Shown() {
        std::u16string all;
        FrameId f = 0;
        uint32_t id = 0;
        CtlSend68Args4(List(), CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
        while (f) {
            Array<char16_t> t;
            CtlTextSelectableGetText(f, &t);
            all += (all.empty() ? u"" : u" ") + std::u16string(t.Data());
            t.Free();
            CtlSend68Args4(List(), CTLFRAMELIST_WALK_NEXT, id, &f, &id);
        }
        return all;
    }
    uint32_t ItemCount() {
        uint32_t n = 0;
        FrameId f = 0;
        uint32_t id = 0;
        CtlSend67Args4(List(), CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
        for (; f; ++n) CtlSend67Args4(List(), CTLFRAMELIST_WALK_NEXT, id, &f, &id);
        return n;
    }
    FrameId m_edit = 0;
};

TEST_F(AutoCompleteTest, TypingShowsMatchesAndCompletesWithTheRestSelected) {
    MakeEdit();
    SetWords({u"Anna", u"anton", u"Bert"});
    FrSetFocus(m_edit);
    EXPECT_EQ(List(), 0u) << "no list before typing";
    Type(u"a");
    ASSERT_NE(List(), 0u);
    Decode();
    // Both A-words, in natural order; the text completed to the first one
    // with the remainder selected.
    EXPECT_EQ(Shown(), u"Anna anton");
    EXPECT_EQ(Text(), u"Anna");
    Type(u"n");
    // Completed to the first shown word; "na" is selected ...
    EXPECT_EQ(Text(), u"Anna");
    // ... so the next character replaces it, and completes again.
    Type(u"t");
    EXPECT_EQ(Shown(), u"anton");
    EXPECT_EQ(Text(), u"anton");
    // Backspace deletes the completion; the shorter text is not completed.
    Action(m_edit, 18);
    EXPECT_EQ(Text(), u"ant");
    uint32_t id = 0;
    EXPECT_EQ(CtlFrameListGetSelection(List(), &id), 0u);
    // An empty text closes the list.
    CtlEditSetText(m_edit, u"");
    Action(m_edit, 18);
    EXPECT_EQ(List(), 0u);
    Paint();
}

TEST_F(AutoCompleteTest, UpAndDownStepThroughSuggestionsAndBackToTheTypedText) {
    MakeEdit();
    SetWords({u"Anna", u"anton", u"Bert", u"andy"});
    FrSetFocus(m_edit);
    Type(u"a");
    Decode();
    Action(m_edit, 18);  // drop the completion, which took the first word's case
    EXPECT_EQ(Text(), u"A");
    EXPECT_EQ(Shown(), u"Anna andy anton");
    Action(m_edit, 28);
    EXPECT_EQ(Text(), u"Anna");
    Action(m_edit, 28);
    EXPECT_EQ(Text(), u"andy");
    Action(m_edit, 31);
    EXPECT_EQ(Text(), u"Anna");
    Action(m_edit, 28);
    Action(m_edit, 28);
    EXPECT_EQ(Text(), u"anton");
    Action(m_edit, 28);  // past the last one: what was typed
    EXPECT_EQ(Text(), u"A");
    uint32_t id = 0;
    EXPECT_EQ(CtlFrameListGetSelection(List(), &id), 0u);
    Action(m_edit, 31);  // no selection: Up takes the last shown one
    EXPECT_EQ(Text(), u"anton");
    Paint();
}

TEST_F(AutoCompleteTest, SteppingScrollsTheSelectedSuggestionIntoSight) {
    MakeEdit();
    std::vector<std::u16string> words;
    for (int i = 1; i <= 12; ++i) words.push_back(u"a" + std::u16string(1, u'a' + i));
    SetWords(words);
    FrSetFocus(m_edit);
    Type(u"a");
    Action(m_edit, 18);
    Paint();
    // The view's rectangle in root coordinates.
    FrPoint p;
    FrSize s;
    FrGetGeometry(List(), &p, &s, nullptr, nullptr);
    const FrPoint low = FrMapPoint(m_edit, p, 0);
    ASSERT_LT(s.height, 12 * 16.0f) << "the twelve suggestions overflow the view";
    for (int k = 0; k < 12; ++k) {
        Action(m_edit, 28);
        Paint();
        uint32_t id = 0;
        ASSERT_NE(CtlFrameListGetSelection(List(), &id), 0u);
        float r[4];
        CtlFrameListGetItemRect(List(), id, r);
        EXPECT_GE(r[1], low.y - 0.5f) << k;
        EXPECT_LE(r[3], low.y + s.height + 0.5f) << k;
    }
    EXPECT_EQ(Text(), u"am");
}

TEST_F(AutoCompleteTest, ReplacingTheWordsRemovesAndAddsItems) {
    MakeEdit();
    SetWords({u"Anna", u"anton", u"Bert"});
    FrSetFocus(m_edit);
    Type(u"a");
    Decode();
    Action(m_edit, 18);  // drop the completion
    EXPECT_EQ(ItemCount(), 3u);
    SetWords({u"Bert", u"Anna"});
    EXPECT_EQ(ItemCount(), 2u);
    EXPECT_EQ(Shown(), u"Anna");
    SetWords({u"Bert", u"Anna", u"alma", u"Carl"});
    Decode();
    EXPECT_EQ(Shown(), u"Anna alma");
    EXPECT_EQ(ItemCount(), 4u);
    // An empty word list empties the list; an empty word is skipped.
    SetWords({u""});
    EXPECT_EQ(ItemCount(), 0u);
}

TEST_F(AutoCompleteTest, WordsDifferingOnlyInCaseAreOneKeepingTheFirstForm) {
    MakeEdit(CTLEDITAC_STYLE_ALWAYSLIST);
    SetWords({u"Anna", u"ANNA", u"anna", u"Bert"});
    FrSetFocus(m_edit);
    ASSERT_NE(List(), 0u) << "the always-list style opens with the focus";
    Decode();
    EXPECT_EQ(Shown(), u"Anna Bert") << "an empty text matches every word";
    FrSetFocus(0);
    EXPECT_EQ(List(), 0u) << "losing the focus closes the list";
}

TEST_F(AutoCompleteTest, ChoosingASuggestionTakesItAndClosesTheList) {
    MakeEdit();
    SetWords({u"Anna", u"anton"});
    FrSetFocus(m_edit);
    Type(u"a");
    Decode();
    FrameId f = 0;
    CtlSend68Args4(List(), CTLFRAMELIST_WALK_LAST, 0, &f, nullptr);
    ASSERT_NE(f, 0u);
    FrNotifyParent(f, CTLTEXTSEL_NOTIFY_CHOSEN, 0, 0);
    EXPECT_EQ(Text(), u"anton");
    EXPECT_EQ(List(), 0u);
    // All of it is selected: a character replaces it.
    Type(u"b");
    EXPECT_EQ(Text(), u"b");
}

TEST_F(AutoCompleteTest, ListHangsBelowOrStandsOnTopNearTheScreenEdge) {
    struct Case {
        float y;
        bool below;
    } cases[] = {{400, true}, {30, false}};
    for (const Case& c : cases) {
        MakeEdit(CTLEDITAC_STYLE_ALWAYSLIST, c.y);
        SetWords({u"Anna", u"anton", u"Bert"});
        FrSetFocus(m_edit);
        Decode();
        Paint();
        FrPoint p;
        FrSize s;
        FrGetGeometry(List(), &p, &s, nullptr, nullptr);
        const FrPoint root = FrMapPoint(m_edit, p, 0);
        // Edit at {10, y} in a parent at the root origin, 200 x 20.
        EXPECT_GT(s.height, 0) << c.y;
        EXPECT_FLOAT_EQ(s.width, 200) << c.y;
        EXPECT_FLOAT_EQ(root.x, 10) << c.y;
        if (c.below)
            EXPECT_FLOAT_EQ(root.y + s.height, c.y) << c.y;
        else
            EXPECT_FLOAT_EQ(root.y, c.y + 20) << c.y;
        FrDestroy(m_edit);
        m_edit = 0;
    }
}

}  // namespace
