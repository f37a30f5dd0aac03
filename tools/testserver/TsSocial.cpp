#include "TsSocial.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "TsAuthPeer.h"

namespace {

using F = TsField;
TsFieldDef V() { return {F::Value}; }
TsFieldDef T(uint32_t chars) { return {F::Text, chars}; }

// Chat channels as the chat window names them.
constexpr uint32_t kAll = 3, kParty = 11, kWhisper = 14, kSystem = 10;

constexpr uint32_t kLineChars = 256, kNameChars = 20;
constexpr uint32_t kQuestNameChars = 64, kQuestDescChars = 1024, kQuestTaskChars = 256;
constexpr uint32_t kGuildNameChars = 32, kGuildTagChars = 6, kMotdChars = 256;
constexpr uint32_t kSearchTextChars = 32, kCompassPoints = 16;

uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

std::string pAscii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 && c >= 32 ? char(c) : '?');
    return out;
}

// The channel a chat text's first character names, 15 for none.
uint32_t pChannelOf(char16_t prefix) {
    switch (prefix) {
        case u'!':
            return 3;
        case u'%':
            return 0;
        case u'@':
            return 9;
        case u'#':
            return 11;
        case u'$':
            return 12;
        case u'"':
            return 14;
        default:
            return 15;
    }
}

}  // namespace

const std::vector<TsMessageDef>& TsSocialToClient() {
    static const std::vector<TsMessageDef> defs = {
        // Chat lines: plain, with the sender's names, from a player.
        {0x2b0, {V(), T(kLineChars)}},
        {0x2b1, {V(), T(kLineChars), T(kNameChars), T(kNameChars)}},
        {0x2b2, {V(), T(kLineChars), V()}},
        // The party: flag word, own party, a member, a member leaves, an
        // invitation and its end.
        {0x2b8, {V()}},
        {0x2b9, {V()}},
        {0x2ba, {V(), V(), V()}},
        {0x2bb, {V(), V()}},
        {0x2bc, {V(), V()}},
        {0x2bd, {V(), V()}},
        // Quests and objectives.
        {0x2c8, {V(), V(), V(), T(kQuestNameChars), T(kQuestNameChars), T(kQuestNameChars)}},
        {0x2c9, {V(), V(), T(kQuestDescChars), T(kQuestTaskChars), T(kQuestNameChars)}},
        {0x2ca, {V(), V(), V(), V(), V(), V()}},
        {0x2cb, {V()}},
        {0x2cc, {V()}},
        {0x2cd, {V(), V(), T(kQuestTaskChars)}},
        {0x2ce, {}},
        {0x2cf, {T(kQuestNameChars), V(), V()}},
        // The guild: a guild's record, the own guild, a member, the message
        // of the day, an alliance entry.
        {0x2d0, {V(), T(kGuildNameChars), T(kGuildTagChars), V(), V(), V(), V()}},
        {0x2d1, {V(), V(), T(kNameChars)}},
        {0x2d2, {V(), T(kNameChars), T(kNameChars), V(), V(), V()}},
        {0x2d3, {T(kMotdChars), T(kNameChars)}},
        {0x2d4, {V(), V()}},
        // Party search entries; the mission's counters and its end; compass
        // lines, pings, hero and party flags.
        {0x2d5,
         {V(), V(), V(), V(), V(), V(), V(), T(kSearchTextChars), T(kNameChars), V(), V(), V(),
          V()}},
        {0x2d6, {V()}},
        {0x2d7, {V(), V()}},
        {0x2d8, {T(kQuestNameChars), V(), V()}},
        {0x2d9, {V(), V(), {F::Count, kCompassPoints, 2}, {F::Bytes}}},
        {0x2da, {V(), V(), V()}},
        {0x2db, {V(), V(), V(), V()}},
        {0x2dc, {V(), V(), V()}},
        // The party's heroes and henchmen, one of them leaving, a henchman
        // for hire; a map marker with its label, and its removal.
        {0x2dd, {V(), V(), V(), V()}},
        {0x2de, {V(), V(), T(kNameChars)}},
        {0x2df, {V(), V()}},
        {0x2e8, {V(), V()}},
        {0x2e9, {V(), V(), V(), V(), V(), V(), V(), T(kQuestNameChars)}},
        {0x2ea, {V()}},
    };
    return defs;
}

std::u16string TsSocialLiteral(const std::u16string& chars) {
    return std::u16string(u"\x108\x107") + chars + u"\x1";
}

void CTsSocial::SendLine(CTsWorld& world, uint32_t channel, const std::u16string& text) {
    TsPack m(0x2b0);
    m.Value(channel).Text(TsSocialLiteral(text), kLineChars);
    world.Send(m, "0x2b0 chat line on channel " + std::to_string(channel) + ": " + pAscii(text));
}

void CTsSocial::SendPlayerLine(CTsWorld& world, uint32_t channel, const std::u16string& text,
                               uint32_t player) {
    TsPack m(0x2b2);
    m.Value(channel).Text(TsSocialLiteral(text), kLineChars).Value(player);
    world.Send(m, "0x2b2 chat line of player " + std::to_string(player) + " on channel " +
                      std::to_string(channel) + ": " + pAscii(text));
}

void CTsSocial::OnEnter(CTsWorld& world) {
    m_entered = world.Clock();
    m_greeted = m_inviting = m_joined = m_found = false;

    // The party: requests allowed (flag bit 7), the own party with the player present.
    TsPack flags(0x2b8);
    flags.Value(1u << 7);
    world.Send(flags, "0x2b8 party flags 0x80");
    TsPack own(0x2b9);
    own.Value(ownParty);
    world.Send(own, "0x2b9 own party " + std::to_string(ownParty));
    TsPack member(0x2ba);
    member.Value(ownParty).Value(world.playerId).Value(1);
    world.Send(member, "0x2ba party " + std::to_string(ownParty) + " member " +
                           std::to_string(world.playerId));

    // A quest taken on an earlier map is still the player's.
    if (m_questTaken && !m_questDone) SendQuest(world);

    SendGuild(world);
    SendPartySearch(world);

    // The mission's objective, a bullet line.
    TsPack o(0x2cd);
    o.Value(1).Value(1).Text(TsSocialLiteral(u"Find Ada Stone in the field."), kQuestTaskChars);
    world.Send(o, "0x2cd objective 1");
}

void CTsSocial::SendGuild(CTsWorld& world) {
    // Two guilds: the own one, which leads the alliance, and its ally.
    struct Guild {
        uint32_t index;
        const char16_t *name, *tag;
        uint32_t members;
    };
    const Guild guilds[] = {{ownGuild, u"Larkhaven Wardens", u"LW", 4},
                            {allyGuild, u"Harbor Watch", u"HW", 6}};
    for (const Guild& g : guilds) {
        TsPack m(0x2d0);
        m.Value(g.index).Text(g.name, kGuildNameChars).Text(g.tag, kGuildTagChars);
        m.Value(g.members).Value(20).Value(4).Value(0);  // status 20, no faction
        world.Send(m, "0x2d0 guild " + std::to_string(g.index) + " " + pAscii(g.name));
    }
    const TsWorldAgent* own = world.Find(world.Controlled());
    const std::u16string ownName = own && !own->name.empty() ? own->name : u"Wanderer";
    TsPack o(0x2d1);
    o.Value(ownGuild).Value(5).Text(ownName, kNameChars);  // the player leads it
    world.Send(o, "0x2d1 own guild " + std::to_string(ownGuild) + " as its leader");
    // Four members: the player, the second player (an officer), two members offline.
    struct Member {
        uint32_t id;
        std::u16string name;
        uint32_t rank, status, minutesOffline;
    };
    const Member members[] = {{1, ownName, 5, 1, 0},
                              {2, friendName, 4, 1, 0},
                              {3, u"Bram Holt", 3, 0, 90},
                              {4, u"Ilse Varn", 3, 0, 1500}};
    for (const Member& mb : members) {
        TsPack m(0x2d2);
        m.Value(mb.id).Text(mb.name, kNameChars).Text(mb.name, kNameChars);
        m.Value(mb.rank).Value(mb.status).Value(mb.minutesOffline);
        world.Send(m, "0x2d2 guild member " + std::to_string(mb.id) + " " + pAscii(mb.name));
    }
    TsPack motd(0x2d3);
    motd.Text(guildMotd, kMotdChars).Text(friendName, kNameChars);
    world.Send(motd, "0x2d3 message of the day: " + pAscii(guildMotd));
    // The alliance: the own guild leads (kind 3), the ally is a member (kind 2).
    for (const auto& [guild, kind] : {std::pair<uint32_t, uint32_t>{ownGuild, 3}, {allyGuild, 2}}) {
        TsPack a(0x2d4);
        a.Value(guild).Value(kind);
        world.Send(
            a, "0x2d4 alliance guild " + std::to_string(guild) + " kind " + std::to_string(kind));
    }
}

void CTsSocial::SendPartySearch(CTsWorld& world) {
    // Two parties looking for members in this district: one hunting (category
    // 1), one for a mission (category 2), each led by a player of its own.
    for (const TsSocialSearchParty& p : searchParties) {
        TsPack m(0x2d5);
        m.Value(p.id).Value(p.category).Value(0).Value(world.map.district).Value(world.map.region);
        m.Value(p.size).Value(0).Text(p.description, kSearchTextChars).Text(p.leader, kNameChars);
        m.Value(p.primary).Value(p.secondary).Value(p.level).Value(p.id);
        world.Send(
            m, "0x2d5 party search entry " + std::to_string(p.id) + " led by " + pAscii(p.leader));
    }
}

void CTsSocial::SendPing(CTsWorld& world, const TsWorldAgent& at) {
    // A message point: the world point / 96, rounded.
    const int32_t x = int32_t(std::lround(at.x / 96.0f)), y = int32_t(std::lround(at.y / 96.0f));
    TsPack m(0x2da);
    m.Value(uint32_t(x)).Value(uint32_t(y)).Value(pingColour);
    world.Send(m, "0x2da compass ping of player " + std::to_string(friendPlayer) + " at (" +
                      std::to_string(x) + ", " + std::to_string(y) + ")");
}

void CTsSocial::SendQuest(CTsWorld& world) {
    // The quest, its details, its marker where the satchel lies, made the active one.
    TsPack q(0x2c8);
    q.Value(1).Value(0).Value(m_questMap);
    q.Text(TsSocialLiteral(u"Field Errands"), kQuestNameChars);
    q.Text(TsSocialLiteral(u"The Lost Satchel"), kQuestNameChars);
    q.Text(TsSocialLiteral(u"The Field"), kQuestNameChars);
    world.Send(q, "0x2c8 quest 1 (The Lost Satchel)");
    TsPack d(0x2c9);
    d.Value(1).Value(m_questMap);
    d.Text(TsSocialLiteral(u"Ada Stone dropped her satchel when the wolves came. "
                           u"She marked the place on your compass."),
           kQuestDescChars);
    d.Text(TsSocialLiteral(u"Find the satchel where the compass marks it."), kQuestTaskChars);
    d.Text(TsSocialLiteral(u"The Field"), kQuestNameChars);
    world.Send(d, "0x2c9 quest 1 details");
    TsPack mk(0x2ca);
    mk.Value(1).Value(pBits(questX)).Value(pBits(questY)).Value(pBits(0.0f)).Value(pBits(0.0f));
    mk.Value(m_questMap);
    world.Send(mk, "0x2ca quest 1 marker at (600.0, -400.0)");
    TsPack a(0x2cb);
    a.Value(1);
    world.Send(a, "0x2cb active quest 1");
}

bool CTsSocial::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m) {
    if (code == 0x6A && m.size() >= 4 + 276 + 4) {
        const std::u16string text = TsText(m, 4, 138);
        world.Log("game: <- 0x6a chat text: " + pAscii(text));
        const uint32_t channel = text.empty() ? 15 : pChannelOf(text[0]);
        if (channel == 15) return true;  // a command or no text: nothing to repeat
        std::u16string body = text.substr(1);
        if (channel == kWhisper) {
            // "name,message": the whisper reaches the second player only.
            const size_t comma = body.find(u',');
            const std::u16string to = comma == std::u16string::npos ? u"" : body.substr(0, comma);
            if (to != friendName) {
                SendLine(world, kSystem, u"No player of that name is online.");
                return true;
            }
            SendPlayerLine(world, kWhisper, body.substr(comma + 1), world.playerId);
            SendPlayerLine(world, kWhisper, u"I hear you. Ask me to join your party!",
                           friendPlayer);
            return true;
        }
        SendPlayerLine(world, channel, body, world.playerId);
        return true;
    }
    // The player's compass line (50 {line id, count, 16 points}): the party
    // sees it, the player among them, as the line of the player's id.
    if (code == 50 && m.size() >= 12 + 4 * kCompassPoints) {
        const uint32_t line = TsWord(m, 4), count = TsWord(m, 8);
        world.Log("game: <- 50 compass line " + std::to_string(line) + " of " +
                  std::to_string(count) + " points");
        if (count == 0 || count > kCompassPoints) return true;
        TsPack l(0x2d9);
        l.Value(world.playerId).Value(line).Value(count);
        for (uint32_t k = 0; k < kCompassPoints; ++k)
            l.Value(k < count ? TsWord(m, 12 + 4 * k) : 0);
        world.Send(l, "0x2d9 compass line " + std::to_string(line) + " of player " +
                          std::to_string(world.playerId));
        compassLines.push_back(line);
        return true;
    }
    // A hero's flag (31 {agent, x, y, plane}) and the party's (32 {x, y, plane}):
    // set where the player put them.
    if (code == 31 && m.size() >= 20) {
        TsPack f(0x2db);
        f.Value(TsWord(m, 4)).Value(TsWord(m, 8)).Value(TsWord(m, 12)).Value(TsWord(m, 16));
        world.Send(f, "0x2db hero flag of agent " + std::to_string(TsWord(m, 4)));
        return true;
    }
    if (code == 32 && m.size() >= 16) {
        TsPack f(0x2dc);
        f.Value(TsWord(m, 4)).Value(TsWord(m, 8)).Value(TsWord(m, 12));
        world.Send(f, "0x2dc party flag");
        return true;
    }
    // An invitation of the second player, by its number (167) or its name (168).
    const bool byNumber = code == 167 && m.size() >= 8;
    const bool byName = code == 168 && m.size() >= 4 + 2 * kNameChars;
    if (byNumber || byName) {
        const std::u16string name = byName ? TsText(m, 4, kNameChars) : u"";
        const uint32_t player = byNumber ? TsWord(m, 4) : (name == friendName ? friendPlayer : 0);
        world.Log(byNumber ? "game: <- 167 invite player " + std::to_string(player)
                           : "game: <- 168 invite " + pAscii(name));
        if (player != friendPlayer) {
            SendLine(world, kSystem, u"No player of that name is online.");
            return true;
        }
        if (m_joined || m_inviting) return true;
        TsPack i(0x2bc);
        i.Value(1).Value(friendParty);
        world.Send(i, "0x2bc invitation sent to party " + std::to_string(friendParty));
        m_inviting = true;
        m_invitedAt = world.Clock();
        return true;
    }
    return false;
}

void CTsSocial::OnTick(CTsWorld& world, uint32_t) {
    // The objective is done once the player stands near the second player.
    const TsWorldAgent* own = world.Find(world.Controlled());
    const TsWorldAgent* other = nullptr;
    for (const TsWorldAgent& a : world.Agents())
        if (a.player == friendPlayer) other = &a;
    if (!m_found && own && other) {
        const float dx = own->x - other->x, dy = own->y - other->y;
        if (dx * dx + dy * dy <= nearDistance * nearDistance) {
            m_found = true;
            TsPack o(0x2cd);
            o.Value(1).Value(3).Text(TsSocialLiteral(u"Find Ada Stone in the field."),
                                     kQuestTaskChars);
            world.Send(o, "0x2cd objective 1 done");
            SendPlayerLine(world, kAll, u"There you are! The wolves went east.", friendPlayer);
        }
    }
    // Met, the second player gives the quest; at its marker it is done.
    if (m_found && !m_questTaken) {
        m_questTaken = true;
        m_questMap = world.map.mapId;
        SendQuest(world);
        SendPlayerLine(world, kAll,
                       u"Would you bring back my satchel? I marked where it fell on your compass.",
                       friendPlayer);
    }
    if (m_questTaken && !m_questDone && own && world.map.mapId == m_questMap) {
        const float dx = own->x - questX, dy = own->y - questY;
        if (dx * dx + dy * dy <= nearDistance * nearDistance) {
            m_questDone = true;
            TsPack r(0x2cc);
            r.Value(1);
            world.Send(r, "0x2cc quest 1 removed: done");
            if (onReward) onReward(world, rewardExperience);
            TsPack c(0x2cf);
            c.Text(TsSocialLiteral(u"The Lost Satchel"), kQuestNameChars);
            c.Value(rewardExperience).Value(0);
            world.Send(c, "0x2cf quest completed: The Lost Satchel, " +
                              std::to_string(rewardExperience) + " experience");
            SendPlayerLine(world, kAll, u"My satchel! Thank you, friend.", friendPlayer);
        }
    }
    if (!m_greeted && world.Clock() - m_entered >= greetAfterMs) {
        m_greeted = true;
        SendLine(world, kSystem, u"Welcome to the field. Ada Stone is waiting by the road.");
        SendPlayerLine(world, kAll, u"Hello there! Whisper me if you need a hand.", friendPlayer);
    }
    // Once in the party, the second player pings the compass where she stands.
    if (m_joined && other && world.Clock() - m_pingedAt >= pingEveryMs) {
        m_pingedAt = world.Clock();
        SendPing(world, *other);
    }
    if (m_inviting && world.Clock() - m_invitedAt >= acceptAfterMs) {
        m_inviting = false;
        m_joined = true;
        m_pingedAt = world.Clock() - pingEveryMs + pingFirstMs;
        TsPack r(0x2bd);
        r.Value(1).Value(friendParty);
        world.Send(r, "0x2bd invitation to party " + std::to_string(friendParty) + " accepted");
        TsPack member(0x2ba);
        member.Value(ownParty).Value(friendPlayer).Value(1);
        world.Send(member, "0x2ba party " + std::to_string(ownParty) + " member " +
                               std::to_string(friendPlayer));
        SendPlayerLine(world, kParty, u"Thanks for the invitation!", friendPlayer);
    }
}
