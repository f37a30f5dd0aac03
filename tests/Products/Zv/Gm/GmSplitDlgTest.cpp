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
#include "Products/Zv/Gm/GmItemConfirm.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmViewInt.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"

namespace {

void pSplitStack(uint32_t id, uint32_t quantity, uint32_t word17 = 0) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = quantity;
    i.word17 = word17;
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

// The game view's part that hears the split and drop dialogs.
uint32_t pSplitView(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!GmViewSplitNotify(msg->frameId, n)) GmViewDropNotify(msg->frameId, n);
    }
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
        GameSetBroadcast(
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
        GameSetBroadcast(nullptr);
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

constexpr uint32_t kBagStorage = 5, kStorageId = 0x45, kCareful = 0x21, kPlain = 0x22,
                   kStored = 0x23, kCarefulThere = 0x24;

// Items needing care (word 17) ask before they go into the storage or are
// split, and so does a move out of the storage that would send one there.
TEST_F(GmSplitDlgTest, MovesAskFirstOnlyForItemsNeedingCare) {
    ItCliBagSet(kInventory, kBagStorage, kStorageId, 0, 20);
    pSplitStack(kCareful, 3, 1);
    ItCliItemPlace(kInventory, kCareful, kBagBackpack, 1);
    pSplitStack(kPlain, 1);
    ItCliItemPlace(kInventory, kPlain, kBagBackpack, 2);
    pSplitStack(kStored, 1);
    ItCliItemPlace(kInventory, kStored, kBagStorage, 0);
    pSplitStack(kCarefulThere, 1, 1);
    ItCliItemPlace(kInventory, kCarefulThere, kBagPouch, 3);
    struct Case {
        uint32_t item, bag, slot, split;
        bool direct;
    };
    const Case cases[] = {
        {kPlain, kBagStorage, 4, 0, true},     // nothing needs care
        {kCareful, kBagPouch, 5, 0, true},     // not into the storage, not split
        {kCareful, kBagStorage, 4, 0, false},  // into the storage
        {kCareful, 9, 255, 0, false},          // storage bags 7-15 too
        {kCareful, kBagPouch, 5, 1, false},    // split
        {kStored, kBagPouch, 3, 0, false},     // the exchange sends the careful item to storage
        {kPlain, kBagPouch, 3, 0, true},       // an exchange within the bags
        {kStored, kBagPouch, 6, 0, true},      // an empty slot
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmViewItemMoveIsDirect(c.item, c.bag, c.slot, c.split), c.direct)
            << c.item << " to " << c.bag << "/" << c.slot << " split " << c.split;
}

TEST_F(GmSplitDlgTest, TheConfirmationGatesTheMoveAndTheSplit) {
    ItCliBagSet(kInventory, kBagStorage, kStorageId, 0, 20);
    pSplitStack(kCareful, 3, 1);
    ItCliItemPlace(kInventory, kCareful, kBagBackpack, 1);
    const FrameId view = FrCreate(m_parent, 0, 3, pSplitView, 0, nullptr);
    // Into the storage: child 81 asks, nothing is sent; cancelling sends nothing.
    const uint32_t store[] = {kCareful, kBagStorage, 4, 0};
    GmViewItemMove(view, store);
    FrameId d = FrGetChild(view, 81);
    ASSERT_TRUE(d);
    uint32_t item = 0;
    FrSendMsg(d, GM_ITEM_CONFIRM_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    EXPECT_EQ(item, kCareful);
    Press(FrGetChild(d, 1));
    EXPECT_FALSE(FrIsValid(d));
    EXPECT_TRUE(pSplitSent().empty());
    // Confirmed: the whole stack moves to the asked slot (message 120 {item, bag id, slot}).
    GmViewItemMove(view, store);
    d = FrGetChild(view, 81);
    ASSERT_TRUE(d);
    Press(FrGetChild(d, 0));
    EXPECT_FALSE(FrIsValid(d));
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{120, kCareful, kStorageId, 4}));
    pSplitSent().clear();
    // A split asks with child 82 and, confirmed, opens the split dialog for the slot.
    const uint32_t split[] = {kCareful, kBagPouch, 6, 1};
    GmViewItemMove(view, split);
    d = FrGetChild(view, 82);
    ASSERT_TRUE(d);
    EXPECT_FALSE(FrGetChild(view, 106));
    Press(FrGetChild(d, 0));
    const FrameId dialog = FrGetChild(view, 106);
    ASSERT_TRUE(dialog);
    uint32_t target[2] = {};
    FrSendMsg(dialog, GM_ITEM_SPLIT_MSG_GET_TARGET, reinterpret_cast<FrWord>(target), 0);
    EXPECT_EQ(target[0], kBagPouch);
    EXPECT_EQ(target[1], 6u);
    FrDestroy(dialog);
    // An item gone by the time of the answer is not moved.
    GmViewItemMove(view, store);
    d = FrGetChild(view, 81);
    ASSERT_TRUE(d);
    ItCliItemRemove(kCareful);
    Press(FrGetChild(d, 0));
    EXPECT_TRUE(pSplitSent().empty());
    FrDestroy(view);
}

// A trade window stand-in that answers whether the player is trading.
uint32_t pDropTrading(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == 65) return 1;
    return FrDefProc(msg, w, l);
}

TEST_F(GmSplitDlgTest, ItemsDroppedOnTheWorldAskWhenATradeIsNear) {
    TimeSetContextTime(500000, TimeSecondsToFileTime(1));
    GmViewState& s = GmViewGetState();
    const GmViewState saved = s;
    s.instanceType = 1;
    s.cinematic = false;
    const FrameId view = FrCreate(m_parent, 0, 3, pSplitView, 0, nullptr);
    pSplitStack(kPlain, 1);
    ItCliItemPlace(kInventory, kPlain, kBagBackpack, 2);
    auto drop = [&](uint32_t item) {
        uint32_t result = GmViewDropItemResult(5, item);
        const FrameDragMsg d{0, 0, 5, &item, reinterpret_cast<FrWord>(&result), 0, 0};
        GmViewDropOnWorld(view, &d);
        return result;
    };
    // No trade for a minute: the single item goes at once, game message 51 {item, 1}.
    s.lastTradeActivity = TimeGetMs() - 60000;
    EXPECT_EQ(drop(kPlain), 5u);
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{51, kPlain, 1}));
    pSplitSent().clear();
    // A trade 10 s ago: the question (child 90) asks; yes drops it.
    s.lastTradeActivity = TimeGetMs() - 10000;
    drop(kPlain);
    FrameId q = FrGetChild(view, 90);
    ASSERT_TRUE(q);
    EXPECT_TRUE(pSplitSent().empty());
    Press(FrGetChild(q, DLGMSG_CHILD_BTN6));
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{51, kPlain, 1}));
    pSplitSent().clear();
    // Offered in an open trade (child 70 answers 65): always asked, however quiet.
    s.lastTradeActivity = TimeGetMs() - 120000;
    const FrameId trade = FrCreate(view, 0, 70, pDropTrading, 0, nullptr);
    drop(kPlain);
    q = FrGetChild(view, 90);
    ASSERT_TRUE(q);
    EXPECT_TRUE(pSplitSent().empty());
    FrDestroy(q);
    FrDestroy(trade);
    // A stack asks how many (child 105); a count above what is left drops the rest.
    drop(kStack);
    const FrameId d = FrGetChild(view, 105);
    ASSERT_TRUE(d);
    const uint32_t chosen[2] = {kStack, 9};
    FrNotifyParent(d, 6, reinterpret_cast<FrWord>(chosen), 0);
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{51, kStack, 5}));
    pSplitSent().clear();
    // Outside explorable areas the world takes no items.
    s.instanceType = 0;
    EXPECT_EQ(drop(kPlain), 0u);
    EXPECT_TRUE(pSplitSent().empty());
    FrDestroy(view);
    s = saved;
}

TEST_F(GmSplitDlgTest, ItemsTheWorldRefusesAndGoldDrops) {
    GmViewState& s = GmViewGetState();
    const GmViewState saved = s;
    s.instanceType = 1;
    s.cinematic = false;
    // Data flag 0x100: not droppable; a bag holding slots neither.
    ItCliItemInfo i{};
    i.id = 0x31;
    i.quantity = 1;
    i.complete = 1;
    i.data.flags = 0x100;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
    EXPECT_EQ(GmViewDropItemResult(5, 0x31), 0u);
    EXPECT_EQ(GmViewDropItemResult(5, kStack), 5u);
    ItCliBagSet(kInventory, 3, 0x43, 0x32, 10);
    pSplitStack(0x32, 1);
    pSplitStack(0x33, 1);
    EXPECT_EQ(GmViewDropItemResult(6, 0x32), 0u);
    EXPECT_EQ(GmViewDropItemResult(6, 0x33), 5u);
    s.cinematic = true;
    EXPECT_EQ(GmViewDropItemResult(5, kStack), 0u);
    s.cinematic = false;

    const FrameId view = FrCreate(m_parent, 0, 3, pSplitView, 0, nullptr);
    uint32_t result = 5;
    const FrameDragMsg gold{0, 0, 3, nullptr, reinterpret_cast<FrWord>(&result), 0, 0};
    // One gold piece carried: 54 {1} at once.
    ItCliGoldSet(kInventory, 1, 0);
    GmViewDropOnWorld(view, &gold);
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{54, 1}));
    pSplitSent().clear();
    // More: the gold dialog (child 104) asks; an amount above the gold now
    // carried (it fell while the dialog was open) drops what is left.
    ItCliGoldSet(kInventory, 500, 0);
    GmViewDropOnWorld(view, &gold);
    const FrameId d = FrGetChild(view, 104);
    ASSERT_TRUE(d);
    EXPECT_TRUE(pSplitSent().empty());
    ItCliGoldSet(kInventory, 300, 0);
    FrNotifyParent(d, 6, 450, 0);
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{54, 300}));
    FrDestroy(view);
    s = saved;
}

// The view's part that hears the item confirmation boxes.
uint32_t pConfirmView(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY)
        GmViewShellNotify(msg->frameId, reinterpret_cast<const FrameNotify*>(w));
    return FrDefProc(msg, w, l);
}

TEST_F(GmSplitDlgTest, TheItemConfirmationAsksWhereTheItemOrItsModifierNeedsCare) {
    const FrameId view = FrCreate(m_parent, 0, 3, pConfirmView, 0, nullptr);
    auto item = [](uint32_t id, uint32_t flags, int32_t modifier606 = -1) {
        static ItCliModifier mods[1];
        ItCliItemInfo i{};
        i.id = id;
        i.quantity = 1;
        i.complete = 1;
        i.data.flags = flags;
        i.constIndex = 7;
        i.profession = ITEM_PROFESSION_NONE;
        i.material = ITEM_MATERIAL_NONE;
        if (modifier606 >= 0) {
            mods[0] = {606, modifier606};
            i.modifierCount = 1;
            i.modifiers = mods;
        }
        ItCliItemSet(&i);
    };
    auto confirm = [&](uint32_t id, uint32_t kit) {
        pSplitSent().clear();
        const uint32_t pair[2] = {id, kit};
        GmViewShellEvent(view, 0x100000ff, reinterpret_cast<FrWord>(pair), 0);
        const uint32_t record[5] = {0, id, 0, 0, 0};
        GmViewShellEvent(view, 0x100000fa, reinterpret_cast<FrWord>(record), 0);
    };
    const std::vector<uintptr_t> no{126}, yesItem{127}, yesModifier{128};
    // A plain usable item goes ahead at once; one not usable (data bit 8) is refused.
    item(0x61, 0);
    confirm(0x61, 0);
    EXPECT_EQ(pSplitSent(), std::vector<std::vector<uintptr_t>>{yesModifier});
    item(0x62, 1u << 8);
    confirm(0x62, 0);
    EXPECT_EQ(pSplitSent(), std::vector<std::vector<uintptr_t>>{no});
    // Bit 23: question 98; yes sends 127.
    item(0x63, 1u << 23);
    confirm(0x63, 0);
    EXPECT_TRUE(pSplitSent().empty());
    FrameId q = FrGetChild(view, 98);
    ASSERT_TRUE(q);
    Press(FrGetChild(q, DLGMSG_CHILD_BTN6));
    EXPECT_EQ(pSplitSent(), std::vector<std::vector<uintptr_t>>{yesItem});
    // A modifier of value 3 on an item with bit 0x20000: question 97; no sends 126.
    item(0x64, 0x20000);
    item(0x65, 0, 3);
    confirm(0x64, 0x65);
    EXPECT_TRUE(pSplitSent().empty());
    q = FrGetChild(view, 97);
    ASSERT_TRUE(q);
    Press(FrGetChild(q, DLGMSG_CHILD_BTN4));
    EXPECT_EQ(pSplitSent(), std::vector<std::vector<uintptr_t>>{no});
    // The same modifier on a plain item: 128 at once.
    confirm(0x61, 0x65);
    EXPECT_EQ(pSplitSent(), std::vector<std::vector<uintptr_t>>{yesModifier});
    FrDestroy(view);
}

TEST_F(GmSplitDlgTest, EquipRequestsEquipAtOnceOrAfterTheConfirmation) {
    constexpr uint32_t kEquipAgent = 0x33, kStranger = 0x34;
    CharCliSetControlled(kEquipAgent, 2);
    pSplitStack(kCareful, 1, 1);
    pSplitStack(kPlain, 1);
    const FrameId view = FrCreate(m_parent, 0, 3, pSplitView, 0, nullptr);
    // A plain item is equipped at once (message 55 {item}); nothing is asked.
    const uint32_t plain[] = {kPlain, kEquipAgent};
    GmViewItemEquipRequest(view, plain);
    EXPECT_FALSE(FrGetChild(view, 80));
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{55, kPlain}));
    pSplitSent().clear();
    // An agent that is neither the character nor an active hero is refused.
    const uint32_t stranger[] = {kPlain, kStranger};
    GmViewItemEquipRequest(view, stranger);
    EXPECT_TRUE(pSplitSent().empty());
    // An item needing care asks with child 80 (reason 3) and equips once confirmed.
    const uint32_t careful[] = {kCareful, kEquipAgent};
    GmViewItemEquipRequest(view, careful);
    FrameId d = FrGetChild(view, 80);
    ASSERT_TRUE(d);
    EXPECT_TRUE(pSplitSent().empty());
    Press(FrGetChild(d, 0));
    ASSERT_EQ(pSplitSent().size(), 1u);
    EXPECT_EQ(pSplitSent()[0], (std::vector<uintptr_t>{55, kCareful}));
    pSplitSent().clear();
    // Declined: nothing is sent.
    GmViewItemEquipRequest(view, careful);
    d = FrGetChild(view, 80);
    ASSERT_TRUE(d);
    Press(FrGetChild(d, 1));
    EXPECT_TRUE(pSplitSent().empty());
    FrDestroy(view);
    CharCliShutdown();
}

TEST(GmItemConfirm, EachReasonHasItsText) {
    const uint32_t cases[][2] = {{0, 78775}, {2, 79421}, {3, 78776},
                                 {4, 78777}, {5, 78778}, {6, 78779}};
    for (const auto& c : cases) EXPECT_EQ(GmItemConfirmText(c[0]), c[1]) << c[0];
    EXPECT_DEATH(GmItemConfirmText(7), "");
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
