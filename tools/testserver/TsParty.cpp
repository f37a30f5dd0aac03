/*
 * Checks hire and dismissal requests against the book of hired agents, changes the book, then
 * tells the client. OnEnter reads the same book to name the members again after a map change. The
 * book is borrowed, so it must outlive this service.
 */
#include "TsParty.h"

#include <algorithm>

#include "TsAuthPeer.h"

namespace {

constexpr uint32_t kNameChars = 20;

std::string pAscii(const std::u16string& s) {
    std::string out;
    // One '?' replaces each UTF-16 unit outside printable ASCII, so the log line stays plain; the
    // message itself carries the unchanged name.
    for (char16_t c : s) out.push_back(c < 128 && c >= 32 ? char(c) : '?');
    return out;
}

}  // namespace

const TsPartyHenchman* CTsParty::Henchman(uint32_t agent) const {
    for (const TsPartyHenchman& h : henchmen)
        if (h.agent == agent) return &h;
    return nullptr;
}

bool CTsParty::Hired(uint32_t agent) const {
    return std::find(m_book->hired.begin(), m_book->hired.end(), agent) != m_book->hired.end();
}

void CTsParty::pSendHenchman(CTsWorld& world, const TsPartyHenchman& h) {
    TsPack m(0x2de);
    m.Value(party).Value(h.agent).Text(h.name, kNameChars);
    world.Send(m, "0x2de party " + std::to_string(party) + " henchman " + std::to_string(h.agent) +
                      " " + pAscii(h.name));
}

void CTsParty::OnEnter(CTsWorld& world) {
    for (const auto& [agent, hero] : heroes) {
        TsPack m(0x2dd);
        m.Value(party).Value(agent).Value(world.playerId).Value(hero);
        world.Send(m, "0x2dd party " + std::to_string(party) + " hero " + std::to_string(hero) +
                          ": agent " + std::to_string(agent) + " of player " +
                          std::to_string(world.playerId));
    }
    for (const TsPartyHenchman& h : henchmen) {
        TsPack m(0x2e8);
        m.Value(h.agent).Value(forHire ? 1 : 0);
        world.Send(m, "0x2e8 henchman " + std::to_string(h.agent) +
                          (forHire ? " for hire" : " not for hire here"));
    }
    // A booked agent that this map's henchmen lack is skipped here, yet it stays in the book and
    // still counts towards sizeLimit.
    for (uint32_t agent : m_book->hired)
        if (const TsPartyHenchman* h = Henchman(agent)) pSendHenchman(world, *h);
}

bool CTsParty::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m) {
    // The agent is the word at offset 4, so a message needs 8 bytes before it is read.
    if ((code != 166 && code != 175) || m.size() < 8) return false;
    const uint32_t agent = TsWord(m, 4);
    world.Log("game: <- " + std::to_string(code) + " henchman " + std::to_string(agent));
    const TsPartyHenchman* h = Henchman(agent);
    // Tested ahead of both codes, so dismissal is refused too where forHire is off.
    if (!forHire || !h) {
        world.Log("game:    refused: no henchman of that agent for hire here");
        return true;
    }
    if (code == 166) {
        // The player, the heroes and the henchmen hired so far.
        const size_t size = 1 + heroes.size() + m_book->hired.size();
        // With two heroes and a limit of 8, five henchmen fit: the next request finds 1 + 2 + 5 =
        // 8 and is refused.
        if (Hired(agent) || size >= sizeLimit) {
            world.Log("game:    refused: hired already, or the party is full");
            return true;
        }
        m_book->hired.push_back(agent);
        pSendHenchman(world, *h);
        return true;
    }
    if (!Hired(agent)) {
        world.Log("game:    refused: that henchman is not in the party");
        return true;
    }
    // The Hired check above guarantees that find succeeds; erasing end() would be undefined.
    m_book->hired.erase(std::find(m_book->hired.begin(), m_book->hired.end(), agent));
    TsPack left(0x2df);
    left.Value(party).Value(agent);
    world.Send(left, "0x2df party " + std::to_string(party) + ": henchman " +
                         std::to_string(agent) + " leaves");
    return true;
}
