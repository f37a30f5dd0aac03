// The pregame camera's springs, modes, pose and input limits, and the game
// root's state derivation and travel targets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregameCamera.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

constexpr float kPi = 3.14159265f;

TEST(UiSpringTest, StepsFollowTheDampedFormula) {
    struct Case {
        UiSpring start;
        float dt;
        float value, velocity;
    };
    // Hand calculation of the first row: w = 2, x = 1, e = 1 / (1 + 1 + 0.5 + 1/6)
    // = 0.375; d = -1, t = -1; value = 1 + (-2)(0.375) = 0.25; velocity = 2(0.375).
    // The second row by Python with the same formula (T 2, dt 0.25).
    const Case cases[] = {
        {{1.0f, 0.0f, 1.0f, 0.0f}, 0.5f, 0.25f, 0.75f},
        {{2.0f, 10.0f, 4.0f, -3.0f}, 0.25f, 9.2576065f, -2.9208925f},
        {{1.0f, 5.0f, 5.0f, 0.0f}, 0.3f, 5.0f, 0.0f},  // at rest stays at rest
    };
    for (const Case& c : cases) {
        UiSpring s = c.start;
        UiSpringUpdate(&s, c.dt);
        EXPECT_NEAR(s.value, c.value, 1e-5f);
        EXPECT_NEAR(s.velocity, c.velocity, 1e-5f);
        EXPECT_EQ(s.target, c.start.target);
    }
    // Many small steps settle on the target without overshooting it.
    UiSpring s{1.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 600; ++i) {
        UiSpringUpdate(&s, 1.0f / 60);
        ASSERT_LE(s.value, 1.0f + 1e-6f);
    }
    EXPECT_NEAR(s.value, 1.0f, 1e-3f);
}

TEST(UiPregameCameraTest, ModesSetTheirTargets) {
    struct Case {
        uint32_t from, mode;
        float pitch, distance, fov, yaw;
    };
    const float kYaw = 0.7f;  // the player's yaw before the change
    const Case cases[] = {
        {0, 0, 0.0f, 100.0f, 1.3089969f, kYaw},
        {0, 1, 0.0190058f, 120.00001f, 1.3089969f, kYaw},
        {0, 2, 0.0190058f, 85.0f, 0.8726646f, 0.0f},
        // From the login view the selection view starts raised at 100 facing 0.
        {0, 3, 0.0190058f, 100.0f, 1.3089969f, 0.0f},
        // From another view it keeps the player's pitch, distance and yaw.
        {2, 3, 0.0190058f, 85.0f, 1.3089969f, 0.0f},
        {1, 3, 0.0190058f, 120.00001f, 1.3089969f, kYaw},
    };
    for (const Case& c : cases) {
        UiPregameCamera cam;
        UiPregameCameraInit(&cam);
        cam.yaw.target = kYaw;
        UiPregameCameraSetMode(&cam, c.from);
        UiPregameCameraSetMode(&cam, c.mode);
        EXPECT_EQ(cam.mode, c.mode);
        EXPECT_FLOAT_EQ(cam.pitch.target, c.pitch) << c.from << "->" << c.mode;
        EXPECT_FLOAT_EQ(cam.distance.target, c.distance) << c.from << "->" << c.mode;
        EXPECT_FLOAT_EQ(cam.fov.target, c.fov) << c.from << "->" << c.mode;
        EXPECT_FLOAT_EQ(cam.yaw.target, c.yaw) << c.from << "->" << c.mode;
    }
}

TEST(UiPregameCameraTest, PoseAroundTheAnchor) {
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    // The start pose (Python): look-at (0, -50, -75), eye (0, 50, -75).
    const Vector3 origin{0, 0, 0};
    Vector3 eye, at;
    UiPregameCameraPose(&cam, &origin, 0, &eye, &at);
    EXPECT_NEAR(at.x, 0, 1e-4f);
    EXPECT_NEAR(at.y, -50, 1e-4f);
    EXPECT_NEAR(at.z, -75, 1e-4f);
    EXPECT_NEAR(eye.x, 0, 1e-4f);
    EXPECT_NEAR(eye.y, 50, 1e-4f);
    EXPECT_NEAR(eye.z, -75, 1e-4f);
    // The targets, not the values: pitch 0.0190058, yaw 0.5, distance 85,
    // focus (0, 35) at anchor (10, 20, 30); Python gives eye (50.743811,
    // 94.581046, -6.615396) and look-at (10, 20, -5).
    cam.pitch.target = 0.0190058f;
    cam.yaw.target = 0.5f;
    cam.distance.target = 85;
    cam.focus[0].target = 0;
    cam.focus[1].target = 35;
    const Vector3 anchor{10, 20, 30};
    UiPregameCameraPose(&cam, &anchor, 1, &eye, &at);
    EXPECT_NEAR(at.x, 10, 1e-4f);
    EXPECT_NEAR(at.y, 20, 1e-4f);
    EXPECT_NEAR(at.z, -5, 1e-4f);
    EXPECT_NEAR(eye.x, 50.743811f, 1e-3f);
    EXPECT_NEAR(eye.y, 94.581046f, 1e-3f);
    EXPECT_NEAR(eye.z, -6.615396f, 1e-3f);
}

TEST(UiPregameCameraTest, ProjectsHeightsFromTheTargets) {
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    // Level view from 100 away, focus 35 up, 90 degrees across the diagonal
    // of a 4:3 view: the vertical half-angle's tangent is 1 / (5/3), so a
    // point h up shows at (h - 35) / 100 * 5/3 (95 -> 1, 0 -> -0.583333).
    cam.pitch.target = 0;
    cam.yaw.target = 0;
    cam.distance.target = 100;
    cam.focus[0].target = 0;
    cam.focus[1].target = 35;
    cam.fov.target = 1.5707963f;
    cam.pitch.value = 0.9f;  // the values do not count
    const Vector3 origin{0, 0, 0}, top{0, 0, -95};
    EXPECT_NEAR(UiPregameCameraProjectY(&cam, &origin, 4.0f / 3, &top), 1.0f, 1e-5f);
    EXPECT_NEAR(UiPregameCameraProjectY(&cam, &origin, 4.0f / 3, &origin), -0.583333f, 1e-5f);
    // Turned and tilted (Python, a right-handed look-at with up -z): pitch
    // 0.3, yaw 0.7, distance 85, focus 40, 75 degrees, 16:9, anchor
    // (10, 20, 30): 80 up shows at 1.388100, 60 up at 0.642183.
    cam.pitch.target = 0.3f;
    cam.yaw.target = 0.7f;
    cam.distance.target = 85;
    cam.focus[1].target = 40;
    cam.fov.target = 1.3089969f;
    const Vector3 anchor{10, 20, 30}, high{10, 20, -50}, low{10, 20, -30};
    EXPECT_NEAR(UiPregameCameraProjectY(&cam, &anchor, 16.0f / 9, &high), 1.388100f, 1e-4f);
    EXPECT_NEAR(UiPregameCameraProjectY(&cam, &anchor, 16.0f / 9, &low), 0.642183f, 1e-4f);
    // A point behind the eye has no place on the screen.
    const Vector3 behind{10 + 200 * std::sin(0.7f), 20 + 200 * std::cos(0.7f), -10};
    EXPECT_EQ(UiPregameCameraProjectY(&cam, &anchor, 16.0f / 9, &behind), 0.0f);
}

TEST(UiPregameCameraTest, FocusHeightFramesTheCharacter) {
    struct Case {
        uint32_t mode;
        float h, v, want;
    };
    const Case cases[] = {
        {1, 70, 100, 35},  // 0.8 v = 80 >= 70: half the height
        {1, 90, 100, 50},  // 80 < 90: 90 - 40
        {2, 70, 70, 35},   // h <= v: half
        {3, 100, 80, 60},  // 100 - 40
        {3, 70, 200, 35},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(UiPregameCameraFocusHeight(c.mode, c.h, c.v), c.want)
            << c.mode << " " << c.h;
}

TEST(UiPregameCameraTest, LoginViewTurnsByItselfAndIgnoresTheMouse) {
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    UiPregameCameraTurn(&cam, 0.5f, 0.5f);
    UiPregameCameraZoom(&cam, 50);
    EXPECT_EQ(cam.yaw.value, 0.0f);
    EXPECT_EQ(cam.pitch.value, 0.0f);
    EXPECT_EQ(cam.distance.value, 100.0f);
    for (int i = 0; i < 10; ++i) UiPregameCameraStep(&cam, 0.5f);
    // 0.01 radian a second for five seconds.
    EXPECT_NEAR(cam.yaw.value, 0.05f, 1e-5f);
    EXPECT_NEAR(cam.yaw.target, 0.05f, 1e-5f);
    // The turn wraps into (-pi, pi].
    cam.yaw.value = cam.yaw.target = kPi - 0.001f;
    UiPregameCameraStep(&cam, 1.0f);
    EXPECT_NEAR(cam.yaw.target, -kPi + 0.009f, 1e-4f);
}

TEST(UiPregameCameraTest, DragAndZoomStayInTheirRanges) {
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    UiPregameCameraSetMode(&cam, UI_PREGAME_CAMERA_SELECTION);
    // Tilting: delta x -1.5707964, clamped to [-0.24504423, 0.9424779].
    UiPregameCameraTurn(&cam, 0, -0.1f);
    EXPECT_NEAR(cam.pitch.value, 0.15707964f, 1e-6f);
    UiPregameCameraTurn(&cam, 0, -10);
    EXPECT_FLOAT_EQ(cam.pitch.value, 0.9424779f);
    EXPECT_FLOAT_EQ(cam.pitch.target, 0.9424779f);
    UiPregameCameraTurn(&cam, 0, 10);
    EXPECT_FLOAT_EQ(cam.pitch.value, -0.24504423f);
    // Turning: delta x 2.1048672, wrapped into [-pi, pi].
    UiPregameCameraTurn(&cam, 1.0f, 0);
    EXPECT_NEAR(cam.yaw.value, 2.1048672f, 1e-5f);
    UiPregameCameraTurn(&cam, 1.0f, 0);
    EXPECT_NEAR(cam.yaw.value, 2 * 2.1048672f - 2 * kPi, 1e-5f);
    // Zoom: within 85 to 250 whatever the amount.
    for (float zoom : {-1000.0f, 40.0f, 1e6f}) UiPregameCameraZoom(&cam, zoom);
    EXPECT_EQ(cam.distance.value, 250.0f);
    UiPregameCameraZoom(&cam, -100);
    EXPECT_EQ(cam.distance.value, 150.0f);
    EXPECT_EQ(cam.distance.target, 150.0f);
    UiPregameCameraZoom(&cam, -1e6f);
    EXPECT_EQ(cam.distance.value, 85.0f);
    // Mode 1 turns but neither tilts nor zooms.
    UiPregameCameraSetMode(&cam, UI_PREGAME_CAMERA_CLOSE);
    const float pitch = cam.pitch.value;
    UiPregameCameraTurn(&cam, 0.1f, 0.3f);
    UiPregameCameraZoom(&cam, 30);
    EXPECT_EQ(cam.pitch.value, pitch);
    EXPECT_EQ(cam.distance.value, 85.0f);
}

TEST(UiGameStateTest, ChildrenDecideTheState) {
    auto bit = [](uint32_t id) { return 1u << id; };
    struct Case {
        uint32_t children, leave, pregame;
        UiState want;
    };
    const uint32_t pre = bit(UI_GAME_CHILD_PREGAME);
    const Case cases[] = {
        // Character creation wins even over the pregame frame still there.
        {pre | bit(UI_GAME_CHILD_CHAR_CREATE), 0, 2, UI_STATE_CHARCREATE},
        {pre | bit(UI_GAME_CHILD_STORE), 0, 2, UI_STATE_STORE},
        {bit(UI_GAME_CHILD_VIEW) | bit(UI_GAME_CHILD_LOADING), 0, 5, UI_STATE_GAME},
        {bit(UI_GAME_CHILD_VIEW), 1, 5, UI_STATE_GAME_RETURNING},
        {bit(UI_GAME_CHILD_LOADING), 0, 5, UI_STATE_LOADING},
        {pre | bit(UI_GAME_CHILD_ACCOUNT_EDIT), 0, 1, UI_STATE_ACCOUNT},
        // Account creation alone leaves the pregame's answer.
        {pre | bit(UI_GAME_CHILD_ACCOUNT_CREATE), 0, 1, UI_STATE_LOGIN},
        {0, 0, 1, UI_STATE_NONE},
        {bit(UI_GAME_CHILD_WAIT), 0, 3, UI_STATE_NONE},
        {pre, 0, 1, UI_STATE_LOGIN},
        {pre, 0, 2, UI_STATE_CHARSELECT},
        {pre, 0, 3, UI_STATE_NEWCHAR_KIND},
        {pre, 0, 5, UI_STATE_PREGAME},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiGameDeriveState(c.children, c.leave, c.pregame), c.want)
            << std::hex << c.children << " leave " << c.leave << " pregame " << c.pregame;
}

TEST(UiGameTravelTest, TargetsStartFromTheFreshDefaults) {
    struct Case {
        UiTravelTarget t;
        uint32_t key0, district;
        int32_t language;
        uint32_t map;
        int32_t territory;
        uint32_t kind;
    };
    const uint32_t key[4] = {11, 22, 33, 44};
    const Case cases[] = {
        {UiTravelNone(), 0, 0, -1, 877, -3, 3},
        {UiTravelToMap(549), 0, 0, -1, 549, -3, 1},
        {UiTravelToMapDistrict(12, 4, 2, 1), 0, 4, 2, 12, 1, 1},
        {UiTravelToGuild(key), 11, 0, -1, 877, -3, 0},
        {UiTravelReturn(), 0, 0, -1, 877, -3, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.t.guildKey[0], c.key0);
        EXPECT_EQ(c.t.district, c.district);
        EXPECT_EQ(c.t.language, c.language);
        EXPECT_EQ(c.t.map, c.map);
        EXPECT_EQ(c.t.territory, c.territory);
        EXPECT_EQ(c.t.kind, c.kind);
    }
    EXPECT_EQ(UiTravelToGuild(key).guildKey[3], 44u);
    EXPECT_EQ(UiTravelToMapDistrict(12, 4, 2, 1).guildKey[3], 0u);
}

// Playing a character: the given map wins, then the given guild hall, then
// the "resetmap" option, then the summary's guild hall or map; a summary that
// did not decode and maps outside the table go to map 0, any district.
// The account's territory (the login answer's) and the current server territory.
void pSetTerritories(uint32_t account, uint32_t server) {
    GcLoginAnswer a{};
    a.territory = account;
    GcAccountApplyLogin(&a);
    GcSetTerritory(server);
}

// The preferences (loaded with their defaults, saved on no timer).
void pLoadPrefs() {
    PrHooks h{};
    h.timerSet = [](uint32_t, float) {};
    h.timerKill = [](uint32_t) {};
    h.timeNowMs = [] { return 0u; };
    PrSetHooks(&h);
    PrUnload();
    PrLoad();
}
void pUnloadPrefs() {
    PrUnload();
    PrSetHooks(nullptr);
}

// The preferences the last visited district lives in.
class UiGameDistrictTest : public ::testing::Test {
protected:
    void SetUp() override { pLoadPrefs(); }
    void TearDown() override {
        pUnloadPrefs();
        pSetTerritories(0, 0);
        MsCliShutdown();
    }
    static void SetDistrictRegion(uint32_t region) {
        MsCliInstance i{};
        i.districtRegion = region;
        MsCliSetInstance(&i);
    }
};

TEST(UiGameTravelTest, PlayChoosesItsTargetInTheDescribedOrder) {
    // An account without a territory (-1) may use no district: the summary's
    // map is travelled to with any district.
    pLoadPrefs();
    pSetTerritories(0xFFFFFFFFu, 0);
    UiChSummary withMap, withGuild, onNoMap;
    for (UiChSummary* s : {&withMap, &withGuild, &onNoMap}) UiChSummaryInit(s);
    withMap.mapId = 33;
    withGuild.mapId = 33;
    for (uint8_t i = 0; i < 16; ++i) withGuild.guildKey[i] = uint8_t(i + 1);
    onNoMap.mapId = 877;
    const uint32_t key[4] = {7, 0, 0, 9};
    // The summary's key bytes 1..16 as little-endian words.
    const uint32_t summaryKey[4] = {0x04030201, 0x08070605, 0x0c0b0a09, 0x100f0e0d};
    const uint32_t none[4] = {0, 0, 0, 0};
    struct Case {
        uint32_t map;
        const uint32_t* key;
        const UiChSummary* summary;
        uint32_t resetMap;
        uint32_t kind, wantMap;
        const uint32_t* wantKey;
    };
    const Case cases[] = {
        {12, key, &withGuild, 0, 1, 12, none},
        {877, key, &withGuild, 0, 0, 877, key},
        {877, none, &withGuild, 0, 0, 877, summaryKey},
        {877, nullptr, &withMap, 0, 1, 33, none},
        {877, none, nullptr, 0, 1, 0, none},
        {877, none, &onNoMap, 0, 1, 0, none},
        {900, none, &withMap, 0, 1, 0, none},
        {877, none, &withGuild, 1, 1, 0, none},
        {877, key, &withMap, 1, 0, 877, key},
    };
    for (const Case& c : cases) {
        ParamSetFlag(PARAM_RESETMAP, c.resetMap);
        const UiTravelTarget t = UiTravelChooseForPlay(c.map, c.key, c.summary);
        const std::string at = std::to_string(&c - cases);
        EXPECT_EQ(t.kind, c.kind) << at;
        EXPECT_EQ(t.map, c.wantMap) << at;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(t.guildKey[i], c.wantKey[i]) << at;
        EXPECT_EQ(t.district, 0u) << at;
        EXPECT_EQ(t.language, -1) << at;
        EXPECT_EQ(t.territory, -3) << at;
    }
    ParamShutdown();
    for (UiChSummary* s : {&withMap, &withGuild, &onNoMap}) UiChSummaryShutdown(s);
    pUnloadPrefs();
    pSetTerritories(0, 0);
}

// The last visited district (preferences 4 territory, 3 language) where
// valid; else the server's territory, then the account's, and the current
// instance's district language, then the language check's answer.
// Territory 2 speaks languages {0, 2, 3, 4, 5, 9, 10}, every other only 0.
TEST_F(UiGameDistrictTest, TheTravelDistrictFallsBackInTheDescribedOrder) {
    constexpr uint32_t kAny = 0xFFFFFFFFu, kIntl = 0xFFFFFFFEu;
    struct Case {
        uint32_t lastTerritory, lastLanguage, server, account, region;
        int32_t territory;
        uint32_t language;
    };
    const Case cases[] = {
        {2, 3, 0, 0, 0, 2, 3},       // both valid
        {2, 1, 0, 0, 4, 2, 4},       // 1 is no language of 2: the instance's 4
        {2, 1, 0, 0, 7, 2, 0},       // nor 7: the check gives 0
        {7, 18, 3, 0, 0, 3, 0},      // the defaults: the server's territory 3, language 0
        {9, 2, 8, 5, 0, 5, 0},       // server 8 invalid too: the account's 5; 2 not in 5
        {kIntl, 0, 1, 1, 9, -2, 0},  // the international district is valid
        {kAny, 3, 2, 0, 3, 2, 3},    // -1 is not: the server's 2 speaks 3
    };
    for (const Case& c : cases) {
        PrSetNumber(4, c.lastTerritory);
        PrSetNumber(3, c.lastLanguage);
        pSetTerritories(c.account, c.server);
        SetDistrictRegion(c.region);
        int32_t territory = 99;
        uint32_t language = 99;
        UiGetTravelDistrict(33, &territory, &language);
        const std::string at = std::to_string(&c - cases);
        EXPECT_EQ(territory, c.territory) << at;
        EXPECT_EQ(language, c.language) << at;
    }
}

// A map of type 19 (word 3 of its row in the built-in map table) goes to
// the international district (-2, whose only language is 0) where the
// account may use it; an account of territory 5 keeps the last district.
TEST_F(UiGameDistrictTest, MapsOfType19UseTheInternationalDistrict) {
    // A table file (chunk file type 8: "ffvh", 8, then chunks {id, size,
    // row words, rows, words}) with the version chunk and a map table of
    // 877 rows of 31 words in which map 40 has type 19.
    const uint32_t map = 40;
    std::vector<uint32_t> words = {0x68766666, 0x52565443,       8,  1,  5,
                                   0x5350414D, 8 + 877 * 31 * 4, 31, 877};
    words.resize(words.size() + 877 * 31, 0);
    words[9 + map * 31 + 3] = 19;
    std::vector<uint8_t> file;
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b) {
            file.push_back(uint8_t(words[i] >> (8 * b)));
            if (i == 0 && b == 3) file.push_back(8);  // the type byte after "ffvh"
        }
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    ASSERT_EQ(ConstMissionGetMap(map)[3], 19u);
    PrSetNumber(4, 2);
    PrSetNumber(3, 3);
    struct Case {
        uint32_t account;
        int32_t territory;
        uint32_t language;
    };
    const Case cases[] = {{1, -2, 0}, {4, -2, 0}, {5, 2, 3}, {7, 2, 3}};
    for (const Case& c : cases) {
        pSetTerritories(c.account, c.account);
        int32_t territory = 99;
        uint32_t language = 99;
        UiGetTravelDistrict(map, &territory, &language);
        EXPECT_EQ(territory, c.territory) << c.account;
        EXPECT_EQ(language, c.language) << c.account;
    }
    ConstTableReset();
}

// Playing a character on its summary's map goes to the last visited district
// when the account may use that territory: territories 0-4 share one group,
// 5 and 6 each their own; -2 is open to all but 5 and 6; an account outside
// 0-6 may use none.
TEST_F(UiGameDistrictTest, PlayUsesTheLastDistrictWhereTheAccountMayGo) {
    UiChSummary summary;
    UiChSummaryInit(&summary);
    summary.mapId = 33;
    const uint32_t none[4] = {0, 0, 0, 0};
    struct Case {
        uint32_t account, lastTerritory, lastLanguage;
        int32_t territory, language;
    };
    const Case cases[] = {
        {0, 2, 3, 2, 3},              // same group
        {4, 1, 0, 1, 0},              // same group
        {5, 2, 3, -3, -1},            // 5 is a group of its own: any district
        {5, 5, 0, 5, 0},              // its own territory
        {6, 5, 0, -3, -1},            // 6 and 5 differ
        {1, 0xFFFFFFFEu, 0, -2, 0},   // international
        {6, 0xFFFFFFFEu, 0, -3, -1},  // not for 6
        {7, 1, 0, -3, -1},            // an account outside 0-6
    };
    for (const Case& c : cases) {
        pSetTerritories(c.account, c.account);
        PrSetNumber(4, c.lastTerritory);
        PrSetNumber(3, c.lastLanguage);
        const UiTravelTarget t = UiTravelChooseForPlay(877, none, &summary);
        const std::string at = std::to_string(&c - cases);
        EXPECT_EQ(t.kind, uint32_t(UI_TRAVEL_MAP)) << at;
        EXPECT_EQ(t.map, 33u) << at;
        EXPECT_EQ(t.territory, c.territory) << at;
        EXPECT_EQ(t.language, c.language) << at;
        EXPECT_EQ(t.district, 0u) << at;
    }
    UiChSummaryShutdown(&summary);
}

}  // namespace
