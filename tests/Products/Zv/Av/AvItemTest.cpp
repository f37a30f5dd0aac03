// Gadget and item views through the creators the program fills: items that
// wait for a drop, reservations against the focus agent, pick-ups and the
// item sounds as the archive sees them requested by the mute sound device.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvGadget.h"
#include "Products/Zv/Av/AvItem.h"
#include "client/game/CharCliAgent.h"
#include "client/game/GdCli.h"
#include "Engine/frame/TextApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kItemKind = 3;  // the agent kind of items on the ground

// An archive that notes every stream asked for and has none of them.
class CRecordingArchive : public IFileArchive {
public:
    uint32_t AccessFlags() override { return FILE_FLAG_READ; }
    bool StreamOpen(FileId id, uint8_t, uint32_t, uint32_t*) override {
        std::lock_guard<std::mutex> g(lock);
        opened.insert(id);
        return false;
    }
    void StreamClose(FileId, uint8_t, uint32_t) override {}
    bool StreamIsReady(FileId, uint8_t, uint32_t) override { return true; }
    const void* StreamGetData(FileId, uint8_t, uint32_t, uint32_t* size) override {
        *size = 0;
        return nullptr;
    }
    void DataRelease(const void*) override {}
    bool StreamWrite(FileId, uint8_t, const void*, uint32_t, uint32_t*) override { return false; }
    bool Delete(FileId) override { return false; }
    bool StreamExists(FileId, uint8_t) override { return false; }
    bool GetIdRange(FileId, FileId*, FileId*) override { return false; }
    void SetAutoCommit(uint32_t) override {}
    void Release() override {}
    bool Opened(FileId id) {
        std::lock_guard<std::mutex> g(lock);
        return opened.count(id) != 0;
    }
    void Forget() {
        std::lock_guard<std::mutex> g(lock);
        opened.clear();
    }
    std::mutex lock;
    std::set<FileId> opened;
};

std::vector<uint32_t> g_pickedUp;

uint32_t pListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == AV_EVENT_ITEM_PICKED_UP) {
        EXPECT_EQ(l, 1u);
        g_pickedUp.push_back(*reinterpret_cast<const uint32_t*>(w));
        return 1;
    }
    return FrDefProc(msg, w, l);
}

uint32_t g_clockMs = 1000000;
uint32_t pClock() { return g_clockMs; }

// A character standing in for the focus and picking agents.
class CStandIn : public CAvAgent {
public:
    explicit CStandIn(uint32_t agent) : CAvAgent(agent, AV_TYPE_CHAR) {}
    uint32_t Collect(uint32_t, float, Array<HGrModel>*) override { return 0; }
};

class AvItemTest : public testing::Test {
protected:
    void SetUp() override {
        g_pickedUp.clear();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        TimeSetContextTime(TimeGetRealMs(), TimeSecondsToFileTime(1));
        m_archive = FileArchiveAttach(&m_files);
        FileArchiveSetDefault(m_archive);
        SndSetClockProc(pClock);
        SndDevices table{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
        SndSetDevices(&table);
        SndSetDevice(SND_DEVICE_MUTE);
        SndInit(1);
        ASSERT_FALSE(SndIsNullDevice());
        m_root = FrFrameSystemStart();
        FrameId f = FrCreate(0, 0, 1, pListener, 0, nullptr);
        FrSubscribe(f, AV_EVENT_ITEM_PICKED_UP);
        AgWorldShutdown();
        AvInit();
        m_calls = ZvTestViewCalls();
    }
    void TearDown() override {
        AvShutdown();
        AgWorldShutdown();
        FrFrameSystemStop();
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        SndShutdown();
        SndSetDevice(SND_DEVICE_AUTO);
        SndSetDevices(nullptr);
        SndSetClockProc(nullptr);
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        ItCliShutdown();
        GdCliShutdown();
        PropSetCurrent(nullptr);
        PropDestroy(m_prop);
    }
    static CharCliViewCalls ZvTestViewCalls() {
        CharCliViewCalls c{};
        c.createGadgetView = AvCreateGadgetView;
        c.removeGadgetView = AvRemoveGadgetView;
        c.createItemView = AvCreateItemView;
        c.removeItemView = AvRemoveItemView;
        return c;
    }
    void AddCharacter(uint32_t id) {
        ASSERT_NO_FATAL_FAILURE(AddAgent(id, AG_KIND_CHARACTER));
        AvManagerRegister(new CStandIn(id));
    }
    void AddAgent(uint32_t id, uint32_t kind, float x = 0.0f) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = kind;
        info.position = {x, 0.0f, 0, 0};
        info.direction = {1.0f, 0.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    }
    void AddItem(uint32_t agent, uint32_t itemId, uint8_t type, uint32_t itemFlags = 0) {
        ItCliItemInfo info{};
        info.id = itemId;
        info.data.fileId = 0x7000 + itemId;
        info.data.type = type;
        info.data.flags = itemFlags;
        info.quantity = 1;
        info.profession = ITEM_PROFESSION_NONE;
        info.material = ITEM_MATERIAL_NONE;
        info.constIndex = ITEM_CONST_NONE;
        ItCliItemSet(&info);
        ASSERT_NO_FATAL_FAILURE(AddAgent(agent, kItemKind));
        m_calls.createItemView(agent, itemId);
    }
    // Pumps the sound module until the file was asked for (or 2 s passed).
    bool Requested(FileId id) {
        for (uint32_t i = 0; i < 200; ++i) {
            g_clockMs += 10;
            SndUpdate();
            if (m_files.Opened(id)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    PropContext* m_prop = nullptr;
    CRecordingArchive m_files;
    HArchive m_archive = nullptr;
    FrameId m_root = 0;
    CharCliViewCalls m_calls{};
};

TEST(AvItemSoundTable, RowsAndDefaults) {
    // The item sound table; types without a row, and types beyond the
    // 46-row table, use 91607 and 91614.
    const struct {
        uint32_t type, drop, pickup;
    } cases[] = {{0, 91602, 91603},  {2, 91612, 91613},   {5, 91626, 91627},   {7, 91604, 91605},
                 {20, 91606, 91611}, {32, 91617, 91618},  {1, 91607, 91614},   {45, 91607, 91614},
                 {46, 91607, 91614}, {255, 91607, 91614}, {1000, 91607, 91614}};
    for (const auto& c : cases) {
        EXPECT_EQ(AvItemDropSoundFile(c.type), c.drop) << c.type;
        EXPECT_EQ(AvItemPickupSoundFile(c.type), c.pickup) << c.type;
    }
}

TEST_F(AvItemTest, DropAndPickUpSoundsAreRequested) {
    // Type 1 has no row: drop 91607 when shown, pick-up 91614 when the
    // focus agent picks it up, with the pick-up event carrying the item id.
    ASSERT_NO_FATAL_FAILURE(AddCharacter(5));
    AvSetFocusAgent(5);
    ASSERT_NO_FATAL_FAILURE(AddItem(40, 77, 1));
    CAvItem* v = AvGetItem(40);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->flags & AV_ITEM_SHOWN);
    EXPECT_TRUE(Requested(91607));
    EXPECT_FALSE(m_files.Opened(91614));
    AvItemAwaitPickup(v, 5);
    EXPECT_TRUE(v->flags & AV_ITEM_PICKUP_PENDING);
    float penalty = 1.0f;
    EXPECT_EQ(v->MatchesFilter(AV_TYPE_ITEM, &penalty), 0u);
    AvItemPickedUp(5);
    EXPECT_EQ(AvGetItem(40), nullptr);
    EXPECT_EQ(AvItemGetPendingCount(), 0u);
    EXPECT_TRUE(Requested(91614));
    EXPECT_EQ(g_pickedUp, (std::vector<uint32_t>{77}));
}

TEST_F(AvItemTest, PickUpByAnotherAgentIsSilent) {
    ASSERT_NO_FATAL_FAILURE(AddCharacter(5));
    ASSERT_NO_FATAL_FAILURE(AddCharacter(6));
    AvSetFocusAgent(5);
    ASSERT_NO_FATAL_FAILURE(AddItem(40, 77, 20));
    EXPECT_TRUE(Requested(91606));
    AvItemAwaitPickup(AvGetItem(40), 6);
    // Removing a view with a pending pick-up waits for the pick-up.
    AvItemRemove(AvGetItem(40));
    ASSERT_NE(AvGetItem(40), nullptr);
    AvItemPickedUp(5);  // another picker: nothing
    ASSERT_NE(AvGetItem(40), nullptr);
    AvItemPickedUp(6);
    EXPECT_EQ(AvGetItem(40), nullptr);
    for (uint32_t i = 0; i < 20; ++i) SndUpdate();
    EXPECT_FALSE(m_files.Opened(91611));
    EXPECT_TRUE(g_pickedUp.empty());
}

// The facade's pick-up: with the picker's view the item waits for its
// hand-over, and the item agent's leave (the remover) keeps it until then;
// without one it goes at once.
TEST_F(AvItemTest, ThePickUpWaitsForThePickersHandOverThroughTheLeave) {
    ASSERT_NO_FATAL_FAILURE(AddCharacter(5));
    ASSERT_NO_FATAL_FAILURE(AddItem(40, 77, 20));
    ASSERT_NO_FATAL_FAILURE(AddItem(41, 78, 20));
    AvItemPickUp(40, 5);
    ASSERT_NE(AvGetItem(40), nullptr);
    EXPECT_TRUE(AvGetItem(40)->flags & AV_ITEM_PICKUP_PENDING);
    m_calls.removeItemView(40);
    ASSERT_NE(AvGetItem(40), nullptr);
    AvItemPickedUp(5);
    EXPECT_EQ(AvGetItem(40), nullptr);
    AvItemPickUp(41, 99);  // no view picks it up
    EXPECT_EQ(AvGetItem(41), nullptr);
    EXPECT_EQ(AvItemGetPendingCount(), 0u);
}

TEST_F(AvItemTest, ReservationAgainstTheFocusAgent) {
    // Focus 5; agent 6 is valid; agent 99 is not in the world.
    ASSERT_NO_FATAL_FAILURE(AddCharacter(5));
    ASSERT_NO_FATAL_FAILURE(AddCharacter(6));
    AvSetFocusAgent(5);
    ASSERT_NO_FATAL_FAILURE(AddItem(40, 77, 1));
    ASSERT_NO_FATAL_FAILURE(AddItem(41, 78, 1, 0x8));  // item data says reserved
    CAvItem* v = AvGetItem(40);
    const struct {
        uint32_t owner;
        bool flagged;  // view flag 0x800
        bool matches;  // a filter with bit 24
    } cases[] = {{0, false, true}, {5, false, true}, {6, true, false}, {99, true, true}};
    const uint32_t mask = AV_TYPE_ITEM | (1u << 24);
    for (const auto& c : cases) {
        AvItemSetOwner(v, c.owner);
        float penalty = 1.0f;
        EXPECT_EQ((v->flags & AV_FLAG_RESERVED) != 0, c.flagged) << c.owner;
        EXPECT_EQ(v->MatchesFilter(mask, &penalty) != 0, c.matches) << c.owner;
        EXPECT_EQ(penalty, 0.0f);
        // Without bit 24 the reservation does not matter.
        EXPECT_EQ(v->MatchesFilter(AV_TYPE_ITEM, &penalty), 1u) << c.owner;
    }
    // The focus moving to the owner clears the flag.
    AvItemSetOwner(v, 6);
    AvSetFocusAgent(6);
    EXPECT_FALSE(v->flags & AV_FLAG_RESERVED);
    EXPECT_TRUE(AvGetItem(41)->flags & AV_FLAG_RESERVED);
}

TEST_F(AvItemTest, ExpectedDropWaitsForTheGadgetActivation) {
    GdCliGadgetRowRec row{};
    row.modelFileId = 0x7100;
    row.flags = 2;
    row.scalePercent = 100;
    GdCliGadgetSetRow(3, &row);
    ASSERT_NO_FATAL_FAILURE(AddAgent(20, AG_KIND_GADGET));
    m_calls.createGadgetView(20, 3);
    CAvGadget* g = AvGetGadget(20);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(AvGetGadgetId(20), 3u);

    AvItemExpectDrop(40);
    AvGadgetAddDrop(40, 20);
    AvGadgetAddDrop(41, 21);  // another gadget's drop stays
    ASSERT_NO_FATAL_FAILURE(AddItem(40, 77, 1));
    CAvItem* v = AvGetItem(40);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->flags & AV_ITEM_SHOWN);
    EXPECT_EQ(AvItemGetExpectedCount(), 0u);
    m_files.Forget();
    // The model has no active animation: the activation trigger fires at the
    // next update and shows the item (its drop model has no sequence).
    AvGadgetSetActive(g, 2);
    EXPECT_TRUE(g->flags & AV_GADGET_ACTIVE);
    EXPECT_FALSE(v->flags & AV_ITEM_SHOWN);
    AvFrame(0.01f);
    EXPECT_TRUE(v->flags & AV_ITEM_SHOWN);
    EXPECT_EQ(v->dropModel, nullptr);
    EXPECT_EQ(AvGadgetGetDropCount(), 1u);
    EXPECT_TRUE(Requested(91607));
    AvGadgetSetIdle(g, 4);
    EXPECT_FALSE(g->flags & AV_GADGET_ACTIVE);
}

TEST_F(AvItemTest, GadgetSelectionAndTeam) {
    const struct {
        uint32_t gadgetFlags;
        uint32_t unselectable;
        bool matches;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {4, 0, true}, {6, 1, false}};
    for (uint32_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        GdCliGadgetRowRec row{};
        row.modelFileId = 0x7100;
        row.flags = cases[i].gadgetFlags;
        row.scalePercent = 100;
        GdCliGadgetSetRow(10 + i, &row);
        const uint32_t agent = 60 + i;
        ASSERT_NO_FATAL_FAILURE(AddAgent(agent, AG_KIND_GADGET));
        m_calls.createGadgetView(agent, 10 + i);
        CAvGadget* g = AvGetGadget(agent);
        ASSERT_NE(g, nullptr);
        AvGadgetSetUnselectable(g, cases[i].unselectable);
        float penalty = 1.0f;
        EXPECT_EQ(g->MatchesFilter(AV_TYPE_GADGET, &penalty) != 0, cases[i].matches) << i;
        EXPECT_EQ(penalty, 0.0f);
        EXPECT_EQ(g->MatchesFilter(AV_TYPE_ITEM, &penalty), 0u);
    }
    // Outside a match instance, and for an agent without a team, the team
    // colour is refused, not fatal.
    EXPECT_EQ(AvGadgetSetTeam(AvGetGadget(60), 60), 0u);
    MsCliInstance instance{};
    instance.type = 1;
    MsCliSetInstance(&instance);
    EXPECT_EQ(AvGadgetSetTeam(AvGetGadget(60), 60), 0u);
    MsCliTeam team{};
    team.id = 4;
    team.colour = 3;
    MsCliTeamSet(&team);
    MsCliAgentSetTeam(60, 4);
    EXPECT_EQ(AvGadgetSetTeam(AvGetGadget(60), 60), 3u);
    MsCliShutdown();
    AvRemoveGadgetView(60);
    EXPECT_EQ(AvGetGadget(60), nullptr);
}

// The label over an item on the ground: its name (text 8 with the name, as
// the item client encodes names), white with the focus agent's or no
// reservation, grey with another's; the line under it names the character
// holding it; an item the item client no longer knows has no label.
TEST_F(AvItemTest, LabelsNameTheItemAndWhoHoldsIt) {
    // The program's text service: a text with its one string.
    const ConstTextServices text{[](uint32_t id, const ConstTextParam* p, uint32_t n) {
                                     return n == 1 && p[0].string
                                                ? TextEncodeFmt(id, TEXT_PARAM_STR1, p[0].string,
                                                                TEXT_PARAM_END)
                                                : TextEncodeId(id);
                                 },
                                 nullptr};
    ConstTextSetServices(&text);
    ASSERT_NO_FATAL_FAILURE(AddCharacter(5));
    ASSERT_NO_FATAL_FAILURE(AddCharacter(6));
    CharCliPlayerSet(2, 6, u"Ada");
    AvSetFocusAgent(5);
    ASSERT_NO_FATAL_FAILURE(AddItem(40, 77, 11));
    ItemNameSet(77, u"Wolf Pelt");
    CAvItem* v = AvGetItem(40);
    ASSERT_NE(v, nullptr);
    AvLabel name{}, second{};
    v->GetLabels(&name, &second);
    ASSERT_NE(name.text, nullptr);
    EXPECT_EQ(std::u16string(name.text), u"\x108\x107Wolf Pelt\x1");
    EXPECT_EQ(name.flag, 1u);
    EXPECT_EQ(name.colour, 0u);
    EXPECT_EQ(second.text, nullptr);
    AvItemSetOwner(v, 6);
    v->GetLabels(&name, &second);
    EXPECT_EQ(name.colour, 0xFF808080u);
    EXPECT_EQ(name.proximityColour, 0xFF808080u);
    ASSERT_NE(second.text, nullptr);
    EXPECT_NE(std::u16string(second.text).find(u"Ada"), std::u16string::npos);
    AvItemSetOwner(v, 5);  // the focus agent's own
    v->GetLabels(&name, &second);
    EXPECT_EQ(name.colour, 0u);
    ItCliItemRemove(77);
    v->GetLabels(&name, &second);
    EXPECT_EQ(name.text, nullptr);
    EXPECT_EQ(second.text, nullptr);
    ConstTextSetServices(nullptr);
    CharCliShutdown();
    ItemNameShutdown();
}

}  // namespace
