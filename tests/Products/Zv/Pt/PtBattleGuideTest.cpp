// The battle guide over the real frame system and controls, fed by the
// party and mission clients as their receive sides fill them: sort codes,
// the action button by type, requests at the game connection, the type-7
// confirmation, the edit length by mode and the state kept between openings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Pt/PtBattleGuide.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Opens the battle guide on a test parent, feeds it battle records and mission progress, and
// checks its list, its action button and the messages it sends. Records set before Guide() are
// read as it opens; later changes need a PY_EVENT_BATTLE_RECORDS broadcast to reach it. User
// actions are imitated by selecting in the list and by Notify, and outgoing messages pass through
// pBgCapture into g_bgSent. What the guide keeps between openings lives in the GmContext, which is
// made and destroyed around each test.
struct BgSent {
    uint32_t code, record;
    std::u16string text;
};
std::vector<BgSent> g_bgSent;
// Word 0 is the message code. Words 1 and 2, the record id and the text, are read for code 171
// alone; other codes are stored without touching words they need not have. The text is copied so
// that it outlives the call.
void pBgCapture(const uintptr_t* words, uint32_t) {
    BgSent s{uint32_t(words[0]), 0, {}};
    if (s.code == 171) {
        s.record = uint32_t(words[1]);
        s.text = reinterpret_cast<const char16_t*>(words[2]);
    }
    g_bgSent.push_back(s);
}

class PtBattleGuideTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_bgSent.clear();
        CharMsgSetSender(pBgCapture);
        PyCliSetFlags(PY_FLAG_6 | PY_FLAG_MAY_REQUEST);
        GmContextCreate();
        // Map type 4 is the default; a test that needs another map or instance type calls Mode
        // again before it opens a guide.
        Mode(4);
    }
    void TearDown() override {
        // Guides still open are destroyed while the GmContext exists, since a closing guide leaves
        // its selection and text there.
        FrDestroyChildren(m_parent);
        GmContextDestroy();
        CharMsgSetSender(nullptr);
        PyCliShutdown();
        MsCliShutdown();
        ControlTextTest::TearDown();
    }
    static void Mode(uint32_t mapType, uint32_t instanceType = 0) {
        MsCliInstance i{};
        i.type = instanceType;
        i.mapType = mapType;
        MsCliSetInstance(&i);
    }
    static void Record(uint32_t id, uint32_t type, uint32_t progressKey = 0) {
        PyCliBattleRecord r{};
        r.id = id;
        r.type = type;
        r.progressKey = progressKey;
        PyCliRecordSet(&r);
    }
    FrameId Guide() {
        const FrameId g = Make(PtBattleGuide, 0, 400, 400);
        Paint();
        return g;
    }
    // The child itself is not the entry list: the query yields the frame that takes the walk and
    // selection calls.
    static FrameId List(FrameId g) { return CtlQuery7FFFFFFC(FrGetChild(g, PT_BATTLE_CHILD_LIST)); }
    // Returns the record ids in display order. The row is zeroed before each step, because a walk
    // past the last entry is recognised by the row staying 0; without that the loop would not end.
    // The key is copied to at first, as the same call overwrites it.
    static std::vector<uint32_t> Order(FrameId g) {
        std::vector<uint32_t> ids;
        FrameId row = 0;
        uint32_t key = 0;
        CtlSend67Args4(List(g), CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
        while (row) {
            ids.push_back(key);
            const uint32_t at = key;
            row = 0;
            CtlSend67Args4(List(g), CTLFRAMELIST_WALK_NEXT, at, &row, &key);
        }
        return ids;
    }
    // Hands the guide a notification as if the child had raised it, so no real mouse or key input
    // is needed.
    static void Notify(FrameId g, uint32_t child, uint32_t code, FrWord word1 = 0) {
        FrameNotify n{FrGetChild(g, child), child, code, word1, 0, 0};
        FrMsgSendTop(g, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    }
    // Gives 0 when nothing is selected, so a test must not use 0 as a record id.
    static uint32_t Selected(FrameId g) {
        uint32_t id = 0;
        return CtlFrameListGetSelection(List(g), &id) ? id : 0;
    }
};

TEST_F(PtBattleGuideTest, SortCodesAndActionStatesByType) {
    // Indexed by type, with lower codes listed first: type 5 has code 6 and so comes before type 4
    // with code 7. Types 8 and 9 have code 0 as well, but that does not put them in the list.
    const uint32_t codes[] = {2, 3, 5, 4, 7, 6, 0, 1, 0, 0, 0, 0};
    for (uint32_t t = 0; t < 12; ++t) EXPECT_EQ(PtBattleGuideSortCode(t, 0), codes[t]) << t;

    // Progress entry 3 marks its tournament as entered (word 19 = 1), entry 4 not.
    uint32_t progress[5][MS_PROGRESS_WORDS] = {};
    progress[3][19] = 1;
    MsCliProgressSetEntries(5, progress);
    // Type 3 is enabled by having text. Type 7 is enabled by its progress key: 3 is already
    // entered and gives 0, 4 is not and gives 1. Type 10 shares caption 59783 with type 6 but
    // stays disabled.
    struct Case {
        uint32_t type, key, hasText, caption, enabled;
    } cases[] = {{0, 0, 0, 59871, 1}, {1, 0, 0, 59871, 1}, {2, 0, 0, 59871, 1}, {4, 0, 0, 59871, 1},
                 {3, 0, 0, 63140, 0}, {3, 0, 1, 63140, 1}, {5, 0, 0, 63140, 1}, {6, 0, 0, 59783, 1},
                 {7, 3, 0, 59784, 0}, {7, 4, 0, 59784, 1}, {10, 0, 0, 59783, 0}};
    for (const Case& c : cases) {
        PyCliBattleRecord r{};
        r.id = 9;
        r.type = c.type;
        r.progressKey = c.key;
        // Enabled starts at 9, neither of the expected values, so a state left unwritten would
        // fail.
        uint32_t caption = 0, enabled = 9;
        EXPECT_EQ(PtBattleGuideAction(&r, c.hasText, &caption, &enabled), 1u);
        EXPECT_EQ(caption, c.caption) << c.type;
        EXPECT_EQ(enabled, c.enabled) << c.type << " " << c.key;
    }
    uint32_t caption = 0, enabled = 9;
    // No record stands for an empty selection: it has its own caption and stays disabled even with
    // text present.
    PtBattleGuideAction(nullptr, 1, &caption, &enabled);
    EXPECT_EQ(caption, 59780u);
    EXPECT_EQ(enabled, 0u);
    PyCliBattleRecord eight{};
    eight.id = 1;
    eight.type = 8;
    // For type 8 the return value itself says there is no action, so the outputs are not checked.
    EXPECT_EQ(PtBattleGuideAction(&eight, 0, &caption, &enabled), 0u);
}

TEST_F(PtBattleGuideTest, ListsByCodeWithoutTypesEightAndNine) {
    // Codes: id 1 type 3 → 4, id 2 type 8 (never), id 3 type 0 → 2, id 4 type 6 → 0,
    // id 5 type 9 (never), id 6 type 10 → 0, id 7 type 4 → 7.
    uint32_t progress[2][MS_PROGRESS_WORDS] = {};
    // Two entries make keys 0 and 1 known; record 4 uses key 1, while key 9 of record 13 lies past
    // the end.
    MsCliProgressSetEntries(2, progress);
    Record(1, 3);
    Record(2, 8);
    Record(3, 0);
    Record(4, 6, 1);
    Record(5, 9);
    Record(6, 10);
    Record(7, 4);
    // Left out: a type outside the table, type 1 in mode 4, a tournament
    // whose progress entry (key 9) is unknown.
    Record(11, 12);
    Record(12, 1);
    Record(13, 7, 9);
    const FrameId g = Guide();
    const std::vector<uint32_t> order = Order(g);
    // An assertion, because the lines below index the first five entries.
    ASSERT_EQ(order.size(), 5u);
    // The two code-0 entries lead in either order, then 3, 1, 7.
    EXPECT_TRUE((order[0] == 4 && order[1] == 6) || (order[0] == 6 && order[1] == 4));
    EXPECT_EQ(order[2], 3u);
    EXPECT_EQ(order[3], 1u);
    EXPECT_EQ(order[4], 7u);
    // Nothing selected: the action button is disabled, the edit box hidden.
    EXPECT_FALSE(FrIsEnabled(FrGetChild(g, PT_BATTLE_CHILD_ACTION)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(g, PT_BATTLE_CHILD_EDIT)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(g, PT_BATTLE_CHILD_TOURNAMENT)));

    // A rebuild keeps the selection while its record stays.
    CtlSend82W(List(g), 6);
    EXPECT_TRUE(FrIsVisible(FrGetChild(g, PT_BATTLE_CHILD_TOURNAMENT)));
    Record(8, 5);
    FrBroadcast(PY_EVENT_BATTLE_RECORDS, 0, 0);
    // Record 8 has type 5, which is listed, so the five entries become six.
    EXPECT_EQ(Order(g).size(), 6u);
    EXPECT_EQ(Selected(g), 6u);
}

TEST_F(PtBattleGuideTest, TypedBattleNeedsTextAndEnterSendsIt) {
    Record(21, 3);
    const FrameId g = Guide();
    CtlSend82W(List(g), 21);
    const FrameId action = FrGetChild(g, PT_BATTLE_CHILD_ACTION);
    const FrameId edit = FrGetChild(g, PT_BATTLE_CHILD_EDIT);
    EXPECT_TRUE(FrIsVisible(edit));
    EXPECT_TRUE(FrIsVisible(FrGetChild(g, PT_BATTLE_CHILD_PROMPT)));
    EXPECT_FALSE(FrIsEnabled(action));
    CtlEditSetText(edit, u"Gold");
    // The guide works out the button again on this notification; with text present, type 3 goes
    // from disabled to enabled.
    Notify(g, PT_BATTLE_CHILD_EDIT, CTLEDIT_NOTIFY_CHANGED);
    EXPECT_TRUE(FrIsEnabled(action));
    Notify(g, PT_BATTLE_CHILD_EDIT, CTLEDIT_NOTIFY_ENTER);
    ASSERT_EQ(g_bgSent.size(), 1u);
    EXPECT_EQ(g_bgSent[0].code, 171u);
    EXPECT_EQ(g_bgSent[0].record, 21u);
    EXPECT_EQ(g_bgSent[0].text, u"Gold");
    // Child 1 of the parent is the guide, so 0 means it closed after sending.
    EXPECT_EQ(FrGetChild(m_parent, 1), 0u);
}

TEST_F(PtBattleGuideTest, DoubleClickOnAnEntryPressesTheActionButton) {
    // Type 5 needs neither text nor a confirmation, so a press of its button can send at once.
    Record(51, 5);
    const FrameId g = Guide();
    const FrameId entry = CtlQuery69W(List(g), 51);
    ASSERT_NE(entry, 0u);
    FrameMouseMsg click{0, 0, 5, 5, 1, 1, 0};
    FrMsgSendTop(entry, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&click), 0);
    // A single press sends nothing; the same message with dbl set does.
    EXPECT_TRUE(g_bgSent.empty());
    click.dbl = 1;
    FrMsgSendTop(entry, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&click), 0);
    ASSERT_EQ(g_bgSent.size(), 1u);
    EXPECT_EQ(g_bgSent[0].code, 171u);
    EXPECT_EQ(g_bgSent[0].record, 51u);
    EXPECT_EQ(FrGetChild(m_parent, 1), 0u);
}

TEST_F(PtBattleGuideTest, TournamentEntryAsksFirstAndConfirmSendsEmptyText) {
    // Three zeroed entries make key 2 known and not yet entered, which leaves the action button
    // enabled.
    uint32_t progress[3][MS_PROGRESS_WORDS] = {};
    MsCliProgressSetEntries(3, progress);
    Record(31, 7, 2);
    const FrameId g = Guide();
    CtlSend82W(List(g), 31);
    Notify(g, PT_BATTLE_CHILD_ACTION, 6);
    const FrameId dlg = FrGetChild(g, PT_BATTLE_CHILD_CONFIRM);
    ASSERT_NE(dlg, 0u);
    // The dialog carries the progress key, 2, and not the record id, 31.
    EXPECT_EQ(FrGetUserData(dlg), 2u);
    EXPECT_TRUE(g_bgSent.empty());

    // The record goes away: so does the question.
    PyCliRecordsClear();
    FrBroadcast(PY_EVENT_BATTLE_RECORDS, 0, 0);
    EXPECT_EQ(FrGetChild(g, PT_BATTLE_CHILD_CONFIRM), 0u);

    // The same tournament returns under a new id, so the 32 checked below cannot be left over from
    // the first question.
    Record(32, 7, 2);
    FrBroadcast(PY_EVENT_BATTLE_RECORDS, 0, 0);
    CtlSend82W(List(g), 32);
    Notify(g, PT_BATTLE_CHILD_ACTION, 6);
    // The record is sent only on this answer; pressing the action button just opened the question.
    Notify(g, PT_BATTLE_CHILD_CONFIRM, DLGMSG_NOTIFY_BTN6);
    ASSERT_EQ(g_bgSent.size(), 1u);
    EXPECT_EQ(g_bgSent[0].code, 171u);
    EXPECT_EQ(g_bgSent[0].record, 32u);
    EXPECT_EQ(g_bgSent[0].text, u"");
    EXPECT_EQ(FrGetChild(m_parent, 1), 0u);
}

TEST_F(PtBattleGuideTest, ClosingCancelsAndTheNextOpeningRestoresTypeAndText) {
    Record(41, 0);
    Record(42, 3);
    FrameId g = Guide();
    CtlSend82W(List(g), 42);
    CtlEditSetText(FrGetChild(g, PT_BATTLE_CHILD_EDIT), u"Ascend");
    // Starts at 1, so the 0 below shows that the guide answered the query and lets itself be
    // closed.
    uint32_t veto = 1;
    FrMsgSendTop(g, FR_MSG_CLOSE_QUERY, reinterpret_cast<FrWord>(&veto), 0);
    EXPECT_EQ(veto, 0u);
    ASSERT_EQ(g_bgSent.size(), 1u);
    // The cancel goes out during the close query, before the frame is destroyed.
    EXPECT_EQ(g_bgSent[0].code, 160u);
    FrDestroy(g);
    // What is kept is the record's type, 3, and not its id. The next opening therefore selects 42,
    // the listed record of that type, rather than 41 of type 0.
    EXPECT_EQ(GmContextGet()->battleGuideSelection, 3u);

    g = Guide();
    EXPECT_EQ(Selected(g), 42u);
    char16_t text[40] = {};
    CtlEditGetText(FrGetChild(g, PT_BATTLE_CHILD_EDIT), 40, text);
    EXPECT_EQ(std::u16string(text), u"Ascend");
    FrDestroy(g);

    // The other map type keeps its own text.
    Mode(15);
    g = Guide();
    CtlEditGetText(FrGetChild(g, PT_BATTLE_CHILD_EDIT), 40, text);
    EXPECT_EQ(std::u16string(text), u"");
}

TEST_F(PtBattleGuideTest, EditLengthByModeAndNoGuideElsewhere) {
    // A 40-character text keeps at most the mode's length less the terminator.
    const std::u16string forty(40, u'x');
    // The limits count the terminator: 32 for map type 4 keeps 31 characters, and 20 for map type
    // 15 keeps 19.
    for (const auto& [mapType, kept] : {std::pair{4u, 31u}, std::pair{15u, 19u}}) {
        Mode(mapType);
        const FrameId g = Guide();
        const FrameId edit = FrGetChild(g, PT_BATTLE_CHILD_EDIT);
        CtlEditSetText(edit, forty.c_str());
        EXPECT_EQ(CtlQuery66Zero(edit), kept) << mapType;
        // Each pass destroys its guide, so the next one opens under the new mode.
        FrDestroy(g);
    }
    // A map the guide does not serve: the window closes itself.
    Mode(4, 1);
    // Map type 4 is served with instance type 0 but not with 1. Make is used instead of Guide,
    // which would also paint, so the window can be seen to exist first.
    const FrameId g = Make(PtBattleGuide, 0, 400, 400);
    EXPECT_NE(FrGetChild(m_parent, 1), 0u);
    FrShow(g, 1);
    // The window does not vanish while it is being created; it is gone once it has been shown and
    // the timer has ticked.
    FrTimerTick(0.016f);
    EXPECT_EQ(FrGetChild(m_parent, 1), 0u);
}

}  // namespace
