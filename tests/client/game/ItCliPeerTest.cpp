// The item client's requests and incoming messages over a game connection to
// the loopback peer, which uses its own message table and codec.
#include "ItCliPeerFixture.h"

namespace {

using namespace svcpeer;

constexpr uint32_t kInv = 0x900;

// The result keeps mods as a bare pointer, so the array must live until the ItCliItemSet call that
// takes the result has run.
ItCliItemInfo pItem(uint32_t id, uint32_t quantity, const ItCliModifier* mods = nullptr,
                    uint32_t modCount = 0) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = quantity;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    i.modifiers = mods;
    i.modifierCount = modCount;
    return i;
}

class ItCliPeerTest : public CSvcPeerTest {
protected:
    // Bags 0, 1 and 6 exist; 3 and 5 are left out, so requests that name them have nothing to
    // resolve to. Item 0x11 is a stack of 5, the limit the split requests are tried against.
    void SetUp() override {
        CSvcPeerTest::SetUp();
        ItCliInventorySet(kInv, 1);
        ItCliBagSet(kInv, 0, 0x500, 0, 4);
        ItCliBagSet(kInv, 1, 0x501, 0x41, 2);
        ItCliBagSet(kInv, 6, 0x506, 0, 4);
        for (uint32_t id : {0x11u, 0x12u, 0x21u, 0x22u, 0x41u}) {
            const ItCliItemInfo info = pItem(id, id == 0x11 ? 5 : 1);
            ItCliItemSet(&info);
        }
        ItCliItemPlace(kInv, 0x11, 0, 0);
        ItCliItemPlace(kInv, 0x12, 1, 0);
    }
};

// In the move, swap and split requests a bag is named by index but goes out as the id SetUp gave
// it, so index 1 becomes 0x501. ToPeer hands over what was sent, and the messages are then
// compared in call order.
TEST_F(ItCliPeerTest, RequestsReachThePeerFieldByField) {
    const uint32_t dyes[2] = {0x21, 0x22};
    ItCliSetEquipDye(3, 13);
    ItCliEquipRecordRequest(kInv);
    ItCliSendMsg107(0x11);
    ItCliSendMsg108(0x11, 0x12, 4);
    ItCliSendMsg109(0x11, 17, 1, 2);
    // With -1 for the bag the request still goes out, with 0 as both bag id and slot, unlike an
    // absent bag, which stops it.
    ItCliSendMsg109(0x11, 3, -1, 0);
    ItCliSendMsg109(0x11, 3, 5, 0);  // bag 5 is absent: nothing
    ItCliItemDestroy(0x12);
    ItCliDyeItem(0x11, 2, dyes);
    // The bag position goes out one higher than given, which leaves 0 free for -1: 2 becomes 3 and
    // -1 becomes 0.
    ItCliBagEquip(0x41, -1);
    ItCliBagEquip(0x41, 2);
    ItCliItemUseOn(0x21, 0x11);
    ItCliItemUseOnSkill(0x11, 300);
    EXPECT_EQ(ItCliItemMoveToBag(0x12, -1, 1), 1u);  // first of bags 0-4 with room: bag 0
    EXPECT_EQ(ItCliItemMoveToBag(0x11, 0, 2), 0u);   // already in bag 0
    EXPECT_EQ(ItCliItemMoveToBag(0x11, 3, 2), 0u);   // no bag 3
    ItCliAuxAcceptAll();
    ItCliBagSwap(0, 1);
    ItCliBagSwap(5, 0);  // bag 5 is absent: nothing
    EXPECT_EQ(ItCliItemSplitToBag(0x11, 3, 1, 1), 1u);
    EXPECT_EQ(ItCliItemSplitToBag(0x11, 6, 1, 1), 0u);  // only 5 held
    // The message puts the inventory first: 0x30, kInv, 0x11 arrives as kInv, 0x30, 0x11.
    ItCliSalvageStart(0x30, kInv, 0x11);
    ItCliSendMsg126();
    ItCliSendMsg127();
    ItCliSendMsg128();
    ItCliSalvageChoose(2);
    ItCliGoldMove(100, 900);
    // The bag goes out as its id and the slot one higher, 3 as 4, whereas the move and split
    // requests send their slots unchanged.
    ItCliBagItemMove(0x41, 0, 3);
    ItCliItemUse(0x11);
    ItCliItemApplyQuery(kInv, 0x11);
    ItCliSendMsg135();
    ItCliSendMsg136();
    ToPeer();
    ExpectWords({
        {138, 3, 13},
        {139, kInv},
        {107, 0x11},
        {108, 0x11, 0x12, 4},
        {109, 0x11, 17, 0x501, 2},
        {109, 0x11, 3, 0, 0},
        {111, 0x12},
        {112, 0x11, 2, 0x21, 0x22, 0, 0},  // count, then four ids' room
        {113, 0x41, 0},
        {113, 0x41, 3},
        {114, 0x21, 0x11},
        {115, 0x11, 300},
        {120, 0x12, 0x500, 1},
        {121, 0x506},
        {122, 0x500, 0x501},
        {123, 0x11, 3, 0x501, 1},
        {125, kInv, 0x30, 0x11},
        {126},
        {127},
        {128},
        {129, 2},
        {130, 100, 900},
        {131, 0x41, 0x500, 4},
        {132, 0x11},
        {134, kInv, 0x11},
        {135},
        {136},
    });
    // 32 calls were made and five must stay silent: two that name bag 5, two refused moves and the
    // split of 6. That leaves 27.
    EXPECT_EQ(server.received.size(), 27u);
}

TEST_F(ItCliPeerTest, IncomingSoundWordAndBookPages) {
    // Pages are kept per book and read through an item whose modifier names the book, so 0x51 is
    // there to read book 3 and 0x52 to read book 32.
    const ItCliModifier book3[] = {{ITEM_MOD_BOOK, 3}};
    const ItCliModifier book32[] = {{ITEM_MOD_BOOK, 32}};
    ItCliItemInfo b = pItem(0x51, 1, book3, 1);
    ItCliItemSet(&b);
    b = pItem(0x52, 1, book32, 1);
    ItCliItemSet(&b);
    Events().clear();

    const std::u16string texts[4] = {u"A", u"", u"ccc", std::u16string(255, u'd')};
    const std::u16string other[4] = {u"x", u"y", u"z", u"w"};
    EXPECT_EQ(
        ToClient({TsSvcItemSound(77), TsSvcItemWord(0x11, 9), TsSvcItemWord(0x999, 1),
                  TsSvcBookPage(3, 17, texts), TsSvcBookPage(33, 0, other),
                  TsSvcBookPage(32, 18, other), TsSvcBookPage(0xFFFFFFFF, 0xFFFFFFFF, other)}),
        1u);

    // Sound and item word; the word of an unknown item is dropped.
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].code, uint32_t(ITEM_EVENT_SOUND));
    EXPECT_EQ(Events()[0].w0, 77u);
    EXPECT_EQ(Events()[1].code, uint32_t(ITEM_EVENT_ITEM_WORD));
    EXPECT_EQ(Events()[1].record[0], 0x11u);
    EXPECT_EQ(Events()[1].record[1], 9u);

    ItCliPageRecord page;
    ASSERT_EQ(ItCliBookGetPageRecord(0x51, 17, &page), 1u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(std::u16string(page.text[i]), texts[i]) << i;
    // Page 16 was never sent. The failed read must also clear the record, which still holds page
    // 17's texts from the read above.
    EXPECT_EQ(ItCliBookGetPageRecord(0x51, 16, &page), 0u);
    EXPECT_EQ(page.text[0], nullptr);
    // Pages out of the book and page ranges were not stored.
    EXPECT_EQ(ItCliBookGetPageRecord(0x52, 0, &page), 0u);
    // Had the pages sent as (33, 0) and (32, 18) been pulled back into range instead of dropped,
    // they would show up at pages 0 and 17 of book 32.
    EXPECT_EQ(ItCliBookGetPageRecord(0x52, 17, &page), 0u);
}

}  // namespace

namespace {

using namespace svcpeer;

TEST_F(ItCliPeerTest, PvpItemCreationReachesThePeerAndBadValuesStayHome) {
    const uint32_t two[] = {389, 12};
    const uint32_t three[] = {1, 2, 3};
    const uint32_t badUpgrade[] = {390};
    // Item 339, upgrade 389 and slot 9 are the highest values accepted, each one below a value
    // refused further down. The final word passes as 0 or 255 but not as 1.
    EXPECT_EQ(ItCliPvpItemCreate(0x900, 339, 2, two, 5, 9, 255), 1u);
    EXPECT_EQ(ItCliPvpItemCreate(0x901, 1, 3, three, 9, 0, 0), 1u);
    EXPECT_EQ(ItCliPvpItemCreate(0x902, 7, 0, nullptr, 2, 4, 0), 1u);
    // Each refused: item 340, four upgrades, upgrade 390, slot 10, final word 1.
    EXPECT_EQ(ItCliPvpItemCreate(0x900, 340, 0, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(ItCliPvpItemCreate(0x900, 1, 4, three, 0, 0, 0), 0u);
    EXPECT_EQ(ItCliPvpItemCreate(0x900, 1, 1, badUpgrade, 0, 0, 0), 0u);
    EXPECT_EQ(ItCliPvpItemCreate(0x900, 1, 0, nullptr, 0, 10, 0), 0u);
    EXPECT_EQ(ItCliPvpItemCreate(0x900, 1, 0, nullptr, 0, 0, 1), 0u);
    ToPeer();
    // Unused upgrade places go out as 0.
    ExpectWords({
        {133, 0x900, 339, 2, 389, 12, 0, 5, 9, 255},
        {133, 0x901, 1, 3, 1, 2, 3, 9, 0, 0},
        {133, 0x902, 7, 0, 0, 0, 0, 2, 4, 0},
    });
    EXPECT_EQ(server.received.size(), 3u);
}

}  // namespace
