#include "LwGame_win.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "LwChar_win.h"
#include "LwFight_win.h"
#include "LwHero_win.h"
#include "LwParty_win.h"
#include "LwCraft_win.h"
#include "LwLoot_win.h"
#include "LwNpc_win.h"
#include "TsAuthPeer.h"
#include "TsItems.h"
#include "TsPromotion.h"
#include "TsSocial.h"
#include "TsSocialFriends.h"
#include "LwQuest_win.h"
#include "TsSvcGame.h"
#include "TsTrade.h"
#include "TsTrader.h"
#include "TsWorld.h"
#include "LwTravel_win.h"

namespace {

// The first bytes a client sends before its key record.
constexpr size_t kAuthHello = 16;
constexpr size_t kGameHello = 64;

// Listens on 127.0.0.1 at *port (host order; 0: a free port, stored back).
SOCKET pListen(uint16_t* port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(*port);
    int len = sizeof(a);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    *port = ntohs(a.sin_port);
    return s;
}

void pRandom(uint8_t* out, size_t n) {
    std::random_device rd;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(rd());
}

// A little-endian number as hex, most significant digit first.
std::string pHex(const uint8_t* le, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = n; i-- > 0;) {
        s.push_back(kDigits[le[i] >> 4]);
        s.push_back(kDigits[le[i] & 15]);
    }
    return s;
}

// Hex, most significant digit first, as little-endian bytes.
std::vector<uint8_t> pLittleEndian(const char* hex) {
    auto digit = [](char c) { return uint8_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    std::vector<uint8_t> out;
    for (size_t n = std::strlen(hex); n >= 2; n -= 2)
        out.push_back(uint8_t(digit(hex[n - 2]) << 4 | digit(hex[n - 1])));
    return out;
}

// Account names compare without regard to ASCII letter case.
bool pSameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

// The local world's map: the field (file 0x3510, grass and an earth road on
// flat terrain), an explorable instance in district 1 of region 2, entered
// as the map the client asked for; its wall (x = 0 from y = -2000 to the
// map's edge) as the path map has it, the start on the road west of it.
TsWorldMap LwWorldMap() {
    TsWorldMap m;
    m.mapId = 0;
    m.mapFile = 0x3510;
    m.instanceType = 1;
    m.flags = 2;
    m.walls = {{-24.0f, -2000.0f, 24.0f, 3072.0f}};
    m.start[0] = -1000.0f;
    m.start[1] = 0.0f;
    return m;
}

// Two other players' characters near the start: one standing, one walking
// its round.
std::vector<TsWorldAgent> LwWorldOthers() {
    TsWorldAgent stand;
    stand.id = 11;
    stand.player = 2;
    stand.key = 0x30000000u + 2;
    stand.x = -1250.0f;
    stand.y = 250.0f;
    stand.fx = 1.0f;
    stand.fy = 0.0f;
    stand.appearance = kLwKeeperAppearance;
    stand.primary = 1;
    stand.level = 12;
    stand.name = u"Ada Stone";
    TsWorldAgent walker = stand;
    walker.id = 12;
    walker.player = 3;
    walker.key = 0x30000000u + 3;
    walker.x = -700.0f;
    walker.y = -300.0f;
    walker.appearance = kLwWandererAppearance;
    walker.primary = 2;
    walker.level = 7;
    walker.name = u"Tomas Reed";
    walker.round = {{-1300.0f, -300.0f}, {-1000.0f, 300.0f}, {-700.0f, -300.0f}};
    return {stand, walker};
}

}  // namespace

// The auth server's credential key pair (2048 bits, e = 65537; made with
// OpenSSL for the local world alone): the client gets the public half.
const char* const CLwGame::kRsaModulus =
    "cd66702a2c89f3c1c32bb880da3fce2cc88e2cebc55170d51b599487cdab528b"
    "ea7ee82c77943c07fab297cb4b80d20bc5ec8a4543ba015c54490d92c08cfd23"
    "1ecd1b2fc20a13e68b33e78a2346cba50fbe8bdd8bce169337499736dc34cacd"
    "6974474d9d5efd4ed7701c8d113b3a7d3a59faa58a954d1df951decd14324118"
    "1df70f1996fe2d793753e1843a47abc2b42774c9cbca1be3f938c6de89cc70e3"
    "232fdb783be9158e67fd445c5aeec8101b94b61e6108a4171d1eecc2756b504b"
    "21ccc4a5e1b5956a52fdb3cb25d46ed7b78ff4964e99ec87fa749e38c52ca527"
    "9abb99703384a3f1700bb80641081521ccd920114f2e8d84dc6aed5fa250f6e7";
const char* const CLwGame::kRsaExponent = "10001";
const char* const CLwGame::kRsaPrivateExponent =
    "49a79b3f345b7fc292c741d14af2286fdcb7471a80d6747ca6e317a51f367952"
    "5d13871433094001a87f94793d2903a95f1f347224183656b28ec3c4453209b0"
    "27626b8653b1a3733fa5ac38d7ef92252da129ac976e9e9fc9eaa4c3f27127ec"
    "430d84682baf9d6c414b1da1e474f5c3644251e43ceecf099997272b293be025"
    "2e4d3471b005df172d9db2ffe264eb8cddf15ca8cd45f233dea2bbcc4c6f39d0"
    "1b6617f4b7c738abd16f9902ed417bb44be6479091d4f4dd145e771212cd3058"
    "23de799951f25aa77b16b9ae59834eafe7de09ad01c665fb02a837dd09b5b73e"
    "4d37df691be25b90d1c2eba30cb85540c1d6d7efb8ce5e8f967c9c3ba1f48369";

struct CLwGame::Session {
    SOCKET socket = INVALID_SOCKET;
    bool auth = false;
    std::unique_ptr<CTsAuthPeer> authPeer;
    std::unique_ptr<CTsGamePeer> gamePeer;
    std::vector<uint8_t> hello;
    bool keyReplied = false;
    bool broken = false;
    size_t checked = 0, noted = 0, observed = 0, partied = 0;
    bool scoreSent = false;
    uint32_t accepted = 0, refused = 0, summaries = 0, purchases = 0;
    // The play connection's character sheet service, which its world uses.
    std::unique_ptr<CLwCharService> chars;
    // The play connection's fights with the map's monsters.
    std::unique_ptr<CTsFight> fight;
    // A play connection's map (none for a creation connection).
    std::unique_ptr<CTsSocial> social;  // the map's chat, party and quest (outlives the map)
    std::unique_ptr<CTsWorld> world;
    std::unique_ptr<CLwTravel> travel;        // the outpost's and the area's travel
    std::unique_ptr<CTsItems> items;          // the character's inventory, bags and gold
    std::unique_ptr<CTsCraft> craft;          // the crafter, salvage, upgrades and dyes
    std::unique_ptr<CTsLoot> loot;            // items on the ground: the monsters' drops
    std::unique_ptr<CTsNpc> npc;              // the NPC's dialogue
    std::unique_ptr<CTsHeroes> heroes;        // the party's heroes
    std::unique_ptr<CTsParty> party;          // the henchmen for hire, the party's heroes
    std::unique_ptr<CTsPromotion> promotion;  // the outposts' store offer
    std::unique_ptr<CTsTrade> trade;          // trades with the second player
    std::unique_ptr<CTsTrader> trader;        // the outpost's trader
    std::unique_ptr<CTsQuestGiver> quest;     // the quest giver's quest and the field's mission
    size_t worldSeen = 0;
    DWORD lastTick = 0;
    CTsMsgServer& Server() { return auth ? authPeer->server : gamePeer->server; }
};

bool CLwGame::Start() {
    pRandom(m_secret, sizeof(m_secret));
    m_secret[sizeof(m_secret) - 1] |= 0x80;  // a full-size exponent
    m_authPort = 0;
    m_gamePort = 0;
    m_authListener = pListen(&m_authPort);
    m_gameListener = pListen(&m_gamePort);
    if (m_authListener == INVALID_SOCKET || m_gameListener == INVALID_SOCKET) {
        Stop();
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { pRun(); });
    return true;
}

void CLwGame::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    for (SOCKET* s : {&m_authListener, &m_gameListener}) {
        if (*s != INVALID_SOCKET) closesocket(*s);
        *s = INVALID_SOCKET;
    }
}

std::string CLwGame::Settings() const {
    CTsAuthPeer peer(m_secret, sizeof(m_secret));
    const std::vector<uint8_t> pub = peer.server.PublicValue();
    std::string s;
    s += "auth.server = 127.0.0.1:" + std::to_string(m_authPort) + "\n";
    s += "msg.generator = " + std::to_string(kTsServerGenerator) + "\n";
    s += "msg.prime = " + pHex(kTsServerPrime, 64) + "\n";
    s += "msg.server-public = " + pHex(pub.data(), pub.size()) + "\n";
    s += std::string("rsa.modulus = ") + kRsaModulus + "\n";
    s += std::string("rsa.exponent = ") + kRsaExponent + "\n";
    // The diagnostic's server test tries these servers on their own ports.
    s += "diag.game-host = 127.0.0.1\ndiag.login-host = 127.0.0.1\n";
    s += "diag.ports = " + std::to_string(m_gamePort) + "," + std::to_string(m_authPort) + "\n";
    return s;
}

void CLwGame::pServe(Session& s, const uint8_t* data, uint32_t size) {
    const size_t helloSize = s.auth ? kAuthHello : kGameHello;
    uint32_t at = 0;
    const bool greeting = s.hello.size() < helloSize;
    while (s.hello.size() < helloSize && at < size) s.hello.push_back(data[at++]);
    if (!s.auth && greeting && s.hello.size() == helloSize) ++m_gameHellos;
    if (at < size && !s.Server().Receive(data + at, size - at)) {
        s.broken = true;
        return;
    }
    if (!s.keyReplied && s.Server().HasClientKey()) {
        uint8_t key[20];
        pRandom(key, sizeof(key));
        s.Server().SendKeyReply(key);
        s.keyReplied = true;
        if (s.auth) {
            s.authPeer->Greet();
            ++m_greeted;
        } else {
            ++m_gameKeyed;
        }
    }
    if (s.auth) {
        // The peer checks the password; the account name is checked here.
        bool stranger = false;
        for (; s.checked < s.Server().received.size(); ++s.checked) {
            const std::vector<uint8_t>& m = s.Server().received[s.checked];
            const uint32_t code = TsWord(m, 0);
            if ((code == 4 || code == 18) && m.size() >= 32 + 128 &&
                !pSameName(TsText(m, 32, 64), account))
                stranger = true;
        }
        s.authPeer->loginError = stranger ? 5 : 0;
        if (!s.authPeer->Step()) s.broken = true;
        s.authPeer->loginError = 0;
        m_characters = s.authPeer->characters;
        if (!s.authPeer->played.empty()) m_played = s.authPeer->played;
        m_accepted += s.authPeer->loginsAccepted - s.accepted;
        m_refused += s.authPeer->loginsRefused - s.refused;
        s.accepted = s.authPeer->loginsAccepted;
        s.refused = s.authPeer->loginsRefused;
        pNoteSeen(s);
    } else {
        if (!s.world && s.keyReplied && s.hello.size() == kGameHello) pEnterWorld(s);
        if (s.world)
            for (; s.worldSeen < s.Server().received.size(); ++s.worldSeen)
                s.world->OnMessage(s.Server().received[s.worldSeen]);
        // Character creation: names the account already has are taken.
        s.gamePeer->taken.clear();
        for (const TsCharacter& c : m_characters) s.gamePeer->taken.push_back(c.name);
        s.gamePeer->Step();
        pNoteChat(s);
        pObserve(s);
        pParty(s);
    }
    pFlush(s);
}

void CLwGame::pFlush(Session& s) {
    const std::vector<uint8_t> out = s.Server().TakeOutput();
    size_t sent = 0;
    while (sent < out.size()) {
        const int n = send(s.socket, reinterpret_cast<const char*>(out.data()) + sent,
                           static_cast<int>(out.size() - sent), 0);
        if (n <= 0) {
            s.broken = true;
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

// A literal text as the game server sends names and values: text 8 ("%str1%")
// with the characters as its first string.
static std::u16string pLwLiteral(const std::u16string& chars) {
    return std::u16string(u"\x108\x107") + chars + u"\x1";
}

// Log lines of the game server's conversation, for LocalWorld to print.
void CLwGame::pLog(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_seenLock);
    m_log.push_back(line);
}

std::vector<std::string> CLwGame::TakeLog() {
    std::lock_guard<std::mutex> lock(m_seenLock);
    std::vector<std::string> out;
    out.swap(m_log);
    return out;
}

// A play connection (its hello's request word is not character creation's,
// 3) enters the local world's map: the character played at the selection
// screen at the map's start, two characters standing and wandering near it.
void CLwGame::pEnterWorld(Session& s) {
    const uint32_t kind = TsWord(s.hello, 20) & 0xFF;
    if (kind == 3) return;
    CTsMsgServer* server = &s.Server();
    s.world = std::make_unique<CTsWorld>(
        [server](const TsPack& m) {
            server->SendPacked(m.Bytes().data(), static_cast<uint32_t>(m.Bytes().size()));
        },
        [this](const std::string& line) { pLog(line); });
    s.worldSeen = s.Server().received.size();
    s.lastTick = GetTickCount();
    CTsWorld& w = *s.world;
    w.map = LwWorldMap();
    // The map the client asked for (the hello's word d), in the local
    // world's one field; its district is the hello's word e.
    const uint32_t asked = TsWord(s.hello, 56);
    if (asked < 877) w.map.mapId = asked;
    w.map.district = TsWord(s.hello, 60);
    TsWorldAgent own;
    // The outpost (map 1) and the explorable area (map 2) are maps of their
    // own, with travel between them.
    TsWorldMap served;
    static_assert(sizeof(m_explored) == 4 * LW_TRAVEL_CELL_WORDS, "the explored grid's words");
    if (LwTravelMap(asked, &served)) {
        served.district = w.map.district;
        served.region = w.map.region;
        w.map = served;
        LwTravelStartFacing(asked, &own.fx, &own.fy);
        s.travel = std::make_unique<CLwTravel>(m_explored);
        w.AddService(s.travel.get());
    }
    own.id = 10;
    own.name = m_played.empty() ? u"Wanderer" : m_played;
    for (const TsCharacter& c : m_characters) {
        if (c.name != own.name || c.data.size() < 32) continue;
        own.appearance = TsWord(c.data, 8);
        own.level = (TsWord(c.data, 28) >> 4) & 0x1F;
    }
    own.primary = own.appearance >> 20 & 0xF;
    // The character's sheet, sent in the entering sequence (LwChar_win.h).
    TsCharacter played{own.name, {}, 0};
    for (const TsCharacter& c : m_characters)
        if (c.name == own.name) played = c;
    // The monsters and their fights: the fight sees a skill used on a
    // monster before the sheet answers it.
    std::vector<TsWorldAgent> others = LwWorldOthers();
    s.fight = std::make_unique<CTsFight>();
    LwFightAddMonsters(w.map, &others, s.fight.get(), m_chars.Sheet(played).healthMax);
    w.AddService(s.fight.get());
    // The fight's skill cast at a foe, on the sheet's bar (LwFight_win.h).
    LwFightGiveSkills(s.fight.get(), &m_chars.Sheet(played));
    s.chars = std::make_unique<CLwCharService>(&m_chars.Sheet(played));
    w.AddService(s.chars.get());
    // The character's starting items, reported as it enters.
    TsItemsInventory starting = TsItemsStarting(own.id);
    std::vector<TsCraftRow> rows = TsCraftStock(&starting);  // LwCraft_win.h
    TsCraftDress(&starting, own.primary);                    // armour on the figure
    s.items = std::make_unique<CTsItems>(std::move(starting));
    w.AddService(s.items.get());
    // What the monsters leave, and the NPC who talks (LwLoot_win.h, LwNpc_win.h).
    s.loot = std::make_unique<CTsLoot>(s.items.get());
    LwLootWire(s.fight.get(), s.loot.get(), &m_chars.Sheet(played));
    LwLootAddBundles(w.map, s.loot.get());
    w.AddService(s.loot.get());
    s.npc = std::make_unique<CTsNpc>();
    LwNpcAdd(w.map, &others, s.fight.get(), s.npc.get());
    // The trader and the storage keeper beside the merchant, in its figure; the
    // trader's service sees its dialogue's answer before the dialogue ends (TsTrader.h).
    s.trader = std::make_unique<CTsTrader>(s.items.get(), s.npc.get());
    for (const TsWorldAgent& a : std::vector<TsWorldAgent>(others))
        if (a.id == kLwNpcMerchant)
            TsTraderAddNpcs(w.map, &others, s.npc.get(), s.items.get(), a.key);
    w.AddService(s.trader.get());
    LwCraftAdd(w.map, &others, s.fight.get(), s.npc.get());
    // The crafter's window, salvage, upgrades and dyes (LwCraft_win.h): ahead
    // of the dialogue, which ends as its answer arrives.
    s.craft = LwCraftService(s.items.get(), s.npc.get(), std::move(rows));
    w.AddService(s.craft.get());
    LwFightLetWander(&others);
    w.AddService(s.npc.get());
    // The merchant's wares open from its dialogue's answer (LwNpc_win.h).
    s.items->merchant = TsItemsMerchantGoods(kLwNpcMerchant, kLwNpcWaresAnswer);
    s.items->npc = s.npc.get();
    // The second player (agent 11, player 2) trades with the player (TsTrade.h).
    s.trade = std::make_unique<CTsTrade>(s.items.get(), TsTradeSecondPlayer(11, 2));
    w.AddService(s.trade.get());
    s.heroes = std::make_unique<CTsHeroes>(s.fight.get());
    LwHeroAdd(w.map, &others, s.fight.get(), s.heroes.get());
    // The henchmen for hire and the party's heroes and henchmen (LwParty_win.h).
    s.party = LwPartyAdd(w.map, &others, s.fight.get(), s.heroes.get(), &m_party);
    w.AddService(s.heroes.get());
    s.social = std::make_unique<CTsSocial>();
    // The quest's reward: experience on the character's sheet (0x221).
    CTsCharSheet* sheet = &m_chars.Sheet(played);
    s.social->onReward = [sheet](CTsWorld& world, uint32_t experience) {
        // The sheet's experience, which the monsters' experience adds to as well.
        sheet->experience += experience;
        for (const std::vector<uint8_t>& m : sheet->SetPoints(0, sheet->experience)) {
            TsPack p(TsWord(m, 0));
            p.Fixed(m.data() + 4, static_cast<uint32_t>(m.size() - 4));
            world.Send(p, "0x221 points 0 (experience) " + std::to_string(sheet->points[0]));
        }
    };
    w.AddService(s.social.get());
    // After the party's members: the heroes name one of them as their owner.
    w.AddService(s.party.get());
    // The quest giver in the outpost and the field's mission (LwQuest_win.h).
    s.quest = LwQuestAdd(w, &others, s.fight.get(), s.npc.get(), s.items.get(), &m_quests, sheet);
    s.promotion = std::make_unique<CTsPromotion>();
    w.AddService(s.promotion.get());
    // LW_DEVELOPER=1: a developer instance (instance flag bit 2).
    if (const char* developer = std::getenv("LW_DEVELOPER"); developer && developer[0] == '1')
        w.map.flags |= 4;
    w.Connect();
    w.Enter(own, others);
}

// The observer's world: for every list request (150) two observable
// matches, and with the first one a score box.
void CLwGame::pObserve(Session& s) {
    CTsMsgServer& server = s.Server();
    auto send = [&](const std::vector<uint8_t>& m) {
        server.SendPacked(m.data(), static_cast<uint32_t>(m.size()));
    };
    for (; s.observed < server.received.size(); ++s.observed) {
        if (TsWord(server.received[s.observed], 0) != 150) continue;
        if (!s.scoreSent) {
            s.scoreSent = true;
            const TsSvcScoreBox box{
                0,           0,  0, pLwLiteral(u"Score"), 0xFFFFFFFFu, pLwLiteral(u"3 : 1"),
                0xFFFFD700u, 18, 0};
            send(TsSvcScoreBoxMsg(box));
        }
        const TsSvcObserveTeam red{2, 0, {}, pLwLiteral(u"Red Company")};
        const TsSvcObserveTeam blue{1, 0, {}, pLwLiteral(u"Blue Company")};
        // {id, map, minutes, type, event, word 5, team count}: a guild match
        // (type 2) and a special event (type 0, event 5).
        const uint32_t first[7] = {301, 120, 12, 2, 0, 0, 2};
        const uint32_t second[7] = {302, 120, 3, 0, 5, 0, 2};
        send(TsSvcObserveMatch(first, {red, blue}));
        send(TsSvcObserveMatch(second, {blue, red}));
        send(TsSvcObserveEnd());
    }
}

// Party invitations and search publications are answered with a party
// session, opened and closed.
void CLwGame::pParty(Session& s) {
    CTsMsgServer& server = s.Server();
    for (; s.partied < server.received.size(); ++s.partied)
        for (const std::vector<uint8_t>& m : TsSvcPartyAnswer(server.received[s.partied])) {
            server.SendPacked(m.data(), static_cast<uint32_t>(m.size()));
            std::lock_guard<std::mutex> lock(m_seenLock);
            ++m_seen.partySessions;
        }
}

CLwGame::Seen CLwGame::TakeSeen() const {
    std::lock_guard<std::mutex> lock(m_seenLock);
    return m_seen;
}

void CLwGame::pNoteSeen(Session& s) {
    std::lock_guard<std::mutex> lock(m_seenLock);
    const std::vector<std::vector<uint8_t>>& received = s.Server().received;
    for (; s.noted < received.size(); ++s.noted) {
        const std::vector<uint8_t>& m = received[s.noted];
        const uint32_t code = TsWord(m, 0);
        if (code == 37 || code == 41)
            m_seen.serverRequests.push_back({code, TsWord(m, 8), TsWord(m, 12), TsWord(m, 16)});
        if (code == 12 || code == 26) {
            m_seen.friendValue = s.authPeer->friendValue;
            m_seen.friendNames = s.authPeer->friendNames;
        }
    }
    if (s.authPeer->summaries != s.summaries) {
        s.summaries = s.authPeer->summaries;
        ++m_seen.summaries;
        m_seen.summaryName = s.authPeer->summaryName;
        m_seen.summaryKey = s.authPeer->summaryKey;
        m_seen.summary = s.authPeer->summary;
    }
    if (s.authPeer->purchases != s.purchases) {
        s.purchases = s.authPeer->purchases;
        ++m_seen.purchases;
        m_seen.purchase = s.authPeer->purchase;
        m_seen.purchaseSecret = s.authPeer->purchaseSecret;
        m_seen.purchaseCart = s.authPeer->cart;
        m_seen.problem = s.authPeer->problem;
    }
}

void CLwGame::pNoteChat(Session& s) {
    std::lock_guard<std::mutex> lock(m_seenLock);
    const std::vector<std::vector<uint8_t>>& received = s.Server().received;
    for (; s.noted < received.size(); ++s.noted) {
        const std::vector<uint8_t>& m = received[s.noted];
        if (TsWord(m, 0) != 0x6A || m.size() < 4 + 276 + 4) continue;
        m_seen.chatTexts.push_back(TsText(m, 4, 138));
        m_seen.chatTargets.push_back(TsWord(m, 280));
    }
}

void CLwGame::pRun() {
    std::vector<std::unique_ptr<Session>> sessions;
    while (!m_stop) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_authListener, &set);
        FD_SET(m_gameListener, &set);
        for (auto& s : sessions) FD_SET(s->socket, &set);
        timeval tv{0, 100000};
        const int ready = select(0, &set, nullptr, nullptr, &tv);
        // The maps' clocks run whether or not the clients spoke.
        const DWORD now = GetTickCount();
        for (auto& s : sessions) {
            if (!s->world || s->broken) continue;
            s->world->Tick(now - s->lastTick);
            s->lastTick = now;
            pFlush(*s);
        }
        if (ready <= 0) continue;
        for (SOCKET listener : {m_authListener, m_gameListener}) {
            if (!FD_ISSET(listener, &set) || sessions.size() >= FD_SETSIZE - 2) continue;
            SOCKET c = accept(listener, nullptr, nullptr);
            if (c == INVALID_SOCKET) continue;
            auto s = std::make_unique<Session>();
            s->socket = c;
            s->auth = listener == m_authListener;
            if (s->auth) {
                s->authPeer = std::make_unique<CTsAuthPeer>(m_secret, sizeof(m_secret));
                s->authPeer->account = account;
                s->authPeer->password = password;
                s->authPeer->characters = m_characters;
                s->authPeer->gamePort = m_gamePort;
                // The friends and ignore lists with their online state (TsSocialFriends.h).
                TsSocialFriendsServe(s->authPeer.get());
                // The test account has accepted the agreement version that
                // the game-rule table asks for in its territory (3): 10.
                // LW_AGREEMENT_ACCEPTED names another (0: none yet), so that
                // the client shows the agreement after each login.
                s->authPeer->agreementVersion = 10;
                if (const char* accepted = std::getenv("LW_AGREEMENT_ACCEPTED"))
                    s->authPeer->agreementVersion = uint32_t(std::strtoul(accepted, nullptr, 10));
                // One bought character slot beside the two listed characters,
                // so that a new character can be created.
                s->authPeer->extraEntitlements = {1, 0, 1, 0};
                pRandom(s->authPeer->sessionValue, 16);
                pRandom(s->authPeer->gameKey, 16);
                pRandom(s->authPeer->playKey, 16);
                // The store's catalogue: two games, a character slot (its 4.99
                // is a sale price when the store runs the slot offer), an
                // add-on that needs the first game in the cart and a storage
                // pane; prices in currency 1.
                s->authPeer->catalogCurrency = 1;
                s->authPeer->catalogMode = 0;
                s->authPeer->catalog = {
                    {2, {0, 49.99f, 44.99f, 39.99f}, {}, {}, u"Second Campaign"},
                    {18, {0, 39.99f, 34.99f, 29.99f}, {}, {}, u"First Campaign"},
                    {3, {0, 4.99f, 4.49f, 2.99f}, {}, {}, u"Character Slot"},
                    {25, {0, 14.99f, 12.99f, 9.99f}, {}, {}, u"Campaign Add-on"},
                    {38, {0, 2.49f, 2.19f, 1.79f}, {}, {}, u"Storage Pane"}};
                // Checkout: quotes and purchases priced from that catalogue,
                // paid by card (type 1) or by one preselected card of type 2;
                // the purchase's card fields decrypted with the key's private half.
                s->authPeer->priceFromCatalog = true;
                s->authPeer->quoteMethods = {{1, 0xFFFFFFFFu}, {2, 0}};
                s->authPeer->rsaModulus = pLittleEndian(kRsaModulus);
                s->authPeer->rsaPrivateExponent = pLittleEndian(kRsaPrivateExponent);
            } else {
                // The game peer also decodes the item, mission and party
                // requests, so that the windows' requests reach it.
                s->gamePeer =
                    std::make_unique<CTsGamePeer>(m_secret, sizeof(m_secret), TsSvcWorldProtocol());
                // A created character starts at level 1 of its chapter, on no map yet.
                s->gamePeer->createdSummary = [](uint32_t appearance, uint32_t chapter) {
                    return LwCharacterSummary(appearance, chapter, 1, 1);
                };
            }
            sessions.push_back(std::move(s));
        }
        for (auto& s : sessions) {
            if (!FD_ISSET(s->socket, &set)) continue;
            char buf[16384];
            const int n = recv(s->socket, buf, sizeof(buf), 0);
            if (n <= 0) {
                s->broken = true;
                continue;
            }
            pServe(*s, reinterpret_cast<const uint8_t*>(buf), static_cast<uint32_t>(n));
        }
        for (size_t i = sessions.size(); i-- > 0;) {
            if (!sessions[i]->broken) continue;
            if (sessions[i]->auth) ++m_authClosed;
            closesocket(sessions[i]->socket);
            sessions.erase(sessions.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (auto& s : sessions) closesocket(s->socket);
}

bool LwStartServers(CLwGame* game, std::unique_ptr<CFsLoopback>* net, FsServerConfig* configs,
                    uint32_t count, std::string* error) {
    // A port free on 127.0.0.1 may be taken on another address: try a few.
    for (int attempt = 0; attempt < 8; ++attempt) {
        game->Stop();
        if (!game->Start()) {
            *error = "cannot listen on 127.0.0.1 for the auth and game servers";
            return false;
        }
        *net = std::make_unique<CFsLoopback>();
        bool all = true;
        for (uint32_t i = 0; i < count && all; ++i)
            all = (*net)->Add(2 + i, &configs[i], game->GamePort());
        if (all) return true;
    }
    net->reset();
    game->Stop();
    *error = "no port free on 127.0.0.1 to 127.0.0." + std::to_string(1 + count) +
             " for the game and file servers";
    return false;
}
