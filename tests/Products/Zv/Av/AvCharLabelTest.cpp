// A character view's name text and label, its displayed profession and its
// party-member flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../Engine/frame/TextTestUtil.h"
#include "AvCharTestFixture.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/TextDecode.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/CpsApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstText.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliNames.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

using namespace avchar_test;

// The text source and the vector both use this count, so it must stay above the highest id a test
// fills in, which is 32577.
constexpr uint32_t kStrings = 40000;
// The two players differ only in that Enter names 5 as the instance's own player, so a case turns
// from "own" to "other" by its player id alone.
constexpr uint32_t kOwnPlayer = 5, kOtherPlayer = 6;
// SetUp gives these guilds ten members without the flag, two with it and one with it. Any other
// index, such as 9, stands for a guild the client does not know.
constexpr uint32_t kOwnGuild = 3, kBigGuild = 4, kSoloGuild = 7;

// Holds the last decoded text, because the decode callback has no return value. Decode resets it
// before each request, so one result cannot pass for the next.
std::u16string g_decoded;
void pTake(uint32_t, const char16_t* text) { g_decoded = text; }

// Each test builds real client state (guilds, players, agents, party), enters an instance and then
// creates views that read that state. Label texts come back encoded, so they go through the text
// store and a fake string file, where every message id has its own brackets. The decoded string
// therefore shows which message the view chose. Tests that repeat the setup must clear the views
// and stores in between, since the stores are global.
class AvCharLabelTest : public AvCharModelTest {
protected:
    void SetUp() override {
        AvCharModelTest::SetUp();
        TextServiceRegister();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        TimeSetContextTime(1000, 0x01D0000000000000ull);
        m_log = LogQueueOpen(0);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, kStrings);
        TextSetFileAccess(FakeFiles::Access());
        // The name must equal the key under which the string file is stored below, or the
        // requested file would not be found.
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
        // Each text shows its own mark around the name (first placeholder)
        // and the tag (second).
        std::vector<std::u16string> strings(kStrings, u"-");
        // Id 8 is the bare name. An id that is not filled in decodes to "-", so a wrongly chosen
        // message shows up at once in a failed comparison.
        strings[8] = u"%str1%";
        strings[2067] = u"%str1% [%str2%]";
        strings[2068] = u"%str1% {%str2%}";
        strings[32577] = u"%str1% <%str2%>";
        strings[2027] = u"%str1% (dead)";
        FakeFiles::Files()[u"#0"] = FileOf(strings);

        // Starts from an empty agent world, because the tests add agents under fixed ids and
        // expect each add to succeed.
        AgWorldShutdown();
        GuCliSetOwn(kOwnGuild, kKey, u"member");
        SetGuild(kOwnGuild, 0, 10);
        SetGuild(kBigGuild, 1, 2);
        SetGuild(kSoloGuild, 1, 1);
    }
    void TearDown() override {
        // The views go first, while the agents, players and guilds they were built from still
        // exist. The stores follow, and the text context goes near the end.
        AvShutdown();
        CpsCloseAll();  // the own player's composite
        CharCliAgentShutdown();
        CharCliShutdown();
        CharCliNamesShutdown();
        GuCliShutdown();
        PyCliShutdown();
        MsCliShutdown();
        AgWorldShutdown();
        LogQueueClose(m_log);
        // The context is taken out of use before it is destroyed, so the current pointer does not
        // dangle.
        PropSetCurrent(nullptr);
        PropDestroy(m_context);
        AvCharModelTest::TearDown();
    }
    static void SetGuild(uint32_t index, uint32_t flags, uint32_t members) {
        // Zeroing the record also ends the two-letter tag written below with a null character.
        GuCliGuild g{};
        g.words[2] = members;
        g.words[35] = flags;
        // All guilds share the tag "TG", so only the brackets around it can tell the cases apart.
        g.tag[0] = u'T';
        g.tag[1] = u'G';
        GuCliSetGuild(index, &g);
    }
    // Enters an instance of the type (the own player is kOwnPlayer) and
    // starts the presentation in it.
    static void Enter(uint32_t type) {
        MsCliInstance instance{};
        // In these tests type 0 is an outpost and type 1 is an explorable area, which also counts
        // as a party instance.
        instance.type = type;
        instance.mapId = 1;
        instance.playerId = kOwnPlayer;
        MsCliSetInstance(&instance);
        // The presentation starts after the instance is set, so views made from here on find the
        // right type and own player.
        AvInit();
    }
    // The agent must exist before its view is created. An id can be added again only after the
    // world has been shut down.
    static void AddAgent(uint32_t id) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1.0f, 0.0f};
        EXPECT_EQ(AgWorldAddAgent(&info), 1u);
    }
    // A character with the record flags and profession on a type row of its own.
    static CAvChar* AddCharacter(uint32_t id, uint32_t recordFlags, uint32_t profession = 0) {
        uint32_t words[CHAR_NPC_ROW_WORDS] = {};
        words[CHAR_RECORD_FLAGS] = recordFlags;
        words[CHAR_RECORD_PROFESSION] = profession;
        // Gives each agent its own row, so agent 50 uses row 10 and key CHAR_KEY_TYPE + 10. Ids
        // must be 40 or more, as the unsigned subtraction would wrap below that.
        const uint32_t row = id - 40;
        CharCliNpcRowSet(row, words);
        AddAgent(id);
        AvCreateCharView(id, CHAR_KEY_TYPE + row);
        // Yields null both when no view was made and when the view is not a character, so callers
        // check the result before using it.
        return AvGetCharView(id) ? dynamic_cast<CAvChar*>(AvGetCharView(id)) : nullptr;
    }
    // A player's character named "Ann" in the guild.
    static CAvChar* AddPlayer(uint32_t id, uint32_t player, uint32_t guild) {
        CharCliPlayerSet(player, id, u"Ann");
        AddAgent(id);
        // The guild is stored with the agent's data before the view exists. The field has 16 bits,
        // so larger guild indexes would be cut off.
        AvCharDataGet(id)->guildId = uint16_t(guild);
        AvCreatePlayerView(id, CHAR_KEY_PLAYER + player, player);
        return AvGetCharView(id) ? dynamic_cast<CAvChar*>(AvGetCharView(id)) : nullptr;
    }
    // The text as the text store shows it.
    static std::u16string Decode(EncodedText text) {
        // A marker no test expects. It remains if the text is null or the callback has not run by
        // the end of the pump, so an earlier result cannot satisfy a check.
        g_decoded = u"(none)";
        if (!text) return g_decoded;
        TextRequestDecode(text, pTake, 0);
        TextPump(40);
        return g_decoded;
    }
    static constexpr uint8_t kKey[16] = {1};
    PropContext* m_context = nullptr;
    LogQueueRec* m_log = nullptr;
};

TEST_F(AvCharLabelTest, PlayerNamesCarryTheirGuildTagByInstanceAndGuild) {
    // Outside an outpost a known guild always gives "[TG]". In an outpost the own guild gives
    // "{TG}", and a flagged guild gives "<TG>" only with more than one member. The own-name flag
    // drops the tag only from the own player's name, as the last three rows show.
    const struct {
        const char* what;
        uint32_t instanceType, player, guild;
        bool ownNameFlag;
        const char16_t* shown;
    } cases[] = {
        {"no guild", 1, kOtherPlayer, 0, false, u"Ann"},
        {"a guild outside an outpost", 1, kOtherPlayer, kOwnGuild, false, u"Ann [TG]"},
        {"the own guild in an outpost", 0, kOtherPlayer, kOwnGuild, false, u"Ann {TG}"},
        {"a flagged guild of two", 0, kOtherPlayer, kBigGuild, false, u"Ann <TG>"},
        {"a flagged guild of one", 0, kOtherPlayer, kSoloGuild, false, u"Ann [TG]"},
        {"a guild that is not known", 0, kOtherPlayer, 9, false, u"Ann"},
        {"own character, own-name flag", 0, kOwnPlayer, kOwnGuild, true, u"Ann"},
        {"own character without the flag", 0, kOwnPlayer, kOwnGuild, false, u"Ann {TG}"},
        {"own-name flag, another player", 0, kOtherPlayer, kOwnGuild, true, u"Ann {TG}"},
    };
    for (const auto& c : cases) {
        Enter(c.instanceType);
        CharCliSetOwnNameFlag(c.ownNameFlag ? 1 : 0);
        CAvChar* v = AddPlayer(40, c.player, c.guild);
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(Decode(v->GetDisplayName()), std::u16string(c.shown)) << c.what;
        // Every case adds agent 40 again and may change the instance type, so the views,
        // composites, agent data and world are cleared here.
        AvShutdown();
        CpsCloseAll();
        CharCliAgentShutdown();
        AgWorldShutdown();
    }
}

TEST_F(AvCharLabelTest, OthersAreMarkedDeadAndUnnamedOnesHaveNoLabel) {
    Enter(1);
    // A character the character client has no name for: no name, no label.
    CAvChar* unnamed = AddCharacter(50, 0);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetDisplayName(), nullptr);
    // Filled with junk first, so the null text below proves that GetLabels clears the label rather
    // than leaving it alone.
    AvLabel label{u"x", 1, 1, 1, 1};
    unnamed->GetLabels(&label, nullptr);
    EXPECT_EQ(label.text, nullptr);
    // A named character that is not a player: marked only while dead, and a
    // guild of its agent is not shown.
    CharCliPlayerSet(kOtherPlayer, 51, u"Ann");
    CAvChar* named = AddCharacter(51, 0);
    ASSERT_NE(named, nullptr);
    // Guild 3 would show as "[TG]" on a player in this instance type, so the plain "Ann" below
    // proves that the tag belongs to players only.
    named->charData->guildId = kOwnGuild;
    EXPECT_EQ(Decode(named->GetDisplayName()), u"Ann");
    // The flag is set directly and nothing is rebuilt. The name is composed on each call, so the
    // next call already carries the mark.
    named->viewFlags |= AV_CHAR_VIEW_DEAD;
    EXPECT_EQ(Decode(named->GetDisplayName()), u"Ann (dead)");
}

TEST_F(AvCharLabelTest, TheNameLabelTakesTheNameColourAndNoTitleLine) {
    Enter(1);
    // Set before the view exists. Allegiance 3 is what makes agent 60 hostile and its name red.
    CharCliAgentSetAllegiance(60, 3);
    CAvChar* v = AddPlayer(60, kOtherPlayer, kBigGuild);
    ASSERT_NE(v, nullptr);
    // Hostile outside an outpost without team colours: red; the proximity
    // colour is the same with alpha 192.
    AvLabel name{}, second{u"x", 7, 7, 7, 7};
    v->GetLabels(&name, &second);
    EXPECT_EQ(name.flag, 0u);
    EXPECT_EQ(name.colour, 0xffff0000u);
    // The top byte is alpha: 0xc0 is 192, and the remaining 0xff0000 is the same red as above.
    EXPECT_EQ(name.proximityColour, 0xc0ff0000u);
    EXPECT_EQ(name.extra, 0u);
    ASSERT_NE(name.text, nullptr);
    // The big guild would show "<TG>" in an outpost. Here it gets the plain brackets, because the
    // instance type is 1.
    EXPECT_EQ(Decode(name.text), u"Ann [TG]");
    // The second label started with text and sevens, so the null and zero show that GetLabels
    // resets it when there is no title.
    EXPECT_EQ(second.text, nullptr);
    EXPECT_EQ(second.colour, 0u);
}

// A player with a title shows it as the second line in an outpost, in the
// name colour at three quarters; in an explorable area, or without a title,
// there is none.
TEST_F(AvCharLabelTest, APlayersTitleIsItsSecondLineInAnOutpost) {
    const ConstTextServices services{[](uint32_t id, const ConstTextParam*,
                                        uint32_t) -> ConstEncodedText { return TextEncodeId(id); },
                                     nullptr};
    ConstTextSetServices(&services);
    // Replaces the file from SetUp. Only the title line is decoded here, so the other name marks
    // are left out.
    std::vector<std::u16string> strings(kStrings, u"-");
    strings[8] = u"%str1%";
    strings[2067] = u"%str1% [%str2%]";
    strings[1234] = u"Champion";
    FakeFiles::Files()[u"#0"] = FileOf(strings);
    // The third field is the text id of the tier's name. The tier is stored under index 5, which
    // the player's row refers to below.
    const CharCliTitleProgress tier{0, 0, 1234};
    CharCliTitleProgressSet(5, &tier);
    Enter(0);
    CharCliAgentSetAllegiance(60, 1);
    CAvChar* v = AddPlayer(60, kOtherPlayer, kBigGuild);
    ASSERT_NE(v, nullptr);
    AvLabel name{}, second{};
    v->GetLabels(&name, &second);
    EXPECT_EQ(second.text, nullptr);  // no title yet
    // Word 12 of the player's row selects the title. It is changed after the view was made, and
    // the next GetLabels call picks it up.
    CharCliPlayerGetRow(kOtherPlayer)->words[12] = 5;
    v->GetLabels(&name, &second);
    ASSERT_NE(second.text, nullptr);
    EXPECT_EQ(Decode(second.text), u"Champion");
    const uint32_t c = name.colour;
    // Each colour channel is scaled by itself in whole numbers and alpha is kept: 0xFF becomes 255
    // * 3 / 4 = 191, or 0xBF.
    const uint32_t dim = (c & 0xFF000000u) | ((c >> 16 & 0xFFu) * 3 / 4) << 16 |
                         ((c >> 8 & 0xFFu) * 3 / 4) << 8 | ((c & 0xFFu) * 3 / 4);
    EXPECT_EQ(second.colour, dim);
    // Only the views are restarted. Agent 60 stays in the world, so the player returns as agent
    // 61.
    AvShutdown();
    Enter(1);
    AddPlayer(61, kOtherPlayer, kBigGuild)->GetLabels(&name, &second);
    EXPECT_EQ(second.text, nullptr);
    // The table is a local of this test, so it is taken out of service before it goes out of
    // scope.
    ConstTextSetServices(nullptr);
}

TEST_F(AvCharLabelTest, APrimaryOfZeroFallsBackToTheRecordWhenItKnowsTheProfession) {
    Enter(1);
    // Bits 0x10, 0x20 and 0x2000 each let the record's profession through, while 0x40 does not.
    // The last row sets all three (0x2030) with record profession 5, yet the displayed 3 is
    // returned.
    const struct {
        uint32_t shownPrimary, recordFlags, recordProfession, primary;
    } cases[] = {
        {0, 0x20, 5, 5},   {0, 0x10, 6, 6},
        {0, 0x2000, 7, 7}, {0, 0x40, 5, 0},  // no profession-known bit
        {3, 0x2030, 5, 3},                   // a displayed primary wins
    };
    uint32_t id = 70;
    for (const auto& c : cases) {
        CAvChar* v = AddCharacter(id++, c.recordFlags, c.recordProfession);
        ASSERT_NE(v, nullptr);
        v->shown.primaryProfession = uint8_t(c.shownPrimary);
        // The secondary profession comes back as displayed, whichever source the primary was taken
        // from.
        v->shown.secondaryProfession = 9;
        EXPECT_EQ(v->GetProfession(0), c.primary) << c.recordFlags;
        EXPECT_EQ(v->GetProfession(1), 9u);
    }
}

TEST_F(AvCharLabelTest, InAPartyInstanceTheFlagFollowsThePartyListsBothWays) {
    Enter(1);
    // Membership is looked up in the own party, so the lists filled below must belong to the same
    // party, 12.
    PyCliSetOwnParty(12);
    PyCliPartyAddPlayer(12, kOtherPlayer, 1);
    PartyClient::Henchman henchman{};
    henchman.agentId = 81;
    PyCliPartyAddHenchman(12, &henchman);
    PartyClient::Hero hero{};
    hero.agentId = 82;
    PyCliPartyAddHero(12, &hero);
    const uint32_t minion = 83;
    CharCliMinionsSet(1, &minion);

    CAvChar* player = AddPlayer(80, kOtherPlayer, 0);
    // The record flags decide which list is searched: 0x10 for henchmen and 0x20 for heroes. Agent
    // 83 has neither and is found among the own minions.
    CAvChar* hench = AddCharacter(81, 0x10);
    CAvChar* heroView = AddCharacter(82, 0x20);
    CAvChar* own = AddCharacter(83, 0);
    // Has the henchman bit but no entry in the party, which shows that the bit alone is not
    // enough.
    CAvChar* stranger = AddCharacter(84, 0x10);
    ASSERT_TRUE(player && hench && heroView && own && stranger);
    // Set when the view is made.
    for (CAvChar* v : {player, hench, heroView, own})
        EXPECT_NE(v->viewFlags & AV_CHAR_VIEW_PARTY, 0u) << v->agentId;
    EXPECT_EQ(stranger->viewFlags & AV_CHAR_VIEW_PARTY, 0u);
    // A hero is found by its hero entry only: the henchman list does not count.
    PyCliPartyRemoveHero(12, 82);
    PartyClient::Henchman asHenchman{};
    asHenchman.agentId = 82;
    PyCliPartyAddHenchman(12, &asHenchman);
    heroView->UpdatePartyFlag();
    EXPECT_EQ(heroView->viewFlags & AV_CHAR_VIEW_PARTY, 0u);

    // In combat stance the active counter follows the change.
    player->EnterStance();
    // The player counts as active because it is both in stance and in the party. Losing either one
    // must take it out of the count again.
    EXPECT_EQ(AvActiveCountAny(), 1u);
    PyCliPartyRemovePlayer(12, kOtherPlayer);
    player->UpdatePartyFlag();
    EXPECT_EQ(player->viewFlags & AV_CHAR_VIEW_PARTY, 0u);
    EXPECT_EQ(AvActiveCountAny(), 0u);
    PyCliPartyAddPlayer(12, kOtherPlayer, 1);
    player->UpdatePartyFlag();
    EXPECT_NE(player->viewFlags & AV_CHAR_VIEW_PARTY, 0u);
    EXPECT_EQ(AvActiveCountAny(), 1u);
    // No change, no count.
    player->UpdatePartyFlag();
    // If the repeated update had counted the player twice, this single leave would bring the
    // counter to 1 instead of 0.
    player->LeaveStance(1);
    EXPECT_EQ(AvActiveCountAny(), 0u);
}

TEST_F(AvCharLabelTest, OutsideAPartyInstanceTheFlagIsOnlyEverSet) {
    Enter(0);
    PyCliSetOwnParty(12);
    const uint32_t minion = 92;
    CharCliMinionsSet(1, &minion);
    CAvChar* player = AddPlayer(90, kOtherPlayer, 0);
    CAvChar* hench = AddCharacter(91, 0x10);
    CAvChar* own = AddCharacter(92, 0);
    ASSERT_TRUE(player && hench && own);
    // The party is still empty when the views are made, so the flag starts clear and the later
    // updates have to set it.
    EXPECT_EQ(player->viewFlags & AV_CHAR_VIEW_PARTY, 0u);
    PyCliPartyAddPlayer(12, kOtherPlayer, 1);
    PartyClient::Henchman henchman{};
    henchman.agentId = 91;
    PyCliPartyAddHenchman(12, &henchman);
    for (CAvChar* v : {player, hench, own}) v->UpdatePartyFlag();
    EXPECT_NE(player->viewFlags & AV_CHAR_VIEW_PARTY, 0u);
    EXPECT_NE(hench->viewFlags & AV_CHAR_VIEW_PARTY, 0u);
    // Own minions count only in a party instance.
    EXPECT_EQ(own->viewFlags & AV_CHAR_VIEW_PARTY, 0u);
    // Leaving the party keeps the flag.
    PyCliPartyRemovePlayer(12, kOtherPlayer);
    PyCliPartyRemoveHenchman(12, 91);
    for (CAvChar* v : {player, hench}) {
        v->UpdatePartyFlag();
        EXPECT_NE(v->viewFlags & AV_CHAR_VIEW_PARTY, 0u) << v->agentId;
    }
}

}  // namespace
