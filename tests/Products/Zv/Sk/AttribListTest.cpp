// The attribute list over the character client: its rows, the costs and
// refunds its buttons show, the level colours, the events it follows, and
// the request a bought level sends to the loopback game peer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "GamePeerFixture.h"
#include "LogCapture.h"
#include "Products/Zv/Sk/AttribList.h"
#include "Products/Zv/Sk/GmDeckAttrib.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "TsAuthPeer.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kAttribAgent = 50;

// What reaching each level costs: levels 1 to 12, then none.
constexpr uint32_t kLevelCost[13] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 0xFFFFFFFFu};

// A game connection the test owns beside the frame system's fixture.
class CAttribPeerLink : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open() {
        static const uint8_t kAttribSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3,
                                                5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
        CharMsgRegister();
        Connect(peer.server, kAttribSeed);
    }
    void Close() { TearDown(); }
    // The messages the peer decoded so far, each as its words.
    std::vector<std::vector<uint32_t>> Received() {
        ToPeer();
        std::vector<std::vector<uint32_t>> out;
        for (size_t m = 0; m < peer.server.received.size(); ++m)
            out.push_back(Words(m, 0, peer.server.received[m].size() / 4));
        return out;
    }
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
};

class AttribListTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        static PrHooks hooks{};
        hooks.broadcast = [](uint32_t code, uint32_t w0, uintptr_t w1) {
            FrBroadcast(code, w0, w1);
        };
        PrSetHooks(&hooks);
        PrUnload();
        PrLoad();
        m_log = LogQueueOpen(0);
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        Outpost(0);
    }
    void TearDown() override {
        LogQueueClose(m_log);
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        MsCliShutdown();
        PrUnload();
        PrSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    // An instance of the type (0 outpost, 1 explorable) on a map with these flags.
    static void Outpost(uint32_t type, uint32_t mapFlags = 0) {
        MsCliInstance in{};
        in.type = type;
        in.mapId = 10;
        in.mapFlags = mapFlags;
        MsCliSetInstance(&in);
    }
    FrameId List(uint32_t agent = kAttribAgent) {
        const FrameId list = Make(AttribListProc, 0, 300, 400);
        FrSendMsg(list, ATTRIB_LIST_SET_AGENT, agent, 0);
        return list;
    }
    static FrameId Row(FrameId list, uint32_t attribute) {
        return FrGetChild(AttribListGetItems(list), attribute);
    }
    static FrameId Btn(FrameId list, uint32_t attribute, uint32_t kind) {
        return FrGetChild(Row(list, attribute), kind);
    }
    // The last text given to a button (its label), seen by a handler over it.
    static std::map<FrameId, std::u16string>& Labels() {
        static std::map<FrameId, std::u16string> labels;
        return labels;
    }
    static uint32_t LabelSpy(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == CTLBTN_SETTEXT && w)
            Labels()[msg->frameId] = reinterpret_cast<EncodedText>(w);
        return FrDefProc(msg, w, l);
    }
    static uint32_t HeaderSpy(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == UI_GROUP_SET_NAME && w)
            Labels()[msg->frameId] = reinterpret_cast<EncodedText>(w);
        return FrDefProc(msg, w, l);
    }
    static void Watch(FrameId btn) { FrPushHandler(FrGetChild(btn, 0), LabelSpy, 0); }
    static std::u16string Label(FrameId btn) { return Labels()[FrGetChild(btn, 0)]; }
    static std::u16string Number(uint32_t n) {
        return TextEncodeFmt(4, TEXT_PARAM_NUM1, n, TEXT_PARAM_END);
    }
    static uint32_t LevelColour(FrameId list, uint32_t attribute) {
        uint32_t c = 0;
        FrSendMsg(FrGetChild(Btn(list, attribute, ATTRIB_ROW_LEVEL), 0), CTLTEXT_GETCOLOR, 0,
                  reinterpret_cast<FrWord>(&c));
        return c;
    }
    static void Press(FrameId btn) {
        FrameNotify n{FrGetChild(btn, 0), 0, FR_NOTIFY_ACTIVATED, 0, 0, 0};
        FrMsgSendTop(btn, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    }
    LogQueueRec* m_log = nullptr;
};

TEST_F(AttribListTest, ButtonsShowTheCostAndRefundOfEveryLevel) {
    CharCliAttributeSetPoints(kAttribAgent, 200, 0);
    CharCliAttributeSet(kAttribAgent, 7, 0, 0);
    const FrameId list = List();
    Labels().clear();
    Watch(Btn(list, 7, ATTRIB_ROW_INC));
    Watch(Btn(list, 7, ATTRIB_ROW_DEC));
    for (uint32_t level = 0; level <= 12; ++level) {
        SCOPED_TRACE(level);
        CharCliAttributeSet(kAttribAgent, 7, level, int32_t(level));
        const FrameId inc = Btn(list, 7, ATTRIB_ROW_INC), dec = Btn(list, 7, ATTRIB_ROW_DEC);
        // The top level has no increase button; level 0 has no decrease button.
        EXPECT_EQ(FrIsShown(inc) != 0, level < 12);
        if (level < 12) {
            EXPECT_EQ(Label(inc), Number(kLevelCost[level]));
        }
        EXPECT_EQ(FrIsShown(dec) != 0, level > 0);
        if (level > 0) {
            EXPECT_EQ(Label(dec), Number(kLevelCost[level - 1]));
        }
    }
}

TEST_F(AttribListTest, IncreaseNeedsThePointsAndAMapThatAllowsIt) {
    CharCliAttributeSetPoints(kAttribAgent, 3, 0);
    CharCliAttributeSet(kAttribAgent, 2, 3, 3);  // level 4 costs 4
    const FrameId list = List();
    const FrameId inc = Btn(list, 2, ATTRIB_ROW_INC);
    EXPECT_TRUE(FrIsShown(inc));
    EXPECT_FALSE(FrIsEnabled(FrGetChild(inc, 0)));
    // New free points reach the button without a change of its own attribute.
    CharCliAttributeSetPoints(kAttribAgent, 4, 0);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(inc, 0)));
    // A map with flag 0x40000 allows buying only in an outpost; selling needs
    // an outpost or a finished load outside one.
    Outpost(1, 0x40000);
    CharCliAttributeSetPoints(kAttribAgent, 4, 0);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(inc, 0)));
    CharCliAttributeSet(kAttribAgent, 2, 3, 3);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(Btn(list, 2, ATTRIB_ROW_DEC), 0)));
}

TEST_F(AttribListTest, LevelShowsTheEffectiveLevelColouredByTheBoughtOne) {
    struct Case {
        uint32_t bought;
        int32_t effective;
        uint32_t shown, colour;
    };
    // Colours as bytes B, G, R, A: red 70, 80, 230; white 240 x 3; blue 246, 179, 75.
    const Case cases[] = {
        {5, 7, 7, 0xFF4BB3F6u},   // bonus: blue
        {5, 3, 3, 0xFFE65046u},   // penalty: red
        {4, 4, 4, 0xFFF0F0F0u},   // white
        {2, -3, 0, 0xFFE65046u},  // shown as 0, below bought
    };
    CharCliAttributeSet(kAttribAgent, 0, 0, 0);
    const FrameId list = List();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bought * 100 + c.effective);
        CharCliAttributeSet(kAttribAgent, 0, c.bought, c.effective);
        Array<char16_t> out;
        CtlTextGet(FrGetChild(Btn(list, 0, ATTRIB_ROW_LEVEL), 0), &out);
        EXPECT_EQ(std::u16string(out.Data()), Number(c.shown));
        out.Free();
        EXPECT_EQ(LevelColour(list, 0), c.colour);
    }
}

TEST_F(AttribListTest, RowsFollowTheAgentAndIgnoreBadRecords) {
    CharCliAttributeSet(kAttribAgent, 4, 1, 1);
    CharCliAttributeSet(kAttribAgent, 9, 0, 0);
    const FrameId list = List();
    EXPECT_TRUE(Row(list, 4));
    EXPECT_TRUE(Row(list, 9));
    EXPECT_EQ(Row(list, 5), 0u);     // only the attributes the agent has
    EXPECT_EQ(Row(List(0), 4), 0u);  // no agent, no rows
    // A removed attribute loses its row; another agent's removal does nothing.
    const uint32_t other[2] = {kAttribAgent + 1, 4};
    FrBroadcast(ATTRIB_EVENT_REMOVED, reinterpret_cast<FrWord>(other), 0);
    EXPECT_TRUE(Row(list, 4));
    const uint32_t gone[2] = {kAttribAgent, 4};
    FrBroadcast(ATTRIB_EVENT_REMOVED, reinterpret_cast<FrWord>(gone), 0);
    EXPECT_EQ(Row(list, 4), 0u);
    // A changed attribute without a row gets one back.
    CharCliAttributeSet(kAttribAgent, 4, 2, 2);
    EXPECT_TRUE(Row(list, 4));
    // Out-of-range ids and a thirteenth level are logged and change nothing.
    LogCaptureTake(m_log);
    const uint32_t bad[2] = {kAttribAgent, 51};
    FrBroadcast(ATTRIB_EVENT_REMOVED, reinterpret_cast<FrWord>(bad), 0);
    CharCliAttributeSet(kAttribAgent, 4, 13, 13);
    CharCliAttributeSet(kAttribAgent, 60, 1, 1);
    const std::string log = LogCaptureTake(m_log);
    EXPECT_NE(log.find("AttribList: attribute 51 out of range"), std::string::npos);
    EXPECT_NE(log.find("attribute 4 level 13 out of range"), std::string::npos);
    EXPECT_NE(log.find("attribute 60 level 1 out of range"), std::string::npos);
    EXPECT_EQ(CharCliAttributeGet(kAttribAgent, 4)->bought, 2u);
    EXPECT_TRUE(FrIsShown(Btn(list, 4, ATTRIB_ROW_INC)));
}

TEST_F(AttribListTest, DeckSectionShowsThePointsAndOpensTheList) {
    PrSetFlag(GM_DECK_PREF_ATTRIB_OPEN, 0);
    CharCliAttributeSetPoints(kAttribAgent, 12, 3);
    CharCliAttributeSet(kAttribAgent, 1, 0, 0);
    const FrameId section = Make(GmDeckBuilderAttribs, 0, 300, 400);
    const FrameId header = FrGetChild(section, GM_DECK_ATTRIB_HEADER);
    const FrameId list = FrGetChild(section, GM_DECK_ATTRIB_LIST);
    Labels().clear();
    FrPushHandler(header, HeaderSpy, 0);
    FrSendMsg(section, GM_DECK_ATTRIB_SET_AGENT, kAttribAgent, 0);
    auto name = [&] { return Labels()[header]; };
    EXPECT_EQ(name(),
              TextEncodeFmt(57737, TEXT_PARAM_NUM1, 12, TEXT_PARAM_NUM2, 3, TEXT_PARAM_END));
    EXPECT_FALSE(FrIsShown(list));
    EXPECT_TRUE(Row(list, 1));  // the list holds the agent's rows while closed
    // The header opens the list through the preference.
    FrameNotify n{header, GM_DECK_ATTRIB_HEADER, FR_NOTIFY_ACTIVATED, 1, 0, 0};
    FrMsgSendTop(section, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    EXPECT_EQ(PrGetFlag(GM_DECK_PREF_ATTRIB_OPEN), 1u);
    EXPECT_TRUE(FrIsShown(list));
    // New points relabel the header; without an agent it shows text 3.
    CharCliAttributeSetPoints(kAttribAgent, 9, 4);
    EXPECT_EQ(name(), TextEncodeFmt(57737, TEXT_PARAM_NUM1, 9, TEXT_PARAM_NUM2, 4, TEXT_PARAM_END));
    PrSetFlag(GM_DECK_PREF_ATTRIB_OPEN, 0);
    FrSendMsg(section, GM_DECK_ATTRIB_SET_AGENT, 0, 0);
    EXPECT_EQ(name(), TextEncodeId(3));
}

TEST_F(AttribListTest, ButtonsBuyAndSellThroughTheGamePeer) {
    CAttribPeerLink link;
    ASSERT_NO_FATAL_FAILURE(link.Open());
    CharCliAttributeSetPoints(kAttribAgent, 10, 0);
    CharCliAttributeSet(kAttribAgent, 5, 2, 2);
    const FrameId list = List();
    Labels().clear();
    Watch(Btn(list, 5, ATTRIB_ROW_INC));
    Press(Btn(list, 5, ATTRIB_ROW_INC));  // level 3 costs 3
    EXPECT_EQ(CharCliAttributePointsFree(kAttribAgent), 7u);
    EXPECT_EQ(Label(Btn(list, 5, ATTRIB_ROW_INC)), Number(4));
    Press(Btn(list, 5, ATTRIB_ROW_DEC));  // level 3 back: 3 refunded
    EXPECT_EQ(CharCliAttributePointsFree(kAttribAgent), 10u);
    const auto got = link.Received();
    ASSERT_EQ(got.size(), 2u);
    // 16 buy and 14 sell, each {agent, request id, attribute}.
    EXPECT_EQ(got[0][0], 16u);
    EXPECT_EQ(got[0][1], kAttribAgent);
    EXPECT_EQ(got[0][3], 5u);
    EXPECT_EQ(got[1][0], 14u);
    EXPECT_EQ(got[1][1], kAttribAgent);
    EXPECT_EQ(got[1][3], 5u);
    EXPECT_NE(got[0][2], got[1][2]);
    link.Close();
}

}  // namespace
