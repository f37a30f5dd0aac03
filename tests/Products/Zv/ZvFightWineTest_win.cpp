// A fight with one of the local world's monsters on the real Direct3D 9
// device: after entering the field as "Wanderer" the player selects a
// monster; the attack key (offered as the target's first entry, since the
// character wields a weapon that fights) makes the server walk the character
// in and swing; a floating number rises over the monster with each blow and
// at zero it dies, and its own blows raise numbers over the character. The
// dart on the bar's last slot, used on the brute, walks the character into
// range, casts for 2 s with the cast bar filling, and hurls an ember whose
// number rises over the brute when it lands.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvProj.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Sk/GmSkMonitor.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

// The attack key: the action that acts on the target.
constexpr uint32_t kActionAttackKey = 128;
constexpr uint32_t kDead = 0x10, kFoe = 3;

class ZvFightWine : public ZvLwDeviceWineTest {
protected:
    // The local world's game rules and the skill pictures of the bar, as the
    // file servers would have delivered them.
    void StoreContent() {
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_FALSE(rules.empty()) << "the local world's game rules were not built";
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        for (uint32_t n = 1; n <= 25; ++n) {
            const std::string name = "skill_" + std::to_string(n) + ".tga";
            const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_LW_BUILT, name.c_str());
            ASSERT_FALSE(bytes.empty()) << name;
            GrDx9TestFileStore(330100 + n, 0, bytes);
        }
    }
    // Plays "Wanderer" and draws frames until its map's monsters stand in view.
    void EnterWorld() {
        // The fight's rhythm is the server's clock: the client's frames follow
        // it too, so that what the client shows keeps pace with the blows.
        ASSERT_NO_FATAL_FAILURE(PlayWanderer([this] { UseRealTime(true); }));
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

// What the floating numbers showed, recorded as they happen: each number
// the agent views raise (the event the game view makes its child of), and
// whether a number's frame stood over an agent at the end of a drawn frame.
struct NumberLog {
    FrameId view = 0;
    std::vector<std::array<int32_t, 3>> raised;  // agent, source, value
    std::vector<uint32_t> drawnOver;             // agents
    // The casts that began {agent, skill, f32 bits of the duration} and
    // the skills completed {agent, skill}.
    std::vector<std::array<uint32_t, 3>> activating;
    std::vector<std::array<uint32_t, 2>> completed;
    bool projectileFlew = false;  // a projectile stood at the end of a drawn frame
    bool barShown = false;        // and the cast bar
};
NumberLog& pNumbers() {
    static NumberLog log;
    return log;
}
void pNoteDrawn(uint32_t agent) {
    NumberLog& n = pNumbers();
    if (n.view && FrGetChild(n.view, GmViewOverheadChildId(1, agent)) &&
        std::find(n.drawnOver.begin(), n.drawnOver.end(), agent) == n.drawnOver.end())
        n.drawnOver.push_back(agent);
}
uint32_t pNumberWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_EVENT_FLOAT_NUMBER && w && l >= 10) {
        const auto* words = reinterpret_cast<const FrWord*>(w);
        pNumbers().raised.push_back({int32_t(words[0]), int32_t(words[8]), int32_t(words[9])});
        return 0;
    }
    if (msg->msgId == GM_SK_EVENT_ACTIVATING && w && l >= 4) {
        const auto* words = reinterpret_cast<const uint32_t*>(w);
        pNumbers().activating.push_back({words[0], words[1], words[3]});
        return 0;
    }
    if (msg->msgId == GM_SK_EVENT_COMPLETED && w && l >= 2) {
        const auto* words = reinterpret_cast<const uint32_t*>(w);
        pNumbers().completed.push_back({words[0], words[1]});
        return 0;
    }
    if (msg->msgId == FR_MSG_FRAME_END) {
        for (const auto& r : pNumbers().raised) pNoteDrawn(uint32_t(r[0]));
        NumberLog& n = pNumbers();
        if (AvProjGetActiveCount() > 0) n.projectileFlew = true;
        const FrameId warmup = n.view ? FrGetChild(n.view, GM_CHILD_SKILL_WARMUP) : 0;
        for (uint32_t id = GM_SK_WARMUP_FIRST; warmup && id < GM_SK_WARMUP_FIRST + 4; ++id)
            n.barShown = n.barShown || FrGetChild(warmup, id) != 0;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

TEST_F(ZvFightWine, AttackingAMonsterShowsNumbersOverItAndKillsIt) {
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
    // The character wields the starting axe: the target's menu offers the
    // attack first, and the attack key (act on the target) performs it.
    InContext([&] {
        uint32_t offered[8] = {};
        const uint32_t n = GmCoreActionListFor(GmCoreActionFactsOf(target), offered);
        ASSERT_GE(n, 1u);
        EXPECT_EQ(offered[0], uint32_t(GM_CORE_ATTACK)) << "the attack is not offered first";
    });
    pNumbers() = NumberLog{};
    InContext([&] {
        pNumbers().view = view;
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pNumberWatcher, 0, nullptr);
        ASSERT_NE(watcher, 0u);
        FrSubscribe(watcher, GM_EVENT_FLOAT_NUMBER);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
        FrameActionMsg key{kActionAttackKey, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
    });
    // The character's blows are of 30 points against the wolf's 90, and the
    // wolf strikes back between them (6 of the character's 500 points a blow,
    // which its regeneration wins back afterwards). Each blow raises its
    // number; the heroes strike the wolf too, so numbers are told by striker.
    auto raisedOver = [](uint32_t agent, uint32_t source) {
        std::vector<int32_t> values;
        for (const auto& r : pNumbers().raised)
            if (uint32_t(r[0]) == agent && uint32_t(r[1]) == source) values.push_back(r[2]);
        return values;
    };
    EXPECT_TRUE(Until([&] {
        uint32_t flags = 0;
        InContext([&] {
            flags = AvCharDataGetFlags(target);
            for (uint32_t a : {target, own}) pNoteDrawn(a);
        });
        // The death and the last blow's health are separate messages.
        return (flags & kDead) != 0 && Health(target) < 1e-3f;
    })) << "the monster did not die with its health gone; its health is "
        << Health(target);
    const std::vector<int32_t> onWolf = raisedOver(target, own), onOwn = raisedOver(own, target);
    // A blow of 30 takes what health is left (the heroes' blows take their
    // share), and one that lands as the wolf dies may go with its death
    // unshown: one to three numbers, none above 30, all blows' numbers together
    // no more than its 90.
    ASSERT_FALSE(onWolf.empty()) << "no number over the wolf";
    EXPECT_LE(onWolf.size(), 3u);
    for (int32_t v : onWolf) {
        EXPECT_GT(std::abs(v), 0);
        EXPECT_LE(std::abs(v), 30);
    }
    int32_t all = 0;
    for (const auto& r : pNumbers().raised)
        if (uint32_t(r[0]) == target) all += std::abs(r[2]);
    EXPECT_LE(all, 90);
    ASSERT_FALSE(onOwn.empty()) << "the wolf's blows raised no number over the character";
    for (int32_t v : onOwn) EXPECT_EQ(std::abs(v), 6);
    const auto& drawn = pNumbers().drawnOver;
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), target), drawn.end())
        << "no number's frame stood over the wolf in a drawn frame";
    InContext([&] {
        if (const FrameId watcher = FrGetChild(FrGetChild(0, 0), 63)) FrDestroy(watcher);
    });
}

// The dart, cast at the brute (160 points, 1329 units off, past the dart's
// reach of 1000): the character walks into range, the cast of 2 s begins
// (its event, and the cast bar, as it lasts 1.5 s or more), completes, an
// ember flies, and where it lands the brute's number rises: 20 of 160.
TEST_F(ZvFightWine, TheDartsCastItsBarItsEmberAndItsNumberOverTheBrute) {
    ASSERT_NO_FATAL_FAILURE(StoreContent());
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    constexpr uint32_t kDart = 25, kDartSlot = 7;
    InContext([&] {
        const CharCliSkillSlot* slot = CharCliSkillbarGetSlot(own, kDartSlot);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->skillId, kDart);
        GmViewSelect(kBrute, 0);
        EXPECT_EQ(AvGetSelection(), kBrute);
    });
    pNumbers() = NumberLog{};
    InContext([&] {
        pNumbers().view = view;
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pNumberWatcher, 0, nullptr);
        ASSERT_NE(watcher, 0u);
        for (uint32_t e : {uint32_t(GM_EVENT_FLOAT_NUMBER), uint32_t(FR_MSG_FRAME_END),
                           uint32_t(GM_SK_EVENT_ACTIVATING), uint32_t(GM_SK_EVENT_COMPLETED)})
            FrSubscribe(watcher, e);
        GmSkUseSlot(own, kDartSlot);
    });
    auto dartNumbers = [&] {
        std::vector<int32_t> values;
        for (const auto& r : pNumbers().raised)
            if (uint32_t(r[0]) == kBrute && uint32_t(r[1]) == own) values.push_back(std::abs(r[2]));
        return values;
    };
    EXPECT_TRUE(Until([&] {
        InContext([&] { pNoteDrawn(kBrute); });
        return !dartNumbers().empty();
    })) << "no number rose over the brute";
    ASSERT_EQ(pNumbers().activating.size(), 1u) << "the cast did not begin once";
    EXPECT_EQ(pNumbers().activating[0][0], own);
    EXPECT_EQ(pNumbers().activating[0][1], kDart);
    EXPECT_EQ(pNumbers().activating[0][2], 0x40000000u);  // 2.0 s, the server's time
    const auto& done = pNumbers().completed;
    EXPECT_NE(std::find(done.begin(), done.end(), std::array<uint32_t, 2>{own, kDart}), done.end())
        << "the cast did not complete";
    EXPECT_TRUE(pNumbers().barShown) << "the cast bar did not show";
    EXPECT_TRUE(pNumbers().projectileFlew) << "no ember flew";
    EXPECT_EQ(dartNumbers(), std::vector<int32_t>{20});
    EXPECT_NEAR(Health(kBrute), 1.0f - 20.0f / 160.0f, 1e-3f);
    InContext([&] {
        if (const FrameId watcher = FrGetChild(FrGetChild(0, 0), 63)) FrDestroy(watcher);
    });
}

}  // namespace
