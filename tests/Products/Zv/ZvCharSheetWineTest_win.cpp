// The character's own state from the local world's game server on the real
// Direct3D 9 device: after entering the world as "Wanderer" the skill bar's
// eight slots hold the sheet's skills, the energy and health bars are filled
// to the client's values from the server; in the explorable area (a travel
// from the outpost the character enters) a click on the first skill spends
// energy (the bar shortens), starts the slot's recharge and puts the
// skill's effect on the effect monitor until the server ends them; a point
// bought in the deck builder's attribute list is confirmed by the server.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Sk/AttribList.h"
#include "Products/Zv/Sk/GmDeckAttrib.h"
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "LwContent.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliEffect.h"
#include "client/game/CharCliSkill.h"
#include "client/game/ConstTable.h"
#include "client/core/PrApi.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kW = 320, kH = 240;
// Children of the game view: the skill bar, the effect monitor, the energy and health rows.
constexpr uint32_t kSkillBar = 100, kEffects = 74, kStatEnergy = 107, kStatHealth = 108;
constexpr uint32_t kActionDeckBuilder = 143, kRowDeckBuilder = 10;

// The read-back pixel at a root point (y upward), as {r, g, b}.
std::array<int, 3> pAt(float x, float y) {
    const std::vector<uint32_t>& px = pPreviewPixels();
    const int ix = std::clamp(int(x), 0, int(kW) - 1), iy = std::clamp(int(y), 0, int(kH) - 1);
    const uint32_t p = px[size_t(kH - 1 - iy) * kW + size_t(ix)];
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

// A frame's rectangle in read-back pixels (y upward): left, bottom, width, height.
struct Box {
    float x, y, w, h;
};
Box pBox(FrameId f) {
    FrSize size{};
    FrGetGeometry(f, nullptr, &size, nullptr, nullptr);
    const FrPoint low = FrMapPoint(f, FrPoint{0, 0}, 0);
    const FrSize units = FrRectGetScreen();
    const float sx = float(kW) / units.width, sy = float(kH) / units.height;
    return {low.x * sx, low.y * sy, size.width * sx, size.height * sy};
}

int pDistance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// The filled share of a bar along its middle row: the columns nearer the
// colour at its left end (filled in both states the test compares) than the
// colour at its right end.
float pFilled(const Box& b, const std::array<int, 3>& fill, const std::array<int, 3>& empty) {
    const float y = b.y + b.h / 2;
    int filled = 0, all = 0;
    for (float x = b.x + 0.5f; x < b.x + b.w; x += 1, ++all) {
        const auto c = pAt(x, y);
        filled += pDistance(c, fill) < pDistance(c, empty);
    }
    return all ? float(filled) / float(all) : 0.0f;
}

class ZvCharSheetWine : public ZvLwDeviceWineTest {
protected:
    // The local world's game rules (skill rows and attributes) and the skill
    // pictures the bar draws, as the file servers would have delivered them.
    void StoreContent() {
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_FALSE(rules.empty()) << "the local world's game rules were not built";
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        // The interface's pictures and texts of the content set.
        std::vector<LwFile> files;
        std::string error;
        ASSERT_TRUE(LwManifestLoad(ZV_LW_MANIFEST, ZV_LW_BUILT, &files, &error)) << error;
        for (const LwFile& f : files)
            if (f.name.rfind("uicontent:", 0) == 0 || f.name.rfind("texts:", 0) == 0)
                GrDx9TestFileStore(f.fileId, 0, std::vector<uint8_t>(f.data.begin(), f.data.end()));
    }
    // Logs in, plays "Wanderer" and draws frames until its sheet has arrived.
    void EnterWorld() {
        GcLoginRecord login{};
        ASSERT_NO_FATAL_FAILURE(LogIn(&login));
        InContext([&] {
            ASSERT_NO_FATAL_FAILURE(StartUi());
            FrNotifyParent(PregameChild(UI_PREGAME_CHILD_LOGIN), 6,
                           reinterpret_cast<FrWord>(&login), 0);
            ASSERT_EQ(UiGetState(), UI_STATE_CHARSELECT);
        });
        Frames(10);
        InContext([&] {
            const FrameId selection = PregameChild(UI_PREGAME_CHILD_SELECTION);
            FrSendMsg(selection, UI_CHSEL_MSG_SELECT_NAME, reinterpret_cast<FrWord>(u"Wanderer"),
                      0);
            const FrameId play = FrGetChild(selection, UI_CHSEL_CHILD_PLAY);
            ASSERT_NE(play, 0u);
            FrNotifyParent(play, 6, 0, 0);
        });
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
                agent = CharCliGetControlledAgentId();
                const CharCliSkillSlot* last = agent ? CharCliSkillbarGetSlot(agent, 7) : nullptr;
                ready = view && last && last->skillId != 0 && AvIsCharacter(agent);
            });
            return ready;
        })) << "the game view did not start with the character's skill bar";
        InContext([] {
            const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
            FrSubscribe(watcher, FR_MSG_FRAME_END);
        });
        Frames(20);
    }
    // Travels to the explorable area (map 2, where skills are used: in the
    // outpost a click on the bar opens the deck builder) as the world map's
    // travel does, and waits until the view shows its character's skill bar.
    void TravelToTheArea() {
        const uint32_t district[4] = {2, 0, 0, 0};  // map, territory, language, district
        InContext([&] {
            ASSERT_EQ(MsCliGetMapId(), 1u) << "the character is not in the outpost";
            FrBroadcast(0x10000178, reinterpret_cast<FrWord>(district), 0);
        });
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
                agent = CharCliGetControlledAgentId();
                const CharCliSkillSlot* last = agent ? CharCliSkillbarGetSlot(agent, 7) : nullptr;
                ready = MsCliGetMapId() == 2 && MsCliGetInstanceType() == 1 && view && last &&
                        last->skillId != 0 && AvIsCharacter(agent);
            });
            return ready;
        })) << "the explorable area's view did not start with the character's skill bar";
        Frames(20);
    }
    // Draws frames (the connections polled) until done holds. The server's
    // answers and its timers run on its own wall clock, so the wait is bounded
    // by wall time, a minute, however slowly a loaded machine draws the frames.
    bool Until(const std::function<bool()>& done) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 60000) {
            InContext([] { GcPoll(); });
            Frames(1);
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    // A left click at the middle of a frame (a skill bar slot uses its skill).
    void Click(FrameId f) {
        InContext([&] {
            FrSize size{};
            FrGetGeometry(f, nullptr, &size, nullptr, nullptr);
            const FrPoint at = FrMapPoint(f, {size.width / 2, size.height / 2}, 0);
            const FrSize screen = FrRectGetScreen();
            const FrMouseEvent e{0, 0, at.x / screen.width, at.y / screen.height, 0, 0};
            FrMouseOnMove(&e);
            FrMouseEvent down = e;
            down.held = 1;
            FrMouseOnDown(&down);
            FrMouseOnUp(&e);
        });
    }
    void Press(uint32_t action) {
        InContext([&] {
            FrameActionMsg key{action, 0, 0};
            FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
            FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        });
    }
    Box PaneBox(uint32_t child, uint32_t grandchild = 0xFFFFFFFFu) {
        Box b{};
        InContext([&] {
            FrameId f = FrGetChild(view, child);
            if (f && grandchild != 0xFFFFFFFFu) f = FrGetChild(f, grandchild);
            ASSERT_NE(f, 0u) << "no pane " << child;
            b = pBox(f);
        });
        return b;
    }
    float Energy() {
        AvVitalInfo v{};
        InContext([&] { AvGetEnergy(agent, &v); });
        return v.shown;
    }

    FrameId view = 0;
    uint32_t agent = 0;
};

TEST_F(ZvCharSheetWine, TheSheetFillsTheBarsAndASkillSpendsEnergyAndShowsItsEffect) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());

    // The sheet of a level-20 character of profession 2: four common skills,
    // then three of its profession and the fight's dart (skill 25, the local
    // world's skill cast at a foe); 40 energy (20 + level) at three quarters,
    // 500 health (100 + 20 level) full.
    const uint32_t bar[8] = {1, 2, 3, 4, 17, 18, 19, 25};
    InContext([&] {
        for (uint32_t slot = 0; slot < 8; ++slot)
            EXPECT_EQ(CharCliSkillbarGetSlot(agent, slot)->skillId, bar[slot]) << slot;
        AvVitalInfo energy{}, health{};
        AvGetEnergy(agent, &energy);
        AvGetHealth(agent, &health);
        EXPECT_EQ(energy.maximum, 40u);
        EXPECT_EQ(health.maximum, 500u);
        EXPECT_NEAR(health.shown, 1.0f, 1e-3f);
    });
    // Energy from the server's three quarters on (it regenerates on the frames' clock).
    const float energyBefore = Energy();
    EXPECT_GE(energyBefore, 0.75f - 1e-3f);
    ASSERT_EQ(pPreviewPixels().size(), size_t(kW * kH)) << "no frame was read back";

    // The bars as drawn: the health bar full, the energy bar filled to the
    // client's value (compared where the colour at its left end, filled, and
    // at its right end, empty once the skill spent energy, meet).
    const Box energyBar = PaneBox(kStatEnergy, GM_STATUS_CHILD_ENERGY);
    const Box healthBar = PaneBox(kStatHealth, GM_STATUS_CHILD_HEALTH);
    const auto healthLeft = pAt(healthBar.x + healthBar.w * 0.1f, healthBar.y + healthBar.h / 2);
    const auto healthRight = pAt(healthBar.x + healthBar.w * 0.95f, healthBar.y + healthBar.h / 2);
    EXPECT_LT(pDistance(healthLeft, healthRight), 40) << "the health bar is not full";
    const auto fill = pAt(energyBar.x + energyBar.w * 0.1f, energyBar.y + energyBar.h / 2);
    Frames(10);  // full again on the test's clock
    const auto fullRight = pAt(energyBar.x + energyBar.w * 0.97f, energyBar.y + energyBar.h / 2);
    EXPECT_NEAR(Energy(), 1.0f, 1e-3f);
    EXPECT_LT(pDistance(fill, fullRight), 40) << "the full energy bar is not filled";

    // In the explorable area, the first skill (a click on its slot): 5 of
    // 40 energy, 4 s of recharge, an effect of 3 s.
    // In the outpost the bar is edited in the deck builder: a click on a
    // slot opens it for the controlled agent; its key closes it.
    auto deckBuilder = [&] {
        FrameId f = 0;
        InContext([&] { f = FrGetChild(view, GM_VIEW_WINDOW_FIRST + kRowDeckBuilder); });
        return f;
    };
    FrameId outpostSlot = 0;
    InContext([&] { outpostSlot = FrGetChild(FrGetChild(view, kSkillBar), 0); });
    ASSERT_NE(outpostSlot, 0u);
    Click(outpostSlot);
    Frames(2);
    EXPECT_NE(deckBuilder(), 0u) << "the outpost's skill bar click opened no deck builder";
    Press(kActionDeckBuilder);
    Frames(2);
    EXPECT_EQ(deckBuilder(), 0u) << "the deck builder's key left it open";

    ASSERT_NO_FATAL_FAILURE(TravelToTheArea());
    const Box areaEnergyBar = PaneBox(kStatEnergy, GM_STATUS_CHILD_ENERGY);
    FrameId firstSlot = 0;
    InContext([&] { firstSlot = FrGetChild(FrGetChild(view, kSkillBar), 0); });
    ASSERT_NE(firstSlot, 0u);
    // Each slot's picture shows under its ready ring (the skills are usable
    // here): the upper left quarter of every slot, away from the ring and the
    // key label, is not black.
    for (uint32_t slot = 0; slot < 8; ++slot) {
        const Box b = PaneBox(kSkillBar, slot);
        int lit = 0, all = 0;
        for (float y = b.y + b.h * 0.55f; y < b.y + b.h * 0.85f; y += 1)
            for (float x = b.x + b.w * 0.15f; x < b.x + b.w * 0.45f; x += 1, ++all) {
                const auto c = pAt(x, y);
                lit += std::max({c[0], c[1], c[2]}) > 60;
            }
        EXPECT_GT(lit * 2, all) << "slot " << slot << "'s picture is drawn black";
    }
    Click(firstSlot);
    float shown = 0, share = 0;
    std::array<int, 3> empty{};
    // The server ends the effect after three seconds of its own clock: each
    // answer is kept once seen, as a loaded machine may draw few frames in them.
    // The bar is read on the first frame the spent energy and the recharge show.
    bool effect = false, recharging = false, listed = false;
    const bool answered = Until([&] {
        bool nowRecharging = false;
        float nowShown = 0;
        InContext([&] {
            uint32_t cursor = 0;
            const CharCliEffect* e = CharCliEffectEnum(agent, &cursor);
            const FrameId monitor = FrGetChild(view, kEffects);
            effect = effect || (e && e->skillId == 1);
            nowRecharging = CharCliSkillbarGetRechargeMs(agent, 0) > 0;
            listed = listed || (monitor && FrGetChild(monitor, GM_EFFECT_CHILD_SKILL + 1) != 0);
            AvVitalInfo v{};
            AvGetEnergy(agent, &v);
            nowShown = v.shown;
        });
        if (nowRecharging && !recharging) {
            // The frame just read back shows this energy.
            recharging = true;
            shown = nowShown;
            empty = pAt(areaEnergyBar.x + areaEnergyBar.w * 0.97f,
                        areaEnergyBar.y + areaEnergyBar.h / 2);
            share = pFilled(areaEnergyBar, fill, empty);
        }
        return effect && recharging && listed;
    });
    ASSERT_TRUE(answered) << "the server's answer to the skill did not show: effect " << effect
                          << ", recharge " << recharging << ", on the monitor " << listed;
    EXPECT_LT(shown, 0.95f) << "the skill spent no energy";
    EXPECT_GT(pDistance(fill, empty), 40) << "the energy bar did not shorten";
    EXPECT_NEAR(share, shown, 0.06f) << "the energy bar is not filled to the client's value";

    // The server ends the effect after its three seconds and the recharge
    // after its four: the monitor drops the effect, the slot is ready again.
    EXPECT_TRUE(Until([&] {
        bool gone = false;
        InContext([&] {
            const FrameId monitor = FrGetChild(view, kEffects);
            gone = monitor && FrGetChild(monitor, GM_EFFECT_CHILD_SKILL + 1) == 0;
        });
        return gone;
    })) << "the effect stayed on the monitor";
    EXPECT_TRUE(Until([&] {
        uint32_t left = 1;
        InContext([&] { left = CharCliSkillbarGetRechargeMs(agent, 0); });
        return left == 0;
    })) << "the recharge did not end";
}

TEST_F(ZvCharSheetWine, APointBoughtInTheDeckBuilderIsConfirmedByTheServer) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // Attribute 2 of profession 2 at 8 with 148 points free; level 9 costs 11.
    ASSERT_TRUE(Until([&] {
        bool ready = false;
        InContext([&] {
            const CharCliAttribute* a = CharCliAttributeGet(agent, 2);
            ready = a && a->bought == 8 && CharCliAttributePointsFree(agent) == 148;
        });
        return ready;
    })) << "the sheet's attributes did not arrive";
    InContext([&] { PrSetFlag(GM_DECK_PREF_ATTRIB_OPEN, 1); });
    Press(kActionDeckBuilder);
    Frames(5);
    bool clicked = false;
    InContext([&] {
        const FrameId builder = FrGetChild(view, 17 + 10);
        ASSERT_TRUE(builder && FrHasHandler(builder, GmDeckBuilder)) << "no deck builder";
        const FrameId section = FrGetChild(builder, GM_DECK_CHILD_ATTRIBS);
        const FrameId list = section ? FrGetChild(section, GM_DECK_ATTRIB_LIST) : 0;
        const FrameId items = list ? AttribListGetItems(list) : 0;
        const FrameId inc = items ? FrGetChild(FrGetChild(items, 2), ATTRIB_ROW_INC) : 0;
        ASSERT_NE(inc, 0u) << "the deck builder lists no attribute 2";
        FrameNotify n{FrGetChild(inc, 0), 0, FR_NOTIFY_ACTIVATED, 0, 0, 0};
        FrMsgSendTop(inc, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
        clicked = CharCliAttributePendingCount() == 1;
    });
    ASSERT_TRUE(clicked) << "the click sent no request";
    EXPECT_TRUE(Until([&] {
        bool done = false;
        InContext([&] {
            const CharCliAttribute* a = CharCliAttributeGet(agent, 2);
            done = CharCliAttributePendingCount() == 0 && a->bought == 9 &&
                   CharCliAttributePointsFree(agent) == 137;
        });
        return done;
    })) << "the server did not confirm the point";
}

}  // namespace
