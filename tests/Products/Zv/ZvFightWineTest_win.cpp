// A fight with one of the local world's monsters on the real Direct3D 9
// device: after entering the field as "Wanderer" the player selects a
// monster; the attack on it (the core action the target's attack entry
// performs) makes the server walk the character in and swing; a floating
// number rises over the monster, its health drops and at zero it dies, and
// its blows take the character's health down between.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

// The core action of an attack.
constexpr uint32_t kCoreAttack = 0;
constexpr uint32_t kDead = 0x10, kFoe = 3;

class ZvFightWine : public ZvLwDeviceWineTest {
protected:
    // The local world's game rules and the skill pictures of the bar, as the
    // file servers would have delivered them.
    void StoreContent() {
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_FALSE(rules.empty()) << "the local world's game rules were not built";
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        for (uint32_t n = 1; n <= 24; ++n) {
            const std::string name = "skill_" + std::to_string(n) + ".tga";
            const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_LW_BUILT, name.c_str());
            ASSERT_FALSE(bytes.empty()) << name;
            GrDx9TestFileStore(330100 + n, 0, bytes);
        }
    }
    // Logs in, plays "Wanderer" and draws frames until its map's monsters stand in view.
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
                ready = MsCliGetMapId() == 1 && FrGetChild(Game(), UI_GAME_CHILD_VIEW) &&
                        CharCliGetControlledAgentId() != 0;
            });
            return ready;
        })) << "the game view did not start in the outpost";
        // The monsters stand in the explorable area: travel there as the
        // world map's travel does (map, territory, language, district).
        const uint32_t district[4] = {2, 0, 0, 0};
        InContext([&] { FrBroadcast(0x10000178, reinterpret_cast<FrWord>(district), 0); });
        ASSERT_TRUE(Until([&] {
            bool ready = false;
            InContext([&] {
                view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
                own = CharCliGetControlledAgentId();
                AvVitalInfo h{};
                AvGetHealth(kWolf, &h);
                ready = MsCliGetMapId() == 2 && view && own && AvIsCharacter(own) &&
                        AvIsCharacter(kWolf) && h.maximum == 90;
            });
            return ready;
        })) << "the explorable area's view did not start with the wolf and its health";
        Frames(10);
    }
    // Draws frames (the connections polled) until done holds; false after about 20 s.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            InContext([] { GcPoll(); });
            Frames(1);
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    float Health(uint32_t agent) {
        AvVitalInfo h{};
        InContext([&] { AvGetHealth(agent, &h); });
        return h.shown;
    }

    static constexpr uint32_t kWolf = 20, kBrute = 21;
    FrameId view = 0;
    uint32_t own = 0;
};

// Off until the floating number's read is made reliable: about one run in
// three the number's frame comes and goes between two reads of the fixture's
// long frames, and the test fails although the fight is fought.
TEST_F(ZvFightWine, DISABLED_AttackingAMonsterShowsNumbersOverItAndKillsIt) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    InContext([&] {
        EXPECT_EQ(CharCliAgentGetAllegiance(kWolf), kFoe);
        EXPECT_EQ(CharCliAgentGetAllegiance(kBrute), kFoe);
    });
    // The wolf, the nearer monster, chosen as a click on it chooses it.
    const uint32_t target = kWolf;
    InContext([&] { GmViewSelect(target, 0); });
    InContext([&] { EXPECT_EQ(AvGetSelection(), target); });
    EXPECT_NEAR(Health(target), 1.0f, 1e-3f);

    InContext([&] { GmCoreActionPerform(kCoreAttack, target, 1); });
    // The server closes in and swings: a number rises over the monster.
    bool numberSeen = false;
    ASSERT_TRUE(Until([&] {
        InContext([&] {
            numberSeen = numberSeen || FrGetChild(view, GmViewOverheadChildId(1, target)) != 0;
        });
        return numberSeen;
    })) << "no floating number over the monster; its health is "
        << Health(target);
    EXPECT_LT(Health(target), 0.999f) << "its health did not drop";
    // Blows of 30 points: the wolf's 90 go in three of them. It strikes back
    // between them (6 of the character's 500 points a blow, which its
    // regeneration wins back afterwards).
    float lowest = 1.0f;
    EXPECT_TRUE(Until([&] {
        uint32_t flags = 0;
        InContext([&] { flags = AvCharDataGetFlags(target); });
        lowest = std::min(lowest, Health(own));
        return (flags & kDead) != 0;
    })) << "the monster did not die";
    EXPECT_NEAR(Health(target), 0.0f, 1e-3f);
    // The wolf's blows themselves are checked on the character's health in the
    // peer test: here the fixture's long frames let regeneration win them back
    // between two reads, so only their bound is checked.
    EXPECT_GT(lowest, 0.9f);
}

}  // namespace
