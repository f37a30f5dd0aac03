// The crafter, salvage, upgrades and dyes of the game server (0x2a0-0x2a4):
// the local world's services (tools/testserver TsCraft beside TsItems) send
// them in their own codec and answer the client's requests, which the
// loopback peer decodes with its own table; the item and character clients
// read the answers. Expected gold, quantities and modifiers are worked out
// by hand from the local world's formulas and stock (TsCraft.cpp).
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "LogCapture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsCraft.h"
#include "TsItems.h"
#include "TsSvcGame.h"
#include "TsWorld.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/ItCliCraftMsg.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"

namespace craftpeer {

using gamepeer::Bytes;

constexpr uint32_t kOwn = 10, kCrafter = 36, kAnswer = 0x8a;
// The local world's stock (TsItemsStarting and TsCraftStock).
constexpr uint32_t kIron = 0x4013, kWood = 0x4015, kCloth = 0x4016, kCloth2 = 0x4c11;
constexpr uint32_t kKit = 0x4c21, kEdge = 0x4c22, kRed = 0x4c23, kBlue = 0x4c24;
constexpr uint32_t kSteelAxe = 0x4011, kTowerShield = 0x4012, kVestWorn = 0x4003;
constexpr uint32_t kVest = 0x4c01, kShield = 0x4c02;  // the crafter's offers

struct Event {
    uint32_t code;
    std::vector<uint32_t> words;
};
std::vector<Event>& Events() {
    static std::vector<Event> e;
    return e;
}

void Record(uint32_t code, uintptr_t w0, uintptr_t) {
    Event e{code, {}};
    if (code == CH_EVENT_VENDOR_OPEN && w0) {
        const auto* r = reinterpret_cast<const VnOpenRecord*>(w0);
        e.words = {
            r->kind, r->agentId, r->word, r->open, uint32_t(r->words[0]), uint32_t(r->words[3])};
        const auto* ids = reinterpret_cast<const uint32_t*>(r->words[1]);
        for (uint32_t i = 0; ids && i < r->words[0]; ++i) e.words.push_back(ids[i]);
    } else if ((code == CH_EVENT_VENDOR_FAILED || code == CH_EVENT_VENDOR_DONE) && w0) {
        const auto* r = reinterpret_cast<const uintptr_t*>(w0);
        e.words = {uint32_t(r[0])};
        if (code == CH_EVENT_VENDOR_FAILED) e.words.push_back(uint32_t(r[1]));
    } else if (code == ITEM_EVENT_SALVAGE_OFFER && w0) {
        const auto* r = reinterpret_cast<const uint32_t*>(w0);
        e.words = {r[0], r[1], r[2], r[3], r[4]};
    } else if (code == ITEM_EVENT_UPGRADE_STEP && w0) {
        const auto* r = reinterpret_cast<const uint32_t*>(w0);
        e.words = {r[0], r[1]};
    } else if (code == ITEM_EVENT_UPGRADE_OPEN && w0) {
        e.words = {reinterpret_cast<const uint32_t*>(w0)[0]};
    } else {
        return;
    }
    Events().push_back(e);
}

// Texts read back as plain strings from hand-written copies of the local
// world's templates (tools/localworld/texts/english.txt).
std::u16string g_literal;
std::deque<std::u16string> g_texts;
ConstEncodedText pEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    static const std::map<uint32_t, std::u16string> templates = {
        {8, u"%str1%"},
        {60305, u"%str1%\n%str2%"},
        {60412, u"Blue"},
        {60415, u"Red"},
        {60430, u"Dyed %str1%"},
        {60431, u"%str1% and %str2%"},
        {60301, u"Armor: %num1%"},
        {60442, u"<c=@ItemUncommon>%str1%</c>"},
        {60443, u"<c=@ItemRare>%str1%</c>"}};
    if (textId == 8) g_literal = count == 1 && params[0].string ? params[0].string : u"?";
    const auto t = templates.find(textId);
    std::u16string out = t != templates.end() ? t->second : u"(text)";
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
    g_texts.push_back(out);
    return g_texts.back().c_str();
}

const uint8_t kSeed[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3};

class CraftPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        Events().clear();
        log = LogQueueOpen(0);
        AgWorldShutdown();
        CharCliInit();
        GameSetBroadcast(Record);
        CharMsgRegister();
        ItCliRegister();
        const ConstTextServices services{pEncode, nullptr};
        ConstTextSetServices(&services);
        AgAgentInfo info = {};
        info.id = kOwn;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1, 0};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliSetControlled(kOwn, 1);
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
        world = std::make_unique<CTsWorld>(
            [this](const TsPack& m) {
                server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
            },
            nullptr);
        TsItemsInventory inv = TsItemsStarting(kOwn);
        std::vector<TsCraftRow> rows = TsCraftStock(&inv);
        items = std::make_unique<CTsItems>(std::move(inv));
        craft = std::make_unique<CTsCraft>(items.get(), TsCraftCrafterOffers(kCrafter, kAnswer),
                                           std::move(rows));
        items->OnEnter(*world);
        craft->OnEnter(*world);
        ASSERT_EQ(Deliver(), 1u);
        Events().clear();
    }
    void ShutdownClients() override {
        GameSetBroadcast(nullptr);
        ConstTextSetServices(nullptr);
        ConstTableReset();
        CharCliShutdown();
        ItCliShutdown();
        ItemNameShutdown();
        ItemTextShutdown();
        AgWorldShutdown();
        LogQueueClose(log);
    }
    uint32_t Deliver() {
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }
    // The requests sent so far go to the crafting service, then the items'.
    void Exchange() {
        ASSERT_NO_FATAL_FAILURE(ToPeer());
        for (; seen < server.received.size(); ++seen) {
            const Bytes& m = server.received[seen];
            const uint32_t code = TsWord(m, 0);
            EXPECT_TRUE(craft->OnRequest(*world, code, m) || items->OnRequest(*world, code, m))
                << code;
        }
        ASSERT_EQ(Deliver(), 1u);
    }
    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> out;
        for (const Event& e : Events()) out.push_back(e.code);
        return out;
    }
    uint32_t Slot(uint32_t bag, uint32_t slot) {
        Array<uint32_t> ids;
        ItCliBagGetItems(bag, &ids);
        return slot < ids.Count() ? ids[slot] : 0;
    }
    std::u16string Name(uint32_t item) {
        g_literal.clear();
        return ItCliItemGetName(item, 0, 0) ? g_literal : u"(none)";
    }
    int32_t Modifier(uint32_t item, uint32_t id) {
        int32_t v = 0;
        return ItCliItemGetModifierById(item, id, &v) ? v : -1;
    }

    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    std::unique_ptr<CTsWorld> world;
    std::unique_ptr<CTsItems> items;
    std::unique_ptr<CTsCraft> craft;
    size_t seen = 0;
    LogQueueRec* log = nullptr;
};

TEST_F(CraftPeerTest, TheCrafterOpensWithItsOffersAndEveryRowArrives) {
    // At entry: the rows of the pieces that salvage (the axes 4, shields 2,
    // leather 3); the materials carry their material words.
    const struct {
        uint32_t item, row;
    } rows[] = {{kSteelAxe, 4}, {0x4001, 4},  {kTowerShield, 2}, {kVestWorn, 3},
                {0x4007, 3},    {kKit, 1513}, {kIron, 1513}};
    for (const auto& r : rows) {
        EXPECT_EQ(ItCliItemGetConstIndex(r.item), r.row) << r.item;
        EXPECT_EQ(ItCliItemGetCraftUnits(r.item), r.row == 1513 ? 0u : 1u) << r.item;
    }
    EXPECT_EQ(ItCliItemGetMaterial(kIron), 0u);
    EXPECT_EQ(ItCliItemGetMaterial(kWood), 1u);
    EXPECT_EQ(ItCliItemGetMaterial(kCloth), 2u);
    EXPECT_EQ(ItCliItemGetMaterial(kCloth2), 2u);
    EXPECT_EQ(ItCliItemGetQuantity(kCloth2), 6u);
    EXPECT_EQ(ItCliItemGetBagIndex(kKit), 3u);

    craft->OpenCrafter(*world);
    ASSERT_EQ(Deliver(), 1u);
    // One page of kind 3 carrying the two offers, known in no bag with their rows.
    ASSERT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_OPEN});
    EXPECT_EQ(Events()[0].words, (std::vector<uint32_t>{3, kCrafter, 0, 1, 2, 0, kVest, kShield}));
    EXPECT_EQ(ItCliItemGetConstIndex(kVest), 1u);
    EXPECT_EQ(ItCliItemGetConstIndex(kShield), 2u);
    EXPECT_EQ(ItCliItemGetBagIndex(kVest), ITEM_BAG_NONE);
    EXPECT_EQ(Name(kVest), u"Reinforced Vest");
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

TEST_F(CraftPeerTest, CraftingTakesTheGoldAndTheSmallestStacksFirst) {
    const uint32_t one = 1, two = 2;
    const uint32_t given[] = {kCloth, kCloth2, kIron};
    // Before the window opens nothing is made.
    EXPECT_EQ(CharCliTransact(3, 100, 3, given, nullptr, 0, 1, &kVest, &one), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_FAILED});
    EXPECT_EQ(Events()[0].words, (std::vector<uint32_t>{3, 1}));

    craft->OpenCrafter(*world);
    ASSERT_EQ(Deliver(), 1u);
    Events().clear();
    // The vest: 100 gold, 4 cloth and 2 iron. Cloth from the stack of 1,
    // then 3 of the stack of 6; iron 25 - 2 = 23; gold 1250 - 100 = 1150.
    // The vest lands in the first free slot, bag 0 slot 3, with its row.
    EXPECT_EQ(CharCliTransact(3, 100, 3, given, nullptr, 0, 1, &kVest, &one), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_DONE});
    EXPECT_EQ(Events()[0].words, std::vector<uint32_t>{3});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1150u);
    EXPECT_EQ(ItCliItemExists(kCloth), 0u);
    EXPECT_EQ(ItCliItemGetQuantity(kCloth2), 3u);
    EXPECT_EQ(ItCliItemGetQuantity(kIron), 23u);
    const uint32_t made = Slot(0, 3);
    ASSERT_NE(made, 0u);
    EXPECT_NE(made, kVest);
    EXPECT_EQ(ItCliItemGetData(made)->fileId, ItCliItemGetData(kVest)->fileId);
    EXPECT_EQ(ItCliItemGetConstIndex(made), 1u);
    EXPECT_EQ(Name(made), u"Reinforced Vest");

    // Refused, nothing changes: two vests need 8 cloth and 3 are left; a
    // price that is not 100 a vest; wood handed over for the vest; 11 of an
    // item that is not a stack.
    const uint32_t eleven = 11, woodOnly[] = {kWood}, left[] = {kCloth2, kIron};
    EXPECT_EQ(CharCliTransact(3, 200, 2, left, nullptr, 0, 1, &kVest, &two), 1u);
    EXPECT_EQ(CharCliTransact(3, 99, 2, left, nullptr, 0, 1, &kVest, &one), 1u);
    EXPECT_EQ(CharCliTransact(3, 100, 1, woodOnly, nullptr, 0, 1, &kVest, &one), 1u);
    EXPECT_EQ(CharCliTransact(3, 550, 1, woodOnly, nullptr, 0, 1, &kShield, &eleven), 1u);
    Events().clear();
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>(4, CH_EVENT_VENDOR_FAILED));
    EXPECT_EQ(ItCliGetGoldCharacter(), 1150u);
    EXPECT_EQ(ItCliItemGetQuantity(kCloth2), 3u);
    EXPECT_EQ(ItCliItemGetQuantity(kIron), 23u);
    EXPECT_EQ(ItCliItemGetQuantity(kWood), 40u);

    // Two shields at 50 and 10 wood each: 1150 - 100 = 1050, 40 - 20 = 20,
    // one item a piece in bag 0 slots 4 and 5.
    Events().clear();
    EXPECT_EQ(CharCliTransact(3, 100, 1, woodOnly, nullptr, 0, 1, &kShield, &two), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_DONE});
    EXPECT_EQ(ItCliGetGoldCharacter(), 1050u);
    EXPECT_EQ(ItCliItemGetQuantity(kWood), 20u);
    for (uint32_t s : {4u, 5u}) {
        ASSERT_NE(Slot(0, s), 0u) << s;
        EXPECT_EQ(ItCliItemGetData(Slot(0, s))->fileId, ItCliItemGetData(kShield)->fileId) << s;
        EXPECT_EQ(ItCliItemGetQuantity(Slot(0, s)), 1u) << s;
    }
}

TEST_F(CraftPeerTest, AnUpgradeJoinsTheAxeAndASalvageTakesItOffAgain) {
    // Asked once: the step names the edge; asked again: the window opens.
    ItCliItemApplyQuery(kOwn, kSteelAxe);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    ASSERT_EQ(Codes(), std::vector<uint32_t>{ITEM_EVENT_UPGRADE_STEP});
    EXPECT_EQ(Events()[0].words, (std::vector<uint32_t>{kSteelAxe, kEdge}));
    ItCliItemApplyQuery(kOwn, kSteelAxe);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    ASSERT_EQ(Codes().back(), ITEM_EVENT_UPGRADE_OPEN);
    EXPECT_EQ(Events().back().words, std::vector<uint32_t>{kSteelAxe});
    // Declined: an accept after it changes nothing.
    ItCliSendMsg135();
    ItCliSendMsg136();
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(ItCliItemExists(kEdge), 1u);
    EXPECT_EQ(Modifier(kSteelAxe, 587), int32_t(8 | 14 << 16));
    // Nothing fits the tower shield.
    Events().clear();
    ItCliItemApplyQuery(kOwn, kTowerShield);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_TRUE(Events().empty());

    // Accepted: damage 8-14 + 2-2 = 10-16, the edge is used, the axe carries it.
    ItCliItemApplyQuery(kOwn, kSteelAxe);
    ItCliItemApplyQuery(kOwn, kSteelAxe);
    ItCliSendMsg136();
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(ItCliItemExists(kEdge), 0u);
    EXPECT_EQ(Modifier(kSteelAxe, 587), int32_t(10 | 16 << 16));
    EXPECT_EQ(ItCliItemGetData(kSteelAxe)->flags & 0x10000, 0x10000u);
    EXPECT_EQ(Name(kSteelAxe), u"Sundering Steel Axe");
    EXPECT_EQ(ItCliItemGetConstIndex(kSteelAxe), 4u);
    EXPECT_EQ(ItCliItemGetBagIndex(kSteelAxe), 0u);

    // The kit on the axe offers the edge back (its record first); taking
    // it off restores the axe, puts the edge in the first free slot (bag 0
    // slot 3) and uses one of the kit's 5 uses.
    Events().clear();
    ItCliSalvageStart(kKit, kOwn, kSteelAxe);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    ASSERT_EQ(Codes(), std::vector<uint32_t>{ITEM_EVENT_SALVAGE_OFFER});
    EXPECT_EQ(Events()[0].words, (std::vector<uint32_t>{0, kSteelAxe, kEdge, 0, 0}));
    ItCliSalvageChoose(0);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Modifier(kSteelAxe, 587), int32_t(8 | 14 << 16));
    EXPECT_EQ(ItCliItemGetData(kSteelAxe)->flags & 0x10000, 0u);
    EXPECT_EQ(Name(kSteelAxe), u"Steel Axe");
    EXPECT_EQ(Slot(0, 3), kEdge);
    EXPECT_EQ(ItCliItemGetQuantity(kKit), 4u);
}

TEST_F(CraftPeerTest, ASalvageForMaterialsGivesHalfTheFormula) {
    // The tower shield (row 2: 10 wood) gives 5 wood onto the stack of 40.
    ItCliSalvageStart(kKit, kOwn, kTowerShield);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    ASSERT_EQ(Codes(), std::vector<uint32_t>{ITEM_EVENT_SALVAGE_OFFER});
    EXPECT_EQ(Events()[0].words, (std::vector<uint32_t>{0, kTowerShield, 0, 0, 0}));
    ItCliSendMsg128();
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(ItCliItemExists(kTowerShield), 0u);
    EXPECT_EQ(ItCliItemGetQuantity(kWood), 45u);
    EXPECT_EQ(ItCliItemGetQuantity(kKit), 4u);
    // The steel axe (row 4: 6 iron, 2 wood) gives 3 iron and 1 wood.
    ItCliSalvageStart(kKit, kOwn, kSteelAxe);
    ItCliSendMsg128();
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(ItCliItemExists(kSteelAxe), 0u);
    EXPECT_EQ(ItCliItemGetQuantity(kIron), 28u);
    EXPECT_EQ(ItCliItemGetQuantity(kWood), 46u);
    EXPECT_EQ(ItCliItemGetQuantity(kKit), 3u);

    // No answer and no change: a cancelled salvage, a bag (the belt pouch),
    // an item without a row, a kit that is no kit, a salvage never started.
    Events().clear();
    ItCliSalvageStart(kKit, kOwn, 0x4014);
    ItCliSendMsg126();
    ItCliSendMsg128();
    ItCliSalvageStart(kKit, kOwn, 0x4101);
    ItCliSalvageStart(kIron, kOwn, kVestWorn);
    ItCliSendMsg128();
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(ItCliItemExists(0x4014), 1u);
    EXPECT_EQ(ItCliItemExists(0x4101), 1u);
    EXPECT_EQ(ItCliItemGetQuantity(kKit), 3u);

    // The worn gloves (row 3: 4 cloth) give 2 cloth onto the first cloth
    // stack (1 + 2) and leave their equip slot empty.
    ItCliSalvageStart(kKit, kOwn, 0x4007);
    ItCliSendMsg128();
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(ItCliItemExists(0x4007), 0u);
    EXPECT_EQ(ItCliInventoryGetEquipped(kOwn, 6, nullptr), 0u);
    EXPECT_EQ(ItCliItemGetQuantity(kCloth), 3u);
    EXPECT_EQ(ItCliItemGetQuantity(kKit), 2u);
}

TEST_F(CraftPeerTest, DyeingChangesTheDyeWordAndUsesTheDyes) {
    TableChunk names = ZeroTable("DYEN", 1, 14);
    names.words[2] = 60412;
    names.words[5] = 60415;
    const std::vector<uint8_t> table = MakeTableFile({names});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    // Red (5) then blue (2) on the worn vest: 5 shifted up, 2 below: 0x52,
    // two colours; the red stack of 2 keeps 1, the blue one is gone.
    const uint32_t dyes[] = {kRed, kBlue};
    ItCliDyeItem(kVestWorn, 2, dyes);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Modifier(kVestWorn, 590), 0x52);
    EXPECT_EQ(ItCliItemGetData(kVestWorn)->dyeCount, 2u);
    EXPECT_EQ(ItCliItemGetQuantity(kRed), 1u);
    EXPECT_EQ(ItCliItemExists(kBlue), 0u);
    EXPECT_EQ(ItCliItemGetConstIndex(kVestWorn), 3u);
    EXPECT_EQ(ItCliItemGetEquipSlot(kVestWorn), 2u);
    // The description names the colours from the lowest nibble up.
    ConstEncodedText name = nullptr, description = nullptr;
    ASSERT_EQ(ItCliItemGetTexts(kVestWorn, 255, 0, 0, &name, &description), 1u);
    ASSERT_NE(description, nullptr);
    // (The value's line follows; its money format is not copied here.)
    EXPECT_EQ(std::u16string(description).rfind(u"Armor: 15\nDyed Blue and Red\n", 0), 0u)
        << std::string(description, description + std::char_traits<char16_t>::length(description));

    // Refused: a dye on a dye, a dye used twice from a stack of one, an
    // unknown dye; nothing changes.
    const uint32_t twice[] = {kRed, kRed};
    ItCliDyeItem(kRed, 1, &kRed);
    ItCliDyeItem(kVestWorn, 2, twice);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Modifier(kVestWorn, 590), 0x52);
    EXPECT_EQ(ItCliItemGetQuantity(kRed), 1u);
    // One red on the steel axe: 5.
    ItCliDyeItem(kSteelAxe, 1, &kRed);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Modifier(kSteelAxe, 590), 5);
    EXPECT_EQ(ItCliItemExists(kRed), 0u);
}

TEST_F(CraftPeerTest, TheCollectorTakesTenIngotsForTheChosenReward) {
    const uint32_t shield = 0x4c33, ten = 10, nine = 9, ingots[] = {kIron}, wood[] = {kWood};
    // Before its page opens nothing is exchanged.
    EXPECT_EQ(CharCliTransact(2, 0, 1, ingots, &ten, 0, 1, &shield, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_FAILED});

    craft->collector = TsCraftCollectorOffers(37, 0x8c);
    craft->OpenCollector(*world);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    // Kind 2: two rewards, the wanted sample (ten iron ingots) with them.
    ASSERT_EQ(Codes().back(), CH_EVENT_VENDOR_OPEN);
    EXPECT_EQ(Events().back().words,
              (std::vector<uint32_t>{2, 37, 0, 1, 2, 0x4c31, 0x4c32, shield}));
    EXPECT_EQ(ItCliItemGetQuantity(0x4c31), 10u);
    uint32_t key = 0, wantedKey = 0;
    ASSERT_EQ(ItCliItemGetMatchKey(0x4c31, &wantedKey), 1u);
    ASSERT_EQ(ItCliItemGetMatchKey(kIron, &key), 1u);
    EXPECT_EQ(key, wantedKey);

    // Refused: nine ingots, wood, a reward not offered.
    Events().clear();
    const uint32_t unknown = 0x4c01;
    EXPECT_EQ(CharCliTransact(2, 0, 1, ingots, &nine, 0, 1, &shield, nullptr), 1u);
    EXPECT_EQ(CharCliTransact(2, 0, 1, wood, &ten, 0, 1, &shield, nullptr), 1u);
    EXPECT_EQ(CharCliTransact(2, 0, 1, ingots, &ten, 0, 1, &unknown, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>(3, CH_EVENT_VENDOR_FAILED));
    EXPECT_EQ(ItCliItemGetQuantity(kIron), 25u);

    // Ten of the 25 for the round shield: 15 left, the shield in bag 0 slot 3.
    Events().clear();
    EXPECT_EQ(CharCliTransact(2, 0, 1, ingots, &ten, 0, 1, &shield, nullptr), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange());
    EXPECT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_DONE});
    EXPECT_EQ(Events()[0].words, std::vector<uint32_t>{2});
    EXPECT_EQ(ItCliItemGetQuantity(kIron), 15u);
    ASSERT_NE(Slot(0, 3), 0u);
    EXPECT_NE(Slot(0, 3), shield);
    EXPECT_EQ(ItCliItemGetData(Slot(0, 3))->fileId, ItCliItemGetData(shield)->fileId);
}

TEST_F(CraftPeerTest, TooltipNamesTakeTheColourOfTheirRarity) {
    // The tooltip's flags (255) colour the name; a list's (77) and a name
    // without a rarity stay plain.
    const struct {
        uint32_t item, flags;
        const char16_t* name;
    } cases[] = {
        {kTowerShield, 255, u"<c=@ItemRare>Tower Shield</c>"},
        {kSteelAxe, 255, u"<c=@ItemUncommon>Steel Axe</c>"},
        {kSteelAxe, 77, u"Steel Axe"},
        {kIron, 255, u"Iron Ingot"},
    };
    for (const auto& c : cases) {
        ConstEncodedText name = nullptr;
        ASSERT_EQ(ItCliItemGetTexts(c.item, c.flags, 0, 0, &name, nullptr), 1u) << c.item;
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::u16string(name), c.name) << c.item << " " << c.flags;
    }
}

TEST_F(CraftPeerTest, FieldsOutOfRangeAreLoggedAndIgnored) {
    const struct {
        TsPack message;
        const char* logged;
    } cases[] = {
        {TsCraftItemMsg(0x7777, 1, 1), "ignored: unknown item (30583)"},
        {TsCraftItemMsg(kIron, 1514, 1), "ignored: constant row (1514)"},
        {TsCraftItemMsg(kIron, 1, 256), "ignored: craft units (256)"},
        {TsCraftListOpenMsg(1, kCrafter, 0, 1, 0, {kIron}, u""), "ignored: kind (1)"},
        {TsCraftListOpenMsg(3, 0, 0, 1, 0, {kIron}, u""), "ignored: agent (0)"},
        {TsCraftListOpenMsg(3, kCrafter, 0, 2, 0, {kIron}, u""), "ignored: open flag (2)"},
        {TsCraftListOpenMsg(3, kCrafter, 0, 1, 0, {0x7777}, u""), "ignored: unknown item (30583)"},
        {TsCraftListOpenMsg(3, kCrafter, 0, 1, kIron, {kIron}, u""), "ignored: wanted item"},
        {TsCraftListOpenMsg(2, kCrafter, 0, 1, 0x7777, {kIron}, u""), "ignored: wanted item"},
        {TsCraftSalvageOfferMsg(0x7777, 0, 0, 0), "ignored: unknown item (30583)"},
        {TsCraftSalvageOfferMsg(kSteelAxe, kSteelAxe, 0, 0), "ignored: component (16401)"},
        {TsCraftSalvageOfferMsg(kSteelAxe, 0, 0, 0x7777), "ignored: component (30583)"},
        {TsCraftUpgradeStepMsg(0x7777, kEdge), "ignored: unknown item (30583)"},
        {TsCraftUpgradeStepMsg(kSteelAxe, 0), "ignored: component (0)"},
        {TsCraftUpgradeOpenMsg(0x7777), "ignored: unknown item (30583)"},
    };
    for (const auto& c : cases) {
        Events().clear();
        server.SendPacked(c.message.Bytes().data(), uint32_t(c.message.Bytes().size()));
        EXPECT_EQ(Deliver(), 1u) << c.logged;  // the connection stays
        EXPECT_TRUE(Events().empty()) << c.logged;
        EXPECT_NE(LogCaptureTake(log).find(c.logged), std::string::npos) << c.logged;
    }
    EXPECT_EQ(ItCliItemGetConstIndex(kIron), 1513u);
    // The collector's page: its words and the wanted item come with the list.
    const std::u16string words = u"Bring me ten ingots.";
    const TsPack collector = TsCraftListOpenMsg(2, kCrafter, 0, 1, kIron, {kWood, kCloth}, words);
    server.SendPacked(collector.Bytes().data(), uint32_t(collector.Bytes().size()));
    ASSERT_EQ(Deliver(), 1u);
    ASSERT_EQ(Codes(), std::vector<uint32_t>{CH_EVENT_VENDOR_OPEN});
    EXPECT_EQ(Events()[0].words,
              (std::vector<uint32_t>{2, kCrafter, 0, 1, 2, kIron, kWood, kCloth}));
}

}  // namespace craftpeer
