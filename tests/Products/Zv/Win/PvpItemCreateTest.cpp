// The PvP item creation window: its page and upgrade rules, the create
// button's decision and the request it sends, over a constant table made
// here and the real item, account and character clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "ConstTableFixture.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "LogCapture.h"
#include "Products/Zv/Win/PvpItemCreate.h"
#include "Products/Zv/Win/PvpItemList.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrRect.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

// Types 0 to 47 are tried on every page, so a type a page accepts beyond its listed ones fails the
// test just as a missing one does.
TEST(PvpItemRulesTest, PagesOfferTheirTypesInTheirSlots) {
    struct Case {
        uint32_t page, tab, slot;
        std::vector<uint32_t> types;
    } cases[] = {
        {0, 54107, 0, {5, 15, 26, 32, 35}},
        {1, 54108, 0, {2, 22, 27, 28, 36}},
        {2, 50509, 1, {12, 24, 39}},
        {3, 54109, 4, {16}},
        {4, 54110, 2, {7}},
        {5, 54111, 6, {13}},
        {6, 54112, 3, {19}},
        {7, 54113, 5, {4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PvpItemPageTabText(c.page), c.tab) << c.page;
        EXPECT_EQ(PvpItemPageEquipSlot(c.page), c.slot) << c.page;
        for (uint32_t type = 0; type < 48; ++type) {
            bool listed = false;
            for (uint32_t t : c.types) listed = listed || t == type;
            EXPECT_EQ(PvpItemPageAcceptsType(c.page, type), listed) << c.page << " " << type;
        }
    }
    // Page 8 is one past the last page and must refuse even type 5, which page 0 accepts.
    EXPECT_FALSE(PvpItemPageAcceptsType(8, 5));
    // Without a base item: slot 2 type 7, 3 type 19, 4 type 16, 5 type 4, 6 type 13.
    const uint32_t defaults[10] = {46, 46, 7, 19, 16, 4, 13, 46, 46, 46};
    // Slots 2 to 6 each belong to a page with a single type, and that type is the default. Slots 0
    // and 1 are shared by pages with several types, and slots 7 to 9 belong to no page, so these
    // give 46.
    for (uint32_t slot = 0; slot < 10; ++slot)
        EXPECT_EQ(PvpItemDefaultType(slot), defaults[slot]) << slot;
}

// Whether an upgrade fits depends on the pair, not on the upgrade alone: type 0 fits bases 7 and
// 19 but not 3, and type 37 fits 5 and 26 but not 7 or 39. Base 46, the type PvpItemDefaultType
// gives for a slot without a fixed one, takes both upgrades tried on it.
TEST(PvpItemRulesTest, UpgradesFitTheirBaseTypes) {
    struct Case {
        uint32_t base, upgrade;
        bool fits;
    } cases[] = {
        {5, 5, true},   {5, 37, true},   {36, 40, true},  {2, 39, false}, {7, 0, true},
        {19, 0, true},  {7, 37, false},  {12, 39, true},  {24, 40, true}, {39, 37, false},
        {22, 41, true}, {26, 37, true},  {26, 38, false}, {46, 17, true}, {46, 0, true},
        {16, 16, true}, {13, 40, false}, {3, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PvpUpgradeFitsType(c.base, c.upgrade), c.fits) << c.base << " " << c.upgrade;
}

// A toggle that is not shown counts as ticked: the last row has shown and checked false and still
// gets slot 2 and final word 0, not 9 and 255. With the toggle in force, an equipped item without
// bit 28 needs a confirmation, one with bit 28 is replaced at once, and one with bit 4 as well is
// refused.
TEST(PvpItemRulesTest, CreateDecisionFollowsTheToggleAndTheEquippedItem) {
    // The zero stands first among the upgrades, so the request must close the gap: {0, 7, 9}
    // becomes a count of 2 with 7 and 9 at indexes 0 and 1.
    const PvpCreateRecord record{12, {0, 7, 9}, 4};
    struct Case {
        bool shown, checked, equipped;
        uint32_t flags;
        bool confirmed;
        PvpCreateStep step;
        uint32_t slot, finalWord;
    } cases[] = {
        // Unticked: slot 9 and 255, nothing asked about the equipped item.
        {true, false, true, 0, false, PvpCreateStep::Send, 9, 255},
        {true, true, true, 0, false, PvpCreateStep::Confirm, 2, 0},  // lacks bit 28
        {true, true, true, 0, true, PvpCreateStep::Send, 2, 0},
        {true, true, true, 0x10000010, false, PvpCreateStep::Refuse, 2, 0},
        {true, true, true, 0x10000000, false, PvpCreateStep::Send, 2, 0},
        {true, true, false, 0, false, PvpCreateStep::Send, 2, 0},  // nothing equipped
        {false, false, true, 0x10000000, false, PvpCreateStep::Send, 2, 0},
    };
    for (const Case& c : cases) {
        PvpCreateRequest r{};
        EXPECT_EQ(PvpItemCreateDecide(&record, c.shown, c.checked, 2, c.equipped, c.flags,
                                      c.confirmed, &r),
                  c.step)
            << c.shown << c.checked << c.flags << c.confirmed;
        // The request is compared only when it would be sent; in the Confirm and Refuse rows the
        // slot and final word columns are not checked.
        if (c.step != PvpCreateStep::Send) continue;
        EXPECT_EQ(r.slot, c.slot);
        EXPECT_EQ(r.finalWord, c.finalWord);
        ASSERT_EQ(r.upgradeCount, 2u);  // the nonzero ones, in list order
        EXPECT_EQ(r.upgrades[0], 7u);
        EXPECT_EQ(r.upgrades[1], 9u);
    }
    // Keeping the current item over a flagged PvP item is no refusal.
    const PvpCreateRecord keep{0, {3, 0, 0}, 0};
    PvpCreateRequest r{};
    // These are the flags that refuse item 12 above. With item 0 the step is Send, and no
    // confirmation is needed either, though the confirmed argument is false.
    EXPECT_EQ(PvpItemCreateDecide(&keep, true, true, 0, true, 0x10000010, false, &r),
              PvpCreateStep::Send);
}

// The record is one count word followed by entries of seven words. Entry i starts at word 1 + 7 *
// i with its slot, item, upgrade count and upgrades, so entry 6, the last one allowed, starts at
// word 43.
TEST(PvpItemRulesTest, EquipmentRecordsOfMoreThanSevenEntriesAreRefused) {
    // The queue is opened before the first parse so that the refusals logged below can be read
    // back from it.
    LogQueueRec* log = LogQueueOpen(0);
    uint32_t record[PVP_EQUIP_RECORD_WORDS] = {};
    PvpEquipEntry e[PVP_EQUIP_ENTRIES_MAX];
    record[0] = 7;
    record[1 + 7 * 6] = 5;  // entry 6: slot 5, item 30, two upgrades 8 and 9
    record[2 + 7 * 6] = 30;
    record[3 + 7 * 6] = 2;
    record[4 + 7 * 6] = 8;
    record[5 + 7 * 6] = 9;
    ASSERT_EQ(PvpItemEquipEntries(record, e), 7u);
    EXPECT_EQ(e[6].slot, 5u);
    EXPECT_EQ(e[6].item, 30u);
    EXPECT_EQ(e[6].upgrades[1], 9u);
    // A count above the maximum is not cut down to seven: the result is 0 entries and a log line
    // naming the count.
    record[0] = 8;
    EXPECT_EQ(PvpItemEquipEntries(record, e), 0u);
    EXPECT_NE(LogCaptureTake(log).find("8 entries refused"), std::string::npos);
    // The entry count is valid again, so the refusal can only come from the upgrade count. One bad
    // entry discards the whole record, including the six entries before it.
    record[0] = 7;
    record[3 + 7 * 6] = 4;
    EXPECT_EQ(PvpItemEquipEntries(record, e), 0u);
    EXPECT_NE(LogCaptureTake(log).find("4 upgrades refused"), std::string::npos);
    LogQueueClose(log);
}

// The owner word of a create request carries the inventory id kPvpInv, not the agent id.
constexpr uint32_t kPvpAgent = 40, kPvpInv = 0x700, kPvpAxe = 0x71;

// Holds each sent message as its list of words. The sender lambda captures nothing and reaches the
// list through this function; the list outlives a single test, so SetUp empties it.
std::vector<std::vector<uintptr_t>>& pPvpSent() {
    static std::vector<std::vector<uintptr_t>> sent;
    return sent;
}

// Runs the window against the real clients, whose state is global: SetUp fills them and TearDown
// shuts them down again, so a test may change flags, tables or items without passing them on to
// the next one. Only the two ends are replaced, the message sender by a recorder and the broadcast
// by a forwarder to the frames.
class PvpItemCreateTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        pPvpSent().clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) { pPvpSent().emplace_back(w, w + n); });
        // Client events are passed on to the frames. Without this, a client change announced by
        // broadcast, such as new equipment data, would not reach the open window.
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        CharCliSetControlled(kPvpAgent, 3);
        // Bit 11 is what lets the window build its contents; the test that clears it finds neither
        // pages nor create button.
        CharCliSetPlayerFlags(1u << 11);
        ItCliInventorySet(kPvpInv, 1);
        ItemNameSetTypeClass(7, 2);  // page 4's type in equip slot 2
        ItemNameSetTypeClass(0, 2);
        // PvP item 3 (type 7) and upgrade 5 (type 0, mask 0x10000, unlocked).
        ConstTableReset();
        // The table has 340 rows of 9 words and the row number is the item id, so item 3 starts at
        // word 27. Word 2 of a row is the type.
        TableChunk items = ZeroTable("PVPI", 9, 340);
        const uint32_t item3[9] = {1, 0, 7, 0, 11, 0, 1, 0, 0};
        std::copy(item3, item3 + 9, items.words.begin() + 3 * 9);
        // Upgrade rows are 10 words long, so upgrade 5 starts at word 50. Word 4 holds the mask by
        // which an upgrade list picks its rows.
        TableChunk upgrades = ZeroTable("PVPU", 10, 390);
        const uint32_t up5[10] = {1, 0, 0, 0, 0x10000, 0, 11, 1, 0, 0};
        std::copy(up5, up5 + 10, upgrades.words.begin() + 5 * 10);
        const std::vector<uint8_t> file = MakeTableFile({items, upgrades});
        ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
        // Bit n stands for upgrade n, so this one byte unlocks upgrade 5 and leaves the others,
        // such as 3, locked.
        const uint8_t unlocked[1] = {1u << 5};
        AcctCliSetUnlockBits(unlocked, 1);
    }
    // The window asks for the owner's PvP equipment record; the server's
    // answer (no entries) enables the create button.
    FrameId Open() {
        const FrameId window = Make(PvpItemCreate, 0, 640, 480);
        EXPECT_TRUE(FrGetState(FrGetChild(window, PVP_CREATE_CHILD_CREATE)) & FRAME_STATE_DISABLED);
        const uint32_t record[ITEM_RECORD_WORDS] = {};
        ItCliEquipRecordSet(kPvpInv, record);
        return window;
    }
    // The base fixture is torn down first, while the clients, the broadcast and the sender are
    // still in place. The test's context goes last, after the old one is current again, so the
    // context being destroyed is never the current one.
    void TearDown() override {
        ControlTest::TearDown();
        ConstTableReset();
        AcctCliShutdown();
        ItemNameShutdown();
        ItCliShutdown();
        CharCliShutdown();
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        TextReleaseTempBuffers();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    static FrameId Page(FrameId window, uint32_t i) {
        return CtlQuery68W(FrGetChild(window, PVP_CREATE_CHILD_PAGES), i);
    }
    // The player's click on a tab: the page shows and the window hears of it.
    static void SelectTab(FrameId window, uint32_t tab) {
        const FrameId pages = FrGetChild(window, PVP_CREATE_CHILD_PAGES);
        CtlSend71W(pages, tab);
        FrNotifyParent(pages, CTLPAGE_NOTIFY_SELECTED, tab, 0);
    }
    // The index is the item's table row, not its position in the sorted list. The choice is
    // announced to the entry's parent with code 6, the same code the tests use for a press of the
    // create button. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void ChooseBase(FrameId page, uint32_t index) {
        const FrameId list = FrGetChild(page, PVP_PAGE_CHILD_BASE);
        const FrameId entry = CtlQuery69W(PvpItemListGetEntries(list), index);
        ASSERT_NE(entry, 0u);
        FrNotifyParent(entry, 6, index, 0);
    }
    // A missing frame counts as not shown, so EXPECT_FALSE(Shown(...)) also passes for a child
    // that was never created.
    static bool Shown(FrameId f) { return f && !(FrGetState(f) & FRAME_STATE_HIDDEN); }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(PvpItemCreateTest, UntickedToggleCreatesWithoutEquipping) {
    const FrameId window = Open();
    FrameId pages = FrGetChild(window, PVP_CREATE_CHILD_PAGES);
    ASSERT_NE(pages, 0u);
    for (uint32_t i = 0; i < PVP_PAGES; ++i) EXPECT_NE(Page(window, i), 0u) << i;
    // Page 4 offers type 7 in equip slot 2, which is the type of item 3, the only item in the
    // fixture's table.
    SelectTab(window, 4);
    const FrameId page = Page(window, 4);
    ChooseBase(page, 3);
    // The upgrade lists: list 5 offers upgrade 5; lists 6 and 3 only "none".
    EXPECT_TRUE(Shown(FrGetChild(page, PVP_PAGE_CHILD_UPGRADE1)));
    EXPECT_FALSE(Shown(FrGetChild(page, PVP_PAGE_CHILD_UPGRADE2)));
    EXPECT_FALSE(Shown(FrGetChild(page, PVP_PAGE_CHILD_UPGRADE3)));
    const FrameId equip = FrGetChild(window, PVP_CREATE_CHILD_EQUIP);
    EXPECT_TRUE(Shown(equip));
    EXPECT_FALSE(Shown(FrGetChild(window, PVP_CREATE_CHILD_HINT)));
    CtlSend65W(equip, 0);
    const FrameId create = FrGetChild(window, PVP_CREATE_CHILD_CREATE);
    ASSERT_FALSE(FrGetState(create) & FRAME_STATE_DISABLED);
    // Drops whatever the window sent while opening, such as its query for the equipment record, so
    // that the count of 1 below is the create request alone.
    pPvpSent().clear();
    FrNotifyParent(create, 6, 0, 0);
    // The message keeps three upgrade words after the count whatever the count is here: one
    // upgrade gives 1, 5, 0, 0. The slot and the final word come last.
    ASSERT_EQ(pPvpSent().size(), 1u);
    // {133, owner, item 3, one upgrade: 5, dye 9 (the picker's first), slot 9, 255}.
    EXPECT_EQ(pPvpSent()[0], (std::vector<uintptr_t>{133, kPvpInv, 3, 1, 5, 0, 0, 9, 9, 255}));
    // Sending puts the button back into the disabled state it had before the equipment record
    // arrived.
    EXPECT_TRUE(FrGetState(create) & FRAME_STATE_DISABLED);
}

// The equipped axe sets no flags, so this is the Confirm row of the decision test played through
// the window: the first press sends nothing and opens the confirmation instead.
TEST_F(PvpItemCreateTest, ReplacingAnEquippedItemAsksFirst) {
    ItCliItemInfo axe{};
    axe.id = kPvpAxe;
    axe.quantity = 1;
    axe.complete = 1;
    axe.data.type = 7;
    axe.profession = 11;
    axe.material = 41;
    axe.constIndex = 1513;
    ItCliItemSet(&axe);
    // Slot 2 is the slot of page 4, so the new item would replace the axe.
    ItCliItemEquip(kPvpInv, kPvpAxe, 2, 1);
    const FrameId window = Open();
    SelectTab(window, 4);
    ChooseBase(Page(window, 4), 3);
    pPvpSent().clear();
    FrNotifyParent(FrGetChild(window, PVP_CREATE_CHILD_CREATE), 6, 0, 0);
    EXPECT_TRUE(pPvpSent().empty());
    const FrameId confirm = FrGetChild(window, PVP_CREATE_CHILD_CONFIRM);
    ASSERT_NE(confirm, 0u);
    // Code 11 from the confirmation is the player's consent; only then does the request go out.
    FrNotifyParent(confirm, 11, 0, 0);
    ASSERT_EQ(pPvpSent().size(), 1u);
    // The toggle was left alone, so the request ends in slot 2 and 0, where the unticked one ends
    // in 9 and 255.
    EXPECT_EQ(pPvpSent()[0], (std::vector<uintptr_t>{133, kPvpInv, 3, 1, 5, 0, 0, 9, 2, 0}));
}

TEST_F(PvpItemCreateTest, WithoutPlayerFlag11TheWindowStaysEmpty) {
    CharCliSetPlayerFlags(0);
    // The window is made directly because Open expects a create button, which does not exist here.
    const FrameId window = Make(PvpItemCreate, 0, 640, 480);
    EXPECT_EQ(FrGetChild(window, PVP_CREATE_CHILD_PAGES), 0u);
    EXPECT_EQ(FrGetChild(window, PVP_CREATE_CHILD_CREATE), 0u);
}

// Order of the lists: entry 0, then items whose requirement the agent meets,
// then the rest (unmet and without one) by index; unlocked upgrades before
// locked ones whatever their sort keys, and a locked upgrade is never chosen.
TEST_F(PvpItemCreateTest, ListsSortByRequirementAndLock) {
    // Replaces the fixture's table, but the unlock bits set in SetUp stay: upgrade 5 is unlocked
    // and 3 is locked.
    ConstTableReset();
    // Modifiers: attribute 2 at rank 8, attribute 2 at rank 12 ((0x279 << 20) | (2 << 8) | r).
    TableChunk pool = {"PVPM", 1, 2, {0x27900208u, 0x2790020Cu}};
    TableChunk items = ZeroTable("PVPI", 9, 340);
    // Word 7 is the number of modifiers and word 8 the first one's row in the pool. Item 6 with
    // {1, 1} therefore reads pool row 1, rank 12, while item 3 with a count of 0 has no
    // requirement whatever its word 8 says.
    const uint32_t rows[3][9] = {{1, 0, 7, 0, 11, 0, 1, 0, 0},   // item 3: no requirement
                                 {1, 0, 7, 0, 11, 0, 1, 1, 0},   // item 4: rank 8, met
                                 {1, 0, 7, 0, 11, 0, 1, 1, 1}};  // item 6: rank 12, unmet
    const uint32_t at[3] = {3, 4, 6};
    for (uint32_t i = 0; i < 3; ++i)
        std::copy(rows[i], rows[i] + 9, items.words.begin() + at[i] * 9);
    TableChunk upgrades = ZeroTable("PVPU", 10, 390);
    // The keys run against the locks on purpose of the check: sorted by key alone, upgrade 3 with
    // key 1 would come before upgrade 5 with key 9.
    const uint32_t up5[10] = {1, 0, 0, 0, 0x10000, 0, 11, 9, 0, 0};  // unlocked, key 9
    const uint32_t up3[10] = {1, 0, 0, 0, 0x10000, 0, 11, 1, 0, 0};  // locked, key 1
    std::copy(up5, up5 + 10, upgrades.words.begin() + 5 * 10);
    std::copy(up3, up3 + 10, upgrades.words.begin() + 3 * 10);
    const std::vector<uint8_t> file = MakeTableFile({pool, items, upgrades});
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    // Attribute 2 stands at 9, which meets rank 8 of item 4 and misses rank 12 of item 6.
    CharCliAttributeSet(kPvpAgent, 2, 0, 9);

    // Collects the child ids, which are table rows, in display order. Each step starts from the
    // last child's id, and next is cleared first, so the walk ends when no further frame is
    // returned.
    const auto order = [](FrameId list) {
        std::vector<uint32_t> ids;
        const FrameId entries = PvpItemListGetEntries(list);
        FrameId f = 0;
        uint32_t child = 0;
        CtlSend68Args4(entries, CTLFRAMELIST_WALK_FIRST, 0, &f, &child);
        while (f) {
            ids.push_back(child);
            FrameId next = 0;
            CtlSend68Args4(entries, CTLFRAMELIST_WALK_NEXT, child, &next, &child);
            f = next;
        }
        return ids;
    };
    // The last word chooses what is listed, 0 for base items and 1 for upgrades. The middle word
    // is the mask; the upgrade list below passes 0x10000 to match word 4 of its rows.
    const PvpItemListCreate baseSetup{kPvpAgent, 0xFFFFFFFF, 0};
    const FrameId base = Make(PvpItemList, 0, 300, 400, reinterpret_cast<FrWord>(&baseSetup));
    // The context names the agent, the page, the base type and, last, the equip slot. No base is
    // chosen yet, so the type is 46; the upgrade list gets 7, which type 0 upgrades fit.
    const PvpItemContext baseCtx{kPvpAgent, 4, 46, 11, 2};
    FrSendMsg(base, PVP_LIST_SET_CONTEXT, reinterpret_cast<FrWord>(&baseCtx), 0);
    // Entry 0 (nothing equipped, the player's own character) is not shown.
    EXPECT_EQ(order(base), (std::vector<uint32_t>{4, 3, 6}));

    const PvpItemListCreate upSetup{kPvpAgent, 0x10000, 1};
    const FrameId up = Make(PvpItemList, 0, 300, 400, reinterpret_cast<FrWord>(&upSetup));
    const PvpItemContext upCtx{kPvpAgent, 4, 7, 11, 2};
    FrSendMsg(up, PVP_LIST_SET_CONTEXT, reinterpret_cast<FrWord>(&upCtx), 0);
    EXPECT_EQ(order(up), (std::vector<uint32_t>{5, 3}));  // added as 3, 5
    // Each entry's icon shows its own table row.
    uint32_t shown = 0;
    // Entry 3 is found by its id although it now stands second, so an icon tied to the position
    // instead of the row would show the wrong number.
    FrSendMsg(FrGetChild(CtlQuery69W(PvpItemListGetEntries(up), 3), 0), GM_ITEM_IMAGE_GET_ITEM,
              reinterpret_cast<FrWord>(&shown), 0);
    EXPECT_EQ(shown, 3u);
    // Upgrade 3 is in the list but locked, so asking for it leaves the unlocked 5 selected.
    FrSendMsg(up, PVP_LIST_SELECT, 3, 0);
    uint32_t selected = 0;
    FrSendMsg(up, PVP_LIST_GET_SELECTED, reinterpret_cast<FrWord>(&selected), 0);
    EXPECT_EQ(selected, 5u);
    // A hero gets no base items on pages above 2: only entry 0, shown.
    const PvpItemContext heroCtx{kPvpAgent + 1, 4, 46, 11, 2};
    // The same list is given a new context, so this also checks that the entries of the former one
    // are dropped.
    FrSendMsg(base, PVP_LIST_SET_CONTEXT, reinterpret_cast<FrWord>(&heroCtx), 0);
    EXPECT_EQ(order(base), (std::vector<uint32_t>{0}));
}

// A quarter second after the entries are ready, the list scrolls its view so
// that the selected entry, below the view at first, is wholly inside it.
TEST_F(PvpItemCreateTest, ListScrollsTheSelectionIntoViewAfterAQuarterSecond) {
    ConstTableReset();
    TableChunk items = ZeroTable("PVPI", 9, 340);
    const uint32_t row[9] = {1, 0, 7, 0, 11, 0, 1, 0, 0};  // no texts: ready at once
    // Rows 1 to 12 are equal, so they sort by index and item 12 ends up last, the furthest from
    // the top of a list only 200 units high.
    for (uint32_t i = 1; i <= 12; ++i) std::copy(row, row + 9, items.words.begin() + i * 9);
    const std::vector<uint8_t> file = MakeTableFile({items});
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    const PvpItemListCreate setup{kPvpAgent, 0xFFFFFFFF, 0};
    const FrameId list = Make(PvpItemList, 0, 300, 200, reinterpret_cast<FrWord>(&setup));
    const PvpItemContext ctx{kPvpAgent, 4, 46, 11, 2};
    FrSendMsg(list, PVP_LIST_SET_CONTEXT, reinterpret_cast<FrWord>(&ctx), 0);
    FrSendMsg(list, PVP_LIST_SELECT, 12, 0);
    Paint();
    const FrameId view = FrGetChild(list, PVP_LIST_CHILD_ENTRIES);
    const FrameId entry = CtlQuery69W(PvpItemListGetEntries(list), 12);
    ASSERT_NE(entry, 0u);
    // Screen rectangles {bottom, top} (frames grow upward).
    auto span = [](FrameId f) {
        FrSize z{};
        FrGetGeometry(f, nullptr, &z, nullptr, nullptr);
        // Both frames are mapped to the screen, because the entry's own coordinates move with the
        // scrolled content and could not be compared with the view's.
        const FrPoint lo = FrMapPoint(f, FrPoint{0, 0}, 0);
        return std::pair<float, float>{lo.y, lo.y + z.height};
    };
    ASSERT_GT(span(view).second - span(view).first, 0.0f);
    // The entry's top edge must not rise above the view's bottom edge by as much as a unit, so no
    // real part of it is visible yet.
    EXPECT_LT(span(entry).second, span(view).first + 1) << "the entry starts below the view";
    // 0.2 s is still short of the quarter second, and the entry must not have moved. The next tick
    // brings the total to 0.3 s, past the delay.
    FrTimerTick(0.2f);
    Paint();
    EXPECT_LT(span(entry).second, span(view).first + 1) << "scrolled too early";
    FrTimerTick(0.1f);
    Paint();
    // Both edges are checked, so a scroll that brings in only part of the entry fails; 0.01 allows
    // for float rounding.
    EXPECT_GE(span(entry).first, span(view).first - 0.01f);
    EXPECT_LE(span(entry).second, span(view).second + 0.01f);
}

}  // namespace
