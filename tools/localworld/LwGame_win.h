#pragma once
// The local world's auth and game servers: the loopback peers of
// tools/testserver on free ports of 127.0.0.1, each connection with a peer of
// its own, run by one thread. The key exchange's secret exponent is drawn at
// random at each start and stays here; only the public value goes into the
// client's settings.

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FsLoopback.h"
#include "LwChar_win.h"
#include "LwContent.h"
#include "TsAuthPeer.h"
#include "TsParty.h"
#include "TsSocialQuest.h"

class CLwGame {
public:
    CLwGame() = default;
    CLwGame(const CLwGame&) = delete;
    CLwGame& operator=(const CLwGame&) = delete;
    ~CLwGame() { Stop(); }

    // The test account the auth server accepts.
    std::u16string account = u"Tester@Example";
    std::u16string password = u"correct horse";

    // Listens on both ports and starts the thread; false when a socket fails.
    bool Start();
    void Stop();
    uint16_t AuthPort() const { return m_authPort; }
    uint16_t GamePort() const { return m_gamePort; }
    // The credential key pair in hex, most significant digit first; the
    // private exponent never leaves the local world.
    static const char* const kRsaModulus;
    static const char* const kRsaExponent;
    static const char* const kRsaPrivateExponent;

    // The client's settings lines for these servers (auth.server, msg.*,
    // rsa.*, and the diagnostic's servers and ports).
    std::string Settings() const;
    // Logins the auth server accepted and refused so far.
    uint32_t LoginsAccepted() const { return m_accepted.load(); }
    uint32_t LoginsRefused() const { return m_refused.load(); }
    // Auth sessions greeted after their key exchange, and auth sessions ended.
    uint32_t AuthGreeted() const { return m_greeted.load(); }
    uint32_t AuthClosed() const { return m_authClosed.load(); }
    // Game connections whose 64-byte hello arrived, and those whose key
    // exchange the game server answered.
    uint32_t GameHellos() const { return m_gameHellos.load(); }
    uint32_t GameKeyed() const { return m_gameKeyed.load(); }

    // What the auth sessions were sent so far beyond the login: game-server
    // requests (their message code and the words after the request id) and the last
    // character summary upload.
    struct Seen {
        std::vector<std::vector<uint32_t>> serverRequests;
        uint32_t summaries = 0;
        std::u16string summaryName;
        std::vector<uint8_t> summaryKey, summary;
        // The last store purchase: its clear strings, the decrypted card
        // number and code, its item codes, and a fault the peer found.
        uint32_t purchases = 0;
        std::vector<std::u16string> purchase;
        std::string purchaseSecret;
        std::vector<uint32_t> purchaseCart;
        std::string problem;
        // The chat texts the game server received (message 0x6A), with their targets.
        std::vector<std::u16string> chatTexts;
        std::vector<uint32_t> chatTargets;
        // Party session messages sent in answer to invitations and search
        // publications (a begin and an end each).
        uint32_t partySessions = 0;
        // The last friend list request (messages 12 and 26): its list and names.
        uint32_t friendValue = 0;
        std::vector<std::u16string> friendNames;
    };
    Seen TakeSeen() const;
    // The game server's conversation, one line per message both ways, since
    // the last call.
    std::vector<std::string> TakeLog();

private:
    struct Session;
    void pRun();
    void pServe(Session& s, const uint8_t* data, uint32_t size);
    void pNoteSeen(Session& s);
    void pObserve(Session& s);
    void pParty(Session& s);
    void pNoteChat(Session& s);
    void pEnterWorld(Session& s);
    void pFlush(Session& s);
    void pLog(const std::string& line);
    std::vector<std::string> m_log;
    std::u16string m_played;  // the character the auth server was last asked to play
    CLwChars m_chars;         // the characters' sheets, across play connections

    uint8_t m_secret[24] = {};
    SOCKET m_authListener = INVALID_SOCKET;
    SOCKET m_gameListener = INVALID_SOCKET;
    uint16_t m_authPort = 0, m_gamePort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_accepted{0}, m_refused{0};
    std::atomic<uint32_t> m_greeted{0}, m_authClosed{0};
    std::atomic<uint32_t> m_gameHellos{0}, m_gameKeyed{0};
    std::thread m_thread;
    mutable std::mutex m_seenLock;
    Seen m_seen;
    // The account's characters across auth sessions: two playable ones
    // (play-restriction code 0), so the character screens have a choice and
    // one to delete; deletions and renames of one session reach the next.
    // Their summaries: Wanderer profession 2, sex 0, level 20; Lantern Keeper
    // profession 1, sex 1, level 3; both of campaign 1, last in the outpost
    // (map 1), where new characters start too.
    std::vector<TsCharacter> m_characters = {
        {u"Wanderer", LwCharacterSummary(kLwWandererAppearance, 1, 20, 1), 0},
        {u"Lantern Keeper", LwCharacterSummary(kLwKeeperAppearance, 1, 3, 1), 0}};
    // World 0's explored cells of the character played (LwTravel_win.h).
    uint32_t m_explored[32] = {};
    // The quest giver's quest, across play connections (LwQuest_win.h).
    TsQuestBook m_quests;
    TsPartyBook m_party;  // the henchmen hired, across maps
};

// Starts the local world's servers as the client expects to find them: the
// auth and game servers on 127.0.0.1 and count file servers on 127.0.0.2
// onwards (configs[i] on 127.0.0.(2 + i)), the game server and all file
// servers on one port. The client connects to its game servers on the port
// of its file servers, whatever port the auth server names. The file servers
// are not started yet (*net's Start). False, with the reason in *error, when
// no port is free on all of these addresses.
bool LwStartServers(CLwGame* game, std::unique_ptr<CFsLoopback>* net, FsServerConfig* configs,
                    uint32_t count, std::string* error);
