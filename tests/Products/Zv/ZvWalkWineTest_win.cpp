// The player's own figure in the local world's outpost on the real Direct3D 9
// device, read from the pixels: it stands on the textured ground in the
// middle of the screen, a click on the ground walks it there with the camera,
// the other agents stand where the server put them, and a walking figure
// moves its legs. Screen places come from the camera alone: a left-handed
// look-at with up -z and a perspective whose angle spans the screen's
// diagonal, computed here apart from the program's transforms.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"
#include "Products/Zv/Map/GmMapInfo.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Map/GmMapWorld.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

constexpr float kW = 320, kH = 240;

struct Camera {
    Vector3 eye, look;
    float fov;
};

// A world point on the screen: pixels (rows from the top) and the view's
// -1..1 coordinates (y up); ahead is false behind the camera.
struct OnScreen {
    float x, y, ndcX, ndcY;
    bool ahead;
};

Vector3 pSub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float pDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 pCross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 pUnit(const Vector3& v) {
    const float n = std::sqrt(pDot(v, v));
    return {v.x / n, v.y / n, v.z / n};
}

OnScreen pProject(const Camera& c, const Vector3& p) {
    const Vector3 forward = pUnit(pSub(c.look, c.eye));
    const Vector3 up{0, 0, -1};
    const Vector3 right = pUnit(pCross(up, forward));
    const Vector3 down = pCross(forward, right);  // the camera's own up
    const Vector3 d = pSub(p, c.eye);
    const float depth = pDot(d, forward);
    const float aspect = kW / kH;
    const float halfH = std::tan(c.fov / 2) / std::sqrt(aspect * aspect + 1);
    const float halfW = halfH * aspect;
    OnScreen s{};
    s.ahead = depth > 1.0f;
    if (!s.ahead) return s;
    s.ndcX = pDot(d, right) / depth / halfW;
    s.ndcY = pDot(d, down) / depth / halfH;
    s.x = (s.ndcX + 1) / 2 * kW;
    s.y = (1 - s.ndcY) / 2 * kH;
    return s;
}

struct Box {
    int x0, y0, x1, y1;  // pixels, inclusive
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

// The screen box of an upright figure standing at feet: reach units around
// its axis, height units tall (up is -z).
Box pFigureBox(const Camera& c, const Vector3& feet, float reach, float height) {
    float x0 = kW, y0 = kH, x1 = 0, y1 = 0;
    for (float dx : {-reach, reach})
        for (float dy : {-reach, reach})
            for (float dz : {0.0f, -height}) {
                const OnScreen s = pProject(c, Vector3{feet.x + dx, feet.y + dy, feet.z + dz});
                if (!s.ahead) continue;
                x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
                y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
            }
    auto clampX = [](float v) { return std::clamp(int(std::floor(v)), 0, int(kW) - 1); };
    auto clampY = [](float v) { return std::clamp(int(std::floor(v)), 0, int(kH) - 1); };
    return {clampX(x0), clampY(y0), clampX(x1), clampY(y1)};
}

int pR(uint32_t p) { return int(p >> 16 & 0xFF); }
int pG(uint32_t p) { return int(p >> 8 & 0xFF); }
int pB(uint32_t p) { return int(p & 0xFF); }
// The figure's clothes and skin under the map's light: the red tunic, brown
// trousers and boots, the skin; warm colours, where the outpost's paving is grey.
bool pFigurePixel(uint32_t p) { return pR(p) > pB(p) + 35 && pR(p) >= pG(p); }
bool pTunicPixel(uint32_t p) { return pR(p) > 100 && pR(p) > 2 * pG(p) && pR(p) > 2 * pB(p); }
// The heroes' blue robes (the merchant's model), darker than the sky.
bool pRobePixel(uint32_t p) { return pB(p) > pR(p) + 50 && pB(p) > 90 && pR(p) < 90; }

template <class Pred>
uint32_t pCountIn(const Box& b, Pred pred) {
    const std::vector<uint32_t>& px = pPreviewPixels();
    uint32_t n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) n += pred(px[size_t(y) * size_t(kW) + size_t(x)]);
    return n;
}

// The starting vest the local world puts on the character, and its equip slot.
constexpr uint32_t kVestWorn = 0x4003, kChestSlot = 2;

// The character's stored figure: its reach and height (tools/cpsbuild,
// 15.675 and 72.05 units), with a margin for the swinging limbs.
constexpr float kFigureReach = 18, kFigureHeight = 74;

// The first line of the local world's log holding what, from the end.
std::string pLastLine(const std::vector<std::string>& log, const std::string& what) {
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->find(what) != std::string::npos) return *it;
    return {};
}

class ZvWalkWine : public ZvLwDeviceWineTest {
protected:
    // Plays the outpost with its game rules, every file of the local world's
    // maps and map pictures, and its figures; from then on the context's time is the clock's, as
    // the servers' is.
    void EnterOutpost() {
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_FALSE(rules.empty());
        InContext([&] { ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u); });
        ASSERT_NO_FATAL_FAILURE(StoreLocalWorldFiles({"worlds", "maptiles"}));
        ASSERT_NO_FATAL_FAILURE(StoreFigures());
        ASSERT_NO_FATAL_FAILURE(PlayWanderer());
        UseRealTime(true);
        InContext([] {
            const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
            FrSubscribe(watcher, FR_MSG_FRAME_END);
        });
        // The character enters in its leather vest; the figure is found by its
        // red tunic, so the vest comes off (86) and the server takes it.
        ASSERT_TRUE(Pump([this] {
            bool worn = false;
            InContext([&] { worn = ItCliItemGetEquipSlot(kVestWorn) == kChestSlot; });
            return worn;
        })) << "the character did not enter in its vest";
        InContext([] { CharCliUnequip(kChestSlot, 0, 0); });
        ASSERT_TRUE(Pump([this] {
            bool off = false;
            InContext([&] { off = ItCliItemGetEquipSlot(kVestWorn) == ITEM_EQUIP_NONE; });
            return off;
        })) << "the vest did not come off";
    }
    // One frame with what the servers sent since, then the camera and the
    // controlled character's place.
    void Step(Camera* cam, Vector3* feet, uint32_t* agent) {
        Pump([] { return true; });
        Frames(1);
        InContext([&] {
            GmCamGetView(&cam->eye, &cam->look, &cam->fov);
            *agent = CharCliGetControlledAgentId();
            if (*agent) AvGetPosition(feet, *agent);
        });
    }
    // Frames until the own figure shows in its box (about 10 s at most).
    bool WaitForFigure(Camera* cam, Vector3* feet, Box* box) {
        uint32_t agent = 0;
        for (int i = 0; i < 100; ++i) {
            Step(cam, feet, &agent);
            if (!agent || pPreviewPixels().size() != size_t(kW * kH)) continue;
            *box = pFigureBox(*cam, *feet, kFigureReach, kFigureHeight);
            if (pCountIn(*box, pTunicPixel) >= 20) return true;
        }
        return false;
    }
    // Frames for the given time of the clock.
    void Run(DWORD ms, Camera* cam, Vector3* feet) {
        uint32_t agent = 0;
        const DWORD start = GetTickCount();
        do Step(cam, feet, &agent);
        while (GetTickCount() - start < ms);
    }
};

}  // namespace

// The own figure in the middle on the ground; a click on the ground there
// sends 69 for that point, the server's moves carry the figure toward it and
// the camera with it; the heroes stand where the server put them.
TEST_F(ZvWalkWine, TheOwnFigureStandsOnTheGroundAndAClickWalksItThereWithTheCamera) {
    ASSERT_NO_FATAL_FAILURE(EnterOutpost());
    Camera cam{};
    Vector3 feet{};
    Box box{};
    ASSERT_TRUE(WaitForFigure(&cam, &feet, &box)) << "the own figure is not drawn";
    pWalkShot("walk-start");
    // The start faces the outpost's gate in its north wall (+y): the camera
    // behind the figure looks north.
    const float viewX = cam.look.x - cam.eye.x, viewY = cam.look.y - cam.eye.y;
    EXPECT_GT(viewY, 0.95f * std::hypot(viewX, viewY)) << "the start does not face the gate";
    // In the middle of the screen, about its height (72 units seen from 400).
    const float cx = (box.x0 + box.x1) / 2.0f, cy = (box.y0 + box.y1) / 2.0f;
    EXPECT_NEAR(cx, kW / 2, 30.0f);
    EXPECT_NEAR(cy, kH / 2, 40.0f);
    EXPECT_GT(box.Height(), 30);
    // The figure's colours fill its box from the head to the feet; the
    // ground below it is not the figure's colours, and has many colours (the
    // paving's texture).
    int top = int(kH), bottom = -1;
    const uint32_t figure = pCountIn(box, [&, y = box.y0, x = box.x0](uint32_t p) mutable {
        if (pFigurePixel(p)) top = std::min(top, y), bottom = std::max(bottom, y);
        if (++x > box.x1) x = box.x0, ++y;
        return pFigurePixel(p);
    });
    EXPECT_GE(figure, 150u) << "the box holds little figure";
    EXPECT_GE(bottom - top + 1, box.Height() * 7 / 10) << "the figure does not fill its height";
    const Box below{box.x0 - 10, box.y1 + 3, box.x1 + 10, std::min(box.y1 + 25, int(kH) - 1)};
    const uint32_t belowWarm = pCountIn(below, pFigurePixel);
    EXPECT_LT(belowWarm, uint32_t(below.Width() * below.Height() / 20))
        << "the ground below the figure has the figure's colours";
    // The paving's texture in a wide band below the figure's feet, clear of
    // the shadow under them.
    const Box band{20, std::min(box.y1 + 8, int(kH) - 1), int(kW) - 21,
                   std::min(box.y1 + 40, int(kH) - 1)};
    std::vector<uint32_t> colours;
    pCountIn(band, [&](uint32_t p) {
        if (std::find(colours.begin(), colours.end(), p & 0xF0F0F0u) == colours.end())
            colours.push_back(p & 0xF0F0F0u);
        return false;
    });
    EXPECT_GE(colours.size(), 8u) << "the ground below the figure is not textured";

    // The heroes where the server put them, read from its log.
    const std::vector<std::string> log = game.TakeLog();
    for (const char* hero : {"agent 40 appears", "agent 41 appears"}) {
        const std::string line = pLastLine(log, hero);
        float x = 0, y = 0;
        const size_t at = line.find(" at (");
        ASSERT_NE(at, std::string::npos) << hero << ": not in the local world's log";
        ASSERT_EQ(std::sscanf(line.c_str() + at, " at (%f, %f)", &x, &y), 2) << line;
        const Box heroBox = pFigureBox(cam, Vector3{x, y, feet.z}, 22, 80);
        EXPECT_GE(pCountIn(heroBox, pRobePixel), 40u)
            << hero << " is not drawn at (" << x << ", " << y << ")";
    }

    // A click on the ground 400 units ahead along the camera's view.
    const Vector3 dir = pUnit(Vector3{cam.look.x - cam.eye.x, cam.look.y - cam.eye.y, 0});
    const Vector3 target{feet.x + 400 * dir.x, feet.y + 400 * dir.y, feet.z};
    const OnScreen click = pProject(cam, target);
    ASSERT_TRUE(click.ahead);
    InContext([&] {
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        FrameMouseMsg m{0, 0, click.ndcX, click.ndcY, 1, 1, 0};
        FrMsgSendTop(view, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
        m.buttons = 0;
        FrMsgSendTop(view, FR_MSG_MOUSE_UP, reinterpret_cast<FrWord>(&m), 0);
    });
    const Vector3 from = feet, lookFrom = cam.look;
    const float screenGap = std::hypot(click.x - cx, click.y - box.y1);
    Run(1000, &cam, &feet);
    pWalkShot("walk-after");
    const std::vector<std::string> walked = game.TakeLog();
    const std::string request = pLastLine(walked, "<- 69 walk to (");
    float wx = 0, wy = 0;
    ASSERT_EQ(std::sscanf(request.c_str() + request.find("to ("), "to (%f, %f)", &wx, &wy), 2)
        << "no 69 reached the server";
    EXPECT_LT(std::hypot(wx - target.x, wy - target.y), 40.0f)
        << "the walk goes to (" << wx << ", " << wy << "), not to the clicked ground";
    EXPECT_NE(pLastLine(walked, "0x201 agent 10 moves"), "") << "the server sent no move";
    // A second at the server's 288 units a second: well on the way, not past it.
    const float gone = std::hypot(feet.x - from.x, feet.y - from.y);
    const float toward = (feet.x - from.x) * dir.x + (feet.y - from.y) * dir.y;
    EXPECT_GT(toward, 150.0f) << "the figure did not walk toward the click";
    EXPECT_LT(gone, 400.0f) << "the figure went past the click";
    EXPECT_GT(std::hypot(cam.look.x - lookFrom.x, cam.look.y - lookFrom.y), 100.0f)
        << "the camera did not follow";
    // Drawn where it now is, and nearer the clicked ground on the screen.
    box = pFigureBox(cam, feet, kFigureReach, kFigureHeight);
    EXPECT_GE(pCountIn(box, pTunicPixel), 20u) << "the walking figure is not drawn where it is";
    const OnScreen clickNow = pProject(cam, target);
    EXPECT_LT(std::hypot(clickNow.x - (box.x0 + box.x1) / 2.0f, clickNow.y - box.y1),
              screenGap - 10.0f)
        << "on the screen the figure did not come nearer the clicked ground";
}

namespace {

// The figure's legs in a read-back: the figure's pixels below its tunic, as
// places relative to the tunic's middle column and lowest row, so that two
// read-backs of a figure that moved on the screen compare.
std::vector<std::pair<int, int>> pLegs(const Box& box) {
    const std::vector<uint32_t>& px = pPreviewPixels();
    int bottom = -1;
    double sumX = 0;
    uint32_t tunic = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x)
            if (pTunicPixel(px[size_t(y) * size_t(kW) + size_t(x)])) {
                bottom = std::max(bottom, y), sumX += x, ++tunic;
            }
    std::vector<std::pair<int, int>> legs;
    if (!tunic) return legs;
    const int middle = int(std::lround(sumX / tunic));
    for (int y = bottom + 1; y <= std::min(box.y1 + 4, int(kH) - 1); ++y)
        for (int x = std::max(box.x0 - 4, 0); x <= std::min(box.x1 + 4, int(kW) - 1); ++x)
            if (pFigurePixel(px[size_t(y) * size_t(kW) + size_t(x)]))
                legs.emplace_back(x - middle, y - bottom);
    return legs;
}
// The places in one set of legs and not in the other.
uint32_t pLegsDiffer(std::vector<std::pair<int, int>> a, std::vector<std::pair<int, int>> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::pair<int, int>> d;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
    return uint32_t(d.size());
}

}  // namespace

// The character's legs while it walks: read-backs a quarter second apart
// show its legs in different poses (a figure that slides with still legs
// shows the same legs in each), where standing they stay as they are.
TEST_F(ZvWalkWine, TheWalkingFigureShowsTwoLegPosesAQuarterSecondApart) {
    ASSERT_NO_FATAL_FAILURE(EnterOutpost());
    Camera cam{};
    Vector3 feet{};
    Box box{};
    ASSERT_TRUE(WaitForFigure(&cam, &feet, &box)) << "the own figure is not drawn";
    // The legs of read-backs a quarter second apart: how many places the most
    // different two of them differ in, and the fewest legs seen.
    auto readBacks = [&](const char* name, uint32_t* legs) {
        box = pFigureBox(cam, feet, kFigureReach, kFigureHeight);
        std::vector<std::pair<int, int>> last = pLegs(box);
        *legs = uint32_t(last.size());
        uint32_t most = 0;
        for (int k = 0; k < 3; ++k) {
            Run(250, &cam, &feet);
            box = pFigureBox(cam, feet, kFigureReach, kFigureHeight);
            std::vector<std::pair<int, int>> now = pLegs(box);
            pWalkShot(std::string(name) + "-" + std::to_string(k));
            most = std::max(most, pLegsDiffer(last, now));
            *legs = std::min(*legs, uint32_t(now.size()));
            last = std::move(now);
        }
        return most;
    };
    Run(500, &cam, &feet);
    uint32_t legs = 0;
    const uint32_t standing = readBacks("legs-standing", &legs);
    EXPECT_GE(legs, 30u) << "the standing figure's legs are not drawn";
    EXPECT_LE(standing, 4u) << "the standing figure's legs move";

    // A walk 900 units to the right of the camera's view (about three seconds):
    // the legs swing across the screen.
    const Vector3 dir = pUnit(Vector3{cam.look.x - cam.eye.x, cam.look.y - cam.eye.y, 0});
    const CharCliMapPoint to{feet.x + 900 * dir.y, feet.y - 900 * dir.x, 0};
    InContext([&] { ASSERT_EQ(CharCliWalkToPoint(&to), 1u); });
    const Vector3 from = feet;
    Run(500, &cam, &feet);
    const uint32_t walking = readBacks("legs-walking", &legs);
    EXPECT_GT(std::hypot(feet.x - from.x, feet.y - from.y), 150.0f) << "the figure did not walk";
    EXPECT_GE(legs, 30u) << "the walking figure's legs are not drawn";
    EXPECT_GE(walking, 12u) << "the walking figure's legs hold one pose";
}

// The loading screen covers the game view while it fades out: none of the
// view's windows (top-level frames, drawn above all others) shows over it,
// and the party window shows once it has gone.
TEST_F(ZvWalkWine, TheViewsWindowsStayBehindTheLoadingScreenUntilItHasGone) {
    // The context's own clock, a tenth of a second a pass, so that the
    // screen's 3 s fade spans the same frames on a busy machine as on an idle one.
    ASSERT_NO_FATAL_FAILURE(PlayWanderer([this] { SetPassStep(100); }));
    uint32_t coveredFrames = 0, shownOver = 0;
    bool gone = false, party = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        Pump([] { return true; });
        Frames(1);
        InContext([&] {
            const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
            if (!view) return;
            if (!FrGetChild(Game(), UI_GAME_CHILD_LOADING)) {
                gone = true;
                return;
            }
            ++coveredFrames;
            FrameId windows[256];
            const uint32_t n = std::min(FrTreeGetTopLevel(windows, 256), 256u);
            for (uint32_t k = 0; k < n; ++k)
                shownOver +=
                    windows[k] != view && FrIsAncestorOf(view, windows[k]) && FrIsShown(windows[k]);
        });
    }
    ASSERT_TRUE(gone) << "the loading screen did not go";
    // The hidden windows show again at the next frame's start, and the party
    // window opens once the party's heroes have been reported: both come after
    // the screen's going on a busy machine, so the wait is for the window.
    for (int i = 0; i < 300 && !party; ++i) {
        Pump([] { return true; });
        Frames(1);
        InContext([&] {
            const FrameId window = FrGetChild(FrGetChild(Game(), UI_GAME_CHILD_VIEW), 88);
            party = window && FrIsShown(window);
        });
    }
    EXPECT_GT(coveredFrames, 0u) << "no frame showed the view under the loading screen";
    EXPECT_EQ(shownOver, 0u) << "the view's windows showed over the loading screen";
    EXPECT_TRUE(party) << "the party window does not show after the loading screen";
}

// The world map over the outpost (its key M, action 140): the outpost's place
// has its icon, not the magenta stand-in of a picture the rules lack, and a
// click on it opens the info pane, whose picture is the map's own.
TEST_F(ZvWalkWine, TheWorldMapShowsTheOutpostsIconAndItsPictureInTheInfoPane) {
    ASSERT_NO_FATAL_FAILURE(EnterOutpost());
    Frames(5);
    FrameId world = 0, outpost = 0;
    InContext([&] {
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        FrameActionMsg key{140, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
    });
    Frames(15);
    InContext([&] {
        world = FrGetChild(FrGetChild(Game(), UI_GAME_CHILD_VIEW), GM_VIEW_MISSION_MAP);
        outpost = world ? FrGetChild(world, 1 + GM_MAP_WORLD_TAG_FIRST) : 0;
    });
    ASSERT_NE(outpost, 0u) << "the world map does not show the outpost";
    // The placeholder's magenta (176, 0, 176; 255, 0, 255 under the mouse)
    // and a missing picture's (255, 0, 255).
    auto magenta = [] {
        uint32_t n = 0;
        for (uint32_t p : pPreviewPixels())
            n += pR(p) > 140 && pG(p) < 50 && pB(p) > 140 && std::abs(pR(p) - pB(p)) < 40;
        return n;
    };
    pWalkShot("world-map");
    ASSERT_EQ(pPreviewPixels().size(), size_t(kW * kH));
    EXPECT_EQ(magenta(), 0u) << "a place of the world map shows the magenta stand-in";
    // The icon's walls (190, 180, 160) show on the map.
    EXPECT_GE(pPreviewCount(0xBEB4A0), 10u) << "the outpost's icon is not drawn";

    // A click on the place opens the info pane with the outpost's picture
    // (its paving, 150, 148, 140 and 136, 134, 128, inside its walls).
    InContext([&] { FrNotifyParent(outpost, 6, 0, 0); });
    Frames(10);
    FrameId pane = 0;
    bool thumb = false;
    InContext([&] {
        pane = FrGetChild(world, GM_MAP_WORLD_PANE);
        thumb = pane && FrGetChild(pane, GM_MAP_INFO_THUMB) != 0;
    });
    pWalkShot("world-map-pane");
    ASSERT_NE(pane, 0u) << "the click opened no info pane";
    EXPECT_TRUE(thumb) << "the info pane has no picture";
    EXPECT_EQ(magenta(), 0u) << "the info pane's picture is the magenta stand-in";
}
