// The item state messages of the game server (0x280-0x28b): the local
// world's writer (tools/testserver TsItems) builds them, the loopback peer
// sends them with its own table and codec, the item client reads them.
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "ItCliPeerFixture.h"
#include "LogCapture.h"
#include "TsItems.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstText.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"

namespace {

using namespace svcpeer;

constexpr uint32_t kSrvInv = 10;

// The literal a text was asked with (names are text 8 with the plain string).
std::u16string g_srvLiteral;
// The texts read back as plain strings: the local world's English templates
// (tools/localworld/texts/english.txt) filled with their parameters, nested
// texts being earlier results.
const std::map<uint32_t, std::u16string> kSrvTemplates = {
    {8, u"%str1%"},
    {2498, u"%num1%"},
    {2501, u"%str1%,%num1%"},
    {60300, u"Damage: %num1%-%num2%"},
    {60301, u"Armor: %num1%"},
    {60302, u"Restores %num1% Health"},
    {60303, u"Requires level %num1%"},
    {60304, u"Requires level %num1% (you are level %num2%)"},
    {60305, u"%str1%\n%str2%"},
    {60306, u"Value: %str1% gold"},
};
std::deque<std::u16string> g_srvTexts;
ConstEncodedText pSrvEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    if (textId == 8)
        g_srvLiteral =
            count == 1 && params[0].tag == 7 && params[0].string ? params[0].string : u"?";
    const auto t = kSrvTemplates.find(textId);
    std::u16string out = t != kSrvTemplates.end() ? t->second : u"(text ?)";
    for (uint32_t i = 0; i < count; ++i) {
        const ConstTextParam& p = params[i];
        std::u16string key, value;
        if (p.tag >= 1 && p.tag <= 6) {
            key = u"%num" + std::u16string(1, char16_t(u'0' + p.tag)) + u"%";
            for (char c : std::to_string(p.number)) value.push_back(char16_t(c));
        } else if (p.tag >= 7 && p.tag <= 12) {
            const uint32_t n = p.tag <= 9 ? p.tag - 6 : p.tag - 9;
            key = u"%str" + std::u16string(1, char16_t(u'0' + n)) + u"%";
            value = p.tag <= 9 ? (p.string ? p.string : u"") : (p.text ? p.text : u"");
        }
        for (size_t at; !key.empty() && (at = out.find(key)) != std::u16string::npos;)
            out.replace(at, key.size(), value);
    }
    g_srvTexts.push_back(out);
    return g_srvTexts.back().c_str();
}

std::u16string pSrvDescription(uint32_t item, uint32_t level) {
    ConstEncodedText name = nullptr, description = nullptr;
    if (!ItCliItemGetTexts(item, 255, 0, level, &name, &description)) return u"(no item)";
    return description ? description : u"(none)";
}

// What the character views were told to wear: {1 worn / 0 taken off, agent, slot, item}.
using Worn = std::array<uint32_t, 4>;
std::vector<Worn> g_worn;
void pWornEquip(uint32_t agent, uint32_t slot, uint32_t item) {
    g_worn.push_back({1, agent, slot, item});
}
void pWornUnequip(uint32_t agent, uint32_t slot) { g_worn.push_back({0, agent, slot, 0}); }
const CharCliViewCalls* pWornCalls() {
    static const CharCliViewCalls calls = [] {
        CharCliViewCalls c{};
        c.queueEquip = pWornEquip;
        c.queueUnequip = pWornUnequip;
        return c;
    }();
    g_worn.clear();
    return &calls;
}

std::u16string pSrvName(uint32_t item) {
    g_srvLiteral.clear();
    return ItCliItemGetName(item, 0, 0) ? g_srvLiteral : u"(none)";
}

class ItCliServerTest : public CSvcPeerTest {
protected:
    void SetUp() override {
        CSvcPeerTest::SetUp();
        const ConstTextServices services{pSrvEncode, nullptr};
        ConstTextSetServices(&services);
        CharCliSetViewCalls(pWornCalls());
        log = LogQueueOpen(0);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        LogQueueClose(log);
        CharCliSetViewCalls(nullptr);
        ConstTextSetServices(nullptr);
        ItemNameShutdown();
        ItemTextShutdown();
        CSvcPeerTest::TearDown();
    }
    // What the local world sends as its character enters the map.
    uint32_t Enter() {
        CTsWorld world(
            [this](const TsPack& m) {
                server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
            },
            nullptr);
        CTsItems items(TsItemsStarting(kSrvInv));
        items.OnEnter(world);
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }
    uint32_t Send(const std::vector<TsPack>& messages) {
        std::vector<Bytes> bytes;
        for (const TsPack& m : messages) bytes.push_back(m.Bytes());
        return ToClient(bytes);
    }
    LogQueueRec* log = nullptr;
};

TEST_F(ItCliServerTest, TheStartingItemsArriveInTheirBagsAndEquipSlots) {
    ASSERT_EQ(Enter(), 1u);
    EXPECT_EQ(ItCliGetInventoryId(), kSrvInv);
    // Four bags: the backpack of 20 slots, then 10, 15 and 15, formed by their items.
    const uint32_t slots[] = {20, 10, 15, 15}, formed[] = {0, 0x4101, 0x4102, 0x4103};
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(ItCliBagExists(b), 1u) << b;
        EXPECT_EQ(ItCliBagGetSlotCount(b), slots[b]) << b;
        EXPECT_EQ(ItCliBagGetItemId(b), formed[b]) << b;
        EXPECT_EQ(ItCliBagIdOfIndex(b), 0x5000u + b) << b;
    }
    EXPECT_EQ(ItCliBagExists(4), 0u);
    EXPECT_EQ(ItCliBagGetItemCount(0), 3u);
    // Bag items: id, bag, slot, quantity, type, file, value (and modifier 606).
    struct Placed {
        uint32_t id, bag, slot, quantity, type, file, value;
        const char16_t* name;
    };
    const Placed placed[] = {
        {0x4011, 0, 0, 1, 2, 0x3487, 60, u"Steel Axe"},
        {0x4012, 0, 1, 1, 12, 0x3488, 45, u"Tower Shield"},
        {0x4013, 0, 2, 25, 11, 0x3489, 2, u"Iron Ingot"},
        {0x4014, 1, 0, 1, 9, 0x348a, 5, u"Healing Draught"},
        {0x4015, 2, 0, 40, 11, 0x348b, 1, u"Wood Plank"},
        {0x4016, 3, 0, 1, 11, 0x348c, 3, u"Bolt of Cloth"},
    };
    for (const Placed& p : placed) {
        ASSERT_EQ(ItCliItemExists(p.id), 1u) << p.id;
        EXPECT_EQ(ItCliItemGetBagIndex(p.id), p.bag) << p.id;
        EXPECT_EQ(ItCliItemGetOwner(p.id), kSrvInv) << p.id;
        EXPECT_EQ(ItCliItemGetQuantity(p.id), p.quantity) << p.id;
        const ItCliItemData* d = ItCliItemGetData(p.id);
        EXPECT_EQ(d->type, p.type) << p.id;
        EXPECT_EQ(d->fileId, p.file) << p.id;
        EXPECT_EQ(d->value, p.value) << p.id;
        EXPECT_EQ(ItCliItemGetModifierValue(p.id), p.value) << p.id;
        EXPECT_EQ(pSrvName(p.id), p.name) << p.id;
        EXPECT_EQ(ItCliItemGetEquipSlot(p.id), ITEM_EQUIP_NONE) << p.id;
    }
    Array<uint32_t> bag0;
    ItCliBagGetItems(0, &bag0);
    ASSERT_EQ(bag0.Count(), 20u);
    EXPECT_EQ(bag0[0], 0x4011u);
    EXPECT_EQ(bag0[1], 0x4012u);
    EXPECT_EQ(bag0[2], 0x4013u);
    EXPECT_EQ(bag0[3], 0u);
    // Equipped: the weapon, the off-hand and five armour pieces, each shown.
    const uint32_t equipped[] = {0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006, 0x4007, 0, 0};
    for (uint32_t s = 0; s < ITEM_EQUIP_SLOTS; ++s) {
        uint32_t shown = 7;
        EXPECT_EQ(ItCliInventoryGetEquipped(kSrvInv, s, &shown), equipped[s]) << s;
        EXPECT_EQ(shown, equipped[s] ? 1u : 0u) << s;
        if (equipped[s]) {
            EXPECT_EQ(ItCliItemGetEquipSlot(equipped[s]), s);
        }
    }
    // Only the two axes are weapons that fight (bit 25 of the flags): the
    // wielder of the equipped one is offered the attack.
    for (uint32_t id : {0x4001u, 0x4002u, 0x4003u, 0x4011u, 0x4012u, 0x4013u, 0x4101u}) {
        const bool axe = id == 0x4001 || id == 0x4011;
        EXPECT_EQ(ItCliItemGetData(id)->flags, axe ? 0x02000000u : 0u) << std::hex << id;
    }
    EXPECT_EQ(pSrvName(0x4003), u"Leather Vest");
    // The character (agent 10, whose inventory it is) wears each of them.
    const std::vector<Worn> worn = {{1, 10, 0, 0x4001}, {1, 10, 1, 0x4002}, {1, 10, 2, 0x4003},
                                    {1, 10, 3, 0x4004}, {1, 10, 4, 0x4005}, {1, 10, 5, 0x4006},
                                    {1, 10, 6, 0x4007}};
    EXPECT_EQ(g_worn, worn);
    // The tooltips' descriptions, composed from the records' modifiers: a
    // level below the requirement is named.
    const struct {
        uint32_t item, level;
        const char16_t* text;
    } described[] = {
        {0x4001, 0, u"Damage: 6-12\nValue: 40 gold"},
        {0x4003, 20, u"Armor: 15\nValue: 25 gold"},
        {0x4011, 20, u"Damage: 8-14\nRequires level 5\nValue: 60 gold"},
        {0x4011, 3, u"Damage: 8-14\nRequires level 5 (you are level 3)\nValue: 60 gold"},
        {0x4013, 0, u"Crafting material\nValue: 2 gold"},
        {0x4014, 0, u"Restores 50 Health\nValue: 5 gold"},
        {0x4101, 0, u"A bag of 10 slots\nValue: 10 gold"},
    };
    for (const auto& d : described) EXPECT_EQ(pSrvDescription(d.item, d.level), d.text) << d.item;
    // The weapon set, the gold.
    uint32_t set[2] = {};
    ItCliWeaponSetGetItems(0, set);
    EXPECT_EQ(set[0], 0x4001u);
    EXPECT_EQ(set[1], 0x4002u);
    EXPECT_EQ(ItCliGetActiveWeaponSet(), 0u);
    EXPECT_EQ(ItCliGetGoldCharacter(), 1250u);
    EXPECT_EQ(ItCliGetGoldStorage(), 20000u);
    const Event* gold = Find(ITEM_EVENT_GOLD_CARRIED);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->record[0], kSrvInv);
    EXPECT_EQ(gold->record[1], 1250u);
    // The events the windows follow: a bag per bag, a placement per bag item,
    // an equip per equipped item.
    uint32_t bags = 0, places = 0, equips = 0;
    for (const Event& e : Events()) {
        bags += e.code == ITEM_EVENT_BAG_ADDED;
        places += e.code == ITEM_EVENT_ITEM_PLACED;
        equips += e.code == ITEM_EVENT_EQUIPPED;
    }
    EXPECT_EQ(bags, 4u);
    EXPECT_EQ(places, 6u);
    EXPECT_EQ(equips, 7u);
    EXPECT_EQ(LogCaptureTake(log).find("ItCli"), std::string::npos);
}

TEST_F(ItCliServerTest, MovesEquipsAndRemovalsChangeTheState) {
    ASSERT_EQ(Enter(), 1u);
    Events().clear();
    ASSERT_EQ(
        Send({// The steel axe equipped: the iron axe goes to bag 1 slot 4.
              TsItemsEquippedMsg(kSrvInv, 0x4011, 0, 1), TsItemsPlacedMsg(kSrvInv, 0x4001, 1, 4),
              // The cap off, into nowhere; the ingots removed; bag 3 gone.
              TsItemsUnequippedMsg(kSrvInv, 4), TsItemsRemovedMsg(0x4013),
              TsItemsBagRemovedMsg(kSrvInv, 3), TsItemsGoldMsg(kSrvInv, 1000, 20250)}),
        1u);
    EXPECT_EQ(ItCliInventoryGetEquipped(kSrvInv, 0, nullptr), 0x4011u);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4011), ITEM_BAG_NONE);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4001), 1u);
    EXPECT_EQ(ItCliItemGetEquipSlot(0x4001), ITEM_EQUIP_NONE);
    EXPECT_EQ(ItCliInventoryGetEquipped(kSrvInv, 4, nullptr), 0u);
    EXPECT_EQ(ItCliItemExists(0x4013), 0u);
    EXPECT_EQ(pSrvName(0x4013), u"(none)");
    EXPECT_EQ(ItCliBagExists(3), 0u);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4016), ITEM_BAG_NONE);
    EXPECT_EQ(ItCliGetGoldCharacter(), 1000u);
    EXPECT_EQ(ItCliGetGoldStorage(), 20250u);
    // The order of the events: the steel axe leaves bag 0, the iron axe
    // leaves slot 0 and the steel axe is equipped; the iron axe is placed.
    std::vector<uint32_t> codes;
    for (const Event& e : Events()) codes.push_back(e.code);
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], uint32_t(ITEM_EVENT_ITEM_LEFT));
    EXPECT_EQ(codes[1], uint32_t(ITEM_EVENT_UNEQUIPPED));
    EXPECT_EQ(codes[2], uint32_t(ITEM_EVENT_EQUIPPED));
    EXPECT_EQ(codes[3], uint32_t(ITEM_EVENT_ITEM_PLACED));
}

TEST_F(ItCliServerTest, FieldsOutOfRangeAreLoggedAndIgnored) {
    ASSERT_EQ(Enter(), 1u);
    LogCaptureTake(log);
    TsItemsItem unknownType;
    unknownType.id = 0x4900;
    unknownType.type = 46;
    TsItemsItem noId;
    noId.type = 2;
    TsItemsItem dyes;
    dyes.id = 0x4901;
    dyes.dyeCount = 5;
    TsItemsItem profession;
    profession.id = 0x4902;
    profession.profession = 12;
    TsItemsItem colour;
    colour.id = 0x4903;
    colour.colour = 0x10000;
    struct Case {
        TsPack message;
        const char* log;
    };
    const Case cases[] = {
        {TsItemsInventoryMsg(0, 1), "inventory"},
        {TsItemsBagMsg(kSrvInv, {16, 0x5010, 0, 10}), "bag index"},
        {TsItemsBagMsg(kSrvInv, {5, 0x5005, 0, 257}), "slot count"},
        {TsItemsBagMsg(kSrvInv, {5, 0, 0, 10}), "bag id"},
        {TsItemsBagRemovedMsg(kSrvInv, 16), "bag index"},
        {TsItemsRecordMsg(unknownType), "item type"},
        {TsItemsRecordMsg(noId), "item id"},
        {TsItemsRecordMsg(dyes), "dye count"},
        {TsItemsRecordMsg(profession), "profession"},
        {TsItemsRecordMsg(colour), "colour"},
        {TsItemsPlacedMsg(kSrvInv, 0x4999, 0, 5), "unknown item"},
        {TsItemsPlacedMsg(kSrvInv, 0x4011, 16, 0), "bag index"},
        {TsItemsPlacedMsg(kSrvInv, 0x4011, 0, 20), "ignored"},  // past the bag's 20 slots
        {TsItemsPlacedMsg(kSrvInv, 0x4011, 7, 0), "ignored"},   // no bag 7
        {TsItemsEquippedMsg(kSrvInv, 0x4011, 9, 1), "equip slot"},
        {TsItemsEquippedMsg(kSrvInv, 0x4999, 0, 1), "unknown item"},
        {TsItemsEquippedMsg(kSrvInv, 0x4011, 0, 2), "shown"},
        {TsItemsUnequippedMsg(kSrvInv, 9), "equip slot"},
        {TsItemsRemovedMsg(0x4999), "unknown item"},
        {TsItemsGoldMsg(kSrvInv, 100001, 0), "gold carried"},
        {TsItemsGoldMsg(kSrvInv, 0, 1000001), "gold stored"},
        {TsItemsWeaponSetMsg(4, 0x4001, 0), "weapon set"},
        {TsItemsWeaponSetMsg(1, 0x4999, 0), "unknown item"},
        {TsItemsActiveSetMsg(4), "weapon set"},
        {TsItemsAgentEquipMsg(0, 0, 0x4001), "agent"},
        {TsItemsAgentEquipMsg(10, 9, 0x4001), "equip slot"},
        {TsItemsAgentEquipMsg(10, 0, 0x4999), "unknown item"},
    };
    g_worn.clear();
    for (const Case& c : cases) {
        EXPECT_EQ(Send({c.message}), 1u) << c.log;  // the connection stays up
        EXPECT_NE(LogCaptureTake(log).find(c.log), std::string::npos) << c.log;
    }
    // Nothing changed, and no character was told to wear anything.
    EXPECT_TRUE(g_worn.empty());
    EXPECT_EQ(ItCliGetInventoryId(), kSrvInv);
    EXPECT_EQ(ItCliBagExists(5), 0u);
    for (uint32_t id : {0x4900u, 0x4901u, 0x4902u, 0x4903u, 0u}) EXPECT_EQ(ItCliItemExists(id), 0u);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4011), 0u);
    EXPECT_EQ(ItCliInventoryGetEquipped(kSrvInv, 0, nullptr), 0x4001u);
    EXPECT_EQ(ItCliGetGoldCharacter(), 1250u);
    EXPECT_EQ(ItCliGetGoldStorage(), 20000u);
    uint32_t set[2] = {};
    ItCliWeaponSetGetItems(1, set);
    EXPECT_EQ(set[0], 0u);
    // The good messages after them are still read.
    ASSERT_EQ(Send({TsItemsGoldMsg(kSrvInv, 7, 8)}), 1u);
    EXPECT_EQ(ItCliGetGoldCharacter(), 7u);
}

}  // namespace

namespace {

using namespace svcpeer;

constexpr uint32_t kTripInv = 10;

// The item client against the local world's item service: the client's
// requests reach a peer that decodes them with the local world's table; the
// service answers as the authority and the client reads its answers.
class ItCliRoundTripTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        Events().clear();
        ItCliRegister();
        CharMsgRegister();
        GameSetBroadcast(Record);
        CharCliSetViewCalls(pWornCalls());
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed, kRc4Key));
        world = std::make_unique<CTsWorld>(
            [this](const TsPack& m) {
                server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
            },
            nullptr);
        items.OnEnter(*world);
        ASSERT_EQ(Deliver(), 1u);
    }
    void ShutdownClients() override {
        CharCliSetViewCalls(nullptr);
        ItCliShutdown();
        ItemNameShutdown();
        ItemTextShutdown();
    }
    uint32_t Deliver() {
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }
    // The requests sent so far go to the service; its answers come back.
    void Exchange() {
        ASSERT_NO_FATAL_FAILURE(ToPeer());
        for (; seen < server.received.size(); ++seen) {
            const Bytes& m = server.received[seen];
            EXPECT_TRUE(items.OnRequest(*world, TsWord(m, 0), m)) << TsWord(m, 0);
        }
        ASSERT_EQ(Deliver(), 1u);
    }

    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    std::unique_ptr<CTsWorld> world;
    CTsItems items{TsItemsStarting(kTripInv)};
    size_t seen = 0;
};

TEST_F(ItCliRoundTripTest, TheServerAnswersEquipsMovesSplitsAndGold) {
    // Equipping the steel axe from bag 0 slot 0: the iron axe takes its place,
    // and the character wears the steel one.
    g_worn.clear();
    CharMsgSendEquipItem(0x4011);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(g_worn, std::vector<Worn>({{1, kTripInv, 0, 0x4011}}));
    g_worn.clear();
    EXPECT_EQ(ItCliInventoryGetEquipped(kTripInv, 0, nullptr), 0x4011u);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4001), 0u);
    Array<uint32_t> bag0;
    ItCliBagGetItems(0, &bag0);
    ASSERT_EQ(bag0.Count(), 20u);
    EXPECT_EQ(bag0[0], 0x4001u);
    uint32_t set[2] = {};
    ItCliWeaponSetGetItems(0, set);
    EXPECT_EQ(set[0], 0x4011u);

    // Taking the cap off into bag 1 (bag id 0x5001) slot 3.
    const uintptr_t off[] = {86, 4, 0x5001, 3};
    CharMsgSend(off, 4);
    // Moving the tower shield into bag 2 slot 5; splitting 10 ingots into bag 3 slot 2.
    EXPECT_EQ(ItCliItemMoveToBag(0x4012, 2, 5), 1u);
    EXPECT_EQ(ItCliItemSplitToBag(0x4013, 10, 3, 2), 1u);
    // A gold move that keeps the total, then one that does not; the draught destroyed.
    ItCliGoldMove(1000, 20250);
    ItCliGoldMove(5000, 0);
    ItCliItemDestroy(0x4014);
    // Wood cannot be worn: the server refuses, nothing changes.
    CharMsgSendEquipItem(0x4015);
    ASSERT_NO_FATAL_FAILURE(Exchange());

    EXPECT_EQ(ItCliInventoryGetEquipped(kTripInv, 4, nullptr), 0u);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4005), 1u);
    // The cap came off: the character wears nothing on the head.
    EXPECT_EQ(g_worn, std::vector<Worn>({{0, kTripInv, 4, 0}}));
    Array<uint32_t> bag1, bag2, bag3;
    ItCliBagGetItems(1, &bag1);
    ItCliBagGetItems(2, &bag2);
    ItCliBagGetItems(3, &bag3);
    ASSERT_EQ(bag1.Count(), 10u);
    ASSERT_EQ(bag2.Count(), 15u);
    ASSERT_EQ(bag3.Count(), 15u);
    EXPECT_EQ(bag1[3], 0x4005u);
    EXPECT_EQ(bag2[5], 0x4012u);
    EXPECT_EQ(ItCliItemGetQuantity(0x4013), 15u);
    ASSERT_NE(bag3[2], 0u);
    EXPECT_EQ(ItCliItemGetQuantity(bag3[2]), 10u);
    EXPECT_EQ(ItCliItemGetData(bag3[2])->type, 11u);
    EXPECT_EQ(ItCliGetGoldCharacter(), 1000u);
    EXPECT_EQ(ItCliGetGoldStorage(), 20250u);
    EXPECT_EQ(ItCliItemExists(0x4014), 0u);
    EXPECT_EQ(ItCliItemGetBagIndex(0x4015), 2u);
    EXPECT_EQ(ItCliItemGetEquipSlot(0x4015), ITEM_EQUIP_NONE);
}

}  // namespace
