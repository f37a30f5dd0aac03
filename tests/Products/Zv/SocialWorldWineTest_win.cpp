// The local world's people and purposes reach the running program on the
// real Direct3D 9 device: after Play on a card the game server's greeting
// and the second player's chat line stand in the game view's chat log, a
// line typed after Enter goes out and comes back, the second player,
// invited through the party client, joins the own party, and the quest she
// gives is the active one with its marker until the player reaches it.

#include "ZvLwDeviceFixture_win.h"

#include <functional>
#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/Controls/CtlPage.h"
#include "Products/Zv/Av/AvItem.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "Products/Zv/Chat/GmFriendsList.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Pt/PtSearch.h"
#include "Products/Zv/Chat/GmChatWindow.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliMarks.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharCliNpcMsg.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstTable.h"
#include "client/game/Friend.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

class SocialWorldWine : public ZvLwDeviceWineTest {
protected:
    // Logs in, presses Play on the card of "Wanderer" and waits for the game view.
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
        FrameId view = 0;
        ASSERT_TRUE(Pump([&] {
            InContext([&] { view = FrGetChild(Game(), UI_GAME_CHILD_VIEW); });
            return view != 0;
        })) << "the game view did not start";
    }
    // Draws frames (the connections polled) until done holds; false after about 20 s.
    // everyFrame, when set, looks at each frame (for what may show and go between waits).
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            InContext([] { GcPoll(); });
            Frames(1);
            if (everyFrame) everyFrame();
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    std::function<void()> everyFrame;
    // The game view (in the context).
    static FrameId View() { return FrGetChild(Game(), UI_GAME_CHILD_VIEW); }
    // The game view's chat window (in the context).
    static FrameId Chat() {
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        return view ? FrGetChild(view, GM_VIEW_CHILD_CHAT) : 0;
    }
    // The channels of the chat log's lines, oldest first (in the context).
    static std::vector<uint32_t> LogChannels() {
        std::vector<uint32_t> out;
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        const FrameId chat = view ? FrGetChild(view, GM_VIEW_CHILD_CHAT) : 0;
        const FrameId log = chat ? FrGetChild(chat, GM_CHAT_CHILD_LOG) : 0;
        if (!log) return out;
        const FrameId list = CtlQuery7FFFFFFC(FrGetChild(log, 0));
        FrameId item = 0;
        uint32_t id = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
        while (item) {
            out.push_back(FrGetUserData(item));
            CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, id, &item, &id);
        }
        return out;
    }
};

std::u16string pLineText(FrameId line) {
    char16_t buffer[160] = {};
    CtlEditGetText(line, 160, buffer);
    return buffer;
}

// The game view's child of the quest completion display.
constexpr uint32_t kChildQuestComplete = 8;

bool pHas(const std::vector<uint32_t>& v, uint32_t x) {
    for (uint32_t e : v)
        if (e == x) return true;
    return false;
}

TEST_F(SocialWorldWine, ChatQuestAndPartyOfTheLocalWorldReachTheGameView) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // The server's greeting (channel 10) and, two seconds in, the second
    // player's line on channel 3.
    std::vector<uint32_t> channels;
    const bool chatted = Pump([&] {
        InContext([&] { channels = LogChannels(); });
        return pHas(channels, 10) && pHas(channels, 3);
    });
    std::string seen;
    for (uint32_t c : channels) seen += " " + std::to_string(c);
    EXPECT_TRUE(chatted) << "the chat log's lines are on channels" << seen;

    // The own party with the player; the second player, invited, joins it.
    uint32_t party = 0, members = 0;
    InContext([&] {
        party = PyCliGetOwnPartyId();
        members = PyCliGetPlayerCount(0);
        PyCliInvitePlayer(2);
    });
    EXPECT_EQ(party, 1u);
    EXPECT_EQ(members, 1u);
    const bool joined = Pump([&] {
        InContext([&] { members = PyCliGetPlayerCount(0); });
        return members == 2;
    });
    EXPECT_TRUE(joined) << "the invited player did not join the party";
    InContext([&] { channels = LogChannels(); });
    EXPECT_TRUE(pHas(channels, 11)) << "no party line from the joined player";
}

// The quest from the second player: walking up to her (she stands at
// (-1250, 250) in the outpost) she gives it, active with its marker on the
// compass; walking to the marker finishes it, and the completion display shows.
TEST_F(SocialWorldWine, TheSecondPlayerGivesTheQuestAndItsMarkerEndsIt) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    uint32_t quest = 0, map = 0;
    float marker[4] = {};
    InContext([&] { CharCliMoveToPoint(-1250.0f, 150.0f, 0); });
    const bool given = Pump([&] {
        InContext([&] { CharCliQuestGetActiveMarker(&quest, marker, &map); });
        return quest != 0;
    });
    ASSERT_TRUE(given) << "walking up to the second player gave no quest";
    std::u16string name;
    InContext([&] { name = CharCliQuestGet(quest)->name; });
    EXPECT_EQ(name, std::u16string(u"\x108\x107The Lost Satchel\x1"));
    EXPECT_EQ(marker[0], 600.0f);
    EXPECT_EQ(marker[1], -400.0f);

    InContext([&] { CharCliMoveToPoint(marker[0], marker[1], 0); });
    FrameId display = 0;
    const bool done = Pump([&] {
        InContext([&] {
            const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
            display = view ? FrGetChild(view, kChildQuestComplete) : 0;
        });
        return display != 0;
    });
    EXPECT_TRUE(done) << "no completion display at the marker";
    InContext(
        [&] { EXPECT_EQ(CharCliQuestGet(quest), nullptr) << "the quest stays after it is done"; });
}

// As a player types: Enter opens the chat line, the characters go into it,
// and Enter sends the line, which the server repeats on channel 3 as the
// player's line; the line is then empty and has given up the focus.
TEST_F(SocialWorldWine, EnterOpensTheChatLineAndEnterSendsIt) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // The greeting of the second player first: the log then has its channel-3 line.
    std::vector<uint32_t> channels;
    ASSERT_TRUE(Pump([&] {
        InContext([&] { channels = LogChannels(); });
        return pHas(channels, 3);
    }));
    size_t before = 0;
    FrameId line = 0, focus = 0;
    InContext([&] {
        before = LogChannels().size();
        // The local world's key table binds Enter to action 136 (this
        // fixture's archive has no game-rule table).
        uint32_t keys[FR_KEY_COUNT];
        FrGetKeyMap(FR_KEY_COUNT, keys);
        keys[20] = 136;
        FrSetKeyMap(FR_KEY_COUNT, keys);
        FrKeyOnDown(20, 0, 0);  // Enter
        FrKeyOnUp(20, 0, 0);
        line = FrGetChild(Chat(), GM_CHAT_CHILD_MESSAGE);
        focus = FrGetFocus();
    });
    ASSERT_NE(line, 0u);
    EXPECT_EQ(focus, line) << "Enter did not focus the chat line";
    std::u16string typed;
    InContext([&] {
        // Each character after its key's press, as the platform delivers them
        // (letters are their capitals' key codes, the space is key 21).
        for (char16_t c : std::u16string(u"hi all")) {
            const uint32_t key = c == u' ' ? 21u : uint32_t(c - u'a' + u'A');
            FrKeyOnDown(key, 0, 0);
            FrKeyOnChar(c, 0, 0);
            FrKeyOnUp(key, 0, 0);
        }
        typed = pLineText(line);
        FrKeyOnDown(20, 0, 0);
        FrKeyOnUp(20, 0, 0);
    });
    EXPECT_EQ(typed, u"hi all");
    const bool echoed = Pump([&] {
        InContext([&] { channels = LogChannels(); });
        return channels.size() > before && channels.back() == 3;
    });
    EXPECT_TRUE(echoed) << "the sent line did not come back on channel 3";
    InContext([&] {
        typed = pLineText(line);
        focus = FrGetFocus();
    });
    EXPECT_TRUE(typed.empty());
    EXPECT_NE(focus, line);
}

// The auth server reports the friends list as the character enters: the
// friends window lists the second player among the online friends, the
// other friend among the offline ones and the ignored player in its group.
TEST_F(SocialWorldWine, TheFriendsWindowShowsTheSecondPlayerOnline) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    uint32_t ada = 0, bram = 0, vex = 0, status = 9;
    ASSERT_TRUE(Until([&] {
        InContext([&] {
            const FriendRecord* a = FriendFindByName(u"Ada Stone");
            const FriendRecord* b = FriendFindByName(u"Bram Holt");
            const FriendRecord* v = FriendFindByName(u"Grumble Vex");
            if (a && b && v) ada = a->id, bram = b->id, vex = v->id, status = a->status;
        });
        return status != 9;
    })) << "no friend reports reached the friend client";
    EXPECT_EQ(status, 1u) << "the second player is not online";
    FrameId window = 0;
    InContext([&] { window = GmViewWindowSet(View(), GM_FRIENDS_WINDOW_ROW, true, 0); });
    ASSERT_NE(window, 0u);
    Frames(5);
    auto entry = [&](uint32_t group, uint32_t id) {
        FrameId e = 0;
        InContext([&] {
            const FrameId list = FrGetChild(window, GM_FRIENDS_CHILD_LIST);
            const FrameId g = FrGetChild(list, GM_FRIENDS_CHILD_GROUP0 + group);
            e = FrGetChild(FrGetChild(g, GM_FRIENDS_GROUP_ENTRIES), id);
        });
        return e;
    };
    EXPECT_NE(entry(0, ada), 0u) << "the second player is not among the online friends";
    EXPECT_EQ(entry(1, ada), 0u);
    EXPECT_NE(entry(1, bram), 0u) << "the offline friend is not among the offline friends";
    EXPECT_NE(entry(2, vex), 0u) << "the ignored player is not in the ignore group";
}

// The local world's two parties looking for members stand in the party
// search window's list of parties, each in its category's group.
TEST_F(SocialWorldWine, PartySearchListsTwoParties) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(Until([&] {
        bool both = false;
        InContext([&] { both = PyCliSearchGetEntry(41) && PyCliSearchGetEntry(42); });
        return both;
    })) << "the party search entries did not arrive";
    FrameId window = 0;
    InContext([&] { window = GmViewWindowSet(View(), GM_ROW_PARTY_SEARCH, true, 0); });
    ASSERT_NE(window, 0u);
    Frames(5);
    // The rows of a category's group on the parties page, in display order.
    auto rows = [&](uint32_t category) {
        std::vector<uint32_t> ids;
        InContext([&] {
            const FrameId page = CtlQuery68W(FrGetChild(window, PT_SEARCH_CHILD_PAGES), 0);
            const FrameId list = page ? CtlQuery7FFFFFFC(FrGetChild(page, 1)) : 0;
            const FrameId group = list ? CtlQuery69W(list, category) : 0;
            const FrameId entries = group ? FrGetChild(group, 1) : 0;
            FrameId row = 0;
            uint32_t key = 0;
            if (entries) CtlSend67Args4(entries, CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
            while (row) {
                if (FrIsVisible(row)) ids.push_back(key);
                const uint32_t at = key;
                row = 0;
                CtlSend67Args4(entries, CTLFRAMELIST_WALK_NEXT, at, &row, &key);
            }
        });
        return ids;
    };
    EXPECT_EQ(rows(1), (std::vector<uint32_t>{41})) << "the hunting party";
    EXPECT_EQ(rows(2), (std::vector<uint32_t>{42})) << "the mission party";
    EXPECT_TRUE(rows(0).empty());
}

// The quest giver in the outpost: her dialogue's accepting answer gives the
// quest; in the field each beast killed advances its task's counter and the
// mission's objective counter, and the pelt the second task's; back with
// her, talking ends the quest and pays its gold.
TEST_F(SocialWorldWine, KillingTheFieldsBeastsAdvancesTheQuestsTaskCounter) {
    const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
    ASSERT_FALSE(rules.empty()) << "the local world's game rules were not built";
    ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(Until([&] {
        bool ready = false;
        InContext([&] { ready = MsCliGetMapId() == 1 && CharCliGetControlledAgentId() != 0; });
        return ready;
    }));
    constexpr uint32_t kGiver = 33, kAccept = 0x91, kQuest = 2, kWolf = 20, kCoreTalk = 2;
    // Talking is her default action; the server walks the character to her
    // and her first page offers the quest.
    uint32_t action = 99;
    InContext([&] { action = GmCoreActionGetDefault(kGiver); });
    EXPECT_EQ(action, kCoreTalk);
    InContext([&] { GmCoreActionPerform(kCoreTalk, kGiver, 1); });
    std::u16string said;
    ASSERT_TRUE(Until([&] {
        InContext([&] { said = CharCliDialogueSpeaker() == kGiver ? CharCliDialogueText() : u""; });
        return said.find(u"wolf's pelt") != std::u16string::npos;
    })) << "her dialogue did not open with the offer";
    InContext([&] { CharCliDialogSendAnswer(kAccept); });
    ASSERT_TRUE(Until([&] {
        bool got = false;
        InContext([&] { got = CharCliQuestGet(kQuest) != nullptr; });
        return got;
    })) << "the accepting answer gave no quest";
    std::u16string task;
    InContext([&] { task = CharCliQuestGet(kQuest)->task; });
    EXPECT_NE(task.find(u"(0/2)"), std::u16string::npos);

    // Into the field, where the wolf stands.
    const uint32_t district[4] = {2, 0, 0, 0};
    InContext([&] { FrBroadcast(0x10000178, reinterpret_cast<FrWord>(district), 0); });
    ASSERT_TRUE(Until([&] {
        bool ready = false;
        InContext([&] {
            ready = MsCliGetMapId() == 2 && View() && CharCliGetControlledAgentId() != 0 &&
                    AvIsCharacter(kWolf);
        });
        return ready;
    })) << "the field did not start with the wolf";
    uint32_t left = 0;
    InContext([&] { left = CharCliMapCounterB(); });
    EXPECT_EQ(left, 2u) << "the mission's counter does not count the two beasts";
    // The heroes may finish the brute while the pelt is taken up, so the
    // completion display is looked for in every frame from here on.
    bool completionShown = false;
    everyFrame = [&] {
        InContext([&] { completionShown |= View() && FrGetChild(View(), kChildQuestComplete); });
    };
    InContext([&] {
        GmViewSelect(kWolf, 0);
        FrameActionMsg key{128, 0, 0};  // the attack key: act on the target
        FrMsgSendTop(View(), FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(View(), FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
    });
    ASSERT_TRUE(Until([&] {
        InContext([&] {
            const CharCliQuest* q = CharCliQuestGet(kQuest);
            task = q ? q->task : u"";
        });
        return task.find(u"(1/2)") != std::u16string::npos;
    })) << "killing the wolf did not advance the task";
    uint32_t reached = 0;
    InContext([&] {
        reached = CharCliMapCounterA();
        left = CharCliMapCounterB();
    });
    EXPECT_EQ(reached, 1u);
    EXPECT_EQ(left, 1u);

    // The wolf's pelt picked up, and the brute killed (with the heroes'
    // help): both tasks are done, the mission's counter is full and its end
    // shows the completion display.
    constexpr uint32_t kBrute = 21, kPeltDrop = 200, kCoreAttack = 0, kCorePickUp = 3;
    ASSERT_TRUE(Until([&] {
        bool shown = false;
        InContext([&] { shown = AvGetItem(kPeltDrop) != nullptr; });
        return shown;
    })) << "the wolf left no pelt";
    InContext([&] { GmCoreActionPerform(kCorePickUp, kPeltDrop, 1); });
    ASSERT_TRUE(Until([&] {
        InContext([&] {
            const CharCliQuest* q = CharCliQuestGet(kQuest);
            task = q ? q->task : u"";
        });
        return task.find(u"(1/1)") != std::u16string::npos;
    })) << "the pelt picked up did not advance the second task";
    InContext([&] { GmCoreActionPerform(kCoreAttack, kBrute, 1); });
    ASSERT_TRUE(Until([&] {
        InContext([&] {
            const CharCliQuest* q = CharCliQuestGet(kQuest);
            task = q ? q->task : u"";
            left = CharCliMapCounterB();
        });
        return task.find(u"(2/2)") != std::u16string::npos && left == 0;
    })) << "killing the brute did not finish the first task and the mission";
    ASSERT_TRUE(Until([&] { return completionShown; }))
        << "the mission's end showed no completion display";
    everyFrame = nullptr;

    // Back in the outpost, talking to her ends the quest with its reward.
    const uint32_t outpost[4] = {1, 0, 0, 0};
    InContext([&] { FrBroadcast(0x10000178, reinterpret_cast<FrWord>(outpost), 0); });
    uint32_t gold = 0;
    ASSERT_TRUE(Until([&] {
        bool ready = false;
        InContext([&] {
            ready = MsCliGetMapId() == 1 && View() && AvIsCharacter(kGiver) &&
                    CharCliQuestGet(kQuest) != nullptr;
            gold = ItCliGetGoldCharacter();
        });
        return ready && gold != 0;
    })) << "the outpost did not start with her and the quest";
    InContext([&] { GmCoreActionPerform(kCoreTalk, kGiver, 1); });
    uint32_t goldAfter = 0;
    ASSERT_TRUE(Until([&] {
        bool gone = false;
        InContext([&] {
            gone = CharCliQuestGet(kQuest) == nullptr;
            goldAfter = ItCliGetGoldCharacter();
        });
        return gone && goldAfter != gold;
    })) << "talking to her did not end the quest with its gold";
    EXPECT_EQ(goldAfter, gold + 250);
}

// Choosing the second player as the target (as Tab does) offers her to the
// party window's invitation, whose name field shows her name as its hint:
// the character client's player names are encoded literals already, and
// wrapping one as a plain string stopped the program on the text parser's
// assertion.
TEST_F(SocialWorldWine, TargetingTheSecondPlayerOffersHerToThePartyWindow) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    constexpr uint32_t kAda = 11;
    ASSERT_TRUE(Until([&] {
        bool known = false;
        InContext([&] { known = AvIsCharacter(kAda) != 0; });
        return known;
    })) << "the second player's agent did not appear";
    InContext([&] { GmViewSelect(kAda, 0); });
    Frames(20);
    uint32_t target = 0;
    InContext([&] { target = AvGetTarget(); });
    EXPECT_EQ(target, kAda);
}

// The compass events that reached the game view's frames, as recorded by a
// frame subscribed to them: pings {x, y, colour} and lines {sender, line id,
// count, points}.
struct CompassSeen {
    std::vector<std::vector<uint32_t>> pings, lines;
};
CompassSeen& pCompassSeen() {
    static CompassSeen seen;
    return seen;
}
uint32_t pCompassWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CHAR_EVENT_COMPASS_PING && w) {
        const auto* p = reinterpret_cast<const uint32_t*>(w);
        pCompassSeen().pings.push_back({p[0], p[1], p[2]});
        return 0;
    }
    if (msg->msgId == CHAR_EVENT_COMPASS_LINE && w && l >= 12) {
        const auto* p = reinterpret_cast<const uint32_t*>(w);
        pCompassSeen().lines.emplace_back(p, p + l / 4);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Once in the party the second player pings the compass where she stands
// ((-1250, 250): the message point (-13, 3)), and the player's own compass
// line goes out to the server and comes back as the line of the player.
TEST_F(SocialWorldWine, TheSecondPlayerPingsTheCompassAndTheOwnLineComesBack) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    pCompassSeen() = CompassSeen{};
    uint32_t player = 0;
    InContext([&] {
        ASSERT_NE(FrGetChild(View(), GM_CHILD_COMPASS), 0u) << "no compass";
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pCompassWatcher, 0, nullptr);
        ASSERT_NE(watcher, 0u);
        FrSubscribe(watcher, CHAR_EVENT_COMPASS_PING);
        FrSubscribe(watcher, CHAR_EVENT_COMPASS_LINE);
        PyCliInvitePlayer(2);
        player = MsCliGetPlayerId();
    });
    ASSERT_TRUE(Until([&] { return !pCompassSeen().pings.empty(); }))
        << "no ping of the second player reached the compass";
    EXPECT_EQ(pCompassSeen().pings[0], (std::vector<uint32_t>{uint32_t(-13), 3u, 0xFFFFD700u}));
    InContext([&] {
        const CharCliCompassPoint points[2] = {{-3, 5}, {7, -2}};
        CharCliSendCompassLine(4, 2, points);
    });
    ASSERT_TRUE(Until([&] { return !pCompassSeen().lines.empty(); }))
        << "the player's line did not come back";
    EXPECT_EQ(pCompassSeen().lines[0],
              (std::vector<uint32_t>{player, 4, 2, 0x0005FFFDu, 0xFFFE0007u}));
    InContext([&] {
        if (const FrameId watcher = FrGetChild(FrGetChild(0, 0), 63)) FrDestroy(watcher);
    });
}

}  // namespace
