#pragma once
// The local world's people and purposes for one play connection (messages
// 0x2b0-0x2dc of docs/game-protocol.md, written here apart from the client):
// chat lines from the server and from a scripted second player, the own
// party and an invitation the second player accepts, a quest with its
// details and marker, a mission objective, the party search list, and the
// compass marks of the party (pings, lines, hero and party flags).
//
//   CTsSocial social;               // settings below, before Enter
//   world.AddService(&social);      // OnEnter, OnRequest, OnTick via CTsWorld
//
// At entry: the party's flag word (requests allowed), the own party with the
// player, the guild the player leads (four members, the message of the day,
// an allied guild) and the objective (find the second player).
// Two seconds into the map, once the game view shows the chat log (lines
// that come before it are not kept), a welcome on the system channel and
// the second player's greeting on channel 3. A chat text (0x6A) is repeated
// on its channel as the player's line; a whisper to the second player is
// answered. Inviting the second player (167 by number, 168 by name) shows
// the invitation, which it accepts a second later: it joins the own party
// and says so in party chat, and from then on pings the compass where she
// stands now and then (0x2da). The player's compass line (50) and flags (31,
// 32) come back as the party sees them (0x2d9, 0x2db, 0x2dc). The party
// search list (0x2d5) comes at entry. The objective is done once the player walks up
// to the second player, who then gives the quest (made the active one, its
// marker set on the compass). Walking to the marker finishes it: the quest
// is removed, its completion and reward (experience) are sent.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TsMsgTable.h"
#include "TsWorld.h"

// The definitions the peer uses to send these messages (to the client).
const std::vector<TsMessageDef>& TsSocialToClient();

// A literal as the game server sends names and texts: text 8 ("%str1%")
// with the characters as its first string.
std::u16string TsSocialLiteral(const std::u16string& chars);

// A party of the party search list.
struct TsSocialSearchParty {
    uint32_t id, category, size;
    std::u16string description, leader;  // plain
    uint32_t primary, secondary, level;
};

class CTsSocial : public ITsWorldService {
public:
    // The scripted second player: its player id (an agent of the world) and name.
    uint32_t friendPlayer = 2;
    std::u16string friendName = u"Ada Stone";
    uint32_t ownParty = 1, friendParty = 2;
    uint32_t greetAfterMs = 2000, acceptAfterMs = 1000;
    float nearDistance = 200.0f;  // the objective: this close to the second player
    // The guild the player leads, with four members, and its ally.
    uint32_t ownGuild = 1, allyGuild = 2;
    std::u16string guildMotd =
        u"Wolves roam the field: go out in pairs. We meet at the well at dusk.";

    // The quest: offered when the player reaches the second player, done at
    // its marker; the reward's experience goes to the character's sheet.
    float questX = 600.0f, questY = -400.0f;
    uint32_t rewardExperience = 500;
    std::function<void(CTsWorld& world, uint32_t experience)> onReward;

    // The party search list sent at entry (0x2d5): two parties of this district.
    std::vector<TsSocialSearchParty> searchParties = {
        {41, 1, 3, u"Hunting wolves, all welcome", u"Corin Ash", 1, 2, 12},
        {42, 2, 5, u"Mission run, need a healer", u"Mira Fenn", 3, 0, 20}};
    // In the party, the second player pings the compass (0x2da) where she
    // stands: first this long after joining, then every pingEveryMs.
    uint32_t pingFirstMs = 1500, pingEveryMs = 8000;
    uint32_t pingColour = 0xFFFFD700u;
    // The player's compass lines that came back to the party (their ids).
    std::vector<uint32_t> compassLines;

    void OnEnter(CTsWorld& world) override;
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;

private:
    void SendGuild(CTsWorld& world);
    void SendQuest(CTsWorld& world);
    void SendPartySearch(CTsWorld& world);
    void SendPing(CTsWorld& world, const TsWorldAgent& at);
    void SendLine(CTsWorld& world, uint32_t channel, const std::u16string& text);
    void SendPlayerLine(CTsWorld& world, uint32_t channel, const std::u16string& text,
                        uint32_t player);
    uint32_t m_entered = 0;
    bool m_greeted = false;
    bool m_inviting = false;
    uint32_t m_invitedAt = 0;
    bool m_joined = false;
    uint32_t m_pingedAt = 0;
    bool m_found = false;
    // Kept across maps: the quest once taken, and once done.
    bool m_questTaken = false, m_questDone = false;
    uint32_t m_questMap = 0;
};
