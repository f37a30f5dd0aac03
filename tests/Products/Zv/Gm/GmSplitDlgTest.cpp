// The gold and item split dialogs as frames: typed counts, the spinner, the
// Max buttons, a stack lowered or taken away by the server while the dialog
// is open, the answer to the parent, and the game view's item move that opens
// the dialog and moves the confirmed count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"

namespace {

void pSplitStack(uint32_t id, uint32_t quantity) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

std::vector<std::vector<uintptr_t>>& pSplitSent() {
    static std::vector<std::vector<uintptr_t>> sent;
    return sent;
}

// The parent's notifications with the record word 1 points to read as {item, count}.
std::vector<std::string>& pSplitAnswers() {
    static std::vector<std::string> answers;
    return answers;
}
uint32_t pSplitParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == 6 && n->word1) {
            const auto* r = reinterpret_cast<const uint32_t*>(n->word1);
            pSplitAnswers().push_back(std::to_string(r[0]) + "x" + std::to_string(r[1]));
        }
    }
    return FrDefProc(msg, w, l);
}

// The game view's part that hears the split dialog.
uint32_t pSplitView(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY)
        GmViewSplitNotify(msg->frameId, reinterpret_cast<const FrameNotify*>(w));
    return FrDefProc(msg, w, l);
}

// Money texts reach the text store as literals.
ConstEncodedText pSplitEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    if (count == 1 && params[0].tag == TEXT_PARAM_STR1 && params[0].string)
        return TextEncodeFmt(textId, TEXT_PARAM_STR1, params[0].string, TEXT_PARAM_END);
    return TextEncodeId(textId);
}

constexpr uint32_t kInventory = 7, kBagBackpack = 1, kBagPouch = 2, kPouchId = 0x41, kStack = 0x11;

class GmSplitDlgTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        const ConstTextServices text{pSplitEncode, nullptr};
        ConstTextSetServices(&text);
        ItCliSetBroadcast(
            [](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
        ItCliInventorySet(kInventory, 1);
        ItCliBagSet(kInventory, kBagBackpack, 0x40, 0, 20);
        ItCliBagSet(kInventory, kBagPouch, kPouchId, 0, 10);
        pSplitStack(kStack, 5);
        ItCliItemPlace(kInventory, kStack, kBagBackpack, 0);
        pSplitSent().clear();
        pSplitAnswers().clear();
        CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
            pSplitSent().emplace_back(words, words + count);
        });
    }
    void TearDown() override {
        CharMsgSetSender(nullptr);
        ItCliShutdown();
        ItCliSetBroadcast(nullptr);
        ConstTextSetServices(nullptr);
        ControlTextTest::TearDown();
    }

    FrameId OpenItemSplit(FrameId parent) {
        const GmItemSplitParam p{kStack, TextEncodeId(1), TextEncodeId(2)};
        const FrameId d =
            FrCreate(parent, 0, 106, GmItemSplitDlg, reinterpret_cast<FrWord>(&p), u"GmItemSplit");
        FrSetPosition(d, FrPoint{10, 10}, FrSize{300, 200});
        // Where the layout form puts the field.
        FrSetPosition(FrGetChild(d, GM_ITEM_SPLIT_EDIT), FrPoint{10, 100}, FrSize{100, 20});
        Paint();
        Paint();
        return d;
    }
    static std::u16string Field(FrameId dialog) {
        char16_t text[16] = {};
        CtlEditGetText(FrGetChild(dialog, GM_ITEM_SPLIT_EDIT), 16, text);
        return text;
    }
    static void Type(FrameId edit, char16_t c) {
        FrameCharMsg m{c, 0, 0};
        FrMsgSendTop(edit, FR_MSG_CHAR, reinterpret_cast<FrWord>(&m), 0);
    }
    // A child's activation as its parent hears it.
    static void Press(FrameId child, uint32_t code = 6) { FrNotifyParent(child, code, 0, 0); }
    static bool OkEnabled(FrameId dialog, uint32_t okId) {
        return FrIsEnabled(FrGetChild(dialog, okId)) != 0;
    }
};

TEST_F(GmSplitDlgTest, TypedCountsSpinnerAndMaxFollowTheStack) {
    const FrameId parent = FrCreate(m_parent, 0, 2, pSplitParent, 0, nullptr);
    FrSetPosition(parent, FrPoint{0, 0}, FrSize{400, 400});
    const FrameId d = OpenItemSplit(parent);
    const FrameId edit = FrGetChild(d, GM_ITEM_SPLIT_EDIT);
    EXPECT_EQ(Field(d), u"1");
    EXPECT_TRUE(OkEnabled(d, GM_ITEM_SPLIT_OK));
    EXPECT_EQ(FrGetFocus(), edit);

    // "1" then "7": 17 is more than the stack of 5, so the field goes back to 1.
    CtlEditSetText(edit, u"");
    Type(edit, u'1');
    Type(edit, u'7');
    EXPECT_EQ(Field(d), u"1");
    // Clearing the field gives 0 and disables OK; the spinner never steps to 0.
    CtlEditSetText(edit, u"");
    Type(edit, u'4');
    EXPECT_EQ(Field(d), u"4");
    CtlEditSetText(edit, u"");
    FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    EXPECT_EQ(Field(d), u"");
    EXPECT_FALSE(OkEnabled(d, GM_ITEM_SPLIT_OK));
    const FrameId spinner = FrGetChild(d, GM_ITEM_SPLIT_SPINNER);
    Press(FrGetChild(spinner, UI_SPINNER_DOWN));
    EXPECT_EQ(Field(d), u"");
    Press(FrGetChild(spinner, UI_SPINNER_UP));
    EXPECT_EQ(Field(d), u"1");
    EXPECT_TRUE(OkEnabled(d, GM_ITEM_SPLIT_OK));
    Press(FrGetChild(spinner, UI_SPINNER_UP));
    EXPECT_EQ(Field(d), u"2");

    // Max takes the whole stack; up stops there.
    Press(FrGetChild(d, GM_ITEM_SPLIT_MAX));
    EXPECT_EQ(Field(d), u"5");
    Press(FrGetChild(spinner, UI_SPINNER_UP));
    EXPECT_EQ(Field(d), u"5");

    // OK answers {item, count} and closes.
    Press(FrGetChild(d, GM_ITEM_SPLIT_OK));
    EXPECT_FALSE(FrIsValid(d));
    ASSERT_EQ(pSplitAnswers().size(), 1u);
    EXPECT_EQ(pSplitAnswers()[0], std::to_string(kStack) + "x5");
}

TEST_F(GmSplitDlgTest, AServerLoweringOrTakingTheStackReachesTheOpenDialog) {
    const FrameId d = OpenItemSplit(m_parent);
    const FrameId edit = FrGetChild(d, GM_ITEM_SPLIT_EDIT);
    CtlEditSetText(edit, u"");
    Type(edit, u'4');
    EXPECT_EQ(Field(d), u"4");
    // The server lowers the stack of 5 to 3: the count and the Max label follow.
    pSplitStack(kStack, 3);
    EXPECT_EQ(Field(d), u"3");
    Press(FrGetChild(FrGetChild(d, GM_ITEM_SPLIT_SPINNER), UI_SPINNER_UP));
    EXPECT_EQ(Field(d), u"3");
    // Another item's change leaves the dialog alone; the stack leaving closes it.
    pSplitStack(0x12, 9);
    EXPECT_TRUE(FrIsValid(d));
    EXPECT_EQ(Field(d), u"3");
    ItCliItemRemove(kStack);
    EXPECT_FALSE(FrIsValid(d));
}

TEST_F(GmSplitDlgTest, TheGameViewMovesTheConfirmedCountToTheRememberedSlot) {
    const FrameId view = FrCreate(m_parent, 0, 3, pSplitView, 0, nullptr);
    // A move without a split moves the whole stack: game message 120 {item, bag id, slot}.
    const uint32_t whole[] = {kStack, kBagPouch, 4, 0};
    GmViewItemMove(view, whole);
    EXPECT_FALSE(FrGetChild(view, 106));
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{120, kStack, kPouchId, 4}));
    pSplitSent().clear();

    // With a split the dialog opens and remembers bag and slot.
    const uint32_t split[] = {kStack, kBagPouch, 6, 1};
    GmViewItemMove(view, split);
    const FrameId d = FrGetChild(view, 106);
    ASSERT_TRUE(d);
    EXPECT_TRUE(pSplitSent().empty());
    uint32_t target[2] = {};
    FrSendMsg(d, GM_ITEM_SPLIT_MSG_GET_TARGET, reinterpret_cast<FrWord>(target), 0);
    EXPECT_EQ(target[0], kBagPouch);
    EXPECT_EQ(target[1], 6u);
    // Count 2 confirmed: game message 123 {item, count, bag id, slot}.
    Press(FrGetChild(FrGetChild(d, GM_ITEM_SPLIT_SPINNER), UI_SPINNER_UP));
    Press(FrGetChild(d, GM_ITEM_SPLIT_OK));
    EXPECT_FALSE(FrGetChild(view, 106));
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{123, kStack, 2, kPouchId, 6}));
    FrDestroy(view);
}

TEST_F(GmSplitDlgTest, GoldDialogMaxEnablesOkAndAnswersTheAmount) {
    ItCliGoldSet(kInventory, 2500, 999000);
    struct Case {
        uint32_t style, maximum;
    };
    // Carried 2,500; stored 999,000 leaves room for 1,000 more; the character
    // may take up to 100,000 - 2,500 = 97,500 out of the storage.
    for (const Case& c :
         {Case{0, 2500}, Case{GM_GOLD_EDIT_DEPOSIT, 1000}, Case{GM_GOLD_EDIT_WITHDRAW, 97500}}) {
        SCOPED_TRACE(c.style);
        CtlNotes().clear();
        const GmGoldSplitParam p{TextEncodeId(1), TextEncodeId(2)};
        const FrameId d = FrCreate(m_parent, c.style, 104, GmGoldSplit,
                                   reinterpret_cast<FrWord>(&p), u"GmGoldSplit");
        Paint();
        EXPECT_FALSE(OkEnabled(d, GM_GOLD_SPLIT_OK));
        // Max enables OK before the field reports anything.
        Press(FrGetChild(d, GM_GOLD_SPLIT_MAX));
        EXPECT_TRUE(OkEnabled(d, GM_GOLD_SPLIT_OK));
        Press(FrGetChild(d, GM_GOLD_SPLIT_OK));
        EXPECT_FALSE(FrIsValid(d));
        EXPECT_EQ(CtlNotesJoin(), "6:" + std::to_string(c.maximum));
    }
}

TEST_F(GmSplitDlgTest, GoldFieldKeepsTypedAmountsWithinTheGoldAndZeroDisablesOk) {
    ItCliGoldSet(kInventory, 300, 0);
    const GmGoldSplitParam p{TextEncodeId(1), TextEncodeId(2)};
    const FrameId d =
        FrCreate(m_parent, 0, 104, GmGoldSplit, reinterpret_cast<FrWord>(&p), u"GmGoldSplit");
    FrSetPosition(d, FrPoint{10, 10}, FrSize{300, 200});
    FrSetPosition(FrGetChild(d, GM_GOLD_SPLIT_EDIT), FrPoint{10, 100}, FrSize{100, 20});
    Paint();
    Paint();
    const FrameId edit = FrGetChild(FrGetChild(d, GM_GOLD_SPLIT_EDIT), 0);
    EXPECT_EQ(FrGetFocus(), edit);
    Type(edit, u'5');
    EXPECT_TRUE(OkEnabled(d, GM_GOLD_SPLIT_OK));
    Type(edit, u'0');
    Type(edit, u'0');  // 500 is more than the 300 carried: the field keeps 50
    char16_t text[16] = {};
    CtlEditGetText(edit, 16, text);
    EXPECT_EQ(std::u16string(text), u"50");
    CtlEditSetText(edit, u"0");
    FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    EXPECT_FALSE(OkEnabled(d, GM_GOLD_SPLIT_OK));
    Press(FrGetChild(d, GM_GOLD_SPLIT_CANCEL));
    EXPECT_FALSE(FrIsValid(d));
    EXPECT_EQ(CtlNotesJoin(), "");
}

}  // namespace
