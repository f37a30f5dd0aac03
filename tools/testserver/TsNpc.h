#pragma once
// The game server's side of NPC dialogue (docs/game-protocol.md, 0x258 and
// 0x259): interacting with an NPC (64 {agent, call out}) walks the
// controlled character to it (0x201); within reach the NPC speaks its first
// page: the text in chunks (0x258) and then its answers (0x259). An answer
// (0x42 {value}) of the open page leads to the page it names or, with no
// page, ends the dialogue (0x258 with an empty text). Other answers are
// logged and change nothing. Written from the protocol page, apart from the
// client (see tools/README.md).
//
// An NPC with a greeting says it when the character first comes near, and
// the map's announcement goes out once a few seconds after entry.
//
//   CTsNpc npc;
//   npc.npcs.push_back({agent, {{u"Hello", {{0, 0x81, 1, u"Tell me more"}}}, ...}});
//   world.AddService(&npc);

#include <cstdint>
#include <string>
#include <vector>

#include "TsMsgTable.h"
#include "TsWorld.h"

// The dialogue messages to the client.
const TsProtocol& TsNpcProtocol();
constexpr uint32_t kTsDialogueChunkChars = 256;  // with the terminator
constexpr uint32_t kTsDialogueOptionChars = 128;

std::vector<uint8_t> TsNpcDialogueText(uint32_t agent, uint32_t more, const std::u16string& chunk);
std::vector<uint8_t> TsNpcDialogueOption(uint32_t kind, uint32_t value, uint32_t extra,
                                         const std::u16string& text);
// An agent's spoken line (0x25c) and an announcement (0x25d).
constexpr uint32_t kTsSpeechNameChars = 32, kTsSpeechTextChars = 256;
std::vector<uint8_t> TsNpcSpeech(uint32_t agent, uint32_t channel, const std::u16string& name,
                                 const std::u16string& text);
std::vector<uint8_t> TsNpcAnnouncement(const std::u16string& text);
// A vote request (0x25e): flag 0 offers no answer 3; the subject is plain.
constexpr uint32_t kTsVoteSubjectChars = 32;
std::vector<uint8_t> TsNpcVote(uint32_t flag, const std::u16string& subject);

struct TsNpcAnswer {
    uint32_t kind;        // the option's icon (12: a button along the bottom)
    uint32_t value;       // the answer the client sends
    uint32_t page;        // the page it leads to; kTsNpcEnd ends the dialogue
    std::u16string text;  // encoded
};
constexpr uint32_t kTsNpcEnd = 0xFFFFFFFFu;
// An answer leading here ends the dialogue and asks the party's vote.
constexpr uint32_t kTsNpcVote = 0xFFFFFFFEu;
struct TsNpcPage {
    std::u16string text;  // encoded; sent in chunks
    std::vector<TsNpcAnswer> answers;
};
struct TsNpcPerson {
    uint32_t agent;
    std::vector<TsNpcPage> pages;
    // Said once (0x25c, channel 11) when the character first comes within
    // the greeting distance; its name goes with it. Both encoded.
    std::u16string name = {}, greeting = {};
};

class CTsNpc : public ITsWorldService {
public:
    std::vector<TsNpcPerson> npcs;
    float reach = 120.0f;  // the distance from which an NPC is talked to
    float greetFrom = 400.0f;
    // Sent once (0x25d) when the world's clock reaches announceAtMs; empty: none.
    std::u16string announcement;
    uint32_t announceAtMs = 10000;
    // The vote an answer leading to kTsNpcVote asks (0x25e, flag 1); the
    // player's vote (0x68 {subject, answer 0-5}) on it is announced (0x25d)
    // with the text of its answer.
    std::u16string voteSubject;
    std::vector<std::u16string> voteResults;  // encoded, by answer

    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;
    // A walk of the player's own ends the walk to an NPC.
    void OnPlayerWalks(CTsWorld& world) override;
    // The NPC talking and its page (kTsNpcEnd when no dialogue is open).
    uint32_t Speaker() const { return m_speaker; }
    uint32_t Page() const { return m_page; }

private:
    const TsNpcPerson* pFind(uint32_t agent) const;
    void pSay(CTsWorld& world, uint32_t page);
    uint32_t m_walking = 0;  // the NPC walked to
    uint32_t m_speaker = 0;
    uint32_t m_page = kTsNpcEnd;
    std::vector<uint32_t> m_greeted;
    bool m_announced = false;
    bool m_voting = false;
};
