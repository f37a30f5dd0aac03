// The game view with the program's camera and cinematic layer on the real
// Direct3D 9 device under Wine's virtual display, at 800 x 600: the view
// is opened over the root frame with the tables the program fills, its
// camera follows a map marker from high above and turns with the mouse and
// zooms with the keys, and a cinematic's letterbox bars are read back from
// the drawn frame over a full-screen colour behind the view.

#include "UiWineRootFixture_win.h"

#include <bit>
#include <cmath>

#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/frame/FrMsg.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnMap.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "GamePeerFixture.h"
#include "MapTestFixture.h"
#include "Products/Zv/Av/AvAgent.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"

namespace {

// The colour behind the view, {B, G, R, A}, and as read back (0xRRGGBB).
const uint8_t kBehind[4] = {0x40, 0xC0, 0x20, 0xFF};
constexpr uint32_t kBehindRgb = 0x20C040u;

// The largest window the test display (1024 x 768) holds with its frame.
using GmCamWineBase = UiWineRootTestOf<800, 600>;

class GmCamWineTest : public GmCamWineBase {
protected:
    // Reads the back buffer at the end of every frame drawn.
    static uint32_t pReader(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == FR_MSG_FRAME_END) ReadBack();
        return FrDefProc(msg, w, l);
    }
    void OpenView(const std::vector<std::pair<FileId, std::vector<uint8_t>>>& files = {}) {
        UiStartHooks h{};
        ASSERT_NO_FATAL_FAILURE(Start(h, files));
        // The program's tables: the view's rows, children and cinematic layer.
        ZvUiInstall();
        // The tests read the rows along the bottom edge: no heads-up bars over them.
        GmViewSetChildProc(GM_VIEW_CHILD_SKILL_BAR, nullptr);
        GmViewSetChildProc(GM_VIEW_CHILD_WEAPON_BAR, nullptr);
        m_reader = FrCreate(0, 0, 21, pReader, 0, nullptr);
        FrSubscribe(m_reader, FR_MSG_FRAME_END);
        m_behind = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 300, GmOverlay,
                            reinterpret_cast<FrWord>(kBehind), nullptr);
        FrSetZOrder(m_behind, -10);
        m_view = FrCreate(m_root, FRAME_STYLE_FILL_PARENT, 6, GmViewProc, 0, nullptr);
        ASSERT_NE(m_view, 0u);
    }
    void TearDown() override {
        if (m_view) FrDestroy(m_view);
        if (m_behind) FrDestroy(m_behind);
        if (m_reader) FrDestroy(m_reader);
        GmCamClear();
        GmCamGetRig().savedYaw = GM_CAM_UNSET;
        GmCamGetRig().savedDistance = 400.0f;
        GmCamGetRig().targetPitch = 0.224f;
        GmCamGetRig().pitchMode = 1;
        GmCamGetRig().SetMinDistance(25.0f);
        GmCamGetRig().SetMaxDistance(750.0f);
        GmCamGetRig().flags = 0;
        AvShutdown();
        AgWorldShutdown();
        CharCliShutdown();
        GmCamWineBase::TearDown();
    }
    // Pixel rows (from the top) at column x that show black.
    static uint32_t BlackRowsFromTop(uint32_t x) {
        uint32_t n = 0;
        while (n < kHeight && (Pixels()[n * kWidth + x] & 0xFFFFFFu) == 0) ++n;
        return n;
    }
    static uint32_t BlackRowsFromBottom(uint32_t x) {
        uint32_t n = 0;
        while (n < kHeight && (Pixels()[(kHeight - 1 - n) * kWidth + x] & 0xFFFFFFu) == 0) ++n;
        return n;
    }
    static float Distance(const GmViewCamera& c) {
        const Vector3 d = {c.lookAt.x - c.eye.x, c.lookAt.y - c.eye.y, c.lookAt.z - c.eye.z};
        return std::sqrt(d.LengthSquared());
    }

    FrameId m_view = 0, m_behind = 0, m_reader = 0;
};

TEST_F(GmCamWineTest, TheViewsCameraFollowsAMarkerAndMovesByMouseAndKeys) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    // A marker 300 units from the origin; the view follows it from above.
    const CharCliMarker marker = {1, 300.0f, -200.0f, 0, 0};
    CharCliMarkerSet(&marker);
    GmCamFollowMarker(1);
    GmCamSetRequest(6, 1);
    // The rig settles at its distance of 700 in a few seconds of frames.
    for (int i = 0; i < 300; ++i) DrawFrame();
    const GmViewCamera before = GmViewGetCamera();
    // The overview looks 100 units above the marker's point.
    EXPECT_NEAR(before.lookAt.x, 300.0f, 1.0f);
    EXPECT_NEAR(before.lookAt.y, -200.0f, 1.0f);
    EXPECT_NEAR(before.lookAt.z, -100.0f, 1.0f);
    EXPECT_NEAR(before.fov, GM_CAM_FOV, 1e-4f);
    const float yaw0 = std::atan2(before.lookAt.y - before.eye.y, before.lookAt.x - before.eye.x);

    // Mouse look (the turn button held): the eye swings round the marker by
    // -2.1048672 radians per unit of movement: 0.1 turns it by -0.21.
    FrameMouseMsg move{};
    move.x = 0.1f;
    move.buttons = 4;
    FrMsgSendTop(m_view, FR_MSG_MOUSE_DELTA, reinterpret_cast<FrWord>(&move), 0);
    for (int i = 0; i < 60; ++i) DrawFrame();
    const GmViewCamera turned = GmViewGetCamera();
    const float yaw1 = std::atan2(turned.lookAt.y - turned.eye.y, turned.lookAt.x - turned.eye.x);
    EXPECT_NEAR(yaw1 - yaw0, -0.2104867f, 0.01f);

    // The zoom-in key: one wheel click, 93.75 units nearer.
    const float outer = Distance(turned);
    const FrameActionMsg zoom{206, 0, 0};
    FrMsgSendTop(m_view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&zoom), 0);
    for (int i = 0; i < 120; ++i) DrawFrame();
    EXPECT_NEAR(outer - Distance(GmViewGetCamera()), 93.75f, 2.0f);
}

TEST_F(GmCamWineTest, ACinematicsLetterboxCoversItsRowsOfTheDrawnFrame) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    DrawFrame();
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    // No cinematic: the colour behind the view shows at the top and bottom
    // (at the bottom above the experience bar, 8 % of the width high along
    // the lowest rows, but still where the letterbox will cover).
    EXPECT_EQ(Pixels()[2 * kWidth + 400] & 0xFFFFFFu, kBehindRgb);
    EXPECT_EQ(Pixels()[(kHeight - 75) * kWidth + 400] & 0xFFFFFFu, kBehindRgb);

    // A cinematic starts (keeping the notice: no black screen over all).
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 1, 0);
    ASSERT_NE(FrGetChild(FrGetChild(m_view, GM_VIEW_CHILD_CINEMATIC), GM_CINEMATIC_BAR_TOP), 0u);
    DrawFrame();
    DrawFrame();
    // 600 - 800 / 1.85 = 167.57 rows of bars, 83.78 each: 84 black rows
    // (a partly covered edge row may go either way) top and bottom.
    for (uint32_t x : {16u, 400u, 780u}) {
        EXPECT_NEAR(BlackRowsFromTop(x), 84, 1) << x;
        EXPECT_NEAR(BlackRowsFromBottom(x), 84, 1) << x;
    }
    EXPECT_EQ(Pixels()[300 * kWidth + 400] & 0xFFFFFFu, kBehindRgb);

    // Its end takes the bars away.
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    DrawFrame();
    EXPECT_EQ(BlackRowsFromTop(400), 0u);
}

// On a developer instance the developer keys reach the program's camera and
// the shell's developer windows: key 70 switches the free camera on and off,
// 36 and 37 open the sound and text windows, which draw on the device.
TEST_F(GmCamWineTest, DeveloperKeysSwitchTheFreeCameraAndOpenTheDeveloperWindows) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    MsCliInstance dev{};
    dev.type = 1;
    dev.mapId = 120;
    dev.flags = 4;
    MsCliSetInstance(&dev);
    ASSERT_EQ(MsCliGetInstanceFlag2(), 1u);
    DrawFrame();
    const FrameActionMsg free{70, 0, 6};
    FrMsgSendTop(m_view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&free), 0);
    EXPECT_EQ(GmCamGetRequest(2), 1u);
    EXPECT_EQ(GmCamGetModeId(), uint32_t(GM_CAM_MODE_FREE));
    for (uint32_t key : {36u, 37u}) {
        const FrameActionMsg open{key, 0, 6};
        FrMsgSendTop(m_view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&open), 0);
    }
    EXPECT_NE(FrGetChild(m_view, 15), 0u);
    EXPECT_NE(FrGetChild(m_view, 16), 0u);
    DrawFrame();
    DrawFrame();
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    FrMsgSendTop(m_view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&free), 0);
    EXPECT_EQ(GmCamGetRequest(2), 0u);
    MsCliShutdown();
}

// The game connection for the requests of the map test.
const uint8_t kCamPeerSeed[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3};
class CCamPeer : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open(CTsMsgServer& server) { Connect(server, kCamPeerSeed); }
    void Close() { TearDown(); }
    void Flush() { ToPeer(); }
    std::vector<uint32_t> Read(size_t message, size_t from, size_t count) {
        return Words(message, from, count);
    }
};

// The follow camera over a loaded map's terrain: its terrain pitch and push
// sample the ground every frame (arrays they fill from empty), and the eye
// stays finite and above the ground.
// The followed agent: an agent view of the agent presentation standing at
// (10, 20) on the loaded map's ground (the view takes the ground's height
// when it joins), facing +y, 100 units tall, allegiance 1, the focus agent.
class CStandingView : public CAvAgent {
public:
    CStandingView() : CAvAgent(50, AV_TYPE_ITEM) {
        extents[1][1] = 100.0f;
        facing = Vector2{0.0f, 1.0f};
    }
    uint32_t Collect(uint32_t, float, Array<HGrModel>*) override { return 0; }
};
void pStandAgent() {
    AvInit();
    AgAgentInfo info{};
    info.id = 50;
    info.kind = AG_KIND_ITEM;
    info.allegiance = 1;
    info.position = {10.0f, 20.0f, 0, 0};
    info.direction = {0.0f, 1.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    AvManagerRegister(new CStandingView);
    AvSetFocusAgent(50);
}
// The agent views and the world go with the map.
void pRemoveAgents() {
    AvShutdown();
    AgWorldShutdown();
}

TEST_F(GmCamWineTest, TheFollowCameraRunsOverALoadedMapsTerrain) {
    constexpr FileId kMap = 0x7302;
    ASSERT_NO_FATAL_FAILURE(OpenView({{kMap, MapFixture("basic-packed.map")}}));
    char16_t name[4];
    FileMakeName(kMap, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    EXPECT_NE(MapGetCurrent()->terrain, nullptr);
    ASSERT_NO_FATAL_FAILURE(pStandAgent());
    GmCamFollowAgent(50);
    for (int i = 0; i < 100; ++i) DrawFrame();
    EXPECT_NE(GmCamGetMode(), nullptr) << "the camera found no agent view to follow";
    const GmViewCamera c = GmViewGetCamera();
    EXPECT_TRUE(std::isfinite(c.eye.x) && std::isfinite(c.eye.y) && std::isfinite(c.eye.z));
    const MapPoint below{c.eye.x, c.eye.y, 0};
    EXPECT_LT(c.eye.z, MapGetAltitude(&below, 0.0f));  // z grows down
    EXPECT_GT(std::hypot(c.eye.x - 10.0f, c.eye.y - 20.0f), 20.0f);
    GmCamClear();
    pRemoveAgents();
    MapUnload();
    TrnShutdown();
    MapShutdown();
}

// The world is drawn by the view's render message, in the view's place in
// the drawing order: over the colour of the frame behind the view. While the
// mission map's overlay is open over the view (flag 0x80000 and the overlay
// shown) the world is left out and the colour behind shows; once the overlay
// is hidden the world is drawn again.
TEST_F(GmCamWineTest, TheRenderMessageDrawsTheWorldUnlessTheMissionMapCoversIt) {
    constexpr FileId kMap = 0x7302;
    ASSERT_NO_FATAL_FAILURE(OpenView({{kMap, MapFixture("basic-packed.map")}}));
    char16_t name[4];
    FileMakeName(kMap, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(pStandAgent());
    GmCamFollowAgent(50);
    // Samples of the picture above the bottom bars that show the colour behind.
    const auto behind = [] {
        uint32_t n = 0;
        for (uint32_t y = 0; y < kHeight - 100; y += 10)
            for (uint32_t x = 0; x < kWidth; x += 10)
                n += (Pixels()[y * kWidth + x] & 0xFFFFFFu) == kBehindRgb;
        return n;
    };
    const uint32_t samples = (kWidth / 10) * ((kHeight - 100) / 10);
    for (int i = 0; i < 30; ++i) DrawFrame();
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    EXPECT_LT(behind(), samples / 20) << "the world is not drawn over the frame behind";
    const FrameId overlay = FrCreate(m_view, 0, GM_VIEW_MISSION_MAP, FrDefProc, 0, nullptr);
    GmViewSetFlag(GM_VIEW_MISSION_MAP_OPEN, true);
    DrawFrame();
    EXPECT_GT(behind(), samples / 2) << "the world is drawn under the mission map";
    FrShow(overlay, 0);
    DrawFrame();
    EXPECT_LT(behind(), samples / 20);
    GmViewSetFlag(GM_VIEW_MISSION_MAP_OPEN, false);
    FrDestroy(overlay);
    GmCamClear();
    pRemoveAgents();
    MapUnload();
    TrnShutdown();
    MapShutdown();
}

std::vector<std::u16string>& pDevLog() {
    static std::vector<std::u16string> lines;
    return lines;
}
void pDevLogSink(uint32_t, const char16_t* text) {
    const std::u16string line(text);
    if (line.find(u"prop") != std::u16string::npos) pDevLog().push_back(line);
}

// On a developer instance over a loaded map, the map's developer keys reach
// it: 79 lays the path map's walkable-area texture over the terrain (drawn
// on the device) and takes it away, 86 shows the sight debug view, 39 flips
// the terrain's display switch,
// 42 logs the prop under the mouse, 38 steps through the screen effect
// presets and after the ninth fades them out.
TEST_F(GmCamWineTest, TheMapsDeveloperKeysReachTheMapTerrainPropsAndScreenEffects) {
    constexpr FileId kMap = 0x7302;
    ASSERT_NO_FATAL_FAILURE(OpenView({{kMap, MapFixture("basic-packed.map")}}));
    char16_t name[4];
    FileMakeName(kMap, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(pStandAgent());
    GmCamFollowAgent(50);
    MsCliInstance dev{};
    dev.type = 1;
    dev.mapId = 120;
    dev.flags = 4;
    MsCliSetInstance(&dev);
    ASSERT_EQ(MsCliGetInstanceFlag2(), 1u);
    const auto key = [&](uint32_t code) {
        const FrameActionMsg m{code, 0, 6};
        FrMsgSendTop(m_view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&m), 0);
    };
    for (int i = 0; i < 20; ++i) DrawFrame();
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    const std::vector<uint32_t> before = Pixels();
    Map* map = MapGetCurrent();
    ASSERT_NE(map->terrain, nullptr);

    key(79);
    EXPECT_EQ(map->pathOverlayShown, 1u);
    for (int i = 0; i < 3; ++i) DrawFrame();
    uint32_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += Pixels()[i] != before[i];
    EXPECT_GT(changed, 1000u) << "the overlay does not show on the ground";
    key(79);
    EXPECT_EQ(map->pathOverlayShown, 0u);

    // 86 switches the sight debug view on: the cell boxes around the eye
    // and the window's picture draw over the world; again: off.
    for (int i = 0; i < 3; ++i) DrawFrame();
    const std::vector<uint32_t> plain = Pixels();
    key(86);
    EXPECT_EQ(MapGetPref(0), 1u);
    for (int i = 0; i < 3; ++i) DrawFrame();
    EXPECT_GT(MapVisDebugGetBoxCount(), 0u);
    uint32_t debugChanged = 0;
    for (size_t i = 0; i < plain.size(); ++i) debugChanged += Pixels()[i] != plain[i];
    EXPECT_GT(debugChanged, 100u) << "the sight debug view does not show";
    key(86);
    EXPECT_EQ(MapGetPref(0), 0u);

    const uint32_t display = map->terrain->display;
    key(39);
    EXPECT_EQ(map->terrain->display, 1 - display);
    key(39);

    pDevLog().clear();
    LogAddSink(pDevLogSink);
    key(42);
    LogRemoveSink(pDevLogSink);
    ASSERT_EQ(pDevLog().size(), 1u);
    EXPECT_TRUE(pDevLog()[0].find(u"No prop intersection found") == 0 ||
                pDevLog()[0].find(u"Intersection with prop file") == 0);

    PostProcReset();
    key(38);
    PostProcUpdate(0.05f);
    EXPECT_TRUE(PostProcGetOutputs()->heldMask & POSTPROC_ZOOM);
    for (int i = 0; i < 200; ++i) PostProcUpdate(0.05f);
    EXPECT_NEAR(PostProcGetOutputs()->zoom[0], 0.6f, 0.02f);  // row 0
    for (int k = 1; k <= 5; ++k) key(38);
    for (int i = 0; i < 200; ++i) PostProcUpdate(0.05f);
    EXPECT_NEAR(PostProcGetOutputs()->zoom[0], 0.9f, 0.02f);  // row 5
    EXPECT_NEAR(PostProcGetOutputs()->zoom[1], 1.04f, 0.01f);
    for (int k = 6; k <= 9; ++k) key(38);  // rows 6 to 8, then none
    for (int i = 0; i < 200; ++i) PostProcUpdate(0.05f);
    EXPECT_EQ(PostProcGetOutputs()->heldMask, 0u);
    key(38);  // row 0 again
    for (int i = 0; i < 200; ++i) PostProcUpdate(0.05f);
    EXPECT_NEAR(PostProcGetOutputs()->zoom[0], 0.6f, 0.02f);
    PostProcReset();

    MsCliShutdown();
    GmCamClear();
    pRemoveAgents();
    MapUnload();
    TrnShutdown();
    MapShutdown();
}

// Over the writers' packed test map, its terrain made flat 50 units above
// the water (z grows down), the camera looks down on the controlled
// character; a click in the middle of the view walks to the ground where
// the camera's line of sight meets it, sent to the game peer as 69, also
// after the mouse turned the eye.
TEST_F(GmCamWineTest, AClickOnTheSyntheticMapsGroundWalksWhereTheCameraLooks) {
    constexpr FileId kMap = 0x7302;
    constexpr float kGround = -50.0f;
    ASSERT_NO_FATAL_FAILURE(OpenView({{kMap, MapFixture("basic-packed.map")}}));
    char16_t name[4];
    FileMakeName(kMap, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    Terrain* t = MapGetCurrent()->terrain;
    ASSERT_NE(t, nullptr);
    for (uint32_t y = 0; y <= t->height; ++y)
        for (uint32_t x = 0; x <= t->width; ++x) *t->map.heights.Cell(x, y) = kGround;
    TrnMapUpdateAllTileRanges(&t->map);

    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    CCamPeer link;
    CharCliInit();
    CharMsgRegister();
    ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
    AgAgentInfo info{};
    info.id = 50;
    info.kind = AG_KIND_CHARACTER;
    info.position = {0.0f, 0.0f, 0, 0};
    info.direction = {1, 0};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    CharCliSetControlled(50, 7);
    CharCliMoveSetMapRect(-5000, -5000, 5000, 5000);
    PrSetFlag(23, 1);  // a click on the ground walks
    FrBroadcast(GM_EVENT_WALK_PLAYER, 7, 0);

    // The overview of a marker over the map's middle.
    const CharCliMarker marker = {1, 0.0f, 0.0f, 0, 0};
    CharCliMarkerSet(&marker);
    GmCamFollowMarker(1);
    GmCamSetRequest(6, 1);
    for (int i = 0; i < 300; ++i) DrawFrame();
    // The map drew over the colour behind the view where the camera looks.
    EXPECT_NE(Pixels()[(kHeight / 2) * kWidth + kWidth / 2] & 0xFFFFFFu, kBehindRgb);
    // Where the line of sight eye + s (lookAt - eye) meets z = -50.
    auto sight = [&](float out[2]) {
        const GmViewCamera c = GmViewGetCamera();
        ASSERT_LT(c.eye.z, kGround);  // above the ground
        const float s = (kGround - c.eye.z) / (c.lookAt.z - c.eye.z);
        out[0] = c.eye.x + s * (c.lookAt.x - c.eye.x);
        out[1] = c.eye.y + s * (c.lookAt.y - c.eye.y);
    };
    // A click in the middle of the view; the walk request's point.
    size_t seen = 0;
    auto click = [&](float out[2]) {
        FrameMouseMsg m{0, 0, 0.0f, 0.0f, 1, 1, 0};
        FrMsgSendTop(m_view, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
        m.buttons = 0;
        FrMsgSendTop(m_view, FR_MSG_MOUSE_UP, reinterpret_cast<FrWord>(&m), 0);
        link.Flush();
        bool walked = false;
        for (; seen < peer.server.received.size(); ++seen) {
            const std::vector<uint32_t> w = link.Read(seen, 0, 4);
            if (w[0] != 69) continue;
            walked = true;
            out[0] = std::bit_cast<float>(w[1]);
            out[1] = std::bit_cast<float>(w[2]);
        }
        ASSERT_TRUE(walked) << "the click sent no walk request";
    };
    float expected[2] = {}, got[2] = {};
    ASSERT_NO_FATAL_FAILURE(sight(expected));
    ASSERT_NO_FATAL_FAILURE(click(got));
    EXPECT_NEAR(got[0], expected[0], 2.0f);
    EXPECT_NEAR(got[1], expected[1], 2.0f);

    // The mouse turns the eye round the marker by -0.21 radians (0.1 of
    // movement at -2.1048672 a unit): the ground under the middle turns with it.
    FrameMouseMsg move{};
    move.x = 0.1f;
    move.buttons = 4;
    FrMsgSendTop(m_view, FR_MSG_MOUSE_DELTA, reinterpret_cast<FrWord>(&move), 0);
    for (int i = 0; i < 60; ++i) DrawFrame();
    float turned[2] = {};
    ASSERT_NO_FATAL_FAILURE(sight(expected));
    ASSERT_NO_FATAL_FAILURE(click(turned));
    EXPECT_NEAR(turned[0], expected[0], 2.0f);
    EXPECT_NEAR(turned[1], expected[1], 2.0f);
    EXPECT_NEAR(std::atan2(turned[1], turned[0]) - std::atan2(got[1], got[0]), -0.2104867f, 0.01f);

    link.Close();
    CharCliShutdown();
    AgWorldShutdown();
    MapUnload();
    TrnShutdown();
    MapShutdown();
}

}  // namespace
