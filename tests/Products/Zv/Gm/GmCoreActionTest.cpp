// The core actions offered for a target: the list with its default first and
// the call-out last, the default index and the go-to entry's text; the
// core-action drop-down in a status row, its entries, its highlight colours
// and the requests its choices send to the loopback game peer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "GamePeerFixture.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "client/game/CharCli.h"
#include "client/game/GdCli.h"
#include "client/game/CharMsg.h"

namespace {

GmCoreActionFacts pCharacter(uint32_t allegiance) {
    GmCoreActionFacts f{};
    f.valid = 1;
    f.type = GM_CORE_TYPE_CHARACTER;
    f.allegiance = allegiance;
    f.instanceType = 1;
    return f;
}

TEST(GmCoreActionRules, ListsByTarget) {
    GmCoreActionFacts deadHostile = pCharacter(3);
    deadHostile.dead = 1;
    GmCoreActionFacts armedHostile = pCharacter(3);
    armedHostile.armed = 1;
    const GmCoreActionFacts unarmedHostile = pCharacter(3);
    GmCoreActionFacts item{};
    item.valid = 1;
    item.type = GM_CORE_TYPE_ITEM;
    item.allegiance = 7;
    GmCoreActionFacts gadget = item;
    gadget.type = GM_CORE_TYPE_GADGET;
    GmCoreActionFacts townPlayer = pCharacter(1);
    townPlayer.instanceType = 0;
    townPlayer.talks = 1;
    townPlayer.playerNumber = 5;
    GmCoreActionFacts own = pCharacter(1);
    own.own = 1;
    GmCoreActionFacts observed = armedHostile;
    observed.observing = 1;
    GmCoreActionFacts gone{};
    const struct {
        const char* what;
        GmCoreActionFacts facts;
        std::vector<uint32_t> ids;
        uint32_t defaultIndex;
    } cases[] = {
        {"dead hostile", deadHostile, {25, 3}, 1},
        {"hostile, armed", armedHostile, {24, 25, 3}, 0},
        {"hostile, unarmed", unarmedHostile, {25, 3}, 1},
        {"item", item, {27, 25, 3}, 3},
        {"gadget", gadget, {29, 25, 3}, 5},
        {"talking player in town", townPlayer, {26, 25, 28, 3}, 2},
        {"own character", own, {3}, 1},
        {"observing", observed, {}, 0},
        {"no view", gone, {}, GM_CORE_INDEX_NONE},
    };
    for (const auto& c : cases) {
        uint32_t out[8] = {};
        const uint32_t n = GmCoreActionListFor(c.facts, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.ids) << c.what;
        if (c.facts.valid) {
            EXPECT_EQ(GmCoreActionDefaultFor(c.facts), c.defaultIndex) << c.what;
        }
    }
    // A hostile other player offers no trade; a friendly one does.
    GmCoreActionFacts hostilePlayer = armedHostile;
    hostilePlayer.playerNumber = 4;
    uint32_t out[8] = {};
    EXPECT_EQ(GmCoreActionListFor(hostilePlayer, out), 3u);
    GmCoreActionFacts ally = pCharacter(6);
    ally.playerNumber = 4;
    ASSERT_EQ(GmCoreActionListFor(ally, out), 4u);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{26, 25, 28, 3}));
}

TEST(GmCoreActionRules, TheGoToTextTellsLivingCharactersApart) {
    GmCoreActionFacts alive = pCharacter(3);
    EXPECT_EQ(GmCoreActionText(GM_CORE_GO_TO, alive), 38890u);
    alive.dead = 1;
    EXPECT_EQ(GmCoreActionText(GM_CORE_GO_TO, alive), 38891u);
    GmCoreActionFacts item{};
    item.valid = 1;
    item.type = GM_CORE_TYPE_ITEM;
    EXPECT_EQ(GmCoreActionText(GM_CORE_GO_TO, item), 38891u);
    EXPECT_EQ(GmCoreActionText(GM_CORE_NONE_ENTRY, item), 38889u);
    EXPECT_EQ(GmCoreActionText(GM_CORE_ATTACK, item), 38887u);
    EXPECT_EQ(GmCoreActionText(GM_CORE_CALL_OUT, item), 38888u);
    EXPECT_EQ(GmCoreActionText(30, item), 0u);
}

// ---- The drop-down ------------------------------------------------------------

const uint8_t kCorePeerSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
constexpr uint32_t kGadgetAgent = 30, kOwnAgent = 50;

class CCorePeer : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open(CTsMsgServer& server) { Connect(server, kCorePeerSeed); }
    void Close() { TearDown(); }
    void Flush() { ToPeer(); }
    std::vector<uint32_t> Read(size_t message, size_t from, size_t count) {
        return Words(message, from, count);
    }
};

// One entry of an open menu: its value, whether it can be chosen, its text.
struct CoreEntry {
    uint32_t value;
    bool enabled;
    std::u16string text;
    bool operator==(const CoreEntry&) const = default;
};

std::u16string pTextOf(uint32_t id) { return std::u16string(TextEncodeId(id)); }

class GmCoreActionCtlTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        CharCliInit();
        CharMsgRegister();
        TimeSetContextTime(1000, 1);
        ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
        CharCliSetControlled(kOwnAgent, 7);
        CharCliSetInstanceType(1);  // an explorable area: gadgets can be used
        AgWorldShutdown();
        AvInit();
    }
    void TearDown() override {
        AvShutdown();
        AgWorldShutdown();
        link.Close();
        CharCliShutdown();
        GdCliShutdown();
        ControlTextTest::TearDown();
    }
    // A gadget as the server announces it: its agent, view and gadget record.
    static void AddGadget(uint32_t id) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_GADGET;
        info.direction = {1.0f, 0.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        AvCreateGadgetView(id, 1);
        GdCliAgentSet(id, 1, u"");
        ASSERT_NE(AvIsAgentValid(id), 0u);
    }
    static FrameId Button(FrameId ctl) {
        return FrGetChild(FrGetChild(ctl, GM_CORE_CTL_CHILD_MENU), 0);
    }
    static FrameId List(FrameId ctl) {
        return FrGetChild(FrGetChild(ctl, GM_CORE_CTL_CHILD_MENU), 1);
    }
    static void Open(FrameId ctl) { Mouse(Button(ctl), FR_MSG_MOUSE_DOWN, 5, 5, 0, 1); }
    static std::vector<CoreEntry> Entries(FrameId ctl) {
        std::vector<CoreEntry> out;
        const FrameId list = List(ctl);
        for (FrameId e = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); e;
             e = FrGetRelative(list, FR_REL_NEXT_CREATED, e)) {
            Array<char16_t> text;
            CtlTextGet(FrGetChild(e, 1), &text);
            out.push_back({FrGetUserData(e), FrIsEnabled(e) != 0, std::u16string(text.Data())});
            text.Free();
        }
        return out;
    }
    static FrameId EntryOf(FrameId ctl, uint32_t value) {
        const FrameId list = List(ctl);
        for (FrameId e = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); e;
             e = FrGetRelative(list, FR_REL_NEXT_CREATED, e))
            if (FrGetUserData(e) == value) return e;
        return 0;
    }
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    CCorePeer link;
};

TEST_F(GmCoreActionCtlTest, AStatusRowsMenuListsItsAgentsActionsAndPerformsTheChoice) {
    ASSERT_NO_FATAL_FAILURE(AddGadget(kGadgetAgent));
    const FrameId row =
        Make(GmAgentStatus, GM_STATUS_CORE_ACTION | GM_STATUS_NO_DOT, 200, 24, kGadgetAgent);
    const FrameId ctl = FrGetChild(row, GM_STATUS_CHILD_CORE_ACTION);
    ASSERT_NE(ctl, 0u);
    Open(ctl);
    ASSERT_NE(List(ctl), 0u);
    // A gadget: use (29), go to (25, not a living character: 38891), call out (3).
    const std::vector<CoreEntry> gadget = {
        {29, true, pTextOf(38895)}, {25, true, pTextOf(38891)}, {3, true, pTextOf(38888)}};
    EXPECT_EQ(Entries(ctl), gadget);
    // Choosing "use" sends 88 {agent, no call-out}; the list closes.
    Mouse(EntryOf(ctl, 29), FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    EXPECT_EQ(List(ctl), 0u);
    FrMsgBroadcastSystem(FR_MSG_FRAME_START, 0, 0);
    // The call-out of a gadget is kind 10: 0x29 {10, agent}.
    Open(ctl);
    Mouse(EntryOf(ctl, 3), FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 2u);
    EXPECT_EQ(link.Read(0, 0, 3), (std::vector<uint32_t>{88, kGadgetAgent, 0}));
    EXPECT_EQ(link.Read(1, 0, 3), (std::vector<uint32_t>{0x29, 10, kGadgetAgent}));
    // The view goes while the menu is open: refilling lists only the
    // disabled entry.
    FrMsgBroadcastSystem(FR_MSG_FRAME_START, 0, 0);
    Open(ctl);
    AvRemoveGadgetView(kGadgetAgent);
    FrSendMsg(FrGetChild(ctl, GM_CORE_CTL_CHILD_MENU), UI_DROPMENU_REFILL, 0, 0);
    EXPECT_EQ(Entries(ctl), (std::vector<CoreEntry>{{31, false, pTextOf(38889)}}));
}

TEST_F(GmCoreActionCtlTest, OtherTargetsAndTheOwnCharacter) {
    ASSERT_NO_FATAL_FAILURE(AddGadget(kGadgetAgent));
    const FrameId ctl = Make(GmCoreActionCtlProc, 0, 24, 24);
    const std::vector<CoreEntry> none = {{31, false, pTextOf(38889)}};
    // No target, a player name or an id: nothing to do.
    Open(ctl);
    EXPECT_EQ(Entries(ctl), none);
    FrSendMsg(ctl, GM_CORE_CTL_SET_AGENT, kGadgetAgent, 0);
    EXPECT_EQ(Entries(ctl).size(), 3u);  // the new target refilled the open list
    FrSendMsg(ctl, GM_CORE_CTL_SET_NAME, reinterpret_cast<FrWord>(u"Ann Other"), 0);
    EXPECT_EQ(Entries(ctl), none);  // the name replaced the agent
    // A name of 20 characters does not fit: logged, the target stays.
    FrSendMsg(ctl, GM_CORE_CTL_SET_AGENT, kGadgetAgent, 0);
    FrSendMsg(ctl, GM_CORE_CTL_SET_NAME, reinterpret_cast<FrWord>(u"ABCDEFGHIJKLMNOPQRST"), 0);
    EXPECT_EQ(Entries(ctl).size(), 3u);
    FrSendMsg(ctl, GM_CORE_CTL_SET_ID1, 5, 0);
    EXPECT_EQ(Entries(ctl), none);
    // The player's own character offers only the call-out.
    AgAgentInfo info{};
    info.id = kOwnAgent;
    info.kind = AG_KIND_GADGET;
    info.direction = {1.0f, 0.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    AvCreateGadgetView(kOwnAgent, 1);
    FrSendMsg(ctl, GM_CORE_CTL_SET_AGENT, kOwnAgent, 0);
    EXPECT_EQ(Entries(ctl), (std::vector<CoreEntry>{{3, true, pTextOf(38888)}}));
    // Its size is the menu button's: a square of at most 24.
    EXPECT_EQ(Measure(ctl, 100, 100).width, 24.0f);
    EXPECT_EQ(Measure(ctl, 100, 10).height, 10.0f);
}

TEST_F(GmCoreActionCtlTest, TheButtonIsDrawnInTheHighlightColours) {
    const FrameId ctl = Make(GmCoreActionCtlProc, 0, 24, 24);
    auto kinds = [&](uint32_t layer) {
        std::vector<std::string> out;
        for (const CtlItem& it : CtlLayerItems(Button(ctl), layer)) out.push_back(it.kind);
        return out;
    };
    Paint();
    // Off: state 2 {B,G,R,A} = {128,128,128,255} behind, state 5
    // {128,255,128,128} as content (the names read R,G,B,A).
    EXPECT_EQ(kinds(0), (std::vector<std::string>{"model:" + CtlSolid(128, 128, 128, 255)}));
    EXPECT_EQ(kinds(1), (std::vector<std::string>{"model:" + CtlSolid(128, 255, 128, 128)}));
    // Open: state 1 {64,64,64,255} and state 4 {255,128,128,128}.
    Open(ctl);
    Paint();
    EXPECT_EQ(kinds(0), (std::vector<std::string>{"model:" + CtlSolid(64, 64, 64, 255)}));
    EXPECT_EQ(kinds(1), (std::vector<std::string>{"model:" + CtlSolid(128, 128, 255, 128)}));
    // Under the mouse while off: state 3 {255,255,255,128} on layer 2.
    FrSendMsg(Button(ctl), UI_TOGGLE_SET_ON, 0, 0);
    FrDestroy(List(ctl));
    FrSendMsg(Button(ctl), UI_TOGGLE_SET_HIGHLIGHT, 1, 0);
    Paint();
    EXPECT_EQ(kinds(2), (std::vector<std::string>{"model:" + CtlSolid(255, 255, 255, 128)}));
    uint8_t c[4];
    EXPECT_FALSE(GmCoreActionStateColour(0, c));
    EXPECT_FALSE(GmCoreActionStateColour(6, c));
}

}  // namespace
