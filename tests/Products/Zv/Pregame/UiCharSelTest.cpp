// The character selection screen under a recording parent: the cards it
// lists and the selection it keeps, Play handing up the chosen character's
// record, the delete dialog's typed-name check and what a completed deletion
// does to the list and the stored slot order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiCharSelDlg.h"
#include "Products/Zv/Pregame/UiCharSelInfo.h"
#include "Products/Zv/Pregame/UiCharSelPaid.h"
#include "Products/Zv/Pregame/UiCharSelPurchase.h"
#include "Products/Zv/Pregame/UiCharSelSelector.h"
#include "Products/Zv/Pregame/UiCardRowCtl.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/frame/FrContent.h"
#include "Products/Zv/Pregame/UiCharSelList.h"
#include "Products/Zv/Pregame/UiCharSelPlay.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "Engine/Controls/CtlText.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "client/core/PrApi.h"
#include "client/game/CharData.h"
#include "client/game/ConstChar.h"
#include "client/net/GcAccount.h"

namespace {

struct Heard {
    uint32_t code;
    std::u16string name;  // the card's, the selection's or the deleted one
};
struct ParentLog {
    std::vector<Heard> heard;
    CharPlayRecord play{};
    char16_t renamed[40] = {};    // the last {old, new} names handed up
    std::vector<uint32_t> mouse;  // mouse messages that reached the parent
};
ParentLog& Log() {
    static ParentLog l;
    return l;
}

uint32_t RecordingParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MOUSE_DOWN || msg->msgId == FR_MSG_MOUSE_DELTA ||
        msg->msgId == FR_MSG_MOUSE_UP || msg->msgId == FR_MSG_MOUSE_WHEEL)
        Log().mouse.push_back(msg->msgId);
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code >= 6) {
            Heard h{n->code, u""};
            if (n->code == 7 && n->word1)
                h.name = reinterpret_cast<const GcCharInfo*>(n->word1)->name;
            if ((n->code == 10 || n->code == 15) && n->word1)
                h.name = reinterpret_cast<const char16_t*>(n->word1);
            // The rename dialogs are child 3 here; their code 6 carries both names.
            if (((n->code == 6 && n->childId == 3) || n->code == 13) && n->word1)
                std::memcpy(Log().renamed, reinterpret_cast<const void*>(n->word1),
                            sizeof(Log().renamed));
            if (n->code == 14 && n->word1) {
                std::memcpy(&Log().play, reinterpret_cast<const void*>(n->word1),
                            sizeof(CharPlayRecord));
                h.name = Log().play.name;
            }
            Log().heard.push_back(h);
        }
    }
    return FrDefProc(msg, w, l);
}

class UiCharSelTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        Log() = ParentLog{};
        GcAccountShutdown();
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        m_holder = FrCreate(m_parent, 0, 1, RecordingParent, 0, nullptr);
        FrSetPosition(m_holder, FrPoint{0, 0}, FrSize{800, 600});
    }
    void TearDown() override {
        if (FrIsValid(m_holder)) FrDestroy(m_holder);
        UiChSelectShutdown();
        GcAccountShutdown();
        PrUnload();
        ControlTextTest::TearDown();
    }
    // Characters with a summary byte each, in the account's order; bought slots.
    static void Account(const std::vector<std::u16string>& names, uint16_t bought) {
        uint8_t mark = 1;
        for (const auto& n : names) {
            GcCharInfo* c = GcAccountCharacter(n.c_str());
            c->description[0] = mark;
            c->dataSize = 3;
            c->data[0] = c->data[1] = c->data[2] = mark++;
        }
        const GcEntitlement e = {UI_CHSEL_SLOT_ENTITLEMENT, bought};
        GcAccountSetAccess(1, 1, &e, 1);
    }
    FrameId Open() {
        m_screen = FrCreate(m_holder, 0, 1, UiChSelectProc, 0, u"UiCharSelect");
        FrSetPosition(m_screen, FrPoint{0, 0}, FrSize{800, 600});
        return m_screen;
    }
    static std::vector<uint32_t> Codes() {
        std::vector<uint32_t> out;
        for (const Heard& h : Log().heard) out.push_back(h.code);
        return out;
    }
    static std::vector<std::u16string> Cards() {
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < UiChSelectGetCardCount(); ++i)
            out.push_back(UiChSelectGetCardName(i));
        return out;
    }
    FrameId Child(uint32_t id) const { return FrGetChild(m_screen, id); }
    void Press(uint32_t id) { FrNotifyParent(Child(id), 6, 0, 0); }
    // Platform event 33 as the auth client posts it: {result, name[20]}.
    void DeleteResult(uint32_t result, const std::u16string& name) {
        uint8_t record[44] = {};
        std::memcpy(record, &result, 4);
        std::memcpy(record + 4, name.data(), 2 * name.size());
        FrPlatformEventMsg e{{UI_CHSEL_EVENT_DELETED, 0, sizeof(record)}, record};
        FrMsgSendTop(m_screen, FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&e), 0);
    }

    // A platform event with a record of words.
    void Event(uint32_t code, const std::vector<uint32_t>& words) {
        FrPlatformEventMsg e{{code, 0, uint32_t(4 * words.size())}, words.data()};
        FrMsgSendTop(m_screen, FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&e), 0);
    }
    static void Entitlements(const std::vector<GcEntitlement>& list) {
        GcAccountSetAccess(1, 1, list.data(), uint32_t(list.size()));
    }

    FrameId m_holder = 0;
    FrameId m_screen = 0;
};

// The cards come in name order padded to the slot count (entitlement 1 plus
// 2), a deleted character never shows, and the account's current character is
// selected with notice 15 after the list (codes 9, 7 per card).
TEST_F(UiCharSelTest, ListsTheCardsAndSelectsTheCurrentCharacter) {
    Account({u"Cara Vel", u"Abel Rook", u"Gone Soon"}, 1);
    GcAccountCharacter(u"Gone Soon")->deleteTimer = GC_CHAR_DELETE_TIMER;
    GcAccountSetCurrentCharacter(u"Cara Vel");
    Open();
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"Abel Rook", u"Cara Vel", u""}));
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{9, 7, 7, 7, 15}));
    EXPECT_EQ(Log().heard[1].name, u"Abel Rook");
    EXPECT_EQ(Log().heard[3].name, u"");
    EXPECT_EQ(Log().heard.back().name, u"Cara Vel");
    uint32_t index = 99;
    FrSendMsg(m_screen, UI_CHSEL_MSG_GET_INDEX, 0, reinterpret_cast<FrWord>(&index));
    EXPECT_EQ(index, 1u);
    // With a character selected Play shows and may be pressed; 2 of 3 slots
    // used lets a character be created.
    EXPECT_TRUE(FrIsVisible(Child(UI_CHSEL_CHILD_PLAY)));
    EXPECT_FALSE(FrIsVisible(Child(UI_CHSEL_CHILD_PLAY_NO_CHAR)));
    EXPECT_TRUE(FrIsEnabled(Child(UI_CHSEL_CHILD_PLAY)));
    EXPECT_TRUE(FrIsEnabled(Child(UI_CHSEL_CHILD_CREATE)));
    EXPECT_TRUE(FrIsEnabled(Child(UI_CHSEL_CHILD_DELETE)));
}

// An account with no character goes on to creation at once (code 8); nothing is selected.
TEST_F(UiCharSelTest, AnAccountWithoutCharactersAsksForCreation) {
    Account({}, 0);
    Open();
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{9, 7, 7, 15, 8}));
    EXPECT_EQ(std::u16string(UiChSelectGetSelectedName()), u"");
    EXPECT_FALSE(FrIsVisible(Child(UI_CHSEL_CHILD_PLAY)));
    EXPECT_FALSE(FrIsEnabled(Child(UI_CHSEL_CHILD_PLAY_NO_CHAR)));
}

// Play on the current character raises code 14 with its id, name, summary
// and the first status item's value (1).
TEST_F(UiCharSelTest, PlayHandsUpTheSelectedCharactersRecord) {
    Account({u"Abel Rook", u"Cara Vel"}, 0);
    GcAccountSetCurrentCharacter(u"Cara Vel");
    Open();
    Log().heard.clear();
    Press(UI_CHSEL_CHILD_PLAY);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{14}));
    const CharPlayRecord& r = Log().play;
    EXPECT_EQ(std::u16string(r.name), u"Cara Vel");
    EXPECT_EQ(r.id[0], 2u);  // the second character made by Account
    EXPECT_EQ(r.summarySize, 3u);
    EXPECT_EQ(r.summary[0], 2u);
    EXPECT_EQ(r.summary[2], 2u);
    EXPECT_EQ(r.statusOverride, 1u);
}

// Only the answer to the screen's own play request (platform event 35,
// result 0) enters the game: an answer to a request it did not make
// (creation plays its new character itself) hands nothing up, though a
// character is selected.
TEST_F(UiCharSelTest, AnAnswerToAPlayRequestItDidNotMakeEntersNoGame) {
    Account({u"Abel Rook", u"Cara Vel"}, 0);
    GcAccountSetCurrentCharacter(u"Cara Vel");
    Open();
    ASSERT_EQ(std::u16string(UiChSelectGetSelectedName()), u"Cara Vel");
    Log().heard.clear();
    Event(UI_CHSEL_EVENT_PLAYED, {0});
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(Child(UI_CHSEL_CHILD_ERROR), 0u);
}

// A character with a play restriction other than a rename does not enter the
// game: its error shows instead.
TEST_F(UiCharSelTest, ARestrictedCharacterDoesNotEnterTheGame) {
    Account({u"Abel Rook"}, 0);
    GcAccountSetCurrentCharacter(u"Abel Rook");
    GcAccountCharacter(u"Abel Rook")->restriction = 5;
    Open();
    Log().heard.clear();
    Press(UI_CHSEL_CHILD_PLAY);
    EXPECT_TRUE(Codes().empty());
    EXPECT_NE(Child(UI_CHSEL_CHILD_ERROR), 0u);
}

// An account that owns no chapter shows no title and can neither play nor create.
TEST_F(UiCharSelTest, ARestrictedAccountCannotPlayOrCreate) {
    Account({u"Abel Rook"}, 0);
    GcAccountSetAccess(0, 0, nullptr, 0);
    GcAccountSetCurrentCharacter(u"Abel Rook");
    Open();
    EXPECT_EQ(Child(UI_CHSEL_CHILD_TITLE), 0u);
    EXPECT_EQ(std::u16string(UiChSelectGetSelectedName()), u"Abel Rook");
    for (uint32_t id : {UI_CHSEL_CHILD_PLAY, UI_CHSEL_CHILD_CREATE, UI_CHSEL_CHILD_CREATE_NO_CHAR})
        EXPECT_FALSE(FrIsEnabled(Child(id))) << id;
    EXPECT_TRUE(FrIsEnabled(Child(UI_CHSEL_CHILD_DELETE)));
}

// The account-restriction text in place of the title follows the account
// type first (the regional types 10 and 12), then entitlements 68 and 70.
TEST_F(UiCharSelTest, TheAccountRestrictionTextFollowsTheAccountType) {
    struct Case {
        uint32_t type;
        std::vector<GcEntitlement> entitlements;
        uint32_t text;
    };
    const Case cases[] = {
        {10, {}, 59770}, {12, {{68, 1}, {70, 1}}, 59770}, {11, {{68, 1}}, 82857},
        {9, {}, 123},    {0, {{70, 1}}, 91381},           {4, {{70, 1}, {68, 1}}, 82857},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        GcAccountShutdown();
        GcLoginAnswer a{};
        a.type = c.type;
        GcAccountApplyLogin(&a);
        Account({u"Abel Rook"}, 0);
        // No chapter owned: the account is restricted.
        GcAccountSetAccess(0, 0, c.entitlements.data(), uint32_t(c.entitlements.size()));
        Open();
        EXPECT_EQ(Child(UI_CHSEL_CHILD_TITLE), 0u);
        const FrameId text = Child(UI_CHSEL_CHILD_ACCOUNT_RESTRICT);
        ASSERT_NE(text, 0u);
        Array<char16_t> source;
        CtlTextGet(text, &source);
        EXPECT_EQ(std::u16string(source.Data()), std::u16string(TextEncodeId(c.text)));
        source.Free();
        FrDestroy(m_screen);
        UiChSelectShutdown();
    }
}

// The delete dialog enables Delete only for the character's name, typed in
// any letter case and spacing; a stored capital inside a word still matches.
TEST_F(UiCharSelTest, DeleteDialogWantsTheCharactersName) {
    struct Case {
        std::u16string stored, typed;
        bool enabled;
    };
    const Case cases[] = {
        {u"Abel Rook", u"abel rook", true},   {u"Abel Rook", u"  ABEL   rook ", true},
        {u"Abel Rook", u"Abel Roo", false},   {u"Abel Rook", u"", false},
        {u"Mac Donald", u"mac donald", true}, {u"MacDonald", u"macdonald", true},
        {u"MacDonald", u"Mac Donald", false},
    };
    for (const Case& c : cases) {
        const FrameId d = FrCreate(m_holder, 48, 2, UiChDeleteProc,
                                   reinterpret_cast<FrWord>(c.stored.c_str()), nullptr);
        const FrameId del = FrGetChild(d, UI_CHDEL_CHILD_DELETE);
        EXPECT_FALSE(FrIsEnabled(del));
        CtlEditSetText(FrGetChild(d, UI_CHDEL_CHILD_EDIT), c.typed.c_str());
        FrNotifyParent(FrGetChild(d, UI_CHDEL_CHILD_EDIT), CTLEDIT_NOTIFY_CHANGED, 0, 0);
        EXPECT_EQ(FrIsEnabled(del) != 0, c.enabled) << std::string(c.typed.begin(), c.typed.end());
        FrDestroy(d);
    }
}

// Delete hands the stored name up with code 6 and closes; Cancel raises 7.
TEST_F(UiCharSelTest, DeleteDialogHandsUpTheStoredName) {
    for (uint32_t button : {UI_CHDEL_CHILD_DELETE, UI_CHDEL_CHILD_CANCEL}) {
        Log().heard.clear();
        const FrameId d = FrCreate(m_holder, 48, 2, UiChDeleteProc,
                                   reinterpret_cast<FrWord>(u"MacDonald"), nullptr);
        FrNotifyParent(FrGetChild(d, button), 6, 0, 0);
        EXPECT_FALSE(FrIsValid(d));
        ASSERT_EQ(Log().heard.size(), 1u);
        EXPECT_EQ(Log().heard[0].code, button == UI_CHDEL_CHILD_DELETE ? 6u : 7u);
    }
}

// The delete dialog lays itself out: on a 400 x 240 dialog the prompt
// stands at the upper left, the edit box spans the width below it, and
// Cancel then Delete stand in the lower right corner, each at least 120
// wide (Cancel at the right edge, Delete left of it). Measured, it is at
// least 240 wide and holds the prompt, the edit box and the buttons.
TEST_F(UiCharSelTest, DeleteDialogLaysOutItsParts) {
    const FrameId d =
        FrCreate(m_holder, 48, 2, UiChDeleteProc, reinterpret_cast<FrWord>(u"Abel Rook"), nullptr);
    FrSetPosition(d, FrPoint{0, 0}, FrSize{400, 240});
    FrRectUpdateAll();
    auto rect = [&](uint32_t id) {
        FrPoint p{};
        FrSize s{};
        FrGetGeometry(FrGetChild(d, id), &p, &s, nullptr, nullptr);
        return std::vector<float>{p.x, p.y, s.width, s.height};
    };
    const std::vector<float> prompt = rect(UI_CHDEL_CHILD_PROMPT), edit = rect(UI_CHDEL_CHILD_EDIT),
                             del = rect(UI_CHDEL_CHILD_DELETE),
                             cancel = rect(UI_CHDEL_CHILD_CANCEL);
    // y grows upward: the prompt's top is the dialog's, the edit box below it.
    EXPECT_FLOAT_EQ(prompt[0], 0);
    EXPECT_FLOAT_EQ(prompt[1] + prompt[3], 240);
    EXPECT_FLOAT_EQ(edit[0], 0);
    EXPECT_FLOAT_EQ(edit[2], 400);
    EXPECT_LT(edit[1] + edit[3], prompt[1]);
    EXPECT_FLOAT_EQ(cancel[0] + cancel[2], 400);
    EXPECT_FLOAT_EQ(cancel[1], 0);
    EXPECT_GE(cancel[2], 120);
    EXPECT_FLOAT_EQ(del[0] + del[2], cancel[0]);
    EXPECT_FLOAT_EQ(del[1], 0);
    EXPECT_GE(del[2], 120);
    const FrSize size = FrMeasure(d, FrSize{1000, 1000});
    EXPECT_GE(size.width, 240);
    EXPECT_GE(size.height, prompt[3] + edit[3] + cancel[3]);
    FrDestroy(d);
}

// A completed deletion raises code 10 with the name, keeps the slot order
// with the character's slot empty and rebuilds; the last one also raises 8.
TEST_F(UiCharSelTest, ACompletedDeletionRebuildsTheList) {
    Account({u"Abel Rook", u"Bran Tell", u"Cara Vel"}, 1);
    // Custom order, units 1 + position in name order: Abel 2, Bran 0, Cara 1.
    const char16_t order[] = {3, 1, 2, 0};
    PrSetString(UI_CHSEL_PREF_SLOT_ORDER, order);
    Open();
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"Bran Tell", u"Cara Vel", u"Abel Rook"}));
    Log().heard.clear();
    GcAccountCharacter(u"Bran Tell")->deleteTimer = GC_CHAR_DELETE_TIMER;
    DeleteResult(0, u"Bran Tell");
    ASSERT_FALSE(Log().heard.empty());
    EXPECT_EQ(Log().heard[0].code, 10u);
    EXPECT_EQ(Log().heard[0].name, u"Bran Tell");
    // The others keep their places; Bran's slot is empty now (the old
    // string would have read Abel 2, Cara 0: Cara, empty, Abel).
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"", u"Cara Vel", u"Abel Rook"}));
    for (const std::u16string name : {u"Cara Vel", u"Abel Rook"}) {
        Log().heard.clear();
        GcAccountCharacter(name.c_str())->deleteTimer = GC_CHAR_DELETE_TIMER;
        DeleteResult(0, name);
    }
    // The last deletion also asks for creation.
    const std::vector<uint32_t> codes = Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], 10u);
    EXPECT_EQ(codes[1], 8u);
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"", u"", u""}));
}

// A cancelled deletion (result 1) changes nothing; a refused one shows its error.
TEST_F(UiCharSelTest, AFailedDeletionKeepsTheList) {
    Account({u"Abel Rook"}, 0);
    Open();
    Log().heard.clear();
    DeleteResult(1, u"Abel Rook");
    EXPECT_TRUE(Log().heard.empty());
    EXPECT_EQ(Child(UI_CHSEL_CHILD_ERROR), 0u);
    DeleteResult(7, u"Abel Rook");
    EXPECT_TRUE(Log().heard.empty());
    EXPECT_NE(Child(UI_CHSEL_CHILD_ERROR), 0u);
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"Abel Rook", u""}));
}

// Rename stays disabled for the current name and for a name that fails the
// name rules (one letter, digits); another valid name enables it.
TEST_F(UiCharSelTest, RenameDialogWantsANewValidName) {
    struct Case {
        std::u16string typed;
        bool enabled;
    };
    const Case cases[] = {
        {u"Abel Rook", false}, {u"Rover Dane", true}, {u"R", false},
        {u"Rover 42", false},  {u"", false},
    };
    const FrameId d =
        FrCreate(m_holder, 48, 3, UiChRenameProc, reinterpret_cast<FrWord>(u"Abel Rook"), nullptr);
    // The new name is typed into the name creator's edit box.
    const FrameId edit = FrGetChild(FrGetChild(d, UI_CHREN_CHILD_NAME), UI_NAMECR_CHILD_EDIT);
    ASSERT_NE(edit, 0u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(d, UI_CHREN_CHILD_RENAME)));
    EXPECT_TRUE(FrIsEnabled(FrGetChild(d, UI_CHREN_CHILD_CANCEL)));
    for (const Case& c : cases) {
        CtlEditSetText(edit, c.typed.c_str());
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
        EXPECT_EQ(FrIsEnabled(FrGetChild(d, UI_CHREN_CHILD_RENAME)) != 0, c.enabled)
            << std::string(c.typed.begin(), c.typed.end());
    }
    // A disabled dialog allows neither button.
    CtlEditSetText(edit, u"Rover Dane");
    FrEnable(d, 0);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(d, UI_CHREN_CHILD_RENAME)));
    EXPECT_FALSE(FrIsEnabled(FrGetChild(d, UI_CHREN_CHILD_CANCEL)));
    FrDestroy(d);
}

// The rename answer (event 37 {result, new name, old name}): success hands
// {old, new} up and closes; a refusal opens the error inside the dialog; an
// answer about another character is not this dialog's.
TEST_F(UiCharSelTest, RenameAnswerClosesOrShowsTheError) {
    struct Case {
        uint32_t result;
        std::u16string oldName;
        bool closed, error;
    };
    const Case cases[] = {
        {0, u"Abel Rook", true, false},
        {1, u"Abel Rook", false, false},
        {9, u"Abel Rook", false, true},
        {0, u"Cara Vel", false, false},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> heard;
        const FrameId d = FrCreate(m_holder, 48, 3, UiChRenameProc,
                                   reinterpret_cast<FrWord>(u"Abel Rook"), nullptr);
        Log().heard.clear();
        uint8_t record[84] = {};
        std::memcpy(record, &c.result, 4);
        std::memcpy(record + 4, u"Rover Dane", 2 * 10);
        std::memcpy(record + 44, c.oldName.data(), 2 * c.oldName.size());
        FrPlatformEventMsg e{{UI_CHREN_EVENT_RENAMED, 0, sizeof(record)}, record};
        FrMsgSendTop(d, FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&e), 0);
        EXPECT_EQ(!FrIsValid(d), c.closed) << c.result;
        if (c.closed) {
            ASSERT_EQ(Log().heard.size(), 1u);
            EXPECT_EQ(Log().heard[0].code, 6u);
            EXPECT_EQ(std::u16string(Log().renamed), u"Abel Rook");
            EXPECT_EQ(std::u16string(Log().renamed + 20), u"Rover Dane");
        } else {
            EXPECT_TRUE(Log().heard.empty());
            EXPECT_EQ(FrGetChild(d, UI_CHREN_CHILD_ERROR) != 0, c.error);
            FrDestroy(d);
        }
    }
}

// A character that must be renamed first opens the rename dialog on Play; the
// new name then replaces the card's and stays selected, and code 13 carries both.
TEST_F(UiCharSelTest, PlayOnACharacterDueARenameOpensTheRenameDialog) {
    Account({u"Abel Rook", u"Cara Vel"}, 0);
    GcAccountSetCurrentCharacter(u"Abel Rook");
    GcAccountCharacter(u"Abel Rook")->restriction = 107;
    Open();
    Log().heard.clear();
    Press(UI_CHSEL_CHILD_PLAY);
    const FrameId d = Child(UI_CHSEL_CHILD_RENAME_DLG);
    ASSERT_NE(d, 0u);
    EXPECT_FALSE(FrIsEnabled(m_screen));
    EXPECT_TRUE(Log().heard.empty());
    char16_t names[40] = {};
    std::memcpy(names, u"Abel Rook", 2 * 9);
    std::memcpy(names + 20, u"Rover Dane", 2 * 10);
    FrNotifyParent(d, 6, reinterpret_cast<FrWord>(names), 0);
    FrDestroy(d);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{13}));
    EXPECT_EQ(std::u16string(Log().renamed + 20), u"Rover Dane");
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"Rover Dane", u"Cara Vel"}));
    EXPECT_EQ(std::u16string(UiChSelectGetSelectedName()), u"Rover Dane");
    EXPECT_TRUE(FrIsEnabled(m_screen));
}

// The status choice goes into the play record: the second item is value 3;
// nothing selected leaves the choice disabled.
TEST_F(UiCharSelTest, TheStatusChoiceGoesWithTheCharacter) {
    Account({u"Abel Rook"}, 0);
    GcAccountSetCurrentCharacter(u"Abel Rook");
    Open();
    const FrameId status = Child(UI_CHSEL_CHILD_STATUS);
    ASSERT_NE(status, 0u);
    ASSERT_EQ(CtlQuery68P(status), 4u);
    // Items (71971, 1), (71968, 3), (71969, 2), (71970, 0).
    const uint32_t values[4] = {1, 3, 2, 0};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(CtlQuery72Args(status, i), values[i]);
    EXPECT_TRUE(FrIsEnabled(status));
    CtlSend75W(status, 1);
    Log().heard.clear();
    Press(UI_CHSEL_CHILD_PLAY);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{14}));
    EXPECT_EQ(Log().play.statusOverride, 3u);
    FrSendMsg(m_screen, UI_CHSEL_MSG_SELECT_NAME, 0, 0);
    EXPECT_FALSE(FrIsEnabled(status));
}

// The sort control's choice is stored as choice preference 0 and lists the
// cards again: by name (1) ignores the custom order.
TEST_F(UiCharSelTest, TheSortChoiceRebuildsTheList) {
    Account({u"Abel Rook", u"Bran Tell"}, 0);
    const char16_t order[] = {2, 1, 0};  // Abel second, Bran first
    PrSetString(UI_CHSEL_PREF_SLOT_ORDER, order);
    Open();
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"Bran Tell", u"Abel Rook"}));
    const FrameId list = FrGetChild(Child(UI_CHSEL_CHILD_SORT), 0);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(CtlQuery68P(list), 3u);
    Log().heard.clear();
    FrNotifyParent(list, CTLDROPLIST_NOTIFY_SELECTED, 1, 0);
    EXPECT_EQ(PrGetEnum(0), 1);
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"Abel Rook", u"Bran Tell"}));
    ASSERT_FALSE(Codes().empty());
    EXPECT_EQ(Codes()[0], 9u);
}

// Buying slots (entitlement 1 grows, event 20) appends one empty card per new
// slot without a rebuild and lets characters be created again.
TEST_F(UiCharSelTest, BoughtSlotsAppendEmptyCards) {
    Account({u"Abel Rook", u"Bran Tell"}, 0);
    GcAccountSetCurrentCharacter(u"Abel Rook");
    Open();
    EXPECT_FALSE(FrIsEnabled(Child(UI_CHSEL_CHILD_CREATE)));
    Log().heard.clear();
    Entitlements({{UI_CHSEL_SLOT_ENTITLEMENT, 2}});
    Event(UI_CHSEL_EVENT_ACCOUNT, {0});
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{7, 7}));
    EXPECT_EQ(Cards(), (std::vector<std::u16string>{u"Abel Rook", u"Bran Tell", u"", u""}));
    EXPECT_TRUE(FrIsEnabled(Child(UI_CHSEL_CHILD_CREATE)));
}

// The slot offer (event 193 {result, flags}) makes the purchase panel and is
// what the offer query answers; a short record is ignored.
TEST_F(UiCharSelTest, TheSlotOfferMakesThePurchasePanel) {
    Account({u"Abel Rook"}, 0);
    Open();
    EXPECT_EQ(Child(UI_CHSEL_CHILD_PURCHASE), 0u);
    Event(UI_CHSEL_EVENT_SLOT_OFFER, {0});
    EXPECT_EQ(Child(UI_CHSEL_CHILD_PURCHASE), 0u);
    Event(UI_CHSEL_EVENT_SLOT_OFFER, {0, 0x40});
    EXPECT_NE(Child(UI_CHSEL_CHILD_PURCHASE), 0u);
    uint32_t answer[3] = {9, 9, 9};
    FrBroadcast(UI_CHSEL_BROADCAST_OFFER, 0, reinterpret_cast<FrWord>(answer));
    EXPECT_EQ(answer[0], 0u);
    EXPECT_EQ(answer[1], 0x40u);
    EXPECT_EQ(answer[2], 0u);
}

// The info pane follows the selection; a valid summary of a campaign the
// account does not own (no chapter is owned here) shows the restriction text
// 459 with the chapter's name; a summary that does not read shows none.
TEST_F(UiCharSelTest, TheSelectedCharacterShowsItsDetails) {
    Account({u"Abel Rook", u"Cara Vel"}, 0);
    UiChSummary summary;
    UiChSummaryInit(&summary);
    summary.campaign = 1;
    summary.appearance = CharDataAppearancePack(CHAR_APPEAR_PROFESSION, 2);
    Array<uint8_t> bytes;
    UiChSummaryEncode(&summary, &bytes);
    GcCharInfo* cara = GcAccountCharacter(u"Cara Vel");
    ASSERT_LE(bytes.Count(), GC_CHAR_DATA_BYTES);
    cara->dataSize = bytes.Count();
    std::memcpy(cara->data, bytes.Data(), bytes.Count());
    bytes.Free();
    UiChSummaryShutdown(&summary);
    GcAccountSetCurrentCharacter(u"Abel Rook");
    Open();
    const FrameId pane = Child(UI_CHSEL_CHILD_INFO);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(Child(UI_CHSEL_CHILD_CHAR_RESTRICT), 0u);
    FrSendMsg(m_screen, UI_CHSEL_MSG_SELECT_NAME, reinterpret_cast<FrWord>(u"Cara Vel"), 0);
    uint32_t valid = 9;
    FrSendMsg(pane, UI_CHINFO_MSG_VALID, 0, reinterpret_cast<FrWord>(&valid));
    EXPECT_EQ(valid, 1u);
    const FrameId text = Child(UI_CHSEL_CHILD_CHAR_RESTRICT);
    ASSERT_NE(text, 0u);
    Array<char16_t> source;
    CtlTextGet(text, &source);
    EXPECT_EQ(std::u16string(source.Data()),
              std::u16string(TextEncodeFmt(459, TEXT_PARAM_TEXT1,
                                           TextEncodeId(ConstChapterGetName(1)), TEXT_PARAM_END)));
    source.Free();
    // A restricted character can still be played.
    EXPECT_TRUE(FrIsEnabled(Child(UI_CHSEL_CHILD_PLAY)));
}

// "CharRename" needs a bought rename: without one it is disabled and
// invisible; with one it opens the paid rename dialog (child 19), whose
// success hands both names up (code 13) and counts the rename as used.
TEST_F(UiCharSelTest, PaidRenameUsesABoughtRename) {
    Account({u"Abel Rook"}, 0);
    GcAccountSetCurrentCharacter(u"Abel Rook");
    Open();
    EXPECT_FALSE(FrIsEnabled(Child(UI_CHSEL_CHILD_RENAME)));
    EXPECT_EQ(FrGetAlpha(Child(UI_CHSEL_CHILD_RENAME)), 0.0f);
    Entitlements({{UI_CHPAID_RENAME_ENTITLEMENT, 1}});
    Event(UI_CHSEL_EVENT_ACCOUNT, {0});
    EXPECT_TRUE(FrIsEnabled(Child(UI_CHSEL_CHILD_RENAME)));
    EXPECT_EQ(FrGetAlpha(Child(UI_CHSEL_CHILD_RENAME)), 1.0f);
    Press(UI_CHSEL_CHILD_RENAME);
    const FrameId d = Child(UI_CHSEL_CHILD_PAID_RENAME_DLG);
    ASSERT_NE(d, 0u);
    EXPECT_FALSE(FrIsEnabled(m_screen));
    const FrameId rename = FrGetChild(d, UI_CHPAID_CHILD_RENAME);
    const FrameId typed = FrGetChild(d, UI_CHPAID_CHILD_TYPED);
    const FrameId edit = FrGetChild(FrGetChild(d, UI_CHPAID_CHILD_NAME), UI_NAMECR_CHILD_EDIT);
    EXPECT_FALSE(FrIsEnabled(rename));
    // The current name typed loosely, and a valid new name: Rename enabled.
    CtlEditSetText(typed, u"  abel ROOK ");
    FrNotifyParent(typed, 6, 0, 0);
    EXPECT_FALSE(FrIsEnabled(rename));
    CtlEditSetText(edit, u"Rover Dane");
    FrNotifyParent(edit, 6, 0, 0);
    EXPECT_TRUE(FrIsEnabled(rename));
    // The same name as now keeps it disabled.
    CtlEditSetText(edit, u"Abel Rook");
    FrNotifyParent(edit, 6, 0, 0);
    EXPECT_FALSE(FrIsEnabled(rename));
    CtlEditSetText(edit, u"Rover Dane");
    FrNotifyParent(edit, 6, 0, 0);
    // The answer, event 203 {result, new name, old name}.
    Log().heard.clear();
    uint8_t record[84] = {};
    std::memcpy(record + 4, u"Rover Dane", 2 * 10);
    std::memcpy(record + 44, u"Abel Rook", 2 * 9);
    FrPlatformEventMsg e{{UI_CHREN_EVENT_RENAMED_PAID, 0, sizeof(record)}, record};
    FrMsgSendTop(d, FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&e), 0);
    EXPECT_FALSE(FrIsValid(d));
    EXPECT_EQ(GcGetRenamesUsed(), 1u);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{13}));
    EXPECT_EQ(std::u16string(Log().renamed), u"Abel Rook");
    EXPECT_EQ(std::u16string(Log().renamed + 20), u"Rover Dane");
    EXPECT_EQ(std::u16string(UiChSelectGetSelectedName()), u"Rover Dane");
    EXPECT_TRUE(FrIsEnabled(m_screen));
    // The one rename is used: the button goes again with the next account refresh.
    Event(UI_CHSEL_EVENT_ACCOUNT, {0});
    EXPECT_FALSE(FrIsEnabled(Child(UI_CHSEL_CHILD_RENAME)));
}

// No renames left: Rename stays disabled whatever is typed.
TEST_F(UiCharSelTest, PaidRenameWithoutRenamesLeft) {
    EXPECT_EQ(UiChPaidRenamesLeft(), 0u);
    Entitlements({{UI_CHPAID_RENAME_ENTITLEMENT, 1}});
    EXPECT_EQ(UiChPaidRenamesLeft(), 1u);
    GcNoteRenameUsed();
    GcNoteRenameUsed();  // more used than bought
    EXPECT_EQ(UiChPaidRenamesLeft(), 0u);
    const FrameId d = FrCreate(m_holder, 48, 19, UiChPaidRenameProc,
                               reinterpret_cast<FrWord>(u"Abel Rook"), nullptr);
    const FrameId typed = FrGetChild(d, UI_CHPAID_CHILD_TYPED);
    const FrameId edit = FrGetChild(FrGetChild(d, UI_CHPAID_CHILD_NAME), UI_NAMECR_CHILD_EDIT);
    CtlEditSetText(typed, u"Abel Rook");
    FrNotifyParent(typed, 6, 0, 0);
    CtlEditSetText(edit, u"Rover Dane");
    FrNotifyParent(edit, 6, 0, 0);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(d, UI_CHPAID_CHILD_RENAME)));
    FrDestroy(d);
}

// The selector holds one card per slot and follows the selection by name; a
// card chosen on its carousel selects that character (code 15), a double
// click plays it (code 14) or, on an empty slot, asks for creation (code 8).
TEST_F(UiCharSelTest, TheSelectorChoosesAndDoubleClicks) {
    Account({u"Abel Rook", u"Cara Vel"}, 1);
    GcAccountSetCurrentCharacter(u"Cara Vel");
    Open();
    const FrameId selector = Child(UI_CHSEL_CHILD_SELECTOR);
    ASSERT_NE(selector, 0u);
    const FrameId carousel = FrGetChild(selector, 0);
    ASSERT_NE(carousel, 0u);
    auto selected = [&] {
        uint32_t i = 77;
        FrSendMsg(selector, UI_CHSELECTOR_MSG_INDEX, 0, reinterpret_cast<FrWord>(&i));
        return i;
    };
    EXPECT_EQ(selected(), 1u);  // Cara, second in name order
    // A name no card has leaves the selection; none clears it.
    FrSendMsg(selector, UI_CHSELECTOR_MSG_SELECT, reinterpret_cast<FrWord>(u"Nobody"), 0);
    EXPECT_EQ(selected(), 1u);
    FrSendMsg(selector, UI_CHSELECTOR_MSG_SELECT, 0, 0);
    EXPECT_EQ(selected(), UI_CARD_NONE);

    // A single click on card 0 (the carousel's code 7 {double click, index}).
    Log().heard.clear();
    uint32_t click[2] = {0, 0};
    FrNotifyParent(carousel, UI_CARD_NOTIFY_CHOSEN, reinterpret_cast<FrWord>(click), 0);
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{15}));
    EXPECT_EQ(Log().heard[0].name, u"Abel Rook");
    EXPECT_EQ(std::u16string(UiChSelectGetSelectedName()), u"Abel Rook");
    // A double click on Cara, the current character: Play raises code 14.
    Log().heard.clear();
    uint32_t twice[2] = {1, 1};
    FrNotifyParent(carousel, UI_CARD_NOTIFY_CHOSEN, reinterpret_cast<FrWord>(twice), 0);
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{15, 14}));
    EXPECT_EQ(std::u16string(Log().play.name), u"Cara Vel");
    // A double click on the empty third slot asks for creation with its index.
    Log().heard.clear();
    uint32_t empty[2] = {1, 2};
    FrNotifyParent(carousel, UI_CARD_NOTIFY_CHOSEN, reinterpret_cast<FrWord>(empty), 0);
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{15, 8}));
    EXPECT_EQ(std::u16string(UiChSelectGetSelectedName()), u"");
}

// The carousel control's class messages: cards are added in order, the
// selection is kept and read back, the 8-position row places its cards
// around the middle, disabling the selected card chooses the next enabled
// one (code 7), and a control made with too few positions takes no cards.
std::vector<uint32_t>& CarouselCodes() {
    static std::vector<uint32_t> codes;
    return codes;
}
uint32_t CarouselParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY)
        CarouselCodes().push_back(reinterpret_cast<const FrameNotify*>(w)->code);
    return FrDefProc(msg, w, l);
}

TEST_F(UiCharSelTest, TheCarouselControlKeepsItsCards) {
    const UiCardSelectParams params{0.4f, 0.4f, 0, 1, 1, 8};
    const FrameId parent = FrCreate(m_holder, 0, 5, CarouselParent, 0, nullptr);
    const FrameId c =
        FrCreate(parent, 128, 3, UiCardSelectProc, reinterpret_cast<FrWord>(&params), u"Carousel");
    const UiCardSelectAdd card{1, nullptr, 0, 0, 1, 1};
    for (int i = 0; i < 3; ++i)
        FrSendMsg(c, UI_CARDSEL_MSG_ADD, reinterpret_cast<FrWord>(&card), 0);
    auto selected = [&] {
        uint32_t out = 77;
        FrSendMsg(c, UI_CARDSEL_MSG_GET_SELECTED, 0, reinterpret_cast<FrWord>(&out));
        return out;
    };
    auto placed = [&](uint32_t i) {
        uint32_t out = 77;
        FrSendMsg(c, UI_CARDSEL_MSG_IS_PLACED, i, reinterpret_cast<FrWord>(&out));
        return out;
    };
    EXPECT_EQ(selected(), UI_CARD_NONE);
    // Three cards at 8 positions: t = 0.5 + (i - 1) / 7, all within 0..1; a
    // tenth card's place (t = 0.5 + 8/7) is beyond the row.
    EXPECT_EQ(placed(0), 1u);
    EXPECT_EQ(placed(2), 1u);
    EXPECT_EQ(placed(9), 0u);
    FrSendMsg(c, UI_CARDSEL_MSG_SELECT, 1, 0);
    EXPECT_EQ(selected(), 1u);
    CarouselCodes().clear();
    FrSendMsg(c, UI_CARDSEL_MSG_DISABLE, 1, 0);
    EXPECT_EQ(selected(), 2u);
    EXPECT_EQ(CarouselCodes(), (std::vector<uint32_t>{7}));
    FrSendMsg(c, UI_CARDSEL_MSG_CLEAR, 0, 0);
    EXPECT_EQ(placed(0), 1u);  // the place of a card that would be first
    FrDestroy(c);

    const UiCardSelectParams two{0.4f, 0.4f, 0, 1, 1, 2};
    const FrameId bad =
        FrCreate(parent, 128, 4, UiCardSelectProc, reinterpret_cast<FrWord>(&two), nullptr);
    FrSendMsg(bad, UI_CARDSEL_MSG_ADD, reinterpret_cast<FrWord>(&card), 0);
    uint32_t out = 77;
    FrSendMsg(bad, UI_CARDSEL_MSG_GET_SELECTED, 0, reinterpret_cast<FrWord>(&out));
    EXPECT_EQ(out, 77u);
    FrDestroy(bad);
    FrDestroy(parent);
}

// A card's caption is decoded for the carousel and built into models once
// the carousel has a size; a new caption replaces the old models, and the
// models go with the carousel.
TEST_F(UiCharSelTest, CarouselCaptionsAreBuiltOnceDecoded) {
    // Each caption line is an engine text model holding one glyph-strip material.
    const auto live = [] { return GrMatCount(); };
    Strings({u"zero", u"Warrior", u"Ranger"});
    const UiCardSelectParams params{0.4f, 0.4f, 0, 1, 1, 8};
    const FrameId parent = FrCreate(m_holder, 0, 5, CarouselParent, 0, nullptr);
    const FrameId c =
        FrCreate(parent, 128, 3, UiCardSelectProc, reinterpret_cast<FrWord>(&params), u"Carousel");
    const UiCardSelectAdd card{1, nullptr, 0, 0, 1, 1};
    FrSendMsg(c, UI_CARDSEL_MSG_ADD, reinterpret_cast<FrWord>(&card), 0);
    const uint32_t before = live();
    const UiCardSelectCaption caption{0, 0, 0, TextEncodeId(1)};
    FrSendMsg(c, UI_CARDSEL_MSG_SET_CAPTION, reinterpret_cast<FrWord>(&caption), 0);
    Decode();
    EXPECT_EQ(live(), before) << "no caption models before the carousel has a size";
    FrSetPosition(parent, FrPoint{0, 0}, FrSize{400, 300});
    FrSetPosition(c, FrPoint{0, 0}, FrSize{400, 300});
    FrRectUpdateAll();
    const uint32_t built = live();
    EXPECT_GT(built, before) << "the decoded caption was not built";
    const UiCardSelectCaption other{0, 0, 0, TextEncodeId(2)};
    FrSendMsg(c, UI_CARDSEL_MSG_SET_CAPTION, reinterpret_cast<FrWord>(&other), 0);
    Decode();
    EXPECT_EQ(live(), built) << "the old caption's models were kept";
    FrDestroy(c);
    EXPECT_LT(live(), built) << "caption models left behind";
    FrDestroy(parent);
}

// Children 3 and 4 come from another frame: the first's code 6 swaps to the
// second (0.5 s fades both ways), its code 7 sets the pending count and shows
// it, and the second's code 8 counts one done and goes back to the first
// while something is pending, else hides both.
TEST_F(UiCharSelTest, ThePanelPairFadesByThePendingCount) {
    Account({u"Abel Rook"}, 0);
    Open();
    const FrameId first =
        FrCreate(m_screen, 0, UI_CHSEL_CHILD_PANEL_FIRST, CtlParentProc, 0, nullptr);
    const FrameId second =
        FrCreate(m_screen, 0, UI_CHSEL_CHILD_PANEL_SECOND, CtlParentProc, 0, nullptr);
    FrContentPass(1.0f);  // the screen's own fade-in ends
    FrSetAlpha(first, 1);
    FrSetAlpha(second, 0);
    struct Step {
        uint32_t child, code, word;
        float firstAlpha, secondAlpha;  // after the fades end
    };
    const Step steps[] = {
        {UI_CHSEL_CHILD_PANEL_FIRST, 6, 0, 0, 1},   // swapped
        {UI_CHSEL_CHILD_PANEL_FIRST, 7, 2, 1, 1},   // two pending: the first back
        {UI_CHSEL_CHILD_PANEL_SECOND, 8, 1, 1, 0},  // one left: the first stays
        {UI_CHSEL_CHILD_PANEL_SECOND, 8, 0, 1, 0},  // a zero word counts nothing
        {UI_CHSEL_CHILD_PANEL_SECOND, 8, 1, 0, 0},  // none left: both go
        {UI_CHSEL_CHILD_PANEL_FIRST, 7, 0, 0, 0},   // nothing pending shows nothing
        {UI_CHSEL_CHILD_PANEL_FIRST, 6, 0, 0, 1},
    };
    for (const Step& s : steps) {
        FrNotifyParent(s.child == UI_CHSEL_CHILD_PANEL_FIRST ? first : second, s.code, s.word, 0);
        FrContentPass(0.6f);
        EXPECT_FLOAT_EQ(FrGetAlpha(first), s.firstAlpha)
            << s.child << " " << s.code << " " << s.word;
        EXPECT_FLOAT_EQ(FrGetAlpha(second), s.secondAlpha)
            << s.child << " " << s.code << " " << s.word;
    }
    // The fades take half a second: a quarter of a second in, the swap back is half way.
    FrSetAlpha(first, 0);
    FrSetAlpha(second, 1);
    FrNotifyParent(second, 8, 0, 0);
    FrContentPass(0.25f);
    EXPECT_FLOAT_EQ(FrGetAlpha(second), 0.5f);
}

// The screen takes every kind of mouse input (left, middle, right, drops,
// hover, wheel), and its presses, drags, releases and wheel turns still
// reach the pregame frame behind it, whose scene turns and zooms by them.
TEST_F(UiCharSelTest, TheScreenTakesTheMouseAndLeavesTheSceneItsInput) {
    Account({u"Abel Rook"}, 0);
    Open();
    EXPECT_EQ(FrGetMouseFlags(m_screen), 0x3Fu);
    FrameMouseMsg m{2, 0, 10, 10, 1, FR_MOUSE_RIGHT, 0};
    for (uint32_t id : {FR_MSG_MOUSE_DOWN, FR_MSG_MOUSE_DELTA, FR_MSG_MOUSE_UP, FR_MSG_MOUSE_WHEEL})
        FrMsgSendTop(m_screen, id, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_EQ(Log().mouse, (std::vector<uint32_t>{FR_MSG_MOUSE_DOWN, FR_MSG_MOUSE_DELTA,
                                                  FR_MSG_MOUSE_UP, FR_MSG_MOUSE_WHEEL}));
}

}  // namespace
