// The item client's state: places, equipment, dye colours, and the limits
// on what the server names.
#include <gtest/gtest.h>

#include <vector>

#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

struct Ev {
    uint32_t code;
    uint32_t rec[4];
};
std::vector<Ev> g_itCliEvents;
// The item client's record events, with their records' sizes; the other
// clients' events on the shared broadcast are not the item client's.
uint32_t pItCliRecordWords(uint32_t code) {
    // pItCliRecord reads exactly this many words through the event's pointer, so a count must not
    // exceed what the client puts in that record. 0 marks an event to skip.
    switch (code) {
        case ITEM_EVENT_ITEM_PLACED:
        case ITEM_EVENT_ITEM_LEFT:
        case ITEM_EVENT_EQUIPPED:
            return 4;
        case ITEM_EVENT_BAG_ADDED:
        case ITEM_EVENT_UNEQUIPPED:
            return 3;
        case ITEM_EVENT_ITEM_CHANGED:
        case ITEM_EVENT_RECORD_READY:
            return 1;
        case ITEM_EVENT_BAG_REMOVED:
        case ITEM_EVENT_WEAPON_SET:
        case ITEM_EVENT_GOLD_CARRIED:
        case ITEM_EVENT_GOLD_STORED:
        case ITEM_EVENT_ITEM_WORD:
            return 2;
        default:
            return 0;
    }
}

// For the listed events w0 is the address of a record of 32-bit words. Other events may carry a
// plain value there, so the check for 0 has to come before the cast. The words are copied so that
// tests can compare them after the broadcast has returned.
void pItCliRecord(uint32_t code, uintptr_t w0, uintptr_t) {
    const uint32_t n = pItCliRecordWords(code);
    if (n == 0) return;
    Ev e{code, {}};
    for (uint32_t i = 0; i < n; ++i) e.rec[i] = reinterpret_cast<const uint32_t*>(w0)[i];
    g_itCliEvents.push_back(e);
}

constexpr uint32_t kItCliInv = 0x900;

// A vector passed as a temporary is gone once the call ends, yet the tests query the modifiers
// afterwards, so they rely on ItCliItemSet not needing the caller's array any longer.
void pItem(uint32_t id, const std::vector<ItCliModifier>& mods = {}, uint32_t complete = 1) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = 1;
    i.complete = complete;
    i.modifiers = mods.data();
    i.modifierCount = uint32_t(mods.size());
    ItCliItemSet(&i);
}

class ItCliTest : public ::testing::Test {
protected:
    // The recorder is in place before the inventory is set, so anything that step raised would be
    // recorded too. The gold test counts its events without clearing first and so needs this step
    // to add none.
    void SetUp() override {
        g_itCliEvents.clear();
        GameSetBroadcast(pItCliRecord);
        ItCliInventorySet(kItCliInv, 1);
    }
    // The client's state is global and outlives the fixture object, so it is shut down here to
    // give the next test a fresh start.
    void TearDown() override {
        ItCliShutdown();
        GameSetBroadcast(nullptr);
    }
};

TEST_F(ItCliTest, DyeColoursAnswerBothForms) {
    // The dye modifier's value is the colour nibbles: returned as is, 14
    // when the item has none; the out word holds the same, 0 when none.
    const struct {
        bool has;
        int32_t value;
        int32_t result;
        uint32_t out;
    } cases[] = {{true, 0x0A31, 0x0A31, 0x0A31},
                 {true, 0, 0, 0},
                 {true, -1, -1, 0xFFFFFFFF},
                 {false, 0, 14, 0}};
    uint32_t id = 1;
    for (const auto& c : cases) {
        // The dye modifier comes second, so the lookup has to pass over another modifier to find
        // it. Each case uses a new id, which keeps one case's modifiers out of the next.
        pItem(id, c.has ? std::vector<ItCliModifier>{{ITEM_MOD_603, 5}, {ITEM_MOD_DYE, c.value}}
                        : std::vector<ItCliModifier>{{ITEM_MOD_603, 5}});
        // Preset to a value no case expects, so that an out word left unwritten is noticed even
        // where 0 is the answer.
        uint32_t out = 0x5555;
        EXPECT_EQ(ItCliItemGetDyeColors(id, &out), c.result) << id;
        EXPECT_EQ(out, c.out) << id;
        ++id;
    }
}

TEST_F(ItCliTest, ModifierQueriesAndTheirDefaults) {
    // Item 1 carries the modifiers and item 3 has none, which shows the defaults. The page
    // modifier 0x7FFFF has 19 bits set, so the mask read back must lose the top one.
    pItem(1, {{ITEM_MOD_VALUE, 3},
              {ITEM_MOD_UNLOCK_PRICE, 250},
              {ITEM_MOD_BOOK, 12},
              {ITEM_MOD_PAGES, 0x7FFFF}});
    pItem(2, {{ITEM_MOD_BOOK, 40}});  // no such book
    pItem(3);
    EXPECT_EQ(ItCliItemGetModifierValue(1), 3u);
    EXPECT_EQ(ItCliItemGetModifierValue(3), 8u);
    EXPECT_EQ(ItCliItemGetUnlockPrice(1), 250u);
    EXPECT_EQ(ItCliItemGetUnlockPrice(3), 0u);
    EXPECT_EQ(ItCliItemGetBookIndex(1), 12u);
    // ITEM_BOOKS is the answer for no book, whether the modifier names one out of range, as 40
    // does here, or is absent.
    EXPECT_EQ(ItCliItemGetBookIndex(2), ITEM_BOOKS);
    EXPECT_EQ(ItCliItemGetBookIndex(3), ITEM_BOOKS);
    EXPECT_EQ(ItCliItemGetPageMask(1), 0x3FFFFu);  // 18 bits
    EXPECT_EQ(ItCliItemGetPageMask(3), 0u);
    EXPECT_EQ(ItCliItemGetModifier603(1), ITEM_TYPE_NONE);  // only items of type 8
    EXPECT_EQ(ItCliItemHasModifier(1, ITEM_MOD_BOOK), 1u);
    EXPECT_EQ(ItCliItemHasModifier(3, ITEM_MOD_BOOK), 0u);
}

TEST_F(ItCliTest, PlacesAndEquipmentMoveItemsWithTheirEvents) {
    ItCliBagSet(kItCliInv, 0, 0x500, 0, 3);
    ItCliBagSet(kItCliInv, 1, 0x501, 0x41, 2);
    pItem(0x11);
    pItem(0x12);
    g_itCliEvents.clear();

    ItCliItemPlace(kItCliInv, 0x11, 0, 2);
    ItCliItemPlace(kItCliInv, 0x12, 0, 2);  // the slot's item leaves it
    // An item is in one place at a time: equipping 0x12 first reports it leaving bag 0 slot 2,
    // then reports it equipped.
    ItCliItemEquip(kItCliInv, 0x12, 4, 1);  // leaves its slot for the equipment
    ItCliItemUnequip(kItCliInv, 4);
    // Each row is the event code followed by its record words. The rows differ in length because
    // an unequip record has three words and the others here have four.
    const std::vector<std::vector<uint32_t>> expect = {
        {ITEM_EVENT_ITEM_PLACED, kItCliInv, 0x11, 0, 2},
        {ITEM_EVENT_ITEM_LEFT, kItCliInv, 0x11, 0, 2},
        {ITEM_EVENT_ITEM_PLACED, kItCliInv, 0x12, 0, 2},
        {ITEM_EVENT_ITEM_LEFT, kItCliInv, 0x12, 0, 2},
        {ITEM_EVENT_EQUIPPED, kItCliInv, 0x12, 4, 1},
        {ITEM_EVENT_UNEQUIPPED, kItCliInv, 0x12, 4},
    };
    ASSERT_EQ(g_itCliEvents.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(g_itCliEvents[i].code, expect[i][0]) << i;
        for (size_t w = 1; w < expect[i].size(); ++w)
            EXPECT_EQ(g_itCliEvents[i].rec[w - 1], expect[i][w]) << i;
    }
    EXPECT_EQ(ItCliItemGetBagIndex(0x11), ITEM_BAG_NONE);
    EXPECT_EQ(ItCliItemGetEquipSlot(0x12), ITEM_EQUIP_NONE);
    EXPECT_EQ(ItCliBagGetItemCount(0), 0u);

    // Removing a bag reports each of its items, then the bag.
    ItCliItemPlace(kItCliInv, 0x11, 1, 0);
    ItCliItemPlace(kItCliInv, 0x12, 1, 1);
    uint32_t bag = 0, count = 0;
    // The lookup goes from the item that forms a bag to that bag: 0x41 was named when bag 1 was
    // set, so it answers index 1 and the two items inside.
    ItCliItemGetBagInfo(0x41, &bag, &count);
    EXPECT_EQ(bag, 1u);
    EXPECT_EQ(count, 2u);
    g_itCliEvents.clear();
    ItCliBagRemove(kItCliInv, 1);
    ASSERT_EQ(g_itCliEvents.size(), 3u);
    EXPECT_EQ(g_itCliEvents[0].code, uint32_t(ITEM_EVENT_ITEM_LEFT));
    EXPECT_EQ(g_itCliEvents[1].code, uint32_t(ITEM_EVENT_ITEM_LEFT));
    EXPECT_EQ(g_itCliEvents[2].code, uint32_t(ITEM_EVENT_BAG_REMOVED));
    EXPECT_EQ(ItCliBagExists(1), 0u);
    ItCliItemGetBagInfo(0x41, &bag, &count);
    EXPECT_EQ(bag, ITEM_BAG_NONE);
}

TEST_F(ItCliTest, OutOfRangePlacesAreIgnored) {
    ItCliBagSet(kItCliInv, 0, 0x500, 0, 2);
    pItem(0x11);
    g_itCliEvents.clear();
    ItCliBagSet(kItCliInv, 16, 0x510, 0, 2);          // no bag index 16
    ItCliBagSet(kItCliInv, 2, 0x502, 0, 0x10000000);  // a slot count that would size a huge table
    ItCliBagSet(0x77, 0, 0x520, 0, 2);                // unknown inventory
    ItCliItemPlace(kItCliInv, 0x11, 0, 2);            // past the bag's end
    ItCliItemPlace(kItCliInv, 0x11, 3, 0);            // absent bag
    ItCliItemPlace(kItCliInv, 0x99, 0, 0);            // unknown item
    ItCliItemEquip(kItCliInv, 0x11, 9, 1);            // no equip slot 9
    ItCliWeaponSetSet(4, 1, 2);
    ItCliActiveWeaponSetSet(4);
    // None of the refused calls may raise an event. The weapon set calls use 4, the first index
    // past the sets 0 to 3.
    EXPECT_TRUE(g_itCliEvents.empty());
    EXPECT_EQ(ItCliBagExists(2), 0u);
    EXPECT_EQ(ItCliGetActiveWeaponSet(), 0u);

    // A bag that shrinks lets the items beyond its end go.
    ItCliItemPlace(kItCliInv, 0x11, 0, 1);
    // Setting a bag that exists resizes it. Item 0x11 lies in slot 1, and with one slot left only
    // slot 0 remains, so it ends up in no bag.
    ItCliBagSet(kItCliInv, 0, 0x500, 0, 1);
    EXPECT_EQ(ItCliItemGetBagIndex(0x11), ITEM_BAG_NONE);
    EXPECT_EQ(ItCliBagGetSlotCount(0), 1u);
}

TEST_F(ItCliTest, InventoryItemsListBagsThenEquipment) {
    ItCliBagSet(kItCliInv, 0, 0x500, 0, 2);
    ItCliBagSet(kItCliInv, 4, 0x504, 0, 2);
    ItCliBagSet(kItCliInv, 6, 0x506, 0, 2);  // not a carried bag
    for (uint32_t id = 1; id <= 5; ++id) pItem(id);
    ItCliItemPlace(kItCliInv, 1, 4, 1);
    ItCliItemPlace(kItCliInv, 2, 0, 1);
    ItCliItemPlace(kItCliInv, 3, 6, 0);
    ItCliItemEquip(kItCliInv, 4, 2, 1);
    uint32_t ids[8] = {}, count = 99;
    // The order follows the bag index, not the order of placing: item 2 in bag 0, item 1 in bag 4,
    // then the equipped item 4. Item 3 is skipped because bag 6 does not count, and item 5 because
    // it was never placed.
    ItCliInventoryGetItems(kItCliInv, 8, ids, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), (std::vector<uint32_t>{2, 1, 4}));
    ItCliInventoryGetItems(kItCliInv, 2, ids, &count);  // held to the caller's room
    EXPECT_EQ(count, 2u);
    ItCliInventoryGetItems(0x77, 8, ids, &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(ItCliTest, GoldAndEquipmentRecord) {
    ItCliGoldSet(kItCliInv, 1000, 0);
    ItCliGoldSet(kItCliInv, 1000, 0);  // no change, no event
    EXPECT_EQ(ItCliGetGoldCharacter(), 1000u);
    // One event for two calls: the repeat changes nothing, and the stored gold stays at 0, so it
    // is not reported either.
    ASSERT_EQ(g_itCliEvents.size(), 1u);
    EXPECT_EQ(g_itCliEvents[0].code, uint32_t(ITEM_EVENT_GOLD_CARRIED));
    EXPECT_EQ(g_itCliEvents[0].rec[1], 1000u);

    // Word 0 is the row count; the other words start as 0.
    uint32_t rec[ITEM_RECORD_WORDS] = {8};  // more than 7 rows: refused
    uint32_t out[ITEM_RECORD_WORDS];
    ItCliEquipRecordSet(kItCliInv, rec);
    EXPECT_EQ(ItCliEquipRecordGet(kItCliInv, out), 0u);
    ItCliRequestPvpEquipment(kItCliInv);  // no sender: dropped, the record stays unready
    EXPECT_EQ(ItCliHasPvpEquipment(kItCliInv), 0u);
    rec[0] = 2;
    // A marker far from the row count, so that the read below shows more than the first words came
    // through.
    rec[49] = 0xABC;
    ItCliEquipRecordSet(kItCliInv, rec);
    ASSERT_EQ(ItCliEquipRecordGet(kItCliInv, out), 1u);
    EXPECT_EQ(ItCliHasPvpEquipment(kItCliInv), 1u);
    EXPECT_EQ(out[0], 2u);
    EXPECT_EQ(out[49], 0xABCu);
    EXPECT_EQ(g_itCliEvents.back().code, uint32_t(ITEM_EVENT_RECORD_READY));
}

}  // namespace

namespace {

TEST_F(ItCliTest, EquipClassesComeFromTheTypeTable) {
    ItemNameSetTypeClass(16, 7);
    ItemNameSetTypeClass(46, 2);   // no such type: ignored
    ItemNameSetTypeClass(17, 10);  // no such class: ignored
    EXPECT_EQ(ItemNameTypeGetClass(16), 7u);
    EXPECT_EQ(ItemNameTypeGetClass(17), ITEM_NAME_CLASS_NONE);
    EXPECT_EQ(ItemNameTypeGetClass(46), ITEM_NAME_CLASS_NONE);
    EXPECT_EQ(ItemNameTypeGetClass(0xFFFFFFFF), ITEM_NAME_CLASS_NONE);

    ItCliBagSet(kItCliInv, 6, 0x506, 0, 2);
    // pItem sets no type, so the items are built by hand: 1 and 2 have type 16, which got class 7,
    // and 3 has type 17, whose class was refused.
    for (uint32_t id : {1u, 2u, 3u}) {
        ItCliItemInfo i{};
        i.id = id;
        i.data.type = id == 3 ? 17 : 16;
        ItCliItemSet(&i);
    }
    ItCliItemPlace(kItCliInv, 2, 6, 0);
    // The mask has one bit per class: class 7 gives 1 << 7, which is 0x80. Item 3 has no class and
    // so gets an empty mask.
    EXPECT_EQ(ItCliItemGetEquipClassMask(1), 0x80u);
    EXPECT_EQ(ItCliItemIsEquippable(1), 1u);
    // Items 1 and 2 share a type, so only the place of item 2 makes the difference.
    EXPECT_EQ(ItCliItemIsEquippable(2), 0u);  // lies in bag 6
    EXPECT_EQ(ItCliItemGetEquipClassMask(3), 0u);
    EXPECT_EQ(ItCliItemIsEquippable(3), 0u);
    // TearDown shuts down only the item client, so the type classes set above are dropped here.
    ItemNameShutdown();
}

}  // namespace
