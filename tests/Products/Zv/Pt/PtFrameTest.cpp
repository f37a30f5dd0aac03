// The party window: its content pane by situation at creation, and the
// caption that counts the own party against the map's limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/ObParty.h"
#include "Products/Zv/Pt/PtFrame.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Creates the party window over a faked text source and checks it through its child ids, its
// caption and the tint message it receives. The fixture routes game events to the frames by
// broadcast, so calls on the party client reach a live window. Each test sets the instance before
// making the window, because the content pane is chosen at creation. Captions need the text
// service pumped and the frames painted before they can be read.
constexpr uint32_t kFrameParty = 64, kFrameTexts = 52069;

class PtFrameTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_oldContext = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, kFrameTexts);
        TextSetFileAccess(FakeFiles::Access());
        // Static storage keeps the name array alive after SetUp returns.
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
        // The size is one more than the highest text id used, so index 52068 below is the last
        // valid element.
        std::vector<std::u16string> strings(kFrameTexts, u"t");
        strings[52068] = u"Party %num1%/%num2%";
        FakeFiles::Files()[u"#0"] = FileOf(strings);
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        PyCliSetOwnParty(kFrameParty);
    }
    void TearDown() override {
        // The clients shut down before the base tears down the frames, and the test's context
        // stays current until then. The old context is put back before this one is destroyed, so
        // the current context is never a destroyed one.
        PyCliShutdown();
        GameSetBroadcast(nullptr);
        MsCliShutdown();
        ControlTest::TearDown();
        PropSetCurrent(m_oldContext);
        PropDestroy(m_context);
    }
    PropContext* m_oldContext = nullptr;
    PropContext* m_context = nullptr;
    static void Instance(uint32_t type) {
        MsCliInstance i{};
        i.type = type;
        i.mapId = 120;
        i.baseMapId = 120;
        MsCliSetInstance(&i);
    }
    static void Settle() {
        // Pumping comes before painting in each round, and the repeats let text requested by one
        // paint arrive in a later round.
        for (int i = 0; i < 3; ++i) {
            TextPump(40);
            Paint();
        }
    }
    FrameId Window() {
        const FrameId w = Make(PtFrameProc, 0x20, 300, 300);
        Paint();
        return w;
    }
};

TEST_F(PtFrameTest, TheContentPaneFollowsTheSituationAtCreation) {
    struct Case {
        uint32_t type, observing;
        bool rosterView, formation;
    };
    const Case cases[] = {{1, 0, true, false}, {0, 0, false, true}, {1, 1, false, false}};
    for (const Case& c : cases) {
        Instance(c.type);
        MsCliSetObserving(c.observing);
        const FrameId w = Window();
        EXPECT_EQ(FrGetChild(w, PT_FRAME_CHILD_ROSTER_VIEW) != 0, c.rosterView) << c.type;
        EXPECT_EQ(FrGetChild(w, PT_FRAME_CHILD_FORMATION) != 0, c.formation) << c.type;
        // The roster is reachable through either pane; the observing case has neither and yields
        // 0.
        EXPECT_EQ(PtFrameGetRoster(w) != 0, c.rosterView || c.formation) << c.type;
        // Observing a match, the window shows the observe pane.
        EXPECT_EQ(FrGetChild(w, PT_FRAME_CHILD_OBSERVE) != 0, c.observing && c.type == 1) << c.type;
        FrDestroy(w);
    }
    // The last case leaves the flag set.
    MsCliSetObserving(0);
}

TEST_F(PtFrameTest, TheCaptionCountsTheOwnPartyAndFollowsItsEventsOnly) {
    // Text 52068 with tag 1 the party size and tag 2 the map's limit (no map
    // row here: 0).
    Instance(0);
    // Joined before the window exists, so the first caption must come from the count at creation,
    // not from an event.
    PyCliPartyAddPlayer(kFrameParty, 3, 1);
    const FrameId w = Window();
    Settle();
    EXPECT_EQ(std::u16string(FrGetCaption(w)), u"Party 1/0");
    // Henchmen count as members: one player, this henchman and a second player make 3.
    const PartyClient::Henchman aide{90, u"Aide", {}};
    PyCliPartyAddHenchman(kFrameParty, &aide);
    PyCliPartyAddPlayer(kFrameParty, 4, 1);
    Settle();
    EXPECT_EQ(std::u16string(FrGetCaption(w)), u"Party 3/0");
    // Another party's change leaves the caption alone.
    PyCliPartyAddPlayer(kFrameParty + 1, 5, 1);
    Settle();
    EXPECT_EQ(std::u16string(FrGetCaption(w)), u"Party 3/0");
    EXPECT_NE(PtFrameGetRoster(w), 0u);
    FrDestroy(w);
}

uint32_t g_ptTintSeen = 0;
uint32_t pPtTintSpy(FrameMsg* msg, FrWord w, FrWord l) {
    // Only notes the colour; the message still goes on to the window's own handler.
    if (msg->msgId == UI_MSG_SET_TINT && w) g_ptTintSeen = *reinterpret_cast<const uint32_t*>(w);
    return FrDefProc(msg, w, l);
}

TEST_F(PtFrameTest, TheRandomTintIsATeamColourAtAlphaBE) {
    // Team colours 1-7 of the game rules (row 0 unused), each a colour of its own.
    TableChunk colours = ZeroTable("TCOL", 7, 8);
    // Team 3, for example, gets 0xff000030, so the low bits identify the row.
    for (uint32_t team = 1; team < 8; ++team) colours.words[team * 7] = 0xff000000u | team * 0x10;
    const std::vector<uint8_t> file = MakeTableFile({colours});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    Instance(0);
    const FrameId w = Window();
    FrPushHandler(w, pPtTintSpy, 0);
    for (int i = 0; i < 16; ++i) {
        // Cleared each round, so a broadcast that sets no tint fails instead of passing on the
        // previous value.
        g_ptTintSeen = 0;
        FrBroadcast(PT_EVENT_RANDOM_TINT, 0, 0);
        // Index 1-8, where 8 takes colour 7: 0xBE000010 to 0xBE000070.
        EXPECT_EQ(g_ptTintSeen >> 24, 0xbeu);
        // 0xBE000030 gives 0x30 / 0x10 = 3. The low-digit check catches values such as 0x35, which
        // the division would round down to a valid team.
        const uint32_t team = (g_ptTintSeen & 0xffffff) / 0x10;
        EXPECT_TRUE(team >= 1 && team <= 7 && (g_ptTintSeen & 0xf) == 0)
            << std::hex << g_ptTintSeen;
    }
    FrDestroy(w);
    // This fixture's TearDown does not reset the tables.
    ConstTableReset();
}

}  // namespace
