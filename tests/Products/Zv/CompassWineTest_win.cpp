// The compass on the real Direct3D 9 device under Wine's virtual display:
// the map picture on its disc, two agent dots and the quest marker, read back
// at the disc positions the compass transform gives.

#include "UiWineRootFixture_win.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Products/Zv/Map/Compass.h"
#include "client/game/CharCli.h"
#include "client/game/MsCli.h"

namespace {

uint32_t pCompassWatcher(FrameMsg* msg, FrWord w, FrWord l);

// Two agents, each in one plain pass: agent 1 2000 units ahead (+x, the view
// direction), agent 2 2000 units to the right (-y when facing +x).
constexpr uint32_t kPassFive = 0x0001f808u, kPassSeven = 0x00000801u;
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

void pFindCompassAgents(uint32_t mask, std::vector<uint32_t>* out) {
    if (mask == kPassFive) out->push_back(1);
    if (mask == kPassSeven) out->push_back(2);
}
uint32_t pCompassAgentAt(uint32_t agentId, Vector2* out) {
    if (agentId == 1)
        *out = {2000, 0};
    else if (agentId == 2)
        *out = {0, -2000};
    else
        return 0;
    return 1;
}
uint32_t pCompassAgentColour(uint32_t agentId) { return agentId == 1 ? kRed : kBlue; }
void pCompassFacesX(Vector2* out) { *out = {3, 0}; }  // +x, to be normalised
uint32_t pCompassMapRect(float out[4]) {
    const float r[4] = {-20000, -20000, 20000, 20000};
    std::memcpy(out, r, sizeof r);
    return 1;
}
// The map picture: one DXT1 block of a single grey (RGB 565 0x8410: 132, 130, 132).
constexpr uint32_t kGrey = 0xFF848284u;
void pCompassPictures(CompassDxtImage* picture, CompassDxtImage* fill) {
    *picture = {4, 4, {0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0}};
    *fill = {};
}

class CompassWineTest : public UiWineRootTestOf<640, 480> {
public:
    static uint32_t PixelUnits(float x, float y) { return Pixel(x, y); }
    static std::vector<uint8_t> Texture(const std::function<uint32_t(uint32_t, uint32_t)>& c) {
        return Tga(c);
    }

protected:
    // The compass's lower-left corner (frame units, y up).
    static constexpr float kOx = 40, kOy = 40;

    void TearDown() override {
        CompassSetWorld(nullptr);
        UiWineRootTestOf<640, 480>::TearDown();
    }
    // The UI started over these archive files, the first frame left unread.
    void StartWith(const std::vector<std::pair<FileId, std::vector<uint8_t>>>& files) {
        UiStartHooks h{};
        h.firstFrameDrawn = [] {};
        Start(h, files);
    }
    // The test world set, a watcher that reads every frame back at its end,
    // and a 200 x 220 compass at (kOx, kOy).
    void ShowCompass() {
        static const CompassWorld kWorld{pFindCompassAgents,
                                         pCompassAgentAt,
                                         pCompassAgentColour,
                                         pCompassFacesX,
                                         pCompassMapRect,
                                         pCompassPictures,
                                         nullptr};
        CompassSetWorld(&kWorld);
        m_watcher = FrCreate(m_root, 0, 61, pCompassWatcher, 0, nullptr);
        FrSubscribe(m_watcher, FR_MSG_FRAME_END);
        m_compass = FrCreate(m_root, 0, 13, CompassFrameProc, 0, u"Compass");
        ASSERT_NE(m_compass, 0u);
        FrSetPosition(m_compass, FrPoint{kOx, kOy}, FrSize{200, 220});
    }
    // Four frames drawn, at least one read back.
    void DrawCompass() {
        for (uint32_t i = 0; i < 4; ++i) DrawFrame();
        ASSERT_GT(Frames(), 0u);
    }
    void DropCompass() {
        FrDestroy(m_compass);
        FrDestroy(m_watcher);
        m_compass = m_watcher = 0;
    }
    FrameId m_compass = 0, m_watcher = 0;
};

uint32_t pCompassWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        CompassWineTest::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

bool pNear(uint32_t got, uint32_t want, int tolerance = 40) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(CompassWineTest, DrawsTheMapDotsAndQuestMarkerAtTheirDiscPositions) {
    // The dot image white, the quest image green on its left half (inside the range).
    auto white = Texture([](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    auto quest = Texture([](uint32_t x, uint32_t) { return x < 64 ? 0xFF00FF00u : 0xFFFF00FFu; });
    // The face's images are missing from the archive: the compass leaves the
    // face out rather than cover the map with their fallback.
    ASSERT_NO_FATAL_FAILURE(StartWith({{FileId(50465), white}, {FileId(111829), quest}}));
    ASSERT_NO_FATAL_FAILURE(ShowCompass());
    // The quest point 3000 units to the left (+y when facing +x).
    uint32_t rec[3] = {5, 0, 0};
    const float qx = 0, qy = 3000;
    std::memcpy(&rec[1], &qx, 4);
    std::memcpy(&rec[2], &qy, 4);
    FrBroadcast(0x10000147u, reinterpret_cast<FrWord>(rec), 0);
    // Another window's line (yellow) from (-2000, 2000) to (-2000, -2000): 2000
    // behind, from 2000 left to 2000 right.
    const float line[8] = {-2000, 2000, 0, 0, -2000, -2000, 0, 0};
    const CompassLineShow show{2, line};
    FrMsgSendTop(m_compass, 67, reinterpret_cast<FrWord>(&show), 0);
    ASSERT_NO_FATAL_FAILURE(DrawCompass());

    // A 200 x 220 frame: the disc square is its lower 200 x 200, the disc's
    // middle (100, 100) from its lower-left. A world offset d turns into the
    // compass point (x_c, y_c) = (-d.y, d.x) x 0.40625 / 4500 facing +x, drawn
    // at (100 + 200 x_c, 100 - 200 y_c): 2000 units are 36.11 frame units.
    const float k = 200 * 0.40625f / 4500;
    struct Spot {
        const char* what;
        float x, y;
        uint32_t colour;
    } spots[] = {
        {"agent ahead", 100, 100 - 2000 * k, kRed},
        {"agent right", 100 + 2000 * k, 100, kBlue},
        {"quest marker", 100 - 3000 * k, 100, 0xFF00FF00u},
        {"map", 100, 140, kGrey},
        {"map", 60, 60, kGrey},
    };
    for (const Spot& s : spots) {
        const uint32_t got = CompassWineTest::PixelUnits(kOx + s.x, kOy + s.y);
        EXPECT_TRUE(pNear(got, s.colour))
            << s.what << " at " << s.x << "," << s.y << ": " << std::hex << got;
    }
    // The yellow ribbon (3.84 units wide) lights the grey map up along the line:
    // red and green go to full, off the ribbon the map stays grey.
    for (const float x : {100.0f, 100 - 1000 * k, 100 + 1000 * k}) {
        const uint32_t on = CompassWineTest::PixelUnits(kOx + x, kOy + 100 + 2000 * k);
        EXPECT_GE((on >> 16) & 0xFF, 0xF0u) << "line at " << x << ": " << std::hex << on;
        EXPECT_GE((on >> 8) & 0xFF, 0xF0u) << "line at " << x << ": " << std::hex << on;
        const uint32_t off = CompassWineTest::PixelUnits(kOx + x, kOy + 100 + 2000 * k + 6);
        EXPECT_TRUE(pNear(off, kGrey)) << "beside the line at " << x << ": " << std::hex << off;
    }
    // Off the disc (the square's corner) the map does not show; the dots are
    // 4.69 units in half size (0.0234375 of the side): 9 units beside one is map.
    for (const Vector2 at : {Vector2{4, 4}, Vector2{196, 196}}) {
        const uint32_t got = CompassWineTest::PixelUnits(kOx + at.x, kOy + at.y);
        EXPECT_FALSE(pNear(got, kGrey)) << at.x << "," << at.y << ": " << std::hex << got;
    }
    EXPECT_TRUE(pNear(CompassWineTest::PixelUnits(kOx + 100 + 2000 * k + 9, kOy + 100), kGrey));
    DropCompass();
}

// Map markers of the character client: one that may show on the compass
// (flags 2) 3000 units behind, drawn with its icon on the grey map, and one
// that may not (flags 0) 3000 units to the left, which leaves the map grey.
// No explored-cell grid is known, so the allowed marker shows.
TEST_F(CompassWineTest, DrawsAnAllowedMarkersIconAtItsDiscPosition) {
    constexpr FileId kIcon = 0x3711;
    auto green = Texture([](uint32_t, uint32_t) { return 0xFF00FF00u; });
    ASSERT_NO_FATAL_FAILURE(StartWith({{kIcon, green}}));
    CharCliMarker shown{1, -3000, 0, 0, 0};
    shown.flags = 2;
    shown.iconFile = kIcon;
    CharCliMarker hidden{2, 0, 3000, 0, 0};
    hidden.iconFile = kIcon;
    CharCliMarkerSet(&shown);
    CharCliMarkerSet(&hidden);
    ASSERT_NO_FATAL_FAILURE(ShowCompass());
    ASSERT_NO_FATAL_FAILURE(DrawCompass());

    // As for the agents: d = (-3000, 0) facing +x is drawn at (100, 100 + 3000 k).
    // r = 3000 x 0.40625 / 4500 = 0.271 lies in the middle band: alpha 158, so
    // green over the grey map gives (132, 130, 132) x 97/255 + (0, 255, 0) x 158/255
    // = (50, 207, 50). The icon's quad is 12.5 units in half size (side / 16).
    const float k = 200 * 0.40625f / 4500;
    const uint32_t want = 0xFF32CF32u;
    for (const float dx : {0.0f, -8.0f, 8.0f}) {
        const uint32_t got = CompassWineTest::PixelUnits(kOx + 100 + dx, kOy + 100 + 3000 * k);
        EXPECT_TRUE(pNear(got, want)) << "marker at +" << dx << ": " << std::hex << got;
    }
    const uint32_t beside = CompassWineTest::PixelUnits(kOx + 100 + 16, kOy + 100 + 3000 * k);
    EXPECT_TRUE(pNear(beside, kGrey)) << "beside the marker: " << std::hex << beside;
    const uint32_t left = CompassWineTest::PixelUnits(kOx + 100 - 3000 * k, kOy + 100);
    EXPECT_TRUE(pNear(left, kGrey)) << "the marker of flags 0: " << std::hex << left;
    DropCompass();
    CharCliShutdown();
}

// The face over the map in three passes: the rim and the turning rose laid
// over by their alpha, then the light, which doubles what lies below times
// its colour (its clear texels take a texture factor of 0, so the light
// picture is opaque, mid-grey where it leaves the map alone). Uniform
// pictures make every point of the disc rectangle read the same sums.
TEST_F(CompassWineTest, TheFaceLaysItsPicturesOverTheMapByTheirAlpha) {
    struct Case {
        const char* what;
        uint32_t rim, rose, light;
        uint32_t onMap, offDisc;  // expected at the disc's middle and in its rectangle's corner
    } cases[] = {
        // Clear rim and rose, light 128: the map x 2 x 128 / 255 = the map; black stays black.
        {"a clear face", 0x00FFFFFFu, 0x00FFFFFFu, 0xFF808080u, kGrey, 0},
        // The rose red at alpha 128: (255 x 128 + 132 x 127) / 255 = 193.7 red,
        // 130 x 127 / 255 = 64.7 green, 65.7 blue; light 192 scales by
        // 2 x 192 / 255 = 1.506: (255, 97, 99). Over black: 128 red x 1.506 = 193.
        {"a half red rose", 0x00FFFFFFu, 0x80FF0000u, 0xFFC0C0C0u, 0xFFFF6163u, 0xFFC10000u},
        // An opaque blue rim under a clear rose: blue x 1.506 = (0, 0, 255) everywhere.
        {"an opaque rim", 0xFF0000FFu, 0x00FFFFFFu, 0xFFC0C0C0u, 0xFF0000FFu, 0xFF0000FFu},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto uniform = [](uint32_t c) { return Texture([c](uint32_t, uint32_t) { return c; }); };
        constexpr FileId kBlack = 0x3712;
        ASSERT_NO_FATAL_FAILURE(StartWith({{FileId(143016), uniform(k.rim)},
                                           {FileId(143015), uniform(k.rose)},
                                           {FileId(143017), uniform(k.light)},
                                           {kBlack, uniform(0xFF000000u)}}));
        // Black under everything each frame, so that translucent layers do not pile up.
        const FrameId back = Background(kBlack);
        ASSERT_NO_FATAL_FAILURE(ShowCompass());
        ASSERT_NO_FATAL_FAILURE(DrawCompass());
        // (100, 140) lies on the map between the dots; (4, 4) is in the
        // disc's square but 136 units from its middle.
        const uint32_t on = CompassWineTest::PixelUnits(kOx + 100, kOy + 140);
        EXPECT_TRUE(pNear(on, k.onMap, 8)) << std::hex << on;
        const uint32_t off = CompassWineTest::PixelUnits(kOx + 4, kOy + 4);
        EXPECT_TRUE(pNear(off, k.offDisc, 8)) << std::hex << off;
        DropCompass();
        FrDestroy(back);
        TearDown();
    }
}

// The band behind the hero flag buttons is laid over what lies below by its
// alpha: with a hero in an explorable area the buttons' square takes the
// frame's upper 200 x 200, and its top-left corner lies off the disc and off
// the buttons (they start 53 / 256 of the side from its left).
TEST_F(CompassWineTest, TheButtonBandLaysItsPictureOverWhatLiesBelowByItsAlpha) {
    struct Case {
        const char* what;
        uint32_t band, want;
    } cases[] = {
        {"a clear band", 0x000000FFu, 0},
        {"a half blue band", 0x800000FFu, 0xFF000080u},  // 255 x 128 / 255 over black
        {"an opaque band", 0xFF00FF00u, 0xFF00FF00u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        constexpr FileId kBlack = 0x3712;
        const uint32_t band = k.band;
        ASSERT_NO_FATAL_FAILURE(
            StartWith({{FileId(256680), Texture([band](uint32_t, uint32_t) { return band; })},
                       {kBlack, Texture([](uint32_t, uint32_t) { return 0xFF000000u; })}}));
        const FrameId back = Background(kBlack);
        MsCliInstance instance{};
        instance.type = 1;
        MsCliSetInstance(&instance);
        const float none = INFINITY;
        const CharCliActiveHero hero{11, 101, 0, 0, none, none, {}};
        CharCliHeroSetActive(&hero);
        ASSERT_NO_FATAL_FAILURE(ShowCompass());
        ASSERT_NO_FATAL_FAILURE(DrawCompass());
        const uint32_t got = CompassWineTest::PixelUnits(kOx + 4, kOy + 216);
        EXPECT_TRUE(pNear(got, k.want, 8)) << std::hex << got;
        DropCompass();
        FrDestroy(back);
        CharCliHeroRemoveActive(11);
        MsCliShutdown();
        TearDown();
    }
}

// The hero flag buttons take their cells of the 256 x 512 sheet (4 x 8
// cells of 64 x 64), each cell its own colour here. One hero: slot 0 (the
// party) shows cell 0, slot 3 has no hero and shows its unavailable cell
// 20 + 3. With u = 200 / 256 the slots' rectangles run from (53 + 32 i) u
// to (117 + 32 i) u across and from the frame's top down 63 u: at 70 u only
// slot 0 lies, at 200 u only slot 3 (over the clear-all button), both 31 u
// below the top, off the disc (over 100 units from its middle).
TEST_F(CompassWineTest, TheFlagButtonsShowTheirOwnCellsOfTheSheet) {
    auto cellColour = [](uint32_t cell) {
        return 0xFF000000u | (40 + 8 * cell) << 16 | (200 - 6 * cell) << 8 | (cell * 37) % 256;
    };
    std::vector<uint8_t> sheet(18 + 256 * 512 * 4, 0);
    sheet[2] = 2, sheet[12] = 0, sheet[13] = 1, sheet[14] = 0, sheet[15] = 2;  // 256 x 512
    sheet[16] = 32, sheet[17] = 0x28;
    for (uint32_t y = 0; y < 512; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t c = cellColour((y / 64) * 4 + x / 64);
            uint8_t* p = &sheet[18 + (y * 256 + x) * 4];
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = 0xFF;
        }
    ASSERT_NO_FATAL_FAILURE(StartWith({{FileId(256681), sheet}}));
    MsCliInstance instance{};
    instance.type = 1;
    MsCliSetInstance(&instance);
    const CharCliActiveHero hero{11, 101, 0, 0, INFINITY, INFINITY, {}};
    CharCliHeroSetActive(&hero);
    ASSERT_NO_FATAL_FAILURE(ShowCompass());
    ASSERT_NO_FATAL_FAILURE(DrawCompass());
    const float u = 200.0f / 256, y = 220 - 31 * u;
    const uint32_t party = CompassWineTest::PixelUnits(kOx + 70 * u, kOy + y);
    EXPECT_TRUE(pNear(party, cellColour(0), 8)) << std::hex << party;
    const uint32_t none = CompassWineTest::PixelUnits(kOx + 200 * u, kOy + y);
    EXPECT_TRUE(pNear(none, cellColour(23), 8)) << std::hex << none;
    DropCompass();
    CharCliHeroRemoveActive(11);
    MsCliShutdown();
}

}  // namespace
