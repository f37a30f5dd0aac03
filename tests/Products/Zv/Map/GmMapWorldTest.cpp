// The world map: its camera between the fitted world and one map unit a
// pixel, the zoom animation's thresholds, the tags' form by state, where the
// outpost info pane opens, and the travel requests from tags and the pane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "GmMapTestTable.h"
#include "Products/Zv/Map/GmMapInfo.h"
#include "Products/Zv/Map/GmMapLocation.h"
#include "Products/Zv/Map/GmMapWorld.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstTable.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

// A world of 4096 x 2048 map units in a frame of 800 x 400 pixels.
CWorldMapCamera pWorldTestCamera() {
    CWorldMapCamera c;
    const float b[4] = {0, 0, 4096, 2048};
    std::memcpy(c.bounds, b, sizeof b);
    c.SetSize({800, 400});
    return c;
}

// Blend 0 fits the height: 2048 / 400 = 5.12 map units a pixel, the whole
// world. Blend 1 shows 800 x 400 units around the centre. Blend 0.5: centre
// (2048, 1024) / 2 + (1000, 500) / 2 = (1524, 762), half width
// (5.12 * 800 * 0.5 + 800 * 0.5) / 2 = 1224, half height 612.
TEST(GmMapWorldCameraTest, TheBlendMovesBetweenTheFittedWorldAndOneUnitAPixel) {
    struct Case {
        float blend;
        float rect[4];
        float scale;
    };
    const Case cases[] = {
        {0, {0, 0, 4096, 2048}, 5.12f},
        {1, {600, 300, 1400, 700}, 1},
        {0.5f, {300, 150, 2748, 1374}, 3.06f},
    };
    for (const Case& c : cases) {
        CWorldMapCamera cam = pWorldTestCamera();
        cam.SetTarget({1000, 500}, true);
        cam.SetBlend(c.blend);
        const float* r = cam.GetVisibleRect();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.rect[i], 0.01f) << c.blend << " " << i;
        EXPECT_NEAR(cam.GetScale(), c.scale, 0.0001f);
    }
    // Frame pixels grow upward, map units downward: the lower-left pixel is
    // the rectangle's left and bottom (largest y).
    CWorldMapCamera cam = pWorldTestCamera();
    cam.SetTarget({1000, 500}, true);
    cam.SetBlend(1);
    const Vector2 a = cam.ScreenToWorld({0, 0}), b = cam.ScreenToWorld({800, 400});
    EXPECT_FLOAT_EQ(a.x, 600);
    EXPECT_FLOAT_EQ(a.y, 700);
    EXPECT_FLOAT_EQ(b.x, 1400);
    EXPECT_FLOAT_EQ(b.y, 300);
    const Vector2 back = cam.WorldToScreen(cam.ScreenToWorld({123, 45}));
    EXPECT_NEAR(back.x, 123, 0.001f);
    EXPECT_NEAR(back.y, 45, 0.001f);
}

// The target stays half a frame inside the bounds; an axis no longer than
// the frame takes the bounds' middle. Only a moved centre reports a change.
TEST(GmMapWorldCameraTest, TargetsAreClampedAndStepsReportMoves) {
    CWorldMapCamera cam = pWorldTestCamera();
    cam.SetTarget({100, 5000}, true);
    EXPECT_FLOAT_EQ(cam.follow.current.x, 400);
    EXPECT_FLOAT_EQ(cam.follow.current.y, 1848);
    cam.GetVisibleRect();
    EXPECT_FALSE(cam.Step(0.1f));
    cam.SetTarget({2000, 1000}, false);
    EXPECT_FLOAT_EQ(cam.follow.current.x, 400);
    EXPECT_TRUE(cam.Step(0.1f));
    EXPECT_GT(cam.follow.current.x, 400);
    EXPECT_LT(cam.follow.current.x, 2000);
    CWorldMapCamera narrow;
    const float b[4] = {0, 0, 600, 300};
    std::memcpy(narrow.bounds, b, sizeof b);
    narrow.SetSize({800, 400});
    narrow.SetTarget({10, 10}, true);
    EXPECT_FLOAT_EQ(narrow.follow.current.x, 300);
    EXPECT_FLOAT_EQ(narrow.follow.current.y, 150);
}

// Zooming in runs 0.4 s: the tags change form at 0.4 and fade in at 0.8 of
// the way, the blend follows 3t^2 - 2t^3. Zooming out changes form at 0.2
// (the threshold is the float 0.19999999) and fades at 0.6.
TEST(GmMapWorldZoomTest, PhasesChangeAtTheirThresholds) {
    GmMapWorldZoom z;
    z.StartIn();
    EXPECT_EQ(z.Step(0.1f), 0u);                                  // progress 0.25
    EXPECT_NEAR(z.blend, 0.15625f, 1e-5f);                        // 3/16 - 2/64
    EXPECT_EQ(z.Step(0.1f), uint32_t(GM_MAP_ZOOM_REFRESH_TAGS));  // 0.5
    EXPECT_EQ(z.phase, 1u);
    EXPECT_EQ(z.Step(0.14f), uint32_t(GM_MAP_ZOOM_REFRESH_TAGS | GM_MAP_ZOOM_FADE_IN_FAST));
    EXPECT_EQ(z.phase, 0u);
    EXPECT_EQ(z.Step(0.1f), uint32_t(GM_MAP_ZOOM_DONE));
    EXPECT_EQ(z.state, uint32_t(GM_MAP_WORLD_ZOOMED_IN));
    EXPECT_EQ(z.blend, 1.0f);

    z.StartIn();
    z.progress = 0.39999998f;  // below 0.4: no change of form yet
    EXPECT_EQ(z.Step(0), 0u);
    z.StartOut();
    z.progress = 0.19999999f;  // the zoom-out's threshold itself
    EXPECT_EQ(z.Step(0), uint32_t(GM_MAP_ZOOM_REFRESH_TAGS));
    EXPECT_NEAR(z.blend, 0.896f, 1e-5f);  // smoothstep(0.8)
    EXPECT_EQ(z.Step(0.2f), uint32_t(GM_MAP_ZOOM_REFRESH_TAGS | GM_MAP_ZOOM_FADE_IN_SLOW));
    EXPECT_EQ(z.Step(0.2f), uint32_t(GM_MAP_ZOOM_REFRESH_TAGS | GM_MAP_ZOOM_DONE));
    EXPECT_EQ(z.state, uint32_t(GM_MAP_WORLD_ZOOMED_OUT));
    EXPECT_EQ(z.blend, 0.0f);
}

TEST(GmMapWorldZoomTest, TagFormsByStateAndPhase) {
    struct Case {
        uint32_t state, phase, compact, enabled;
    };
    const Case cases[] = {{0, 0, 0, 0}, {2, 3, 0, 1}, {3, 0, 1, 1}, {4, 2, 1, 0}, {4, 1, 0, 0},
                          {4, 0, 0, 0}, {5, 0, 0, 0}, {5, 1, 1, 0}, {5, 2, 1, 0}, {6, 3, 0, 1}};
    for (const Case& c : cases) {
        uint32_t compact = 9, enabled = 9;
        GmMapWorldTagForm(c.state, c.phase, &compact, &enabled);
        EXPECT_EQ(compact, c.compact) << c.state << "/" << c.phase;
        EXPECT_EQ(enabled, c.enabled) << c.state << "/" << c.phase;
    }
}

// The pane opens 28 pixels away: to the left of a tag in the right half,
// above a tag in the lower half (frame y grows upward).
TEST(GmMapWorldZoomTest, ThePaneOpensAwayFromTheNearerEdges) {
    struct Case {
        Vector2 p, want;
    };
    const Case cases[] = {
        {{600, 100}, {372, 128}},  // right, low: left of it, above it
        {{100, 500}, {128, 372}},  // left, high: right of it, below it
        {{400, 300}, {172, 172}},  // the middle counts as right and high
        {{399, 299}, {427, 327}},
    };
    for (const Case& c : cases) {
        const Vector2 at = GmMapWorldPanePlace(c.p, {200, 100}, {800, 600});
        EXPECT_FLOAT_EQ(at.x, c.want.x) << c.p.x;
        EXPECT_FLOAT_EQ(at.y, c.want.y) << c.p.y;
    }
}

// The pointer joins the anchor to the body {x0 + 5, y0 + 4, x1 - 4, y1 + 3}:
// no triangle inside it, one beside, above or below, two beyond a corner.
TEST(GmMapWorldZoomTest, ThePanePointerHasATriangleForEachSideTheAnchorIsBeyond) {
    const FrameRect r{0, 0, 100, 50};  // body 5..96 x 4..53
    struct Case {
        FrPoint a;
        uint32_t count;
        uint32_t first[3];
    };
    const Case cases[] = {
        {{50, 30}, 0, {}},        {{-20, 30}, 1, {0, 1, 3}},  {{50, -10}, 1, {0, 2, 1}},
        {{50, 60}, 1, {0, 2, 1}}, {{120, -10}, 2, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        FrPoint v[4];
        uint32_t tri[2][3];
        EXPECT_EQ(GmMapInfoPointer(c.a, r, v, tri), c.count) << c.a.x << "," << c.a.y;
        if (c.count) {
            EXPECT_EQ(std::vector<uint32_t>(tri[0], tri[0] + 3),
                      std::vector<uint32_t>(c.first, c.first + 3));
        }
    }
    // An anchor below-right: near corner (96, 4), far x 5, far y 53.
    FrPoint v[4];
    uint32_t tri[2][3];
    GmMapInfoPointer({120, -10}, r, v, tri);
    EXPECT_EQ(v[1].x, 96);
    EXPECT_EQ(v[1].y, 4);
    EXPECT_EQ(v[2].x, 5);
    EXPECT_EQ(v[3].y, 53);
}

// ---- The frame ----

struct WorldTravelSeen {
    std::vector<uint32_t> ids;
    std::vector<std::vector<uint8_t>> payloads;
};
WorldTravelSeen& pWorldSeen() {
    static WorldTravelSeen s;
    return s;
}

uint32_t pWorldListener(FrameMsg* msg, FrWord w, FrWord l) {
    const uint32_t id = msg->msgId;
    if (id == GM_MAP_EVENT_TRAVEL || id == GM_MAP_EVENT_TRAVEL_GUILD ||
        id == GM_MAP_EVENT_LEAVE_HALL) {
        pWorldSeen().ids.push_back(id);
        const auto* p = reinterpret_cast<const uint8_t*>(w);
        const size_t n = id == GM_MAP_EVENT_TRAVEL ? 16 : id == GM_MAP_EVENT_TRAVEL_GUILD ? 16 : 0;
        pWorldSeen().payloads.emplace_back(p, p + (p ? n : 0));
        return 0;
    }
    return FrDefProc(msg, w, l);
}

constexpr uint32_t kWorldOutpost = 12, kWorldHall = 13, kWorldPorts = 14, kWorldStandsFor = 15;

class GmMapWorldFrameTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_text = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_text);
        PrHooks h{};
        h.timerSet = [](uint32_t, float) {};
        h.timerKill = [](uint32_t) {};
        h.timeNowMs = [] { return 0u; };
        PrSetHooks(&h);
        PrUnload();
        PrLoad();
        gm_map_test::MapTable t;
        uint32_t* cur = t.Map(5);
        cur[18] = 384, cur[19] = 128, cur[20] = 640, cur[21] = 384;
        auto place = [&](uint32_t id, uint32_t type, uint32_t flags, uint32_t x, uint32_t y) {
            uint32_t* r = t.Map(id);
            r[3] = type, r[4] = flags, r[16] = x, r[17] = y;
            return r;
        };
        place(kWorldOutpost, 5, 0, 500, 300);
        place(kWorldHall, 4, 0, 600, 300);
        place(kWorldPorts, 5, 0x10000, 700, 300);
        place(kWorldStandsFor, 5, 0x8000000, 450, 250)[15] = kWorldOutpost;
        const uint32_t content[4] = {0, 0, 1024, 512};
        t.World0(1, 1, content, {0x3700});
        // Ports of world 1 for chapters 0 and 2; chapter 1's port 32 lies on world 0.
        t.Map(30)[1] = t.Map(31)[1] = 1;
        t.chapters.assign(6 * 5, 0);
        for (uint32_t c = 0; c < 6; ++c) t.chapters[c * 5] = 877;
        t.chapters[0] = 31, t.chapters[5] = 32, t.chapters[10] = 30;
        std::vector<uint8_t> b = t.Bytes();
        std::vector<uint32_t> wmap(6 * 2, 0);
        wmap[0] = 5;  // world 0: five maps from row 0
        gm_map_test::MapTable::Chunk(&b, "WMAP", 2, wmap);
        gm_map_test::MapTable::Chunk(&b, "WMID", 1,
                                     {5, kWorldOutpost, kWorldHall, kWorldPorts, kWorldStandsFor});
        ASSERT_EQ(ConstTableLoad(b.data(), uint32_t(b.size())), 1u);
        const uint32_t unlocked = (1u << kWorldOutpost) | (1u << kWorldHall) | (1u << kWorldPorts);
        CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, &unlocked);
        MsCliInstance inst{};
        inst.type = 1;
        inst.mapId = 5;
        inst.districtRegion = 3;
        MsCliSetInstance(&inst);
        GcLoginAnswer a{};
        a.territory = 2;
        GcAccountApplyLogin(&a);
        GcSetTerritory(2);
        // The own guild (index 3, status 40) whose hall is map 13.
        GuCliGuild g{};
        g.words[11] = 40;
        GuCliSetGuild(3, &g);
        for (uint8_t i = 0; i < 16; ++i) m_key[i] = uint8_t(0xA0 + i);
        GuCliSetOwn(3, m_key, u"Me");
        GuCliSetHall(3, kWorldHall);
        pWorldSeen() = {};
        m_listener = FrCreate(0, 0, 2, pWorldListener, 0, nullptr);
        for (uint32_t e : {GM_MAP_EVENT_TRAVEL, GM_MAP_EVENT_TRAVEL_GUILD, GM_MAP_EVENT_LEAVE_HALL})
            FrSubscribe(m_listener, e);
        m_map = FrCreate(m_parent, 0xA0, 132, GmMapWorld, 0, nullptr);
        FrRectUpdateAll();
    }
    void TearDown() override {
        FrDestroy(m_map);
        FrDestroy(m_listener);
        GuCliShutdown();
        GcSetTerritory(0);
        MsCliShutdown();
        CharCliMapShutdown();
        ConstTableReset();
        PrUnload();
        PrSetHooks(nullptr);
        PropSetCurrent(nullptr);
        PropDestroy(m_text);
        ControlTest::TearDown();
    }
    FrameId Icon(uint32_t map) { return FrGetChild(FrGetChild(m_map, map + 8), 0); }
    static void Click(FrameId icon, uint32_t dbl) {
        FrameMouseMsg down{0, dbl, 0, 0, 1, 1, 0};
        FrMsgSendTop(icon, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&down), 0);
    }
    PropContext* m_text = nullptr;
    FrameId m_listener = 0, m_map = 0;
    uint8_t m_key[16] = {};
};

// Tags stand for the outpost, the own guild hall and the map that stands for
// the outpost; the port-list place has none without ports.
TEST_F(GmMapWorldFrameTest, TagsStandForTheReachablePlaces) {
    EXPECT_NE(FrGetChild(m_map, kWorldOutpost + 8), 0u);
    EXPECT_NE(FrGetChild(m_map, kWorldHall + 8), 0u);
    EXPECT_NE(FrGetChild(m_map, kWorldStandsFor + 8), 0u);
    EXPECT_EQ(FrGetChild(m_map, kWorldPorts + 8), 0u);
}

// A quest's new marker rebuilds the tags: the outpost locked again (the
// unlock bits raise no event of their own) loses its tag then, not before;
// the event of a quest other than the active one changes nothing.
TEST_F(GmMapWorldFrameTest, AQuestsNewMarkerRebuildsTheTags) {
    ASSERT_NE(FrGetChild(m_map, kWorldOutpost + 8), 0u);
    const uint32_t unlocked = (1u << kWorldHall) | (1u << kWorldPorts);
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, &unlocked);
    EXPECT_NE(FrGetChild(m_map, kWorldOutpost + 8), 0u);
    // The active quest 7; quest 9's marker moves: ignored.
    CharCliQuest q{};
    q.id = 7;
    q.marker[0] = q.marker[1] = INFINITY;
    q.markerMap = 877;
    CharCliQuestSet(&q);
    CharCliQuestOnActive(7);
    const float x = 1000, y = -2000;
    uint32_t rec[6] = {9, 0, 0, 0, 0, 5};
    std::memcpy(&rec[1], &x, 4);
    std::memcpy(&rec[2], &y, 4);
    FrBroadcast(0x1000014au, reinterpret_cast<FrWord>(rec), 0);
    EXPECT_NE(FrGetChild(m_map, kWorldOutpost + 8), 0u);
    const uint32_t again = unlocked | 1u << kWorldOutpost;
    for (uint32_t event : {0x10000147u, 0x1000014au, 0x1000014cu}) {
        SCOPED_TRACE(event);
        FrDestroy(m_map);
        CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, &again);
        m_map = FrCreate(m_parent, 0xA0, 132, GmMapWorld, 0, nullptr);
        FrRectUpdateAll();
        ASSERT_NE(FrGetChild(m_map, kWorldOutpost + 8), 0u);
        CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, &unlocked);
        rec[0] = 7;
        FrBroadcast(event, reinterpret_cast<FrWord>(rec), 0);
        EXPECT_EQ(FrGetChild(m_map, kWorldOutpost + 8), 0u);
    }
    CharCliShutdown();
}

// A double click travels with the remembered district (the server's
// territory 2 and the instance's language 3, district 0); half a second
// later the close button is clicked, which the map reports to its parent.
TEST_F(GmMapWorldFrameTest, ADoubleClickTravelsAndClosesHalfASecondLater) {
    ASSERT_NE(Icon(kWorldOutpost), 0u);
    Click(Icon(kWorldOutpost), 1);
    ASSERT_EQ(pWorldSeen().ids, std::vector<uint32_t>{GM_MAP_EVENT_TRAVEL});
    const std::vector<uint8_t> want = {12, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(pWorldSeen().payloads[0], want);
    CtlNotes().clear();
    FrTimerTick(0.4f);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrTimerTick(0.11f);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
}

// The guild hall travels by the own guild's key; the map that stands for
// another travels there.
TEST_F(GmMapWorldFrameTest, HallsTravelByKeyAndStandInsByTheirMap) {
    Click(Icon(kWorldHall), 1);
    Click(Icon(kWorldStandsFor), 1);
    ASSERT_EQ(pWorldSeen().ids,
              (std::vector<uint32_t>{GM_MAP_EVENT_TRAVEL_GUILD, GM_MAP_EVENT_TRAVEL}));
    EXPECT_EQ(pWorldSeen().payloads[0], std::vector<uint8_t>(m_key, m_key + 16));
    EXPECT_EQ(pWorldSeen().payloads[1][0], kWorldOutpost);
}

// A click opens the info pane (child 5) beside the tag; its Travel button
// sends the pane's choice and closes the pane.
TEST_F(GmMapWorldFrameTest, AClickOpensThePaneWhoseTravelButtonTravels) {
    Click(Icon(kWorldOutpost), 0);
    const FrameId pane = FrGetChild(m_map, GM_MAP_WORLD_PANE);
    ASSERT_NE(pane, 0u);
    GmMapInfoChoice c{};
    FrSendMsg(pane, GM_MAP_INFO_MSG_CHOICE, reinterpret_cast<FrWord>(&c), 0);
    EXPECT_EQ(c.mapId, kWorldOutpost);
    EXPECT_EQ(c.territory, 2u);
    EXPECT_EQ(c.language, 3u);
    EXPECT_EQ(c.district, 0);
    EXPECT_TRUE(pWorldSeen().ids.empty());
    CtlSend64(FrGetChild(pane, GM_MAP_INFO_TRAVEL));
    ASSERT_EQ(pWorldSeen().ids, std::vector<uint32_t>{GM_MAP_EVENT_TRAVEL});
    EXPECT_EQ(pWorldSeen().payloads[0][0], kWorldOutpost);
    EXPECT_EQ(FrGetChild(m_map, GM_MAP_WORLD_PANE), 0u);
}

// The ports can be gone while the map is open (observing starts, unlocks
// change): the pane of a port-list place then opens without ports and
// describes the place itself.
TEST_F(GmMapWorldFrameTest, APortPlaceWithoutPortsOpensItsPaneEmpty) {
    const GmMapInfoCreate arg{kWorldPorts, 100, 100};
    const FrameId pane =
        FrCreate(m_map, 0, GM_MAP_WORLD_PANE, GmMapInfo, reinterpret_cast<FrWord>(&arg), nullptr);
    ASSERT_NE(pane, 0u);
    const FrameId list = FrGetChild(FrGetChild(pane, GM_MAP_INFO_PORTS), 0);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(FrGetRelative(list, FR_REL_FIRST_CREATED, 0), 0u);
    GmMapInfoChoice c{};
    FrSendMsg(pane, GM_MAP_INFO_MSG_CHOICE, reinterpret_cast<FrWord>(&c), 0);
    EXPECT_EQ(c.mapId, kWorldPorts);
    // Travel to a port-list place itself is no request.
    CtlSend64(FrGetChild(pane, GM_MAP_INFO_TRAVEL));
    EXPECT_TRUE(pWorldSeen().ids.empty());
}

// With chapters 1 and 2 open and their ports unlocked the list holds the
// ports of the other world only (chapter 2's 30, then chapter 0's 31; not
// chapter 1's 32 of this world).
TEST_F(GmMapWorldFrameTest, ThePortListHoldsThePortsOfOtherWorlds) {
    std::vector<uint32_t> unlock(2, 0);
    for (uint32_t m : {30u, 32u}) unlock[m / 32] |= 1u << (m % 32);
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, uint32_t(unlock.size()), unlock.data());
    MsCliSetChapterMasks(0x6, 0, 0);
    const GmMapInfoCreate arg{kWorldPorts, 100, 100};
    const FrameId pane =
        FrCreate(m_map, 0, GM_MAP_WORLD_PANE, GmMapInfo, reinterpret_cast<FrWord>(&arg), nullptr);
    const FrameId list = FrGetChild(FrGetChild(pane, GM_MAP_INFO_PORTS), 0);
    ASSERT_NE(list, 0u);
    EXPECT_NE(FrGetChild(list, 30), 0u);
    EXPECT_NE(FrGetChild(list, 31), 0u);
    EXPECT_EQ(FrGetChild(list, 32), 0u);
    // The pane describes the port the list selected.
    GmMapInfoChoice c{};
    FrSendMsg(pane, GM_MAP_INFO_MSG_CHOICE, reinterpret_cast<FrWord>(&c), 0);
    EXPECT_EQ(c.mapId, 30u);
}

}  // namespace
